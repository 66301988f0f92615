// Start-up of the desktop program: its working directory and the desktop setting it changes
// while it runs.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <optional>

namespace gui {

// The working directory for the program's arguments: `--pasta-trabalho DIR` (which must exist),
// else the program's own folder in the user's data location, created when missing. On failure
// nullopt, with the reason in `erro` (and `uso` set when the arguments themselves are wrong).
std::optional<std::filesystem::path> pastaDeTrabalho(const QStringList& argumentos, QString* erro,
                                                     bool* uso);

// Qt's own dialogs and buttons (file and print dialogs, standard box buttons, the subwindows'
// system menu) in Brazilian Portuguese, whatever the user's language, and Qt's locale too. False
// when Qt's translations are not installed: its English texts stay then, and nothing else
// changes. Call once, before the first window.
bool carregaTraducoesDoQt();

// Showing window contents while a window is dragged is switched off while the program runs and
// restored when it ends. Linux desktops have no such setting, so there is nothing to read or
// switch; the step stays here for the platforms that have one.
class ArrastoDeJanelas {
  public:
    ArrastoDeJanelas() = default;
    ~ArrastoDeJanelas() = default;
    ArrastoDeJanelas(const ArrastoDeJanelas&) = delete;
    ArrastoDeJanelas& operator=(const ArrastoDeJanelas&) = delete;
};

}  // namespace gui
