// The help window over the compiled-in manual: the page each way of opening shows, the links of
// every page, the search and the way from a result to its page.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

#include "gui/ajuda/JanelaAjuda.h"
#include "gui/shell/Teclado.h"

using gui::JanelaAjuda;

namespace {

// Opens the help window in each of its modes and compares it with the manual's pages, which are
// read here a second time from the resources under :/ajuda. Most expected titles, links and
// anchors come from the pages themselves, so a new page is checked without being named in a test.
// The free functions do this reading by loading the HTML into a QTextDocument. The search is
// tested both by calling procura() and by typing in the window. Tests that need a window build
// their own, so they share only the keyboard handling installed at the start.
const QString conteudo = QStringLiteral("index.html");

// The browser needs the qrc scheme, while QFile and QDir take the ":/ajuda/" form; both name the
// same resources. "index.html" gives "qrc:/ajuda/index.html".
QUrl enderecoDe(const QString& pagina) {
    return QUrl(QStringLiteral("qrc:/ajuda/") + pagina);
}

// Every page compiled into the manual, found as the window finds them.
QStringList paginasDoManual() {
    return QDir(QStringLiteral(":/ajuda"))
        .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

QString htmlDe(const QString& pagina) {
    QFile arquivo(QStringLiteral(":/ajuda/") + pagina);
    // A page that cannot be opened reads as empty and so has an empty title, which the title
    // checks report.
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

// Reads the title from the same document metadata that the browser's documentTitle() gives, so the
// two can be compared directly.
QString tituloDe(const QString& pagina) {
    QTextDocument documento;
    documento.setHtml(htmlDe(pagina));
    return documento.metaInformation(QTextDocument::DocumentTitle);
}

// What a page points to and what can be pointed to in it. Links and pictures keep their repeats;
// anchors are a set because they are only looked up.
struct Conteudo {
    QStringList links;    // hrefs as written
    QStringList imagens;  // srcs as written
    QSet<QString> ancoras;
};

// Goes through each block and its fragments. A fragment is a stretch of text with a single
// character format, so a link that is partly bold is listed once for each piece.
Conteudo conteudoDe(const QTextDocument& documento) {
    Conteudo c;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat formato = f.fragment().charFormat();
            if (formato.isImageFormat()) c.imagens << formato.toImageFormat().name();
            // Stands after the picture check so that a picture outside a link is still collected;
            // one inside a link passes both.
            if (!formato.isAnchor()) continue;
            // An anchor can be a link, a target or both, so an empty href is skipped while its
            // names are still kept.
            if (!formato.anchorHref().isEmpty()) c.links << formato.anchorHref();
            for (const QString& nome : formato.anchorNames())
                c.ancoras.insert(nome);
        }
    }
    return c;
}

// Loads the page apart from any window, for checks on pages that are not on show.
Conteudo conteudoDe(const QString& pagina) {
    QTextDocument documento;
    documento.setHtml(htmlDe(pagina));
    return conteudoDe(documento);
}

// QTest::keyClicks takes Latin-1 only through its ASCII path; accents are typed as text.
void digita(QWidget* onde, const QString& texto) {
    for (QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, onde, Qt::Key_unknown, QString(c), {});
}

// Form D splits an accented letter into the letter and a combining mark. Dropping the marks and
// folding case turns "Validação" into "validacao".
QString semAcento(const QString& texto) {
    QString r;
    for (QChar c : texto.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing) r += c;
    }
    return r.toCaseFolded();
}

// The pictures of the windows that the screenshot script makes.
const QStringList imagensDasJanelas = {QStringLiteral("imagens/janela-principal.png"),
                                       QStringLiteral("imagens/validacao.png"),
                                       QStringLiteral("imagens/progresso.png"),
                                       QStringLiteral("imagens/erros.png"),
                                       QStringLiteral("imagens/cpf.png"),
                                       QStringLiteral("imagens/sobre.png"),
                                       QStringLiteral("imagens/parametros.png"),
                                       QStringLiteral("imagens/formulario-parametros.png"),
                                       QStringLiteral("imagens/lista-a.png"),
                                       QStringLiteral("imagens/lista-a-rolada.png"),
                                       QStringLiteral("imagens/conferencia.png"),
                                       QStringLiteral("imagens/conferencia-dias.png"),
                                       QStringLiteral("imagens/linha.png"),
                                       QStringLiteral("imagens/verificar.png"),
                                       QStringLiteral("imagens/historico.png"),
                                       QStringLiteral("imagens/historico-validacao.png"),
                                       QStringLiteral("imagens/safra.png")};

}  // namespace

