// Sizes given in dialog units: a quarter of the average character width across, an eighth of the
// character height down, in the font of the window.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QSize>

namespace gui {

inline QSize emPixels(int larguraDlu, int alturaDlu, const QFont& fonte) {
    const QFontMetrics m(fonte);
    return {larguraDlu * m.averageCharWidth() / 4, alturaDlu * m.height() / 8};
}

}  // namespace gui
