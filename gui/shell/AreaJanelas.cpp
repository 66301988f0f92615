#include "gui/shell/AreaJanelas.h"

#include <QPainter>

namespace gui {

AreaJanelas::AreaJanelas(QWidget* pai)
    : QMdiArea(pai), fundo_(QStringLiteral(":/recursos/fundo.svg")) {
    setBackground(QColor(0x6f, 0x8f, 0x6a));
}

void AreaJanelas::paintEvent(QPaintEvent* evento) {
    if (!fundo_.isValid()) {
        QMdiArea::paintEvent(evento);
        return;
    }
    const QSize tamanho = viewport()->size();
    if (desenhado_.size() != tamanho * devicePixelRatioF()) {
        desenhado_ = QPixmap(tamanho * devicePixelRatioF());
        desenhado_.setDevicePixelRatio(devicePixelRatioF());
        QPainter p(&desenhado_);
        const QSizeF natural = fundo_.defaultSize();
        const qreal escala =
            std::max(tamanho.width() / natural.width(), tamanho.height() / natural.height());
        const QSizeF coberto = natural * escala;
        fundo_.render(&p, QRectF(QPointF((tamanho.width() - coberto.width()) / 2,
                                         (tamanho.height() - coberto.height()) / 2),
                                 coberto));
    }
    QPainter p(viewport());
    p.drawPixmap(0, 0, desenhado_);
}

}  // namespace gui
