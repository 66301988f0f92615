// One validation run on a worker thread: its own Validacao, and so its own connections to the
// data files, driven by the core's PreparaValidacao from the values the window handed over.
//
// The thread talks to the user only through the `Interacao` it is given and reports its end by
// the `terminou` signal. It cannot be cut off: a run always goes to its end.
#pragma once

#include <QThread>
#include <filesystem>
#include <string>

#include "contexto/Interacao.h"
#include "run/PreparaValidacao.h"
#include "store/Tipos.h"

namespace gui {

struct PedidoValidacao {
    std::filesystem::path pastaTrabalho;
    int ANO = 0;
    int MES = 0;
    int QZ = 0;
    std::string PASTADADOS;
    std::string PASTADESTINODADOS;
    store::DiaMesAno hoje;
};

class ExecucaoValidacao : public QThread {
    Q_OBJECT
  public:
    // `ui` must outlive the thread.
    ExecucaoValidacao(PedidoValidacao pedido, contexto::Interacao& ui, QObject* pai = nullptr);

  signals:
    // `recusado` when the run stopped before the checks (its box was shown); otherwise the
    // outcome with the count of the checks and the result of packing.
    void terminou(run::Resultado resultado, int N, int P);

  protected:
    void run() override;

  private:
    PedidoValidacao pedido_;
    contexto::Interacao& ui_;
};

}  // namespace gui
