#include "gui/shell/AreaJanelas.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QThread>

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
    desenho_ = QThread::create([this] {
        QImage imagem = desenhaFundo();
        QMetaObject::invokeMethod(this, [this, imagem = std::move(imagem)] {
            fundo_ = imagem;
            ajustado_ = {};
            viewport()->update();
            emit fundoDesenhado();
        });
    });
    desenho_->start(QThread::LowPriority);
}

AreaJanelas::~AreaJanelas() {
    // The queued hand-over dies with this object; the drawing itself is waited for.
    desenho_->wait();
    delete desenho_;
}

void AreaJanelas::paintEvent(QPaintEvent* evento) {
    if (fundo_.isNull()) {
        QMdiArea::paintEvent(evento);
        return;
    }
    const QSize tamanho = viewport()->size() * devicePixelRatioF();
    if (ajustado_.size() != tamanho) {
        const QImage coberto =
            fundo_.scaled(tamanho, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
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
