// In the program's entry windows Enter moves to the next control, as Tab does; on a button it
// presses the button. Lists keep their own Enter.
#pragma once

#include <QObject>

class QWidget;

namespace gui {

// Makes Enter act as Tab inside `janela` (the filter is owned by it).
void enterComoTab(QWidget* janela);

}  // namespace gui
