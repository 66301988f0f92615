// The Qt side of the printed reports: the drawing of a page (where its ink lands), PDF files and
// printing read back as text, the preview's zoom and page navigation, and the build with its
// progress window from the error list's "&Imprimir" and the main window's printer button.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/relatorios/JanelaRelatorio.h"
#include "gui/relatorios/ProgressoRelatorio.h"
#include "pintor/PintorRelatorio.h"
#include "reports/RelatorioErros.h"
#include "run/ArquivoIni.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Status.h"

using namespace gui;
namespace fs = std::filesystem;

namespace {

// A failed QCOMPARE returns only from this helper: the failure is recorded, yet the calling test
// goes on to its next line. Such a test may then report further failures that merely follow from
// the missing records.
template <class R>
void grava(const fs::path& pasta, const std::vector<R>& registros) {
    QCOMPARE(apoio::gravaRegistros(pasta, registros), 0);
}

// The number 1234 is large enough to show the thousands separator, which the tests look for as
// "1,234". The text with an accent is turned into Latin-1 before it is stored, so a report that
// shows "inválido" correctly has converted it back.
void gravaErros(const fs::path& pasta) {
    store::ERR a, b;
    a.NUMERO = 1;
    a.TIPODEERRO = "USINA EXEMPLO (07), VALIDANDO ARQUIVOS";
    b.NUMERO = 1234;
    b.TIPODEERRO = store::utf8ParaLatin1("(B):L-00002 =UF inválido");
    grava<store::ERR>(pasta, {a, b});
}

// A sheet with one text, for looking at where its ink lands.
reports::Relatorio folhaComTexto(const std::string& texto, reports::Alinhamento alinhamento) {
    // In millimetres, the text box runs from 20 to 120 across and from 30 to 36 down, so its
    // centre is at 70. The rule lies well below it, at 100, which lets a test cut the image
    // between the two and measure each alone.
    reports::Relatorio r;
    reports::Pagina p;
    reports::Texto t;
    t.x = 20;
    t.y = 30;
    t.largura = 100;
    t.altura = 6;
    t.texto = texto;
    t.alinhamento = alinhamento;
    p.textos.push_back(t);
    p.tracos.push_back(reports::Traco{10, 100, 150, 100, 0.5});
    r.paginas.push_back(p);
    return r;
}

// The bounding box of the non-white pixels of `imagem`.
QRect tinta(const QImage& imagem) {
    // A default QRect is null, and uniting it with a pixel gives that pixel's rectangle. An image
    // without ink therefore returns an invalid rectangle, which callers can test with isValid().
    QRect r;
    // The threshold of 160 leaves out white and the paler grey of smoothed edges. Pure red has a
    // qGray of 87, so any part of the red fill in pinta() left uncovered would count as ink and
    // stretch the box.
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (qGray(imagem.pixel(x, y)) < 160) r |= QRect(x, y, 1, 1);
    return r;
}

// At this scale the 0.5 mm rule is 4 pixels thick and a capital of 2.5 mm is 20 pixels tall,
// enough to measure positions to a fraction of a millimetre.
constexpr int kPixelsPorMm = 8;

// The target rectangle is the whole image, so a page position in millimetres times kPixelsPorMm is
// its pixel position. The size is cut to whole millimetres before it is multiplied.
QImage pinta(const reports::Relatorio& r, std::size_t pagina = 0) {
    QImage imagem(static_cast<int>(r.largura) * kPixelsPorMm,
                  static_cast<int>(r.altura) * kPixelsPorMm, QImage::Format_RGB32);
    imagem.fill(Qt::red);  // the painter must lay the white sheet itself
    QPainter p(&imagem);
    pintaPagina(p, r, pagina, QRectF(imagem.rect()));
    return imagem;
}

// The text of a PDF file as laid out, pages split by form feeds; empty without pdftotext.
QString textoDoPdf(const QString& arquivo) {
    // The two results keep two cases apart: an empty string tells the caller to skip because the
    // tool is missing, while a tool that fails or takes over 30 seconds gives a marker text, so
    // that the caller's searches fail instead of being skipped. The last argument, "-", sends the
    // text to standard output.
    const QString programa = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (programa.isEmpty()) return {};
    QProcess p;
    p.start(programa, {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("<pdftotext falhou>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each page holds one distinct word, so the text read back shows which pages were printed. The
// zoom is the setting the preview should start with.
reports::Relatorio tresPaginas(reports::Zoom zoom) {
    reports::Relatorio r;
    r.zoomInicial = zoom;
    for (const char* t : {"primeira", "segunda", "terceira"}) {
        reports::Pagina p;
        p.textos.push_back(reports::Texto{10, 10, 50, 5, t, {}, reports::Alinhamento::Esquerda});
        r.paginas.push_back(p);
    }
    return r;
}

QString qs(const fs::path& p) {
    return QString::fromStdString(p.string());
}

}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one, and
// again for each row when a matching "_data" slot supplies rows. No test may rely on files or
// windows left by another.
class RelatoriosGuiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::PastaTemporaria> pasta;
    // Built on the path of `pasta`, so it is created after the folder and released before it.
    std::unique_ptr<Sessao> sessao;
    // QPointer turns null when its window is deleted elsewhere, as the progress window is when its
    // build ends. The entries stay in order of opening, so abertas[0] is still the first request
    // even after its window has gone. The string is the settings section passed with the window.
    std::vector<std::pair<QPointer<QWidget>, QString>> abertas;  // what was asked to open

    // Plays the main window's part for a list under test: it notes the request, then shows the
    // window. The returned function captures `this`, so it must not outlive the test object.
    AbreJanela abre() {
        return [this](QWidget* w, const QString& secao) {
            abertas.emplace_back(w, secao);
            w->show();
        };
    }
    // Returns the first window of the type in order of opening, or null if there is none. Windows
    // already deleted are passed over, because qobject_cast of a null pointer gives null.
    template <class Janela>
    Janela* aberta() const {
        for (const auto& [w, secao] : abertas)
            if (auto* j = qobject_cast<Janela*>(w.data())) return j;
        return nullptr;
    }

  private slots:
    void init() {
        respostasDeTeste();
        abertas.clear();
        pasta = std::make_unique<apoio::PastaTemporaria>();
        sessao = std::make_unique<Sessao>(pasta->caminho());
        // A fixed day makes the date printed on the report predictable: the test of the error list
        // expects 17/10/2021.
        sessao->hoje = [] { return store::DiaMesAno{17, 10, 2021}; };
    }
    // Windows go first, since they may still refer to the session they were built with, then the
    // session, and the folder last. Deleting an entry whose window has already gone is harmless,
    // as its pointer is null.
    void cleanup() {
        for (auto& [w, secao] : abertas)
            delete w.data();
        abertas.clear();
        sessao.reset();
        pasta.reset();
    }

    // The alignment travels as an int, which QFETCH can handle without the enum being declared to
    // Qt's type system. The test casts it back.
    void textoCaiNaSuaCaixaPeloAlinhamento_data() {
        QTest::addColumn<int>("alinhamento");
        QTest::newRow("esquerda") << static_cast<int>(reports::Alinhamento::Esquerda);
        QTest::newRow("centro") << static_cast<int>(reports::Alinhamento::Centro);
        QTest::newRow("direita") << static_cast<int>(reports::Alinhamento::Direita);
    }
    void textoCaiNaSuaCaixaPeloAlinhamento() {
        QFETCH(int, alinhamento);
        const auto a = static_cast<reports::Alinhamento>(alinhamento);
        const QImage imagem = pinta(folhaComTexto("HHHH", a));
        // The image began red, so a white corner proves that the painter laid the sheet itself.
        QCOMPARE(imagem.pixel(0, 0), qRgb(255, 255, 255));

        // Above the rule: the text alone.
        const QRect texto = tinta(imagem.copy(0, 0, imagem.width(), 90 * kPixelsPorMm));
        QVERIFY(texto.isValid());
        // QRect::right() is the last pixel inside, so one is added to get the outer edge before
        // converting to millimetres. A last pixel of 959 gives 960 / 8 = 120 mm.
        const double esquerda = texto.left() / double(kPixelsPorMm);
        const double direita = (texto.right() + 1) / double(kPixelsPorMm);
        const double meio = (esquerda + direita) / 2;
        // The expected edges come from the box: left at 20, centre at 20 + 100 / 2 = 70, right at
        // 20 + 100 = 120. The ink may stop up to 1.5 mm short of an edge, because a glyph has some
        // blank space at its sides, but it may not cross it.
        switch (a) {
            case reports::Alinhamento::Esquerda:
                QVERIFY2(esquerda >= 20 && esquerda < 21.5, qPrintable(QString::number(esquerda)));
                break;
            case reports::Alinhamento::Centro:
                QVERIFY2(std::abs(meio - 70) < 1, qPrintable(QString::number(meio)));
                break;
            case reports::Alinhamento::Direita:
                QVERIFY2(direita <= 120 && direita > 118.5, qPrintable(QString::number(direita)));
                break;
        }
        // From the top of the box, as tall as capitals of 10 points (about 2.5 mm).
        const double topo = texto.top() / double(kPixelsPorMm);
        const double altura = texto.height() / double(kPixelsPorMm);
        QVERIFY2(topo >= 30 && topo < 31.5, qPrintable(QString::number(topo)));
        QVERIFY2(altura > 2.2 && altura < 2.9, qPrintable(QString::number(altura)));

        // The rule, 0.5 mm thick, from 10 to 150 mm at 100 mm down.
        const QRect traco =
            tinta(imagem.copy(0, 90 * kPixelsPorMm, imagem.width(), 20 * kPixelsPorMm))
                .translated(0, 90 * kPixelsPorMm);
        // The copied strip starts at row 720, hence the shift back to page coordinates above. The
        // ends must be exact, 80 and 1200 pixels: a pen with square caps would add half its
        // thickness, 2 pixels, at each end and fail here.
        QCOMPARE(traco.left(), 10 * kPixelsPorMm);
        QCOMPARE(traco.right() + 1, 150 * kPixelsPorMm);
        QVERIFY(std::abs(traco.center().y() - 100 * kPixelsPorMm) <= 2);
        // 0.5 mm is 4 pixels, with one pixel either way for rounding and smoothing.
        QVERIFY(traco.height() >= 3 && traco.height() <= 5);
    }

    void paginaEncolhidaNoAlvoEmQualquerCanto() {
        // Two pixels to the millimetre, 40 pixels in from the corner: everything follows.
        const reports::Relatorio r = folhaComTexto("HHHH", reports::Alinhamento::Esquerda);
        QImage imagem(1000, 1400, QImage::Format_RGB32);
        // White this time, because the page covers just part of the image and a coloured margin
        // would be taken for ink.
        imagem.fill(Qt::white);
        {
            // The inner block ends the painter before the image is read.
            QPainter p(&imagem);
            pintaPagina(p, r, 0, QRectF(40, 40, 210 * 2, 297 * 2));
        }
        // Row 150 separates the two items: the text box begins at 40 + 30 * 2 = 100 and ends at
        // 112, while the rule is at 40 + 100 * 2 = 240. The strip is shifted back by the 150 rows
        // cut off.
        const QRect traco = tinta(imagem.copy(0, 150, imagem.width(), 400)).translated(0, 150);
        QCOMPARE(traco.left(), 40 + 10 * 2);
        QCOMPARE(traco.right() + 1, 40 + 150 * 2);
        const QRect texto = tinta(imagem.copy(0, 0, imagem.width(), 150));
        QVERIFY(texto.left() >= 40 + 20 * 2 && texto.left() <= 40 + 22 * 2);
        // Capitals of about 2.5 mm make 5 pixels at this scale, give or take one.
        QVERIFY(texto.height() >= 4 && texto.height() <= 6);
    }

    void pdfDaListaDeErrosComCabecalhoEDetalhes() {
        gravaErros(pasta->caminho());
        reports::Relatorio r;
        QCOMPARE(
            reports::MontaRelatorioErros(
                pasta->caminho(), {{17, 10, 2021}, "USINA EXEMPLO", "Contato do Validador"}, &r),
            0);
        const QString arquivo = qs(*pasta / "Erros.pdf");
        // An older file with the same name is put there first, so the test also covers replacing
        // it.
        apoio::escreveArquivo(*pasta / "Erros.pdf", "um arquivo antigo, bem mais longo que nada");
        QString erro;
        QVERIFY2(gravaPdf(r, arquivo, &erro), qPrintable(erro));
        QVERIFY(apoio::leArquivo(*pasta / "Erros.pdf").starts_with("%PDF"));
        // Nothing left beside it.
        QCOMPARE(QDir(qs(pasta->caminho())).entryList({QStringLiteral("Erros*")}, QDir::Files),
                 QStringList{QStringLiteral("Erros.pdf")});

        const QString texto = textoDoPdf(arquivo);
        if (texto.isEmpty()) QSKIP("pdftotext is not installed: the PDF's text is not read back");
        for (const char* esperado :
             {"USINA EXEMPLO", "Data :", "17/10/2021", "Listagem dos Erros do Validador",
              "Pág.:", "Num", "DESCRIÇÃO", "Contato do Validador"})
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
        // The layout option pads columns with spaces, so the gap between number and description is
        // matched by one or more. The pattern also checks the thousands separator and the accent
        // that went through Latin-1.
        static const QRegularExpression detalhe(
            QStringLiteral("1,234 +\\(B\\):L-00002 =UF inválido"));
        QVERIFY2(texto.contains(detalhe), qPrintable(texto));
    }

    void pdfQueNaoPodeSerGravadoNaoDeixaNada() {
        QString erro;
        // The folder "falta" does not exist. The call has to return false and fill in the message,
        // and it may not create the folder to make the path work.
        QVERIFY(
            !gravaPdf(tresPaginas(reports::Zoom::Zoom100), qs(*pasta / "falta" / "x.pdf"), &erro));
        QVERIFY(!erro.isEmpty());
        QVERIFY(!fs::exists(*pasta / "falta"));
    }

    void impressoraImprimeSoOIntervaloEscolhido() {
        QPrinter impressora(QPrinter::HighResolution);
        // Printing to a PDF needs no real printer and lets the pages be read back.
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(qs(*pasta / "impresso.pdf"));
        impressora.setPrintRange(QPrinter::PageRange);
        // QPrinter counts pages from 1, so this asks for the second and third pages, leaving out
        // "primeira".
        impressora.setFromTo(2, 3);
        QString erro;
        QVERIFY2(imprime(tresPaginas(reports::Zoom::Zoom100), impressora, &erro), qPrintable(erro));
        QVERIFY(apoio::leArquivo(*pasta / "impresso.pdf").starts_with("%PDF"));
        const QString texto = textoDoPdf(qs(*pasta / "impresso.pdf"));
        if (texto.isEmpty()) QSKIP("pdftotext is not installed: the pages are not read back");
        QVERIFY(!texto.contains(QStringLiteral("primeira")));
        QVERIFY(texto.contains(QStringLiteral("segunda")));
        QVERIFY(texto.contains(QStringLiteral("terceira")));
        // pdftotext ends each page with a form feed, so two pages give two of them. This also
        // catches a blank page that the word searches would miss.
        QCOMPARE(texto.count(QChar('\f')), 2);
    }

    void periodoDoNomeDoPdfVemDoArquivoCopiadoMaisNovo() {
        struct Caso {
            const char* nome;
            std::vector<const char*> arquivos;  // oldest first
            char letra;
            const char* periodo;
        };
        const std::vector<Caso> casos = {
            {"nenhum arquivo", {}, 'A', ""},
            {"um arquivo", {"0720321A.TXT"}, 'A', "0720321"},
            {"outra letra", {"0720321A.TXT"}, 'C', ""},
            {"o mais novo", {"0720321C.TXT", "0710421C.TXT"}, 'C', "0710421"},
            {"sem período no nome", {"C.TXT"}, 'C', ""},
        };
        for (const Caso& c : casos) {
            // A new folder and session for each case keep the files of one from affecting the
            // next.
            apoio::PastaTemporaria trabalho;
            Sessao s(trabalho.caminho());
            // Times are set by hand, one minute apart and in the past, so the order does not
            // depend on how finely the file system keeps time. In "o mais novo", 0710421C.TXT gets
            // the later time and wins, although its name sorts before 0720321C.TXT: age decides,
            // not the name.
            auto quando = fs::file_time_type::clock::now() - std::chrono::hours(1);
            for (const char* nome : c.arquivos) {
                apoio::escreveArquivo(trabalho / nome, "");
                fs::last_write_time(trabalho / nome, quando);
                quando += std::chrono::minutes(1);
            }
            QVERIFY2(periodoDosDados(s, c.letra) == QString::fromLatin1(c.periodo), c.nome);
        }
    }

    void previaComZoomENavegacao() {
        JanelaRelatorio j(*sessao, tresPaginas(reports::Zoom::Zoom100), QStringLiteral("Prévia"),
                          QStringLiteral("x.pdf"));
        j.resize(800, 600);
        j.show();
        // Sizes are measured below, so the window must be on screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        auto* zoom = j.findChild<QComboBox*>(QStringLiteral("listaZoom"));
        QStringList textos;
        for (int i = 0; i < zoom->count(); ++i)
            textos << zoom->itemText(i);
        QCOMPARE(textos, (QStringList{"No Zoom", "Page Width", "Zoom (50%)", "Zoom (75%)",
                                      "Zoom (100%)", "Zoom (200%)", "Zoom (300%)"}));
        QCOMPARE(zoom->currentText(), QStringLiteral("Zoom (100%)"));
        auto* folha = j.findChild<QWidget*>(QStringLiteral("folhaRelatorio"));
        const int largura100 = folha->width();
        // The sheet is 210 mm wide and 100% means real size at the screen's resolution: at 96 dots
        // per inch, 96 * 210 / 25.4 is about 794 pixels. One pixel is allowed for rounding.
        QVERIFY(std::abs(largura100 - j.logicalDpiX() * 210 / 25.4) <= 1);
        zoom->setCurrentText(QStringLiteral("Zoom (200%)"));
        QVERIFY(std::abs(folha->width() - 2 * largura100) <= 1);
        // The fitting settings follow the window.
        zoom->setCurrentText(QStringLiteral("Page Width"));
        const int larguraDaPagina = folha->width();
        j.resize(1000, 600);
        // The new size may reach the sheet only through later events, so the check is repeated
        // until it holds or times out.
        QTRY_VERIFY(folha->width() > larguraDaPagina);
        zoom->setCurrentText(QStringLiteral("No Zoom"));
        QVERIFY(folha->height() <= j.height());

        const auto pagina = [&] {
            return j.findChild<QLabel*>(QStringLiteral("textoPagina"))->text();
        };
        const auto botao = [&](const char* nome) {
            return j.findChild<QPushButton*>(QString::fromLatin1(nome));
        };
        QCOMPARE(pagina(), QStringLiteral("Página 1 de 3"));
        QVERIFY(!botao("botaoAnterior")->isEnabled());
        // `pagina` counts from 0, as j.pagina() does, while the label counts from 1. The steps
        // visit 1, 2, 1, 2 and 0, so each of the four buttons is used and has a page to move to.
        struct Passo {
            const char* botao;
            int pagina;
        };
        for (const Passo& p :
             {Passo{"botaoProxima", 1}, Passo{"botaoProxima", 2}, Passo{"botaoAnterior", 1},
              Passo{"botaoUltima", 2}, Passo{"botaoPrimeira", 0}}) {
            QTest::mouseClick(botao(p.botao), Qt::LeftButton);
            QCOMPARE(j.pagina(), p.pagina);
            QCOMPARE(pagina(), QStringLiteral("Página %1 de 3").arg(p.pagina + 1));
        }
        j.mostraPagina(2);
        QVERIFY(!botao("botaoProxima")->isEnabled());
        QVERIFY(!botao("botaoUltima")->isEnabled());
    }

    // A build that stops by the button, by closing its window or by a storage failure opens no
    // preview; the progress window shows the build's share meanwhile.
    void montagemInterrompidaNaoAbrePrevia_data() {
        QTest::addColumn<QString>("como");
        QTest::newRow("cancelar") << "cancelar";
        QTest::newRow("fechar") << "fechar";
        QTest::newRow("falha") << "falha";
    }
    void montagemInterrompidaNaoAbrePrevia() {
        QFETCH(QString, como);
        // One answer is prepared for the error box that the "falha" row brings up. The other rows
        // must show no box.
        respostasDeTeste({contexto::Resposta::Ok});
        // Shared ownership keeps the flag alive for as long as the build holds its copy, and the
        // atomic lets the test set it while the build is looping.
        auto seguir = std::make_shared<std::atomic<bool>>(false);
        bool previa = false;
        auto* janela = new ProgressoRelatorio(
            QStringLiteral("Progresso..."), QStringLiteral("Cancelar"),
            [seguir, falha = como == "falha"](const auto& progresso, reports::Relatorio*) {
                // The build reports 40 until progresso() returns false, which is how it learns of
                // a stop by button or by closing. In the "falha" row it leaves the loop with a
                // read error once the test sets the flag, so the test decides when each ending
                // happens.
                while (progresso(40))
                    if (falha && seguir->load())
                        return store::registraStatus(nullptr, store::erro::ErroDeLeitura, "ERR");
                return store::erro::Interrompido;
            },
            [&previa](reports::Relatorio) { previa = true; });
        QPointer<ProgressoRelatorio> progresso(janela);
        // Attached before the window is shown, so an early end cannot be missed. The spy keeps the
        // recorded arguments after the window is deleted, which the checks at the end depend on.
        QSignalSpy terminou(janela, &ProgressoRelatorio::terminou);
        janela->show();
        QCOMPARE(janela->windowTitle(), QStringLiteral("Progresso..."));
        QCOMPARE(janela->botaoCancelar()->text(), QStringLiteral("Cancelar"));
        // Waiting for 40 makes sure the build is really running before it is stopped.
        QTRY_COMPARE(janela->percentual(), 40);
        QVERIFY(janela->montando());

        if (como == "cancelar") QTest::mouseClick(janela->botaoCancelar(), Qt::LeftButton);
        if (como == "fechar") janela->close();
        if (como == "falha") *seguir = true;
        QTRY_COMPARE(terminou.count(), 1);
        // The window deletes itself after reporting its end, and the QPointer then turns null.
        // Nothing here deletes it.
        QTRY_VERIFY(!progresso);
        QVERIFY(!previa);
        if (como == "falha") {
            QCOMPARE(terminou[0][0].toInt(), store::erro::ErroDeLeitura);
            QCOMPARE(caixasMostradas().size(), std::size_t{1});
            QCOMPARE(caixasMostradas()[0].titulo, std::string("Erro grave"));
        } else {
            QCOMPARE(terminou[0][0].toInt(), store::erro::Interrompido);
            QVERIFY(caixasMostradas().empty());
        }
    }

    void programaFechaDuranteUmaMontagem() {
        apoio_gui::ProgramaDeTeste programa;
        QVERIFY(programa.abre());
        // The last argument, the function that receives a finished report, is left empty: this
        // build can only end interrupted. The short sleep keeps its loop from taking a whole
        // processor.
        auto* janela =
            new ProgressoRelatorio(QStringLiteral("Progress..."), QStringLiteral("Cancel"),
                                   [](const auto& progresso, reports::Relatorio*) {
                                       while (progresso(10))
                                           QThread::msleep(1);
                                       return store::erro::Interrompido;
                                   },
                                   {});
        QSignalSpy terminou(janela, &ProgressoRelatorio::terminou);
        programa.principal->abreJanela(janela, QStringLiteral("LiistarFrnecedores"));
        QTRY_COMPARE(janela->percentual(), 10);
        programa.principal->close();
        QVERIFY(!programa.principal->isVisible());
        // A plain QCOMPARE, with no waiting: the build must have stopped and reported by the time
        // close() returns, not at some later turn of the event loop.
        QCOMPARE(terminou.count(), 1);
        QCOMPARE(terminou[0][0].toInt(), store::erro::Interrompido);
    }

    void imprimirDaListaDeErrosAbreAPreviaA100() {
        gravaErros(pasta->caminho());
        sessao->NOMEUSINA = "USINA EXEMPLO";
        // The section is the one the list passes when it opens the progress window. Its Contato
        // value must appear on the page as the contact line.
        apoio::escreveArquivo(sessao->arquivoIni(), "[LISTERROS:COMPLETO]\r\nContato=Fulano\r\n");
        // An empty file is enough, since its name alone gives the period in "Erros 0720321.pdf".
        apoio::escreveArquivo(*pasta / "0720321A.TXT", "");
        BrowseVXDATERR lista(*sessao, abre());
        lista.show();
        auto* imprimir = lista.findChild<QPushButton*>(QStringLiteral("botaoImprimir"));
        QCOMPARE(imprimir->text(), QStringLiteral("&Imprimir"));
        imprimir->click();

        // click() runs its handler before returning, so the progress window is already recorded
        // here. The preview comes only once the build has ended, hence the wait further down.
        QVERIFY(!abertas.empty());
        auto* progresso = qobject_cast<ProgressoRelatorio*>(abertas[0].first.data());
        QVERIFY(progresso);
        QCOMPARE(abertas[0].second, QStringLiteral("LISTERROS:COMPLETO"));
        QCOMPARE(progresso->windowTitle(), QStringLiteral("Progresso..."));
        QCOMPARE(progresso->botaoCancelar()->text(), QStringLiteral("Cancelar"));
        QTRY_VERIFY(aberta<JanelaRelatorio>());
        auto* previa = aberta<JanelaRelatorio>();
        QCOMPARE(previa->zoom(), reports::Zoom::Zoom100);
        QCOMPARE(previa->findChild<QComboBox*>()->currentText(), QStringLiteral("Zoom (100%)"));
        QCOMPARE(previa->nomePdf(), QStringLiteral("Erros 0720321.pdf"));
        QTRY_VERIFY(!abertas[0].first);  // the progress window is gone

        // The pages: today's date, the mill, the contact line of the settings.
        QStringList textos;
        for (const auto& t : previa->relatorio().paginas.at(0).textos)
            textos << QString::fromStdString(t.texto);
        // contains() on a string list compares whole items, so each value must be a text of its
        // own on the page and not part of a longer one.
        for (const char* esperado : {"USINA EXEMPLO", "17/10/2021", "Fulano", "1,234"})
            QVERIFY2(textos.contains(QString::fromUtf8(esperado)), esperado);
        QVERIFY(caixasMostradas().empty());
    }

    void botaoDaImpressoraAbreAListaDeFornecedoresSemZoom() {
        apoio_gui::ProgramaDeTeste programa;
        QVERIFY(programa.abre());
        // The two records share CODFUN 10, which ties the name MARIA to the delivery.
        store::EXPB b;
        b.CODFUN = 10;
        b.CPF_CNPJ = "53007042615";
        b.NOMEFOR = "MARIA";
        grava<store::EXPB>(programa.pasta.trabalho, {b});
        store::EXPC c;
        c.CODFUN = 10;
        c.TIPO = "2";
        c.DATA = store::dataDe(31, 3, 2021);
        c.CARFOR = 3;
        // 1234567 units are printed as "1.234,567": three decimals, a comma before them and a
        // point for thousands, unlike the "1,234" of the error list.
        c.TONFOR = decltype(c.TONFOR)::deUnidades(1234567);
        grava<store::EXPC>(programa.pasta.trabalho, {c});

        QPushButton* impressora =
            programa.principal->findChild<QPushButton*>(QStringLiteral("botaoImpressora"));
        // This list takes its period from a file of letter C, where the error list above uses
        // letter A.
        apoio::escreveArquivo(programa.pasta.trabalho / "0720321C.TXT", "");
        impressora->click();
        const auto progressos = apoio_gui::janelasAbertas<ProgressoRelatorio>(*programa.principal);
        // The build reports back through the event loop: its window is there until then.
        QCOMPARE(progressos.size(), 1);
        QCOMPARE(progressos[0]->windowTitle(), QStringLiteral("Progress..."));
        QCOMPARE(progressos[0]->botaoCancelar()->text(), QStringLiteral("Cancel"));
        QTRY_COMPARE(apoio_gui::janelasAbertas<JanelaRelatorio>(*programa.principal).size(), 1);
        auto* previa = apoio_gui::janelasAbertas<JanelaRelatorio>(*programa.principal)[0];
        QCOMPARE(previa->findChild<QComboBox*>()->currentText(), QStringLiteral("No Zoom"));
        QCOMPARE(previa->nomePdf(), QStringLiteral("Fornecedores 0720321.pdf"));
        QStringList textos;
        for (const auto& t : previa->relatorio().paginas.at(0).textos)
            textos << QString::fromStdString(t.texto);
        for (const char* esperado : {"LISTAGEM DOS FORNECEDORES", "MARIA", "1.234,567"})
            QVERIFY2(textos.contains(QString::fromUtf8(esperado)), esperado);
        QVERIFY(caixasMostradas().empty());
        // The progress window kept its place in its own section.
        run::ArquivoIni ini(programa.sessao->arquivoIni());
        QCOMPARE(ini.carrega(), 0);
        // The section is spelled as the program writes it, so a corrected spelling here would look
        // up a section that does not exist.
        QVERIFY(ini.valor("LiistarFrnecedores", "XPos").has_value());
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the code moc generates, needed because the Q_OBJECT class is defined in a source file and not in
// a header.
QTEST_MAIN(RelatoriosGuiTest)
#include "RelatoriosGuiTest.moc"
