/*
 * Runs the harvest window: it reads a harvest from the work folder, shows it as a table, warnings
 * and three charts, and exports, prints or imports from there. carrega and mostra fill safra_ and
 * avisos_, then call mostraAvisos and montaTabela, which ends by redrawing the charts through
 * atualizaGraficos. A change of figure rebuilds the table from safra_ without reading again, and a
 * change of the current cell redraws the charts alone. The charts on screen, on paper and in files
 * come from conteudoDos and graficosDe, so they agree with the marked cell. Reading and importing
 * run as jobs of trabalhos_, whose first function works on copies and whose second touches the
 * widgets.
 */
#include "gui/safra/JanelaSafra.h"

#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "gui/comum/Aberturas.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/safra/GraficosSafra.h"
#include "gui/safra/ModeloSafra.h"
#include "run/ExportaLista.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "ui_JanelaSafra.h"

namespace gui {

namespace {

// The order of the list on screen. Each item carries its figure as data and is looked up by it, so
// the order can change without touching the rest.
constexpr run::Figura figuras[] = {run::Figura::Atr,    run::Figura::Brix,      run::Figura::Pol,
                                   run::Figura::Pureza, run::Figura::Fibra,     run::Figura::Pc,
                                   run::Figura::Ar,     run::Figura::TonFor,    run::Figura::TonAna,
                                   run::Figura::Cargas, run::Figura::Analisadas};

// Position m holds month m + 1; the constructor and aoEscolherPrimeiroMes select a month by its
// number less 1, so the order must stay.
const char* const nomesDosMeses[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                     "Maio",     "Junho",     "Julho",    "Agosto",
                                     "Setembro", "Outubro",   "Novembro", "Dezembro"};

constexpr const char* tituloDaJanela = "Acompanhamento da Safra";

QString texto(const std::string& s) {
    return QString::fromStdString(s);
}

std::filesystem::path caminho(const QString& s) {
    return std::filesystem::path(s.toStdString());
}

// What a read of the season gives back.
struct Leitura {
    // 0 for success; otherwise `erro` holds the text to show and the harvest is not to be used.
    int rc = 0;
    std::string erro;
    // The harvests found, by their first year, to fill the choice of harvest.
    std::vector<int> safras;
    run::SafraLida safra;
    std::vector<run::AvisoDaSafra> avisos;
};

// Opens the history, lists its harvests and reads one of them, each step only if the one before
// gave 0. A folder with no harvest is no error: rc stays 0 and the harvest comes back empty.
Leitura leSafra(const std::filesystem::path& pasta, int safra) {
    Leitura l;
    run::Safra s(pasta);
    l.rc = s.abre();
    if (l.rc == 0) l.rc = s.safras(&l.safras);
    if (l.rc == 0 && !l.safras.empty()) {
        // A harvest that is not in the list is replaced by the first one listed, so the caller
        // must look at l.safra.safra for the one really read.
        if (std::find(l.safras.begin(), l.safras.end(), safra) == l.safras.end())
            safra = l.safras.front();
        l.rc = s.le(safra, &l.safra);
    }
    if (l.rc != 0) {
        l.erro = s.status().texto;
        return l;
    }
    l.avisos = run::avisosDaSafra(l.safra);
    return l;
}

// The mill code of the parameters record, read without creating the file; empty when there is
// none.
std::string codigoDosParametros(const std::filesystem::path& pasta) {
    store::ArquivoDados<store::PAR> par(pasta);
    std::string codigo;
    // The steps stop at the first failure and leave the code empty. A field of blanks also ends up
    // empty once trimmed, so the import treats it like a missing record.
    if (par.abre(store::modo::SoLeitura) == store::erro::Nenhum &&
        par.posiciona() == store::erro::Nenhum && par.proximo() == store::erro::Nenhum)
        codigo = std::string(store::semBrancosFinais(par.reg.CODUSI.vista()));
    // Reached whichever step failed, the opening included.
    par.fecha();
    return codigo;
}

// `quinzenas` must hold one title for each point of the series that `distantes` came from, since
// posicao indexes it directly. The deviations keep their sign: a value below the median reads as,
// say, -3,4 desvios.
QString textoDosDistantes(const std::vector<PontoDistante>& distantes, const QStringList& quinzenas,
                          const ModeloSafra& modelo) {
    if (distantes.empty())
        return QStringLiteral(
            "Nenhuma quinzena a mais de três desvios robustos da mediana da safra.");
    QStringList linhas;
    for (const PontoDistante& p : distantes)
        linhas
            << QStringLiteral("%1: %2 (mediana da safra %3; %4 desvios)")
                   .arg(quinzenas[static_cast<qsizetype>(p.posicao)], modelo.textoDoValor(p.valor),
                        modelo.textoDoValor(p.mediana),
                        QLocale(QLocale::Portuguese, QLocale::Brazil).toString(p.desvios, 'f', 1));
    return QStringLiteral("Fora da curva (mais de três desvios robustos da mediana): ") +
           linhas.join(QStringLiteral("; ")) + QLatin1Char('.');
}

}  // namespace

// The lists are filled before their signals are connected, so filling them starts no work. The
// window begins with an empty table and empty charts, then carrega asks for the harvest.
JanelaSafra::JanelaSafra(Sessao& sessao, AbreJanela abreJanela, QWidget* pai)
    : QWidget(pai),
      sessao_(sessao),
      abreJanela_(std::move(abreJanela)),
      ui_(std::make_unique<Ui::JanelaSafra>()),
      modelo_(new ModeloSafra(this)) {
    ui_->setupUi(this);
    for (run::Figura f : figuras)
        ui_->escolhaFigura->addItem(QString::fromUtf8(run::tituloDaFigura(f)), static_cast<int>(f));
    for (int m = 0; m < 12; ++m)
        ui_->escolhaPrimeiroMes->addItem(QString::fromUtf8(nomesDosMeses[m]), m + 1);
    ui_->escolhaPrimeiroMes->setCurrentIndex(run::primeiroMesDaSafra(sessao_.pastaTrabalho) - 1);

    TabelaLista* t = ui_->tabelaSafra;
    t->setModel(modelo_);
    t->setSelectionBehavior(QAbstractItemView::SelectItems);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setStretchLastSection(false);
    // A small window still shows a few rows under the two-row header: the splitter would
    // otherwise give the charts all the height.
    t->setMinimumHeight(t->horizontalHeader()->sizeHint().height() +
                        3 * t->verticalHeader()->defaultSectionSize() +
                        t->horizontalScrollBar()->sizeHint().height() + 2 * t->frameWidth());
    t->permiteOrdenar();
    // The selection model is made by setModel, so this connection has to come after it. montando_
    // silences the change that montaTabela itself causes when it puts the mark back.
    connect(t->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!montando_) atualizaGraficos();
    });

    // The progress bar and the import tab stay out of sight until importa and mostraImportacao
    // bring them up.
    ui_->barraImportacao->hide();
    ui_->abas->setTabVisible(ui_->abas->indexOf(ui_->abaImportacao), false);
    ui_->tabelaImportacao->setColumnCount(4);
    ui_->tabelaImportacao->setHorizontalHeaderLabels(
        {QStringLiteral("Arquivo"), QStringLiteral("Quinzena"), QStringLiteral("Resultado"),
         QStringLiteral("Motivo")});
    ui_->tabelaImportacao->horizontalHeader()->setStretchLastSection(true);
    ui_->tabelaImportacao->verticalHeader()->hide();
    ui_->divisao->setStretchFactor(0, 3);
    ui_->divisao->setStretchFactor(1, 2);
    for (QChartView* v : {ui_->graficoFundo, ui_->graficoUsina, ui_->graficoDistribuicao}) {
        v->setRenderHint(QPainter::Antialiasing);
        v->setFrameShape(QFrame::NoFrame);
    }

    // activated comes from the user's choice alone, so carrega can refill the list without
    // starting another read.
    connect(ui_->escolhaSafra, &QComboBox::activated, this, [this] { aoEscolherSafra(); });
    // Unlike activated, currentIndexChanged also comes when the code sets the index, and
    // defineFigura counts on that to be called back.
    connect(ui_->escolhaFigura, &QComboBox::currentIndexChanged, this, [this] {
        defineFigura(static_cast<run::Figura>(ui_->escolhaFigura->currentData().toInt()));
    });
    connect(ui_->escolhaPrimeiroMes, &QComboBox::activated, this,
            [this] { aoEscolherPrimeiroMes(); });
    connect(ui_->botaoImportar, &QPushButton::clicked, this, [this] { importa(); });
    // The row in the list is the warning's position in avisos_, as mostraAvisos fills it.
    connect(ui_->listaAvisos, &QListWidget::activated, this,
            [this](const QModelIndex& i) { abreAviso(i.row()); });
    connect(ui_->botaoExportar, &QPushButton::clicked, this, [this] {
        const QString destino = QFileDialog::getSaveFileName(
            this, QStringLiteral("Exportar a tabela da safra"),
            QDir(texto(sessao_.pastaTrabalho.string()))
                .filePath(QStringLiteral("Safra-%1-%2.csv")
                              .arg(safra_.safra)
                              .arg(QString::fromUtf8(run::nomeDaFigura(modelo_->tabela().figura)))),
            QStringLiteral("CSV (*.csv)"));
        if (!destino.isEmpty()) exportaTabela(destino);
    });
    connect(ui_->botaoSalvarGraficos, &QPushButton::clicked, this, [this] {
        QString filtro;
        const QString destino = QFileDialog::getSaveFileName(
            this, QStringLiteral("Salvar os gráficos"),
            QDir(texto(sessao_.pastaTrabalho.string()))
                .filePath(QStringLiteral("Safra-%1.png").arg(safra_.safra)),
            QStringLiteral("Imagem PNG (*.png);;PDF (*.pdf)"), &filtro);
        if (!destino.isEmpty()) salvaGraficos(destino);
    });
    connect(ui_->botaoImprimir, &QPushButton::clicked, this, [this] { imprime(); });
    connect(ui_->botaoFechar, &QPushButton::clicked, this, [this] { fechaJanela(this); });

    // Fills the still empty window, status text included; carrega below then puts its own text
    // over it.
    defineFigura(run::Figura::Atr);
    t->setFocus();
    carrega();
}

