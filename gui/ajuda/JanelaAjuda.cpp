#include "gui/ajuda/JanelaAjuda.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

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

QUrl enderecoDe(const QString& pagina) {
    return QUrl(QStringLiteral("qrc:/ajuda/") + pagina);
}

QString htmlDe(const QString& pagina) {
    QFile arquivo(pastaManual + QLatin1Char('/') + pagina);
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

// One character without its accent and its case; one for one, so that positions in a folded
// text are positions in the original.
QChar dobrado(QChar c) {
    for (int i = 0; i < 4 && c.decompositionTag() != QChar::NoDecomposition; ++i) {
        const QString partes = c.decomposition();
        if (partes.isEmpty()) break;
        c = partes.front();
    }
    return c.toCaseFolded();
}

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
    for (qsizetype i = 0; i <= texto.size(); ++i) {
        if (i < texto.size()) {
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
            if (!alvos.contains(alvo)) alvos.append(alvo);
        }
    }
    return alvos;
}

}  // namespace

JanelaAjuda::JanelaAjuda(Pagina inicial, QWidget* pai) : QWidget(pai) {
    setWindowTitle(QStringLiteral("Ajuda"));
    montaTopicos();

    auto botao = [this](const char* nome, const QString& texto, QStyle::StandardPixmap icone,
                        const QString& dica) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(nome));
        b->setText(texto);
        b->setIcon(style()->standardIcon(icone));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setToolTip(dica);
        return b;
    };
    botaoConteudo_ = botao("botaoConteudo", QStringLiteral("Conteúdo"), QStyle::SP_DirHomeIcon,
                           QStringLiteral("Lista de todas as páginas"));
    botaoVoltar_ = botao("botaoVoltar", QStringLiteral("Voltar"), QStyle::SP_ArrowBack,
                         QStringLiteral("Página vista antes (Alt+←)"));
    botaoAvancar_ = botao("botaoAvancar", QStringLiteral("Avançar"), QStyle::SP_ArrowForward,
                          QStringLiteral("Página de onde você voltou (Alt+→)"));
    botaoProcurar_ =
        botao("botaoProcurar", QStringLiteral("Procurar"), QStyle::SP_FileDialogContentsView,
              QStringLiteral("Procurar palavras nas páginas (Ctrl+F)"));
    botaoProcurar_->setCheckable(true);
    botaoVoltar_->setEnabled(false);
    botaoAvancar_->setEnabled(false);

    auto* barra = new QHBoxLayout;
    barra->setSpacing(2);
    barra->addWidget(botaoConteudo_);
    barra->addWidget(botaoVoltar_);
    barra->addWidget(botaoAvancar_);
    barra->addSpacing(12);
    barra->addWidget(botaoProcurar_);
    barra->addStretch();

    painelProcura_ = new QWidget(this);
    painelProcura_->setObjectName(QStringLiteral("painelProcura"));
    auto* rotulo = new QLabel(QStringLiteral("Procurar:"), painelProcura_);
    entradaProcura_ = new QLineEdit(painelProcura_);
    entradaProcura_->setObjectName(QStringLiteral("entradaProcura"));
    entradaProcura_->setClearButtonEnabled(true);
    entradaProcura_->setPlaceholderText(QStringLiteral("uma ou mais palavras"));
    rotulo->setBuddy(entradaProcura_);
    listaResultados_ = new QListWidget(painelProcura_);
    listaResultados_->setObjectName(QStringLiteral("listaResultados"));
    avisoProcura_ =
        new QLabel(QStringLiteral("Nenhuma página tem todas essas palavras."), painelProcura_);
    avisoProcura_->setObjectName(QStringLiteral("avisoProcura"));
    avisoProcura_->setWordWrap(true);
    avisoProcura_->hide();
    auto* colunaProcura = new QVBoxLayout(painelProcura_);
    colunaProcura->setContentsMargins(0, 0, 0, 0);
    colunaProcura->addWidget(rotulo);
    colunaProcura->addWidget(entradaProcura_);
    colunaProcura->addWidget(avisoProcura_);
    colunaProcura->addWidget(listaResultados_, 1);

    navegador_ = new QTextBrowser(this);
    navegador_->setObjectName(QStringLiteral("navegador"));
    navegador_->setOpenExternalLinks(true);
    navegador_->document()->setDefaultStyleSheet(estiloPaginas);

    auto* divisor = new QSplitter(Qt::Horizontal, this);
    divisor->addWidget(painelProcura_);
    divisor->addWidget(navegador_);
    divisor->setStretchFactor(0, 0);
    divisor->setStretchFactor(1, 1);
    divisor->setCollapsible(0, false);
    divisor->setCollapsible(1, false);
    divisor->setSizes({220, 540});

    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(6, 4, 6, 6);
    coluna->addLayout(barra);
    coluna->addWidget(divisor, 1);

    connect(botaoConteudo_, &QToolButton::clicked, this, [this] { abre(Pagina::Conteudo); });
    connect(botaoVoltar_, &QToolButton::clicked, navegador_, &QTextBrowser::backward);
    connect(botaoAvancar_, &QToolButton::clicked, navegador_, &QTextBrowser::forward);
    connect(botaoProcurar_, &QToolButton::toggled, this, [this](bool sim) {
        mostraProcura(sim);
        if (sim) entradaProcura_->setFocus();
    });
    connect(navegador_, &QTextBrowser::backwardAvailable, botaoVoltar_, &QWidget::setEnabled);
    connect(navegador_, &QTextBrowser::forwardAvailable, botaoAvancar_, &QWidget::setEnabled);
    // The marks of a search are positions in one page; another page must not inherit them.
    connect(navegador_, &QTextBrowser::sourceChanged, this,
            [this] { navegador_->setExtraSelections({}); });
    connect(entradaProcura_, &QLineEdit::textChanged, this, &JanelaAjuda::atualizaResultados);
    connect(listaResultados_, &QListWidget::itemClicked, this, &JanelaAjuda::abreResultado);
    connect(listaResultados_, &QListWidget::itemActivated, this, &JanelaAjuda::abreResultado);

    // Within this window only: beside it, in the same frame, are the main window's own keys.
    auto atalho = [this](QKeySequence::StandardKey tecla, auto acao) {
        auto* a = new QShortcut(tecla, this);
        a->setContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QShortcut::activated, this, acao);
    };
    atalho(QKeySequence::Back, [this] { navegador_->backward(); });
    atalho(QKeySequence::Forward, [this] { navegador_->forward(); });
    atalho(QKeySequence::Find, [this] { abre(Pagina::Procurar); });

    mostraProcura(false);
    abre(inicial);
    resize(sizeHint());
}