class JanelaAjudaTest : public QObject {
    Q_OBJECT

  private slots:
    // As the program does at start-up: Enter moves on as Tab does.
    void initTestCase() { gui::instalaTeclado(); }
    // Qt Test pairs a slot with its rows by name: the one ending in _data fills the table for the
    // slot without the ending, so both must be renamed together.
    void abreNaPaginaPedida_data();
    void abreNaPaginaPedida();
    void conteudoLevaATodasAsPaginas();
    void nenhumLinkQuebrado();
    void procura_data();
    void procura();
    void cadaTituloAchaASuaPagina();
    void escolherResultadoMostraAPagina_data();
    void escolherResultadoMostraAPagina();
    void botoesNavegam();
};

void JanelaAjudaTest::abreNaPaginaPedida_data() {
    // The enum travels as an int, which Qt Test can store without registering a type, and is cast
    // back in the test.
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QString>("esperada");
    QTest::addColumn<bool>("comProcura");
    QTest::newRow("Conteudo") << int(JanelaAjuda::Pagina::Conteudo) << conteudo << false;
    // Opening for the search still shows the contents page; only the panel differs.
    QTest::newRow("Procurar") << int(JanelaAjuda::Pagina::Procurar) << conteudo << true;
    QTest::newRow("ComoUsar") << int(JanelaAjuda::Pagina::ComoUsar)
                              << QStringLiteral("como-usar.html") << false;
}

void JanelaAjudaTest::abreNaPaginaPedida() {
    QFETCH(int, pagina);
    QFETCH(QString, esperada);
    QFETCH(bool, comProcura);

    JanelaAjuda janela(static_cast<JanelaAjuda::Pagina>(pagina));
    janela.show();
    // Waits for activation and not just exposure, because focusWidget() is checked below and an
    // inactive window has no focus to report.
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    auto* navegador = janela.findChild<QTextBrowser*>(QStringLiteral("navegador"));
    auto* painel = janela.findChild<QWidget*>(QStringLiteral("painelProcura"));
    auto* entrada = janela.findChild<QLineEdit*>(QStringLiteral("entradaProcura"));
    QVERIFY(navegador && painel && entrada);

    QCOMPARE(navegador->source(), enderecoDe(esperada));
    // Without this, two empty titles would compare as equal below.
    QVERIFY(!tituloDe(esperada).isEmpty());
    QCOMPARE(navegador->documentTitle(), tituloDe(esperada));
    QCOMPARE(painel->isVisible(), comProcura);
    if (comProcura) QCOMPARE(QApplication::focusWidget(), entrada);
}

void JanelaAjudaTest::conteudoLevaATodasAsPaginas() {
    JanelaAjuda janela(JanelaAjuda::Pagina::Conteudo);
    auto* navegador = janela.findChild<QTextBrowser*>(QStringLiteral("navegador"));
    QVERIFY(navegador);

    QSet<QUrl> alcancadas;
    // Links are resolved against the page on show and lose their fragment, so a link to a section
    // counts as reaching its page.
    for (const QString& link : conteudoDe(*navegador->document()).links) {
        alcancadas.insert(navegador->source().resolved(QUrl(link)).adjusted(QUrl::RemoveFragment));
    }
    const QStringList paginas = paginasDoManual();
    // With the contents page alone the loop below would have nothing to check and would pass.
    QVERIFY(paginas.size() > 1);
    QStringList fora;
    for (const QString& pagina : paginas) {
        // Only links on the contents page itself count: a page reached solely through another page
        // is reported as left out.
        if (pagina != conteudo && !alcancadas.contains(enderecoDe(pagina))) fora << pagina;
    }
    QVERIFY2(fora.isEmpty(), qPrintable(fora.join(QStringLiteral(", "))));
}