// Defined here, where ui_JanelaSafra.h makes the type behind ui_ complete: unique_ptr needs the
// complete type to delete it.
JanelaSafra::~JanelaSafra() = default;

TabelaLista* JanelaSafra::tabela() const {
    return ui_->tabelaSafra;
}

QSize JanelaSafra::sizeHint() const {
    return tamanhoDesenhado(this, 640, 420);
}

// Reads harvest `safra`, or the one leSafra puts in its place, and shows it. carregada is emitted
// on success and on failure alike, so whoever waits for it is not left waiting.
void JanelaSafra::carrega(int safra) {
    setCursor(Qt::BusyCursor);
    ui_->rotuloSituacao->setText(QStringLiteral("Lendo a safra do histórico..."));
    // The work gets copies of the folder and the year and no pointer to the window; the widgets
    // are touched in the second function.
    trabalhos_.inicia(
        [pasta = sessao_.pastaTrabalho, safra] { return leSafra(pasta, safra); },
        [this](Leitura l) {
            unsetCursor();
            {
                const QSignalBlocker bloqueio(ui_->escolhaSafra);
                ui_->escolhaSafra->clear();
                // The label joins the year and the last two digits of the next: 2024 gives 2024/25
                // and 1999 gives 1999/00. The full year goes along as the item's data.
                for (int s : l.safras)
                    ui_->escolhaSafra->addItem(
                        QStringLiteral("%1/%2").arg(s).arg((s + 1) % 100, 2, 10, QLatin1Char('0')),
                        s);
                // Selects the harvest really read, which may not be the one asked for. montaTabela
                // takes the harvest's name from this list, so the list is ready before it runs.
                ui_->escolhaSafra->setCurrentIndex(ui_->escolhaSafra->findData(l.safra.safra));
            }
            if (l.rc != 0) {
                // safra_, avisos_ and the table keep what they had before the failed read.
                ui_->rotuloSituacao->setText(QStringLiteral("Não foi possível ler a safra: ") +
                                             texto(l.erro));
                emit carregada();
                return;
            }
            // Set before montaTabela, whose status line counts the warnings.
            avisos_ = std::move(l.avisos);
            safra_ = std::move(l.safra);
            mostraAvisos();
            montaTabela();
            emit carregada();
        });
}

