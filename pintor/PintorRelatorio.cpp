/*
 * Turns a report laid out in millimetres into strokes and text on a paint device. The PDF and
 * printing paths each work out a target rectangle in device pixels and pass it, with a 0-based
 * inclusive page range, to pintaTodas, which keeps one painter over the whole range and has
 * pintaPagina draw each sheet.
 */
#include "pintor/PintorRelatorio.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrinter>
#include <QSaveFile>
#include <QStringList>
#include <algorithm>

#include "pintor/Alinhamento.h"

namespace gui {

namespace {

constexpr double kMmPorPonto = 25.4 / 72;

// Qt multiplies a point size by dpi / 72, so that factor is divided out here: 10 points at 4
// pixels per mm and 96 dpi become 10.58, drawn about 14.1 pixels tall, which is 3.53 mm.
QFont fonteDe(const reports::Fonte& f, double pixelsPorMm, int dpiDispositivo) {
    QFont fonte;
    // A list rather than a substitution table: programs sharing the process keep their own.
    fonte.setFamilies({QString::fromStdString(f.familia), QStringLiteral("Liberation Sans")});
    // Point sizes are turned into pixels at the device's dpi; ask for the size that makes the
    // text as tall on the sheet as the report wants, whatever the scale of `alvo`.
    fonte.setPointSizeF(f.pontos * kMmPorPonto * pixelsPorMm * 72 / dpiDispositivo);
    fonte.setBold(f.negrito);
    fonte.setItalic(f.italico);
    return fonte;
}

bool pintaTodas(QPagedPaintDevice& dispositivo, const reports::Relatorio& r, const QRectF& alvo,
                int primeira, int ultima, QString* erro) {
    QPainter p;
    if (!p.begin(&dispositivo)) {
        if (erro) *erro = QStringLiteral("Não foi possível começar a desenhar as páginas.");
        return false;
    }
    for (int i = primeira; i <= ultima; ++i) {
        // begin() has already opened the first sheet, so a new one is needed only between pages.
        if (i > primeira) dispositivo.newPage();
        pintaPagina(p, r, static_cast<std::size_t>(i), alvo);
    }
    return p.end();
}

QPageLayout folhaDe(const reports::Relatorio& r) {
    // Portrait keeps width and height as given, and without margins the writer's paint area is the
    // whole sheet, which gravaPdf relies on.
    return QPageLayout(QPageSize(QSizeF(r.largura, r.altura), QPageSize::Millimeter),
                       QPageLayout::Portrait, QMarginsF());
}

}  // namespace

void pintaPagina(QPainter& p, const reports::Relatorio& r, std::size_t pagina, const QRectF& alvo) {
    const double sx = alvo.width() / r.largura;
    const double sy = alvo.height() / r.altura;
    const auto x = [&](double mm) { return alvo.left() + mm * sx; };
    const auto y = [&](double mm) { return alvo.top() + mm * sy; };

    p.save();
    p.fillRect(alvo, Qt::white);
    const reports::Pagina& pg = r.paginas[pagina];
    for (const reports::Traco& t : pg.tracos) {
        QPen caneta(Qt::black, t.espessura * sy);
        // Qt's default square cap would lengthen each stroke by half its thickness at both ends.
        caneta.setCapStyle(Qt::FlatCap);
        p.setPen(caneta);
        p.drawLine(QPointF(x(t.x1), y(t.y1)), QPointF(x(t.x2), y(t.y2)));
    }
    // Text takes the pen's colour, so it is set even for a page without strokes.
    p.setPen(Qt::black);
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    for (const reports::Texto& t : pg.textos) {
        p.setFont(fonteDe(t.fonte, sy, dpi));
        const QRectF caixa(x(t.x), y(t.y), t.largura * sx, t.altura * sy);
        // Text wider than its box runs past the edge instead of being cut or wrapped.
        p.drawText(caixa,
                   static_cast<int>(alinhamentoDe(t.alinhamento) | Qt::AlignTop) |
                       Qt::TextSingleLine | Qt::TextDontClip,
                   QString::fromStdString(t.texto));
    }
    p.restore();
}

bool gravaPdf(const reports::Relatorio& r, const QString& arquivo, QString* erro) {
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly)) {
        if (erro) *erro = saida.errorString();
        return false;
    }
    bool ok = true;
    {
        // The writer lives in its own block so that it is destroyed, and done with `saida`, before
        // the commit or cancel below.
        QPdfWriter pdf(&saida);
        pdf.setPageLayout(folhaDe(r));
        pdf.setCreator(QStringLiteral("Validador CONSECANA"));
        pdf.setTitle(QString::fromStdString(r.titulo));
        const QRectF alvo(0, 0, pdf.width(), pdf.height());
        ok = pintaTodas(pdf, r, alvo, 0, static_cast<int>(r.paginas.size()) - 1, erro);
    }
    if (!ok) {
        saida.cancelWriting();
        return false;
    }
    if (!saida.commit()) {
        if (erro) *erro = saida.errorString();
        return false;
    }
    return true;
}

bool imprime(const reports::Relatorio& r, QPrinter& impressora, QString* erro) {
    int primeira = 0;
    int ultima = static_cast<int>(r.paginas.size()) - 1;
    // The dialog counts pages from 1, and 0 means unset. Pages 4 to 9 of a five-page report become
    // indices 3 to 4.
    if (impressora.printRange() == QPrinter::PageRange && impressora.fromPage() > 0) {
        primeira = std::max(primeira, impressora.fromPage() - 1);
        if (impressora.toPage() > 0) ultima = std::min(ultima, impressora.toPage() - 1);
    }
    // Also reached by a report without pages, where `ultima` is -1.
    if (primeira > ultima) {
        if (erro) *erro = QStringLiteral("Nenhuma página no intervalo escolhido.");
        return false;
    }
    // The painter starts at the printable area's corner; shift back so the sheet's millimetres
    // land where the report placed them on the paper.
    const QRectF papel = impressora.paperRect(QPrinter::DevicePixel);
    const QRectF area = impressora.pageRect(QPrinter::DevicePixel);
    const double pixelsPorMm = impressora.resolution() / 25.4;
    // With an unprintable edge of 100 pixels the target starts at -100, which is the paper's own
    // corner.
    const QRectF alvo(papel.left() - area.left(), papel.top() - area.top(), r.largura * pixelsPorMm,
                      r.altura * pixelsPorMm);
    impressora.setDocName(QString::fromStdString(r.titulo));
    return pintaTodas(impressora, r, alvo, primeira, ultima, erro);
}

}  // namespace gui
