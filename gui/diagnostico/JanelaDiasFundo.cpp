/*
 * Shows one fund's days in an upper level of detail and, for the day highlighted there, its loads
 * and the averages calculated from them. The constructor builds both tables and one label per
 * average, then starts a worker thread that reads the days; mostra takes them over on the GUI
 * thread and highlights a day. That highlight, like each later move to another row, leads to
 * mostraDia, which refills the loads and labels. No proxy stands in between, so a row of the day
 * table is directly an index into dias_.
 */
#include "gui/diagnostico/JanelaDiasFundo.h"

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/comum/Unidades.h"
#include "gui/diagnostico/ModeloConferencia.h"
#include "reports/Formatos.h"
#include "ui_JanelaDiasFundo.h"

namespace gui {

namespace {

using consecana::DiaConferido;

constexpr int colunaSituacao = 1;
constexpr int colunasFixas = 2;  // Data, Situação
constexpr Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;

// A day missing on either side diverges without a look at its fields; a day on both sides diverges
// as soon as one field is unequal. mostra uses the same test to pick the day it highlights, so the
// marks and the starting row agree.
bool diverge(const DiaConferido& d) {
    return !d.emC || !d.temCarga ||
           std::any_of(d.campos.begin(), d.campos.end(), [](const auto& c) { return !c.igual(); });
}

// A day already carries its two sides as separate lists, so they are copied as they are, where a
// fund's fields first have to go through separaLados.
LinhaConferencia linhaDe(const DiaConferido& d) {
    LinhaConferencia l;
    l.diverge = diverge(d);
    const QString situacao = situacaoDa(&l, d.emC, d.temCarga, QStringLiteral("Só em A"),
                                        QStringLiteral("Só em A, sem média do dia em C"));
    l.inicio = {{textoDaData(d.DATA), qlonglong(d.DATA.dia), direita}, {situacao, situacao}};
    l.declarados = d.declarados;
    l.recalculados = d.calculados;
    return l;
}

// The verdict of the fund's fortnight, over its days.
QString tituloDoFundo(const consecana::ConferenciaFundo& f) {
    QString r = QStringLiteral("Fundo ") + textoDoCodigo(f.CODFUN) + QStringLiteral(": ");
    if (!f.naImagem) return r + QStringLiteral("só no arquivo C, sem cargas em A.");
    if (!f.emC) return r + QStringLiteral("só na imagem, sem média quinzenal em C.");
    // This row is never shown: it only carries the two sides to camposDiferentes, so that the
    // title names differing fields by the same helper code that works on table rows.
    LinhaConferencia l;
    separaLados(f.campos, &l);
    const QString diferentes = camposDiferentes(l);
    if (diferentes.isEmpty())
        return r + QStringLiteral("a média quinzenal de C confere com a imagem.");
    return r + QStringLiteral("a média quinzenal de C diverge da imagem em ") + diferentes +
           QLatin1Char('.');
}

// The item has no owner until its row is appended to a QStandardItemModel, which then deletes it.
// Each one is made read-only because items of that model can be edited by default.
QStandardItem* celula(const QString& texto, Qt::Alignment alinhamento = direita) {
    auto* item = new QStandardItem(texto);
    item->setTextAlignment(alinhamento);
    item->setEditable(false);
    return item;
}

QString inteiro(const reports::Apresentacao& formato, store::Long valor) {
    return QString::fromStdString(reports::formataNumero(formato, {valor, 0}));
}

QString real(const reports::Apresentacao& formato, double valor) {
    return QString::fromStdString(reports::formataReal(formato, valor));
}

// The cells must keep the order of the header labels set in the constructor, eight of each, as
// only the position ties them together. The last cell, the one value here that is calculated and
// not read from the load, is set in bold.
QList<QStandardItem*> linhaDaCarga(const consecana::CargaConferida& c, const QColor& semAnalise) {
    namespace formatos = reports::formatos;
    const store::EXPA& a = c.carga;
    QList<QStandardItem*> linha = {celula(textoDoCodigo(a.NCERT)),
                                   celula(textoDaData(a.DATAP1)),
                                   celula(inteiro(formatos::pesoLiquido, a.PESOLIQ)),
                                   celula(real(formatos::brixDaCarga, a.BRIX)),
                                   celula(real(formatos::leituraSacarimetrica, a.LSAC)),
                                   celula(inteiro(formatos::temperatura, a.TEMP)),
                                   celula(real(formatos::pbu, a.PBU)),
                                   celula(real(formatos::pol, c.polCaldo))};
    QFont negrito;
    negrito.setBold(true);
    linha.back()->setFont(negrito);
    // The same limit as in mostraDia's count of analysed loads: a load with a BRIX of 0 is greyed
    // here and left out there. Changing one without the other would make the greyed rows
    // contradict the count.
    if (a.BRIX <= 0) {
        for (QStandardItem* item : linha) {
            item->setForeground(semAnalise);
            item->setToolTip(
                QStringLiteral("Carga sem análise: entra nas cargas e nas toneladas "
                               "fornecidas, não nas médias"));
        }
    }
    return linha;
}

}  // namespace

JanelaDiasFundo::JanelaDiasFundo(Sessao& sessao, consecana::ConferenciaFundo fundo, QWidget* pai)
    : QWidget(pai),
      ui_(std::make_unique<Ui::JanelaDiasFundo>()),
      fundo_(std::move(fundo)),
      modeloDias_(new ModeloConferencia({QStringLiteral("Data"), QStringLiteral("Situação")},
                                        colunaSituacao, QStringLiteral("A"), this)),
      modeloCargas_(new QStandardItemModel(this)) {
    ui_->setupUi(this);
    // From here on only fundo_ may be read: the parameter was moved into it.
    setWindowTitle(QStringLiteral("Dias do Fundo ") + textoDoCodigo(fundo_.CODFUN));
    ui_->rotuloFundo->setText(tituloDoFundo(fundo_) +
                              QStringLiteral(" Os dias só se mostram: não entram na conferência."));

    ui_->tabelaDias->setModel(modeloDias_);
    configuraTabela(ui_->tabelaDias, *modeloDias_, colunasFixas);
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the one it replaced.
    connect(ui_->tabelaDias->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) { mostraDia(atual.row()); });

