// validador-telas PASTA: renders every window of the desktop program, as a user first sees it, into
// PNG files in PASTA (the pictures of the manual and of the README). Run it on the offscreen
// platform; scripts/screenshots does.
//
// Works in a temporary working directory with the example mill and fortnight; the boxes a window
// would show are answered at once and not drawn.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdio>

#include "ApoioGui.h"
#include "gui/auxiliares/JanelaVerificacao.h"
#include "gui/auxiliares/ShowCliente.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/diagnostico/JanelaConferencia.h"
#include "gui/diagnostico/JanelaDiasFundo.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/formularios/UpdateVXDAT900.h"
#include "gui/formularios/UpdateVXDAT9CC.h"
#include "gui/historico/JanelaHistorico.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/relatorios/JanelaRelatorio.h"
#include "gui/shell/Aplicacao.h"
#include "gui/shell/AreaJanelas.h"
#include "gui/shell/JanelaPrincipal.h"
#include "gui/validacao/JanelaProgresso.h"
#include "gui/validacao/PreparaValidacao_new2.h"
#include "import/Layouts.h"

namespace {

using namespace gui;

QDir saida;

void grava(QWidget* w, const char* nome) {
    QApplication::processEvents();
    const QString arquivo = saida.filePath(QString::fromLatin1(nome) + ".png");
    if (!w->grab().save(arquivo)) {
        std::fprintf(stderr, "não foi possível gravar %s\n", qPrintable(arquivo));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(arquivo));
}

template <class Janela>
Janela* ultima(const JanelaPrincipal& principal) {
    Janela* r = nullptr;
    for (QMdiSubWindow* sub : principal.area()->subWindowList())
        if (auto* j = qobject_cast<Janela*>(sub->widget())) r = j;
    return r;
}

// A subwindow alone, with its frame; a list once its totals are in.
void gravaSubjanela(QWidget* conteudo, const char* nome) {
    if (auto* lista = qobject_cast<JanelaLista*>(conteudo))
        if (!QTest::qWaitFor([lista] { return !lista->somando(); }, 30000)) std::exit(1);
    grava(conteudo->parentWidget(), nome);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Uso: validador-telas PASTA\n", stderr);
        return 3;
    }
    // As the program starts: Qt's own texts in Portuguese.
    carregaTraducoesDoQt();
    saida = QDir(QString::fromLocal8Bit(argv[1]));
    if (!saida.mkpath(QStringLiteral("."))) return 1;
    respostasDeTeste();

    apoio_gui::PastaExemplo pasta;
    pasta.altera("B.TXT", "MGUBERABA", "  UBERABA");
    // For the quality conference, file C declares fund 101's fortnight ATR and one of its days'
    // Brix off, and fund 201's fortnight Brix: the run still approves, as it compares tonnes.
    pasta.altera("C.TXT", "01.04691.0000138.2839", "01.04691.0000138.2939");
    pasta.altera("C.TXT", "000001011300320210000207.0910000207.091000040000419.29",
                 "000001011300320210000207.0910000207.091000040000419.39");
    pasta.altera("C.TXT", "000002012310320210000907.7140000907.714000280002820.85",
                 "000002012310320210000907.7140000907.714000280002820.95");
    Sessao sessao(pasta.trabalho);
    sessao.hoje = [] { return store::DiaMesAno{10, 4, 2021}; };
    JanelaPrincipal principal(sessao);
    principal.resize(1100, 720);
    // The temporary folder's name means nothing to a reader: show where the program works when
    // it is started with no folder.
    principal.findChild<QLabel*>(QStringLiteral("rotuloPastaTrabalho"))
        ->setText(QStringLiteral("Pasta de trabalho: /home/usuario/.local/share/validador"));
    principal.show();
    if (!QTest::qWaitForWindowExposed(&principal)) return 1;
    const auto* area = qobject_cast<AreaJanelas*>(principal.area());
    if (!QTest::qWaitFor([area] { return area->fundoPronto(); }, 30000)) return 1;
    QApplication::processEvents();

    if (ShowCliente* sobre = principal.apresentacao()) {
        sobre->show();
        grava(sobre, "sobre");
        sobre->fecha();
    }
    grava(&principal, "janela-principal");

