// The season window: its table under Qt's model checks, its order with the mill's row last, its
// colour scale, the points marked far from a fund's median, the charts of a fund with one
// fortnight and with none, its warnings opening the lines they cite, its export, and the window
// opened from the menu over an approved run.
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAction>
#include <QBarSeries>
#include <QChart>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QScatterSeries>
#include <QTabWidget>
#include <QtTest>
#include <fstream>
#include <memory>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/TabelaLista.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/safra/GraficosSafra.h"
#include "gui/safra/JanelaSafra.h"
#include "gui/safra/ModeloSafra.h"

using namespace gui;

namespace {

// Positions count fortnights from April of this year, two to a month: 0 is the first half of April
// 2026, 3 the second half of May, 4 the first half of June.
constexpr int safraDeTeste = 2026;

// Weights are whole kilograms. Loads come from integer division by 30000, so 600000 kg give 20
// loads and 300000 kg give 10; a weight under 30000 would give none. Brix follows ATR at a fixed
// ratio, so that ordering by either puts the funds in the same sequence.
run::Medias medias(double atr, std::int64_t tonFornecida, std::int64_t tonAnalisada) {
    run::Medias m;
    m.atr = atr;
    m.brix = atr / 7;
    m.tonFornecida = tonFornecida;
    m.tonAnalisada = tonAnalisada;
    m.cargasFornecidas = tonFornecida / 30000;
    m.cargasAnalisadas = tonAnalisada / 30000;
    return m;
}

// Half of the weight delivered counts as analysed, so the default 600000 kg weighs 300 t in the
// mill's averages. An empty `atr` still lists the fund in the fortnight, but with no values.
run::FundoDaQuinzena fundo(std::int32_t codigo, std::optional<double> atr,
                           std::int64_t toneladas = 600000) {
    run::FundoDaQuinzena f;
    f.codigo = codigo;
    f.fornecedor = "FORNECEDOR " + std::to_string(codigo) + " SÃO JOSÉ";
    // The remainder keeps the suffix between 10 and 99, so the number has 11 digits for the codes
    // used here. Fund 100 gives 10 + 10 = 20, hence the 12345678920 that the export is checked
    // against.
    f.cpfCnpj = "123456789" + std::to_string(10 + codigo % 90);
    // Left unset without an ATR: this is how a fund present but without its image is told apart
    // from a fund whose values are zero.
    if (atr) f.recalculada = medias(*atr, toneladas, toneladas / 2);
    return f;
}

// A harvest from April 2026, fortnight `posicao` holding the funds given.
run::QuinzenaDaSafra quinzena(int posicao, std::vector<run::FundoDaQuinzena> fundos) {
    run::QuinzenaDaSafra q;
    q.periodo = run::periodoDaPosicao(safraDeTeste, posicao, run::primeiroMesPadrao);
    // The mill's code starts the name of the C file that a warning points to, so the warning tests
    // expect 0720426C.TXT and would fail with another code here.
    q.codigoUsina = "07";
    q.aprovadaEm = 1700000000 + posicao;
    q.fundos = std::move(fundos);
    return q;
}

// Three stored fortnights and a gap: fund 300 joins in the third, fund 200 has no image in the
// second, fund 400 is in the first only.
run::SafraLida safraPequena() {
    run::SafraLida s;
    s.safra = safraDeTeste;
    s.quinzenas = {
        quinzena(0, {fundo(100, 130), fundo(200, 140), fundo(400, 120)}),
        quinzena(1, {fundo(100, 132), fundo(200, std::nullopt)}),
        quinzena(3, {fundo(100, 128), fundo(200, 150), fundo(300, 110, 300000)}),
    };
    return s;
}

// Two fortnights: fund 100's type-3 record in the second is 5 kg off the sum, at line 4 of its C.
run::SafraLida safraComUmAvisoDeC() {
    run::SafraLida s;
    s.safra = safraDeTeste;
    for (int i = 0; i < 2; ++i) {
        run::FundoDaQuinzena f = fundo(100, 130);
        // Equal to the recalculated averages on purpose, so that the fortnight's own record agrees
        // and the disagreement lies in the season's record below.
        f.quinzenaDeclarada = medias(130, 600000, 300000);
        // The declared season total accumulates: 600000 kg after the first fortnight, then 1200000
        // + 5 after the second, against a sum of 1200000. The analysed weight accumulates without
        // a difference.
        f.safraDeclarada = medias(130, 600000 * (i + 1) + (i == 1 ? 5 : 0), 300000 * (i + 1));
        // The two records sit on different lines, so a warning that cited the fortnight's line
        // instead of the season's would show 3 where 4 is expected.
        f.linhaQuinzena = 3;
        f.linhaSafra = 4;
        s.quinzenas.push_back(quinzena(i, {f}));
    }
    return s;
}

// Reads the displayed text in the current row order, the mill's row included, so a sorted model
// can be compared with a plain list.
QStringList coluna(const QAbstractItemModel& m, int c) {
    QStringList r;
    for (int i = 0; i < m.rowCount(); ++i)
        r << m.index(i, c).data().toString();
    return r;
}

// Picks a chart's series by class. QLineSeries and QScatterSeries both derive from QXYSeries but
// not from each other, so the marks of far points are never counted as lines.
template <class Serie>
QList<Serie*> seriesDe(const QChart* g) {
    QList<Serie*> r;
    for (QAbstractSeries* s : g->series())
        if (auto* x = qobject_cast<Serie*>(s)) r << x;
    return r;
}

}  // namespace