// Shows a harvest already in memory, with no read of the folder. The list of harvests is left as
// it is.
void JanelaSafra::mostra(run::SafraLida safra) {
    // Computed before the move below, which leaves `safra` without its contents.
    avisos_ = run::avisosDaSafra(safra);
    safra_ = std::move(safra);
    mostraAvisos();
    montaTabela();
}

// Entry for both the user's choice and the code's. The list on screen holds the chosen figure and
// montaTabela reads it from there, so the list is brought into line first.
void JanelaSafra::defineFigura(run::Figura figura) {
    const int i = ui_->escolhaFigura->findData(static_cast<int>(figura));
    if (ui_->escolhaFigura->currentIndex() != i) {
        ui_->escolhaFigura->setCurrentIndex(i);  // comes back here
        return;
    }
    // Nothing to do when the table already shows this figure. An empty table is built anyway,
    // which is how the constructor gets its first state.
    if (modelo_->tabela().figura == figura && modelo_->rowCount() > 0) return;
    montaTabela(true);
}

void JanelaSafra::aoEscolherSafra() {
    carrega(ui_->escolhaSafra->currentData().toInt());
}

// The first month decides which harvest a fortnight belongs to, so a new one is stored and the
// history read again.
void JanelaSafra::aoEscolherPrimeiroMes() {
    const int mes = ui_->escolhaPrimeiroMes->currentData().toInt();
    // activated also comes when the user picks the month already chosen; this spares a write and a
    // read.
    if (mes == run::primeiroMesDaSafra(sessao_.pastaTrabalho)) return;
    store::Status status;
    if (run::definePrimeiroMesDaSafra(sessao_.pastaTrabalho, mes, &status) != 0) {
        mostraCaixa(this, tituloDaJanela,
                    "Não foi possível guardar o início da safra no Zentra.INI.|" + status.texto,
                    contexto::Icone::Exclamacao);
        // The list goes back to the month still in force, so that it does not show one that was
        // not stored.
        const QSignalBlocker bloqueio(ui_->escolhaPrimeiroMes);
        ui_->escolhaPrimeiroMes->setCurrentIndex(run::primeiroMesDaSafra(sessao_.pastaTrabalho) -
                                                 1);
        return;
    }
    // The fortnights fall into other harvests.
    carrega();
}

// Fills the list in the order of avisos_, which abreAviso relies on to go from a row to its
// warning.
void JanelaSafra::mostraAvisos() {
    {
        const QSignalBlocker bloqueio(ui_->listaAvisos);
        ui_->listaAvisos->clear();
        for (const run::AvisoDaSafra& a : avisos_)
            ui_->listaAvisos->addItem(texto(a.texto));
        if (!avisos_.empty()) ui_->listaAvisos->setCurrentRow(0);
    }
    // The count is put into the tab's title again each time, 0 included. The & marks the letter of
    // the keyboard shortcut.
    ui_->abas->setTabText(ui_->abas->indexOf(ui_->abaAvisos),
                          QStringLiteral("Avis&os da Safra (%1)").arg(avisos_.size()));
}

