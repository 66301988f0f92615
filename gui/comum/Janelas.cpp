#include "gui/comum/Janelas.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QStyle>

#include "gui/comum/Unidades.h"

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

QSize tamanhoDesenhado(const QWidget* janela, int larguraDlu, int alturaDlu) {
    const QSize desenho = emPixels(larguraDlu, alturaDlu, janela->font());
    // Four title-bar buttons' worth for the icon and the buttons.
    const int barra = QFontMetrics(QApplication::font()).horizontalAdvance(janela->windowTitle()) +
                      4 * janela->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return desenho.expandedTo(QSize(barra, 0)).expandedTo(janela->minimumSizeHint());
}

}  // namespace gui