    modeloCargas_->setHorizontalHeaderLabels(
        {QStringLiteral("Nº de Cert."), QStringLiteral("Data"), QStringLiteral("Peso Liq."),
         QStringLiteral("Brix"), QStringLiteral("L Sac"), QStringLiteral("Temp"),
         QStringLiteral("PBU"), QStringLiteral("Pol do Caldo")});
    // Column 7 is the last of the eight, counted from 0. Its header item exists only once the
    // labels are set, so this cannot move above them.
    modeloCargas_->horizontalHeaderItem(7)->setToolTip(
        QStringLiteral("Calculado da leitura sacarimétrica, do Brix e da temperatura, com as "
                       "fórmulas e arredondamentos da imagem"));
    ui_->tabelaCargas->setModel(modeloCargas_);
    ui_->tabelaCargas->configura(0, {});

    // The values of this default record are not used, only the names and order of its fields.
    // calculados_ thus has one label per field, and mostraDia fills label i from entry i of the
    // day's calculated values.
    for (const consecana::ValorCampo& campo : consecana::ValoresDe(store::MediasQualidade{})) {
        auto* coluna = new QVBoxLayout;
        auto* titulo =
            new QLabel(ModeloConferencia::tituloDoCampo(campo.nome), ui_->caixaCalculado);
        auto* valor = new QLabel(ui_->caixaCalculado);
        valor->setObjectName(QStringLiteral("calculado") + QString::fromLatin1(campo.nome));
        valor->setFrameShape(QFrame::StyledPanel);
        valor->setAlignment(direita);
        // A title wraps before the row of values would need more than the window's width.
        titulo->setWordWrap(true);
        // Titles may wrap to different heights; aligned at the bottom, a short one still rests on
        // its value.
        titulo->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        titulo->setBuddy(valor);
        coluna->addWidget(titulo);
        coluna->addWidget(valor);
        ui_->layoutCalculado->addLayout(coluna);
        calculados_.push_back(valor);
    }
    ui_->divisor->setStretchFactor(0, 3);
    ui_->divisor->setStretchFactor(1, 2);
    connect(ui_->botaoSair, &QPushButton::clicked, this, [this] { fechaJanela(this); });

    lendo_ = true;
    ui_->rotuloCargas->setText(QStringLiteral("Lendo os dias e as cargas do fundo..."));
    setCursor(Qt::BusyCursor);
    // inicia hands over a single result, so the code, the error text and the days travel together
    // in one struct.
    struct Leitura {
        int codigo = 0;
        std::string erro;
        std::vector<DiaConferido> dias;
    };
    // Two different codes meet in this job: the captured codigo is the fund's, l.codigo is the
    // outcome of the reading, 0 when it went well. Both captures are copies, so the thread touches
    // no member of the window.
    trabalhos_.inicia(

        [pasta = sessao.pastaTrabalho, codigo = fundo_.CODFUN] {
            Leitura l;
            l.codigo = consecana::DetalhaDias(pasta, codigo, &l.dias, &l.erro);
            return l;
        },
        [this](Leitura l) { mostra(l.codigo, l.erro, std::move(l.dias)); });
}

// Defined here, where the Ui class is complete, because the unique_ptr has to delete it.
JanelaDiasFundo::~JanelaDiasFundo() = default;

TabelaLista* JanelaDiasFundo::tabelaDias() const {
    return ui_->tabelaDias;
}