// Puts safra_ into the table with the figure chosen in the list, sets widths and status line and
// redraws the charts. `soFigura` keeps the model's table and swaps only its values, so it REQUIRES
// that the table was built from the present safra_; after a new harvest it must be false.
void JanelaSafra::montaTabela(bool soFigura) {
    const auto figura = static_cast<run::Figura>(ui_->escolhaFigura->currentData().toInt());
    TabelaLista* t = ui_->tabelaSafra;
    // The marked fund and fortnight, and the order, stay across a change of figure.
    const int fundoAntes = fundoMarcado();
    // Taken, like the column and the order, before the model changes, since a model that is reset
    // drops the view's current cell.
    const bool naUsina = usinaMarcada();
    const int colunaAntes = t->currentIndex().column();
    const int ordenada = t->horizontalHeader()->sortIndicatorSection();
    const Qt::SortOrder ordem = t->horizontalHeader()->sortIndicatorOrder();
    if (soFigura) {
        // The order goes in with the figure here; after define it has to be applied by a sort of
        // its own.
        modelo_->trocaFigura(safra_, figura, ordenada, ordem);
    } else {
        modelo_->define(gui::montaTabela(safra_, figura));
        // The new harvest may have fewer fortnights than the last one, and the column sorted by
        // may be gone.
        if (ordenada >= 0 && ordenada < modelo_->columnCount()) modelo_->sort(ordenada, ordem);
    }

    // Widths from the shapes of the values, not from the rows: a large season needs no pass
    // over its cells.
    const TabelaDaSafra& tabela = modelo_->tabela();
    const QFontMetricsF metricas(t->font());
    auto larguraDe = [&](const QString& modelo) {
        return larguraParaTexto(*t, avancoDoTexto(t->font(), formaMaisLarga(metricas, modelo)));
    };
    // The greatest magnitude, the mill's values included, gives the text that sets one width for
    // the whole set of fortnight columns.
    double maior = 0;
    for (const auto& v : tabela.valores)
        if (v) maior = std::max(maior, std::abs(*v));
    for (const auto& v : tabela.usina)
        if (v) maior = std::max(maior, std::abs(*v));
    const int larguraValor = larguraDe(modelo_->textoDoValor(maior));
    QStringList grupos;
    // The header's own width is the least a column gets. Code, supplier and CPF or CNPJ have fixed
    // minimums besides, 8 digits, 30 average characters and 14 digits, and the fortnights share
    // larguraValor.
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        int largura = t->horizontalHeader()->sectionSizeHint(c);
        if (c == 0) largura = std::max(largura, larguraDe(QStringLiteral("00000000")));
        if (c == 1) largura = std::max(largura, t->fontMetrics().averageCharWidth() * 30);
        if (c == 2) largura = std::max(largura, larguraDe(QStringLiteral("00000000000000")));
        if (c >= ModeloSafra::colunasFixas) largura = std::max(largura, larguraValor);
        t->setColumnWidth(c, largura);
        // One group text per column: none over the fixed columns, the figure's title over each
        // fortnight.
        grupos << (c < ModeloSafra::colunasFixas ? QString()
                                                 : QString::fromUtf8(run::tituloDaFigura(figura)));
    }
    t->configura(ModeloSafra::colunasFixas, grupos);

    if (modelo_->rowCount() > 0) {
        // The mill's row is the last one. A fund for which the model finds no row gives a negative
        // number, and the mark then falls on the first row.
        int linha =
            naUsina ? modelo_->rowCount() - 1 : std::max(modelo_->linhaDoFundo(fundoAntes), 0);
        // The column stays if the table still has it; otherwise, or with no cell marked before,
        // the last fortnight is marked.
        const int coluna = colunaAntes >= 0 && colunaAntes < modelo_->columnCount()
                               ? colunaAntes
                               : modelo_->columnCount() - 1;
        // montaTabela draws the charts once, at its end.
        montando_ = true;
        t->setCurrentIndex(modelo_->index(linha, coluna));
        montando_ = false;
    }

    // Without rows there is nothing to export or draw, so the three buttons are off. Import stays
    // on, being one way to fill an empty folder.
    const bool comDados = modelo_->rowCount() > 0;
    for (QWidget* w : {ui_->botaoExportar, ui_->botaoSalvarGraficos, ui_->botaoImprimir})
        w->setEnabled(comDados);
    if (!comDados) {
        ui_->rotuloSituacao->setText(QStringLiteral(
            "Nenhuma quinzena aprovada nesta pasta. Cada validação aprovada (Validar Dados) entra "
            "na safra; as quinzenas anteriores entram pelos seus arquivos compactados, com "
            "\"Importar Arquivos Compactados...\"."));
    } else {
        int guardadas = 0;
        for (bool g : tabela.guardada)
            guardadas += g;
        // The table has a column for a missing fortnight too, so the difference is the number of
        // gaps: 10 columns with 8 stored give 2.
        const int faltam = static_cast<int>(tabela.colunas()) - guardadas;
        // front() and back() need at least one fortnight, which this branch takes from the table
        // having rows.
        QString situacao =
            QStringLiteral("Safra %1: %2 de %3 a %4, %5 fundos, %6 avisos")
                .arg(ui_->escolhaSafra->currentText())
                .arg(guardadas == 1 ? QStringLiteral("1 quinzena aprovada")
                                    : QStringLiteral("%1 quinzenas aprovadas").arg(guardadas))
                .arg(ModeloSafra::tituloDaQuinzena(tabela.quinzenas.front()),
                     ModeloSafra::tituloDaQuinzena(tabela.quinzenas.back()))
                .arg(tabela.fundos.size())
                .arg(avisos_.size());
        if (faltam > 0) situacao += QStringLiteral("; faltam %1 no meio").arg(faltam);
        ui_->rotuloSituacao->setText(situacao + QLatin1Char('.'));
    }
    atualizaGraficos();
}

