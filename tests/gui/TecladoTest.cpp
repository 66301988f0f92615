// The program used with the keyboard alone: every mnemonic pressed in its window presses that
// window's own control and nothing of the frame; Enter moves on as Tab does in every entry, and
// presses a button; an option group is one Tab stop; windows open and runs end with the focus
// where the user types; the preview's page keys. And the dialogs Qt brings itself, in Portuguese.
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/formularios/UpdateVXDAT900.h"
#include "gui/historico/JanelaHistorico.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/listas/ModeloLista.h"
#include "gui/relatorios/JanelaRelatorio.h"
#include "gui/shell/Aplicacao.h"
#include "gui/shell/JanelaPrincipal.h"
#include "gui/validacao/InteracaoQt.h"
#include "gui/validacao/JanelaProgresso.h"
#include "gui/validacao/PreparaValidacao_new2.h"

using namespace gui;

namespace {

// Opens a window in the program and gives back its content; nullptr for the main window itself
// with no window open.
using Abre = QWidget* (*)(JanelaPrincipal&);

QWidget* nenhuma(JanelaPrincipal&) {
    return nullptr;
}

template <class Janela>
Janela* ultima(const JanelaPrincipal& principal) {
    const QList<Janela*> abertas = apoio_gui::janelasAbertas<Janela>(principal);
    return abertas.isEmpty() ? nullptr : abertas.back();
}

QWidget* validacao(JanelaPrincipal& p) {
    p.abreValidacao();
    return ultima<PreparaValidacao_new2>(p);
}
QWidget* parametros(JanelaPrincipal& p) {
    p.abreParametros();
    return ultima<BrowseVXDAT900>(p);
}
QWidget* listaA(JanelaPrincipal& p) {
    p.findChild<QAction*>(QStringLiteral("acaoArquivoA"))->trigger();
    return ultima<BrowseVXDAT90A>(p);
}
QWidget* listaErros(JanelaPrincipal& p) {
    p.abreListaErros();
    return ultima<BrowseVXDATERR>(p);
}
QWidget* formularioParametros(JanelaPrincipal& p) {
    parametros(p)->findChild<QPushButton*>(QStringLiteral("botaoAlterar"))->click();
    return ultima<UpdateVXDAT900>(p);
}
QWidget* historico(JanelaPrincipal& p) {
    p.abreHistorico();
    return ultima<JanelaHistorico>(p);
}

// A mnemonic and what it must press: a button of the window (or of the frame, with no window
// open), a tab of its sheet ("abasOrdem:1"), or a menu of the frame ("menu:&Arquivo").
struct CasoMnemonico {
    const char* nome;
    Abre abre;
    Qt::Key tecla;
    const char* alvo;
};

const CasoMnemonico casosMnemonicos[] = {
    {"principal: &Parâmetros", nenhuma, Qt::Key_P, "botaoParametros"},
    {"principal: E&rros na Validação, não Sai&r", nenhuma, Qt::Key_R, "botaoErros"},
    {"principal: &Validar Dados", nenhuma, Qt::Key_V, "botaoValidarDados"},
    {"principal: &Arquivo", nenhuma, Qt::Key_A, "menu:&Arquivo"},
    {"principal: Aj&uda", nenhuma, Qt::Key_U, "menu:Aj&uda"},
    {"validação: &Validar, não &Validar Dados", validacao, Qt::Key_V, "botaoValidar"},
    {"validação: &Sair", validacao, Qt::Key_S, "botaoSair"},
    {"validação: &Parâmetros do quadro", validacao, Qt::Key_P, "botaoParametros"},
    {"parâmetros: &Alterar, não &Arquivo", parametros, Qt::Key_A, "botaoAlterar"},
    {"parâmetros: &Excluir", parametros, Qt::Key_E, "botaoExcluir"},
    {"parâmetros: &Fechar", parametros, Qt::Key_F, "botaoSair"},
    {"lista de A: Por Fornece&dor", listaA, Qt::Key_D, "abasOrdem:1"},
    {"lista de A: &Sair", listaA, Qt::Key_S, "botaoSair"},
    {"erros: &Imprimir", listaErros, Qt::Key_I, "botaoImprimir"},
    {"erros: E&rros na Validação do quadro", listaErros, Qt::Key_R, "botaoErros"},
    {"formulário: Cance&lar", formularioParametros, Qt::Key_L, "botaoCancelar"},
    {"formulário: &Gravar", formularioParametros, Qt::Key_G, "botaoGravar"},
    {"histórico: &Atualizar, não &Arquivo", historico, Qt::Key_A, "botaoAtualizar"},
};

QWidget* focoOuJanela(QWidget* janela) {
    QWidget* foco = QApplication::focusWidget();
    return foco ? foco : janela;
}

}  // namespace

class TecladoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::ProgramaDeTeste> programa;

    JanelaPrincipal& principal() { return *programa->principal; }

    bool abrePrograma() {
        if (!programa->abre()) return false;
        QApplication::setActiveWindow(programa->principal.get());
        return QTest::qWaitForWindowActive(programa->principal.get());
    }

    // The frame's buttons and shortcuts, each with a spy on what it does.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> espiaQuadro() {
        std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> espias;
        for (QPushButton* b : principal()
                                  .findChild<QToolBar*>(QStringLiteral("barraBotoes"))
                                  ->findChildren<QPushButton*>())
            espias.emplace_back(b->objectName(),
                                std::make_unique<QSignalSpy>(b, &QAbstractButton::clicked));
        return espias;
    }

  private slots:
    void initTestCase() { carregaTraducoesDoQt(); }
    void init() {
        respostasDeTeste();
        programa = std::make_unique<apoio_gui::ProgramaDeTeste>();
    }
    void cleanup() {
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        programa.reset();
    }

    void mnemonicoPressionaOControleDaPropriaJanela_data() {
        QTest::addColumn<int>("caso");
        for (int i = 0; i < int(std::size(casosMnemonicos)); ++i)
            QTest::newRow(casosMnemonicos[i].nome) << i;
    }
    void mnemonicoPressionaOControleDaPropriaJanela() {
        QFETCH(int, caso);
        const CasoMnemonico& c = casosMnemonicos[caso];
        QVERIFY(abrePrograma());
        QWidget* janela = c.abre(principal());
        if (c.abre != nenhuma) {
            QVERIFY(janela);
            QCOMPARE(principal().area()->activeSubWindow()->widget(), janela);
            // Whatever control has the focus: the buttons of the window included.
            if (auto* sair = janela->findChild<QPushButton*>(QStringLiteral("botaoSair")))
                sair->setFocus();
        }
        const int subjanelas = int(principal().area()->subWindowList().size());

        const QString alvo = QString::fromLatin1(c.alvo);
        std::unique_ptr<QSignalSpy> clicado;
        QTabBar* abas = nullptr;
        if (alvo.startsWith(QStringLiteral("abasOrdem:"))) {
            abas = janela->findChild<QTabBar*>(QStringLiteral("abasOrdem"));
            QVERIFY(abas);
            QCOMPARE(abas->currentIndex(), 0);
        } else if (!alvo.startsWith(QStringLiteral("menu:"))) {
            QWidget* onde = janela && janela->findChild<QPushButton*>(alvo) ? janela : &principal();
            auto* botao = onde->findChild<QPushButton*>(alvo);
            QVERIFY2(botao, c.alvo);
            clicado = std::make_unique<QSignalSpy>(botao, &QAbstractButton::clicked);
        }
        auto quadro = espiaQuadro();

        QTest::keyClick(focoOuJanela(&principal()), c.tecla, Qt::AltModifier);

        if (abas) {
            QCOMPARE(abas->currentIndex(), alvo.section(QLatin1Char(':'), 1).toInt());
        } else if (clicado) {
            QTRY_COMPARE(clicado->count(), 1);
        } else {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QCOMPARE(menu->title(), alvo.section(QLatin1Char(':'), 1));
        }
        // Nothing else: no button of the frame (but the one meant), no menu, and no window
        // opened beyond what the control itself opens.
        for (const auto& [nome, espia] : quadro)
            if (nome != alvo) QVERIFY2(espia->isEmpty(), qPrintable(nome));
        if (!alvo.startsWith(QStringLiteral("menu:")))
            QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QVERIFY(principal().isVisible());
        if (alvo == QLatin1String("botaoValidar"))
            QCOMPARE(apoio_gui::janelasAbertas<PreparaValidacao_new2>(principal()).size(), 1);
        if (abas) QCOMPARE(int(principal().area()->subWindowList().size()), subjanelas);
    }

    // A narrow main window folds its buttons into the row's overflow menu; their letters still
    // open their windows.
    void mnemonicosDosBotoesDobradosContinuam() {
        QVERIFY(abrePrograma());
        principal().resize(220, 400);
        auto* validar = principal().findChild<QPushButton*>(QStringLiteral("botaoValidarDados"));
        QTRY_VERIFY(!validar->isVisible());
        QTest::keyClick(&principal(), Qt::Key_V, Qt::AltModifier);
        QTRY_COMPARE(apoio_gui::janelasAbertas<PreparaValidacao_new2>(principal()).size(), 1);
        QTest::keyClick(focoOuJanela(&principal()), Qt::Key_P, Qt::AltModifier);
        QTRY_COMPARE(apoio_gui::janelasAbertas<BrowseVXDAT900>(principal()).size(), 1);
    }

    // Every kind of entry moves on with Enter; a push button is pressed by it, a list keeps it.
    void enterPassaAdianteEmCadaEntradaEPressionaBotoes() {
        QCOMPARE(programa->pasta.valida(), run::Resultado::Aprovado);
        QVERIFY(abrePrograma());
        auto* j = qobject_cast<PreparaValidacao_new2*>(validacao(principal()));
        QVERIFY(j);
        auto* ano = j->findChild<QSpinBox*>(QStringLiteral("entradaAno"));
        auto* mes = j->findChild<QSpinBox*>(QStringLiteral("entradaMes"));
        auto* qz2 = j->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"));
        auto* origem = j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"));
        auto* botaoOrigem = j->findChild<QAbstractButton*>(QStringLiteral("botaoPastaOrigem"));
        qz2->setChecked(true);
        const std::pair<QWidget*, QWidget*> passos[] = {
            {ano, mes}, {mes, qz2}, {qz2, origem}, {origem, botaoOrigem}};
        for (const auto& [de, para] : passos) {
            de->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), de);
            QTest::keyClick(de, Qt::Key_Return);
            QTRY_COMPARE(QApplication::focusWidget(), para);
        }

        // The filter bar of a list: its code entry and its drop list move on; the list's rows
        // keep Enter; the filter button is pressed by it.
        auto* a = qobject_cast<BrowseVXDAT90A*>(listaA(principal()));
        QVERIFY(a);
        QTRY_COMPARE(QApplication::focusWidget(), a->tabela());  // the list, not its tabs
        auto* codigo = a->findChild<QLineEdit*>(QStringLiteral("filtro0"));
        auto* analisada = a->findChild<QComboBox*>(QStringLiteral("filtro1"));
        codigo->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), codigo);
        codigo->selectAll();
        QTest::keyClicks(codigo, QStringLiteral("101"));
        QTest::keyClick(codigo, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), analisada);
        QCOMPARE(a->modelo().rowCount(), 300);  // typed, not applied
        QTest::keyClick(analisada, Qt::Key_Return);
        auto* filtro = a->findChild<QAbstractButton*>(QStringLiteral("botaoFiltro"));
        QTRY_COMPARE(QApplication::focusWidget(), filtro);
        QTest::keyClick(filtro, Qt::Key_Return);
        QTRY_VERIFY(a->modelo().rowCount() < 300);
        a->tabela()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), a->tabela());
        QTest::keyClick(a->tabela(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a->tabela());
        // Tab leaves the list for its filter bar rather than walking the row's cells.
        QTest::keyClick(a->tabela(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), codigo);
    }

    // Tab goes through a list window as it reads, its buttons left to right.
    void tabSegueAOrdemDaJanela() {
        QVERIFY(abrePrograma());
        QWidget* lista = parametros(principal());
        QTRY_VERIFY(QApplication::focusWidget() &&
                    QApplication::focusWidget()->objectName() == QLatin1String("lista"));
        QStringList ordem;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ordem << QApplication::focusWidget()->objectName();
        }
        QVERIFY(lista->isAncestorOf(QApplication::focusWidget()));
        // "&Incluir" is disabled: the file holds its record.
        QCOMPARE(ordem, (QStringList{"botaoExportar", "botaoAlterar", "botaoExcluir", "botaoSair",
                                     "lista"}));
    }

    // Tab into the option group lands on its checked button, and leaves the group at once.
    void grupoDeOpcoesEhUmaParadaDoTab() {
        QVERIFY(abrePrograma());
        QWidget* j = validacao(principal());
        auto* mes = j->findChild<QSpinBox*>(QStringLiteral("entradaMes"));
        auto* qz1 = j->findChild<QRadioButton*>(QStringLiteral("opcaoQz1"));
        auto* qz2 = j->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"));
        auto* origem = j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"));
        for (QRadioButton* marcada : {qz2, qz1}) {
            marcada->setChecked(true);
            mes->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), mes);
            QTest::keyClick(mes, Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), marcada);
            QTest::keyClick(marcada, Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), origem);
            QTest::keyClick(origem, Qt::Key_Backtab);
            QTRY_COMPARE(QApplication::focusWidget(), marcada);
        }
        // The arrows move the choice inside the group.
        QTest::keyClick(qz1, Qt::Key_Right);
        QTRY_VERIFY(qz2->isChecked());
        QCOMPARE(QApplication::focusWidget(), qz2);
    }

    // The validation window opens ready for the year; after a run that failed the focus is
    // back in it, where a Space presses its own button, never one of the frame's.
    void focoNaValidacaoAoAbrirEDepoisDeUmaFalha() {
        QVERIFY(abrePrograma());
        QTest::keyClick(&principal(), Qt::Key_V, Qt::AltModifier);
        QTRY_VERIFY(ultima<PreparaValidacao_new2>(principal()));
        auto* j = ultima<PreparaValidacao_new2>(principal());
        QTRY_COMPARE(QApplication::focusWidget(), j->findChild<QSpinBox*>("entradaAno"));

        // A source folder without the fortnight's files: the copy fails.
        j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))
            ->setText(QString::fromStdString(programa->pasta.destino.string()));
        auto* validar = j->findChild<QPushButton*>(QStringLiteral("botaoValidar"));
        validar->setFocus();
        apoio_gui::validaEEspera(j);
        QVERIFY(!caixasMostradas().empty());
        QTRY_COMPARE(QApplication::focusWidget(), validar);
        auto quadro = espiaQuadro();
        respostasDeTeste();
        QTest::keyClick(validar, Qt::Key_Space);
        QTRY_VERIFY(!caixasMostradas().empty());  // the run again, with its boxes
        QTRY_VERIFY(!j->emAndamento());
        for (const auto& [nome, espia] : quadro)
            QVERIFY2(espia->isEmpty(), qPrintable(nome));
        QCOMPARE(apoio_gui::janelasAbertas<BrowseVXDAT900>(principal()).size(), 0);
    }

    void mensagemDaExecucaoAnteriorSomeAoValidarDeNovo() {
        QVERIFY(abrePrograma());
        auto* j = qobject_cast<PreparaValidacao_new2*>(validacao(principal()));
        auto* mensagem = j->findChild<QLineEdit*>(QStringLiteral("textoProcesso"));
        j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))
            ->setText(QString::fromStdString(programa->pasta.destino.string()));
        apoio_gui::validaEEspera(j);
        QVERIFY(mensagem->text().startsWith(QStringLiteral("Copiando:")));
        // A run stopped before it copies anything: no step of its own to show.
        j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))->clear();
        apoio_gui::validaEEspera(j);
        QCOMPARE(caixasMostradas().back().texto,
                 std::string("É Obrigatório Informar a Pasta de Origem dos Dados"));
        QCOMPARE(mensagem->text(), QString());
    }

    // Where the progress window first opens, and where it opens after the user moved it.
    void janelaDeProgressoCentradaEDepoisNoSeuLugar() {
        QVERIFY(abrePrograma());
        QWidget* j = validacao(principal());
        InteracaoQt interacao(j, programa->sessao->arquivoIni());
        interacao.abreProgresso();
        QTRY_VERIFY(interacao.janelaProgresso() && interacao.janelaProgresso()->isVisible());
        const QPoint centro = j->mapToGlobal(j->rect().center());
        QVERIFY2((interacao.janelaProgresso()->geometry().center() - centro).manhattanLength() < 20,
                 qPrintable(QStringLiteral("%1,%2")
                                .arg(interacao.janelaProgresso()->geometry().center().x())
                                .arg(centro.x())));
        const QPoint movida = interacao.janelaProgresso()->pos() + QPoint(37, 23);
        interacao.janelaProgresso()->move(movida);
        interacao.fechaProgresso();
        QTRY_VERIFY(!interacao.janelaProgresso());
        interacao.abreProgresso();
        QTRY_VERIFY(interacao.janelaProgresso());
        QCOMPARE(interacao.janelaProgresso()->pos(), movida);
        interacao.fechaProgresso();
    }

    // PgUp/PgDn a page, Ctrl+Home/Ctrl+End the first and the last, whatever has the focus;
    // the page label is never narrower than its widest text.
    void visualizacaoVaiDePaginaEmPaginaPeloTeclado() {
        QVERIFY(abrePrograma());
        reports::Relatorio relatorio;
        relatorio.paginas.resize(390);
        auto* janela = new JanelaRelatorio(*programa->sessao, relatorio, QStringLiteral("Teste"),
                                           QStringLiteral("teste.pdf"));
        principal().abreJanela(janela);
        QWidget* foco = QApplication::focusWidget();
        QVERIFY(foco && janela->isAncestorOf(foco));
        const std::pair<QKeyCombination, int> teclas[] = {
            {Qt::Key_PageDown, 1},   {Qt::Key_PageDown, 2},
            {Qt::Key_PageUp, 1},     {Qt::CTRL | Qt::Key_End, 389},
            {Qt::Key_PageDown, 389}, {Qt::CTRL | Qt::Key_Home, 0},
            {Qt::Key_PageUp, 0}};
        for (const auto& [tecla, pagina] : teclas) {
            QTest::keyClick(QApplication::focusWidget(), tecla.key(), tecla.keyboardModifiers());
            QCOMPARE(janela->pagina(), pagina);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        auto* rotulo = janela->findChild<QLabel*>(QStringLiteral("textoPagina"));
        QCOMPARE(rotulo->text(), QStringLiteral("Página 390 de 390"));
        QVERIFY(rotulo->width() >= rotulo->fontMetrics().horizontalAdvance(rotulo->text()));
        // The whole width of a sheet at 100 %: nothing of the page is cut at the default size.
        janela->defineZoom(reports::Zoom::Zoom100);
        auto* folha = janela->findChild<QWidget*>(QStringLiteral("folhaRelatorio"));
        QTRY_VERIFY(folha->parentWidget()->width() >= folha->width());
    }

    // Qt's own texts, as a Brazilian reads them.
    void dialogosDoQtEmPortugues() {
        QMessageBox caixa;
        caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save);
        QCOMPARE(caixa.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QCOMPARE(caixa.button(QMessageBox::Save)->text(), QStringLiteral("Salvar"));

        QFileDialog pasta(nullptr, QStringLiteral("Pasta Origem dos Dados"));
        pasta.setOption(QFileDialog::DontUseNativeDialog);
        pasta.setFileMode(QFileDialog::Directory);
        QCOMPARE(pasta.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(),
                 QStringLiteral("Procurar em:"));
        QCOMPARE(pasta.labelText(QFileDialog::Accept), QStringLiteral("Es&colher"));
        QCOMPARE(pasta.labelText(QFileDialog::Reject), QStringLiteral("Cancelar"));

        QVERIFY(abrePrograma());
        QMdiSubWindow* sub = principal().abreJanela(new QWidget);
        QStringList sistema;
        for (const QAction* a : sub->systemMenu()->actions())
            if (!a->isSeparator()) sistema << a->text();
        QVERIFY2(sistema.contains(QStringLiteral("&Restaurar")) &&
                     sistema.contains(QStringLiteral("Fe&char")),
                 qPrintable(sistema.join('|')));
    }

    // Qt's print dialog, on the reports' printer, kept for them; with no printer, a box first.
    void configurarAImpressoraAbreODialogoDeImpressao() {
        QVERIFY(abrePrograma());
        QString titulo, ok;
        QPrinter* usada = nullptr;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            titulo = d->windowTitle();
            usada = d->printer();
            if (auto* botoes = d->findChild<QDialogButtonBox*>())
                ok = botoes->button(QDialogButtonBox::Ok)->text();
            d->reject();
        });
        principal().findChild<QAction*>(QStringLiteral("acaoImpressora"))->trigger();
        QCOMPARE(titulo, QStringLiteral("Configuração da impressora"));
        QCOMPARE(ok, QStringLiteral("OK"));
        QCOMPARE(usada, &programa->sessao->impressora());
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
            QCOMPARE(caixasMostradas().size(), std::size_t{1});
            QVERIFY(QString::fromStdString(caixasMostradas()[0].texto).contains("PDF"));
        } else {
            QVERIFY(caixasMostradas().empty());
        }
    }
};

QTEST_MAIN(TecladoTest)
#include "TecladoTest.moc"