// Each slot builds its own model, window or program, so none depends on what another left behind
// and they can be run singly.
class SafraGuiTest : public QObject {
    Q_OBJECT

    // A window over an empty working folder, shown `safra` once its own read has ended.
    struct JanelaDeTeste {
        // The member order matters: the session is built from this folder's path, and members are
        // destroyed in reverse, so the folder outlives the session and the window that use it.
        apoio_gui::PastaExemplo pasta{false};
        Sessao sessao{pasta.trabalho};
        // Windows that the season window asks to have opened land here instead of in a main
        // window. This structure owns them and deletes them in its destructor.
        std::vector<QWidget*> abertas;
        std::unique_ptr<JanelaSafra> janela;

        // The callback given to the window captures `this`, so an instance must stay where it was
        // built and not be copied or moved.
        explicit JanelaDeTeste(run::SafraLida safra) {
            janela = std::make_unique<JanelaSafra>(
                sessao, [this](QWidget* w, const QString&) { abertas.push_back(w); });
            janela->resize(1200, 800);
            // Waiting runs the event loop, which lets the window finish reading the empty folder.
            // A season shown earlier could be replaced by the result of that read.
            QTRY_VERIFY(!janela->ocupada());
            janela->mostra(std::move(safra));
        }
        // The window goes first because its callback writes to `abertas`; once it is gone, nothing
        // can be added to the list being deleted.
        ~JanelaDeTeste() {
            janela.reset();
            qDeleteAll(abertas);
        }
    };

  private slots:
    void initTestCase() { respostasDeTeste(); }
    // Runs before each slot, so the counts of boxes shown start from zero; the warning tests rely
    // on exactly one box after their first attempt.
    void init() { respostasDeTeste(); }

