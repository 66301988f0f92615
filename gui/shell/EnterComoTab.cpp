#include "gui/shell/EnterComoTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace gui {

namespace {

class FiltroEnter : public QObject {
  public:
    explicit FiltroEnter(QWidget* janela) : QObject(janela), janela_(janela) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return false;
        if (tecla->modifiers() & ~Qt::KeypadModifier) return false;
        auto* foco = qobject_cast<QWidget*>(objeto);
        if (!foco || !janela_->isAncestorOf(foco)) return false;
        if (qobject_cast<QAbstractItemView*>(foco) || qobject_cast<QTextEdit*>(foco) ||
            qobject_cast<QPlainTextEdit*>(foco))
            return false;
        if (auto* botao = qobject_cast<QAbstractButton*>(foco); botao && !botao->isCheckable()) {
            botao->animateClick();
            return true;
        }
        // The focus chain of a window inside an MDI area runs on into the area's other windows;
        // the window's own chain is what Tab follows inside it.
        QWidget* proximo = foco->nextInFocusChain();
        while (proximo != foco && !recebeTab(proximo, foco))
            proximo = proximo->nextInFocusChain();
        proximo->setFocus(Qt::TabFocusReason);
        return true;
    }

  private:
    // Whether Tab would stop at `w`: inside this window, usable, and not a part of `foco` (a spin
    // box's own line edit) nor a stand-in for another control.
    bool recebeTab(const QWidget* w, const QWidget* foco) const {
        return janela_->isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
               (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !foco->isAncestorOf(w);
    }

    QWidget* janela_;
};

}  // namespace

void enterComoTab(QWidget* janela) {
    // Key presses go first to the focused control, so the filter watches the whole program and
    // keeps only the keys meant for this window.
    qApp->installEventFilter(new FiltroEnter(janela));
}

}  // namespace gui
