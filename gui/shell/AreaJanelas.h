// The MDI area of the main window, over the program's own background picture (scaled to cover
// the area, its middle kept in view).
#pragma once

#include <QMdiArea>
#include <QPixmap>
#include <QSvgRenderer>

namespace gui {

class AreaJanelas : public QMdiArea {
    Q_OBJECT
  public:
    explicit AreaJanelas(QWidget* pai = nullptr);

  protected:
    void paintEvent(QPaintEvent* evento) override;

  private:
    QSvgRenderer fundo_;
    QPixmap desenhado_;  // the picture at the viewport's last size
};

}  // namespace gui
