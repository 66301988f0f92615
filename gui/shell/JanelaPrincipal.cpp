/*
 * Builds the main window's menus and button row and turns each choice into a window or dialog. The
 * lists and the validation, history, season and help windows go through abreJanela, which puts
 * them in area_ and ties their lifetime to their closing; many receive a callback to it so they
 * can open further windows beside themselves. sessao_ is the state they share. Leaving by menu,
 * button or title bar ends in closeEvent, which may refuse and, when a validation is running,
 * leaves fecharAoTerminar_ set for the handler connected in abreValidacao to close the window
 * later.
 */
#include "gui/shell/JanelaPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "gui/auxiliares/JanelaVerificacao.h"
#include "gui/auxiliares/ShowCliente.h"
#include "gui/auxiliares/WinValidarCPF.h"
#include "gui/auxiliares/WindowDebugger.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/LugarJanela.h"
#include "gui/comum/Sessao.h"
#include "gui/diagnostico/JanelaConferencia.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/historico/JanelaHistorico.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/relatorios/ProgressoRelatorio.h"
#include "gui/safra/JanelaSafra.h"
#include "gui/shell/AreaJanelas.h"
#include "gui/shell/Teclado.h"
#include "gui/validacao/PreparaValidacao_new2.h"
#include "run/ArquivoIni.h"
#include "run/PreparaValidacao.h"
#include "run/Versao.h"

namespace gui {

namespace {

// The menu is the connection's context object, so `acao` is no longer called once the menu is
// destroyed. The action is returned for callers that need to adjust it further, as the type D
// entry does.
template <class Funcao>
QAction* item(QMenu* menu, const QString& texto, const QString& nome, const QString& mensagem,
              Funcao&& acao) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(nome);
    a->setStatusTip(mensagem);
    QObject::connect(a, &QAction::triggered, menu, std::forward<Funcao>(acao));
    return a;
}

// A button of the row along the top. Its mnemonic belongs to the main window rather than to the
// button, so it still works when a narrow window folds the button into the row's overflow menu;
// `comMnemonico` false leaves the letter underlined but pressing nothing.
QPushButton* botao(QMainWindow* janela, QToolBar* barra, const QString& texto, const QString& nome,
                   const QString& icone, bool comMnemonico = true) {
    auto* b = new QPushButton(QIcon(icone), texto, barra);
    b->setObjectName(nome);
    b->setIconSize(QSize(24, 24));
    // Tab still reaches the button, but a click does not take the focus away from the control
    // being used in a subwindow.
    b->setFocusPolicy(Qt::TabFocus);
    barra->addWidget(b);
    // QPushButton derives its shortcut from the ampersand in the text: \"&Validar Dados\" gives
    // Alt+V. It is read first and then cleared, because the same key held by both the button and
    // the QShortcut would be ambiguous and press neither. A button without text, such as the
    // printer's, has an empty sequence and gets no shortcut.
    const QKeySequence tecla = b->shortcut();
    b->setShortcut({});
    if (comMnemonico && !tecla.isEmpty()) {
        auto* atalho = new QShortcut(tecla, janela);
        atalho->setObjectName(nome + QStringLiteral("Atalho"));
        QObject::connect(atalho, &QShortcut::activated, b, &QAbstractButton::click);
    }
    return b;
}

}  // namespace

JanelaPrincipal::JanelaPrincipal(Sessao& sessao, QWidget* pai)
    : QMainWindow(pai), sessao_(sessao), area_(new AreaJanelas(this)) {
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Validador dos Dados de Exportação"));
    setWindowIcon(QIcon(QStringLiteral(":/recursos/validador.svg")));
    // Must be set before the title is built from it further down; windows given the session can
    // read it as well.
    sessao_.VERSAO = QString::fromUtf8(run::versaoDoPrograma());

    area_->setObjectName(QStringLiteral("areaJanelas"));
    setCentralWidget(area_);
    instalaTeclado(area_);
    montaMenus();
    montaBotoes();

    auto* pasta = new QLabel(
        QStringLiteral("Pasta de trabalho: ") +
            QDir::toNativeSeparators(QString::fromStdString(sessao_.pastaTrabalho.string())),
        this);
    pasta->setObjectName(QStringLiteral("rotuloPastaTrabalho"));
    rotuloDebug_ = new QLabel(QStringLiteral("Debug Ativado"), this);
    rotuloDebug_->setObjectName(QStringLiteral("rotuloDebug"));
    rotuloDebug_->setVisible(sessao_.debug);
    statusBar()->addPermanentWidget(rotuloDebug_);
    statusBar()->addPermanentWidget(pasta);

    setWindowTitle(
        QStringLiteral("Sistema de Validação dos Dados de Exportação - CONSECANA     (Versão: ") +
        sessao_.VERSAO + QStringLiteral(")"));
    // The default size comes first, so that it cannot overwrite a place applied by acompanhaLugar.
    resize(1024, 700);
    acompanhaLugar(this, sessao_.arquivoIni(), QStringLiteral("Main"));
}

