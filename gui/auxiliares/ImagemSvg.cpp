#include "gui/auxiliares/ImagemSvg.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace gui {

ImagemSvg::ImagemSvg(QWidget* pai) : QWidget(pai), desenho_(new QSvgRenderer(this)) {}

bool ImagemSvg::carrega(const QString& arquivo) {
    // A missing file would only be logged; an empty document leaves nothing to draw.
    if (!QFile::exists(arquivo) || !desenho_->load(arquivo)) desenho_->load(QByteArray());
    // The mode belongs to the document, so each load resets it.
    desenho_->setAspectRatioMode(Qt::KeepAspectRatio);
    updateGeometry();
    update();
    return temImagem();
}

bool ImagemSvg::temImagem() const {
    return desenho_->isValid();
}

QSize ImagemSvg::sizeHint() const {
    return temImagem() ? desenho_->defaultSize() : QSize(0, 0);
}

void ImagemSvg::paintEvent(QPaintEvent*) {
    if (!temImagem()) return;
    QPainter pintor(this);
    desenho_->render(&pintor, rect());
}

}  // namespace gui
