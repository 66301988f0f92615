/*
 * Shows the manual's pages in a text browser and answers searches over them from an index held in
 * memory. The index is built once, in the constructor, from the same resources the browser
 * displays, and later searches read only that index. Titles, page texts and queries go through the
 * same folding and word splitting, so that matching is a plain prefix test. Choosing a result
 * loads its page and then marks the matches in the browser's own document, whose paragraphs are
 * split again because the index keeps words without their positions.
 */
#include "gui/ajuda/JanelaAjuda.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "ui_JanelaAjuda.h"

namespace gui {

namespace {

const QString pastaManual = QStringLiteral(":/ajuda");
const QString paginaConteudo = QStringLiteral("index.html");
const QString paginaComoUsar = QStringLiteral("como-usar.html");

// Headings in the program's blue; the pages themselves stay plain HTML.
const QString estiloPaginas = QStringLiteral(
    "h1 { color: #1f3a68; }"
    "h2 { color: #1f3a68; margin-top: 16px; }"
    "h3 { color: #2a5185; margin-top: 12px; margin-bottom: 2px; }"
    "th { background-color: #e4e9f1; }"
    "pre { background-color: #f2f2ec; }");

// The same resource has two spellings: QFile and QDir take ":/ajuda", while the browser takes a
// "qrc:" URL. The index stores addresses made here, so they can be compared with the browser's
// source and with the resolved links of the contents page.
QUrl enderecoDe(const QString& pagina) {
    return QUrl(QStringLiteral("qrc:/ajuda/") + pagina);
}

// A page that cannot be opened gives an empty string, hence an empty document rather than an
// error.
QString htmlDe(const QString& pagina) {
    QFile arquivo(pastaManual + QLatin1Char('/') + pagina);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

// One character without its accent and its case; one for one, so that positions in a folded
// text are positions in the original.
QChar dobrado(QChar c) {
    // Each pass takes off one layer, because a decomposition may itself decompose: "ấ" gives "â"
    // and an acute, then "â" gives "a" and a circumflex, and "a" ends the loop. Keeping only the
    // first character holds the one-for-one rule even for a ligature, where "ﬁ" becomes "f".
    for (int i = 0; i < 4 && c.decompositionTag() != QChar::NoDecomposition; ++i) {
        const QString partes = c.decomposition();
        if (partes.isEmpty()) break;
        c = partes.front();
    }
    return c.toCaseFolded();
}

// Both positions index the original text, with `fim` one past the last character. The span can be
// longer than `texto`, since combining accents are left out of the folded word.
struct Palavra {
    qsizetype inicio;
    qsizetype fim;
    QString texto;  // folded
};

// The runs of letters and digits of `texto`; a separate combining accent stays inside its word.
QList<Palavra> palavrasDe(const QString& texto) {
    QList<Palavra> palavras;
    QString atual;
    qsizetype inicio = 0;
    // The loop goes one step past the end so that a word touching the end is closed by the same
    // code as the others. "Não há" gives {0, 3, "nao"} at the space and {4, 6, "ha"} at i = 6.
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        if (i < texto.size()) {
            // Skipped without closing the word: "a" followed by a separate acute is the single
            // word "a" spanning 0 to 2.
            if (texto[i].category() == QChar::Mark_NonSpacing) continue;
            const QChar c = dobrado(texto[i]);
            if (c.isLetterOrNumber()) {
                if (atual.isEmpty()) inicio = i;
                atual += c;
                continue;
            }
        }
        if (!atual.isEmpty()) palavras.append({inicio, i, atual});
        atual.clear();
    }
    return palavras;
}

QStringList textosDe(const QList<Palavra>& palavras) {
    QStringList textos;
    for (const Palavra& p : palavras)
        textos << p.texto;
    return textos;
}

QString primeiroTitulo(const QTextDocument& documento) {
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() == 1) return b.text().trimmed();
    }
    return {};
}

