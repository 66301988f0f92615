#include "gui/formularios/FormularioRegistro.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include "gui/shell/Caixas.h"
#include "gui/shell/Janelas.h"
#include "gui/shell/Unidades.h"

namespace gui {

FormularioRegistro::FormularioRegistro(QWidget* pai) : QWidget(pai) {}

void FormularioRegistro::gravaEFecha() {
    if (desfecho_ != Desfecho::Aberto || !grava()) return;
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
    terminado_ = true;
    fechaArquivo();
    emit terminou(desfecho_ == Desfecho::Gravado);
}

QSize tamanhoDesenhado(const QWidget* janela, int larguraDlu, int alturaDlu) {
    const QSize desenho = emPixels(larguraDlu, alturaDlu, janela->font());
    // Four title-bar buttons' worth for the icon and the buttons.
    const int barra = QFontMetrics(QApplication::font()).horizontalAdvance(janela->windowTitle()) +
                      4 * janela->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return desenho.expandedTo(QSize(barra, 0)).expandedTo(janela->minimumSizeHint());
}

void mostraFalhaArquivo(QWidget* pai, const store::Status& s) {
    mostraCaixa(pai, "Erro grave", "Erro: " + s.texto + "|" + std::to_string(s.codigo),
                contexto::Icone::Pare);
}

void historicoNaTecla(QWidget* entrada, std::function<void()> restaura) {
    auto* tecla = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Apostrophe), entrada);
    tecla->setContext(Qt::WidgetShortcut);
    QObject::connect(tecla, &QShortcut::activated, entrada, std::move(restaura));
}

}  // namespace gui
