// The quality conference window over a fortnight written for each test: the differing funds
// marked and ranked, sorting by any column as numbers, a row opened into its days and the loads
// of each day, every figure as the lists show its field, every column titled and whole at the
// default size, the busy state and a failure, and the ways in from the Debug menu and the image
// list.
#include <QAbstractItemModelTester>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStyleOptionHeader>
#include <QtTest>
#include <memory>
#include <tuple>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/diagnostico/JanelaConferencia.h"
#include "gui/diagnostico/JanelaDiasFundo.h"
#include "gui/diagnostico/ModeloConferencia.h"
#include "gui/listas/DescricaoLista.h"
#include "gui/listas/JanelasDeLista.h"
#include "run/ArquivoIni.h"

using namespace gui;
namespace fs = std::filesystem;

namespace {

// Fortnight records of C and of the image: Nº, Fundo, Situação, Efeito do ATR, Diferenças, then
// C / Imagem / Dif. for each field from CARFOR to ATR.
constexpr int colunaFundo = 1;
constexpr int colunaSituacao = 2;
constexpr int colunaEfeito = 3;
constexpr int colunaDiferencas = 4;
constexpr int colunaTonforC = 5 + 2 * 3;  // after the two load counts
constexpr int colunaAtrDif = 5 + 10 * 3 + 2;

store::EXPA carga(store::Long ncert, int dia, store::Long peso, double brix, double lsac) {
    store::EXPA a;
    a.NCERT = ncert;
    a.CODFUN = 20;
    a.DATAP1 = store::dataDe(dia, 10, 2021);
    a.PESOLIQ = peso;
    a.BRIX = brix;
    a.LSAC = lsac;
    a.TEMP = 25;
    a.PBU = 135.0;
    return a;
}

// Fund 10 declares its ATR 0.0001 high over 500 t (50 g of ATR), fund 20 its Brix off, funds 5
// (9 t) and 30 match. Fund 20 has loads on 1 October (20 t analysed, 10 t not) and 2 October
// (8 t without a saccharimeter reading); C's day record of 1 October declares Brix 20.01.
void gravaQuinzena(const fs::path& pasta) {
    std::vector<store::EXPC> c = {apoio::quinzenaDeFundo<store::EXPC>(5, 9000),
                                  apoio::quinzenaDeFundo<store::EXPC>(10, 500000),
                                  apoio::quinzenaDeFundo<store::EXPC>(20),
                                  apoio::quinzenaDeFundo<store::EXPC>(30)};
    c[1].ATR = 153.1620;
    c[2].BRIX = 21.51;
    c.push_back(apoio::diaDeDuasCargas<store::EXPC>(20, store::dataDe(1, 10, 2021)));
    c.back().BRIX = 20.01;
    QCOMPARE(apoio::gravaRegistros(pasta, c), 0);
    QCOMPARE(apoio::gravaRegistros(
                 pasta, std::vector<store::EXPCC>{apoio::quinzenaDeFundo<store::EXPCC>(5, 9000),
                                                  apoio::quinzenaDeFundo<store::EXPCC>(10, 500000),
                                                  apoio::quinzenaDeFundo<store::EXPCC>(20),
                                                  apoio::quinzenaDeFundo<store::EXPCC>(30)}),
             0);
    QCOMPARE(apoio::gravaRegistros(pasta,
                                   std::vector<store::EXPA>{
                                       carga(101, 1, 20000, 20.00, 60.00),
                                       carga(102, 1, 10000, 0, 0),
                                       carga(103, 2, 8000, 21.00, 0),
                                   }),
             0);
}

QStringList coluna(const QAbstractItemModel& m, int c) {
    QStringList r;
    for (int l = 0; l < m.rowCount(); ++l)
        r << m.index(l, c).data().toString();
    return r;
}

QStringList linha(const QAbstractItemModel& m, int l, int de, int quantas) {
    QStringList r;
    for (int c = de; c < de + quantas; ++c)
        r << m.index(l, c).data().toString();
    return r;
}

// Fund 7 with every figure over a thousand, on both sides and in their differences; C's day
// record of 1 October alike, and one load on that day with its fields over a thousand.
void gravaQuinzenaAcimaDeMil(const fs::path& pasta) {
    store::EXPC dia = apoio::quinzenaAcimaDeMil<store::EXPC>(7, true);
    dia.TIPO = "1";
    dia.DATA = store::dataDe(1, 10, 2021);
    QCOMPARE(
        apoio::gravaRegistros(
            pasta, std::vector<store::EXPC>{apoio::quinzenaAcimaDeMil<store::EXPC>(7, true), dia}),
        0);
    QCOMPARE(
        apoio::gravaRegistros(
            pasta, std::vector<store::EXPCC>{apoio::quinzenaAcimaDeMil<store::EXPCC>(7, false)}),
        0);
    store::EXPA a = carga(1, 1, 1234567, 1234.56, 1098.76);
    a.CODFUN = 7;
    a.TEMP = 1234;
    a.PBU = 1357.9;
    QCOMPARE(apoio::gravaRegistros(pasta, std::vector<store::EXPA>{a}), 0);
}

// The column of `lista` over `expressao` ("R.BRIX"); nullptr when it has none.
const ColunaLista* colunaDaLista(const DescricaoLista& lista, const std::string& expressao) {
    for (const ColunaLista& c : lista.colunas)
        if (c.expressao == expressao) return &c;
    return nullptr;
}

// The list's text, in column `c`, for the value of `unidades` at `casas` places.
QString comoNaLista(const ColunaLista& c, std::int64_t unidades, int casas) {
    if (c.tipo == TipoValor::Real)
        return QString::fromStdString(
            reports::textoDaCelula(c, double(unidades) / double(store::potenciaDeDez(casas))));
    return QString::fromStdString(reports::textoDaCelula(c, unidades));
}

// An average of C or of the image as the lists show its field: in the image's list where it
// has the field (the tonnages in the tonnes format), else in C's.
QString mediaComoNaLista(const consecana::ValorCampo& v) {
    static const DescricaoLista imagem = descricaoVXDAT9CC();
    static const DescricaoLista c = descricaoVXDAT90C();
    const std::string campo = std::string("R.") + v.nome;
    const ColunaLista* coluna = colunaDaLista(imagem, campo);
    if (!coluna) coluna = colunaDaLista(c, campo);
    return coluna ? comoNaLista(*coluna, v.unidades, v.casas) : QStringLiteral("(sem coluna)");
}

// The three cells of each field from column `primeira` on, in row `l` of `m`, beside what the
// lists show for C's value, the other side's and their difference.
void comparaComAsListas(const QAbstractItemModel& m, int l, int primeira,
                        const std::vector<consecana::ValorCampo>& declarados,
                        const std::vector<consecana::ValorCampo>& outros) {
    QCOMPARE(declarados.size(), std::size_t{11});
    QCOMPARE(outros.size(), declarados.size());
    for (std::size_t i = 0; i < declarados.size(); ++i) {
        consecana::ValorCampo diferenca = declarados[i];
        diferenca.unidades -= outros[i].unidades;
        QVERIFY(std::abs(diferenca.unidades) >= 1000 * store::potenciaDeDez(diferenca.casas));
        const QStringList listas = {mediaComoNaLista(declarados[i]), mediaComoNaLista(outros[i]),
                                    mediaComoNaLista(diferenca)};
        QCOMPARE(linha(m, l, primeira + 3 * int(i), 3), listas);
    }
}

// The left and right edges of column `c` of the header `h`, in the coordinates of `tabela`.
std::pair<int, int> bordas(const QHeaderView* h, const QWidget* tabela, int c) {
    const int esquerda = h->viewport()->mapTo(tabela, QPoint(h->sectionViewportPosition(c), 0)).x();
    return {esquerda, esquerda + h->sectionSize(c)};
}

// Every column of `tabela`, at its window's default size, has a title and, in row `l`, a value,
// and is wide enough for both and for its group's title; the fixed columns stand over their own
// places, with no strip of the table showing beside them.
void confereColunas(TabelaLista* tabela, int l, int fixas) {
    const QAbstractItemModel& m = *tabela->model();
    const QAbstractItemView* vista = tabela;
    const QHeaderView* cabecalho = tabela->horizontalHeader();
    for (int c = 0; c < m.columnCount(); ++c) {
        const QString titulo = m.headerData(c, Qt::Horizontal).toString();
        QVERIFY2(!titulo.isEmpty(), qPrintable(QString::number(c)));
        QVERIFY2(!m.index(l, c).data().toString().isEmpty(), qPrintable(titulo));
        QVERIFY2(tabela->columnWidth(c) >= vista->sizeHintForColumn(c), qPrintable(titulo));
        QVERIFY2(tabela->columnWidth(c) >= cabecalho->sectionSizeHint(c), qPrintable(titulo));
    }
    const auto* proxy = qobject_cast<const QSortFilterProxyModel*>(&m);
    const QStringList grupos =
        qobject_cast<const ModeloConferencia*>(proxy ? proxy->sourceModel() : &m)->grupos();
    for (int c = 0; c < grupos.size(); ++c) {
        if (grupos[c].isEmpty() || (c > 0 && grupos[c - 1] == grupos[c])) continue;
        int largura = 0;
        for (int i = c; i < grupos.size() && grupos[i] == grupos[c]; ++i)
            largura += tabela->columnWidth(i);
        QStyleOptionHeader opcao;
        opcao.initFrom(cabecalho);
        opcao.text = grupos[c];
        const int precisa = cabecalho->style()
                                ->sizeFromContents(QStyle::CT_HeaderSection, &opcao, {}, cabecalho)
                                .width();
        QVERIFY2(largura >= precisa, qPrintable(grupos[c]));
    }
    // At the list's left end.
    tabela->horizontalScrollBar()->setValue(0);
    QVERIFY(tabela->colunasFixas()->isVisible());
    for (int c = 0; c < fixas; ++c)
        QCOMPARE(bordas(tabela->colunasFixas()->horizontalHeader(), tabela, c),
                 bordas(cabecalho, tabela, c));
    const int fimDasFixas = tabela->colunasFixas()->geometry().right() + 1;
    QCOMPARE(fimDasFixas, bordas(cabecalho, tabela, fixas - 1).second);
}

bool marcada(const QAbstractItemModel& m, int l) {
    return m.index(l, 0).data(Qt::BackgroundRole).isValid() &&
           !m.index(l, colunaSituacao).data(Qt::DecorationRole).isNull();
}

// A click on the title of column `c` of the header `h`.
void clicaTitulo(QHeaderView* h, int c) {
    const QPoint meio(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() * 3 / 4);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, meio);
}

}  // namespace

class ConferenciaGuiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::PastaTemporaria> pasta;
    std::unique_ptr<Sessao> sessao;
    std::vector<QWidget*> abertas;  // what the window asked to open, deleted with the test

    AbreJanela abre() {
        // At its default size, as the program's area opens it.
        return [this](QWidget* w, const QString&) {
            abertas.push_back(w);
            w->resize(w->sizeHint());
            w->show();
        };
    }

    // `tamanho` empty: the window's default size, as the program opens it.
    std::unique_ptr<JanelaConferencia> abreConferencia(QSize tamanho = {900, 400}) {
        auto j = std::make_unique<JanelaConferencia>(*sessao, abre());
        j->resize(tamanho.isEmpty() ? j->sizeHint() : tamanho);
        j->show();
        if (j->conferindo())
            QSignalSpy(j.get(), &JanelaConferencia::conferenciaTerminada).wait(10000);
        return j;
    }

    JanelaDiasFundo* diasAbertos(std::size_t quantos) {
        if (abertas.size() != quantos) return nullptr;
        auto* dias = qobject_cast<JanelaDiasFundo*>(abertas.back());
        if (dias && dias->lendo()) QSignalSpy(dias, &JanelaDiasFundo::diasLidos).wait(10000);
        return dias;
    }

  private slots:
    void init() {
        respostasDeTeste();
        pasta = std::make_unique<apoio::PastaTemporaria>();
        sessao = std::make_unique<Sessao>(pasta->caminho());
    }
    void cleanup() {
        qDeleteAll(abertas);
        abertas.clear();
        sessao.reset();
        pasta.reset();
    }

    void marcaOsFundosQueDivergemNaOrdemDoEfeitoDoAtr() {
        gravaQuinzena(pasta->caminho());
        auto j = abreConferencia();
        QVERIFY(!j->conferindo());
        const QAbstractItemModel& m = *j->tabela()->model();
        QAbstractItemModelTester tester(j->tabela()->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The ATR off by 0.0001 weighs 50 g; the Brix moves no ATR: first 10, then 20.
        QCOMPARE(coluna(m, colunaFundo),
                 (QStringList{"00000010", "00000020", "00000005", "00000030"}));
        QCOMPARE(linha(m, 0, 0, 5), (QStringList{"1", "00000010", "Diverge", "0,050", "ATR"}));
        QCOMPARE(linha(m, 1, 0, 5), (QStringList{"2", "00000020", "Diverge", "0,000", "Brix"}));
        QCOMPARE(m.index(2, colunaSituacao).data().toString(), QStringLiteral("Confere"));
        QVERIFY(marcada(m, 0) && marcada(m, 1));
        QVERIFY(!marcada(m, 2) && !marcada(m, 3));

        // Each field's two sides and their difference, the unequal one in red.
        QCOMPARE(linha(m, 0, colunaAtrDif - 2, 3), (QStringList{"153.1620", "153.1619", "0.0001"}));
        QCOMPARE(m.index(0, colunaAtrDif).data(Qt::ForegroundRole).value<QColor>(),
                 corDaDiferenca());
        QVERIFY(m.index(0, colunaAtrDif).data(Qt::ToolTipRole).toString().contains("ATR: C"));
        QVERIFY(m.index(2, colunaAtrDif).data(Qt::ForegroundRole).value<QColor>() !=
                corDaDiferenca());
        QCOMPARE(m.headerData(colunaAtrDif - 2, Qt::Horizontal).toString(), QStringLiteral("C"));
        QCOMPARE(m.headerData(colunaAtrDif - 1, Qt::Horizontal).toString(),
                 QStringLiteral("Imagem"));

        const auto* resumo = j->findChild<QLabel*>(QStringLiteral("rotuloResumo"));
        QVERIFY(resumo->text().startsWith(QStringLiteral(
            "4 fundos conferidos: 2 com diferença na média quinzenal, 0 só no arquivo C e 0 só "
            "na imagem.")));
        QVERIFY(caixasMostradas().empty());
    }

    void fundosDeUmLadoSoEFundosQueConferem() {
        QCOMPARE(
            apoio::gravaRegistros(pasta->caminho(),
                                  std::vector<store::EXPC>{apoio::quinzenaDeFundo<store::EXPC>(1),
                                                           apoio::quinzenaDeFundo<store::EXPC>(2)}),
            0);
        QCOMPARE(apoio::gravaRegistros(
                     pasta->caminho(),
                     std::vector<store::EXPCC>{apoio::quinzenaDeFundo<store::EXPCC>(1),
                                               apoio::quinzenaDeFundo<store::EXPCC>(3)}),
                 0);
        auto j = abreConferencia();
        const QAbstractItemModel& m = *j->tabela()->model();
        QCOMPARE(coluna(m, colunaSituacao), (QStringList{"Só em C", "Só na imagem", "Confere"}));
        QVERIFY(marcada(m, 0) && marcada(m, 1) && !marcada(m, 2));
        QCOMPARE(linha(m, 0, colunaEfeito, 4), (QStringList{"", "", "", ""}));
        QCOMPARE(m.index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Só no arquivo C, sem cargas em A"));
        QVERIFY(j->findChild<QLabel*>(QStringLiteral("rotuloResumo"))
                    ->text()
                    .startsWith(QStringLiteral("3 fundos conferidos: 0 com diferença na média "
                                               "quinzenal, 1 só no arquivo C e 1 só na imagem.")));

        // Only matching funds: said in so many words.
        QCOMPARE(apoio::gravaRegistros(
                     pasta->caminho(),
                     std::vector<store::EXPCC>{apoio::quinzenaDeFundo<store::EXPCC>(1),
                                               apoio::quinzenaDeFundo<store::EXPCC>(2)}),
                 0);
        j->findChild<QPushButton*>(QStringLiteral("botaoAtualizar"))->click();
        QTRY_VERIFY(!j->conferindo());
        QCOMPARE(coluna(m, colunaSituacao), (QStringList{"Confere", "Confere"}));
        QCOMPARE(j->findChild<QLabel*>(QStringLiteral("rotuloResumo"))->text(),
                 QStringLiteral("2 fundos conferidos: todas as médias quinzenais de C conferem "
                                "com a imagem."));
    }

    void ordenaPorQualquerColunaComoNumeros() {
        gravaQuinzena(pasta->caminho());
        auto j = abreConferencia();
        const QAbstractItemModel& m = *j->tabela()->model();
        QHeaderView* cabecalho = j->tabela()->horizontalHeader();
        QCOMPARE(m.headerData(colunaTonforC, Qt::Horizontal).toString(), QStringLiteral("C"));

        // Tonnes declared: 9, 40, 40, 500. As texts "9,000" would come last.
        static_cast<QTableView*>(j->tabela())->scrollTo(m.index(0, colunaTonforC));
        clicaTitulo(cabecalho, colunaTonforC);
        QCOMPARE(cabecalho->sortIndicatorSection(), colunaTonforC);
        QCOMPARE(coluna(m, colunaTonforC), (QStringList{"9,000", "40,000", "40,000", "500,000"}));
        clicaTitulo(cabecalho, colunaTonforC);
        QCOMPARE(cabecalho->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(coluna(m, colunaFundo).first(), QStringLiteral("00000010"));

        // The fixed columns sort too, and both headers show the order.
        j->tabela()->horizontalScrollBar()->setValue(0);
        QHeaderView* fixas = j->tabela()->colunasFixas()->horizontalHeader();
        clicaTitulo(fixas, colunaFundo);
        QCOMPARE(coluna(m, colunaFundo),
                 (QStringList{"00000005", "00000010", "00000020", "00000030"}));
        QCOMPARE(cabecalho->sortIndicatorSection(), colunaFundo);
        QCOMPARE(fixas->sortIndicatorSection(), colunaFundo);
        // The rank gives the conference's order back.
        clicaTitulo(fixas, 0);
        QCOMPARE(coluna(m, colunaFundo),
                 (QStringList{"00000010", "00000020", "00000005", "00000030"}));

        // A sorted row still opens its own fund.
        clicaTitulo(cabecalho, colunaEfeito);
        QCOMPARE(coluna(m, colunaEfeito).last(), QStringLiteral("0,050"));
        QCOMPARE(j->fundoDaLinha(3)->CODFUN, 10);
    }

    void abrirUmaLinhaMostraSeusDiasEAsCargasDeCadaDia() {
        gravaQuinzena(pasta->caminho());
        auto j = abreConferencia();
        TabelaLista* tabela = j->tabela();
        tabela->setFocus();
        tabela->setCurrentIndex(tabela->model()->index(1, colunaDiferencas));  // fund 20
        QTest::keyClick(tabela, Qt::Key_Return);
        JanelaDiasFundo* dias = diasAbertos(1);
        QVERIFY(dias);
        QCOMPARE(dias->windowTitle(), QStringLiteral("Dias do Fundo 00000020"));
        QVERIFY(dias->findChild<QLabel*>(QStringLiteral("rotuloFundo"))
                    ->text()
                    .startsWith(QStringLiteral(
                        "Fundo 00000020: a média quinzenal de C diverge da imagem em Brix.")));

        // The days side by side: 1 October in both, its Brix off; 2 October only in A.
        const QAbstractItemModel& d = *dias->tabelaDias()->model();
        QCOMPARE(d.rowCount(), 2);
        QCOMPARE(linha(d, 0, 0, 3), (QStringList{"01/10/2021", "Diverge", "Brix"}));
        QCOMPARE(linha(d, 1, 0, 3), (QStringList{"02/10/2021", "Só em A", ""}));
        constexpr int brix = 3 + 4 * 3;  // Data, Situação, Diferenças, then four fields
        QCOMPARE(linha(d, 0, brix, 3), (QStringList{"20.01", "20.00", "0.01"}));
        QCOMPARE(linha(d, 1, brix, 3), (QStringList{"", "21.00", ""}));
        QCOMPARE(d.headerData(brix + 1, Qt::Horizontal).toString(), QStringLiteral("A"));

        // The day that differs comes up with its loads, each with the Pol of its juice, and the
        // day computed from them under them.
        QCOMPARE(dias->tabelaDias()->currentIndex().row(), 0);
        const QAbstractItemModel& c = *dias->tabelaCargas()->model();
        QCOMPARE(c.rowCount(), 2);
        QCOMPARE(linha(c, 0, 0, 8), (QStringList{"00000101", "01/10/2021", "20.000", "20.00",
                                                 "60.00", "25", "135.0", "14.46"}));
        QCOMPARE(linha(c, 1, 0, 8), (QStringList{"00000102", "01/10/2021", "10.000", "0.00", "0.00",
                                                 "25", "135.0", "0.00"}));
        QCOMPARE(dias->valoresCalculados().mid(0, 6),
                 (QStringList{"2", "1", "30,000", "20,000", "20.00", "14.46"}));
        const auto* brixCalculado = dias->findChild<QLabel*>(QStringLiteral("calculadoBRIX"));
        QCOMPARE(brixCalculado->toolTip(), QStringLiteral("C declara 20.01"));
        QVERIFY(dias->findChild<QLabel*>(QStringLiteral("calculadoPOL"))->toolTip().isEmpty());

        dias->tabelaDias()->setCurrentIndex(d.index(1, 0));
        QCOMPARE(c.rowCount(), 1);
        QCOMPARE(linha(c, 0, 0, 8), (QStringList{"00000103", "02/10/2021", "8.000", "21.00", "0.00",
                                                 "25", "135.0", "13.65"}));
        QCOMPARE(dias->valoresCalculados().mid(0, 6),
                 (QStringList{"1", "1", "8,000", "8,000", "21.00", "13.65"}));
        QVERIFY(brixCalculado->toolTip().isEmpty());

        // A double click opens a row too; a fund on matching records still shows its days.
        const QRect celula = tabela->visualRect(tabela->model()->index(2, colunaDiferencas));
        // A real double click: a click, then the second press that the system reports as double.
        QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(tabela->viewport(), Qt::LeftButton, {}, celula.center());
        JanelaDiasFundo* outro = diasAbertos(2);
        QVERIFY(outro);
        QCOMPARE(outro->windowTitle(), QStringLiteral("Dias do Fundo 00000005"));
        QCOMPARE(outro->tabelaDias()->model()->rowCount(), 0);
        QVERIFY(caixasMostradas().empty());
    }

    void cadaNumeroComoAsListasMostramOCampo() {
        gravaQuinzenaAcimaDeMil(pasta->caminho());
        auto j = abreConferencia();
        const QAbstractItemModel& m = *j->tabela()->model();
        QCOMPARE(m.rowCount(), 1);
        const consecana::ConferenciaFundo& f = j->conferencia().fundos.front();
        LinhaConferencia lados;
        separaLados(f.campos, &lados);
        comparaComAsListas(m, 0, colunaDiferencas + 1, lados.declarados, lados.recalculados);
        // Tonnes as in the image's list, qualities as in C's; the ATR's effect in kilograms with
        // the tonnes' marks.
        QCOMPARE(linha(m, 0, colunaTonforC, 3),
                 (QStringList{"2.345.678,901", "1.234.567,890", "1.111.111,011"}));
        QCOMPARE(m.index(0, colunaAtrDif).data().toString(), QStringLiteral("1,111.1111"));
        QCOMPARE(m.index(0, colunaEfeito).data().toString(), QStringLiteral("1.371.742.086,283"));
        QCOMPARE(m.index(0, colunaTonforC).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Ton. Fornecidas: C 2.345.678,901, Imagem 1.234.567,890, "
                                "diferença 1.111.111,011"));

        j->abreDias();
        JanelaDiasFundo* dias = diasAbertos(1);
        QVERIFY(dias);
        QCOMPARE(dias->dias().size(), std::size_t{1});
        const consecana::DiaConferido& d = dias->dias().front();
        constexpr int camposDoDia = 3;  // after Data, Situação, Diferenças
        comparaComAsListas(*dias->tabelaDias()->model(), 0, camposDoDia, d.declarados,
                           d.calculados);
        QStringList calculados;
        for (const consecana::ValorCampo& v : d.calculados)
            calculados << mediaComoNaLista(v);
        QCOMPARE(dias->valoresCalculados(), calculados);

        // The load as A's list shows it, the Pol of its juice as C's shows a Pol.
        const DescricaoLista listaA = descricaoVXDAT90A();
        QStringList comoEmA;
        const store::EXPA& a = d.cargas.front().carga;
        const DescricaoLista listaC = descricaoVXDAT90C();
        for (const auto& [lista, campo, valor] :
             std::initializer_list<std::tuple<const DescricaoLista*, const char*, store::Valor>>{
                 {&listaA, "R.PESOLIQ", std::int64_t{a.PESOLIQ}},
                 {&listaA, "R.BRIX", a.BRIX},
                 {&listaA, "R.LSAC", a.LSAC},
                 {&listaA, "R.TEMP", std::int64_t{a.TEMP}},
                 {&listaA, "R.PBU", a.PBU},
                 {&listaC, "R.POL", d.cargas.front().polCaldo}}) {
            const ColunaLista* c = colunaDaLista(*lista, campo);
            QVERIFY2(c, campo);
            comoEmA << QString::fromStdString(reports::textoDaCelula(*c, valor));
        }
        QCOMPARE(linha(*dias->tabelaCargas()->model(), 0, 2, 6), comoEmA);
        QCOMPARE(comoEmA.mid(0, 5),
                 (QStringList{"1.234.567", "1,234.56", "1,098.76", "1,234", "1,357.9"}));
    }

    void cadaColunaComTituloEValorInteirosNoTamanhoPadrao() {
        gravaQuinzenaAcimaDeMil(pasta->caminho());
        auto j = abreConferencia({});
        confereColunas(j->tabela(), 0, 3);
        if (QTest::currentTestFailed()) return;

        j->abreDias();
        JanelaDiasFundo* dias = diasAbertos(1);
        QVERIFY(dias);
        confereColunas(dias->tabelaDias(), 0, 2);
        if (QTest::currentTestFailed()) return;
        const QAbstractItemView* cargas = dias->tabelaCargas();
        for (int c = 0; c < cargas->model()->columnCount(); ++c)
            QVERIFY(dias->tabelaCargas()->columnWidth(c) >= cargas->sizeHintForColumn(c));
        // The day computed from the loads: wide values widen the window rather than be cut.
        const auto valores = dias->findChild<QGroupBox*>(QStringLiteral("caixaCalculado"))
                                 ->findChildren<QLabel*>(QRegularExpression("^calculado"));
        QCOMPARE(valores.size(), 11);
        const auto cortados = [&] {
            QStringList r;
            for (const QLabel* valor : valores)
                if (valor->width() < valor->sizeHint().width()) r << valor->objectName();
            return r;
        };
        QTRY_COMPARE(cortados(), QStringList());
    }

    void conferenciaNoFundoComAJanelaOcupada() {
        gravaQuinzena(pasta->caminho());
        JanelaConferencia j(*sessao, abre());
        // Until the worker's result arrives through the event loop the window shows it is busy.
        QVERIFY(j.conferindo());
        QVERIFY(!j.findChild<QProgressBar*>(QStringLiteral("barraConferindo"))->isHidden());
        QVERIFY(!j.findChild<QPushButton*>(QStringLiteral("botaoAtualizar"))->isEnabled());
        QVERIFY(!j.tabela()->isEnabled());
        j.abreDias();
        QVERIFY(abertas.empty());
        QSignalSpy terminou(&j, &JanelaConferencia::conferenciaTerminada);
        QVERIFY(terminou.wait(10000));
        QCOMPARE(terminou.first().first().toInt(), 0);
        QVERIFY(j.findChild<QProgressBar*>(QStringLiteral("barraConferindo"))->isHidden());
        QVERIFY(j.findChild<QPushButton*>(QStringLiteral("botaoAtualizar"))->isEnabled());
        QCOMPARE(j.tabela()->model()->rowCount(), 4);
    }

    void falhaDeLeituraNumaCaixa() {
        auto j = abreConferencia();  // nothing validated yet: no data files
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        const contexto::Caixa& caixa = caixasMostradas().front();
        QVERIFY(caixa.titulo == "Conferência de Qualidade");
        QVERIFY(caixa.texto.starts_with("Não foi possível conferir as médias quinzenais.|Erro: "));
        QVERIFY(caixa.texto.ends_with("|2"));
        QCOMPARE(caixa.icone, contexto::Icone::Pare);
        QCOMPARE(j->tabela()->model()->rowCount(), 0);
        QVERIFY(j->findChild<QLabel*>(QStringLiteral("rotuloResumo"))
                    ->text()
                    .startsWith(QStringLiteral("Não foi possível conferir: ")));
        QVERIFY(!j->findChild<QPushButton*>(QStringLiteral("botaoDias"))->isEnabled());
    }

    void abreDoMenuDebugEDaListaDaImagem() {
        apoio_gui::ProgramaDeTeste programa;
        gravaQuinzena(programa.pasta.trabalho);
        QVERIFY(programa.abre());
        JanelaPrincipal& principal = *programa.principal;
        auto* acao = principal.findChild<QAction*>(QStringLiteral("acaoConferencia"));
        QVERIFY(acao);
        QCOMPARE(acao->text(), QStringLiteral("Conferência de Qualidade"));
        QVERIFY(principal.findChild<QMenu*>(QStringLiteral("menuDebug"))->actions().contains(acao));
        acao->trigger();
        auto abertasNoPrograma = [&] {
            return apoio_gui::janelasAbertas<JanelaConferencia>(principal);
        };
        QCOMPARE(int(abertasNoPrograma().size()), 1);
        JanelaConferencia* doMenu = abertasNoPrograma().first();
        QCOMPARE(doMenu->parentWidget()->windowTitle(), QStringLiteral("Conferência de Qualidade"));
        QTRY_VERIFY(!doMenu->conferindo());

        principal.findChild<QAction*>(QStringLiteral("acaoMediasCalculadas"))->trigger();
        auto* imagem = apoio_gui::janelasAbertas<BrowseVXDAT9CC>(principal).first();
        auto* botao = imagem->findChild<QPushButton*>(QStringLiteral("botaoConferencia"));
        QVERIFY(botao && botao->isVisible());
        QCOMPARE(botao->text(), QStringLiteral("&Conferência"));
        botao->click();
        QCOMPARE(int(abertasNoPrograma().size()), 2);
        JanelaConferencia* daLista = abertasNoPrograma().last();
        QTRY_VERIFY(!daLista->conferindo());
        QCOMPARE(daLista->tabela()->model()->rowCount(), 4);

        // Its days open beside it in the program's area.
        daLista->abreDias();
        QTRY_COMPARE(int(apoio_gui::janelasAbertas<JanelaDiasFundo>(principal).size()), 1);
        QVERIFY(principal.close());
        // Both keep their places, as the program's other windows do.
        run::ArquivoIni ini(programa.sessao->arquivoIni());
        QCOMPARE(ini.carrega(), 0);
        QVERIFY(ini.valor("JanelaConferencia", "Width").has_value());
        QVERIFY(ini.valor("JanelaDiasFundo", "Width").has_value());
    }
};

QTEST_MAIN(ConferenciaGuiTest)
#include "ConferenciaGuiTest.moc"
