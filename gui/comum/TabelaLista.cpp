/*
 * Shows a table in which a run of columns stays in sight while the others scroll sideways, under
 * headers that can carry group titles. The fixed columns are a second view, `fixas_`, laid over
 * the table and sharing its model and selection; the constructor links the vertical scrolling and
 * the column widths of the two. `configura` chooses the fixed columns and needs the model to be
 * set before it. From then on `posicionaFixas` lays the overlay out again after resizes, sideways
 * scrolling and width changes.
 */
#include "gui/comum/TabelaLista.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>
#include <limits>

namespace gui {

// A null QChar stands for "none yet", and is what an empty input returns; on a tie the earlier
// character stays.
QChar maisLargoDe(const QFontMetricsF& metricas, QStringView caracteres) {
    QChar r;
    for (const QChar c : caracteres)
        if (r.isNull() || metricas.horizontalAdvance(c) > metricas.horizontalAdvance(r)) r = c;
    return r;
}

// If "0" is the widest digit, "12/05" becomes "00/00"; the other characters stay, so the result is
// as wide as that pattern can get.
QString formaMaisLarga(const QFontMetricsF& metricas, QStringView modelo) {
    const QChar digito = maisLargoDe(metricas, u"0123456789");
    QString texto = modelo.toString();
    for (QChar& c : texto)
        if (c.isDigit()) c = digito;
    return texto;
}

qreal avancoDoTexto(const QFont& fonte, const QString& texto) {
    QTextLayout layout(texto, fonte);
    layout.beginLayout();
    QTextLine linha = layout.createLine();
    // Wide enough to keep the text on one line, yet within the range of Qt's fixed-point text
    // widths.
    linha.setLineWidth(std::numeric_limits<int>::max() / 256);
    layout.endLayout();
    return linha.naturalTextWidth();
}

int larguraParaTexto(const QTableView& tabela, qreal avanco) {
    const int margem =
        tabela.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tabela) + 1;
    // With a style margin of 2, a text of 50.2 gives 51 + 2 * 3 + 1 = 58 pixels with the grid
    // shown.
    return qCeil(avanco) + 2 * margem + (tabela.showGrid() ? 1 : 0);
}

CabecalhoAgrupado::CabecalhoAgrupado(QWidget* pai) : QHeaderView(Qt::Horizontal, pai) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

void CabecalhoAgrupado::defineGrupos(QStringList grupos) {
    grupos_ = std::move(grupos);
    // The height hint depends on the groups, so the layout has to ask for it again.
    updateGeometry();
    viewport()->update();
}

int CabecalhoAgrupado::larguraDoGrupo(const QString& grupo) const {
    QStyleOptionHeader opcao;
    initStyleOption(&opcao);
    opcao.text = grupo;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &opcao, QSize(), this).width();
}

QSize CabecalhoAgrupado::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    const bool agrupa =
        std::any_of(grupos_.begin(), grupos_.end(), [](const QString& g) { return !g.isEmpty(); });
    // Room for two lines of text: a font 16 high gives 42. When all titles are empty the usual
    // height stays.
    if (agrupa) s.setHeight(2 * fontMetrics().height() + 10);
    return s;
}
// The upper half shows the group's title and the lower half the column's own, drawn by the base
// class; a column without a group uses the whole height.
void CabecalhoAgrupado::paintSection(QPainter* pintor, const QRect& retangulo, int coluna) const {
    const QString grupo = coluna < grupos_.size() ? grupos_[coluna] : QString();
    if (grupo.isEmpty()) {
        QHeaderView::paintSection(pintor, retangulo, coluna);
        return;
    }
    const int meio = retangulo.top() + retangulo.height() / 2;
    QRect abaixo = retangulo;
    abaixo.setTop(meio);
    pintor->save();
    QHeaderView::paintSection(pintor, abaixo, coluna);
    pintor->restore();

    // The group's cell runs over every neighbouring column of the same group; each column
    // paints its own share of it, so the title reads whole across them.
    int primeira = coluna, ultima = coluna;
    // `value` gives an empty string past the end of the list, which ends the run. The search goes
    // by logical index, so it counts on columns standing in model order.
    while (primeira > 0 && grupos_.value(primeira - 1) == grupo)
        --primeira;
    while (ultima + 1 < count() && grupos_.value(ultima + 1) == grupo)
        ++ultima;
    // For two columns 60 and 40 wide starting at 0, the cell spans 100 and the title is centred at
    // 50; the clip lets the first column paint the left 60 pixels and the second the rest.
    const int esquerda = sectionViewportPosition(primeira);
    const int direita = sectionViewportPosition(ultima) + sectionSize(ultima);
    const QRect celula(esquerda, retangulo.top(), direita - esquerda, meio - retangulo.top());

    pintor->save();
    pintor->setClipRect(
        QRect(retangulo.left(), retangulo.top(), retangulo.width(), meio - retangulo.top()));
    QStyleOptionHeader opcao;
    initStyleOption(&opcao);
    opcao.rect = celula;
    opcao.section = primeira;
    opcao.text = grupo;
    opcao.textAlignment = Qt::AlignCenter;
    opcao.position = QStyleOptionHeader::Middle;
    style()->drawControl(QStyle::CE_Header, &opcao, pintor, this);
    pintor->restore();
}

