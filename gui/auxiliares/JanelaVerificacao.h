// "Verificar Arquivo Compactado": the check of an approved archive against its receipt
// (run/VerificaCompactado.h), made on a worker thread and shown as the verdict over a list of
// the archive's files, each with its state and what differs.
//
// GUI thread. The main window puts it in an MDI subwindow; closing it while the check goes on
// waits for the check, which reads one archive and cannot be stopped midway.
#pragma once

#include <QWidget>
#include <memory>

#include "gui/comum/Trabalhos.h"
#include "run/VerificaCompactado.h"

namespace Ui {
class JanelaVerificacao;
}

namespace gui {

class JanelaVerificacao : public QWidget {
    Q_OBJECT
  public:
    // Starts the check of `arquivoZip` at once.
    explicit JanelaVerificacao(const QString& arquivoZip, QWidget* pai = nullptr);
    ~JanelaVerificacao() override;

    // Until the check has ended and its result is shown.
    bool verificando() const { return verificando_; }

  signals:
    void verificado(run::ResultadoVerificacao resultado);

  private:
    void mostra(const run::Verificacao& v);

    std::unique_ptr<Ui::JanelaVerificacao> ui_;
    bool verificando_ = true;
    Trabalhos trabalhos_;  // last: see Trabalhos.h
};

}  // namespace gui
