// The validation window driven as a user does: the period and the folders, "&Validar" running
// the whole core on a worker thread while the main window goes on answering, the boxes of each
// outcome, the error list that follows a completed run, and a close that waits for the run.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/listas/ModeloLista.h"
#include "gui/shell/JanelaPrincipal.h"
#include "gui/validacao/JanelaProgresso.h"
#include "gui/validacao/PreparaValidacao_new2.h"
#include "run/ArquivoIni.h"
#include "run/TravaValidacao.h"

using namespace gui;
namespace fs = std::filesystem;

namespace {

// Looks through all the recorded boxes, wherever the wanted one stands in their order. An empty
// `texto` leaves the text out of the comparison, so a test that cares only for the outcome passes
// the title alone.
bool caixaMostrada(const std::string& titulo, const std::string& texto = {}) {
    for (const contexto::Caixa& c : caixasMostradas())
        if (c.titulo == titulo && (texto.empty() || c.texto == texto)) return true;
    return false;
}

QString boxes() {
    QStringList r;
    for (const contexto::Caixa& c : caixasMostradas())
        r << QString::fromStdString(c.titulo + ": " + c.texto);
    return r.join(QStringLiteral(" / "));
}

}  // namespace

// Each test that needs the program opens its own through abrePrograma, reaches the controls by
// object name from `principal`, and lets cleanup drop it. The boxes are recorded for the checks,
// and a test that must act while one is up gives respostasDeTeste a function.
class ValidacaoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::ProgramaDeTeste> programa;

    // Today's date is passed in, so the period and the year limit do not depend on the clock. A
    // test that gives no date runs as on 10/4/2021.
    void abrePrograma(bool comParametros = true, store::DiaMesAno hoje = {10, 4, 2021}) {
        programa = std::make_unique<apoio_gui::ProgramaDeTeste>(comParametros);
        QVERIFY(programa->abre(hoje));
    }

    // Fills in the period as well as the folders: today is in April, yet the month reads 3
    // afterwards. Callers check the pointer before using it.
    PreparaValidacao_new2* abreEPreenche(const fs::path& origem, const fs::path& destino) {
        return apoio_gui::abreValidacaoPreenchida(*programa->principal, origem, destino);
    }

  private slots:
    void init() { respostasDeTeste(); }

    // Qt Test calls this after a failed test too, so no main window is left for the next one.
    // Tests that open no program only reset an empty pointer.
    void cleanup() { programa.reset(); }

    void semParametrosMostraACaixaENaoAbre() {
        abrePrograma(false);
        programa->principal->findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
        QVERIFY(apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).isEmpty());
        // Its OK leads where the data go in.
        QCOMPARE(apoio_gui::janelasAbertas<BrowseVXDAT900>(*programa->principal).size(), 1);
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        const contexto::Caixa& c = caixasMostradas()[0];
        QCOMPARE(c.titulo, std::string("ERROR"));
        QCOMPARE(c.texto, std::string("Vá em Parâmetros e Inclua os Dados"));
        QCOMPARE(c.icone, contexto::Icone::Interrogacao);
    }

    void abreComOsTextosEOPeriodoDeHoje() {
        abrePrograma(true, {10, 4, 2026});
        programa->principal->findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
        programa->principal->findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
        const auto janelas = apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal);
        QVERIFY2(janelas.size() == 2, qPrintable(boxes()));  // the same window may be open twice
        PreparaValidacao_new2* j = janelas[0];
        QCOMPARE(j->windowTitle(), QStringLiteral("Validação dos Dados para a Exportação"));
        auto* ano = j->findChild<QSpinBox*>(QStringLiteral("entradaAno"));
        QCOMPARE(ano->value(), 2026);
        QCOMPARE(ano->minimum(), 2014);
        QCOMPARE(ano->maximum(), 2027);  // the year after today's is still within reach
        QCOMPARE(j->findChild<QSpinBox*>(QStringLiteral("entradaMes"))->value(), 4);
        QVERIFY(j->findChild<QRadioButton*>(QStringLiteral("opcaoQz1"))->isChecked());
        QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("textoUnidade"))->text(),
                 QStringLiteral("USINA EXEMPLO (07)"));
        QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("textoValidaD"))->text(),
                 QStringLiteral("Validar D"));
        QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))->toolTip(),
                 QStringLiteral("Pasta Origem dos Arquivos TXT a serem Validados"));
        QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("entradaPastaDestino"))->toolTip(),
                 QStringLiteral("Pasta Destino do Arquivo ZIP Validado"));
        QCOMPARE(j->findChild<QPushButton*>(QStringLiteral("botaoValidar"))->text(),
                 QStringLiteral("&Validar"));
        QCOMPARE(j->findChild<QPushButton*>(QStringLiteral("botaoSair"))->text(),
                 QStringLiteral("&Sair"));
        QCOMPARE(programa->sessao->NOMEUSINA, std::string("USINA EXEMPLO (07)"));
    }

    // The limit is the year after today's, but not under 2014, the minimum of the year control:
    // 2026 gives 2027, while 2010 would give 2011 and is raised to 2014. Without that floor the
    // maximum could fall below the minimum.
    void faixaDoAno_data() {
        QTest::addColumn<int>("hoje");
        QTest::addColumn<int>("maximo");
        QTest::newRow("2026") << 2026 << 2027;
        QTest::newRow("2025") << 2025 << 2026;
        QTest::newRow("antes da faixa") << 2010 << 2014;
    }
    void faixaDoAno() {
        QFETCH(int, hoje);
        QFETCH(int, maximo);
        QCOMPARE(anoMaximo({1, 1, hoje}), maximo);
    }

    // Folders and period are remembered differently. The folders go to the ini file when the
    // window is left by "&Sair", with no run needed. The period is carried over only once
    // "&Validar" was pressed, even when the run is then refused for want of a folder.
    void periodoEPastasFicamDeUmaAberturaParaAOutra() {
        abrePrograma();
        {
            run::ArquivoIni ini(programa->sessao->arquivoIni());
            // An earlier value is planted so that the check after "&Sair" proves a replacement and
            // not just the filling of a missing entry.
            ini.define("PreparaValidacao_new", "PATH_VALIDA", "C:\\dados\\origem");
            QCOMPARE(ini.grava(), 0);
        }
        PreparaValidacao_new2* j = abreEPreenche("/origem", "/destino");
        QVERIFY(j);
        j->findChild<QPushButton*>(QStringLiteral("botaoSair"))->click();
        QVERIFY(apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).isEmpty());
        run::ArquivoIni ini(programa->sessao->arquivoIni());
        QCOMPARE(ini.carrega(), 0);
        QCOMPARE(ini.valor("PreparaValidacao_new", "PATH_VALIDA").value_or(""),
                 std::string("/origem"));
        QCOMPARE(ini.valor("PreparaValidacao_new", "PATH_DESTINO").value_or(""),
                 std::string("/destino"));

        // Without a run the period on screen is not taken; after "&Validar" it is.
        programa->principal->findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
        // value(0) gives null for an empty list, which the QVERIFY below reports; operator[] would
        // be out of range.
        j = apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).value(0);
        QVERIFY(j);
        QCOMPARE(j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))->text(),
                 QStringLiteral("/origem"));
        j->findChild<QSpinBox*>(QStringLiteral("entradaAno"))->setValue(2019);
        j->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"))->setChecked(true);
        // With no source folder the run stops at the error box, so the window stays open and can
        // be left by "&Sair" with the new period.
        j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))->clear();
        apoio_gui::validaEEspera(j);
        QVERIFY(caixaMostrada("ERRO", "É Obrigatório Informar a Pasta de Origem dos Dados"));
        j->findChild<QPushButton*>(QStringLiteral("botaoSair"))->click();
        programa->principal->findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
        j = apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).value(0);
        QVERIFY(j);
        QCOMPARE(j->findChild<QSpinBox*>(QStringLiteral("entradaAno"))->value(), 2019);
        QVERIFY(j->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"))->isChecked());
    }

    // The observations are made inside the box's function, while the worker waits, and stored in
    // locals. They are checked only after the run, because a failed QVERIFY inside the lambda
    // would leave just the lambda.
    void execucaoAprovadaComAJanelaPrincipalRespondendo() {
        abrePrograma();
        PreparaValidacao_new2* j = abreEPreenche(programa->pasta.origem, programa->pasta.destino);
        QVERIFY(j);

        // The event loop must turn while the stages run: a zero timer counts its turns, and a box
        // of the run (brought to this thread while the worker waits) looks at the count.
        int voltas = 0;
        QTimer contador;
        connect(&contador, &QTimer::timeout, [&] { ++voltas; });
        contador.start(0);
        // Stays at -1 if the approval box never appears, so the later check for more than 0 fails
        // in that case as well as when the loop stood still.
        int voltasNaCaixa = -1;
        bool entradaBloqueada = false;
        bool principalLivre = false;
        respostasDeTeste({}, [&](const contexto::Caixa& c) {
            if (c.titulo != "VALIDAÇÃO APROVADA") return;
            voltasNaCaixa = voltas;
            // No control of the window takes input, and the focus stays with it.
            const QList<QWidget*> controles = j->findChildren<QWidget*>();
            // A control counts as closed to input when it is disabled or takes no focus at all.
            // One enabled control that accepts focus is enough to make this false.
            entradaBloqueada =
                std::none_of(controles.begin(), controles.end(),
                             [](const QWidget* c) {
                                 return c->isEnabled() && c->focusPolicy() != Qt::NoFocus;
                             }) &&
                programa->principal->focusWidget() == j;
            principalLivre = programa->principal->isEnabled();
        });
        apoio_gui::validaEEspera(j);
        contador.stop();

        QVERIFY2(caixaMostrada("VALIDAÇÃO APROVADA",
                               "VALIDAÇÃO BEM SUCEDIDA, E GERADO ARQUIVO COMPACTADO."),
                 qPrintable(boxes()));
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        QVERIFY(voltasNaCaixa > 0);
        QVERIFY(entradaBloqueada);
        QVERIFY(principalLivre);
        QVERIFY(fs::exists(programa->pasta.destino / "0720321.ZIP"));
        QCOMPARE(apoio::conteudoDoZip(programa->pasta.destino / "0720321.ZIP").size(),
                 std::size_t{4});

        // The window closed itself and the error list came up with the header and the summary.
        QTRY_VERIFY(
            apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).isEmpty());
        const auto listas = apoio_gui::janelasAbertas<BrowseVXDATERR>(*programa->principal);
        QCOMPARE(listas.size(), 1);
        // An approved run also leaves rows in the list, 6 for the example files, so an empty list
        // is not the sign of success.
        QCOMPARE(listas[0]->modelo().rowCount(), 6);
        QCOMPARE(listas[0]->modelo().data(listas[0]->modelo().index(0, 0)).toString(),
                 QStringLiteral("1"));
    }

    void execucaoComAchados() {
        abrePrograma();
        // Two blanks take the place of "MG", so the line keeps its length and the later columns
        // stay where they were. Only the UF is wrong, and the run must count exactly 1 difference.
        programa->pasta.altera("B.TXT", "MGUBERABA", "  UBERABA");
        PreparaValidacao_new2* j = abreEPreenche(programa->pasta.origem, programa->pasta.destino);
        QVERIFY(j);
        apoio_gui::validaEEspera(j);
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        const contexto::Caixa& c = caixasMostradas()[0];
        QCOMPARE(c.titulo, std::string("ERRO NA VALIDAÇÃO"));
        QCOMPARE(c.texto, std::string("Foram Dectectadas:|       1 Diferenças!"));
        QCOMPARE(c.icone, contexto::Icone::Pare);
        QVERIFY(!fs::exists(programa->pasta.destino / "0720321.ZIP"));
        QTRY_COMPARE(apoio_gui::janelasAbertas<BrowseVXDATERR>(*programa->principal).size(), 1);
        const ModeloLista& erros =
            apoio_gui::janelasAbertas<BrowseVXDATERR>(*programa->principal)[0]->modelo();
        bool achou = false;
        for (int i = 0; i < erros.rowCount(); ++i)
            achou = achou || erros.data(erros.index(i, 2)).toString().contains("UF inválido");
        QVERIFY(achou);
    }

    // A failed copy differs from a run with findings: the window stays open, no error list
    // appears, and a second run in the same window must succeed.
    void falhaDeCopiaDeixaAJanelaAbertaParaCorrigir() {
        abrePrograma();
        // Only B is taken away. A is still copied, which is why it is later found in the working
        // folder.
        fs::remove(programa->pasta.origem / "0720321B.TXT");
        PreparaValidacao_new2* j = abreEPreenche(programa->pasta.origem, programa->pasta.destino);
        QVERIFY(j);
        apoio_gui::validaEEspera(j);
        QCOMPARE(caixasMostradas().size(), std::size_t{2});
        QCOMPARE(caixasMostradas()[0].titulo, std::string("ERRO DE CÓPIA"));
        QVERIFY(QString::fromStdString(caixasMostradas()[0].texto).contains("0720321B.TXT"));
        QCOMPARE(caixasMostradas()[1].texto, std::string("VALIDAÇÃO FALHOU!|Copia de Arquivos"));
        QCOMPARE(caixasMostradas()[1].icone, contexto::Icone::Pare);
        // Still open, usable, with what the user typed; the copied A stays in the working folder.
        QCOMPARE(apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).size(), 1);
        QVERIFY(j->isEnabled());
        QCOMPARE(j->findChild<QSpinBox*>(QStringLiteral("entradaMes"))->value(), 3);
        QVERIFY(fs::exists(programa->pasta.trabalho / "0720321A.TXT"));
        QVERIFY(apoio_gui::janelasAbertas<BrowseVXDATERR>(*programa->principal).isEmpty());

        // Corrected, the same window runs again from the start.
        fs::copy_file(fs::path(VALIDADOR_EXEMPLOS) / "0720321B.TXT",
                      programa->pasta.origem / "0720321B.TXT");
        respostasDeTeste();
        // The 0720321A.TXT of the first run is still in the working folder, so this also proves
        // that such a leftover does not block a new run.
        apoio_gui::validaEEspera(j);
        QVERIFY2(caixaMostrada("VALIDAÇÃO APROVADA"), qPrintable(boxes()));
    }

    // The lock is taken on the working folder, so holding one here stands for any other run there.
    // The refusal must change nothing: one box, the window still usable, no file copied and no
    // error list.
    void outraValidacaoNaPastaRecusaEAJanelaContinua() {
        abrePrograma();
        PreparaValidacao_new2* j = abreEPreenche(programa->pasta.origem, programa->pasta.destino);
        QVERIFY(j);
        {
            // Another run of the same working folder, from another window or another program.
            const run::TravaValidacao outra(programa->pasta.trabalho);
            // Checked first: without the lock in hand a normal run would follow and the checks
            // below would fail for a misleading reason. The lock is held until the block ends.
            QVERIFY(outra.obtida());
            apoio_gui::validaEEspera(j);
            QCOMPARE(caixasMostradas().size(), std::size_t{1});
            QCOMPARE(caixasMostradas()[0].titulo, std::string(run::tituloValidacaoEmAndamento));
            QCOMPARE(caixasMostradas()[0].texto, std::string(run::textoValidacaoEmAndamento));
            QCOMPARE(caixasMostradas()[0].icone, contexto::Icone::Exclamacao);
            QCOMPARE(apoio_gui::janelasAbertas<PreparaValidacao_new2>(*programa->principal).size(),
                     1);
            QVERIFY(j->isEnabled());
            QVERIFY(!fs::exists(programa->pasta.trabalho / "0720321A.TXT"));
            QVERIFY(apoio_gui::janelasAbertas<BrowseVXDATERR>(*programa->principal).isEmpty());
        }
        // Once the other run is over, the same window runs.
        respostasDeTeste();
        apoio_gui::validaEEspera(j);
        QVERIFY2(caixaMostrada("VALIDAÇÃO APROVADA"), qPrintable(boxes()));
    }

    // The approval box is the moment chosen to ask for the close, since the worker is waiting and
    // the run is surely unfinished. Both windows refuse, but the main window's request is kept and
    // carried out when the run ends.
    void fecharDuranteAExecucaoEsperaOFim() {
        abrePrograma();
        PreparaValidacao_new2* j = abreEPreenche(programa->pasta.origem, programa->pasta.destino);
        QVERIFY(j);
        bool validacaoRecusou = false;
        bool principalRecusou = false;
        // close() returns false when a window refuses. For the validation it is sent to the parent
        // widget, the frame that holds `j`, and not to the content itself.
        respostasDeTeste({}, [&](const contexto::Caixa& c) {
            if (c.titulo != "VALIDAÇÃO APROVADA") return;
            // The run waits for this box: both windows are asked to close meanwhile.
            validacaoRecusou = !j->parentWidget()->close();
            principalRecusou = !programa->principal->close();
        });
        apoio_gui::validaEEspera(j);
        QVERIFY(validacaoRecusou);
        QVERIFY(principalRecusou);
        QVERIFY(caixaMostrada("Validação em Andamento"));
        QVERIFY(fs::exists(programa->pasta.destino / "0720321.ZIP"));
        // Once the run is over the program closes by itself.
        QTRY_VERIFY(!programa->principal->isVisible());
    }

    // Enter moves the focus on: year, then month, then the two options. Both Enter keys are tried,
    // because the main one sends Key_Return and the keypad one Key_Enter.
    void enterPassaAoProximoControle() {
        abrePrograma();
        PreparaValidacao_new2* j = abreEPreenche(programa->pasta.origem, programa->pasta.destino);
        QVERIFY(j);
        // hasFocus() is true only in the active window, and a window opened by a test is not
        // certain to become active by itself.
        QApplication::setActiveWindow(programa->principal.get());
        auto* ano = j->findChild<QSpinBox*>(QStringLiteral("entradaAno"));
        auto* mes = j->findChild<QSpinBox*>(QStringLiteral("entradaMes"));
        ano->setFocus();
        QTRY_VERIFY(ano->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(mes->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_VERIFY(j->findChild<QRadioButton*>(QStringLiteral("opcaoQz1"))->hasFocus() ||
                    j->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"))->hasFocus());
        QVERIFY(caixasMostradas().empty());  // Enter did not start a run
    }

    // The number is cut, not rounded, and padded with blanks to three positions: 45.7 gives "
    // 45%", and 100.0 fills all three.
    void janelaProgressoMostraOPercentualEmTresPosicoes_data() {
        QTest::addColumn<double>("percentual");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << QStringLiteral("  0%");
        QTest::newRow("fração") << 45.7 << QStringLiteral(" 45%");
        QTest::newRow("cem") << 100.0 << QStringLiteral("100%");
    }
    void janelaProgressoMostraOPercentualEmTresPosicoes() {
        QFETCH(double, percentual);
        QFETCH(QString, texto);
        JanelaProgresso p;
        QCOMPARE(p.windowTitle(), QStringLiteral("Validação em Andamento"));
        p.mostraPercentual(percentual);
        QCOMPARE(p.findChild<QLabel*>(QStringLiteral("textoPercentual"))->text(), texto);
        p.show();
        QVERIFY(!p.close());  // no way for the user to cancel it
        p.encerra();
        QVERIFY(!p.isVisible());
    }
};

// The .moc file goes last because it needs the whole class declared above. Qt Test finds the slots
// through it, so a new test only has to be a private slot.
QTEST_MAIN(ValidacaoTest)
#include "ValidacaoTest.moc"