// The marked fund as a position in the table's fundos, not as its code. It is negative both with
// no cell marked and on the mill's row; usinaMarcada tells the two apart.
int JanelaSafra::fundoMarcado() const {
    const QModelIndex i = ui_->tabelaSafra->currentIndex();
    return i.isValid() ? modelo_->fundoDaLinha(i.row()) : -1;
}

bool JanelaSafra::usinaMarcada() const {
    const QModelIndex i = ui_->tabelaSafra->currentIndex();
    return i.isValid() && modelo_->fundoDaLinha(i.row()) < 0;
}

// The fortnight for the distribution chart. A cell in a column that is no fortnight, or in a gap,
// falls back to the last column: with 10 columns and the mark on a missing fifth one, the answer
// is position 9. None comes back only for a table with no fortnight.
std::optional<std::size_t> JanelaSafra::quinzenaMarcada() const {
    const TabelaDaSafra& t = modelo_->tabela();
    if (t.quinzenas.empty()) return std::nullopt;
    const int q = ModeloSafra::quinzenaDaColuna(ui_->tabelaSafra->currentIndex().column());
    if (q >= 0 && t.guardada[static_cast<std::size_t>(q)]) return static_cast<std::size_t>(q);
    // The last column is always a stored fortnight.
    return t.colunas() - 1;
}

namespace {

// What the three charts show, and the points of each series far from its median.
struct ConteudoDosGraficos {
    SerieDaSafra fundo, usina;
    std::vector<PontoDistante> distantesFundo, distantesUsina;
    // Stays empty when there is no fortnight, which graficoDaDistribuicao takes as the sign to say
    // so.
    QString tituloDistribuicao;
    Distribuicao distribuicao;
    // None without a marked fund, and also when that fund has no value in the fortnight.
    std::optional<int> classeDoFundo;
};

// `naUsina`: the mill's row is marked, rather than no row.
ConteudoDosGraficos conteudoDos(const ModeloSafra& modelo, int fundo, bool naUsina,
                                std::optional<std::size_t> quinzena) {
    const TabelaDaSafra& t = modelo.tabela();
    const QString figura = QString::fromUtf8(run::tituloDaFigura(t.figura));
    ConteudoDosGraficos c;
    QStringList quinzenas;
    for (const run::Periodo& p : t.quinzenas)
        quinzenas << ModeloSafra::tituloDaQuinzena(p);
    // Starts as a chart of no fund: with the value lists empty, graficoDaSerie shows the title
    // alone, and the title tells why.
    c.fundo = {naUsina ? QStringLiteral("Linha da usina marcada: o seu gráfico está na aba Usina")
                       : QStringLiteral("Nenhum fundo marcado na tabela"),
               t.figura,
               quinzenas,
               {},
               {},
               {}};
    if (fundo >= 0) {
        const std::size_t f = static_cast<std::size_t>(fundo);
        c.fundo.titulo = QStringLiteral("Fundo %1 – %2: %3")
                             .arg(t.fundos[f].codigo)
                             .arg(texto(t.fundos[f].fornecedor), figura);
        // Each row has an entry per column, gaps included, so its positions match the titles in
        // `quinzenas` and those that pontosDistantes gives back.
        c.fundo.valores = t.linha(t.valores, f);
        c.fundo.tonFornecidas = t.linha(t.tonFornecidas, f);
        c.fundo.tonAnalisadas = t.linha(t.tonAnalisadas, f);
        c.distantesFundo = pontosDistantes(c.fundo.valores);
    }
    c.usina = {QStringLiteral("Usina: %1").arg(figura),
               t.figura,
               quinzenas,
               t.usina,
               t.tonFornecidasUsina,
               t.tonAnalisadasUsina};
    c.distantesUsina = pontosDistantes(c.usina.valores);
    if (quinzena) {
        c.tituloDistribuicao =
            QStringLiteral("Distribuição dos fundos: %1 na %2")
                .arg(figura, ModeloSafra::quinzenaPorExtenso(t.quinzenas[*quinzena]));
        // coluna leaves out the funds without a value, so they are not counted in any class.
        c.distribuicao = distribuicaoDe(t.coluna(*quinzena));
        // The value looked up is one of those the classes were made from, so it lies within their
        // range.
        if (fundo >= 0)
            if (const auto v = t.valor(static_cast<std::size_t>(fundo), *quinzena))
                c.classeDoFundo = c.distribuicao.classeDe(*v);
    }
    return c;
}

// The order, fund, mill, distribution, is a contract: atualizaGraficos pairs it with its views and
// salvaGraficos picks from it by number. The charts are new and belong to the caller.
std::vector<QChart*> graficosDe(const ConteudoDosGraficos& c, run::Figura figura) {
    return {graficoDaSerie(c.fundo, c.distantesFundo), graficoDaSerie(c.usina, c.distantesUsina),
            graficoDaDistribuicao(c.tituloDistribuicao, figura, c.distribuicao, c.classeDoFundo)};
}

}  // namespace

