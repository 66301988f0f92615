// The place and size of a window kept in its section of "Zentra.INI": keys "Maximize" ("Yes" or
// "No"), "XPos", "YPos", "Width", "Height", in pixels. For an MDI subwindow they are relative to
// the MDI area, for a top-level window to the desktop.
//
// GUI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>

class QWidget;

namespace gui {

// Restores `quadro`'s place from section `secao` and saves it there whenever `quadro` closes.
// `quadro` is a top-level window or an MDI subwindow, with its default place already set; a key
// that is missing keeps that default, and a place that would leave the window off every screen
// (off the MDI area, for a subwindow) is replaced by it. The watcher is owned by `quadro`.
void acompanhaLugar(QWidget* quadro, const std::filesystem::path& arquivoIni, const QString& secao);

}  // namespace gui
