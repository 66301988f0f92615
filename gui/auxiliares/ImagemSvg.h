// A picture drawn from an SVG file, scaled to the widget with its proportions kept and centred in
// it. Until a picture has been loaded, or when the file cannot be read, it draws nothing.
//
// GUI thread only.
#pragma once

#include <QWidget>

class QSvgRenderer;

namespace gui {

class ImagemSvg : public QWidget {
    Q_OBJECT
  public:
    explicit ImagemSvg(QWidget* pai = nullptr);

    // Loads `arquivo`, a path or a resource (":/..."); false when it is missing or is not SVG, and
    // then nothing is drawn.
    bool carrega(const QString& arquivo);
    bool temImagem() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* evento) override;

  private:
    QSvgRenderer* desenho_;  // a child of this widget
};

}  // namespace gui
