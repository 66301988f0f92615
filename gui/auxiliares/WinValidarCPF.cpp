/*
 * Ties the entry to the session's number and, on request, passes that number to the check-digit
 * test and shows the verdict in a box. Each edit is stored at once, so `valida` reads the session
 * and not the entry.
 */
#include "gui/auxiliares/WinValidarCPF.h"

#include "checks/CpfCnpj.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Unidades.h"
#include "ui_WinValidarCPF.h"

namespace gui {

WinValidarCPF::WinValidarCPF(Sessao& sessao, QWidget* pai)
    : QWidget(pai), sessao_(sessao), ui_(std::make_unique<Ui::WinValidarCPF>()) {
    ui_->setupUi(this);
    // Set before `textChanged` is connected, so filling the entry does not write back to the
    // session.
    ui_->entradaCpf->setText(sessao_.CPF);
    // Whoever gives the window the focus means the entry.
    setFocusProxy(ui_->entradaCpf);
    connect(ui_->entradaCpf, &QLineEdit::textChanged, this,
            [this](const QString& texto) { sessao_.CPF = texto; });
    connect(ui_->botaoValidar, &QAbstractButton::clicked, this, &WinValidarCPF::valida);
    connect(ui_->botaoCancelar, &QAbstractButton::clicked, this, [this] { fechaJanela(this); });
}

WinValidarCPF::~WinValidarCPF() = default;

QSize WinValidarCPF::sizeHint() const {
    // A height of 0 leaves the height to the layout's own hint.
    return QWidget::sizeHint().expandedTo(emPixels(150, 0, font()));
}

void WinValidarCPF::valida() {
    // The core reads bytes; a character outside Latin-1 is no digit either way.
    const QByteArray numero = sessao_.CPF.toLatin1();
    // The view borrows the bytes of `numero`, which outlives the call.
    if (checks::CPFCNPJValidoNaJanela(std::string_view(numero.constData(), size_t(numero.size()))))
        mostraCaixa(this, "OK", checks::textoCPFCNPJOK, contexto::Icone::Exclamacao);
    else
        mostraCaixa(this, "Atenção", checks::textoCPFCNPJInvalido, contexto::Icone::Pare);
}

}  // namespace gui