void JanelaAjuda::abre(Pagina pagina) {
    switch (pagina) {
        case Pagina::Conteudo:
            navegador_->setSource(enderecoDe(paginaConteudo));
            break;
        case Pagina::ComoUsar:
            navegador_->setSource(enderecoDe(paginaComoUsar));
            break;
        case Pagina::Procurar:
            if (navegador_->source().isEmpty()) navegador_->setSource(enderecoDe(paginaConteudo));
            mostraProcura(true);
            entradaProcura_->setFocus();
            entradaProcura_->selectAll();
            break;
    }
}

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
        if (t.titulo.isEmpty()) t.titulo = pagina;
        t.endereco = endereco;
        t.palavrasTitulo = textosDe(palavrasDe(t.titulo));
        t.palavrasTexto = textosDe(palavrasDe(documento.toPlainText()));
        // Pages the contents do not list come after those it does.
        const qsizetype lugar = ordem.indexOf(endereco);
        t.ordem = int(lugar >= 0 ? lugar : ordem.size() + topicos_.size());
        topicos_.append(t);
    }
}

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
            a.noTitulo += noTitulo ? 1 : 0;
            a.vezes += int(vezes);
        }
        if (todas) achados.append(a);
    }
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
    const bool tinhaFoco = painelProcura_->isAncestorOf(focusWidget());
    painelProcura_->setVisible(visivel);
    const QSignalBlocker semEco(botaoProcurar_);
    botaoProcurar_->setChecked(visivel);
    if (!visivel && tinhaFoco) navegador_->setFocus();
}

void JanelaAjuda::atualizaResultados() {
    const QStringList palavras = textosDe(palavrasDe(entradaProcura_->text()));
    listaResultados_->clear();
    for (const Topico* t : topicosDe(palavras)) {
        auto* item = new QListWidgetItem(t->titulo, listaResultados_);
        item->setData(Qt::UserRole, t->endereco);
    }
    avisoProcura_->setVisible(!palavras.isEmpty() && listaResultados_->count() == 0);
}

void JanelaAjuda::abreResultado(QListWidgetItem* item) {
    if (!item) return;
    const QUrl endereco = item->data(Qt::UserRole).toUrl();
    if (navegador_->source() != endereco) navegador_->setSource(endereco);
    destaca(textosDe(palavrasDe(entradaProcura_->text())));
}

// Marks every word of the page that begins with a word of the search and scrolls to the first
// paragraph holding the most of them, so that a long page opens where it answers.
void JanelaAjuda::destaca(const QStringList& palavras) {
    QTextCharFormat marca;
    marca.setBackground(QColor(255, 230, 120));
    QList<QTextEdit::ExtraSelection> marcas;
    QTextBlock melhor;
    qsizetype maisPalavras = 0;
    QTextDocument* documento = navegador_->document();
    for (QTextBlock b = documento->begin(); b.isValid(); b = b.next()) {
        QStringList achadas;
        for (const Palavra& p : palavrasDe(b.text())) {
            const auto q = std::find_if(palavras.begin(), palavras.end(),
                                        [&](const QString& w) { return p.texto.startsWith(w); });
            if (q == palavras.end()) continue;
            if (!achadas.contains(*q)) achadas << *q;
            QTextCursor cursor(documento);
            cursor.setPosition(int(b.position() + p.inicio));
            cursor.setPosition(int(b.position() + p.fim), QTextCursor::KeepAnchor);
            marcas.append({cursor, marca});
        }
        if (achadas.size() > maisPalavras) {
            melhor = b;
            maisPalavras = achadas.size();
        }
    }
    navegador_->setExtraSelections(marcas);
    if (!melhor.isValid()) return;
    const QRectF area = documento->documentLayout()->blockBoundingRect(melhor);
    navegador_->verticalScrollBar()->setValue(qRound(area.top()) - 8);
}

}  // namespace gui