JanelaPrincipal::~JanelaPrincipal() = default;

void JanelaPrincipal::montaMenus() {
    QMenu* arquivo = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    item(arquivo, QStringLiteral("Configurar a im&pressora ..."), QStringLiteral("acaoImpressora"),
         QStringLiteral("Configuração da impressora"), [this] { configuraImpressora(); });
    item(arquivo, QStringLiteral("Verificar Arquivo Compactado..."),
         QStringLiteral("acaoVerificarCompactado"),
         QStringLiteral("Confere um arquivo compactado aprovado com o seu recibo"),
         [this] { verificaArquivoCompactado(); });
    item(arquivo, QStringLiteral("&Histórico de Validações"), QStringLiteral("acaoHistorico"),
         QStringLiteral("As validações feitas nesta pasta e o que mudou entre duas"),
         [this] { abreHistorico(); });
    item(arquivo, QStringLiteral("Acompanhamento da &Safra"), QStringLiteral("acaoSafra"),
         QStringLiteral("As quinzenas aprovadas da safra, fundo a fundo, com gráficos e avisos"),
         [this] { abreSafra(); });
    arquivo->addSeparator();

    QMenu* debug = arquivo->addMenu(QStringLiteral("Debug"));
    debug->setObjectName(QStringLiteral("menuDebug"));
    item(debug, QStringLiteral("Arquivo Tipo &A ( Certificado de Pesagem e Análise )"),
         QStringLiteral("acaoArquivoA"),
         QStringLiteral("Consulta da Exportação do Certificado de Pesagem e Análise"),
         [this] { abreLista<BrowseVXDAT90A>(); });
    item(debug, QStringLiteral("Arquivo Tipo &B ( Cadastro de Fornecedores e Fundo Agrícola )"),
         QStringLiteral("acaoArquivoB"),
         QStringLiteral("Consulta da Exportação do Cadastro de Fornecedores e Fundo Agrícola"),
         [this] { abreLista<BrowseVXDAT90B>(); });
    item(debug, QStringLiteral("Arquivo Tipo &C ( Médias Diárias, Mês e Safra )"),
         QStringLiteral("acaoArquivoC"),
         QStringLiteral("Consulta da Exportação das Médias Diárias, Mês e Safra"),
         [this] { abreLista<BrowseVXDAT90C>(); });
    // The action is created and connected but hidden, so the menu goes from type C straight to the
    // calculated averages.
    item(debug, QStringLiteral("Arquivo Tipo &D ( Finaceiros Só do Tipo 1 / 2 / 4 )"),
         QStringLiteral("acaoArquivoD"),
         QStringLiteral("Consulta da Exportação do Finaceiros Só do Tipo 1 / 2 / 4 )"),
         [this] { abreLista<BrowseVXDAT90D>(); })
        ->setVisible(false);
    item(debug, QStringLiteral("Arquivos Médias Calculadas"),
         QStringLiteral("acaoMediasCalculadas"), {}, [this] { abreLista<BrowseVXDAT9CC>(); });
    item(debug, QStringLiteral("Conferência de Qualidade"), QStringLiteral("acaoConferencia"),
         QStringLiteral("Médias quinzenais declaradas em C ao lado das recalculadas das cargas"),
         [this] { abreConferencia(); });
    item(debug, QStringLiteral("Validar CPF"), QStringLiteral("acaoValidarCPF"), {},
         [this] { abreValidarCPF(); });

    // Not shown in the menu; its key works from anywhere in the program.
    auto* ativarDebug = new QAction(QStringLiteral("Ativar Debug"), this);
    ativarDebug->setObjectName(QStringLiteral("acaoAtivarDebug"));
    ativarDebug->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    ativarDebug->setShortcutContext(Qt::ApplicationShortcut);
    connect(ativarDebug, &QAction::triggered, this, [this] { abreDebug(); });
    // A shortcut works only while its action belongs to a widget. No menu holds this one, so the
    // window itself does; without this line Ctrl+G would do nothing.
    addAction(ativarDebug);

    arquivo->addSeparator();
    item(arquivo, QStringLiteral("Sai&r do Sistema"), QStringLiteral("acaoSair"),
         QStringLiteral("Saida do Sistema"), [this] { close(); });

    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("Aj&uda"));
    ajuda->menuAction()->setStatusTip(QStringLiteral("Ajuda do Windows"));
    item(ajuda, QStringLiteral("&Conteúdo"), QStringLiteral("acaoConteudo"),
         QStringLiteral("Visualizar conteúdos da ajuda"),
         [this] { abreAjuda(JanelaAjuda::Pagina::Conteudo); });
    item(ajuda, QStringLiteral("&Procurar ajuda em..."), QStringLiteral("acaoProcurar"),
         QStringLiteral("Buscar por ajuda em tópico"),
         [this] { abreAjuda(JanelaAjuda::Pagina::Procurar); });
    item(ajuda, QStringLiteral("Como &usar a ajuda"), QStringLiteral("acaoComoUsar"),
         QStringLiteral("Como usar a ajuda do Windows"),
         [this] { abreAjuda(JanelaAjuda::Pagina::ComoUsar); });
    item(ajuda, QStringLiteral("&Sobre,,,,"), QStringLiteral("acaoSobre"), {},
         [this] { abreApresentacao(); });
}

