// The MDI area of the main window, over the program's own background picture, scaled to cover
// the area with its middle kept in view.
//
// The picture is drawn once, on a worker thread, at a size that covers a large screen; until it
// is ready the area shows a plain colour, and resizing only rescales it. So neither the start of
// the program nor resizing its window waits for the drawing.
#pragma once

#include <QImage>
#include <QMdiArea>
#include <QPixmap>

#include "gui/comum/Trabalhos.h"

namespace gui {

class AreaJanelas : public QMdiArea {
    Q_OBJECT
  public:
    explicit AreaJanelas(QWidget* pai = nullptr);
    ~AreaJanelas() override;

    bool fundoPronto() const { return !fundo_.isNull(); }

  signals:
    void fundoDesenhado();

  protected:
    void paintEvent(QPaintEvent* evento) override;

  private:
    QImage fundo_;         // the whole picture, once drawn
    QPixmap ajustado_;     // the part in view at the viewport's last size
    Trabalhos trabalhos_;  // last: see Trabalhos.h
};

}  // namespace gui
