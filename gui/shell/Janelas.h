// Small helpers every window of the program uses.
#pragma once

class QWidget;

namespace gui {

// Closes the window `conteudo` belongs to: its MDI subwindow when it lives in one, else itself.
void fechaJanela(QWidget* conteudo);

}  // namespace gui