TabelaLista* JanelaDiasFundo::tabelaCargas() const {
    return ui_->tabelaCargas;
}

QStringList JanelaDiasFundo::valoresCalculados() const {
    QStringList r;
    for (const QLabel* l : calculados_)
        r << l->text();
    return r;
}

void JanelaDiasFundo::mostra(int codigo, const std::string& erro, std::vector<DiaConferido> dias) {
    lendo_ = false;
    unsetCursor();
    ui_->barraDetalhando->hide();
    // Must be in place before a day is highlighted below, since that leads to mostraDia, which
    // reads dias_.
    dias_ = std::move(dias);
    std::vector<LinhaConferencia> linhas;
    for (const DiaConferido& d : dias_)
        linhas.push_back(linhaDe(d));
    modeloDias_->defineLinhas(std::move(linhas));
    configuraTabela(ui_->tabelaDias, *modeloDias_, colunasFixas);

    if (codigo != 0) {
        ui_->rotuloCargas->setText(QStringLiteral("Não foi possível ler os dias: ") +
                                   QString::fromStdString(erro));
        mostraCaixa(
            this, "Dias do Fundo",
            "Não foi possível ler os dias do fundo.|Erro: " + erro + "|" + std::to_string(codigo),
            contexto::Icone::Pare);
    } else if (dias_.empty()) {
        ui_->rotuloCargas->setText(
            QStringLiteral("O fundo não tem cargas em A nem médias do dia em C."));
    } else {
        // The first day that differs, else the first day.
        const auto primeiro = std::find_if(dias_.begin(), dias_.end(), diverge);
        // With four days of which only the third and fourth differ, the search stops at the third
        // and dia is 2. When none differs it is 0, a valid row because the empty case was handled
        // above.
        const int dia = primeiro == dias_.end() ? 0 : static_cast<int>(primeiro - dias_.begin());
        ui_->tabelaDias->setCurrentIndex(modeloDias_->index(dia, colunaSituacao));
        ui_->tabelaDias->setFocus();
    }
    emit diasLidos(codigo);
}

// Everything is cleared before the first return, so a day without loads, or no day at all, leaves
// nothing of the previous one behind. An invalid index has row -1, which the range check turns
// away.
void JanelaDiasFundo::mostraDia(int dia) {
    // Removing the rows keeps the header labels and the tooltip of the last column; the model's
    // clear() would drop them too.
    modeloCargas_->removeRows(0, modeloCargas_->rowCount());
    for (QLabel* l : calculados_) {
        l->clear();
        l->setToolTip({});
        l->setStyleSheet({});
    }
    if (dia < 0 || dia >= static_cast<int>(dias_.size())) return;
    const DiaConferido& d = dias_[static_cast<std::size_t>(dia)];
    if (!d.temCarga) {
        ui_->rotuloCargas->setText(QStringLiteral("Nenhuma carga de A em ") + textoDaData(d.DATA) +
                                   QStringLiteral(": o dia só está no arquivo C."));
        return;
    }
    // With five loads, one of them with a BRIX of 0, the text gives 5 loads and 4 analysed.
    const auto analisadas = std::count_if(d.cargas.begin(), d.cargas.end(),
                                          [](const auto& c) { return c.carga.BRIX > 0; });
    ui_->rotuloCargas->setText(QStringLiteral("Cargas de A em %1: %2, das quais %3 analisadas")
                                   .arg(textoDaData(d.DATA))
                                   .arg(d.cargas.size())
                                   .arg(analisadas));
    for (const consecana::CargaConferida& c : d.cargas)
        modeloCargas_->appendRow(
            linhaDaCarga(c, palette().color(QPalette::Disabled, QPalette::Text)));
    ui_->tabelaCargas->resizeColumnsToContents();

    for (std::size_t i = 0; i < calculados_.size() && i < d.calculados.size(); ++i) {
        const consecana::ValorCampo& v = d.calculados[i];
        calculados_[i]->setText(ModeloConferencia::textoDoValor(v));
        // A day that C lacks has no declared value to differ from, so its numbers stay plain.
        // Otherwise the whole units are compared, not the formatted texts: 1234 against 1235 is
        // enough to colour the label and give C's value in the tooltip.
        if (!d.emC || d.declarados[i].unidades == v.unidades) continue;
        calculados_[i]->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(corDaDiferenca().name()));
        calculados_[i]->setToolTip(QStringLiteral("C declara ") +
                                   ModeloConferencia::textoDoValor(d.declarados[i]));
    }
}

QSize JanelaDiasFundo::sizeHint() const {
    // In a font 7 pixels wide on average and 18 high this asks for 980 by 630 pixels: 560 * 7 / 4
    // and 280 * 18 / 8. The layout's own hint wins in either direction where it is larger.
    return emPixels(560, 280, font()).expandedTo(QWidget::sizeHint());
}

}  // namespace gui
