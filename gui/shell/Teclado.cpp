#include "gui/shell/Teclado.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <functional>
#include <vector>

#include "gui/comum/Janelas.h"

namespace gui {

namespace {

// The rules apply to the program's own windows; Qt's dialogs are QDialogs and keep Qt's keys.
bool daJanelaDoPrograma(const QWidget* w) {
    return w && !qobject_cast<const QDialog*>(w->window());
}

// The window that Tab goes round in: the MDI subwindow `w` belongs to, else its top-level one.
QWidget* escopoDoTab(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p->windowType() == Qt::SubWindow || p->isWindow()) return p;
    return w;
}

// Whether Tab from `foco` would stop at `w`: inside the same window, usable, and not a part of
// `foco` (a spin box's own line edit) nor a stand-in for another control.
bool recebeTab(const QWidget* w, const QWidget* foco, const QWidget* escopo) {
    return escopo->isAncestorOf(w) && w->isEnabled() && w->isVisible() &&
           (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !foco->isAncestorOf(w);
}

bool ehEnter(const QKeyEvent* tecla) {
    return (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) &&
           !(tecla->modifiers() & ~Qt::KeypadModifier);
}

// Enter on `foco`: presses a push button, else moves on as Tab would. False when `foco` keeps
// its own Enter.
bool enterComoTab(QWidget* foco) {
    if (qobject_cast<QAbstractItemView*>(foco) || qobject_cast<QTextEdit*>(foco) ||
        qobject_cast<QPlainTextEdit*>(foco))
        return false;
    if (auto* botao = qobject_cast<QAbstractButton*>(foco); botao && !botao->isCheckable()) {
        botao->animateClick();
        return true;
    }
    // The focus chain of a window inside an MDI area runs on into the area's other windows; the
    // window's own chain is what Tab follows inside it.
    const QWidget* escopo = escopoDoTab(foco);
    QWidget* proximo = foco->nextInFocusChain();
    while (proximo != foco && !recebeTab(proximo, foco, escopo))
        proximo = proximo->nextInFocusChain();
    proximo->setFocus(Qt::TabFocusReason);
    return true;
}

// The buttons that one choice is made among: the button's group, else its exclusive siblings.
QList<QAbstractButton*> grupoDeOpcoes(QAbstractButton* botao) {
    if (botao->group())
        return botao->group()->exclusive() ? botao->group()->buttons() : QList{botao};
    if (!botao->autoExclusive() || !botao->parentWidget()) return {botao};
    QList<QAbstractButton*> grupo;
    for (QAbstractButton* b :
         botao->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (b->autoExclusive() && b->isCheckable() && !b->group()) grupo << b;
    return grupo;
}

// Tab stops at the checked button of the group only (the first when none is checked); a click
// still gives the others the focus, and the arrows move among them as Qt does.
void ajustaParadas(QAbstractButton* qualquer) {
    const QList<QAbstractButton*> grupo = grupoDeOpcoes(qualquer);
    if (grupo.size() < 2) return;
    QAbstractButton* parada = grupo.front();
    for (QAbstractButton* b : grupo)
        if (b->isChecked()) parada = b;
    for (QAbstractButton* b : grupo)
        b->setFocusPolicy(b == parada ? Qt::StrongFocus : Qt::ClickFocus);
}

bool mnemonicoCombina(const QString& texto, const QKeySequence& tecla) {
    return texto.contains(QLatin1Char('&')) && QKeySequence::mnemonic(texto) == tecla;
}

// What Alt with a letter reaches in a window: the control, and what its mnemonic does to it.
struct Mnemonico {
    QWidget* controle;
    std::function<void()> aciona;
};

std::vector<Mnemonico> mnemonicosDe(QWidget* janela, const QKeySequence& tecla) {
    std::vector<Mnemonico> achados;
    auto usavel = [janela](const QWidget* w) { return w->isEnabled() && w->isVisibleTo(janela); };
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!usavel(w)) continue;
        if (auto* botao = qobject_cast<QAbstractButton*>(w)) {
            if (!botao->shortcut().isEmpty() && botao->shortcut() == tecla)
                achados.push_back({botao, [botao] { botao->animateClick(); }});
        } else if (auto* rotulo = qobject_cast<QLabel*>(w)) {
            QWidget* parceiro = rotulo->buddy();
            if (parceiro && usavel(parceiro) && mnemonicoCombina(rotulo->text(), tecla))
                achados.push_back(
                    {parceiro, [parceiro] { parceiro->setFocus(Qt::ShortcutFocusReason); }});
        } else if (auto* abas = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < abas->count(); ++i)
                if (abas->isTabEnabled(i) && abas->isTabVisible(i) &&
                    mnemonicoCombina(abas->tabText(i), tecla))
                    achados.push_back({abas, [abas, i] {
                                           abas->setCurrentIndex(i);
                                           // The page's control takes the keys that follow:
                                           // Enter on a tab's list acts on the list, not on
                                           // what had the focus before.
                                           if (auto* folhas =
                                                   qobject_cast<QTabWidget*>(abas->parentWidget()))
                                               focaPrimeiroControle(folhas->widget(i));
                                       }});
        } else if (auto* grupo = qobject_cast<QGroupBox*>(w)) {
            if (mnemonicoCombina(grupo->title(), tecla))
                achados.push_back({grupo, [grupo] {
                                       if (grupo->isCheckable())
                                           grupo->setChecked(!grupo->isChecked());
                                       else
                                           focaPrimeiroControle(grupo);
                                   }});
        }
    }
    return achados;
}

