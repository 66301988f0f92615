#include "gui/validacao/InteracaoQt.h"

#include <QApplication>
#include <QMetaMethod>
#include <QThread>
#include <QWidget>
#include <cstdlib>

#include "gui/comum/Caixas.h"
#include "gui/comum/LugarJanela.h"

namespace gui {

namespace {
constexpr auto IntervaloPercentual = std::chrono::milliseconds(50);
}

InteracaoQt::InteracaoQt(QWidget* janela, std::filesystem::path arquivoIni)
    : janela_(janela), arquivoIni_(std::move(arquivoIni)) {}

InteracaoQt::~InteracaoQt() {
    desliga();
}

void InteracaoQt::naGui(std::function<void()> f, bool espera) {
    if (desligada_) return;
    processoAMostrar_.reset();
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, f = std::move(f)] {
            if (!desligada_) f();
        },
        espera ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void InteracaoQt::desliga() {
    desligada_ = true;
    if (progresso_) progresso_->encerra();
    if (cursorEspera_) QApplication::restoreOverrideCursor();
    cursorEspera_ = false;
}

contexto::Resposta InteracaoQt::mensagem(std::string_view titulo, std::string_view texto,
                                         contexto::Icone icone, contexto::Botoes botoes) {
    contexto::Resposta resposta = contexto::Resposta::Ok;
    const std::optional<import::LinhaCitada> citada = import::linhaDaCaixa(texto);
    naGui(
        [&] {
            if (!citada || !isSignalConnected(QMetaMethod::fromSignal(&InteracaoQt::pedeLinha))) {
                resposta = mostraCaixa(janela_, titulo, texto, icone, botoes);
                return;
            }
            const AcaoDaCaixa verLinha{QStringLiteral("&Ver Linha"),
                                       [this, linha = *citada] { emit pedeLinha(linha); }};
            resposta = mostraCaixa(janela_, titulo, texto, icone, botoes, &verLinha);
        },
        true);
    return resposta;
}

void InteracaoQt::abreProgresso() {
    naGui(
        [this] {
            if (progresso_) progresso_->encerra();
            progresso_ = new JanelaProgresso(janela_);
            progresso_->setAttribute(Qt::WA_DeleteOnClose);
            if (janela_) {
                progresso_->adjustSize();
                QRect lugar(QPoint(), progresso_->size());
                lugar.moveCenter(janela_->mapToGlobal(janela_->rect().center()));
                progresso_->move(lugar.topLeft());
            }
            if (!arquivoIni_.empty())
                acompanhaLugar(progresso_, arquivoIni_, QStringLiteral("JanelaProgresso"));
            progresso_->show();
        },
        false);
}

void InteracaoQt::mostraProcesso(std::string_view nomeProcesso) {
    QString texto =
        QString::fromUtf8(nomeProcesso.data(), static_cast<qsizetype>(nomeProcesso.size()));
    // Each message queued and drawn would keep the GUI thread from its events for as long as a
    // stage takes to name thousands of funds.
    if (processoAMostrar_) {
        const std::lock_guard trava(processoAMostrar_->trava);
        if (!processoAMostrar_->mostrado) {
            processoAMostrar_->texto = std::move(texto);
            return;
        }
    }
    auto aMostrar = std::make_shared<ProcessoAMostrar>();
    aMostrar->texto = std::move(texto);
    naGui(
        [this, aMostrar] {
            QString mostrado;
            {
                const std::lock_guard trava(aMostrar->trava);
                aMostrar->mostrado = true;
                mostrado = aMostrar->texto;
            }
            if (progresso_) progresso_->mostraProcesso(mostrado);
            emit processoMostrado(mostrado);
        },
        false);
    processoAMostrar_ = std::move(aMostrar);
}

void InteracaoQt::mostraPercentual(double percentual) {
    // Stages report every record; the window only needs to move at a pace the eye can follow.
    const auto agora = std::chrono::steady_clock::now();
    if (agora - ultimoPercentual_ < IntervaloPercentual && percentual < 100) return;
    ultimoPercentual_ = agora;
    naGui(
        [this, percentual] {
            if (progresso_) progresso_->mostraPercentual(percentual);
        },
        false);
}

void InteracaoQt::fechaProgresso() {
    naGui(
        [this] {
            if (progresso_) progresso_->encerra();
        },
        false);
}

bool InteracaoQt::perguntaParar(std::string_view texto) {
    const std::string pergunta = std::string(texto) + "||Encerrar o programa agora?";
    return mensagem("Parar", pergunta, contexto::Icone::Pare, contexto::Botoes::SimNao) ==
           contexto::Resposta::Sim;
}

void InteracaoQt::encerraPrograma() {
    // The caller has closed every file; nothing else may run, on any thread.
    std::_Exit(2);
}

void InteracaoQt::cursorEspera() {
    naGui(
        [this] {
            if (cursorEspera_) return;
            cursorEspera_ = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
        },
        false);
}

void InteracaoQt::cursorSeta() {
    naGui(
        [this] {
            if (!cursorEspera_) return;
            cursorEspera_ = false;
            QApplication::restoreOverrideCursor();
        },
        false);
}

}  // namespace gui
