/*
 * Fills the window once, in the constructor, from the session and the settings file, and then
 * waits to be closed. The timer, a mouse button and the loss of activation all lead to `fecha`.
 * Its `close` lets the place watcher save the position and, through the delete-on-close attribute,
 * frees the object.
 */
#include "gui/auxiliares/ShowCliente.h"

#include <QMouseEvent>
#include <QScreen>
#include <QStringDecoder>
#include <QTimer>

#include "gui/comum/LugarJanela.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Unidades.h"
#include "run/ArquivoIni.h"
#include "ui_ShowCliente.h"

namespace gui {

namespace {

const QString secao = QStringLiteral("ShowCliente");

// The file is edited by hand, on Windows often in its ANSI code page rather than in UTF-8.
QString textoDoIni(const std::string& valor) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Naming the type QString makes the decoder run here; `hasError` below is meaningful only
    // after that. An ANSI "ã" (byte E3) followed by "o" is not valid UTF-8, so the whole value is
    // read again as Latin-1.
    const QString texto = utf8(QByteArrayView(valor.data(), static_cast<qsizetype>(valor.size())));
    return utf8.hasError() ? QString::fromLatin1(valor.data(), static_cast<qsizetype>(valor.size()))
                           : texto;
}

QString contato(const run::ArquivoIni& ini, const char* chave, const char* padrao) {
    const auto valor = ini.valor(secao.toStdString(), chave);
    return valor ? textoDoIni(*valor) : QString::fromUtf8(padrao);
}

}  // namespace

ShowCliente::ShowCliente(Sessao& sessao, QWidget* pai, std::chrono::milliseconds tempo)
    : QWidget(pai, Qt::Window | Qt::FramelessWindowHint), ui_(std::make_unique<Ui::ShowCliente>()) {
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);

    ui_->imagemLogo->setVisible(ui_->imagemLogo->carrega(QStringLiteral(":/recursos/logo.svg")));
    ui_->textoTipoCalc->setText(TipoCalculo());
    ui_->textoVersao->setText(sessao.VERSAO.left(6));

    run::ArquivoIni ini(sessao.arquivoIni());
    // An unreadable file shows the defaults: this window has nothing to report it to.
    ini.carrega();
    ui_->textoTelefone->setText(contato(ini, "Telefone", telefonePadrao));
    ui_->textoEmail->setText(contato(ini, "Email", emailPadrao));

    resize(emPixels(228, 139, font()));
    const QRect sobre = pai ? pai->window()->frameGeometry() : screen()->availableGeometry();
    QRect lugar = geometry();
    lugar.moveCenter(sobre.center());
    move(lugar.topLeft());
    // Comes after the move: the centred place is the default for keys that are not saved.
    acompanhaLugar(this, sessao.arquivoIni(), secao);

    // With `this` as context, the timer is dropped if the window is destroyed first.
    QTimer::singleShot(tempo, this, &ShowCliente::fecha);
}

ShowCliente::~ShowCliente() = default;

void ShowCliente::fecha() {
    close();
}

void ShowCliente::mousePressEvent(QMouseEvent* evento) {
    if (evento->button() == Qt::LeftButton || evento->button() == Qt::RightButton)
        fecha();
    else
        QWidget::mousePressEvent(evento);
}

void ShowCliente::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // The event comes on gaining activation too, hence the check.
    if (evento->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) fecha();
}

}  // namespace gui
