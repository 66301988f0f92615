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
    // A control the window chose itself while it was being built.
    QWidget* escolhido = conteudo->focusWidget();
    if (escolhido && escolhido != conteudo && conteudo->isAncestorOf(escolhido) &&
        escolhido->isEnabled() && escolhido->isVisibleTo(conteudo)) {
        escolhido->setFocus(Qt::OtherFocusReason);
        return;
    }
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