void JanelaPrincipal::montaBotoes() {
    auto* barra = addToolBar(QStringLiteral("Botões"));
    barra->setObjectName(QStringLiteral("barraBotoes"));
    barra->setMovable(false);
    barra->setFloatable(false);
    // QMainWindow's own context menu lists its toolbars and lets the user hide them. Hiding the
    // toggle action and switching that menu off keeps the buttons from disappearing with no
    // visible way to bring them back.
    barra->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    connect(botao(this, barra, QStringLiteral("&Parâmetros"), QStringLiteral("botaoParametros"),
                  QStringLiteral(":/recursos/parametros.svg")),
            &QPushButton::clicked, this, [this] { abreParametros(); });
    connect(botao(this, barra, QStringLiteral("E&rros na Validação"), QStringLiteral("botaoErros"),
                  QStringLiteral(":/recursos/erros.svg")),
            &QPushButton::clicked, this, [this] { abreListaErros(); });
    QPushButton* impressora = botao(this, barra, {}, QStringLiteral("botaoImpressora"),
                                    QStringLiteral(":/recursos/impressora.svg"));
    // This button has an icon and no text, so a screen reader would otherwise have nothing to
    // announce.
    impressora->setAccessibleName(QStringLiteral("Listagem de Fornecedores"));
    connect(impressora, &QPushButton::clicked, this, [this] { abreListagemFornecedores(); });
    connect(botao(this, barra, QStringLiteral("&Validar Dados"),
                  QStringLiteral("botaoValidarDados"), QStringLiteral(":/recursos/validar.svg")),
            &QPushButton::clicked, this, [this] { abreValidacao(); });
    // "E&rros na Validação" and "Sai&r do Sistema" share the letter R, which would then press
    // neither: it opens the error list, which is harmless, and leaving the program stays with
    // this button, its menu item and the window's close.
    QPushButton* sair =
        botao(this, barra, QStringLiteral("Sai&r do Sistema"), QStringLiteral("botaoSairDoSistema"),
              QStringLiteral(":/recursos/sair.svg"), false);
    sair->setToolTip(QStringLiteral("Sair do Sistema"));
    connect(sair, &QPushButton::clicked, this, [this] { close(); });
}

// Takes ownership of `conteudo`: the area wraps it in a subwindow that deletes itself, and the
// content with it, when closed. Callers therefore pass a fresh widget and must not use the pointer
// after the window closes. With an empty `secaoLugar` the window's place is not followed.
QMdiSubWindow* JanelaPrincipal::abreJanela(QWidget* conteudo, const QString& secaoLugar) {
    QMdiSubWindow* sub = area_->addSubWindow(conteudo);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Done before show, so that a place it applies is in force when the window first appears.
    if (!secaoLugar.isEmpty()) acompanhaLugar(sub, sessao_.arquivoIni(), secaoLugar);
    sub->show();
    focaPrimeiroControle(conteudo);
    return sub;
}

// `Lista` needs a constructor taking the session and the opening callback, and a descricao() with
// guardaLugar and nome. The name doubles as the section for the window's place, and is passed only
// when guardaLugar is set. The body lives in this source file, so a new list type has to be opened
// from here.
template <class Lista>
Lista* JanelaPrincipal::abreLista() {
    auto* lista = new Lista(
        sessao_, [this](QWidget* conteudo, const QString& secao) { abreJanela(conteudo, secao); });
    abreJanela(lista, lista->descricao().guardaLugar ? lista->descricao().nome : QString());
    return lista;
}

