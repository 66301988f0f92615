// The Qt form of `Interacao`: the boxes, the progress window, the stop prompt and the mouse
// pointer of the stages, shown on the GUI thread whichever thread the stages run on.
//
// Made on the GUI thread; its calls may come from any one thread at a time (the run's). A box and
// the stop prompt are blocking queued calls that return the user's answer; progress and the
// pointer are queued calls, and the percentage reaches the window at most every ~50 ms however
// often a stage reports it. Step messages that follow one another with nothing else in between
// reach the window as one, the last: a stage may name every fund it passes. It must outlive every
// call: the window that owns it does not close while its run goes on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "contexto/Interacao.h"
#include "gui/validacao/JanelaProgresso.h"
#include "import/InspecaoLinha.h"

class QWidget;

namespace gui {

class InteracaoQt : public QObject, public contexto::Interacao {
    Q_OBJECT
  public:
    // `janela`: the window the boxes and the progress window belong to. With `arquivoIni` the
    // progress window keeps its place in that settings file; it first opens centred over
    // `janela`.
    explicit InteracaoQt(QWidget* janela, std::filesystem::path arquivoIni = {});
    ~InteracaoQt() override;

    contexto::Resposta mensagem(std::string_view titulo, std::string_view texto,
                                contexto::Icone icone,
                                contexto::Botoes botoes = contexto::Botoes::Ok) override;
    void abreProgresso() override;
    void mostraProcesso(std::string_view nomeProcesso) override;
    void mostraPercentual(double percentual) override;
    void fechaProgresso() override;
    bool perguntaParar(std::string_view texto) override;
    void encerraPrograma() override;
    void cursorEspera() override;
    void cursorSeta() override;

    // From now on nothing is shown: boxes get their default answer (OK, or going on at the stop
    // prompt) and progress goes nowhere, calls already on their way included. For a window that
    // is destroyed while its run still goes on (GUI thread).
    void desliga();

    // The progress window while one is open (GUI thread).
    JanelaProgresso* janelaProgresso() const { return progresso_; }

  signals:
    // Every step message the progress window shows, on the GUI thread, for windows that show it
    // too.
    void processoMostrado(const QString& nomeProcesso);
    // While something is connected here, a box that names the line where an import stopped
    // offers "Ver Linha" too; choosing it answers OK and then asks, on the GUI thread, for that
    // line of the working folder's file.
    void pedeLinha(import::LinhaCitada linha);

  private:
    // Runs `f` on the GUI thread: at once when called there, else queued, waiting for it when
    // `espera`.
    void naGui(std::function<void()> f, bool espera);

    // A step message on its way to the GUI thread; a later one takes its place until it is shown.
    struct ProcessoAMostrar {
        std::mutex trava;
        QString texto;
        bool mostrado = false;
    };

    std::atomic<bool> desligada_{false};
    QPointer<QWidget> janela_;
    const std::filesystem::path arquivoIni_;
    QPointer<JanelaProgresso> progresso_;                     // GUI thread
    bool cursorEspera_ = false;                               // GUI thread
    std::chrono::steady_clock::time_point ultimoPercentual_;  // the run's thread
    // The last call sent to the GUI thread, when it was a step message (the run's thread).
    std::shared_ptr<ProcessoAMostrar> processoAMostrar_;
};

}  // namespace gui
