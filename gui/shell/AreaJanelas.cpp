/*
 * Draws the background picture once through trabalhos_ and paints a scaled, centred cut of it
 * behind the subwindows. fundo_ being null is the sign that the picture is not ready, and
 * paintEvent then falls back to the plain brush.
 */
#include "gui/shell/AreaJanelas.h"

#include <QPainter>
#include <QSvgRenderer>

namespace gui {

namespace {

const QColor corDeFundo(0xb9, 0xc8, 0xa4);

// Wide enough for a full-HD screen at no blur; the picture is 3:2.
QImage desenhaFundo() {
    QSvgRenderer svg(QStringLiteral(":/recursos/fundo.svg"));
    if (!svg.isValid()) return {};
    QImage imagem(QSize(1920, 1280), QImage::Format_RGB32);
    imagem.fill(corDeFundo);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    return imagem;
}

}  // namespace

AreaJanelas::AreaJanelas(QWidget* pai) : QMdiArea(pai) {
    setBackground(corDeFundo);
    trabalhos_.inicia(desenhaFundo,
                      [this](QImage imagem) {
                          fundo_ = std::move(imagem);
                          ajustado_ = {};
                          viewport()->update();
                          emit fundoDesenhado();
                      },
                      {.prioridadeBaixa = true});
}

AreaJanelas::~AreaJanelas() = default;

void AreaJanelas::paintEvent(QPaintEvent* evento) {
    if (fundo_.isNull()) {
        QMdiArea::paintEvent(evento);
        return;
    }
    // Sizes are compared in device pixels, so the cut stays sharp on scaled screens and is redone
    // when the viewport's pixel size changes.
    const QSize tamanho = viewport()->size() * devicePixelRatioF();
    if (ajustado_.size() != tamanho) {
        const QImage coberto =
            fundo_.scaled(tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 1200x600 viewport scales the 1920x1280 picture to 1200x800, and 100 rows go from the
        // top and from the bottom.
        ajustado_ =
            QPixmap::fromImage(coberto.copy(QRect(QPoint((coberto.width() - tamanho.width()) / 2,
                                                         (coberto.height() - tamanho.height()) / 2),
                                                  tamanho)));
        ajustado_.setDevicePixelRatio(devicePixelRatioF());
    }
    QPainter p(viewport());
    p.drawPixmap(0, 0, ajustado_);
}

}  // namespace gui