// The targets of the links of a page, resolved against it, without their fragments.
QList<QUrl> alvosDosLinks(const QTextDocument& documento, const QUrl& base) {
    QList<QUrl> alvos;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        for (auto f = b.begin(); !f.atEnd(); ++f) {
            const QTextCharFormat formato = f.fragment().charFormat();
            if (!formato.isAnchor() || formato.anchorHref().isEmpty()) continue;
            const QUrl alvo =
                base.resolved(QUrl(formato.anchorHref())).adjusted(QUrl::RemoveFragment);
            // Two links to different sections of one page count once, at the first one's place.
            // The position in this list becomes the topic's rank, so the document order must be
            // kept.
            if (!alvos.contains(alvo)) alvos.append(alvo);
        }
    }
    return alvos;
}

}  // namespace

// The order matters: setupUi creates the widgets that the other steps use, and the signals are
// connected before the first page is loaded so that the buttons follow the browser's history from
// the start.
JanelaAjuda::JanelaAjuda(Pagina inicial, QWidget* pai)
    : QWidget(pai), ui_(std::make_unique<Ui::JanelaAjuda>()) {
    ui_->setupUi(this);
    montaTopicos();
    poeIcones();
    // The first split of the two panes, which a .ui file cannot give.
    ui_->divisor->setSizes({220, 540});
    // A default style sheet applies only to HTML set after it, so it must be in place before abre
    // loads a page.
    ui_->navegador->document()->setDefaultStyleSheet(estiloPaginas);
    ligaNavegacao();
    ligaProcura();
    criaAtalhos();
    // Hidden before abre, not after, because Pagina::Procurar shows the panel again.
    mostraProcura(false);
    abre(inicial);
    resize(sizeHint());
}

// Defined here, where Ui::JanelaAjuda is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
JanelaAjuda::~JanelaAjuda() = default;

// The style's own pictures, which a .ui file cannot name.
void JanelaAjuda::poeIcones() {
    const std::pair<QToolButton*, QStyle::StandardPixmap> icones[] = {
        {ui_->botaoConteudo, QStyle::SP_DirHomeIcon},
        {ui_->botaoVoltar, QStyle::SP_ArrowBack},
        {ui_->botaoAvancar, QStyle::SP_ArrowForward},
        {ui_->botaoProcurar, QStyle::SP_FileDialogContentsView}};
    for (const auto& [botao, icone] : icones)
        botao->setIcon(style()->standardIcon(icone));
}

void JanelaAjuda::ligaNavegacao() {
    QTextBrowser* navegador = ui_->navegador;
    connect(ui_->botaoConteudo, &QToolButton::clicked, this, [this] { abre(Pagina::Conteudo); });
    connect(ui_->botaoVoltar, &QToolButton::clicked, navegador, &QTextBrowser::backward);
    connect(ui_->botaoAvancar, &QToolButton::clicked, navegador, &QTextBrowser::forward);
    connect(navegador, &QTextBrowser::backwardAvailable, ui_->botaoVoltar, &QWidget::setEnabled);
    connect(navegador, &QTextBrowser::forwardAvailable, ui_->botaoAvancar, &QWidget::setEnabled);
    // The marks of a search are positions in one page; another page must not inherit them.
    connect(navegador, &QTextBrowser::sourceChanged, this,
            [navegador] { navegador->setExtraSelections({}); });
}

void JanelaAjuda::ligaProcura() {
    // Runs when the user toggles the button; mostraProcura blocks the button's signals while it
    // sets the state itself.
    connect(ui_->botaoProcurar, &QToolButton::toggled, this, [this](bool sim) {
        mostraProcura(sim);
        if (sim) ui_->entradaProcura->setFocus();
    });
    connect(ui_->entradaProcura, &QLineEdit::textChanged, this, &JanelaAjuda::atualizaResultados);
    // Where a single click also activates an item, both signals arrive for one click. The second
    // call finds the page already open and only marks it again.
    connect(ui_->listaResultados, &QListWidget::itemClicked, this, &JanelaAjuda::abreResultado);
    connect(ui_->listaResultados, &QListWidget::itemActivated, this, &JanelaAjuda::abreResultado);
}

// Within this window only: beside it, in the same frame, are the main window's own keys.
void JanelaAjuda::criaAtalhos() {
    auto atalho = [this](QKeySequence::StandardKey tecla, auto acao) {
        auto* a = new QShortcut(tecla, this);
        a->setContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QShortcut::activated, this, acao);
    };
    atalho(QKeySequence::Back, [this] { ui_->navegador->backward(); });
    atalho(QKeySequence::Forward, [this] { ui_->navegador->forward(); });
    atalho(QKeySequence::Find, [this] { abre(Pagina::Procurar); });
}