TabelaLista::TabelaLista(QWidget* pai) : QTableView(pai), fixas_(new QTableView(this)) {
    setHorizontalHeader(new CabecalhoAgrupado(this));
    fixas_->setHorizontalHeader(new CabecalhoAgrupado(fixas_));
    // The table's new header came after the view over the fixed columns: that view goes back
    // on top, its header over the table's.
    fixas_->raise();
    // Rows are chosen whole: Tab leaves the list for the next control, as in every window.
    setTabKeyNavigation(false);
    for (QTableView* v : {static_cast<QTableView*>(this), fixas_}) {
        v->verticalHeader()->hide();
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setWordWrap(false);
        // Both views take the row height from this table's font, so their rows line up.
        v->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        // In this mode the scroll bar counts pixels like the header's offset, which the sums in
        // `scrollTo` rely on.
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    fixas_->setFocusPolicy(Qt::NoFocus);
    fixas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixas_->setFrameShape(QFrame::NoFrame);
    fixas_->hide();
    // The two connections do not loop: setting a value the bar already has emits nothing.
    connect(fixas_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixas_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A fixed column resized from either header has its new width in both.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int coluna, int, int n) {
        if (fixa(coluna)) fixas_->setColumnWidth(coluna, n);
        // Also needed for other columns: resizing one to the left of the fixed ones shifts them.
        posicionaFixas();
    });
    connect(fixas_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int coluna, int, int n) {
                // Hiding a section also reports a resize, to 0. Without this check, hiding the
                // other columns in the overlay would collapse them in the table.
                if (fixa(coluna)) setColumnWidth(coluna, n);
            });
    // A row picked or opened on a fixed column is the table's, keys and double click alike.
    connect(fixas_, &QAbstractItemView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(fixas_, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
}

void TabelaLista::configura(int primeiraFixa, int fixas, const QStringList& grupos) {
    primeiraFixa_ = primeiraFixa;
    quantasFixas_ = model() ? std::max(fixas, 0) : 0;
    for (QHeaderView* h : {horizontalHeader(), fixas_->horizontalHeader()})
        static_cast<CabecalhoAgrupado*>(h)->defineGrupos(grupos);
    // Must come before the widths are copied to the overlay below.
    if (model()) alargaGrupos(grupos);
    // The overlay's header takes the table's height, not its own hint, so the first rows of both
    // start at the same level.
    fixas_->horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
    horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
    if (quantasFixas_ == 0) {
        fixas_->hide();
        return;
    }
    // Setting a model gives the view a new selection model, so the shared one must be set after
    // it. If the table gets another model, `configura` has to run again.
    fixas_->setModel(model());
    fixas_->setSelectionModel(selectionModel());
    for (int c = 0; c < model()->columnCount(); ++c) {
        fixas_->setColumnHidden(c, !fixa(c) || isColumnHidden(c));
        fixas_->setColumnWidth(c, columnWidth(c));
    }
    posicionaFixas();
}

void TabelaLista::alargaGrupos(const QStringList& grupos) {
    const auto* cabecalho = static_cast<const CabecalhoAgrupado*>(horizontalHeader());
    for (int primeira = 0; primeira < grupos.size();) {
        int fim = primeira + 1;
        while (fim < grupos.size() && grupos[fim] == grupos[primeira])
            ++fim;
        if (!grupos[primeira].isEmpty()) {
            int largura = 0, visiveis = 0;
            for (int c = primeira; c < fim; ++c)
                if (!isColumnHidden(c)) {
                    largura += columnWidth(c);
                    ++visiveis;
                }
            // The shortfall is shared equally and rounded up: a title needing 101 over two columns
            // of 40 lacks 21, so each gains (21 + 1) / 2 = 11. With all columns of the group
            // hidden `visiveis` is 0, but then the division is never reached.
            const int falta = cabecalho->larguraDoGrupo(grupos[primeira]) - largura;
            for (int c = primeira; falta > 0 && c < fim; ++c)
                if (!isColumnHidden(c))
                    setColumnWidth(c, columnWidth(c) + (falta + visiveis - 1) / visiveis);
        }
        primeira = fim;
    }
}

void TabelaLista::permiteOrdenar() {
    QHeaderView* cabecalho = horizontalHeader();
    QHeaderView* cabecalhoFixas = fixas_->horizontalHeader();
    // Enabling sorting sorts at once by the indicator's column; -1 keeps that from being the first
    // column.
    cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
    for (QHeaderView* h : {cabecalho, cabecalhoFixas}) {
        h->setSectionsClickable(true);
        h->setSortIndicatorShown(true);
    }
    // Only the table sorts. A click on the overlay's header reaches it through the indicator, and
    // the exchange ends once both headers agree.
    setSortingEnabled(true);
    // The two headers stand for one model: each takes the order the other chose.
    connect(cabecalhoFixas, &QHeaderView::sortIndicatorChanged, cabecalho,
            &QHeaderView::setSortIndicator);
    connect(cabecalho, &QHeaderView::sortIndicatorChanged, cabecalhoFixas,
            &QHeaderView::setSortIndicator);
}

bool TabelaLista::fixa(int coluna) const {
    return coluna >= primeiraFixa_ && coluna < primeiraFixa_ + quantasFixas_;
}

int TabelaLista::larguraFixa() const {
    int largura = 0;
    for (int c = primeiraFixa_; c < primeiraFixa_ + quantasFixas_; ++c)
        if (!isColumnHidden(c)) largura += columnWidth(c);
    return largura;
}

int TabelaLista::xDasFixas(int deslocamento) const {
    // The fixed columns scroll with the rest until they reach the left edge, then stay: starting
    // at 120, they stand at 70 for an offset of 50 and at 0 for an offset of 200.
    return std::max(0, horizontalHeader()->sectionPosition(primeiraFixa_) - deslocamento);
}

void TabelaLista::posicionaFixas() {
    if (quantasFixas_ == 0) return;
    const int largura = larguraFixa();
    const QRect vista = viewport()->geometry();
    // Fixed columns as wide as the list would leave nothing to scroll beside them: then the
    // list scrolls whole.
    if (largura == 0 || largura >= vista.width()) {
        fixas_->hide();
        return;
    }
    const int x = xDasFixas(horizontalHeader()->offset());
    const int topo = horizontalHeader()->geometry().top();
    // The overlay is cut at the viewport's right edge: 100 wide at x = 350 in a viewport of 400,
    // it gets 50. It runs from the header's top to the last row of pixels, hence the + 1.
    fixas_->setGeometry(vista.left() + x, topo, std::min(largura, vista.width() - x),
                        vista.bottom() + 1 - topo);
    fixas_->horizontalScrollBar()->setValue(0);
    fixas_->show();
}

void TabelaLista::resizeEvent(QResizeEvent* evento) {
    QTableView::resizeEvent(evento);
    posicionaFixas();
}

void TabelaLista::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Vertical movement reaches the overlay through the linked scroll bars.
    if (dx != 0) posicionaFixas();
}

