// The main window as the user meets it: start-up with a missing or empty settings file, the
// caption, the menus and their message lines, the five buttons, the presentation window that goes
// at the first action, the debug key, window places kept in "Zentra.INI", and the choice of the
// working directory.
#include <sys/stat.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "ApoioGui.h"
#include "gui/auxiliares/ShowCliente.h"
#include "gui/auxiliares/WinValidarCPF.h"
#include "gui/auxiliares/WindowDebugger.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/formularios/UpdateVXDAT900.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/relatorios/JanelaRelatorio.h"
#include "gui/relatorios/ProgressoRelatorio.h"
#include "gui/shell/Aplicacao.h"
#include "gui/shell/JanelaPrincipal.h"
#include "run/ArquivoIni.h"

using namespace gui;
namespace fs = std::filesystem;

namespace {

// Separators become "-", so an exact comparison also fixes where the groups part. A submenu adds
// just its own title, and hidden actions are listed like the others, because QMenu::actions() does
// not look at visibility.
QStringList textosDe(const QMenu* menu) {
    QStringList r;
    for (const QAction* a : menu->actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

}  // namespace

// The fixture is made in init() but opened by the tests themselves, so a test can first put files
// in the working folder, or leave the window unopened as pastaDeTrabalho() does.
class JanelaPrincipalTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::ProgramaDeTeste> programa;

    // May be called a second time after principal.reset(): it then opens a new main window over
    // the same folder and settings file, which the last part of
    // lugarDasJanelasGuardadoERestaurado() relies on.
    void abrePrograma() { QVERIFY(programa->abre()); }

    // The search by object name goes through all descendants, so an action is found whether its
    // item is shown or hidden. An unknown name gives null.
    QAction* acao(const char* nome) const {
        return programa->principal->findChild<QAction*>(QString::fromLatin1(nome));
    }
    // The search stays inside the toolbar, so a button of the same name in an open child window
    // cannot be taken for it.
    QPushButton* botao(const char* nome) const {
        return programa->principal->findChild<QToolBar*>(QStringLiteral("barraBotoes"))
            ->findChild<QPushButton*>(QString::fromLatin1(nome));
    }
    // Cast to int so that QCOMPARE can set it against plain int literals.
    template <class Janela>
    int abertas() const {
        return static_cast<int>(apoio_gui::janelasAbertas<Janela>(*programa->principal).size());
    }
    // Loads the file from disk at each call, so it tells what was really written, not what the
    // session holds in memory. The two marker texts let a failed comparison show whether the file
    // could not be loaded or the key was missing.
    QString secaoMain(const char* chave) const {
        run::ArquivoIni ini(programa->sessao->arquivoIni());
        if (ini.carrega() != 0) return QStringLiteral("<ilegível>");
        return QString::fromStdString(ini.valor("Main", chave).value_or("<nada>"));
    }

  private slots:
    void init() {
        // Set before the program is made, so the test answers are in place when a test opens it.
        respostasDeTeste();
        programa = std::make_unique<apoio_gui::ProgramaDeTeste>();
    }
    // Qt Test runs this after a failed test too, so no window lives on into the next one.
    void cleanup() { programa.reset(); }

    void arquivoDeConfiguracaoAusenteOuVazio_data() {
        QTest::addColumn<bool>("vazio");
        QTest::newRow("ausente") << false;
        QTest::newRow("vazio") << true;
    }
    void arquivoDeConfiguracaoAusenteOuVazio() {
        QFETCH(bool, vazio);
        // Has to come before the program opens, or start-up would find no file in both rows. The
        // folder itself is already there, made with the fixture.
        if (vazio) apoio::escreveArquivo(programa->pasta.trabalho / "Zentra.INI", "");
        abrePrograma();
        QCOMPARE(programa->principal->windowTitle(),
                 QStringLiteral("Sistema de Validação dos Dados de Exportação - CONSECANA     "
                                "(Versão: 2.16)"));
        QCOMPARE(programa->sessao->VERSAO, QStringLiteral("2.16"));
        QCOMPARE(programa->principal->size(), QSize(1024, 700));  // its own default place
        QVERIFY(caixasMostradas().empty());
        // The working folder is in the status bar.
        const auto* rotulo =
            programa->principal->findChild<QLabel*>(QStringLiteral("rotuloPastaTrabalho"));
        QVERIFY(rotulo->text().contains(QString::fromStdString(programa->pasta.trabalho.string())));
        QVERIFY(rotulo->isVisible());
        // The file comes into being when the window first saves its place.
        QVERIFY(programa->principal->close());
        // Closing writes back the same 1024 x 700 that start-up fell back on, whether the file was
        // missing or empty. Had close() written nothing, the first row would read "<ilegível>" and
        // the second "<nada>".
        QCOMPARE(secaoMain("Maximize"), QStringLiteral("No"));
        QCOMPARE(secaoMain("Width"), QStringLiteral("1024"));
        QCOMPARE(secaoMain("Height"), QStringLiteral("700"));
    }

    void menusComSeusItensEMensagens() {
        abrePrograma();
        QStringList titulos;
        for (const QAction* a : programa->principal->menuBar()->actions())
            titulos << a->text();
        QCOMPARE(titulos, (QStringList{"&Arquivo", "Aj&uda"}));

        const QMenu* arquivo = programa->principal->menuBar()->actions()[0]->menu();
        QCOMPARE(textosDe(arquivo),
                 (QStringList{"Configurar a im&pressora ...", "Verificar Arquivo Compactado...",
                              "&Histórico de Validações", "Acompanhamento da &Safra", "-", "Debug",
                              "-", "Sai&r do Sistema"}));
        // Position 5 counts the separator too: four items at 0 to 3, "-" at 4, then "Debug". The
        // comparison above has just fixed that order, so the index holds here.
        const QMenu* debug = arquivo->actions()[5]->menu();
        QCOMPARE(
            textosDe(debug),
            (QStringList{"Arquivo Tipo &A ( Certificado de Pesagem e Análise )",
                         "Arquivo Tipo &B ( Cadastro de Fornecedores e Fundo Agrícola )",
                         "Arquivo Tipo &C ( Médias Diárias, Mês e Safra )",
                         "Arquivo Tipo &D ( Finaceiros Só do Tipo 1 / 2 / 4 )",
                         "Arquivos Médias Calculadas", "Conferência de Qualidade", "Validar CPF"}));
        QVERIFY(!debug->actions()[3]->isVisible());  // file D stays hidden
        acao("acaoArquivoA")->trigger();
        acao("acaoArquivoD")->trigger();  // hidden, but it still opens its window when chosen
        acao("acaoMediasCalculadas")->trigger();
        // Counted without waiting: the list windows must be open by the time trigger() returns.
        QCOMPARE(abertas<BrowseVXDAT90A>(), 1);
        QCOMPARE(abertas<BrowseVXDAT90D>(), 1);
        QCOMPARE(abertas<BrowseVXDAT9CC>(), 1);
        // A contrast to the hidden item D. The menu is not open at this point; isVisible() of an
        // action reports the action's own setting, not whether it is on the screen.
        QVERIFY(debug->actions()[0]->isVisible());
        const QMenu* ajuda = programa->principal->menuBar()->actions()[1]->menu();
        QCOMPARE(textosDe(ajuda), (QStringList{"&Conteúdo", "&Procurar ajuda em...",
                                               "Como &usar a ajuda", "&Sobre,,,,"}));
        // The title in the menu bar is an action as well, with a message line of its own.
        QCOMPARE(programa->principal->menuBar()->actions()[1]->statusTip(),
                 QStringLiteral("Ajuda do Windows"));

        // Object names beside their message lines. The texts are compared exactly, odd brackets
        // included, so a new wording in the program needs the same change here.
        const std::pair<const char*, const char*> mensagens[] = {
            {"acaoImpressora", "Configuração da impressora"},
            {"acaoVerificarCompactado", "Confere um arquivo compactado aprovado com o seu recibo"},
            {"acaoHistorico", "As validações feitas nesta pasta e o que mudou entre duas"},
            {"acaoArquivoA", "Consulta da Exportação do Certificado de Pesagem e Análise"},
            {"acaoArquivoB", "Consulta da Exportação do Cadastro de Fornecedores e Fundo Agrícola"},
            {"acaoArquivoC", "Consulta da Exportação das Médias Diárias, Mês e Safra"},
            {"acaoArquivoD", "Consulta da Exportação do Finaceiros Só do Tipo 1 / 2 / 4 )"},
            {"acaoConferencia",
             "Médias quinzenais declaradas em C ao lado das recalculadas das cargas"},
            {"acaoSair", "Saida do Sistema"},
            {"acaoConteudo", "Visualizar conteúdos da ajuda"},
            {"acaoProcurar", "Buscar por ajuda em tópico"},
            {"acaoComoUsar", "Como usar a ajuda do Windows"},
        };
        for (const auto& [nome, mensagem] : mensagens) {
            // Comes first because the next lines dereference the action; the name as message tells
            // which pass of the loop failed.
            QVERIFY2(acao(nome), nome);
            QCOMPARE(acao(nome)->statusTip(), QString::fromUtf8(mensagem));
            // The message line shows it while the item is under the pointer.
            acao(nome)->showStatusText(programa->principal.get());
            // The status tip event is delivered inside the call, so the message can be read at
            // once; each pass replaces the message of the one before.
            QCOMPARE(programa->principal->statusBar()->currentMessage(),
                     QString::fromUtf8(mensagem));
        }
    }

    void cincoBotoesDaEsquerdaParaADireita() {
        abrePrograma();
        QStringList nomes, textos, dicas;
        for (const QPushButton* b :
             programa->principal->findChild<QToolBar*>(QStringLiteral("barraBotoes"))
                 ->findChildren<QPushButton*>()) {
            nomes << b->objectName();
            textos << b->text();
            dicas << b->toolTip();
            // The printer button has neither text nor tooltip, so its icon is all the user has to
            // know it by.
            QVERIFY2(!b->icon().isNull(), qPrintable(b->objectName()));
        }
        QCOMPARE(nomes, (QStringList{"botaoParametros", "botaoErros", "botaoImpressora",
                                     "botaoValidarDados", "botaoSairDoSistema"}));
        QCOMPARE(textos, (QStringList{"&Parâmetros", "E&rros na Validação", "", "&Validar Dados",
                                      "Sai&r do Sistema"}));
        QCOMPARE(dicas, (QStringList{"", "", "", "", "Sair do Sistema"}));
        // findChildren() follows the order of the child objects, which need not be the order on
        // screen; the x positions settle that for the first three buttons.
        QVERIFY(botao("botaoParametros")->x() < botao("botaoErros")->x());
        QVERIFY(botao("botaoErros")->x() < botao("botaoImpressora")->x());

        // The supplier list builds its pages beside the other windows, then shows them.
        botao("botaoImpressora")->click();
        // Both waits keep the event loop turning while the pages are built: first the report
        // window has to appear, then the progress window has to be gone.
        QTRY_COMPARE(abertas<JanelaRelatorio>(), 1);
        QTRY_COMPARE(abertas<ProgressoRelatorio>(), 0);
        QVERIFY(caixasMostradas().empty());
        botao("botaoParametros")->click();
        QCOMPARE(abertas<BrowseVXDAT900>(), 1);
        botao("botaoErros")->click();
        QCOMPARE(abertas<BrowseVXDATERR>(), 1);
        // Kept for last, since it closes the main window. The fixture still owns the closed
        // window, so its visibility can be asked safely.
        botao("botaoSairDoSistema")->click();
        QVERIFY(!programa->principal->isVisible());
    }

    void apresentacaoFechaNaPrimeiraAcao() {
        abrePrograma();
        // Waited for, as the presentation may come up after abre() has returned, once events are
        // handled.
        QTRY_VERIFY(programa->principal->apresentacao() != nullptr);
        // A QPointer turns null when its object is destroyed, so the wait below proves that the
        // presentation was deleted and not merely hidden.
        QPointer<ShowCliente> apresentacao = programa->principal->apresentacao();
        QVERIFY(apresentacao->isVisible());
        // Sends real press and release events, as a user's first action would, where click() would
        // just call the button's slot.
        QTest::mouseClick(botao("botaoValidarDados"), Qt::LeftButton);
        QTRY_VERIFY(!apresentacao);
        // "&Sobre,,,," shows it again.
        acao("acaoSobre")->trigger();
        // Looked up afresh, because the first presentation no longer exists and this is another
        // object.
        QTRY_VERIFY(programa->principal->findChild<ShowCliente*>() != nullptr);
    }

    void ctrlGAtivaODebugAteOFim() {
        abrePrograma();
        const auto* rotulo = programa->principal->findChild<QLabel*>(QStringLiteral("rotuloDebug"));
        QVERIFY(!rotulo->isVisible());
        QVERIFY(!programa->sessao->debug);
        QCOMPARE(acao("acaoAtivarDebug")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QVERIFY(!programa->principal->menuBar()->actions()[0]->menu()->actions().contains(
            acao("acaoAtivarDebug")));  // not shown in the menu
        // A window shortcut fires just in the active window; without this the key could be sent
        // and no action would answer it.
        QApplication::setActiveWindow(programa->principal.get());
        QTest::keyClick(programa->principal.get(), Qt::Key_G, Qt::ControlModifier);
        QTRY_COMPARE(abertas<WindowDebugger>(), 1);
        QVERIFY(programa->sessao->debug);
        QCOMPARE(rotulo->text(), QStringLiteral("Debug Ativado"));
        QVERIFY(rotulo->isVisible());
        // This closes the debugger window with the rest, yet the label stays: debug mode is not
        // tied to the life of that window.
        programa->principal->area()->closeAllSubWindows();
        QVERIFY(rotulo->isVisible());
    }

    // The steps share one settings file and each starts from the place the one before left in it,
    // so they cannot be reordered or split without setting that place again.
    void lugarDasJanelasGuardadoERestaurado() {
        abrePrograma();
        acao("acaoValidarCPF")->trigger();
        QCOMPARE(abertas<WinValidarCPF>(), 1);
        // subWindowList() goes by order of creation unless told otherwise, so last() is the window
        // just opened.
        QMdiSubWindow* sub = programa->principal->area()->subWindowList().last();
        sub->setGeometry(40, 30, 320, 150);
        // Closing is what saves the place, so the geometry is set before it and the file is read
        // after it.
        sub->close();
        {
            run::ArquivoIni ini(programa->sessao->arquivoIni());
            QCOMPARE(ini.carrega(), 0);
            // value_or("") turns a missing key into a failed comparison instead of an exception.
            QCOMPARE(ini.valor("WinValidarCPF", "XPos").value_or(""), std::string("40"));
            QCOMPARE(ini.valor("WinValidarCPF", "YPos").value_or(""), std::string("30"));
            QCOMPARE(ini.valor("WinValidarCPF", "Width").value_or(""), std::string("320"));
            QCOMPARE(ini.valor("WinValidarCPF", "Height").value_or(""), std::string("150"));
            QCOMPARE(ini.valor("WinValidarCPF", "Maximize").value_or(""), std::string("No"));
        }
        acao("acaoValidarCPF")->trigger();
        QCOMPARE(programa->principal->area()->subWindowList().last()->geometry(),
                 QRect(40, 30, 320, 150));

        // Closed where it opened, it leaves the settings file alone (a rewrite is a new file).
        const auto arquivoDoIni = [&] {
            // The inode number shows a rewrite even when the new contents are the same, which
            // comparing the text would miss.
            struct stat s {};
            ::stat(programa->sessao->arquivoIni().c_str(), &s);
            return s.st_ino;
        };
        // Taken with the window already open, so the comparison covers the closing alone.
        const auto antes = arquivoDoIni();
        programa->principal->area()->subWindowList().last()->close();
        QCOMPARE(arquivoDoIni(), antes);
        acao("acaoValidarCPF")->trigger();

        // Maximised: the normal place is kept beside "Yes", and both come back.
        programa->principal->area()->subWindowList().last()->showMaximized();
        programa->principal->area()->subWindowList().last()->close();
        acao("acaoValidarCPF")->trigger();
        QMdiSubWindow* maximizada = programa->principal->area()->subWindowList().last();
        QTRY_VERIFY(maximizada->isMaximized());
        // Going back to normal size must give the old rectangle. If closing had saved the
        // maximised size as the normal one, it would show here.
        maximizada->showNormal();
        QCOMPARE(maximizada->geometry(), QRect(40, 30, 320, 150));
        maximizada->close();

        // A place off the area is not taken: the window opens where the area puts it.
        {
            // Edited while no such window is open, since closing one could write its own place
            // over these values. The width stays 320, so the right edge lies near -4680, wholly
            // off the area.
            run::ArquivoIni ini(programa->sessao->arquivoIni());
            QCOMPARE(ini.carrega(), 0);
            ini.define("WinValidarCPF", "XPos", "-5000");
            ini.define("WinValidarCPF", "YPos", "9000");
            QCOMPARE(ini.grava(), 0);
        }
        acao("acaoValidarCPF")->trigger();
        const QRect lugar = programa->principal->area()->subWindowList().last()->geometry();
        // Some overlap with the visible part is enough: the exact spot is left to the area.
        QVERIFY(programa->principal->area()->viewport()->rect().intersects(lugar));

        // The main window's own place, from section "Main".
        programa->principal.reset();
        {
            // The main window is already destroyed, so nothing it might save can overwrite these
            // values.
            run::ArquivoIni ini(programa->sessao->arquivoIni());
            QCOMPARE(ini.carrega(), 0);
            ini.define("Main", "XPos", "20");
            ini.define("Main", "YPos", "10");
            ini.define("Main", "Width", "800");
            ini.define("Main", "Height", "600");
            QCOMPARE(ini.grava(), 0);
        }
        abrePrograma();
        // 800 x 600 differs from the default 1024 x 700, so this size can only come from the file.
        // The position is not compared.
        QCOMPARE(programa->principal->size(), QSize(800, 600));
    }

    void formularioAlteradoSeguraOFechamentoSemFalarDeValidacao() {
        abrePrograma();
        botao("botaoParametros")->click();
        // value(0) gives null for an empty list, so the check below fails the test instead of the
        // program crashing.
        auto* lista = apoio_gui::janelasAbertas<BrowseVXDAT900>(*programa->principal).value(0);
        QVERIFY(lista);
        lista->selecionaLinha(0);
        lista->findChild<QPushButton*>(QStringLiteral("botaoAlterar"))->click();
        auto* form = apoio_gui::janelasAbertas<UpdateVXDAT900>(*programa->principal).value(0);
        QVERIFY(form);
        auto* unidade = form->findChild<QLineEdit*>(QStringLiteral("entradaUnidade"));
        QVERIFY(unidade);
        // Makes the form differ from the record it loaded, which is what leads the closing to ask.
        unidade->setText(QStringLiteral("OUTRA USINA"));

        // Set just before the close, so that Cancel answers the form's question. close() then
        // returns false and the form stays open with its edit.
        respostasDeTeste({contexto::Resposta::Cancelar});
        QVERIFY(!programa->principal->close());
        // Exactly one box, and it is the form's own: a further question about validation would
        // make two.
        QCOMPARE(caixasMostradas().size(), std::size_t{1});
        QCOMPARE(caixasMostradas()[0].titulo, std::string("Gravar Registro"));
        QCOMPARE(apoio_gui::janelasAbertas<UpdateVXDAT900>(*programa->principal).size(), 1);
    }

    void pastaDeTrabalho_data() {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<bool>("aceita");
        // Tells two refusals apart: a missing folder is an error but not one of usage, while an
        // unknown option or a loose argument is both.
        QTest::addColumn<bool>("uso");
        QTest::newRow("sem argumentos") << QStringList{"validador"} << true << false;
        QTest::newRow("pasta existente")
            << QStringList{"validador", "--pasta-trabalho", "EXISTE"} << true << false;
        QTest::newRow("pasta ausente")
            << QStringList{"validador", "--pasta-trabalho", "EXISTE/nao-ha"} << false << false;
        QTest::newRow("opção desconhecida")
            << QStringList{"validador", "--cor", "azul"} << false << true;
        QTest::newRow("argumento solto") << QStringList{"validador", "x"} << false << true;
    }
    void pastaDeTrabalho() {
        QFETCH(QStringList, argumentos);
        QFETCH(bool, aceita);
        QFETCH(bool, uso);
        // Sends the standard locations to test folders, so the row without arguments leaves the
        // user's real data folder alone.
        QStandardPaths::setTestModeEnabled(true);
        QTemporaryDir raiz;
        // The rows are built before the temporary folder exists, so they carry a mark for it.
        // "EXISTE/nao-ha" becomes a path below the new folder that nobody has created.
        argumentos.replaceInStrings(QStringLiteral("EXISTE"), raiz.path());
        QString erro;
        bool erroDeUso = false;
        const auto pastaEscolhida = gui::pastaDeTrabalho(argumentos, &erro, &erroDeUso);
        QCOMPARE(pastaEscolhida.has_value(), aceita);
        QCOMPARE(erroDeUso, uso);
        // An error text comes exactly when no folder is returned, never beside one.
        QCOMPARE(erro.isEmpty(), aceita);
        // Leaves before the empty optional would be dereferenced.
        if (!aceita) return;
        QVERIFY(fs::is_directory(*pastaEscolhida));
        // One argument is the program's name alone, so no folder was asked for.
        if (argumentos.size() == 1) {
            // Its own folder in the user's data, never the folder it was started in.
            QCOMPARE(QString::fromStdString(pastaEscolhida->string()),
                     QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
            QVERIFY(*pastaEscolhida != fs::current_path());
        } else {
            QCOMPARE(QString::fromStdString(pastaEscolhida->string()), raiz.path());
        }
    }
};

// Supplies a main() with the QApplication that widgets need. The .moc include belongs here because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(JanelaPrincipalTest)
#include "JanelaPrincipalTest.moc"
