#include "gui/shell/Janelas.h"

#include <QMdiSubWindow>

namespace gui {

void fechaJanela(QWidget* conteudo) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(conteudo->parentWidget()))
        sub->close();
    else
        conteudo->close();
}

void focaPrimeiroControle(QWidget* conteudo) {
    if (conteudo->focusProxy()) {
        conteudo->setFocus(Qt::TabFocusReason);
        return;
    }
    for (QWidget* w = conteudo->nextInFocusChain(); w != conteudo; w = w->nextInFocusChain()) {
        if (conteudo->isAncestorOf(w) && w->isEnabled() && w->isVisibleTo(conteudo) &&
            (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // The window itself then: its keys still reach it.
    conteudo->setFocus(Qt::OtherFocusReason);
}

}  // namespace gui