void TabelaLista::updateGeometries() {
    // Runs first, because the position is worked out from the header and viewport it lays out.
    QTableView::updateGeometries();
    posicionaFixas();
}

QModelIndex TabelaLista::moveCursor(CursorAction acao, Qt::KeyboardModifiers modificadores) {
    if (acao == MoveHome) horizontalScrollBar()->setValue(0);
    return QTableView::moveCursor(acao, modificadores);
}

void TabelaLista::scrollTo(const QModelIndex& indice, ScrollHint dica) {
    QScrollBar* barra = horizontalScrollBar();
    // Kept because the base class knows nothing of the overlay and may scroll sideways to a column
    // already in sight there.
    const int antes = barra->value();
    QTableView::scrollTo(indice, dica);
    if (!indice.isValid() || fixas_->isHidden()) return;
    const int coluna = indice.column();
    const QHeaderView* cabecalho = horizontalHeader();
    if (fixa(coluna)) {
        const int direita = xDasFixas(antes) + cabecalho->sectionPosition(coluna) -
                            cabecalho->sectionPosition(primeiraFixa_) + columnWidth(coluna);
        // Two fixed columns of 60 held at the left edge end at 120; in a viewport of 400 the
        // second is in full sight, so the old position comes back.
        if (direita <= viewport()->width()) barra->setValue(antes);
    } else if (coluna >= primeiraFixa_ + quantasFixas_) {
        // The fixed columns cover the viewport's left up to their width once they stand at its
        // edge, and never cover a later column before that.
        const int limite = cabecalho->sectionPosition(coluna) - larguraFixa();
        // With a column starting at 500 and 120 of fixed width, any value over 380 would put its
        // left edge under the overlay; at 380 it begins right beside it.
        if (barra->value() > limite) barra->setValue(limite);
    }
}

}  // namespace gui
