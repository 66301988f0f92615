// The validation window, "Validação dos Dados para a Exportação": the period, the two folders,
// the mill label and "&Validar", which runs the whole validation on a worker thread.
//
// GUI thread. While its run goes on the window takes no input and refuses to close; after a
// completed run it asks for the error list (`pedeListaErros`) and closes itself. The period is
// kept in the Sessao from one opening to the next; the folders in "Zentra.INI".
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "import/InspecaoLinha.h"
#include "run/PreparaValidacao.h"

namespace Ui {
class PreparaValidacao_new2;
}

namespace gui {

class ExecucaoValidacao;
class InteracaoQt;
class Sessao;

class PreparaValidacao_new2 : public QWidget {
    Q_OBJECT
  public:
    // The window, or nullptr when the parameters file holds no record (after the box that says
    // so, and with `semParametros` set) or cannot be read.
    static PreparaValidacao_new2* abre(Sessao& sessao, QWidget* pai = nullptr,
                                       bool* semParametros = nullptr);
    ~PreparaValidacao_new2() override;

    bool emAndamento() const;

  signals:
    // A run ended; `resultado` as the core gives it.
    void execucaoTerminada(run::Resultado resultado);
    // A completed run asks for the error list window.
    void pedeListaErros();
    // The user asked to see the line where an import stopped (InteracaoQt::pedeLinha).
    void pedeLinha(import::LinhaCitada linha);

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    PreparaValidacao_new2(Sessao& sessao, const run::PreparaValidacao& aberta, QWidget* pai);

    void escolhePasta(bool origem);
    void valida();
    void aoTerminar(run::Resultado resultado);

    Sessao& sessao_;
    std::unique_ptr<Ui::PreparaValidacao_new2> ui_;
    std::unique_ptr<InteracaoQt> interacao_;
    QPointer<ExecucaoValidacao> execucao_;
    bool executando_ = false;
    QPointer<QWidget> focoAntesDaExecucao_;
};

// The highest year the window offers: the next one, so a period is never out of reach.
int anoMaximo(const store::DiaMesAno& hoje);

}  // namespace gui
