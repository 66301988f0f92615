// The keyboard of the whole program, in one place:
// - Enter moves to the next control, as Tab does, in every entry of the program's windows; on a
//   push button it presses the button. Lists, text editors and Qt's own dialogs (message boxes,
//   file and print dialogs) keep their own Enter.
// - An option group is one stop of Tab: Tab lands on its checked button, the arrows move inside.
// - In the main window, the mnemonics (Alt+letter) of the active MDI subwindow come before the
//   frame's menus and buttons: Alt+V in the validation window presses its "&Validar", never the
//   frame's "&Validar Dados". A letter the subwindow does not use still reaches the frame. A tab's
//   letter shows the tab and gives the focus to its page's first control.
//
// GUI thread only.
#pragma once

class QMdiArea;

namespace gui {

// Installs the rules on the application. Once is enough: a later call only replaces the MDI area
// whose subwindows' mnemonics come first (nullptr: none).
void instalaTeclado(QMdiArea* area = nullptr);

}  // namespace gui