// A link to a page or an anchor that is not there, or a picture the screenshots do not make,
// is reported with the page that holds it.
void JanelaAjudaTest::nenhumLinkQuebrado() {
    // Faults are gathered and reported together at the end, so one execution lists them all.
    QStringList quebrados;
    int links = 0;
    for (const QString& pagina : paginasDoManual()) {
        const Conteudo c = conteudoDe(pagina);
        for (const QString& link : c.links) {
            ++links;
            // Resolved against the page that holds it, so a link with only a fragment points back
            // into that same page.
            const QUrl alvo = enderecoDe(pagina).resolved(QUrl(link));
            // Addresses outside the manual are not opened; only their scheme is checked.
            if (alvo.scheme() != QLatin1String("qrc")) {
                if (!QStringList{"http", "https", "mailto"}.contains(alvo.scheme()))
                    quebrados << pagina + QStringLiteral(" -> ") + link;
                continue;
            }
            // path() gives "/ajuda/index.html" for the contents page; a colon in front makes it
            // the resource name that QFile opens.
            const QString arquivo = QLatin1Char(':') + alvo.path();
            const bool existe = QFile::exists(arquivo);
            // A link without a fragment needs no anchor. With one, the target page is parsed and
            // must hold that name. Only the file name is passed on, so this relies on the pages
            // lying directly in /ajuda.
            const bool ancoraOk =
                !alvo.hasFragment() ||
                (existe && conteudoDe(alvo.fileName()).ancoras.contains(alvo.fragment()));
            if (!existe || !ancoraOk) quebrados << pagina + QStringLiteral(" -> ") + link;
        }
        for (const QString& imagem : c.imagens) {
            const bool conhecida = imagensDasJanelas.contains(imagem);
            // Before the screenshots exist the pictures are not compiled in.
            const bool presente = !QDir(QStringLiteral(":/ajuda/imagens")).exists() ||
                                  QFile::exists(QStringLiteral(":/ajuda/") + imagem);
            // A picture must be in the list above and, once the picture folder is compiled in,
            // must also exist there. Until then presente is true for any picture, and the list
            // alone decides.
            if (!conhecida || !presente) quebrados << pagina + QStringLiteral(" img ") + imagem;
        }
    }
    // If the parsing found no link at all, an empty list of broken ones would prove nothing.
    QVERIFY(links > 0);
    QVERIFY2(quebrados.isEmpty(), qPrintable(quebrados.join(QStringLiteral(", "))));
}

void JanelaAjudaTest::procura_data() {
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<QString>("primeiro");  // empty: no topic at all
    // The first rows show that accents and case do not count, whether in the query or in the
    // title.
    QTest::newRow("sem acento acha título acentuado")
        << "parametros" << QStringLiteral("Parâmetros da usina");
    QTest::newRow("com acento") << QStringLiteral("validação")
                                << QStringLiteral("Falhas que interrompem a validação");
    QTest::newRow("maiúsculas") << "CPF" << QStringLiteral("Teste de CPF/CNPJ");
    QTest::newRow("maiúsculas e acento") << QStringLiteral("ACHADOS") << "Achados e o que fazer";
    // Word order does not matter: "erros lista" finds "A lista de erros".
    QTest::newRow("duas palavras no título") << "erros lista"
                                             << "A lista de erros";
    // The word has to be spelled here exactly as the page spells it, so a change to one needs the
    // same change to the other.
    QTest::newRow("palavra só no texto") << "Dectectadas"
                                         << "Validar uma quinzena passo a passo";
    // The start of a word is enough to match.
    QTest::newRow("começo de palavra no texto") << "clarif"
                                                << "Achados e o que fazer";
    // A topic with the word in its title comes before those that have it only in their text.
    QTest::newRow("título antes do texto") << "quinzena"
                                           << "Validar uma quinzena passo a passo";
    QTest::newRow("palavra em lugar nenhum") << "xilofone"
                                             << "";
    // Each word has to be found: "parametros" alone has a result in the first row, but adding
    // "xilofone" leaves none.
    QTest::newRow("uma palavra que falta basta") << "parametros xilofone"
                                                 << "";
    // A query without words gives no topics, not the whole list.
    QTest::newRow("em branco") << "   "
                               << "";
    QTest::newRow("vazia") << ""
                           << "";
}