void JanelaPrincipal::abreParametros() {
    abreLista<BrowseVXDAT900>();
}

void JanelaPrincipal::abreListaErros() {
    abreLista<BrowseVXDATERR>();
}

void JanelaPrincipal::abreListagemFornecedores() {
    LiistarFrnecedores(
        sessao_, [this](QWidget* conteudo, const QString& secao) { abreJanela(conteudo, secao); });
}

void JanelaPrincipal::abreValidacao() {
    bool semParametros = false;
    PreparaValidacao_new2* janela = PreparaValidacao_new2::abre(sessao_, this, &semParametros);
    // "Vá em Parâmetros e Inclua os Dados": its OK takes the user there.
    if (semParametros) abreParametros();
    // No window can come back, whether or not the parameters were the cause, so this test stands
    // apart from the one above.
    if (!janela) return;
    connect(janela, &PreparaValidacao_new2::pedeListaErros, this, [this] { abreListaErros(); });
    connect(janela, &PreparaValidacao_new2::pedeLinha, this, [this](import::LinhaCitada linha) {
        abreLinhaDoArquivo(
            [this](QWidget* conteudo, const QString& secao) { abreJanela(conteudo, secao); },
            sessao_.pastaTrabalho, linha);
    });
    connect(janela, &PreparaValidacao_new2::execucaoTerminada, this, [this] {
        // The zero timer lets the code that emitted the signal return before the window closes.
        // The close then passes through closeEvent again, which asks the validation window
        // emAndamento once more.
        if (fecharAoTerminar_) QTimer::singleShot(0, this, &QWidget::close);
        // The run is in the history now.
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (auto* historico = qobject_cast<JanelaHistorico*>(sub->widget()))
                historico->atualiza();
    });
    // Opened after the connections are made, so no signal sent while it is being shown is missed.
    // No section is given, so its place is not followed.
    abreJanela(janela);
}

void JanelaPrincipal::abreHistorico() {
    // Each call builds another window and none is reused. Several histories can be open together,
    // which is why the end of a validation refreshes all those found in the area.
    abreJanela(new JanelaHistorico(sessao_), QStringLiteral("JanelaHistorico"));
}

void JanelaPrincipal::abreSafra() {
    // Windows the season view opens through the callback become its siblings in the area, not its
    // children, so closing the season view does not close them.
    abreJanela(
        new JanelaSafra(sessao_, [this](QWidget* conteudo,
                                        const QString& secao) { abreJanela(conteudo, secao); }),
        QStringLiteral("JanelaSafra"));
}

void JanelaPrincipal::abreValidarCPF() {
    abreJanela(new WinValidarCPF(sessao_), QStringLiteral("WinValidarCPF"));
}

void JanelaPrincipal::abreDebug() {
    abreJanela(new WindowDebugger(sessao_), QStringLiteral("WindowDebugger"));
    // abreJanela returns once the window is shown, without waiting for it to close, so the label
    // takes the flag as it stands at that moment.
    mostraDebug();
}

void JanelaPrincipal::abreConferencia() {
    // The gui:: prefix is needed: inside the class the plain name finds the member without
    // parameters, and lookup stops there before reaching the free function.
    gui::abreConferencia(
        sessao_, [this](QWidget* conteudo, const QString& secao) { abreJanela(conteudo, secao); });
}

void JanelaPrincipal::mostraDebug() {
    rotuloDebug_->setVisible(sessao_.debug);
}

void JanelaPrincipal::abreApresentacao() {
    // Stands outside the area, with the main window as parent. It is not stored in
    // apresentacaoInicial_, so the event filter that dismisses the start-up presentation leaves
    // this one alone.
    auto* janela = new ShowCliente(sessao_, this);
    janela->show();
    janela->raise();
    janela->activateWindow();
}

void JanelaPrincipal::abreAjuda(JanelaAjuda::Pagina pagina) {
    abreJanela(new JanelaAjuda(pagina));
}

void JanelaPrincipal::verificaArquivoCompactado() {
    // Where the approved archives go, as the validation window last kept it.
    std::string origem, destino;
    run::ArquivoIni ini(sessao_.arquivoIni());
    // Zero means the INI file was read. Otherwise `destino` stays empty and the file dialog starts
    // in the current directory. lePastas fills both folders, though `origem` is not used here.
    if (ini.carrega() == 0) run::lePastas(ini, origem, destino);
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Verificar Arquivo Compactado"), QString::fromStdString(destino),
        QStringLiteral("Arquivos compactados (*.ZIP *.zip);;Todos os arquivos (*)"));
    // An empty name means the user cancelled.
    if (!arquivo.isEmpty()) abreJanela(new JanelaVerificacao(arquivo));
}

