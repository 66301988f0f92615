// The list windows over small files written for each test: their columns and cells as the user
// reads them, the filters and totals, tab changes, quick locate, the keys of their buttons, the
// parameters list's insert rule and delete, the look at a finding's line, a list open while a run
// re-creates its file; and on screen: titles over their data wherever the list is scrolled, the
// fixed columns in view, and no column too narrow for its widest value.
#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/comum/Unidades.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/listas/ModeloLista.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"

using namespace gui;
namespace fs = std::filesystem;

namespace {

template <class R>
void grava(const fs::path& pasta, const std::vector<R>& registros) {
    QCOMPARE(apoio::gravaRegistros(pasta, registros), 0);
}

store::EXPA carga(store::Long linha, store::Long ncert, store::Long codfun, store::Long peso,
                  double brix) {
    store::EXPA a;
    a.LINHA = linha;
    a.NCERT = ncert;
    a.CODFUN = codfun;
    a.PESOLIQ = peso;
    a.BRIX = brix;
    a.LSAC = 80.5;
    a.TEMP = 7;
    a.PBU = 140.25;
    a.PLACA = "ABC1234";
    a.DATAP1 = store::dataDe(5, 3, 2021);
    a.CLARIFICANTE = "S";
    return a;
}

store::EXPB fornecedor(store::Long linha, store::Long codfun, const char* nome, const char* cpf) {
    store::EXPB b;
    b.LINHA = linha;
    b.CODFUN = codfun;
    b.NOMEFOR = store::utf8ParaLatin1(nome);
    b.NOMEFUN = "FAZENDA";
    b.CPF_CNPJ = cpf;
    b.UF = "SP";
    return b;
}

template <class R>
R media(store::Long codfun, char tipo, int dia, std::int64_t tonfor, std::int64_t tonana) {
    R c;
    c.CODFUN = codfun;
    c.TIPO = std::string(1, tipo);
    c.DATA = store::dataDe(dia, 3, 2021);
    c.TONFOR = decltype(c.TONFOR)::deUnidades(tonfor);
    c.TONANA = decltype(c.TONANA)::deUnidades(tonana);
    c.CARFOR = 12;
    c.CARANA = 10;
    c.BRIX = 18.25;
    c.PC = 14.12345;
    return c;
}

QStringList linhaDaLista(const JanelaLista& j, int linha) {
    QStringList r;
    for (int c = 0; c < j.modelo().columnCount(); ++c)
        r << j.modelo().data(j.modelo().index(linha, c)).toString();
    return r;
}

// A user's double click on the description of row `linha`: the first click picks the row.
void duploClique(const JanelaLista& j, int linha) {
    const QPoint ponto = j.tabela()->visualRect(j.modelo().index(linha, 2)).center();
    QTest::mouseClick(j.tabela()->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(j.tabela()->viewport(), Qt::LeftButton, {}, ponto);
}

QStringList cabecalhos(const JanelaLista& j) {
    QStringList r;
    for (int c = 0; c < j.modelo().columnCount(); ++c)
        r << j.modelo().headerData(c, Qt::Horizontal).toString();
    return r;
}

store::EXPD financeiro(store::Long codfun) {
    store::EXPD d;
    d.CODFUN = codfun;
    d.VALPGMES = decltype(d.VALPGMES)::deUnidades(123456789);
    d.TIPOPAGTO = "F";
    return d;
}

// The column the user sees at `x` of the table at the height of the titles and of the first row,
// whichever view lies on top there, or -1 where the title and the data are not of one column
// of one view, side by side with the same left edge and width.
int colunaVistaEm(const TabelaLista& t, int x) {
    const int yTitulo = t.horizontalHeader()->geometry().center().y();
    const int yDados = t.viewport()->geometry().top() + t.rowHeight(0) / 2;
    const QWidget* sobTitulo = t.childAt(x, yTitulo);
    const QWidget* sobDados = t.childAt(x, yDados);
    const auto* cabecalho =
        sobTitulo ? qobject_cast<const QHeaderView*>(sobTitulo->parentWidget()) : nullptr;
    const auto* vista =
        sobDados ? qobject_cast<const QTableView*>(sobDados->parentWidget()) : nullptr;
    if (!cabecalho || !vista || cabecalho->parentWidget() != vista) return -1;
    const int coluna =
        cabecalho->logicalIndexAt(cabecalho->viewport()->mapFrom(&t, QPoint(x, 0)).x());
    if (coluna != vista->columnAt(vista->viewport()->mapFrom(&t, QPoint(x, 0)).x())) return -1;
    const int tituloX =
        cabecalho->viewport()->mapTo(&t, QPoint(cabecalho->sectionViewportPosition(coluna), 0)).x();
    const int dadosX =
        vista->viewport()->mapTo(&t, QPoint(vista->columnViewportPosition(coluna), 0)).x();
    if (tituloX != dadosX || cabecalho->sectionSize(coluna) != vista->columnWidth(coluna))
        return -1;
    return coluna;
}

// What is wrong across the whole width of the list, empty when nothing is: a title not over its
// data, a fixed column not in view whole. Counts in `vistas` how many pixels across each column
// shows.
QString desencontro(const TabelaLista& t, const std::vector<int>& fixas,
                    std::map<int, int>* vistas) {
    QCoreApplication::processEvents();
    vistas->clear();
    const QRect area = t.viewport()->geometry();
    for (int x = area.left(); x <= area.right(); ++x) {
        const int coluna = colunaVistaEm(t, x);
        if (coluna < 0)
            return QStringLiteral("título e dados desencontrados em x=%1, rolagem %2")
                .arg(x)
                .arg(t.horizontalScrollBar()->value());
        ++(*vistas)[coluna];
    }
    for (int c : fixas)
        if (!t.isColumnHidden(c) && (*vistas)[c] != t.columnWidth(c))
            return QStringLiteral("coluna fixa %1 vista em %2 de %3 pixels, rolagem %4")
                .arg(c)
                .arg((*vistas)[c])
                .arg(t.columnWidth(c))
                .arg(t.horizontalScrollBar()->value());
    return {};
}

#define CONFERE_COLUNAS(tabela, fixas, vistas)                    \
    do {                                                          \
        const QString erro = desencontro(tabela, fixas, &vistas); \
        QVERIFY2(erro.isEmpty(), qPrintable(erro));               \
    } while (false)

std::vector<int> fixasDe(const JanelaLista& j) {
    std::vector<int> r;
    for (std::size_t c = 0; c < j.descricao().colunas.size(); ++c)
        if (j.descricao().colunas[c].fixa) r.push_back(static_cast<int>(c));
    return r;
}

}  // namespace

class ListasTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::PastaExemplo> pasta;
    std::unique_ptr<Sessao> sessao;
    std::vector<std::pair<QWidget*, QString>> abertas;  // what the windows asked to open