    principal.findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
    auto* validacao = ultima<PreparaValidacao_new2>(principal);
    validacao->findChild<QSpinBox*>(QStringLiteral("entradaMes"))->setValue(3);
    validacao->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"))->setChecked(true);
    // Folders as a user of this system has them; the temporary ones mean nothing to a reader.
    validacao->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))
        ->setText(QStringLiteral("/home/usuario/exportacao/quinzena"));
    validacao->findChild<QLineEdit*>(QStringLiteral("entradaPastaDestino"))
        ->setText(QStringLiteral("/home/usuario/exportacao/validados"));
    gravaSubjanela(validacao, "validacao");
    grava(&principal, "janela-principal-validacao");

    JanelaProgresso progresso;
    progresso.mostraProcesso(QStringLiteral("Importando Dados de A"));
    progresso.mostraPercentual(45);
    progresso.show();
    grava(&progresso, "progresso");
    progresso.encerra();

    validacao->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))
        ->setText(QString::fromStdString(pasta.origem.string()));
    validacao->findChild<QLineEdit*>(QStringLiteral("entradaPastaDestino"))
        ->setText(QString::fromStdString(pasta.destino.string()));
    validacao->findChild<QPushButton*>(QStringLiteral("botaoValidar"))->click();
    if (!QTest::qWaitFor([&] { return ultima<BrowseVXDATERR>(principal) != nullptr; }, 60000)) {
        std::fputs("a validação não terminou\n", stderr);
        return 1;
    }
    auto* erros = ultima<BrowseVXDATERR>(principal);
    gravaSubjanela(erros, "erros");

    // The two reports, each in its preview once built.
    erros->findChild<QPushButton*>(QStringLiteral("botaoImprimir"))->click();
    if (!QTest::qWaitFor([&] { return ultima<JanelaRelatorio>(principal) != nullptr; }, 60000))
        return 1;
    gravaSubjanela(ultima<JanelaRelatorio>(principal), "relatorio-erros");
    ultima<JanelaRelatorio>(principal)->parentWidget()->close();
    principal.findChild<QPushButton*>(QStringLiteral("botaoImpressora"))->click();
    if (!QTest::qWaitFor([&] { return ultima<JanelaRelatorio>(principal) != nullptr; }, 60000))
        return 1;
    gravaSubjanela(ultima<JanelaRelatorio>(principal), "relatorio-fornecedores");

    // The list windows over what the run imported, and the two forms.
    principal.findChild<QAction*>(QStringLiteral("acaoArquivoA"))->trigger();
    auto* listaA = ultima<BrowseVXDAT90A>(principal);
    gravaSubjanela(listaA, "lista-a");
    // At its right end: the fixed columns stand at the left edge, under their own titles.
    listaA->tabela()->setFocus();
    QTest::keyClick(listaA->tabela(), Qt::Key_End, Qt::ControlModifier);
    gravaSubjanela(listaA, "lista-a-rolada");
    principal.findChild<QAction*>(QStringLiteral("acaoArquivoB"))->trigger();
    gravaSubjanela(ultima<BrowseVXDAT90B>(principal), "lista-b");
    principal.findChild<QAction*>(QStringLiteral("acaoArquivoC"))->trigger();
    gravaSubjanela(ultima<BrowseVXDAT90C>(principal), "lista-c");
    principal.findChild<QAction*>(QStringLiteral("acaoArquivoD"))->trigger();
    gravaSubjanela(ultima<BrowseVXDAT90D>(principal), "lista-d");
    principal.findChild<QAction*>(QStringLiteral("acaoMediasCalculadas"))->trigger();
    auto* imagem = ultima<BrowseVXDAT9CC>(principal);
    gravaSubjanela(imagem, "lista-imagem");
    imagem->findChild<QPushButton*>(QStringLiteral("botaoAlterar"))->click();
    gravaSubjanela(ultima<UpdateVXDAT9CC>(principal), "formulario-imagem");
    principal.findChild<QAction*>(QStringLiteral("acaoConferencia"))->trigger();
    auto* conferencia = ultima<JanelaConferencia>(principal);
    if (!QTest::qWaitFor([conferencia] { return !conferencia->conferindo(); }, 30000)) return 1;
    gravaSubjanela(conferencia, "conferencia");
    conferencia->abreDias();
    auto* dias = ultima<JanelaDiasFundo>(principal);
    if (!QTest::qWaitFor([dias] { return !dias->lendo(); }, 30000)) return 1;
    gravaSubjanela(dias, "conferencia-dias");
    principal.abreParametros();
    auto* parametros = ultima<BrowseVXDAT900>(principal);
    gravaSubjanela(parametros, "parametros");
    parametros->findChild<QPushButton*>(QStringLiteral("botaoAlterar"))->click();
    gravaSubjanela(ultima<UpdateVXDAT900>(principal), "formulario-parametros");

    // The line window over a load of the working copy of A whose weight was given a tab.
    const std::filesystem::path copiaA = pasta.trabalho / "0720321A.TXT";
    std::string a = apoio::leArquivo(copiaA);
    const std::size_t terceira = a.find('\n', a.find('\n') + 1) + 1;
    a[terceira + import::TXA::PESOLIQ.coluna + 1] = '\t';
    apoio::escreveArquivo(copiaA, a);
    auto* linha = new JanelaLinha(copiaA, import::LayoutArquivo::A, 3);
    principal.abreJanela(linha, QStringLiteral("JanelaLinha"));
    if (!QTest::qWaitFor([linha] { return linha->linha().has_value(); }, 30000)) return 1;
    gravaSubjanela(linha, "linha");
    // The check of an approved archive: the example fortnight as it came, validated aside.
    apoio_gui::PastaExemplo aprovada;
    const std::filesystem::path zip = aprovada.validaAprovado();
    if (zip.empty()) return 1;
    auto* verificacao = new JanelaVerificacao(QString::fromStdString(zip.string()));
    principal.abreJanela(verificacao);
    if (!QTest::qWaitFor([verificacao] { return !verificacao->verificando(); }, 30000)) return 1;
    // As in the main window's picture: the temporary folder's name means nothing to a reader.
    verificacao->findChild<QLabel*>(QStringLiteral("rotuloArquivo"))
        ->setText(QStringLiteral("Arquivo: /home/usuario/exportacao/validados/0720321.ZIP"));
    gravaSubjanela(verificacao, "verificar");

    principal.abreValidarCPF();
    gravaSubjanela(ultima<QWidget>(principal), "cpf");
    principal.abreDebug();
    gravaSubjanela(ultima<QWidget>(principal), "debug");
    principal.abreAjuda(JanelaAjuda::Pagina::Conteudo);
    gravaSubjanela(ultima<QWidget>(principal), "ajuda");

    // The history, once the UF is put right, an AFC of B is typed wrong and the fortnight is
    // validated again: the newer run chosen, with the files it read; then both, and what changed.
    pasta.altera("B.TXT", "  UBERABA", "MGUBERABA");
    pasta.altera("B.TXT", "SPCAPIVARI                 1NSN", "SPCAPIVARI                 1XSN");
    if (pasta.valida() != run::Resultado::ComErros) return 1;
    principal.findChild<QAction*>(QStringLiteral("acaoHistorico"))->trigger();
    auto* historico = ultima<JanelaHistorico>(principal);
    auto* execucoes = historico->findChild<QTableView*>(QStringLiteral("tabelaExecucoes"));
    auto escolhe = [&](int linha, Qt::KeyboardModifiers teclas) {
        const QRect celula = execucoes->visualRect(execucoes->model()->index(linha, 1));
        QTest::mouseClick(execucoes->viewport(), Qt::LeftButton, teclas, celula.center());
        return QTest::qWaitFor([historico] { return !historico->lendo(); }, 30000);
    };
    if (!QTest::qWaitFor([historico] { return !historico->lendo(); }, 30000)) return 1;
    if (!escolhe(0, Qt::NoModifier)) return 1;
    historico->findChild<QTabWidget*>(QStringLiteral("abasDetalhe"))->setCurrentIndex(1);
    // The temporary folders mean nothing to a reader, as above.
    auto* situacao = historico->findChild<QLabel*>(QStringLiteral("rotuloSituacao"));
    situacao->setText(
        situacao->text().replace(QString::fromStdString(pasta.pasta.caminho().string()),
                                 QStringLiteral("/home/usuario/exportacao")));
    gravaSubjanela(historico, "historico-validacao");
    if (!escolhe(1, Qt::ControlModifier)) return 1;
    gravaSubjanela(historico, "historico");

    return 0;
}
