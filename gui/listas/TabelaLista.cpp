/*
 * Keeps the leading columns of a table in view by laying a second QTableView over the left edge of
 * the first. Once configura has run with a model, both views share that model and its selection,
 * and signals keep their vertical scrolling in step; permiteOrdenar does the same for the sort
 * indicators. The overlay takes no focus, so keyboard moves run in the main table, which scrolls
 * cells out from beneath it. The header class makes a group title span columns by letting each
 * column paint its clipped slice of one wide cell.
 */
#include "gui/listas/TabelaLista.h"

#include <QPainter>
#include <QScrollBar>

namespace gui {

CabecalhoAgrupado::CabecalhoAgrupado(QWidget* pai) : QHeaderView(Qt::Horizontal, pai) {
    setSectionsClickable(false);
    setHighlightSections(false);
}

void CabecalhoAgrupado::defineGrupos(QStringList grupos) {
    // sizeHint depends on the titles, so the layout must ask for it again; a repaint alone would
    // leave the old height.
    grupos_ = std::move(grupos);
    updateGeometry();
    viewport()->update();
}

QSize CabecalhoAgrupado::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    const bool agrupa =
        std::any_of(grupos_.begin(), grupos_.end(), [](const QString& g) { return !g.isEmpty(); });
    // Room for two rows of text: a font height of 16 gives 2 * 16 + 10 = 42. With no group title
    // the base height stays.
    if (agrupa) s.setHeight(2 * fontMetrics().height() + 10);
    return s;
}

void CabecalhoAgrupado::paintSection(QPainter* pintor, const QRect& retangulo, int coluna) const {
    // The list may be shorter than the table: a column past its end counts as having no group.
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
    // value() returns an empty string outside the list, which never equals `grupo` here, so the
    // walk ends there. With the titles "", "A", "A", "B", column 2 finds primeira 1 and ultima 2.
    while (primeira > 0 && grupos_.value(primeira - 1) == grupo)
        --primeira;
    while (ultima + 1 < count() && grupos_.value(ultima + 1) == grupo)
        ++ultima;
    const int esquerda = sectionViewportPosition(primeira);
    const int direita = sectionViewportPosition(ultima) + sectionSize(ultima);
    const QRect celula(esquerda, retangulo.top(), direita - esquerda, meio - retangulo.top());

    pintor->save();
    // The cell drawn below is as wide as the whole group; without the clip each column would paint
    // over its neighbours.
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
    for (QTableView* v : {static_cast<QTableView*>(this), fixas_}) {
        v->verticalHeader()->hide();
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setWordWrap(false);
        // Both views need the same row height, or equal scroll positions would show different
        // rows.
        v->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    fixas_->setFocusPolicy(Qt::NoFocus);
    fixas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixas_->setFrameShape(QFrame::NoFrame);
    fixas_->hide();
    // The two connections do not loop for ever: setValue emits nothing when the value is
    // unchanged.
    connect(fixas_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixas_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // The overlay is as wide as the fixed columns together, so a new column width also needs a new
    // geometry.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int coluna, int, int n) {
        if (coluna < quantasFixas_) {
            fixas_->setColumnWidth(coluna, n);
            posicionaFixas();
        }
    });
}

void TabelaLista::configura(int fixas, const QStringList& grupos) {
    quantasFixas_ = fixas;
    // The casts hold because the constructor gives both views a CabecalhoAgrupado; another kind of
    // header would break them.
    static_cast<CabecalhoAgrupado*>(horizontalHeader())->defineGrupos(grupos);
    static_cast<CabecalhoAgrupado*>(fixas_->horizontalHeader())->defineGrupos(grupos);
    if (fixas <= 0 || !model()) {
        fixas_->hide();
        return;
    }
    // The model goes first: setModel gives the view a selection model of its own, which the shared
    // one then replaces.
    fixas_->setModel(model());
    fixas_->setSelectionModel(selectionModel());
    for (int c = 0; c < model()->columnCount(); ++c) {
        // With `fixas` 2 the overlay shows columns 0 and 1, except one that is hidden in the main
        // table.
        fixas_->setColumnHidden(c, c >= fixas || isColumnHidden(c));
        fixas_->setColumnWidth(c, columnWidth(c));
    }
    fixas_->horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
    horizontalHeader()->setFixedHeight(horizontalHeader()->sizeHint().height());
    fixas_->show();
    // The viewport and the overlay are siblings; the overlay must lie on top to cover the columns
    // scrolling beneath.
    viewport()->stackUnder(fixas_);
    posicionaFixas();
}

void TabelaLista::permiteOrdenar() {
    QHeaderView* cabecalho = horizontalHeader();
    QHeaderView* cabecalhoFixas = fixas_->horizontalHeader();
    // setSortingEnabled sorts at once by the indicator's section; -1 is set first so that no
    // column is chosen at the start.
    cabecalho->setSortIndicator(-1, Qt::AscendingOrder);
    for (QHeaderView* h : {cabecalho, cabecalhoFixas}) {
        h->setSectionsClickable(true);
        h->setSortIndicatorShown(true);
    }
    setSortingEnabled(true);
    // The two headers stand for one model: each takes the order the other chose.
    connect(cabecalhoFixas, &QHeaderView::sortIndicatorChanged, cabecalho,
            &QHeaderView::setSortIndicator);
    connect(cabecalho, &QHeaderView::sortIndicatorChanged, cabecalhoFixas,
            &QHeaderView::setSortIndicator);
}

int TabelaLista::larguraFixa() const {
    int largura = 0;
    for (int c = 0; c < quantasFixas_; ++c)
        if (!isColumnHidden(c)) largura += columnWidth(c);
    return largura;
}

void TabelaLista::posicionaFixas() {
    // Starts inside the frame and covers header and viewport, which leaves the horizontal scroll
    // bar below uncovered.
    fixas_->setGeometry(frameWidth(), frameWidth(), larguraFixa(),
                        viewport()->height() + horizontalHeader()->height());
}

void TabelaLista::resizeEvent(QResizeEvent* evento) {
    QTableView::resizeEvent(evento);
    posicionaFixas();
}

QModelIndex TabelaLista::moveCursor(CursorAction acao, Qt::KeyboardModifiers modificadores) {
    const QModelIndex atual = QTableView::moveCursor(acao, modificadores);
    // A cell moved to under the fixed columns is scrolled out from beneath them.
    if (quantasFixas_ > 0 && acao == MoveLeft && atual.column() >= quantasFixas_ &&
        visualRect(atual).left() < larguraFixa()) {
        // With 140 pixels fixed and the cell's left edge at 100, the bar moves by -40 and the cell
        // lands right beside the overlay. The sum works because the table scrolls per pixel.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(atual).left() -
                                        larguraFixa());
    }
    return atual;
}

void TabelaLista::scrollTo(const QModelIndex& indice, ScrollHint dica) {
    // Columns under the fixed ones are always in view: scroll down only.
    if (indice.column() >= quantasFixas_)
        QTableView::scrollTo(indice, dica);
    else
        QTableView::scrollTo(
            model()->index(indice.row(), quantasFixas_ < model()->columnCount() ? quantasFixas_
                                                                                : indice.column()),
            dica);
}

}  // namespace gui