void JanelaPrincipal::configuraImpressora() {
    // Without a printer Qt's dialog still offers printing into a PDF file.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        mostraCaixa(this, "Configuração da impressora",
                    "Nenhuma impressora está instalada neste computador.|Os relatórios podem ser "
                    "gravados em PDF: escolha a impressão em arquivo (PDF) a seguir, ou \"Salvar "
                    "PDF\" na visualização do relatório.",
                    contexto::Icone::Exclamacao);
    // The dialog works directly on the session's printer object, so what is accepted here needs no
    // copying back.
    QPrintDialog dialogo(&sessao_.impressora(), this);
    dialogo.setObjectName(QStringLiteral("dialogoImpressora"));
    dialogo.setWindowTitle(QStringLiteral("Configuração da impressora"));
    // setOptions replaces the whole set, which drops the page range and collation choices that Qt
    // offers by default and that belong to a single print job.
    dialogo.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Set-up only: the printer, paper and orientation chosen are kept for the reports, and
    // nothing is printed now.
    if (auto* botoes = dialogo.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = botoes->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    dialogo.exec();
}

void JanelaPrincipal::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Show events can arrive again, for instance after the window was hidden. The flag is raised
    // before the timer runs, so a second event in between cannot create a second presentation.
    if (apresentada_) return;
    apresentada_ = true;
    // After the frame is on screen, so the presentation shows over it.
    QTimer::singleShot(0, this, [this] {
        apresentacaoInicial_ = new ShowCliente(sessao_, this);
        apresentacaoInicial_->show();
        // The filter goes on the application because presses are delivered to the control under
        // the mouse or with the focus, not to this window.
        qApp->installEventFilter(this);
    });
}

// Closes the start-up presentation at the first click or key meant for the main window. The filter
// removes itself at that point, so it acts once and costs nothing afterwards. The event is passed
// on, not consumed: a first click on a button both dismisses the presentation and presses the
// button.
bool JanelaPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    if (tipo == QEvent::MouseButtonPress || tipo == QEvent::KeyPress || tipo == QEvent::Shortcut) {
        auto* w = qobject_cast<QWidget*>(objeto);
        // Subwindows of the area are not top-level, so window() leads from their controls to this
        // window and a press in them counts too. Presses in the presentation or in a dialog have
        // another top-level window and are ignored.
        if (w && w->window() == this) {
            qApp->removeEventFilter(this);
            if (apresentacaoInicial_) apresentacaoInicial_->fecha();
        }
    }
    return QMainWindow::eventFilter(objeto, evento);
}

// Suppose the user closes the program during a validation. If the validation window stays open,
// the event is ignored, fecharAoTerminar_ is set and the notice is shown. When execucaoTerminada
// arrives, the handler from abreValidacao calls close, and this runs again from the top. If every
// subwindow now goes, the event is accepted; if another form refuses, the program stays open.
void JanelaPrincipal::closeEvent(QCloseEvent* evento) {
    area_->closeAllSubWindows();
    // A subwindow with WA_DeleteOnClose, which abreJanela sets, leaves the area's list as soon as
    // it accepts the close. What is still listed has therefore refused; without that attribute
    // closed windows could linger here and block the exit.
    if (!area_->subWindowList().isEmpty()) {
        evento->ignore();
        // A form the user kept open stays, and so does the program. A validation run cannot
        // stop: the program goes when it ends.
        bool validando = false;
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (auto* v = qobject_cast<PreparaValidacao_new2*>(sub->widget()))
                validando = validando || v->emAndamento();
        // The flag also keeps the notice to one showing: further attempts to close during the run
        // are ignored silently.
        if (validando && !fecharAoTerminar_) {
            fecharAoTerminar_ = true;
            mostraCaixa(this, "Validação em Andamento",
                        "Há uma validação em andamento.|O programa será encerrado assim que ela "
                        "terminar.",
                        contexto::Icone::Exclamacao);
        }
        return;
    }
    // Closing by the title bar involves no press inside the window, so the filter and the start-up
    // presentation may both still be in place.
    qApp->removeEventFilter(this);
    if (apresentacaoInicial_) apresentacaoInicial_->fecha();
    evento->accept();
}

}  // namespace gui