// Makes a fresh set of charts, for paper and files, rather than lending those on screen: they sit
// in the scenes of their views, and desenhaGrafico requires a chart that is in none. The caller
// deletes them.
std::vector<QChart*> JanelaSafra::graficos() const {
    return graficosDe(conteudoDos(*modelo_, fundoMarcado(), usinaMarcada(), quinzenaMarcada()),
                      modelo_->tabela().figura);
}

// Builds the three charts again for the marked cell and figure, and writes under two of them the
// points far from the median. The contents are kept in `c` so that marks and texts come from the
// same computation.
void JanelaSafra::atualizaGraficos() {
    const ConteudoDosGraficos c =
        conteudoDos(*modelo_, fundoMarcado(), usinaMarcada(), quinzenaMarcada());
    const std::vector<QChart*> novos = graficosDe(c, modelo_->tabela().figura);
    QChartView* vistas[] = {ui_->graficoFundo, ui_->graficoUsina, ui_->graficoDistribuicao};
    for (std::size_t i = 0; i < novos.size(); ++i) {
        QChart* antigo = vistas[i]->chart();
        // The view takes the new chart and gives up the old one to the caller, so the old one is
        // deleted here, and only after it has left the view.
        vistas[i]->setChart(novos[i]);
        delete antigo;
    }
    ui_->rotuloDistantesFundo->setText(
        fundoMarcado() < 0 ? QString()
                           : textoDosDistantes(c.distantesFundo, c.fundo.quinzenas, *modelo_));
    // An empty table gets no text: the sentence that no fortnight is far from the median would
    // make no sense there.
    ui_->rotuloDistantesUsina->setText(
        modelo_->rowCount() == 0
            ? QString()
            : textoDosDistantes(c.distantesUsina, c.usina.quinzenas, *modelo_));
}

// Opens the text file at the line that warning `i` cites. It looks for the file by name in the
// work folder and shows a message when there is no line to go to or no such file.
void JanelaSafra::abreAviso(int i) {
    // An index outside the list, such as -1 for no row, is ignored.
    if (i < 0 || i >= static_cast<int>(avisos_.size())) return;
    const run::AvisoDaSafra& a = avisos_[static_cast<std::size_t>(i)];
    // A gap is about a fortnight that is not there, and a line of 0 or less points nowhere, so the
    // warning's text is shown instead.
    if (a.tipo == run::TipoAviso::Lacuna || a.linha <= 0) {
        mostraCaixa(this, tituloDaJanela, "Este aviso não cita uma linha de arquivo.|" + a.texto,
                    contexto::Icone::Exclamacao);
        return;
    }
    // These two kinds cite a line of the D file; the remaining ones are looked up in the C file.
    const bool deD = a.tipo == run::TipoAviso::SafraD || a.tipo == run::TipoAviso::MesD;
    std::string usina;
    // The file name starts with the mill code stored with the fortnight, found by year, month and
    // half. If no fortnight matches, the code stays empty.
    for (const run::QuinzenaDaSafra& q : safra_.quinzenas)
        if (q.periodo.ANO == a.periodo.ANO && q.periodo.MES == a.periodo.MES &&
            q.periodo.QZ == a.periodo.QZ)
            usina = q.codigoUsina;
    // Code, fortnight digit, two-digit month, two-digit year and file letter: code 123, QZ 1,
    // month 5 of 2024 and file C give 12310524C.TXT.
    const QString nome = QStringLiteral("%1%2%3%4%5.TXT")
                             .arg(texto(usina))
                             .arg(a.periodo.QZ % 10)
                             .arg(a.periodo.MES, 2, 10, QLatin1Char('0'))
                             .arg(a.periodo.ANO % 100, 2, 10, QLatin1Char('0'))
                             .arg(QLatin1Char(deD ? 'D' : 'C'));
    const QDir pasta(texto(sessao_.pastaTrabalho.string()));
    // Goes through the folder instead of testing for the name, so that upper and lower case do not
    // matter and the file is opened under the name it has on disk.
    for (const QString& arquivo : pasta.entryList(QDir::Files))
        if (arquivo.compare(nome, Qt::CaseInsensitive) == 0) {
            aberturas().linhaDoTexto(abreJanela_, caminho(pasta.filePath(arquivo)),
                                     {deD ? import::LayoutArquivo::D : import::LayoutArquivo::C,
                                      static_cast<std::size_t>(a.linha)});
            return;
        }
    mostraCaixa(this, tituloDaJanela,
                "O arquivo " + nome.toStdString() + " da " +
                    ModeloSafra::quinzenaPorExtenso(a.periodo).toStdString() +
                    " não está na pasta de trabalho, que guarda só os arquivos texto da última "
                    "validação.|A linha " +
                    std::to_string(a.linha) + " que o aviso cita não pode ser mostrada.",
                contexto::Icone::Exclamacao);
}