    AbreJanela abre() {
        return [this](QWidget* w, const QString& secao) {
            abertas.emplace_back(w, secao);
            w->show();
        };
    }

    template <class Lista>
    std::unique_ptr<Lista> abreLista() {
        auto j = std::make_unique<Lista>(*sessao, abre());
        j->resize(j->sizeHint());  // as the program opens it, whatever the screen
        j->show();
        if (j->somando()) QSignalSpy(j.get(), &JanelaLista::totaisCalculados).wait(10000);
        return j;
    }

    // abreLista as a list window, for tables of windows.
    using AbreComoLista = std::unique_ptr<JanelaLista> (ListasTest::*)();
    template <class Lista>
    std::unique_ptr<JanelaLista> abreComoLista() {
        return abreLista<Lista>();
    }

    static void esperaTotais(JanelaLista& j) { QTRY_VERIFY_WITH_TIMEOUT(!j.somando(), 10000); }

    void gravaArquivos() {
        const fs::path& t = pasta->trabalho;
        grava<store::EXPA>(t, {carga(1234, 1234, 10, 12345, 18.25), carga(2, 7, 20, 1000, 0),
                               carga(3, 99999999, 30, 500, 19.5), carga(4, 50, 10, 700, 0)});
        grava<store::EXPB>(t, {fornecedor(1, 10, "JOSÉ DA SILVA", "  53007042615 "),
                               fornecedor(2, 20, "MARIA", "46236503168")});
        grava<store::EXPC>(t, {media<store::EXPC>(10, '1', 16, 1234567890, 1000000),
                               media<store::EXPC>(10, '2', 31, 5000, 4000),
                               media<store::EXPC>(30, '2', 31, 7000, 0)});
        grava<store::EXPCC>(t, {media<store::EXPCC>(10, '1', 16, 111000, 111000),
                                media<store::EXPCC>(10, '2', 31, 2500500, 2000250),
                                media<store::EXPCC>(10, '3', 31, 999000, 999000),
                                media<store::EXPCC>(20, '2', 31, 1000, 500)});
        store::ERR e1, e2, e3;
        e1.NUMERO = 1;
        e1.TIPODEERRO = "USINA EXEMPLO (07), VALIDANDO ARQUIVOS";
        e2.NUMERO = 2;
        e2.TIPODEERRO = store::utf8ParaLatin1("(B):L-00002 =UF inválido");
        e3.NUMERO = 3;
        e3.TIPODEERRO = "(C):L-00000030 =Sem Média Quinzenal";
        grava<store::ERR>(t, {e1, e2, e3});
        apoio::escreveArquivo(t / "0720321B.TXT", "linha um\r\nlinha dois\r\n");
    }

  private slots:
    void init() {
        respostasDeTeste();
        abertas.clear();
        pasta = std::make_unique<apoio_gui::PastaExemplo>();
        sessao = std::make_unique<Sessao>(pasta->trabalho);
        gravaArquivos();
    }
    void cleanup() {
        sessao.reset();
        pasta.reset();
    }