void JanelaAjudaTest::procura() {
    QFETCH(QString, consulta);
    QFETCH(QString, primeiro);

    const JanelaAjuda janela(JanelaAjuda::Pagina::Conteudo);
    const QStringList achados = janela.procura(consulta);
    if (primeiro.isEmpty()) {
        QCOMPARE(achados, QStringList{});
    } else {
        QVERIFY(!achados.isEmpty());
        QCOMPARE(achados.first(), primeiro);
        // A topic is listed once, however many times the query matches in it.
        QCOMPARE(achados.count(primeiro), 1);
    }
}

// The index is read from the pages: every page is a topic that its own title finds first, and
// the contents page is not a topic.
void JanelaAjudaTest::cadaTituloAchaASuaPagina() {
    const JanelaAjuda janela(JanelaAjuda::Pagina::Conteudo);
    const QString tituloConteudo = tituloDe(conteudo);
    for (const QString& pagina : paginasDoManual()) {
        const QString titulo = tituloDe(pagina);
        // Checked before the contents page is skipped, so that page needs a title as well.
        QVERIFY2(!titulo.isEmpty(), qPrintable(pagina));
        if (pagina == conteudo) continue;
        const QStringList achados = janela.procura(titulo);
        QVERIFY2(!achados.isEmpty() && achados.first() == titulo, qPrintable(pagina));
        QVERIFY(!achados.contains(tituloConteudo));
    }
}

void JanelaAjudaTest::escolherResultadoMostraAPagina_data() {
    QTest::addColumn<QString>("consulta");
    QTest::addColumn<bool>("comEnter");  // else a click on the first result
    QTest::addColumn<QString>("pagina");
    QTest::newRow("clique") << "afc" << false << "achados.html";
    QTest::newRow("Enter") << QStringLiteral("AFC inválido") << true << "achados.html";
    QTest::newRow("sem acento") << "municipio" << false << "achados.html";
    // The other rows end at achados.html; this one shows that the page follows the result chosen.
    QTest::newRow("outra página") << "dectectadas" << true << "validar-quinzena.html";
}

void JanelaAjudaTest::escolherResultadoMostraAPagina() {
    QFETCH(QString, consulta);
    QFETCH(bool, comEnter);
    QFETCH(QString, pagina);

    JanelaAjuda janela(JanelaAjuda::Pagina::Procurar);
    janela.show();
    // Exposure is enough here because the typing is sent straight to the field. The Enter path
    // depends on focus and waits for activation itself.
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    auto* navegador = janela.findChild<QTextBrowser*>(QStringLiteral("navegador"));
    auto* entrada = janela.findChild<QLineEdit*>(QStringLiteral("entradaProcura"));
    auto* lista = janela.findChild<QListWidget*>(QStringLiteral("listaResultados"));
    QVERIFY(navegador && entrada && lista);

    digita(entrada, consulta);
    // The results follow the typing, with no key to start the search, and must agree in number
    // with procura().
    QCOMPARE(lista->count(), janela.procura(consulta).size());
    QVERIFY(lista->count() > 0);
    QCOMPARE(lista->item(0)->text(), tituloDe(pagina));
    if (comEnter) {
        // Enter moves on to the results, the first one current; Enter there opens it.
        QApplication::setActiveWindow(&janela);
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        entrada->setFocus();
        // Return moves the focus only because initTestCase() installed the keyboard handling;
        // without it the wait below would time out.
        QTest::keyClick(entrada, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), lista);
        QTest::keyClick(lista, Qt::Key_Return);
    } else {
        // visualItemRect is in viewport coordinates, so the viewport gets the click.
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualItemRect(lista->item(0)).center());
    }
    QCOMPARE(navegador->source(), enderecoDe(pagina));
    QCOMPARE(navegador->documentTitle(), tituloDe(pagina));

    // The words are marked, and the page has moved to where they are.
    const QStringList palavras = semAcento(consulta).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Marks and query are folded alike before comparing: "AFC inválido" gives the words "afc" and
    // "invalido".
    const QList<QTextEdit::ExtraSelection> marcas = navegador->extraSelections();
    QVERIFY(!marcas.isEmpty());
    bool algumaVisivel = false;
    for (const QTextEdit::ExtraSelection& m : marcas) {
        const QString marcada = semAcento(m.cursor.selectedText());
        // A mark may be longer than the word sought, since the start of a word matches, so
        // startsWith is used and not equality.
        QVERIFY2(std::any_of(palavras.begin(), palavras.end(),
                             [&](const QString& p) { return marcada.startsWith(p); }),
                 qPrintable(marcada));
        // cursorRect is in viewport coordinates, so an overlap with the viewport means the mark is
        // on screen. One is enough, as a long page cannot show them all.
        algumaVisivel |= navegador->viewport()->rect().intersects(navegador->cursorRect(m.cursor));
    }
    QVERIFY(algumaVisivel);
    // Shows that the page really scrolled. Each query in the table therefore needs its match below
    // the first screenful of the page.
    QVERIFY(navegador->verticalScrollBar()->value() > 0);

    // Leaving the page takes its marks away.
    navegador->setSource(enderecoDe(conteudo));
    QVERIFY(navegador->extraSelections().isEmpty());
}

