// The history window driven as a user does: opened from the main window's menu, the runs newest
// first, one chosen with a click (its lines and the files it read), two with Ctrl (what changed
// between them, or why two runs of different fortnights do not compare).
#include <sqlite3.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/historico/JanelaHistorico.h"
#include "gui/validacao/PreparaValidacao_new2.h"
#include "store/Sha256.h"

using namespace gui;

namespace {

// Drives the history window through the program's main window and checks what its tables and
// status label show. One program with its own folder is built once and given three runs; before
// each test the menu action opens the window, and after it the window's own button closes it.
// Tests pick runs by row: row 0 is run 3 and row 2 is run 1. Nothing may be compared while lendo()
// is true, so the helpers wait for it. The last two tests change the shared history, by adding a
// run and then by raising its version, so they must stay last, as Qt Test runs slots in
// declaration order.
QStringList linha(const QAbstractItemModel* m, int i) {
    QStringList r;
    for (int c = 0; c < m->columnCount(); ++c)
        r << m->index(i, c).data().toString();
    return r;
}

// Reads top to bottom, so one comparison checks both the texts and the order of the rows.
QStringList coluna(const QAbstractItemModel* m, int c) {
    QStringList r;
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, c).data().toString();
    return r;
}

}  // namespace

class HistoricoGuiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::ProgramaDeTeste> programa;
    // Kept because B is put back as it was before run 2: the size and digest expected of run 1 can
    // no longer be taken from the folder.
    std::string bComAchado;  // file B as the first run read it
    // Not owned here. init() points it at the window just opened and cleanup() closes that window,
    // so it is for use inside a test only.
    JanelaHistorico* janela = nullptr;

    // Tables are found by object name; renaming one in the window makes findChild give null here.
    QTableView* tabela(const char* nome) const {
        return janela->findChild<QTableView*>(QString::fromLatin1(nome));
    }
    QString situacao() const {
        return janela->findChild<QLabel*>(QStringLiteral("rotuloSituacao"))->text();
    }

    // Clicks row `i` of the runs, with `teclas` held.
    void clica(int i, Qt::KeyboardModifiers teclas = {}) {
        QTableView* t = tabela("tabelaExecucoes");
        // visualRect answers in viewport coordinates, so the click is sent to the viewport and not
        // to the table.
        const QRect celula = t->visualRect(t->model()->index(i, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, teclas, celula.center());
        QTRY_VERIFY(!janela->lendo());
    }

  private slots:
    // Three runs: 1 finds the UF of Uberaba blank, 2 is approved, 3 is of the first fortnight,
    // whose files are not there.
    void initTestCase() {
        respostasDeTeste();
        programa = std::make_unique<apoio_gui::ProgramaDeTeste>();
        // Both texts have nine characters, so the UF becomes blank without shifting what follows
        // it in the line.
        programa->pasta.altera("B.TXT", "MGUBERABA", "  UBERABA");
        bComAchado = apoio::leArquivo(programa->pasta.origem / "0720321B.TXT");
        // Runs are numbered in the order made here, and the tests count on the numbers 1, 2 and 3.
        QCOMPARE(programa->pasta.valida(2), run::Resultado::ComErros);
        programa->pasta.altera("B.TXT", "  UBERABA", "MGUBERABA");
        QCOMPARE(programa->pasta.valida(2), run::Resultado::Aprovado);
        QCOMPARE(programa->pasta.valida(1), run::Resultado::Recusado);
        QVERIFY(programa->abre());
    }

    // Exactly one window must be open, which also shows that the previous test's window is gone.
    void init() {
        programa->principal->findChild<QAction*>(QStringLiteral("acaoHistorico"))->trigger();
        const auto abertas = apoio_gui::janelasAbertas<JanelaHistorico>(*programa->principal);
        QCOMPARE(abertas.size(), 1);
        janela = abertas[0];
        QCOMPARE(janela->windowTitle(), QStringLiteral("Histórico de Validações"));
        // The runs are still being read when the window appears; the tables can be compared once
        // that ends.
        QTRY_VERIFY(!janela->lendo());
    }

    // The window may outlive the click for a moment, so its end is awaited before the next init()
    // counts windows.
    void cleanup() {
        janela->findChild<QPushButton*>(QStringLiteral("botaoSair"))->click();
        QTRY_VERIFY(apoio_gui::janelasAbertas<JanelaHistorico>(*programa->principal).isEmpty());
    }

    void listaAsValidacoesDaMaisNova() {
        const QAbstractItemModel* m = tabela("tabelaExecucoes")->model();
        // The tester takes a non-const pointer, hence the cast. It checks the model's index,
        // parent and row rules when built and again on its change signals.
        QAbstractItemModelTester tester(const_cast<QAbstractItemModel*>(m));
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(coluna(m, 0), (QStringList{"3", "2", "1"}));
        // The last digit is the fortnight: valida(1) made run 3, shown as 2021-03-1, and valida(2)
        // made the other two.
        QCOMPARE(coluna(m, 1), (QStringList{"2021-03-1", "2021-03-2", "2021-03-2"}));
        QCOMPARE(coluna(m, 3),
                 (QStringList{"Recusada: Copia de Arquivos", "Aprovada", "Com achados"}));
        // Row 2 is run 1, whose one blanked UF counts as one finding.
        QCOMPARE(m->index(2, 4).data().toString(), QStringLiteral("1"));
        // The time differs at each execution, so only its format is checked.
        QVERIFY(QDateTime::fromString(m->index(0, 2).data().toString(),
                                      QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                    .isValid());
    }

    void umaValidacaoMostraSuasLinhasEOsArquivosLidos() {
        clica(2);
        const QAbstractItemModel* linhas = tabela("tabelaLinhas")->model();
        QCOMPARE(linhas->rowCount(), 2);  // the header and the finding
        // The line number between the prefix and the message is left open.
        QVERIFY(linha(linhas, 1).at(1).startsWith(QStringLiteral("(B):L-")));
        QVERIFY(linha(linhas, 1).at(1).endsWith(QStringLiteral("=UF inválido")));
        const QAbstractItemModel* arquivos = tabela("tabelaArquivos")->model();
        QCOMPARE(coluna(arquivos, 0),
                 (QStringList{"0720321A.TXT", "0720321B.TXT", "0720321C.TXT", "0720321D.TXT"}));
        // Size and digest are worked out from the bytes saved in initTestCase(), so a match shows
        // that the history keeps what run 1 read and not the file as it is now.
        QCOMPARE(linha(arquivos, 1),
                 (QStringList{"0720321B.TXT", QString::number(bComAchado.size()),
                              QString::fromStdString(store::sha256Hex(bComAchado))}));
        QVERIFY(situacao().startsWith(QStringLiteral("Validação 1 (2021-03-2, usina 07)")));
        QVERIFY(situacao().contains(QStringLiteral("Com achados, N=1")));
    }

    void duasDaQuinzenaMostramOQueMudou() {
        // Run 2 is clicked first and run 1 added to it, yet the comparison below goes from 1 to 2:
        // the run numbers set its direction, not the clicks.
        clica(1);
        QVERIFY(situacao().contains(QStringLiteral("Ton fornecida ")));
        clica(2, Qt::ControlModifier);
        const QAbstractItemModel* d = tabela("tabelaDiferenca")->model();
        // Run 1's only finding is missing from run 2, which gives one row, corrected, and the
        // totals 1, 0 and 0.
        QCOMPARE(d->rowCount(), 1);
        QCOMPARE(d->index(0, 0).data().toString(), QStringLiteral("Corrigido"));
        QVERIFY(d->index(0, 1).data().toString().endsWith(QStringLiteral("=UF inválido")));
        // Choosing a second run brings the difference tab forward with no click on it.
        QCOMPARE(janela->findChild<QTabWidget*>(QStringLiteral("abasDetalhe"))
                     ->currentWidget()
                     ->objectName(),
                 QStringLiteral("abaDiferenca"));
        QCOMPARE(situacao(), QStringLiteral("Da validação 1 para a 2 (quinzena 2021-03-2): "
                                            "corrigidos 1, novos 0, ainda presentes 0."));
    }

    // At the size it opens with, the runs and the files read show every column whole, with room
    // for a digest of the widest hex digits.
    void abreLargaOBastanteParaSuasColunas() {
        clica(1);  // the approved run
        // A table on a hidden tab may not have its final width, so the files tab is shown and
        // pending layout events are run before measuring.
        janela->findChild<QTabWidget*>(QStringLiteral("abasDetalhe"))->setCurrentIndex(1);
        QCoreApplication::processEvents();
        for (const char* nome : {"tabelaExecucoes", "tabelaArquivos"}) {
            const QTableView* t = tabela(nome);
            // Columns no wider in total than the viewport need no horizontal scrolling.
            QVERIFY2(t->horizontalHeader()->length() <= t->viewport()->width(), nome);
            // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence
            // the cast to the base class.
            for (int c = 0; c < t->model()->columnCount(); ++c)
                QVERIFY2(t->columnWidth(c) >=
                             static_cast<const QAbstractItemView*>(t)->sizeHintForColumn(c),
                         nome);
        }
        const QTableView* arquivos = tabela("tabelaArquivos");
        QCOMPARE(arquivos->model()->rowCount(), 4);
        // Digits may differ in width in a proportional font. A SHA-256 digest has 64 hex digits,
        // so 64 of the widest one is the worst case, whatever digests these files happen to have.
        QChar hex = QLatin1Char('0');
        for (const QChar c : QStringView(u"0123456789abcdef"))
            if (arquivos->fontMetrics().horizontalAdvance(c) >
                arquivos->fontMetrics().horizontalAdvance(hex))
                hex = c;
        QVERIFY(arquivos->viewport()->width() - arquivos->columnWidth(0) -
                    arquivos->columnWidth(1) >=
                apoio_gui::larguraPedida(*arquivos, QString(64, hex)));
    }

    void quinzenasDiferentesNaoSeComparam() {
        // Rows 0 and 1 are runs 3 and 2; the message names the lower number first although 3 was
        // clicked first.
        clica(0);
        clica(1, Qt::ControlModifier);
        QCOMPARE(tabela("tabelaDiferenca")->model()->rowCount(), 0);
        QCOMPARE(situacao(), QStringLiteral("As validações 2 (2021-03-2) e 3 (2021-03-1) não são "
                                            "da mesma quinzena: escolha duas do mesmo período."));
    }

    // Last: it adds a run. Today is in April 2021, whose files are not there.
    void umaValidacaoTerminadaEntraNaListaAberta() {
        // The history window opened by init() stays open behind the validation, and its refresh
        // button is not pressed in this test.
        programa->principal->findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
        const auto validacoes =
            apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal);
        QCOMPARE(validacoes.size(), 1);
        validacoes[0]
            ->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))
            ->setText(QString::fromStdString(programa->pasta.origem.string()));
        validacoes[0]->findChild<QPushButton*>(QStringLiteral("botaoValidar"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!validacoes[0]->emAndamento(), 60000);
        const QAbstractItemModel* m = tabela("tabelaExecucoes")->model();
        // The new row may come after the run has ended, so the count is awaited before row 0 is
        // read.
        QTRY_COMPARE(m->rowCount(), 4);
        // Column 2 holds the time of the run, so the columns on either side of it are compared
        // separately.
        QCOMPARE(linha(m, 0).mid(0, 2), (QStringList{"4", "2021-04-1"}));
        QCOMPARE(linha(m, 0).at(3), QStringLiteral("Recusada: Copia de Arquivos"));
        validacoes[0]->parentWidget()->close();
    }

    // Last again: the history becomes one of a newer program.
    void historicoMaisNovoNaoELido() {
        // The file is changed through a connection of the test's own, closed before the window
        // reads it again.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open((programa->pasta.trabalho / "HISTORICO.db").c_str(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 9", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        janela->findChild<QPushButton*>(QStringLiteral("botaoAtualizar"))->click();
        QTRY_VERIFY(!janela->lendo());
        // A history that is refused empties the list; the runs shown before do not stay on screen.
        QCOMPARE(tabela("tabelaExecucoes")->model()->rowCount(), 0);
        QVERIFY(situacao().startsWith(QStringLiteral("Não foi possível ler o histórico: ")));
        QVERIFY(situacao().contains(QStringLiteral("versão 9")));
    }

    void cleanupTestCase() { programa.reset(); }
};

QTEST_MAIN(HistoricoGuiTest)
#include "HistoricoGuiTest.moc"
