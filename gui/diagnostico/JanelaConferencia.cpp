/*
 * Compares file C with the image on a worker thread and shows the result as a table, one row per
 * fund. The constructor ends by starting a first run; confere locks the controls and mostra, back
 * on the GUI thread, unlocks them and fills the table. A sorting proxy stands between model and
 * table, so a row on screen must be mapped back through it before it can index
 * conferencia_.fundos. Opening a row gives a new window its own copy of the fund.
 */
#include "gui/diagnostico/JanelaConferencia.h"

#include <QSortFilterProxyModel>

#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/comum/Unidades.h"
#include "gui/diagnostico/JanelaDiasFundo.h"
#include "gui/diagnostico/ModeloConferencia.h"
#include "reports/Formatos.h"
#include "ui_JanelaConferencia.h"

namespace gui {

namespace {

using consecana::ConferenciaFundo;

constexpr int colunaSituacao = 2;
constexpr int colunasFixas = 3;  // Nº, Fundo, Situação
constexpr Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;

// The effect cell stays blank unless the fund is on both sides. Its text and its sort key differ:
// 12345 grams go to the formatter with 3 decimals, as 12.345 kg, while the key stays the whole
// number 12345, so sorting does not compare texts.
LinhaConferencia linhaDe(const ConferenciaFundo& f, int posicao) {
    LinhaConferencia l;
    l.diverge = f.diverge();
    const QString situacao = situacaoDa(&l, f.emC, f.naImagem, QStringLiteral("Só na imagem"),
                                        QStringLiteral("Só na imagem, sem média quinzenal em C"));
    CelulaConferencia efeito{{}, {}, direita};
    if (f.dosDoisLados()) {
        efeito.texto = QString::fromStdString(
            reports::formataNumero(reports::formatos::quilosDeAtr, {f.efeitoAtrGramas, 3}));
        efeito.ordem = qlonglong(f.efeitoAtrGramas);
    }
    l.inicio = {{QString::number(posicao), posicao, direita},
                {textoDoCodigo(f.CODFUN), qlonglong(f.CODFUN), direita},
                {situacao, situacao},
                efeito};
    separaLados(f.campos, &l);
    return l;
}

// A fund on one side only is counted there and not again among the differing ones, whatever
// diverge() says. With 10 funds, 2 only in C, 1 only in the image and 3 differing, the text opens
// with 10 and the 4 that agree go unnamed.
QString resumo(const consecana::Conferencia& c) {
    if (c.fundos.empty())
        return QStringLiteral(
            "Não há médias quinzenais no arquivo C nem na imagem: valide a "
            "quinzena antes de conferir.");
    int diferenca = 0, soEmC = 0, soNaImagem = 0;
    for (const ConferenciaFundo& f : c.fundos) {
        if (!f.naImagem)
            ++soEmC;
        else if (!f.emC)
            ++soNaImagem;
        else if (f.diverge())
            ++diferenca;
    }
    const QString inicio = c.fundos.size() == 1
                               ? QStringLiteral("1 fundo conferido: ")
                               : QStringLiteral("%1 fundos conferidos: ").arg(c.fundos.size());
    if (!c.temDiferenca())
        return inicio + QStringLiteral("todas as médias quinzenais de C conferem com a imagem.");
    return inicio + QStringLiteral(
                        "%1 com diferença na média quinzenal, %2 só no arquivo C e %3 "
                        "só na imagem. Os marcados vêm primeiro, do maior efeito do "
                        "ATR no pagamento ao menor.")
                        .arg(diferenca)
                        .arg(soEmC)
                        .arg(soNaImagem);
}

}  // namespace

JanelaConferencia::JanelaConferencia(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : QWidget(pai),
      sessao_(sessao),
      abreJanela_(std::move(abreJanela)),
      ui_(std::make_unique<Ui::JanelaConferencia>()),
      modelo_(
          new ModeloConferencia({QStringLiteral("Nº"), QStringLiteral("Fundo"),
                                 QStringLiteral("Situação"), QStringLiteral("Efeito do ATR (kg)")},
                                colunaSituacao, QStringLiteral("Imagem"), this)),
      ordem_(new QSortFilterProxyModel(this)) {
    ui_->setupUi(this);
    ordem_->setSourceModel(modelo_);
    ordem_->setSortRole(ModeloConferencia::PapelOrdem);
    ui_->tabelaFundos->setModel(ordem_);
    configuraTabela(ui_->tabelaFundos, *modelo_, colunasFixas);
    ui_->tabelaFundos->permiteOrdenar();
    // The fixed columns are a view of their own, so a double click there is signalled by that view
    // and not by the table. abreDias can read the current row from the table in both cases, as the
    // two share the selection.
    for (QTableView* v :
         {static_cast<QTableView*>(ui_->tabelaFundos), ui_->tabelaFundos->colunasFixas()})
        connect(v, &QAbstractItemView::activated, this, [this] { abreDias(); });
    connect(ui_->botaoDias, &QPushButton::clicked, this, [this] { abreDias(); });
    connect(ui_->botaoAtualizar, &QPushButton::clicked, this, [this] { confere(); });
    connect(ui_->botaoSair, &QPushButton::clicked, this, [this] { fechaJanela(this); });
    confere();
}

JanelaConferencia::~JanelaConferencia() = default;

TabelaLista* JanelaConferencia::tabela() const {
    return ui_->tabelaFundos;
}

void JanelaConferencia::confere() {
    if (conferindo_) return;
    conferindo_ = true;
    ui_->rotuloResumo->setText(
        QStringLiteral("Conferindo as médias quinzenais do arquivo C com a imagem..."));
    ui_->barraConferindo->show();
    ui_->botaoAtualizar->setEnabled(false);
    ui_->botaoDias->setEnabled(false);
    ui_->tabelaFundos->setEnabled(false);
    setCursor(Qt::BusyCursor);
    // The folder is copied into the job, so the worker thread reads nothing of the window or the
    // session.
    trabalhos_.inicia(
        [pasta = sessao_.pastaTrabalho] { return consecana::ConfereQualidade(pasta); },
        [this](consecana::Conferencia c) { mostra(std::move(c)); });
}

void JanelaConferencia::mostra(consecana::Conferencia conferencia) {
    conferindo_ = false;
    conferencia_ = std::move(conferencia);
    unsetCursor();
    ui_->barraConferindo->hide();
    ui_->botaoAtualizar->setEnabled(true);
    ui_->tabelaFundos->setEnabled(true);

    // Row i of the model stands for fundos[i]. fundoDaLinha depends on it, so no fund may be
    // skipped or moved here.
    std::vector<LinhaConferencia> linhas;
    linhas.reserve(conferencia_.fundos.size());
    for (std::size_t i = 0; i < conferencia_.fundos.size(); ++i)
        linhas.push_back(linhaDe(conferencia_.fundos[i], static_cast<int>(i) + 1));
    modelo_->defineLinhas(std::move(linhas));
    configuraTabela(ui_->tabelaFundos, *modelo_, colunasFixas);
    ui_->botaoDias->setEnabled(!conferencia_.fundos.empty());
    if (!conferencia_.fundos.empty()) {
        // Row 0 of the proxy is the top row in the order now chosen, which need not be the first
        // fund.
        ui_->tabelaFundos->setCurrentIndex(ordem_->index(0, colunaSituacao));
        ui_->tabelaFundos->setFocus();
    }

    if (conferencia_.codigo == 0) {
        ui_->rotuloResumo->setText(resumo(conferencia_));
    } else {
        ui_->rotuloResumo->setText(QStringLiteral("Não foi possível conferir: ") +
                                   QString::fromStdString(conferencia_.erro));
        mostraCaixa(this, "Conferência de Qualidade",
                    "Não foi possível conferir as médias quinzenais.|Erro: " + conferencia_.erro +
                        "|" + std::to_string(conferencia_.codigo),
                    contexto::Icone::Pare);
    }
    // Sent last, after a failure as well as a success, so a listener finds the rows filled and
    // conferindo() already false.
    emit conferenciaTerminada(conferencia_.codigo);
}

const ConferenciaFundo* JanelaConferencia::fundoDaLinha(int linha) const {
    if (linha < 0 || linha >= ordem_->rowCount()) return nullptr;
    // With the table sorted so that the fifth fund is on top, linha 0 maps to source row 4 and
    // gives fundos[4]. The pointer holds only until the next result replaces conferencia_.
    const int origem = ordem_->mapToSource(ordem_->index(linha, 0)).row();
    return &conferencia_.fundos[static_cast<std::size_t>(origem)];
}

void JanelaConferencia::abreDias() {
    const QModelIndex atual = ui_->tabelaFundos->currentIndex();
    const ConferenciaFundo* fundo = atual.isValid() ? fundoDaLinha(atual.row()) : nullptr;
    // The method is public, so the disabled button and table alone would not keep out a call made
    // during a run.
    if (!fundo || conferindo_) return;
    abreJanela_(new JanelaDiasFundo(sessao_, *fundo), QStringLiteral("JanelaDiasFundo"));
}

QSize JanelaConferencia::sizeHint() const {
    return emPixels(560, 210, font()).expandedTo(QWidget::sizeHint());
}

void abreConferencia(Sessao& sessao, const AbreJanela& abreJanela) {
    abreJanela(new JanelaConferencia(sessao, abreJanela), QStringLiteral("JanelaConferencia"));
}

}  // namespace gui
