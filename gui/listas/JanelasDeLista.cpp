#include "gui/listas/JanelasDeLista.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/diagnostico/JanelaConferencia.h"
#include "gui/formularios/UpdateVXDAT900.h"
#include "gui/formularios/UpdateVXDAT9CC.h"
#include "gui/listas/ModeloLista.h"
#include "gui/listas/TabelaLista.h"
#include "gui/relatorios/ProgressoRelatorio.h"
#include "gui/shell/Caixas.h"
#include "gui/shell/Sessao.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"

namespace gui {

namespace {

// Waits for the form in `conteudo`: the list takes no input until it ends, then reads again.
template <class Formulario>
void esperaFormulario(JanelaLista* lista, Formulario* formulario, const AbreJanela& abre,
                      const QString& secao, std::function<void(bool)> depois = {}) {
    lista->setEnabled(false);
    QObject::connect(formulario, &Formulario::terminou, lista, [lista, depois](bool completado) {
        lista->setEnabled(true);
        lista->releia();
        if (depois) depois(completado);
    });
    abre(formulario, secao);
}

}  // namespace

BrowseVXDAT900::BrowseVXDAT900(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT900(), std::move(abreJanela), pai) {
    incluir_ = adicionaBotao(QStringLiteral("&Incluir"), QStringLiteral("Inclusão de Registros"));
    incluir_->setObjectName(QStringLiteral("botaoIncluir"));
    QPushButton* alterar =
        adicionaBotao(QStringLiteral("&Alterar"), QStringLiteral("Alteração de Registros"));
    alterar->setObjectName(QStringLiteral("botaoAlterar"));
    QPushButton* excluir =
        adicionaBotao(QStringLiteral("&Excluir"), QStringLiteral("Exclusão de Registros"));
    excluir->setObjectName(QStringLiteral("botaoExcluir"));
    defineBotoesDeTeclas(incluir_, excluir, alterar);
    // The system keeps one parameters record: a second one is not offered.
    incluir_->setEnabled(modelo().rowCount() == 0);
    connect(incluir_, &QPushButton::clicked, this, [this] { abreFormulario(true); });
    connect(alterar, &QPushButton::clicked, this, [this] { abreFormulario(false); });
    connect(excluir, &QPushButton::clicked, this, [this] { exclui(); });
}

void BrowseVXDAT900::abreFormulario(bool inclusao) {
    const std::int64_t rowid = inclusao ? 0 : modelo().rowid(linhaAtual());
    if (!inclusao && rowid == 0) return;
    auto* form =
        new UpdateVXDAT900(sessao_, inclusao ? Pedido::Inclusao : Pedido::Alteracao, rowid);
    // Once the one record is there, a second is not offered either.
    esperaFormulario(this, form, abreJanela_, QStringLiteral("UpdateVXDAT900"),
                     [this, inclusao](bool completado) {
                         if (inclusao && completado) incluir_->setEnabled(false);
                     });
}

void BrowseVXDAT900::exclui() {
    const std::int64_t rowid = modelo().rowid(linhaAtual());
    if (rowid != 0 && mostraCaixa(this, "Confirma Exclusão", "Deseja excluir o registro marcado?",
                                  contexto::Icone::Interrogacao,
                                  contexto::Botoes::SimNao) == contexto::Resposta::Sim) {
        UpdateVXDAT900::exclui(sessao_, rowid, this);
        releia();
    }
    incluir_->setEnabled(true);
}

BrowseVXDAT90A::BrowseVXDAT90A(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT90A(), std::move(abreJanela), pai) {}

BrowseVXDAT90B::BrowseVXDAT90B(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT90B(), std::move(abreJanela), pai) {}

BrowseVXDAT90C::BrowseVXDAT90C(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT90C(), std::move(abreJanela), pai) {}

BrowseVXDAT90D::BrowseVXDAT90D(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT90D(), std::move(abreJanela), pai) {}

BrowseVXDATERR::BrowseVXDATERR(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDATERR(), std::move(abreJanela), pai) {
    QPushButton* imprimir = adicionaBotao(QStringLiteral("&Imprimir"), {});
    imprimir->setObjectName(QStringLiteral("botaoImprimir"));
    connect(imprimir, &QPushButton::clicked, this,
            [this] { imprimeListaErros(sessao_, abreJanela_); });
    connect(tabela(), &QAbstractItemView::doubleClicked, this, [this] { mostraLinhaCitada(); });
}

std::optional<BrowseVXDATERR::LinhaDoArquivo> BrowseVXDATERR::linhaCitada(int linha) const {
    const store::Valor v = modelo().valor(linha, 2);
    const auto* texto = std::get_if<std::string>(&v);
    if (!texto) return std::nullopt;
    // Findings of A and B name the line of their file; those of C name a supplier's code.
    static const QRegularExpression citacao(QStringLiteral("^\\(([AB])\\):L-(\\d+)"));
    const auto achado =
        citacao.match(QString::fromLatin1(texto->data(), static_cast<qsizetype>(texto->size())));
    if (!achado.hasMatch()) return std::nullopt;
    const QString letra = achado.captured(1);
    const long numero = achado.captured(2).toLong();

    // The run copied the period's files into the working folder: the newest is the last run's.
    const QDir pasta(QString::fromStdString(sessao_.pastaTrabalho.string()));
    const QFileInfoList arquivos = pasta.entryInfoList(
        {QStringLiteral("*") + letra + QStringLiteral(".TXT")}, QDir::Files, QDir::Time);
    if (arquivos.isEmpty() || numero <= 0) return std::nullopt;
    QFile arquivo(arquivos.first().absoluteFilePath());
    if (!arquivo.open(QIODevice::ReadOnly)) return std::nullopt;
    long atual = 0;
    while (!arquivo.atEnd()) {
        QByteArray l = arquivo.readLine();
        if (++atual < numero) continue;
        while (l.endsWith('\n') || l.endsWith('\r'))
            l.chop(1);
        const std::string latin1(l.constData(), static_cast<std::size_t>(l.size()));
        return LinhaDoArquivo{arquivos.first().fileName(), numero,
                              QString::fromStdString(store::latin1ParaUtf8(latin1))};
    }
    return std::nullopt;
}

void BrowseVXDATERR::mostraLinhaCitada() {
    const auto citada = linhaCitada(linhaAtual());
    if (!citada) return;
    mostraCaixa(this, citada->arquivo.toStdString(),
                "Linha " + std::to_string(citada->numero) + ":|" + citada->texto.toStdString(),
                contexto::Icone::Nenhum);
}

BrowseVXDAT9CC::BrowseVXDAT9CC(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT9CC(), std::move(abreJanela), pai) {
    // Not shown: Ctrl+Enter and a double click reach it.
    QPushButton* alterar = adicionaBotao(QStringLiteral("&Change"), {});
    alterar->setObjectName(QStringLiteral("botaoAlterar"));
    alterar->hide();
    defineBotoesDeTeclas(nullptr, nullptr, alterar);
    connect(alterar, &QPushButton::clicked, this, [this] {
        const std::int64_t rowid = modelo().rowid(linhaAtual());
        if (rowid == 0) return;
        esperaFormulario(this, new UpdateVXDAT9CC(sessao_, rowid), abreJanela_,
                         QStringLiteral("UpdateVXDAT9CC"));
    });
    QPushButton* conferencia = adicionaBotao(
        QStringLiteral("&Conferência"),
        QStringLiteral("Conferência de Qualidade: as médias de C ao lado das recalculadas"));
    conferencia->setObjectName(QStringLiteral("botaoConferencia"));
    connect(conferencia, &QPushButton::clicked, this,
            [this] { abreConferencia(sessao_, abreJanela_); });
}

}  // namespace gui
