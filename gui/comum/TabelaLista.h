// The table of a list window: a header whose columns may stand under a group title spanning
// them, and fixed columns that stay in view when the list is scrolled sideways.
//
// The fixed columns keep their place in the order of the columns: at the list's left end every
// column stands where it belongs; scrolling right, the columns before them go out of view as
// usual and the fixed ones go left with them until they reach the left edge, where they stay
// while the later columns pass beneath them. A view of their own, with its own header, lies over
// the table there; the two views share the model, the selection, the rows in view and the widths.
//
// GUI thread.
#pragma once

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

namespace gui {

// The widest of `caracteres` in `metricas`.
QChar maisLargoDe(const QFontMetricsF& metricas, QStringView caracteres);
// The widest text in `metricas` of the shape of `modelo`: every digit made the font's widest.
QString formaMaisLarga(const QFontMetricsF& metricas, QStringView modelo);
// How wide `texto` is in `fonte` as an item lays it out on one line.
qreal avancoDoTexto(const QFont& fonte, const QString& texto);
// The width a column of `tabela` needs to show whole a text of advance `avanco`: the item's
// margins around it and the grid line beside it.
int larguraParaTexto(const QTableView& tabela, qreal avanco);

// A horizontal header in two rows: the group title over the columns that share it, the
// column's own title below; a column with no group takes both rows.
class CabecalhoAgrupado : public QHeaderView {
    Q_OBJECT
  public:
    explicit CabecalhoAgrupado(QWidget* pai = nullptr);
    // One group title (or an empty one) per column.
    void defineGrupos(QStringList grupos);
    // The width the cell of group title `grupo` needs to show it whole.
    int larguraDoGrupo(const QString& grupo) const;
    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* pintor, const QRect& retangulo, int coluna) const override;

  private:
    QStringList grupos_;
};

class TabelaLista : public QTableView {
    Q_OBJECT
  public:
    explicit TabelaLista(QWidget* pai = nullptr);

    // Call after setModel and after the columns have their widths: the `fixas` columns from
    // `primeiraFixa` on stay in view; `grupos` as for the header. The columns of a group are
    // widened, evenly, as far as its title needs.
    void configura(int primeiraFixa, int fixas, const QStringList& grupos);
    // The first `fixas` columns stay in view.
    void configura(int fixas, const QStringList& grupos) { configura(0, fixas, grupos); }
    // The view over the fixed columns, hidden when there are none or when they would fill the
    // list on their own.
    QTableView* colunasFixas() const { return fixas_; }
    // A click on a column's title, a fixed one's included, sorts the model by that column; a
    // second click reverses the order. The model starts in its own order.
    void permiteOrdenar();

    // Keyboard moves and scrollTo bring a column out from under the fixed ones; a fixed column
    // is in view wherever the list stands, and only the rows are scrolled to it.
    void scrollTo(const QModelIndex& indice, ScrollHint dica = EnsureVisible) override;

  protected:
    // Home goes to the list's left end, whether its first column is fixed or not.
    QModelIndex moveCursor(CursorAction acao, Qt::KeyboardModifiers modificadores) override;
    void resizeEvent(QResizeEvent* evento) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;

  private:
    bool fixa(int coluna) const;
    int larguraFixa() const;
    // Where the fixed columns stand in the viewport, at horizontal offset `deslocamento`.
    int xDasFixas(int deslocamento) const;
    void posicionaFixas();
    void alargaGrupos(const QStringList& grupos);

    QTableView* fixas_;
    int primeiraFixa_ = 0;
    int quantasFixas_ = 0;
};

}  // namespace gui