// Writes the model's columns and rows to a CSV file and reports the outcome in a message either
// way. The number of rows told is the model's, so the mill's row is counted.
bool JanelaSafra::exportaTabela(const QString& destino) {
    std::string erro;
    if (run::exportaCsv(modelo_->colunasDaExportacao(), modelo_->linhasDaExportacao(),
                        caminho(destino), &erro) != 0) {
        mostraCaixa(this, "Exportação", "A tabela não foi exportada.|" + erro,
                    contexto::Icone::Pare);
        return false;
    }
    mostraCaixa(this, "Exportação",
                "Tabela exportada:|" + std::to_string(modelo_->rowCount()) + " linhas em " +
                    QDir::toNativeSeparators(destino).toStdString(),
                contexto::Icone::Exclamacao);
    return true;
}

// Draws each chart on a page of its own. REQUIRES: `pintor` has already begun on `pagina`, since
// the page breaks and the drawing must reach the same document.
void JanelaSafra::desenhaPaginas(QPagedPaintDevice& pagina, QPainter& pintor) const {
    bool primeira = true;
    for (QChart* g : graficos()) {
        // The device starts out with its first page open, so a break goes only between charts:
        // three charts take two breaks and leave no blank page.
        if (!primeira) pagina.newPage();
        primeira = false;
        desenhaGrafico(g, pintor, QRectF(0, 0, pagina.width(), pagina.height()));
        // graficos() handed the chart over, and desenhaGrafico took it out of its scene again, so
        // it is freed here, one page at a time.
        delete g;
    }
}

