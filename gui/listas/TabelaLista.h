// The table of a list window: a header whose columns may stand under a group title spanning
// them, and leading columns that stay in view when the list is scrolled sideways.
//
// GUI thread.
#pragma once

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

namespace gui {

// A horizontal header in two rows: the group title over the columns that share it, the
// column's own title below; a column with no group takes both rows.
class CabecalhoAgrupado : public QHeaderView {
    Q_OBJECT
  public:
    explicit CabecalhoAgrupado(QWidget* pai = nullptr);
    // One group title (or an empty one) per column.
    void defineGrupos(QStringList grupos);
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

    // Call after setModel: the first `fixas` columns stay in view; `grupos` as for the header.
    void configura(int fixas, const QStringList& grupos);
    QTableView* colunasFixas() const { return fixas_; }
    // A click on a column's title, a fixed one's included, sorts the model by that column; a
    // second click reverses the order. The model starts in its own order.
    void permiteOrdenar();

  protected:
    void resizeEvent(QResizeEvent* evento) override;
    QModelIndex moveCursor(CursorAction acao, Qt::KeyboardModifiers modificadores) override;
    void scrollTo(const QModelIndex& indice, ScrollHint dica = EnsureVisible) override;

  private:
    void posicionaFixas();
    int larguraFixa() const;

    QTableView* fixas_;
    int quantasFixas_ = 0;
};

}  // namespace gui
