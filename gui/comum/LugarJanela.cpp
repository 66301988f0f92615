/*
 * Keeps a window's place from one opening to the next in two steps: the saved keys are applied
 * once, then an event filter follows the window and writes the keys back when it closes. The
 * restore comes first, so the filter starts from the restored geometry. Both steps give up quietly
 * when the settings file cannot be loaded.
 */
#include "gui/comum/LugarJanela.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "run/ArquivoIni.h"

namespace gui {

namespace {

// Less than this much of a window in sight cannot be grabbed to move it back.
constexpr int VisivelMinimo = 40;

// A missing key and a value that is not a whole number, such as "12px", both give nullopt, so the
// caller keeps its default.
std::optional<int> inteiro(const run::ArquivoIni& ini, const std::string& secao,
                           const char* chave) {
    const auto v = ini.valor(secao, chave);
    if (!v) return std::nullopt;
    bool ok = false;
    const int n = QString::fromStdString(*v).toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// A subwindow's place is relative to its parent, so it is compared with the parent's own
// rectangle; a top-level window is compared with each screen.
bool visivel(const QWidget* quadro, const QRect& lugar) {
    std::vector<QRect> areas;
    if (quadro->parentWidget() && !quadro->isWindow()) {
        areas.push_back(quadro->parentWidget()->rect());
    } else {
        for (const QScreen* tela : QGuiApplication::screens())
            areas.push_back(tela->availableGeometry());
    }
    for (const QRect& area : areas) {
        const QRect comum = area.intersected(lugar);
        // The overlap must lie within one area. On a screen 1920 wide starting at 0, a window at x
        // = 1880 shows 40 pixels and passes, while at 1890 it shows 30 and fails. Half as much is
        // enough in height.
        if (comum.width() >= VisivelMinimo && comum.height() >= VisivelMinimo / 2) return true;
    }
    return false;
}

void grava(const std::filesystem::path& arquivoIni, const QString& secao, const QRect& lugar,
           bool maximizada) {
    run::ArquivoIni ini(arquivoIni);
    // An unreadable file is not overwritten: it may hold what the user wants to keep.
    if (ini.carrega() != 0) return;
    const std::string s = secao.toStdString();
    ini.define(s, "Maximize", maximizada ? "Yes" : "No");
    ini.define(s, "XPos", std::to_string(lugar.x()));
    ini.define(s, "YPos", std::to_string(lugar.y()));
    ini.define(s, "Width", std::to_string(lugar.width()));
    ini.define(s, "Height", std::to_string(lugar.height()));
    ini.grava();
}

// Follows the window's normal place (a maximised MDI subwindow does not tell its own) and saves
// it when the window closes.
class Vigia : public QObject {
  public:
    // Being a child of `quadro` ties the filter's life to it and lets `eventFilter` recognise it
    // as `parent()`.
    Vigia(QWidget* quadro, std::filesystem::path arquivoIni, QString secao)
        : QObject(quadro),
          arquivoIni_(std::move(arquivoIni)),
          secao_(std::move(secao)),
          normal_(quadro->geometry()) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto != parent()) return false;
        auto* quadro = static_cast<QWidget*>(objeto);
        switch (evento->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // Geometry taken in these states would replace the size the window has to go back
                // to.
                if (!(quadro->windowState() &
                      (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
                    normal_ = quadro->geometry();
                break;
            case QEvent::Close:
                // The filter sees the event before the window does, so the place is saved even if
                // the window then refuses to close.
                grava(arquivoIni_, secao_, normal_, quadro->isMaximized());
                break;
            default:
                break;
        }
        return false;
    }

  private:
    std::filesystem::path arquivoIni_;
    QString secao_;
    QRect normal_;
};

void restauraLugar(QWidget* quadro, const std::filesystem::path& arquivoIni, const QString& secao) {
    run::ArquivoIni ini(arquivoIni);
    if (ini.carrega() != 0) return;
    const std::string s = secao.toStdString();
    QRect lugar = quadro->geometry();
    bool guardado = false;
    // `moveLeft` and `moveTop` keep the size. With only XPos = 100 saved and a default of 300 by
    // 200 at (50, 50), the result is 300 by 200 at (100, 50).
    if (auto x = inteiro(ini, s, "XPos")) lugar.moveLeft(*x), guardado = true;
    if (auto y = inteiro(ini, s, "YPos")) lugar.moveTop(*y), guardado = true;
    if (auto w = inteiro(ini, s, "Width"); w && *w > 0) lugar.setWidth(*w), guardado = true;
    if (auto h = inteiro(ini, s, "Height"); h && *h > 0) lugar.setHeight(*h), guardado = true;
    // Setting a place, even the same one, would stop an MDI area from placing the window itself.
    if (guardado && visivel(quadro, lugar)) quadro->setGeometry(lugar);
    // Read apart from the rectangle: a window saved maximised is maximised even when its place was
    // rejected.
    const auto maximiza = ini.valor(s, "Maximize");
    if (maximiza && QString::fromStdString(*maximiza).compare("Yes", Qt::CaseInsensitive) == 0)
        quadro->setWindowState(quadro->windowState() | Qt::WindowMaximized);
}

}  // namespace

void acompanhaLugar(QWidget* quadro, const std::filesystem::path& arquivoIni,
                    const QString& secao) {
    restauraLugar(quadro, arquivoIni, secao);
    quadro->installEventFilter(new Vigia(quadro, arquivoIni, secao));
}

}  // namespace gui
