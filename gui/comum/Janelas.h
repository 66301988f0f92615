// Small helpers every window of the program uses.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace gui {

// Opens a window of the program (a form, a report) beside the others: its content and the
// settings section that keeps its place (empty: none).
using AbreJanela = std::function<void(QWidget* conteudo, const QString& secaoLugar)>;

// Closes the window `conteudo` belongs to: its MDI subwindow when it lives in one, else itself.
void fechaJanela(QWidget* conteudo);

// Puts the focus where typing can start in the window `conteudo`: in the control the window gave
// it while it was being built, else in the one its focus proxy names, else in the first control
// Tab reaches, else in the window itself.
void focaPrimeiroControle(QWidget* conteudo);

// The designed size of `janela` in dialog units, widened when needed so that its caption fits in
// the MDI subwindow's title bar beside the icon and buttons.
QSize tamanhoDesenhado(const QWidget* janela, int larguraDlu, int alturaDlu);

}  // namespace gui
