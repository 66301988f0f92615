/*
 * Hands a description to the base list window for each list and, where a list has actions, wires
 * its buttons. An action that edits takes the rowid of the highlighted row from the model, and
 * rowid 0 means there is no record to act on. The forms come from aberturas() and go through
 * esperaFormulario, which disables the list and reads it again when the form ends. The error list
 * works from text instead: it parses a finding into a file layout and a line number and opens that
 * line.
 */
#include "gui/listas/JanelasDeLista.h"

#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "gui/comum/Aberturas.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/listas/ModeloLista.h"
#include "store/ArquivoDados.h"

namespace gui {

namespace {

// Opens a form by `abreFormulario` and waits for it: the list takes no input until it ends, then
// reads again.
void esperaFormulario(JanelaLista* lista, const Aberturas::AbreFormulario& abreFormulario,
                      Sessao& sessao, Pedido pedido, std::int64_t rowid, const AbreJanela& abre,
                      std::function<void(bool)> depois = {}) {
    lista->setEnabled(false);
    abreFormulario(sessao, pedido, rowid, abre,
                   [lista = QPointer<JanelaLista>(lista), depois](bool completado) {
                       // The list can be destroyed while the form is open; the QPointer is then
                       // null and nothing is touched. This check also covers depois, whose lambda
                       // may capture the list's own pointer, so it must stay first.
                       if (!lista) return;
                       lista->setEnabled(true);
                       lista->releia();
                       // Called for a form that was not completed too, so depois has to test
                       // completado itself.
                       if (depois) depois(completado);
                   });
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
    // incluir_ is this class's own field, separate from the private one of the same name in the
    // base; this call hands the button to the base for its keys.
    defineBotoesDeTeclas(incluir_, excluir, alterar);
    // The system keeps one parameters record: a second one is not offered.
    incluir_->setEnabled(modelo().rowCount() == 0);
    connect(incluir_, &QPushButton::clicked, this, [this] { abreFormulario(true); });
    connect(alterar, &QPushButton::clicked, this, [this] { abreFormulario(false); });
    connect(excluir, &QPushButton::clicked, this, [this] { exclui(); });
}

void BrowseVXDAT900::abreFormulario(bool inclusao) {
    // An insertion passes 0, as it has no row yet. The same 0 from the model means no readable
    // row, so a change stops there instead of opening a form without a record.
    const std::int64_t rowid = inclusao ? 0 : modelo().rowid(linhaAtual());
    if (!inclusao && rowid == 0) return;
    // Once the one record is there, a second is not offered either.
    esperaFormulario(this, aberturas().formularioParametros, sessao_,
                     inclusao ? Pedido::Inclusao : Pedido::Alteracao, rowid, abreJanela_,
                     [this, inclusao](bool completado) {
                         // Only a completed insertion turns the button off; a cancelled one or a
                         // change leaves it as it was.
                         if (inclusao && completado) incluir_->setEnabled(false);
                     });
}

void BrowseVXDAT900::exclui() {
    const std::int64_t rowid = modelo().rowid(linhaAtual());
    // rowid is tested first, so with no row highlighted the question is not asked.
    if (rowid != 0 && mostraCaixa(this, "Confirma Exclusão", "Deseja excluir o registro marcado?",
                                  contexto::Icone::Interrogacao,
                                  contexto::Botoes::SimNao) == contexto::Resposta::Sim) {
        aberturas().excluiParametros(sessao_, rowid, this);
        releia();
    }
    incluir_->setEnabled(true);
}

// Needs nothing beyond its description. The three classes that follow are built the same way.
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
            [this] { aberturas().listaDeErros(sessao_, abreJanela_); });
    // The slot ignores the index it is given and works on the highlighted row. No change button is
    // registered for this list, which leaves the double click free for this.
    connect(tabela(), &QAbstractItemView::doubleClicked, this, [this] { mostraLinhaCitada(); });
}

std::optional<import::LinhaCitada> BrowseVXDATERR::linhaCitada(int linha) const {
    // Columns count from 0, so the finding's text is the third one. A value that is not text
    // cannot name a line.
    const store::Valor v = modelo().valor(linha, 2);
    const auto* texto = std::get_if<std::string>(&v);
    if (!texto) return std::nullopt;
    // The anchor accepts a citation only at the very start of the text: "(B):L-00012 =" captures B
    // and 00012, while "(D):L-00012" does not match and gives an empty answer.
    static const QRegularExpression citacao(QStringLiteral("^\\(([ABC])\\):L-(\\d+)"));
    const auto achado =
        citacao.match(QString::fromLatin1(texto->data(), static_cast<qsizetype>(texto->size())));
    if (!achado.hasMatch()) return std::nullopt;
    // The dereference relies on the pattern letting only A, B or C through; a letter added there
    // must be known to layoutDaLetra too.
    const auto layout = *import::layoutDaLetra(achado.captured(1).at(0).toLatin1());
    // Leading zeros drop out, so 00012 becomes 12. A run of digits too long for 64 bits converts
    // to 0.
    const qlonglong numero = achado.captured(2).toLongLong();
    if (layout == import::LayoutArquivo::C) {
        const auto linhaEmC = import::linhaDaQuinzenaEmC(sessao_.pastaTrabalho, numero);
        if (!linhaEmC) return std::nullopt;
        return import::LinhaCitada{layout, *linhaEmC};
    }
    // For A and B the number is the line itself, so "(A):L-00000" names none.
    if (numero <= 0) return std::nullopt;
    return import::LinhaCitada{layout, static_cast<std::size_t>(numero)};
}

void BrowseVXDATERR::mostraLinhaCitada() {
    if (const auto citada = linhaCitada(linhaAtual()))
        aberturas().linhaDoArquivo(abreJanela_, sessao_.pastaTrabalho, *citada);
}

BrowseVXDAT9CC::BrowseVXDAT9CC(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : JanelaLista(sessao, descricaoVXDAT9CC(), std::move(abreJanela), pai) {
    // Not shown: Ctrl+Enter and a double click reach it.
    QPushButton* alterar = adicionaBotao(QStringLiteral("&Change"), {});
    alterar->setObjectName(QStringLiteral("botaoAlterar"));
    alterar->hide();
    // The two nulls leave Ins and Del without a button in this list.
    defineBotoesDeTeclas(nullptr, nullptr, alterar);
    connect(alterar, &QPushButton::clicked, this, [this] {
        const std::int64_t rowid = modelo().rowid(linhaAtual());
        if (rowid == 0) return;
        // No callback is passed: reading the list again is all that follows the form here.
        esperaFormulario(this, aberturas().formularioMedias, sessao_, Pedido::Alteracao, rowid,
                         abreJanela_);
    });
    QPushButton* conferencia = adicionaBotao(
        QStringLiteral("&Conferência"),
        QStringLiteral("Conferência de Qualidade: as médias de C ao lado das recalculadas"));
    conferencia->setObjectName(QStringLiteral("botaoConferencia"));
    connect(conferencia, &QPushButton::clicked, this,
            [this] { aberturas().conferencia(sessao_, abreJanela_); });
}

}  // namespace gui
