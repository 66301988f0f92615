// Small helpers every window of the program uses.
#pragma once

class QWidget;

namespace gui {

// Closes the window `conteudo` belongs to: its MDI subwindow when it lives in one, else itself.
void fechaJanela(QWidget* conteudo);

// Puts the focus where typing can start in the window `conteudo`: in the control the window gave
// it while it was being built, else in the one its focus proxy names, else in the first control
// Tab reaches, else in the window itself.
void focaPrimeiroControle(QWidget* conteudo);

}  // namespace gui