class Teclado : public QObject {
  public:
    explicit Teclado(QObject* pai) : QObject(pai) {}
    QPointer<QMdiArea> area;

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::Polish:
                if (auto* opcao = qobject_cast<QRadioButton*>(objeto);
                    opcao && daJanelaDoPrograma(opcao)) {
                    ajustaParadas(opcao);
                    // A widget is polished once.
                    connect(opcao, &QAbstractButton::toggled, opcao,
                            [opcao] { ajustaParadas(opcao); });
                }
                return false;
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
                break;
            default:
                return false;
        }
        auto* foco = qobject_cast<QWidget*>(objeto);
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (!daJanelaDoPrograma(foco)) return false;
        // An open menu or drop list takes Enter as its choice.
        if (evento->type() == QEvent::KeyPress && ehEnter(tecla) &&
            foco == QApplication::focusWidget() && !QApplication::activePopupWidget())
            return enterComoTab(foco);
        return mnemonicoDaSubjanela(tecla);
    }

  private:
    // A mnemonic of the active subwindow takes the key before the frame's shortcuts can: the
    // shortcut override is accepted, so the key comes as a key press, which acts here.
    bool mnemonicoDaSubjanela(QKeyEvent* tecla) {
        if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || !area ||
            QApplication::activeWindow() != area->window() || QApplication::activePopupWidget())
            return false;
        QMdiSubWindow* sub = area->activeSubWindow();
        if (!sub || !sub->widget()) return false;
        const QKeySequence combinacao(
            QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(tecla->key())));
        const std::vector<Mnemonico> achados = mnemonicosDe(sub->widget(), combinacao);
        if (achados.empty()) return false;
        if (tecla->type() == QEvent::ShortcutOverride) {
            tecla->accept();
            return true;
        }
        if (achados.size() == 1) {
            achados.front().aciona();
            return true;
        }
        // The same letter twice in one window: each press moves the focus to the next, as Qt
        // does with an ambiguous mnemonic.
        std::size_t proximo = 0;
        for (std::size_t i = 0; i < achados.size(); ++i)
            if (achados[i].controle->hasFocus()) proximo = (i + 1) % achados.size();
        achados[proximo].controle->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
};

}  // namespace

void instalaTeclado(QMdiArea* area) {
    static QPointer<Teclado> teclado;
    if (!teclado) {
        teclado = new Teclado(qApp);
        qApp->installEventFilter(teclado);
    }
    teclado->area = area;
}

}  // namespace gui
