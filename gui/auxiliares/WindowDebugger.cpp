/*
 * Raises the session's debug switch on construction and otherwise shows a form whose button closes
 * it; nothing here lowers the switch again.
 */
#include "gui/auxiliares/WindowDebugger.h"

#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Unidades.h"
#include "ui_WindowDebugger.h"

namespace gui {

WindowDebugger::WindowDebugger(Sessao& sessao, QWidget* pai)
    : QWidget(pai), ui_(std::make_unique<Ui::WindowDebugger>()) {
    sessao.debug = true;
    ui_->setupUi(this);
    connect(ui_->botaoOk, &QAbstractButton::clicked, this, [this] { fechaJanela(this); });
}

WindowDebugger::~WindowDebugger() = default;

QSize WindowDebugger::sizeHint() const {
    // The layout's hint wins wherever it is the larger.
    return emPixels(185, 92, font()).expandedTo(QWidget::sizeHint());
}

}  // namespace gui
