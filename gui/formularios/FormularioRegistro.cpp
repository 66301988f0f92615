/*
 * Takes a record form from open to closed exactly once. The buttons and the close box all lead to
 * closeEvent(), which asks podeSair() only while the outcome is undecided, then closes the data
 * file and emits `terminou`.
 */
#include "gui/formularios/FormularioRegistro.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QTimer>

#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"

namespace gui {

FormularioRegistro::FormularioRegistro(QWidget* pai) : QWidget(pai) {}

void FormularioRegistro::gravaEFecha() {
    if (desfecho_ != Desfecho::Aberto || !grava()) return;
    // Decided before closing, so closeEvent() does not ask whether to save.
    desfecho_ = Desfecho::Gravado;
    fechaJanela(this);
}

void FormularioRegistro::sai() {
    fechaJanela(this);
}

void FormularioRegistro::desisteAoAbrir(const store::Status& falha) {
    desfecho_ = Desfecho::Cancelado;
    // The opener connects to `terminou` and places the window after constructing it.
    QTimer::singleShot(0, this, [this, falha] {
        mostraFalhaArquivo(this, falha);
        fechaJanela(this);
    });
}

bool FormularioRegistro::podeSair() {
    if (!alterado()) {
        desfecho_ = Desfecho::Cancelado;
        return true;
    }
    switch (mostraCaixa(this, "Gravar Registro", "Deseja salvar as alterações neste registro?",
                        contexto::Icone::Interrogacao, contexto::Botoes::SimNaoCancelar)) {
        case contexto::Resposta::Sim:
            // The form stays open, with the focus where grava() left it.
            if (!grava()) return false;
            desfecho_ = Desfecho::Gravado;
            return true;
        case contexto::Resposta::Nao:
            desfecho_ = Desfecho::Cancelado;
            return true;
        case contexto::Resposta::Cancelar:
        case contexto::Resposta::Ok:
            break;
    }
    primeiraEntrada()->setFocus(Qt::OtherFocusReason);
    return false;
}

void FormularioRegistro::closeEvent(QCloseEvent* evento) {
    if (!terminado_ && desfecho_ == Desfecho::Aberto && !podeSair()) {
        evento->ignore();
        return;
    }
    evento->accept();
    if (terminado_) return;
    // Set before the file is closed and the signal emitted, so a further close event cannot repeat
    // either.
    terminado_ = true;
    fechaArquivo();
    emit terminou(desfecho_ == Desfecho::Gravado);
}

void historicoNaTecla(QWidget* entrada, std::function<void()> restaura) {
    auto* tecla = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Apostrophe), entrada);
    // The key answers only while this very entry has the focus, so several entries of a form can
    // share it.
    tecla->setContext(Qt::WidgetShortcut);
    QObject::connect(tecla, &QShortcut::activated, entrada, std::move(restaura));
}

}  // namespace gui