// The ending of the name decides: .pdf, in any case, gets the three charts on a page each, and any
// other name gets one chart as a PNG image. Returns whether the file was written, after a message
// if it was not.
bool JanelaSafra::salvaGraficos(const QString& destino) {
    bool gravado = false;
    if (destino.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter pdf(destino);
        pdf.setTitle(
            QStringLiteral("Acompanhamento da Safra %1").arg(ui_->escolhaSafra->currentText()));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        pdf.setResolution(300);
        QPainter pintor;
        // begin fails when the file cannot be opened for writing; `gravado` then stays false and
        // the message below is shown.
        if (pintor.begin(&pdf)) {
            desenhaPaginas(pdf, pintor);
            gravado = pintor.end();
        }
    } else {
        // The chart of the tab in front; the fund's behind the lists.
        const int aba = ui_->abas->currentIndex();
        // The numbers are positions in the list that graficosDe returns.
        const std::size_t qual = aba == ui_->abas->indexOf(ui_->abaUsina)          ? 1
                                 : aba == ui_->abas->indexOf(ui_->abaDistribuicao) ? 2
                                                                                   : 0;
        std::vector<QChart*> g = graficos();
        // 1600 pixels across a layout 1000 units wide draws the texts at 1.6 times their size.
        QImage imagem(1600, 900, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels until it is filled.
        imagem.fill(Qt::white);
        {
            // The block ends the painter before the image is saved and before the charts are
            // deleted.
            QPainter pintor(&imagem);
            pintor.setRenderHint(QPainter::Antialiasing);
            desenhaGrafico(g[qual], pintor, imagem.rect());
        }
        // All three charts were built to draw one, so all three are freed.
        qDeleteAll(g);
        // The format is given outright, so a name without .png is still written as PNG.
        gravado = imagem.save(destino, "PNG");
    }
    if (!gravado)
        mostraCaixa(this, "Salvar Gráficos",
                    "Não foi possível gravar " + QDir::toNativeSeparators(destino).toStdString(),
                    contexto::Icone::Exclamacao);
    return gravado;
}

// Prints the three charts, a page each. The printer is the session's own object, so what is chosen
// in the dialog stays on it after this call.
void JanelaSafra::imprime() {
    QPrinter& impressora = sessao_.impressora();
    // Set before the dialog is made, so that it opens on landscape and the user can still change
    // it.
    impressora.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialogo(&impressora, this);
    dialogo.setWindowTitle(QStringLiteral("Imprimir os gráficos da safra"));
    if (dialogo.exec() != QDialog::Accepted) return;
    QPainter pintor;
    // The printer can refuse to start; nothing has been drawn at this point.
    if (!pintor.begin(&impressora)) {
        mostraCaixa(this, "Imprimir Gráficos", "Não foi possível começar a impressão.",
                    contexto::Icone::Exclamacao);
        return;
    }
    desenhaPaginas(impressora, pintor);
    pintor.end();
}

namespace {

// What an import gives back: each archive as read and what became of its fortnight.
struct Importacao {
    // No mill code in the parameters: nothing was read, and both lists are empty.
    bool semUsina = false;
    std::vector<run::CompactadoLido> lidos;
    // One text for each entry of `lidos`, in the same order; mostraImportacao pairs them by
    // position.
    std::vector<QString> gravacoes;
};

}  // namespace

// Asks for a folder, reads the compressed files in it and stores the fortnight of each one
// accepted. The job returns texts and results, and the second function shows them, then loads the
// harvest again.
void JanelaSafra::importa() {
    const QString pasta =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Importar Arquivos Compactados"),
                                          texto(sessao_.pastaTrabalho.string()));
    if (pasta.isEmpty()) return;
    // Off until the job ends, so that two imports cannot run at once; the second function turns it
    // on again.
    ui_->botaoImportar->setEnabled(false);
    ui_->barraImportacao->setValue(0);
    ui_->barraImportacao->show();
    ui_->rotuloSituacao->setText(QStringLiteral("Importando os arquivos compactados de ") +
                                 QDir::toNativeSeparators(pasta) + QStringLiteral("..."));
    trabalhos_.inicia(
        [origem = caminho(pasta), trabalho = sessao_.pastaTrabalho](const Andamento& andamento) {
            Importacao r;
            // leCompactados needs the mill's code, so without one the job stops before touching
            // the archives.
            const std::string usina = codigoDosParametros(trabalho);
            if (usina.empty()) {
                r.semUsina = true;
                return r;
            }
            r.lidos = run::leCompactados(origem, usina, [&](int feitos, int total) {
                // As a percentage: 3 of 12 gives 25. With no archive at all it reports 100 rather
                // than divide by 0.
                andamento.informa(total > 0 ? feitos * 100 / total : 100);
            });
            for (const run::CompactadoLido& l : r.lidos) {
                // A refused archive still gets its entry, which keeps the two lists in step; the
                // reason is in its own motivo.
                if (!l.quinzena) {
                    r.gravacoes.push_back(QStringLiteral("Recusado"));
                    continue;
                }
                run::Gravacao gravacao;
                store::Status status;
                // A fortnight that fails to be stored does not stop the loop, and those stored
                // before it stay stored.
                if (run::gravaQuinzena(trabalho, *l.quinzena, &gravacao, &status) != 0)
                    r.gravacoes.push_back(QStringLiteral("Não gravado: ") + texto(status.texto));
                else {
                    QString resultado = texto(run::textoDaGravacao(gravacao));
                    resultado[0] = resultado[0].toUpper();
                    r.gravacoes.push_back(resultado);
                }
            }
            return r;
        },
        [this](const Importacao& r) {
            ui_->barraImportacao->hide();
            ui_->botaoImportar->setEnabled(true);
            if (r.semUsina)
                mostraCaixa(this, tituloDaJanela,
                            "Os parâmetros da usina não estão cadastrados nesta pasta.|Cadastre "
                            "a usina em Parâmetros antes de importar os seus arquivos.",
                            contexto::Icone::Exclamacao);
            else
                mostraImportacao(r.lidos, r.gravacoes);
            // Reads again whatever the outcome, since fortnights may have come in, and asks for
            // the harvest that was on screen. This also replaces the status text about the import.
            carrega(safra_.safra);
            emit importacaoTerminada();
        },
        {.aoInformar = [this](int percentual) { ui_->barraImportacao->setValue(percentual); }});
}

// Fills the import tab with a row per archive and brings it to the front. REQUIRES: `gravacoes`
// has an entry for each of `lidos`, as the import's job makes them.
void JanelaSafra::mostraImportacao(const std::vector<run::CompactadoLido>& lidos,
                                   const std::vector<QString>& gravacoes) {
    QTableWidget* t = ui_->tabelaImportacao;
    t->setRowCount(static_cast<int>(lidos.size()));
    for (std::size_t i = 0; i < lidos.size(); ++i) {
        const run::CompactadoLido& l = lidos[i];
        // A refused archive has no fortnight to name, so that cell stays empty.
        const QString celulas[] = {
            texto(l.arquivo.filename().string()),
            l.quinzena ? ModeloSafra::quinzenaPorExtenso(l.quinzena->periodo) : QString(),
            gravacoes[i], texto(l.motivo)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(celulas[c]);
            item->setToolTip(celulas[c]);
            // The table takes ownership of the item and deletes the one a previous import left in
            // the cell.
            t->setItem(static_cast<int>(i), c, item);
        }
    }
    t->resizeColumnsToContents();
    const int aba = ui_->abas->indexOf(ui_->abaImportacao);
    // The tab is hidden from the constructor on, and has to be visible before it can become the
    // current one.
    ui_->abas->setTabVisible(aba, true);
    ui_->abas->setCurrentIndex(aba);
    if (lidos.empty())
        mostraCaixa(this, tituloDaJanela, "A pasta escolhida não tem arquivos compactados (.ZIP).",
                    contexto::Icone::Exclamacao);
}

}  // namespace gui