    void colunasECelulasDeCadaJanela() {
        auto a = abreLista<BrowseVXDAT90A>();
        QCOMPARE(a->windowTitle(),
                 QStringLiteral("Dados do Arquivo A ( Certificado de Pesagem e Análise )"));
        QCOMPARE(
            cabecalhos(*a),
            (QStringList{"LINHA", "Nº de Cert.", "Código", "Nome do Fornecedor", "Fundo Agrícola",
                         "Placa", "Data", "Peso Liq.", "Brix", "L Sac", "Temp", "PBU", "Clarif"}));
        // First tab: by certificate. The code 30 has no supplier in B: blank names.
        QCOMPARE(linhaDaLista(*a, 0),
                 (QStringList{"2", "00000007", "00000020", "MARIA", "FAZENDA", "ABC1234",
                              "5/3/2021", "1.000", "0.00", "80.50", "7", "140.3", "S"}));
        QCOMPARE(linhaDaLista(*a, 2).mid(0, 5),
                 (QStringList{"1 234", "00001234", "00000010", "JOSÉ DA SILVA", "FAZENDA"}));
        QCOMPARE(linhaDaLista(*a, 3).mid(1, 4), (QStringList{"99999999", "00000030", "", ""}));
        QCOMPARE(a->tabela()->toolTip(), QStringLiteral("Visualizando tabela de registros"));
        QCOMPARE(a->totais(), (QStringList{"14.545", "12.845", "4"}));
        QAbstractItemModelTester tester(&a->modelo(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        auto c = abreLista<BrowseVXDAT90C>();
        QCOMPARE(linhaDaLista(*c, 0).mid(0, 10),
                 (QStringList{"0", "00000010", "JOSÉ DA SILVA", "FAZENDA", "1", "16/03/21",
                              "1,234,567.890", "1,000.000", "12", "10"}));
        QCOMPARE(linhaDaLista(*c, 0).mid(10, 7),
                 (QStringList{"18.25", "0.00", "0.00", "0.00", "14.1235", "0.0000", "0.0000"}));
        QCOMPARE(c->totais(), (QStringList{"3", "1.234.579,890", "1.004,000"}));

        auto cc = abreLista<BrowseVXDAT9CC>();
        QCOMPARE(cc->windowTitle(), QStringLiteral("Total da QZ Calculado"));
        QCOMPARE(linhaDaLista(*cc, 1),
                 (QStringList{"00000010", "2", "31/03/21", "2.500,500", "2.000,250", "12", "10"}));
        // Only the fortnight records add up: the day and harvest ones would count the cane again.
        QCOMPARE(cc->totais(), (QStringList{"2.501,500", "2.000,750"}));

        auto b = abreLista<BrowseVXDAT90B>();
        QCOMPARE(linhaDaLista(*b, 0).mid(0, 6),
                 (QStringList{"1", "00000010", "JOSÉ DA SILVA", "FAZENDA", "  53007042615", "SP"}));
        QCOMPARE(b->totais(), QStringList{"2"});

        auto err = abreLista<BrowseVXDATERR>();
        QCOMPARE(cabecalhos(*err), (QStringList{"Numero", "Linha", "Descrição do Erro"}));
        QVERIFY(err->tabela()->isColumnHidden(1));
        QCOMPARE(linhaDaLista(*err, 1), (QStringList{"2", "0", "(B):L-00002 =UF inválido"}));

        auto d = abreLista<BrowseVXDAT90D>();
        QCOMPARE(d->modelo().rowCount(), 0);  // never filled by a run: an empty list
        QCOMPARE(d->modelo().columnCount(), 31);
    }

    void filtroETotaisDoArquivoA() {
        auto a = abreLista<BrowseVXDAT90A>();
        auto* codigo = a->findChild<QLineEdit*>(QStringLiteral("filtro0"));
        auto* analisada = a->findChild<QComboBox*>(QStringLiteral("filtro1"));
        QCOMPARE(codigo->toolTip(), QStringLiteral("Código de Identificação do Fundo Agrícola"));
        QCOMPARE(codigo->text(), QStringLiteral("00000000"));

        // Typed but not applied: nothing changes.
        codigo->setText(QStringLiteral("10"));
        QCOMPARE(a->modelo().rowCount(), 4);
        QCOMPARE(a->totais()[2], QStringLiteral("4"));

        struct Caso {
            const char* codigo;
            int analisada;
            int linhas;
            QStringList totais;
        };
        const Caso casos[] = {
            {"10", 0, 2, {"13.045", "12.345", "2"}},
            {"0", 2, 2, {"1.700", "0", "2"}},  // "Não": only Brix 0, nothing analysed
            {"0", 1, 2, {"12.845", "12.845", "2"}},
            {"55", 0, 0, {"0", "0", "0"}},
            {"0", 0, 4, {"14.545", "12.845", "4"}},
        };
        for (const Caso& c : casos) {
            codigo->setText(QString::fromLatin1(c.codigo));
            analisada->setCurrentIndex(c.analisada);
            a->findChild<QToolButton*>(QStringLiteral("botaoFiltro"))->click();
            esperaTotais(*a);
            QCOMPARE(a->modelo().rowCount(), c.linhas);
            QCOMPARE(a->totais(), c.totais);
        }

        // A change of tab reads in the new order, keeping the filter as applied.
        codigo->setText(QStringLiteral("10"));
        a->findChild<QToolButton*>(QStringLiteral("botaoFiltro"))->click();
        esperaTotais(*a);
        auto* abas = a->findChild<QTabBar*>(QStringLiteral("abasOrdem"));
        QCOMPARE(abas->tabText(0), QStringLiteral("Por Certi&ficado"));
        abas->setCurrentIndex(2);
        esperaTotais(*a);
        QCOMPARE(a->modelo().rowCount(), 2);
        QCOMPARE(linhaDaLista(*a, 0)[0], QStringLiteral("4"));
        QCOMPARE(linhaDaLista(*a, 1)[0], QStringLiteral("1 234"));
    }

    void filtroDoArquivoC() {
        auto c = abreLista<BrowseVXDAT90C>();
        auto* cnpj = c->findChild<QLineEdit*>(QStringLiteral("filtro2"));
        struct Caso {
            const char* numero;
            int linhas;
        };
        // Blanks around the number on either side do not count; a partial number matches
        // nothing; the code with no supplier (30) has no number to match.
        for (const Caso& caso : {Caso{" 53007042615  ", 2}, Caso{"5300704", 0}, Caso{"", 3}}) {
            cnpj->setText(QString::fromLatin1(caso.numero));
            c->findChild<QToolButton*>(QStringLiteral("botaoFiltro"))->click();
            esperaTotais(*c);
            QCOMPARE(c->modelo().rowCount(), caso.linhas);
        }
        // The record type applies at once, alone: a code typed and not applied waits for the
        // button.
        c->findChild<QLineEdit*>(QStringLiteral("filtro0"))->setText(QStringLiteral("30"));
        c->findChildren<QRadioButton*>()[2]->click();  // "Qz"
        esperaTotais(*c);
        QCOMPARE(c->modelo().rowCount(), 2);  // the fortnight records of codes 10 and 30
        QCOMPARE(c->totais()[0], QStringLiteral("2"));
        c->findChild<QToolButton*>(QStringLiteral("botaoFiltro"))->click();
        esperaTotais(*c);
        QCOMPARE(c->modelo().rowCount(), 1);
        QCOMPARE(linhaDaLista(*c, 0)[1], QStringLiteral("00000030"));
    }

    // Every list with fixed columns at its default size, scrolled one arrow click at a time to
    // its right end, then walked back with the keys.
    void titulosSobreSeusDadosAoRolarDeLado() {
        grava<store::EXPD>(pasta->trabalho, {financeiro(10), financeiro(20)});
        const std::pair<const char*, AbreComoLista> janelas[] = {
            {"A", &ListasTest::abreComoLista<BrowseVXDAT90A>},
            {"B", &ListasTest::abreComoLista<BrowseVXDAT90B>},
            {"C", &ListasTest::abreComoLista<BrowseVXDAT90C>},
            {"D", &ListasTest::abreComoLista<BrowseVXDAT90D>},
            {"ERR", &ListasTest::abreComoLista<BrowseVXDATERR>},
        };
        for (const auto& [nome, abreEsta] : janelas) {
            const auto j = (this->*abreEsta)();
            TabelaLista& t = *j->tabela();
            const std::vector<int> fixas = fixasDe(*j);
            QScrollBar* barra = t.horizontalScrollBar();
            const int esquerda = t.viewport()->geometry().left();
            std::map<int, int> vistas;
            // A list that the font lets stand whole is made narrower, so that it scrolls.
            if (barra->maximum() == 0) j->resize(j->width() * 3 / 4, j->height());
            QCoreApplication::processEvents();
            QVERIFY2(barra->maximum() > 0, nome);
            QVERIFY2(!t.colunasFixas()->isHidden(), nome);

            // At the left end every column stands in its place, the line first.
            CONFERE_COLUNAS(t, fixas, vistas);
            QCOMPARE(colunaVistaEm(t, esquerda), 0);
            while (barra->value() < barra->maximum()) {
                barra->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                CONFERE_COLUNAS(t, fixas, vistas);
            }
            // The columns before the fixed ones have gone out to the left as far as the list
            // scrolls; the fixed ones stand at the edge once those are gone.
            const int antesDasFixas = t.horizontalHeader()->sectionPosition(fixas.front());
            QCOMPARE(colunaVistaEm(t, esquerda),
                     barra->maximum() >= antesDasFixas ? fixas.front() : 0);
            if (barra->maximum() >= antesDasFixas && fixas.front() > 0)
                QVERIFY2(!vistas.count(0), nome);

            barra->setValue(0);
            t.setFocus();
            j->selecionaLinha(0);
            // The current column comes out whole beside the fixed ones, or takes all the room
            // they leave.
            int larguraFixas = 0;
            for (int c : fixas)
                if (!t.isColumnHidden(c)) larguraFixas += t.columnWidth(c);
            const int espaco = t.viewport()->width() - larguraFixas;
            auto confereAtual = [&] {
                const int coluna = t.currentIndex().column();
                CONFERE_COLUNAS(t, fixas, vistas);
                const int esperada = coluna > fixas.back() ? std::min(t.columnWidth(coluna), espaco)
                                                           : t.columnWidth(coluna);
                QVERIFY2(vistas[coluna] == esperada,
                         qPrintable(QStringLiteral("%1: coluna %2 vista em %3 de %4 pixels")
                                        .arg(nome)
                                        .arg(coluna)
                                        .arg(vistas[coluna])
                                        .arg(esperada)));
            };
            QTest::keyClick(&t, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(j->linhaAtual(), j->modelo().rowCount() - 1);
            QCOMPARE(t.currentIndex().column(), j->modelo().columnCount() - 1);
            confereAtual();
            if (QTest::currentTestFailed()) return;
            // Back to the left key by key.
            while (t.currentIndex().column() > 0) {
                QTest::keyClick(&t, Qt::Key_Left);
                confereAtual();
                if (QTest::currentTestFailed()) return;
            }
            // Onto a fixed column the list stays where it stands; onto the line it goes back to
            // its left end, as Ctrl+Home does.
            if (fixas.front() > 0) QCOMPARE(barra->value(), 0);
            QTest::keyClick(&t, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(&t, Qt::Key_Home, Qt::ControlModifier);
            QCOMPARE(j->linhaAtual(), 0);
            QCOMPARE(barra->value(), 0);
            CONFERE_COLUNAS(t, fixas, vistas);
        }
    }

    void titulosSobreSeusDadosAposAbaLarguraETamanho() {
        auto a = abreLista<BrowseVXDAT90A>();
        TabelaLista& t = *a->tabela();
        const std::vector<int> fixas = fixasDe(*a);
        std::map<int, int> vistas;
        QScrollBar* barra = t.horizontalScrollBar();
        barra->setValue(barra->maximum() / 2);
        CONFERE_COLUNAS(t, fixas, vistas);

        // Another tab reads the list again.
        a->findChild<QTabBar*>(QStringLiteral("abasOrdem"))->setCurrentIndex(1);
        esperaTotais(*a);
        CONFERE_COLUNAS(t, fixas, vistas);

        // A column widened from either title row has its width in both.
        QHeaderView* titulosFixos = t.colunasFixas()->horizontalHeader();
        titulosFixos->resizeSection(fixas.back(), t.columnWidth(fixas.back()) + 40);
        QCOMPARE(t.horizontalHeader()->sectionSize(fixas.back()),
                 titulosFixos->sectionSize(fixas.back()));
        CONFERE_COLUNAS(t, fixas, vistas);
        t.horizontalHeader()->resizeSection(fixas.front(), t.columnWidth(fixas.front()) + 30);
        QCOMPARE(titulosFixos->sectionSize(fixas.front()), t.columnWidth(fixas.front()));
        CONFERE_COLUNAS(t, fixas, vistas);
        t.horizontalHeader()->resizeSection(0, t.columnWidth(0) + 50);  // the line's
        barra->setValue(0);
        CONFERE_COLUNAS(t, fixas, vistas);
        barra->setValue(barra->maximum());
        CONFERE_COLUNAS(t, fixas, vistas);

        // A narrower window.
        a->resize(a->width() * 2 / 3, a->height());
        CONFERE_COLUNAS(t, fixas, vistas);
        barra->setValue(barra->maximum());
        CONFERE_COLUNAS(t, fixas, vistas);
    }

    void nenhumaColunaCortadaNoTamanhoPadrao() {
        // The widest value of each column: a shape whose "9" stands for the font's widest digit,
        // "W" for its widest capital and "X" for its widest capital or digit; or a free text of
        // that many characters in capitals of average width; or 0 for a free text that stays in
        // view, which keeps the design's width.
        struct MaisLargo {
            MaisLargo(const char* m) : modelo(QString::fromUtf8(m)) {}
            MaisLargo(int n) : livre(n) {}
            QString modelo;
            int livre = 0;
        };
        const MaisLargo dec10_2 = "999,999.99";
        std::vector<MaisLargo> d = {
            "99999999",    0, 0, "99.9999", "99,999.999", "99,999.999", "9,999,999.99",
            "9,999,999.99"};
        d.insert(d.end(), 10, dec10_2);
        d.push_back("X");
        d.insert(d.end(), 12, dec10_2);
        const std::tuple<const char*, AbreComoLista, std::vector<MaisLargo>> janelas[] = {
            {"parâmetros",
             &ListasTest::abreComoLista<BrowseVXDAT900>,
             {"99", 30, 50, "99.999.999/9999-99", "XXXX"}},
            {"A",
             &ListasTest::abreComoLista<BrowseVXDAT90A>,
             {"99 999 999", "99999999", "99999999", 0, 0, "XXXXXXX", "99/99/9999", "99.999",
              "99.99", "99.99", "99", "999.9", "X"}},
            {"B",
             &ListasTest::abreComoLista<BrowseVXDAT90B>,
             {"99 999 999", "99999999", 0, 0, "99999999999999", "WW", 25, "X", "X", "X", "X"}},
            {"C",
             &ListasTest::abreComoLista<BrowseVXDAT90C>,
             {"99 999 999", "99999999", 30, 30, "9", "99/99/99", "999,999.999", "999,999.999",
              "9,999", "9,999", "99.99", "99.99", "99.99", "99.99", "99.9999", "99.9999",
              "999.9999"}},
            {"D", &ListasTest::abreComoLista<BrowseVXDAT90D>, d},
            {"erros", &ListasTest::abreComoLista<BrowseVXDATERR>, {"99,999", "99,999", 100}},
            {"imagem",
             &ListasTest::abreComoLista<BrowseVXDAT9CC>,
             {"99999999", "9", "99/99/99", "99.999.999.999,999", "99.999.999.999,999", "9,999",
              "9,999"}},
        };
        for (const auto& [nome, abreEsta, maisLargos] : janelas) {
            const auto j = (this->*abreEsta)();
            const TabelaLista& t = *j->tabela();
            const QHeaderView& titulos = *t.horizontalHeader();
            const QFontMetricsF m(t.fontMetrics());
            const std::vector<ColunaLista>& colunas = j->descricao().colunas;
            QCOMPARE(colunas.size(), maisLargos.size());
            auto maisLargoDe = [&m](QStringView caracteres) {
                QChar r;
                for (QChar c : caracteres)
                    if (r.isNull() || m.horizontalAdvance(c) > m.horizontalAdvance(r)) r = c;
                return r;
            };
            const QChar digito = maisLargoDe(u"0123456789");
            const QChar letra = maisLargoDe(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
            const QChar letraOuDigito = maisLargoDe(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
            qreal maiusculas = 0;
            for (QChar c : QStringView(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
                maiusculas += m.horizontalAdvance(c) / 26.0;
            int larguraFixas = 0;
            for (std::size_t i = 0; i < colunas.size(); ++i) {
                const int c = static_cast<int>(i);
                if (t.isColumnHidden(c)) continue;
                const QString onde = QStringLiteral("%1, %2").arg(
                    nome, QString::fromStdString(colunas[i].cabecalho));
                const int largura = t.columnWidth(c);
                if (colunas[i].fixa) larguraFixas += largura;
                QVERIFY2(largura >= titulos.sectionSizeHint(c), qPrintable(onde));
                QVERIFY2(largura >= emPixels(colunas[i].largura, 0, t.font()).width(),
                         qPrintable(onde));
                QString texto = maisLargos[i].modelo;
                texto.replace(QLatin1Char('9'), digito)
                    .replace(QLatin1Char('W'), letra)
                    .replace(QLatin1Char('X'), letraOuDigito);
                const int pedida =
                    maisLargos[i].livre > 0
                        ? apoio_gui::larguraPedida(t, QString()) +
                              static_cast<int>(std::ceil(maisLargos[i].livre * maiusculas))
                        : apoio_gui::larguraPedida(t, texto);
                QVERIFY2(largura >= pedida, qPrintable(QStringLiteral("%1: %2 pixels, pede %3")
                                                           .arg(onde)
                                                           .arg(largura)
                                                           .arg(pedida)));
            }
            // A group's title is whole over its columns.
            const int margem =
                titulos.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &titulos);
            for (std::size_t i = 0; i < colunas.size();) {
                std::size_t fim = i;
                int largura = 0;
                for (; fim < colunas.size() && colunas[fim].grupo == colunas[i].grupo; ++fim)
                    if (!t.isColumnHidden(static_cast<int>(fim)))
                        largura += t.columnWidth(static_cast<int>(fim));
                if (!colunas[i].grupo.empty())
                    QVERIFY2(largura >= QFontMetricsF(titulos.fontMetrics())
                                                .horizontalAdvance(
                                                    QString::fromStdString(colunas[i].grupo)) +
                                            2 * margem,
                             colunas[i].grupo.c_str());
                i = fim;
            }
            // The fixed columns leave a third of the list to scroll beside them.
            QVERIFY2(larguraFixas * 3 <= t.viewport()->width() * 2, nome);
        }
    }

    // The table of other windows, over a sorted model, with fixed columns after the first.
    void ordenarPorQualquerTituloMantemOsTitulosSobreOsDados() {
        QStandardItemModel dados(30, 8);
        for (int l = 0; l < 30; ++l)
            for (int c = 0; c < 8; ++c)
                dados.setData(dados.index(l, c), (l * 7 + c * 13) % 30);
        QSortFilterProxyModel ordem;
        ordem.setSourceModel(&dados);
        TabelaLista t;
        t.setModel(&ordem);
        for (int c = 0; c < 8; ++c)
            t.setColumnWidth(c, 90);
        t.configura(1, 2, QStringList(8, QString()));
        t.permiteOrdenar();
        t.resize(420, 300);
        t.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t));
        const std::vector<int> fixas{1, 2};
        std::map<int, int> vistas;
        t.horizontalScrollBar()->setValue(t.horizontalScrollBar()->maximum());
        CONFERE_COLUNAS(t, fixas, vistas);

        auto clica = [](QHeaderView* h, int c) {
            QTest::mouseClick(
                h->viewport(), Qt::LeftButton, {},
                QPoint(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2));
        };
        auto ordenada = [&](int c) {
            for (int l = 1; l < ordem.rowCount(); ++l)
                if (ordem.index(l - 1, c).data().toInt() > ordem.index(l, c).data().toInt())
                    return false;
            return true;
        };
        clica(t.colunasFixas()->horizontalHeader(), 2);
        QVERIFY(ordenada(2));
        QCOMPARE(t.horizontalHeader()->sortIndicatorSection(), 2);
        CONFERE_COLUNAS(t, fixas, vistas);
        clica(t.horizontalHeader(), 7);
        QVERIFY(ordenada(7));
        QCOMPARE(t.colunasFixas()->horizontalHeader()->sortIndicatorSection(), 7);
        CONFERE_COLUNAS(t, fixas, vistas);
    }

    void localizacaoRapidaETeclas() {
        auto a = abreLista<BrowseVXDAT90A>();
        a->tabela()->setFocus();
        QTest::keyClick(a->tabela(), Qt::Key_5);  // the first certificate at or after 5
        QCOMPARE(a->linhaAtual(), 0);
        QTest::keyClick(a->tabela(), Qt::Key_9);
        QCOMPARE(a->linhaAtual(), 1);  // 50 is the first at or after 9
        // No buttons for them here: the keys do nothing.
        QTest::keyClick(a->tabela(), Qt::Key_Insert);
        QTest::keyClick(a->tabela(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(abertas.empty());

        auto cc = abreLista<BrowseVXDAT9CC>();
        cc->selecionaLinha(1);
        QTest::keyClick(cc->tabela(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(abertas.size(), std::size_t{1});
        QCOMPARE(abertas[0].second, QStringLiteral("UpdateVXDAT9CC"));
        QVERIFY(!cc->isEnabled());                      // waits for the form
        QTest::keyClick(cc->tabela(), Qt::Key_Delete);  // no delete in the image list
        QCOMPARE(abertas.size(), std::size_t{1});
        abertas[0].first->close();
    }

    void parametrosIncluirEExcluir() {
        auto par = abreLista<BrowseVXDAT900>();
        QCOMPARE(par->windowTitle(), QStringLiteral("Cadastro de Dados do Arquivo de Parâmetros"));
        QCOMPARE(par->modelo().rowCount(), 1);
        QCOMPARE(linhaDaLista(*par, 0).mid(0, 4),
                 (QStringList{"07", "USINA EXEMPLO", "USINA EXEMPLO S/A", "11.222.333/0001-81"}));
        QVERIFY(!par->botaoIncluir()->isEnabled());  // one record: no second one
        QCOMPARE(par->findChild<QPushButton*>(QStringLiteral("botaoSair"))->text(),
                 QStringLiteral("&Fechar"));

        // "Não" to the confirmation keeps the record, and still offers "&Incluir" again.
        respostasDeTeste({contexto::Resposta::Nao});
        par->selecionaLinha(0);
        QTest::keyClick(par->tabela(), Qt::Key_Delete);
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        QCOMPARE(caixasMostradas()[0].titulo, std::string("Confirma Exclusão"));
        QCOMPARE(caixasMostradas()[0].texto, std::string("Deseja excluir o registro marcado?"));
        QCOMPARE(par->modelo().rowCount(), 1);
        QVERIFY(par->botaoIncluir()->isEnabled());

        respostasDeTeste({contexto::Resposta::Sim});
        par->findChild<QPushButton*>(QStringLiteral("botaoExcluir"))->click();
        QCOMPARE(par->modelo().rowCount(), 0);
        QTest::keyClick(par->tabela(), Qt::Key_Insert);
        QCOMPARE(abertas.size(), std::size_t{1});
        QCOMPARE(abertas[0].second, QStringLiteral("UpdateVXDAT900"));
        abertas[0].first->close();
    }

    void duploCliqueAbreALinhaCitadaPorUmErro() {
        // The fortnight record of code 30 came from line 3 of C.
        store::EXPC quinzena30 = media<store::EXPC>(30, '2', 31, 7000, 0);
        quinzena30.LINHA = 3;
        grava<store::EXPC>(pasta->trabalho,
                           {media<store::EXPC>(10, '2', 31, 5000, 4000), quinzena30});
        apoio::escreveArquivo(pasta->trabalho / "0720321C.TXT", "um\r\ndois\r\ntres\r\n");
        auto err = abreLista<BrowseVXDATERR>();
        struct Citacao {
            int linha;
            std::optional<import::LayoutArquivo> layout;
            std::size_t numero;
        } citacoes[] = {
            {0, std::nullopt, 0},              // the header names no line
            {1, import::LayoutArquivo::B, 2},  // a line of B
            {2, import::LayoutArquivo::C, 3},  // a code: its fortnight record's line of C
        };
        for (const Citacao& c : citacoes) {
            const auto citada = err->linhaCitada(c.linha);
            QCOMPARE(citada.has_value(), c.layout.has_value());
            if (!citada) continue;
            QCOMPARE(citada->layout, *c.layout);
            QCOMPARE(citada->numero, c.numero);
        }

        // A double click on a finding opens its line in the line window, its place kept.
        duploClique(*err, 1);
        duploClique(*err, 2);
        QCOMPARE(abertas.size(), std::size_t{2});
        const std::pair<fs::path, std::string> esperadas[] = {
            {pasta->trabalho / "0720321B.TXT", "linha dois"},
            {pasta->trabalho / "0720321C.TXT", "tres"}};
        for (std::size_t i = 0; i < abertas.size(); ++i) {
            QCOMPARE(abertas[i].second, QStringLiteral("JanelaLinha"));
            auto* janela = qobject_cast<JanelaLinha*>(abertas[i].first);
            QVERIFY(janela);
            QCOMPARE(janela->arquivo(), esperadas[i].first);
            QTRY_VERIFY(janela->linha().has_value());
            QCOMPARE(janela->linha()->bytes, esperadas[i].second);
            delete janela;
        }
        QVERIFY(caixasMostradas().empty());  // no box any more

        // Nothing to open on the header.
        duploClique(*err, 0);
        QCOMPARE(abertas.size(), std::size_t{2});
    }

    void exportaOQueAListaMostra() {
        auto a = abreLista<BrowseVXDAT90A>();
        a->findChild<QLineEdit*>(QStringLiteral("filtro0"))->setText(QStringLiteral("10"));
        a->aplicaFiltro();
        esperaTotais(*a);
        // Ordered by supplier: the fund's loads in the order of adding, not of certificate.
        a->findChild<QTabBar*>(QStringLiteral("abasOrdem"))->setCurrentIndex(1);
        esperaTotais(*a);
        const QString destino = QString::fromStdString((pasta->pasta / "a.csv").string());
        QSignalSpy fim(a.get(), &JanelaLista::exportacaoTerminada);
        a->exporta(destino);
        QVERIFY(fim.wait(10000));
        QCOMPARE(fim.takeFirst().at(0).toInt(), 0);
        const std::string csv = apoio::leArquivo(destino.toStdString());
        const std::string cabecalho =
            "\xEF\xBB\xBFLINHA;Nº de Cert.;Código;Nome do Fornecedor;Fundo Agrícola;"
            "Dados da Entrega da Cana - Placa;Dados da Entrega da Cana - Data;"
            "Dados da Entrega da Cana - Peso Liq.;Dados Tecnólogicos - Brix;"
            "Dados Tecnólogicos - L Sac;Dados Tecnólogicos - Temp;Dados Tecnólogicos - PBU;"
            "Dados Tecnólogicos - Clarif\r\n";
        // Filtered and in the list's order; numbers plain with a decimal comma; identifiers as
        // texts a spreadsheet keeps.
        QCOMPARE(csv, cabecalho +
                          "1234;=\"00001234\";=\"00000010\";JOSÉ DA SILVA;FAZENDA;=\"ABC1234\";"
                          "5/3/2021;12345;18,25;80,50;7;140,3;=\"S\"\r\n"
                          "4;=\"00000050\";=\"00000010\";JOSÉ DA SILVA;FAZENDA;=\"ABC1234\";"
                          "5/3/2021;700;0,00;80,50;7;140,3;=\"S\"\r\n");
        QCOMPARE(caixasMostradas().back().titulo, std::string("Exportação"));
        // The same list as a workbook: a name ending in ".xlsx" chooses the format.
        const QString planilha = QString::fromStdString((pasta->pasta / "a.xlsx").string());
        a->exporta(planilha);
        QVERIFY(fim.wait(10000));
        QCOMPARE(fim.takeFirst().at(0).toInt(), 0);
        QVERIFY(apoio::leArquivo(planilha.toStdString()).starts_with("PK\x03\x04"));

        // A file that cannot be written is said so, and nothing is left behind.
        a->exporta(QString::fromStdString((pasta->pasta / "nao-ha" / "a.csv").string()));
        QVERIFY(fim.wait(10000));
        QVERIFY(fim.takeFirst().at(0).toInt() != 0);
        QVERIFY(!fs::exists(pasta->pasta / "nao-ha"));
    }

    // The save dialog offers XLSX first, then whatever format was chosen last, in any list; a
    // name typed without an ending gets the chosen format's.
    void dialogoDeExportacaoOfereceOUltimoFormato() {
        struct Passo {
            AbreComoLista lista;
            QString oferecido;
            QString escolhido;  // empty: the dialog is cancelled
            const char* nome;
            const char* esperado;  // empty: no name comes back
        };
        const QString xlsx = QStringLiteral("Planilha Excel (*.xlsx)");
        const QString csv = QStringLiteral("CSV (*.csv)");
        const Passo passos[] = {
            {&ListasTest::abreComoLista<BrowseVXDAT90A>, xlsx, csv, "a", "a.csv"},
            // The typed ending chooses.
            {&ListasTest::abreComoLista<BrowseVXDAT90B>, csv, csv, "b.xlsx", "b.xlsx"},
            {&ListasTest::abreComoLista<BrowseVXDAT90A>, xlsx, csv, "c", "c.csv"},
            {&ListasTest::abreComoLista<BrowseVXDAT90C>, csv, xlsx, "d.XLSX", "d.XLSX"},
            // Cancelled after choosing CSV: the choice last made stays.
            {&ListasTest::abreComoLista<BrowseVXDAT90A>, xlsx, csv, "", ""},
            {&ListasTest::abreComoLista<BrowseVXDAT90A>, xlsx, {}, "", ""},
        };
        for (const Passo& p : passos) {
            std::unique_ptr<JanelaLista> j = (this->*p.lista)();
            QString oferecido, filtros;
            QTimer::singleShot(0, this, [&] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                oferecido = d->selectedNameFilter();
                filtros = d->nameFilters().join(QLatin1Char('|'));
                if (!p.escolhido.isEmpty()) {
                    // As the user's choice in the list of types does.
                    d->selectNameFilter(p.escolhido);
                    emit d->filterSelected(p.escolhido);
                }
                if (*p.esperado == '\0') return d->reject();
                d->selectFile(QString::fromStdString((pasta->pasta / p.nome).string()));
                // As its button does: accept() is not public.
                QMetaObject::invokeMethod(d, "accept");
            });
            const QString destino = j->escolheDestino();
            QCOMPARE(filtros, xlsx + QLatin1Char('|') + csv);
            QCOMPARE(oferecido, p.oferecido);
            QCOMPARE(destino, *p.esperado == '\0'
                                  ? QString()
                                  : QString::fromStdString((pasta->pasta / p.esperado).string()));
        }
    }

    // The export button stops an export under way: no file, no box, the button as it was.
    void exportacaoInterrompidaNaoDeixaArquivo() {
        std::vector<store::EXPA> cargas;
        for (int i = 1; i <= 300000; ++i)
            cargas.push_back(carga(i, i, 10, 700, 18.5));
        grava<store::EXPA>(pasta->trabalho, cargas);
        auto a = abreLista<BrowseVXDAT90A>();
        auto* botao = a->findChild<QPushButton*>(QStringLiteral("botaoExportar"));
        const std::size_t caixas = caixasMostradas().size();
        const fs::path destino = pasta->pasta / "grande.csv";
        QSignalSpy fim(a.get(), &JanelaLista::exportacaoTerminada);
        a->exporta(QString::fromStdString(destino.string()));
        QCOMPARE(botao->text(), QStringLiteral("Cancelar e&xportação"));
        botao->click();
        QVERIFY(fim.wait(10000));
        QCOMPARE(fim.takeFirst().at(0).toInt(), store::erro::Interrompido);
        QCOMPARE(botao->text(), QStringLiteral("E&xportar..."));
        QCOMPARE(caixasMostradas().size(), caixas);
        QVERIFY(!fs::exists(destino));
    }

    void listaAbertaDuranteUmaExecucao() {
        auto a = abreLista<BrowseVXDAT90A>();
        QCOMPARE(a->modelo().rowCount(), 4);
        // A run re-creates the file meanwhile.
        grava<store::EXPA>(pasta->trabalho, {carga(1, 1, 10, 1, 1)});
        for (int i = 0; i < 4; ++i)
            QCOMPARE(linhaDaLista(*a, i).size(), 13);
        QCOMPARE(linhaDaLista(*a, 3)[1], QStringLiteral("99999999"));  // still the old content
        a->releia();
        esperaTotais(*a);
        QCOMPARE(a->modelo().rowCount(), 1);
        QCOMPARE(a->totais()[2], QStringLiteral("1"));
    }

    // A run of the command line (here the core) puts new files in place of those the list
    // shows: the list follows by itself, on the certificate the user was on, and keeps none of
    // the replaced files open.
    void listaSegueUmaNovaExecucaoNoMesmoLugar() {
        QCOMPARE(pasta->valida(), run::Resultado::Aprovado);
        auto a = abreLista<BrowseVXDAT90A>();
        QCOMPARE(a->modelo().rowCount(), 300);
        a->selecionaLinha(5);
        const QString certificado = linhaDaLista(*a, 5)[1];

        // The next fortnight's export lacks the first load.
        const fs::path arquivoA = pasta->origem / "0720321A.TXT";
        const std::string texto = apoio::leArquivo(arquivoA);
        apoio::escreveArquivo(arquivoA, texto.substr(texto.find('\n') + 1));
        QCOMPARE(pasta->valida(), run::Resultado::ComErros);

        QTRY_COMPARE(a->modelo().rowCount(), 299);
        esperaTotais(*a);
        QCOMPARE(a->linhaAtual(), 4);
        QCOMPARE(linhaDaLista(*a, 4)[1], certificado);
        QCOMPARE(a->totais()[2], QStringLiteral("299"));
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code erro;
            const std::string alvo = fs::read_symlink(e.path(), erro).string();
            QVERIFY2(alvo.find(".db (deleted)") == std::string::npos, alvo.c_str());
        }
    }
};

QTEST_MAIN(ListasTest)
#include "ListasTest.moc"