    void modeloPassaNasConferenciasDoQt() {
        ModeloSafra modelo;
        // Attached before the first table is set, so the tester watches the signals of each change
        // that follows. In this mode a broken model rule fails the test rather than just being
        // logged.
        QAbstractItemModelTester tester(&modelo,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        modelo.define(montaTabela(safraPequena(), run::Figura::Atr));
        QCOMPARE(modelo.rowCount(), 5);                                 // four funds and the mill
        QCOMPARE(modelo.columnCount(), ModeloSafra::colunasFixas + 4);  // the gap included
        // Three fixed columns and four fortnights make 7 columns, each sorted both ways: 14 sorts,
        // among them the empty gap column, where no row has a value to compare.
        for (int c = 0; c < modelo.columnCount(); ++c)
            for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder})
                modelo.sort(c, o);
        // Replaces the table while the model is still sorted by its last column, then empties it.
        // An empty season must drop the mill's row too: 0 rows, not 1.
        modelo.define(montaTabela(safraPequena(), run::Figura::TonFor));
        modelo.define(montaTabela(run::SafraLida{}, run::Figura::Atr));
        QCOMPARE(modelo.rowCount(), 0);
    }

    void tabelaMostraOsValoresEAUsina() {
        ModeloSafra modelo;
        modelo.define(montaTabela(safraPequena(), run::Figura::Atr));
        // Fortnight columns follow the three fixed ones, so a column's position in the season is
        // its index less 3: column 3 is position 0 and column 6 is position 3.
        QCOMPARE(modelo.headerData(3, Qt::Horizontal).toString(), QStringLiteral("1ª abr/26"));
        QCOMPARE(modelo.headerData(6, Qt::Horizontal).toString(), QStringLiteral("2ª mai/26"));
        QVERIFY(modelo.headerData(5, Qt::Horizontal, Qt::ToolTipRole)
                    .toString()
                    .contains(QStringLiteral("falta na safra")));
        // Funds come out in code order, not in order of appearance: 300 joins in the last
        // fortnight and still precedes 400, which is in the first.
        QCOMPARE(coluna(modelo, 0),
                 (QStringList{"00000100", "00000200", "00000300", "00000400", "Usina"}));
        QCOMPARE(coluna(modelo, 1).at(0), QStringLiteral("FORNECEDOR 100 SÃO JOSÉ"));
        // The gap's column is empty; a fund without its image in a fortnight too.
        QCOMPARE(coluna(modelo, 5), (QStringList{"", "", "", "", ""}));
        QCOMPARE(modelo.index(1, 4).data().toString(), QString());
        // The mill's ATR weighs each fund by its tonnes analysed: 128 on 300 t, 150 on 300 t
        // and 110 on 150 t in the last fortnight.
        const double esperado = (128.0 * 300 + 150.0 * 300 + 110.0 * 150) / 750;
        // This role carries the number before it is rounded for display. Here it is (38400 + 45000
        // + 16500) / 750 = 133.2, where a plain average of the three funds would give about 129.3.
        QCOMPARE(modelo.index(4, 6).data(ModeloSafra::PapelValor).toDouble(), esperado);
        ModeloSafra toneladas;
        toneladas.define(montaTabela(safraPequena(), run::Figura::TonFor));
        // A weight is summed for the mill, not averaged, and shown in tonnes: 600 + 600 + 300 =
        // 1500, from values stored in kilograms.
        QCOMPARE(toneladas.index(4, 6).data(ModeloSafra::PapelValor).toDouble(), 1500.0);
    }

    void ordenarMantemAUsinaPorUltimo() {
        struct Caso {
            int coluna;
            Qt::SortOrder ordem;
            QStringList codigos;
        };
        // In column 6 the values are 128, 150 and 110 for funds 100, 200 and 300. In column 3 they
        // are 130, 140 and 120 for funds 100, 200 and 400, and fund 300 is the one without a
        // value.
        const Caso casos[] = {
            {0, Qt::DescendingOrder, {"00000400", "00000300", "00000200", "00000100", "Usina"}},
            // The last fortnight; fund 400 has no value there and follows in either order.
            {6, Qt::AscendingOrder, {"00000300", "00000100", "00000200", "00000400", "Usina"}},
            {6, Qt::DescendingOrder, {"00000200", "00000100", "00000300", "00000400", "Usina"}},
            {3, Qt::AscendingOrder, {"00000400", "00000100", "00000200", "00000300", "Usina"}},
        };
        for (const Caso& c : casos) {
            ModeloSafra modelo;
            modelo.define(montaTabela(safraPequena(), run::Figura::Atr));
            // Taken before sorting, because a view holds its current cell and selection in such
            // indexes. The sort must move them with their rows: by descending code, fund 200 goes
            // from row 1 to row 2 and its index must follow.
            const QPersistentModelIndex usina = modelo.index(4, 6);
            const QPersistentModelIndex fundo200 = modelo.index(1, 6);
            modelo.sort(c.coluna, c.ordem);
            QCOMPARE(coluna(modelo, 0), c.codigos);
            QCOMPARE(usina.row(), 4);
            QCOMPARE(modelo.index(fundo200.row(), 0).data().toString(), QStringLiteral("00000200"));
        }
    }

    // Switching the figure in place must give the same table as building one from scratch and
    // sorting it alike, while keeping the indexes that a rebuilt model would lose.
    void trocaDeFiguraDeixaATabelaComoUmaNova() {
        struct Caso {
            int coluna;  // -1: not sorted
            Qt::SortOrder ordem;
            run::Figura figura;
        };
        const Caso casos[] = {
            {-1, Qt::AscendingOrder, run::Figura::TonFor},
            {6, Qt::DescendingOrder, run::Figura::Analisadas},
            {3, Qt::AscendingOrder, run::Figura::Brix},
            {1, Qt::DescendingOrder, run::Figura::Cargas},
        };
        const run::SafraLida safra = safraPequena();
        for (const Caso& c : casos) {
            ModeloSafra trocado;
            QAbstractItemModelTester tester(&trocado,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            trocado.define(montaTabela(safra, run::Figura::Atr));
            if (c.coluna >= 0) trocado.sort(c.coluna, c.ordem);
            // `linhaDoFundo` turns a fund's place in code order into its current row. Sorted by
            // column 6 descending, fund 200 is place 1 but stands in row 0, so a fixed row would
            // track another fund.
            const QPersistentModelIndex fundo200 = trocado.index(trocado.linhaDoFundo(1), 4);
            // The sort in force is passed along because the new figure may order the funds
            // differently; -1 keeps code order.
            trocado.trocaFigura(safra, c.figura, c.coluna, c.ordem);

            ModeloSafra novo;
            novo.define(montaTabela(safra, c.figura));
            if (c.coluna >= 0) novo.sort(c.coluna, c.ordem);
            QCOMPARE(trocado.rowCount(), novo.rowCount());
            // Text, number, colour and tooltip are compared in each cell, so anything left over
            // from the previous figure, such as the old colour scale, shows up.
            for (int l = 0; l < novo.rowCount(); ++l)
                for (int col = 0; col < novo.columnCount(); ++col)
                    for (int papel : {int(Qt::DisplayRole), ModeloSafra::PapelValor,
                                      int(Qt::BackgroundRole), int(Qt::ToolTipRole)})
                        QCOMPARE(trocado.index(l, col).data(papel), novo.index(l, col).data(papel));
            // A model reset would invalidate this index and leave it at row -1; the fund's code is
            // found only if the switch kept the index and moved it with its row.
            QCOMPARE(trocado.index(fundo200.row(), 0).data().toString(),
                     QStringLiteral("00000200"));
        }
    }

    void escalaDeCoresDestacaAltosEBaixos() {
        run::SafraLida s;
        s.safra = safraDeTeste;
        std::vector<run::FundoDaQuinzena> fundos;
        // An odd count gives a value exactly in the middle: row i holds 120 + i, so row 10 holds
        // 130, the median, and rows 0 and 20 hold the extremes.
        for (int i = 0; i < 21; ++i)
            fundos.push_back(fundo(100 + i, 120 + i));
        s.quinzenas = {quinzena(0, fundos)};
        ModeloSafra modelo;
        modelo.define(montaTabela(s, run::Figura::Atr));
        auto cor = [&](int linha) {
            return modelo.index(linha, 3).data(Qt::BackgroundRole).value<QColor>();
        };
        const QColor baixo = cor(0), meio = cor(10), alto = cor(20);
        QVERIFY(baixo.blue() > baixo.red());
        QVERIFY(alto.red() > alto.blue());
        QCOMPARE(meio, QColor(Qt::white));
        QCOMPARE(baixo, ModeloSafra::corDaEscala(0));
        QCOMPARE(alto, ModeloSafra::corDaEscala(1));
        // Light enough for black text, which every value cell asks for.
        for (const QColor& c : {baixo, alto})
            QVERIFY(c.lightness() > 170);
        // The text colour is fixed along with the background; left to a dark theme, it could be
        // light text on these light cells.
        QCOMPARE(modelo.index(0, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        // The mill's row stands apart from the scale.
        QCOMPARE(modelo.index(21, 3).data(Qt::BackgroundRole).value<QColor>(),
                 modelo.index(21, 0).data(Qt::BackgroundRole).value<QColor>());
        // A column whose values are all equal has no scale to show.
        s.quinzenas = {quinzena(0, {fundo(1, 130), fundo(2, 130)})};
        modelo.define(montaTabela(s, run::Figura::Atr));
        // No colour at all is expected, not white: with 130 twice, the lowest and highest are
        // equal and a value has no place between them.
        QVERIFY(!modelo.index(0, 3).data(Qt::BackgroundRole).isValid());
    }

    void pontosDistantesDaMediana() {
        struct Caso {
            const char* nome;
            Valores serie;
            std::vector<std::size_t> marcados;
        };
        // Positions count the gaps, so 170 is at 6 although it is the sixth value. In the even
        // spread the median deviation is 5, and the ends lie 10 / (5 × 1.4826), about 1.35
        // deviations away. In the half-equal case the median deviation is 0, so not even 200 is
        // marked.
        const Caso casos[] = {
            {"one far point, a gap beside it",
             {130, 131, 129, 130, 132, std::nullopt, 170, 128},
             {6}},
            {"far below", {130, 131, 129, 130, 90, 132}, {4}},
            {"spread evenly, none far", {120, 125, 130, 135, 140}, {}},
            {"half equal: no deviation to measure by", {130, 130, 130, 131, 200}, {}},
            {"one fortnight", {130}, {}},
            {"none", {}, {}},
        };
        for (const Caso& c : casos) {
            std::vector<std::size_t> marcados;
            for (const PontoDistante& p : pontosDistantes(c.serie))
                marcados.push_back(p.posicao);
            QVERIFY2(marcados == c.marcados, c.nome);
        }
        // Median 130, deviations |x - 130| have median 1: 1.4826 a robust deviation.
        const auto p = pontosDistantes({130, 131, 129, 130, 132, 170, 128});
        QCOMPARE(p.size(), std::size_t{1});
        QCOMPARE(p[0].mediana, 130.0);
        // The distance is |170 - 130| = 40, about 27 robust deviations.
        QCOMPARE(p[0].desvios, 40 / 1.4826);
    }

    void distribuicaoEmClasses() {
        // Four classes over a range of 7 are 1.75 wide, with limits at 101.75, 103.5 and 105.25,
        // so two values fall in each. For 107 the division gives exactly 4, one past the last
        // index, and it has to be held at 3.
        const Distribuicao d = distribuicaoDe({100, 101, 102, 103, 104, 105, 106, 107});
        QCOMPARE(d.quantidades.size(), std::size_t{4});  // Sturges: log2(8) + 1
        QCOMPARE(d.quantidades, (std::vector<int>{2, 2, 2, 2}));
        QCOMPARE(d.classeDe(107), 3);  // the greatest falls in the last class
        // Equal values leave a range of zero and no width to divide by, so they share one class
        // whatever their number.
        const Distribuicao iguais = distribuicaoDe({5, 5, 5});
        QCOMPARE(iguais.quantidades, std::vector<int>{3});
        QCOMPARE(distribuicaoDe({}).quantidades.size(), std::size_t{0});
    }

    void graficosDeUmFundoComUmaQuinzenaESemNenhuma() {
        run::SafraLida s = safraPequena();
        JanelaDeTeste t(s);
        TabelaLista* tabela = t.janela->tabela();
        const ModeloSafra& modelo = t.janela->modelo();
        struct Caso {
            int linha;
            int pontos;  // of the line
            bool comBarras;
        };
        // Fund 300 has one fortnight, fund 400 one; the mill four columns, three stored.
        for (const Caso& c : {Caso{2, 1, true}, Caso{3, 1, true}, Caso{0, 3, true}}) {
            // The current row chooses the fund that the first chart draws; the second is the
            // mill's and the third the distribution.
            tabela->setCurrentIndex(modelo.index(c.linha, 6));
            // Each call builds new charts that belong to the caller, hence the deletion after each
            // use.
            const std::vector<QChart*> g = t.janela->graficos();
            QCOMPARE(g.size(), std::size_t{3});
            const auto linhas = seriesDe<QLineSeries>(g[0]);
            QCOMPARE(linhas.size(), 1);
            // A fortnight without a value adds no point: fund 100 has 3 points over 4 columns,
            // with the gap left out rather than drawn as zero.
            QCOMPARE(linhas[0]->count(), c.pontos);
            QCOMPARE(seriesDe<QBarSeries>(g[0]).size(), c.comBarras ? 1 : 0);
            QCOMPARE(seriesDe<QLineSeries>(g[1]).at(0)->count(), 3);
            qDeleteAll(g);
        }
        // A fund with no value at all, alone in its season.
        s.quinzenas = {quinzena(0, {fundo(500, std::nullopt)})};
        // The same window takes another season, and `tabela` and `modelo` stay valid because the
        // window keeps its table and model.
        t.janela->mostra(s);
        tabela->setCurrentIndex(modelo.index(0, 3));
        const std::vector<QChart*> g = t.janela->graficos();
        for (QChart* grafico : g)
            QVERIFY(grafico->series().isEmpty());
        QVERIFY(g[0]->title().contains(QStringLiteral("nenhuma quinzena com valores")));
        QVERIFY(g[2]->title().contains(QStringLiteral("nenhum fundo com valor")));
        qDeleteAll(g);
        // And a season with no fortnight at all.
        t.janela->mostra(run::SafraLida{});
        const std::vector<QChart*> vazios = t.janela->graficos();
        for (QChart* grafico : vazios) {
            QVERIFY(grafico->series().isEmpty());
            QCOMPARE(grafico->title(), nenhumaQuinzena);
        }
        qDeleteAll(vazios);
        const QString situacao =
            t.janela->findChild<QLabel*>(QStringLiteral("rotuloSituacao"))->text();
        QVERIFY2(situacao.contains(QStringLiteral("Importar Arquivos Compactados...")),
                 qPrintable(situacao));
    }

    void pontoDistanteMarcadoNoGraficoEListado() {
        run::SafraLida s;
        s.safra = safraDeTeste;
        // The median is 130.5 and the median deviation 1, so 170 is 39.5 / 1.4826, about 26.6
        // deviations away, while 129 and 132 are close to 1.
        const double atrs[] = {130, 131, 129, 130, 170, 132};
        for (int i = 0; i < 6; ++i)
            s.quinzenas.push_back(quinzena(i, {fundo(100, atrs[i])}));
        JanelaDeTeste t(s);
        t.janela->tabela()->setCurrentIndex(t.janela->modelo().index(0, 3));
        const std::vector<QChart*> g = t.janela->graficos();
        const auto marcas = seriesDe<QScatterSeries>(g[0]);
        QCOMPARE(marcas.size(), 1);
        QCOMPARE(marcas[0]->count(), 1);
        // The horizontal value is the fortnight's position in the season, not a date: 4 is the
        // first half of June, the same fortnight the label names below.
        QCOMPARE(marcas[0]->at(0), QPointF(4, 170));
        qDeleteAll(g);
        const QString lista =
            t.janela->findChild<QLabel*>(QStringLiteral("rotuloDistantesFundo"))->text();
        QVERIFY2(lista.contains(QStringLiteral("1ª jun/26: 170,0000")), qPrintable(lista));
    }

    void avisoAbreALinhaQuandoOArquivoEstaNaPasta() {
        JanelaDeTeste t(safraComUmAvisoDeC());
        const auto& avisos = t.janela->avisos();
        // Looked up by type, since its place among the warnings is not fixed; `abreAviso` takes
        // that place as its argument.
        const auto aviso = std::find_if(avisos.begin(), avisos.end(), [](const auto& a) {
            return a.tipo == run::TipoAviso::SafraC;
        });
        QVERIFY(aviso != avisos.end());
        QCOMPARE(aviso->linha, std::int64_t{4});
        const int i = static_cast<int>(aviso - avisos.begin());

        t.janela->abreAviso(i);
        QVERIFY(t.abertas.empty());
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        QVERIFY(caixasMostradas()[0].texto.find("0720426C.TXT") != std::string::npos);

        {
            std::ofstream c(t.pasta.trabalho / "0720426C.TXT");
            for (int l = 1; l <= 5; ++l)
                c << "linha " << l << "\r\n";
        }
        t.janela->abreAviso(i);
        QCOMPARE(t.abertas.size(), std::size_t{1});
        QVERIFY(qobject_cast<JanelaLinha*>(t.abertas[0]));
        // Still the box from the first attempt: with the file present, opening the warning adds
        // none.
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
    }

    void exportaATabelaComoAsListas() {
        JanelaDeTeste t(safraPequena());
        const std::filesystem::path destino = t.pasta.destino / "safra.csv";
        QVERIFY(t.janela->exportaTabela(QString::fromStdString(destino.string())));
        // Binary mode keeps the byte order mark and the CRLF line ends as written; text mode on
        // Windows would turn CRLF into LF and the search would fail.
        std::ifstream f(destino, std::ios::binary);
        const std::string csv((std::istreambuf_iterator<char>(f)), {});
        QVERIFY(
            csv.starts_with("\xEF\xBB\xBF"
                            "Código;Fornecedor;CPF/CNPJ;ATR - 1ª abr/26;"));
        // Codes are written as ="..." so that a spreadsheet keeps them as text with their leading
        // zeros. The gap stays as an empty field between 132,0000 and 128,0000, which keeps later
        // fortnights under their headers.
        QVERIFY(csv.find("\r\n=\"00000100\";FORNECEDOR 100 SÃO JOSÉ;=\"12345678920\";130,0000;"
                         "132,0000;;128,0000\r\n") != std::string::npos);
        QVERIFY(csv.find(";Média da usina;;") != std::string::npos);
        for (const char* fim : {"safra.png", "safra.pdf"}) {
            const std::filesystem::path grafico = t.pasta.destino / fim;
            QVERIFY(t.janela->salvaGraficos(QString::fromStdString(grafico.string())));
            QVERIFY(std::filesystem::file_size(grafico) > 1000);
        }
    }

    void mnemonicosUnicosForaDosDaJanelaPrincipal() {
        JanelaDeTeste t(safraPequena());
        QStringList textos;
        // In a QLabel, & makes a shortcut only when the label has a buddy to receive the focus, so
        // the other labels are left out.
        for (QLabel* l : t.janela->findChildren<QLabel*>())
            if (l->buddy()) textos << l->text();
        for (QAbstractButton* b : t.janela->findChildren<QAbstractButton*>())
            textos << b->text();
        auto* abas = t.janela->findChild<QTabWidget*>(QStringLiteral("abas"));
        for (int i = 0; i < abas->count(); ++i)
            textos << abas->tabText(i);
        // The frame's menus and buttons: Arquivo, Ajuda, Parâmetros, Erros, Validar Dados.
        QSet<QChar> usadas{'A', 'U', 'P', 'R', 'V'};
        for (const QString& texto : textos) {
            const qsizetype e = texto.indexOf(QLatin1Char('&'));
            if (e < 0) continue;
            const QChar letra = texto.at(e + 1).toUpper();
            QVERIFY2(!usadas.contains(letra), qPrintable(texto));
            usadas.insert(letra);
        }
        // The exact count guards against a search that found nothing, and makes a control added or
        // removed with a letter of its own show up here.
        QCOMPARE(usadas.size(), 5 + 14);
    }

    // In the main window, as the user has it: each tab's letter shows the tab with the focus on
    // its control, so that the keys that follow reach it; on the warnings, Enter and a double
    // click open the warning (here a box: its C is not in the working folder).
    void letraDaAbaFocaOSeuControleEEnterAbreOAviso() {
        apoio_gui::ProgramaDeTeste programa;
        QVERIFY(programa.abre());
        // Shortcuts and focus work only in the active window, so the main window is activated
        // before any key is sent.
        QApplication::setActiveWindow(programa.principal.get());
        QVERIFY(QTest::qWaitForWindowActive(programa.principal.get()));
        programa.principal->findChild<QAction*>(QStringLiteral("acaoSafra"))->trigger();
        JanelaSafra* janela = apoio_gui::janelasAbertas<JanelaSafra>(*programa.principal).at(0);
        QTRY_VERIFY(!janela->ocupada());
        janela->mostra(safraComUmAvisoDeC());
        QVERIFY(!janela->avisos().empty());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(janela->tabela()));

        const struct {
            Qt::Key letra;
            const char* controle;
        } abas[] = {{Qt::Key_N, "graficoUsina"},
                    {Qt::Key_T, "graficoDistribuicao"},
                    {Qt::Key_D, "graficoFundo"},
                    {Qt::Key_O, "listaAvisos"}};
        // Each key goes to the control that the previous letter focused, so the letters are also
        // tried from inside other tabs. The warnings come last because the steps below need the
        // focus on that list.
        for (const auto& a : abas) {
            QTest::keyClick(QApplication::focusWidget(), a.letra, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(a.controle));
        }
        auto* lista = qobject_cast<QListWidget*>(QApplication::focusWidget());
        QVERIFY(lista);
        // A row must already be current when the tab opens, or Enter would have no warning to act
        // on.
        QCOMPARE(lista->currentRow(), 0);
        QTest::keyClick(lista, Qt::Key_Return);
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        QVERIFY(caixasMostradas()[0].texto.find("0720426C.TXT") != std::string::npos);
        const QPoint centro = lista->visualItemRect(lista->item(0)).center();
        // A click comes before the double click, as with a real mouse, and goes to the viewport,
        // where item views receive the mouse. Two boxes in all, one from Enter and one from the
        // double click, show that the single click opened none.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, centro);
        QCOMPARE(caixasMostradas().size(), std::size_t{2});
    }

    void abreDoMenuComAQuinzenaAprovada() {
        apoio_gui::ProgramaDeTeste programa;
        // The run is approved before the program opens, so the season window finds one stored
        // fortnight when it reads the folder.
        QVERIFY(!programa.pasta.validaAprovado().empty());
        QVERIFY(programa.abre());
        auto* acao = programa.principal->findChild<QAction*>(QStringLiteral("acaoSafra"));
        QVERIFY(acao);
        QCOMPARE(acao->text(), QStringLiteral("Acompanhamento da &Safra"));
        acao->trigger();
        const auto janelas = apoio_gui::janelasAbertas<JanelaSafra>(*programa.principal);
        QCOMPARE(janelas.size(), 1);
        JanelaSafra* janela = janelas[0];
        QTRY_VERIFY(!janela->ocupada());
        QCOMPARE(janela->windowTitle(), QStringLiteral("Acompanhamento da Safra"));
        // More than one row means at least one fund besides the mill's own row.
        QVERIFY(janela->modelo().rowCount() > 1);
        QCOMPARE(janela->modelo().columnCount(), ModeloSafra::colunasFixas + 1);
        QCOMPARE(janela->modelo().headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("2ª mar/21"));
        programa.principal->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(programa.principal.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(janela->tabela()));
        const auto* safra = janela->findChild<QComboBox*>(QStringLiteral("escolhaSafra"));
        // With the season starting in April, the second half of March 2021 is the last fortnight
        // of the one begun in 2020.
        QCOMPARE(safra->currentText(), QStringLiteral("2020/21"));
    }
};

// Supplies `main` with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(SafraGuiTest)
#include "SafraGuiTest.moc"