void JanelaAjuda::abre(Pagina pagina) {
    switch (pagina) {
        case Pagina::Conteudo:
            ui_->navegador->setSource(enderecoDe(paginaConteudo));
            break;
        case Pagina::ComoUsar:
            ui_->navegador->setSource(enderecoDe(paginaComoUsar));
            break;
        case Pagina::Procurar:
            // The contents page is loaded only when the browser has nothing yet, so that starting
            // a search leaves the reader's current page in place.
            if (ui_->navegador->source().isEmpty())
                ui_->navegador->setSource(enderecoDe(paginaConteudo));
            mostraProcura(true);
            ui_->entradaProcura->setFocus();
            ui_->entradaProcura->selectAll();
            break;
    }
}

// Takes the same path as a query typed in the window, without touching the list or the browser.
QStringList JanelaAjuda::procura(const QString& consulta) const {
    QStringList titulos;
    for (const Topico* t : topicosDe(textosDe(palavrasDe(consulta))))
        titulos << t->titulo;
    return titulos;
}

void JanelaAjuda::montaTopicos() {
    const QUrl conteudo = enderecoDe(paginaConteudo);
    QTextDocument documentoConteudo;
    documentoConteudo.setHtml(htmlDe(paginaConteudo));
    // The contents page's links, in reading order, give the topics their rank.
    const QList<QUrl> ordem = alvosDosLinks(documentoConteudo, conteudo);

    const QStringList paginas =
        QDir(pastaManual).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString& pagina : paginas) {
        const QUrl endereco = enderecoDe(pagina);
        if (endereco == conteudo) continue;
        QTextDocument documento;
        documento.setHtml(htmlDe(pagina));
        Topico t;
        t.titulo = documento.metaInformation(QTextDocument::DocumentTitle).trimmed();
        if (t.titulo.isEmpty()) t.titulo = primeiroTitulo(documento);
        // The file name is the last resort, so that a topic never has an empty title in the
        // results.
        if (t.titulo.isEmpty()) t.titulo = pagina;
        t.endereco = endereco;
        t.palavrasTitulo = textosDe(palavrasDe(t.titulo));
        t.palavrasTexto = textosDe(palavrasDe(documento.toPlainText()));
        // Pages the contents do not list come after those it does.
        const qsizetype lugar = ordem.indexOf(endereco);
        // With 10 links in the contents and 3 topics already added, an unlisted page gets 13,
        // beyond the listed places 0 to 9. As topicos_ grows, unlisted pages keep their order by
        // file name.
        t.ordem = int(lugar >= 0 ? lugar : ordem.size() + topicos_.size());
        topicos_.append(t);
    }
}

// A topic must match every query word, in its title or its text. The pointers returned point into
// topicos_, so they hold only while that list is unchanged.
QList<const JanelaAjuda::Topico*> JanelaAjuda::topicosDe(const QStringList& palavras) const {
    struct Achado {
        const Topico* topico;
        int noTitulo;
        int vezes;
    };
    if (palavras.isEmpty()) return {};
    QList<Achado> achados;
    for (const Topico& t : topicos_) {
        Achado a{&t, 0, 0};
        bool todas = true;
        for (const QString& q : palavras) {
            auto comeca = [&](const QString& p) { return p.startsWith(q); };
            const bool noTitulo =
                std::any_of(t.palavrasTitulo.begin(), t.palavrasTitulo.end(), comeca);
            const auto vezes =
                std::count_if(t.palavrasTexto.begin(), t.palavrasTexto.end(), comeca);
            if (!noTitulo && vezes == 0) {
                todas = false;
                break;
            }
            // The title counts query words that hit it, at most one each, while `vezes` adds up
            // every matching word of the text.
            a.noTitulo += noTitulo ? 1 : 0;
            a.vezes += int(vezes);
        }
        if (todas) achados.append(a);
    }
    // A page with one query word in its title comes before a page with none there, even if the
    // latter has 40 matches in its text. Matches in the text decide between equal titles, and the
    // place in the contents settles the rest.
    std::stable_sort(achados.begin(), achados.end(), [](const Achado& x, const Achado& y) {
        if (x.noTitulo != y.noTitulo) return x.noTitulo > y.noTitulo;
        if (x.vezes != y.vezes) return x.vezes > y.vezes;
        return x.topico->ordem < y.topico->ordem;
    });
    QList<const Topico*> topicos;
    for (const Achado& a : achados)
        topicos.append(a.topico);
    return topicos;
}