void JanelaAjudaTest::botoesNavegam() {
    JanelaAjuda janela(JanelaAjuda::Pagina::Conteudo);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    auto* navegador = janela.findChild<QTextBrowser*>(QStringLiteral("navegador"));
    auto* conteudoBotao = janela.findChild<QToolButton*>(QStringLiteral("botaoConteudo"));
    auto* voltar = janela.findChild<QToolButton*>(QStringLiteral("botaoVoltar"));
    auto* avancar = janela.findChild<QToolButton*>(QStringLiteral("botaoAvancar"));
    auto* procurar = janela.findChild<QToolButton*>(QStringLiteral("botaoProcurar"));
    auto* painel = janela.findChild<QWidget*>(QStringLiteral("painelProcura"));
    QVERIFY(navegador && conteudoBotao && voltar && avancar && procurar && painel);

    // The opening page must not leave an entry behind it, or Back would be enabled from the start.
    QVERIFY(!voltar->isEnabled());
    QVERIFY(!avancar->isEnabled());
    // Setting the source adds to the browser's history as following a link does, which enables
    // Back and leaves nothing ahead.
    navegador->setSource(enderecoDe(QStringLiteral("parametros.html")));
    QVERIFY(voltar->isEnabled());
    QVERIFY(!avancar->isEnabled());

    QTest::mouseClick(voltar, Qt::LeftButton);
    QCOMPARE(navegador->source(), enderecoDe(conteudo));
    // Going back keeps the page that was left as the one ahead.
    QVERIFY(avancar->isEnabled());
    QTest::mouseClick(avancar, Qt::LeftButton);
    QCOMPARE(navegador->source(), enderecoDe(QStringLiteral("parametros.html")));
    QTest::mouseClick(conteudoBotao, Qt::LeftButton);
    QCOMPARE(navegador->source(), enderecoDe(conteudo));

    QVERIFY(!painel->isVisible());
    // The button works as a switch: one click shows the panel and the next hides it.
    QTest::mouseClick(procurar, Qt::LeftButton);
    QVERIFY(painel->isVisible());
    QTest::mouseClick(procurar, Qt::LeftButton);
    QVERIFY(!painel->isVisible());

    // A window already open is turned to the search by the help menu, and the button agrees.
    janela.abre(JanelaAjuda::Pagina::Procurar);
    QVERIFY(painel->isVisible());
    QVERIFY(procurar->isChecked());
    // Turning to the search leaves the page on show as it was.
    QCOMPARE(navegador->source(), enderecoDe(conteudo));
}

QTEST_MAIN(JanelaAjudaTest)
#include "JanelaAjudaTest.moc"
