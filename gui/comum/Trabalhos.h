// Long work of a window on worker threads, the one way every window of the program does it: a job
// runs on a thread of its own, tells the window how far it got by queued calls, polls a flag to
// give up, and hands its result back on the GUI thread.
//
// A window keeps one Trabalhos as its last member, so that it is destroyed before every other
// member a job or a delivery may touch: its destructor is the window's teardown (every job asked
// to stop and interrupted, its thread waited for, nothing delivered afterwards).
//
// Threads: Trabalhos, Tarefa and the deliveries belong to the GUI thread; an Andamento to the job
// it was given to.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class QThread;

namespace gui {

namespace detalhe {
struct EstadoTarefa;
}

// What a job sees of itself.
class Andamento {
  public:
    // Set once the window asked the job to stop: it should return as soon as it can.
    bool cancelado() const;
    // The same flag, for the core's functions that poll one.
    const std::atomic<bool>& sinalCancelado() const;
    // Hands `valor` to the job's aoInformar on the GUI thread, queued. Values that come faster
    // than the GUI thread takes them are merged into the latest.
    void informa(int valor) const;

  private:
    friend class Trabalhos;
    explicit Andamento(std::shared_ptr<detalhe::EstadoTarefa> estado);
    std::shared_ptr<detalhe::EstadoTarefa> estado_;
};

// One job started by Trabalhos::inicia; a default one stands for none.
class Tarefa {
  public:
    // Until its end has been handled on the GUI thread (its result delivered or dropped).
    bool emAndamento() const;
    // Sets the job's flag and calls its interrupt; its progress and result are still delivered,
    // so the window learns how it ended.
    void pedeParada();
    // pedeParada, and drops the job's progress and result: the window has no more use for them.
    void cancela();

  private:
    friend class Trabalhos;
    std::shared_ptr<detalhe::EstadoTarefa> estado_;
};

struct OpcoesTarefa {
    // On the GUI thread with the values of Andamento::informa.
    std::function<void(int)> aoInformar = {};
    // Called on the GUI thread when the job is asked to stop, for work that polls no flag (a
    // query that can be interrupted from another thread). Must be safe while the job runs.
    std::function<void()> interrompe = {};
    // For work nobody waits for: it yields to the rest of the program.
    bool prioridadeBaixa = false;
};

class Trabalhos : public QObject {
  public:
    Trabalhos() = default;
    // encerra.
    ~Trabalhos() override;

    // Runs `trabalho` (callable as trabalho(const Andamento&) or trabalho(), returning a value)
    // on a new thread and calls `entrega` with its result on the GUI thread, unless the job was
    // cancelled or this object is gone by then. `trabalho` must touch no widget and open its own
    // storage connections.
    template <class Trabalho, class Entrega>
    Tarefa inicia(Trabalho trabalho, Entrega entrega, OpcoesTarefa opcoes = {});

    // Cancels every job, waits for their threads and leaves none of their calls to come. The
    // object can start jobs again afterwards.
    void encerra();
    bool ocupado() const { return !emCurso_.empty(); }
    // Jobs of every Trabalhos of the program whose threads have not been seen to end: a window's
    // teardown leaves none of its own (for tests).
    static int emCursoNoPrograma();

  private:
    struct EmCurso {
        // Qt's, not std::thread: it tells the GUI thread when it ends.
        QThread* thread;
        std::shared_ptr<detalhe::EstadoTarefa> estado;
    };
    std::shared_ptr<detalhe::EstadoTarefa> novoEstado(OpcoesTarefa opcoes);
    Tarefa comeca(std::shared_ptr<detalhe::EstadoTarefa> estado, std::function<void()> corpo,
                  std::function<void()> aoTerminar);

    std::vector<EmCurso> emCurso_;
};

template <class Trabalho, class Entrega>
Tarefa Trabalhos::inicia(Trabalho trabalho, Entrega entrega, OpcoesTarefa opcoes) {
    constexpr bool comAndamento = std::is_invocable_v<Trabalho&, const Andamento&>;
    using Resultado =
        std::conditional_t<comAndamento, std::invoke_result<Trabalho&, const Andamento&>,
                           std::invoke_result<Trabalho&>>::type;
    auto estado = novoEstado(std::move(opcoes));
    auto resultado = std::make_shared<std::optional<Resultado>>();
    return comeca(
        estado,
        [resultado, andamento = Andamento(estado), trabalho = std::move(trabalho)]() mutable {
            if constexpr (comAndamento)
                resultado->emplace(trabalho(andamento));
            else
                resultado->emplace(trabalho());
        },
        [resultado, entrega = std::move(entrega)]() mutable { entrega(std::move(**resultado)); });
}

}  // namespace gui