void JanelaAjuda::mostraProcura(bool visivel) {
    // Read before the panel is hidden, because hiding a widget that has the focus moves the focus
    // elsewhere.
    const bool tinhaFoco = ui_->painelProcura->isAncestorOf(focusWidget());
    ui_->painelProcura->setVisible(visivel);
    // Without the blocker, setChecked would emit toggled, which calls this method again and moves
    // the focus to the search entry.
    const QSignalBlocker semEco(ui_->botaoProcurar);
    ui_->botaoProcurar->setChecked(visivel);
    if (!visivel && tinhaFoco) ui_->navegador->setFocus();
}

void JanelaAjuda::atualizaResultados() {
    const QStringList palavras = textosDe(palavrasDe(ui_->entradaProcura->text()));
    ui_->listaResultados->clear();
    for (const Topico* t : topicosDe(palavras)) {
        auto* item = new QListWidgetItem(t->titulo, ui_->listaResultados);
        // The address travels with the item, so opening a result does not depend on its title
        // being unique.
        item->setData(Qt::UserRole, t->endereco);
    }
    // The notice needs at least one word in the query: a blank entry also gives an empty list, but
    // nothing was searched for.
    ui_->avisoProcura->setVisible(!palavras.isEmpty() && ui_->listaResultados->count() == 0);
}

void JanelaAjuda::abreResultado(QListWidgetItem* item) {
    if (!item) return;
    const QUrl endereco = item->data(Qt::UserRole).toUrl();
    // The page must be loaded before destaca runs, since a change of source clears the marks and
    // destaca works on the document then shown.
    if (ui_->navegador->source() != endereco) ui_->navegador->setSource(endereco);
    destaca(textosDe(palavrasDe(ui_->entradaProcura->text())));
}

// Marks every word of the page that begins with a word of the search and scrolls to the first
// paragraph holding the most of them, so that a long page opens where it answers.
void JanelaAjuda::destaca(const QStringList& palavras) {
    QTextCharFormat marca;
    marca.setBackground(QColor(255, 230, 120));
    QList<QTextEdit::ExtraSelection> marcas;
    QTextBlock melhor;
    qsizetype maisPalavras = 0;
    QTextDocument* documento = ui_->navegador->document();
    for (QTextBlock b = documento->begin(); b.isValid(); b = b.next()) {
        QStringList achadas;
        for (const Palavra& p : palavrasDe(b.text())) {
            // The first query word that fits claims the word: for "im importa", "importar" counts
            // as "im" alone.
            const auto q = std::find_if(palavras.begin(), palavras.end(),
                                        [&](const QString& w) { return p.texto.startsWith(w); });
            if (q == palavras.end()) continue;
            if (!achadas.contains(*q)) achadas << *q;
            QTextCursor cursor(documento);
            // Word positions are relative to the paragraph, so the block's own position is added
            // to get a place in the document.
            cursor.setPosition(int(b.position() + p.inicio));
            cursor.setPosition(int(b.position() + p.fim), QTextCursor::KeepAnchor);
            marcas.append({cursor, marca});
        }
        // Counts distinct query words, not occurrences, and the strict comparison lets the
        // earliest paragraph win a tie.
        if (achadas.size() > maisPalavras) {
            melhor = b;
            maisPalavras = achadas.size();
        }
    }
    // Replaces the whole set, so marks of an earlier search on the same page go away even when
    // nothing matches now.
    ui_->navegador->setExtraSelections(marcas);
    if (!melhor.isValid()) return;
    const QRectF area = documento->documentLayout()->blockBoundingRect(melhor);
    // Leaves 8 pixels above the paragraph; the scroll bar limits the value to its own range.
    ui_->navegador->verticalScrollBar()->setValue(qRound(area.top()) - 8);
}

}  // namespace gui
