// Records a validation run in the history of its working directory (EstruturaDoHistorico.h): at
// its start as in progress, at its end completed, with its outcome, its summary values, its error
// lines and the text files it read. For its whole life the recorder holds the run's lock
// (TravaDoHistorico.h); the next run's start records a run found in progress whose lock nobody
// holds as interrupted. Two processes (or two threads) may record and read at once: every change
// is a transaction that waits for the other's (store::esperaOcupadoMs).
//
// Each run's start removes the oldest runs beyond the bound (maximoDoHistorico), whole, with
// their lines and files. The season's fortnights (Safra.h) are not runs and are never removed: an
// approved run keeps its fortnight there, replacing the one of the same mill and period.
//
// Thread safety: an object, like its connection, belongs to one thread (its start aside).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contexto/Validacao.h"
#include "run/EstruturaDoHistorico.h"
#include "run/PreparaValidacao.h"
#include "run/Safra.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace run {

// Records one run. Construction starts the record (marking the runs left in progress by dead
// runs interrupted and removing the oldest beyond the bound) on a thread of its own, beside the
// run: the start folds the history's log into its file and syncs both, which waits for the disk,
// and at a run's start the disk may still be writing out the last run. status(), id(), `conclui`
// and the destructor wait for the start. `conclui` completes the record. A failure of the history
// never reaches the run: it is kept in status() and the object does nothing more.
class RegistroDeExecucao {
  public:
    // `v`: the run's values (period, working directory); it must outlive this object. With
    // `statusFinal`, status() is copied there when the object goes.
    RegistroDeExecucao(const contexto::Validacao& v, std::string_view codigoUsina,
                       std::string_view pastaOrigem, std::string_view pastaDestino,
                       store::Status* statusFinal = nullptr);
    // Without `conclui` the run stays in progress, and the next start records it interrupted.
    ~RegistroDeExecucao();
    RegistroDeExecucao(const RegistroDeExecucao&) = delete;
    RegistroDeExecucao& operator=(const RegistroDeExecucao&) = delete;

    // The period's text files are in the working directory, and the error file is this run's:
    // from here on `conclui` records their sizes and digests and its lines. The digests are
    // computed on a thread of their own meanwhile, as the run only reads the copies.
    void textosCopiados();

    // The image is built: the fortnight's funds are read from the run's data files (and its copy
    // of D when D is validated) on a thread of their own while the checks run, and put aside on
    // the history's connection as they are assembled (FundosGuardados, Safra.h), for `conclui` to
    // keep in the season if the run ends approved (QuinzenaDosRegistros.h); a run that ends
    // otherwise stops the reading at the next fund. That thread alone touches the connection
    // until `conclui` waits for it. REQUIRES: the imports and the image have closed their files.
    void imagemPronta();

    // Completes the record with the outcome (`passo` for a refusal), N and P, the summary values
    // the run left in v.resumo, the error lines and the text files read, and, for an approved run,
    // its fortnight in the season, in the same transaction: the history shows the fortnight only
    // with its approved run. A failure of the season alone is kept in status() like the others,
    // and the run's record goes in without it. Returns `r`, for the run's return paths. Leaves
    // store::ultimoStatus() as it found it.
    Resultado conclui(Resultado r, int N, int P, std::string_view passo = {});

    // Nenhum, or why the run could not be recorded (its text names the history).
    const store::Status& status() const {
        esperaInicio();
        return status_;
    }
    std::int64_t id() const {
        esperaInicio();
        return id_;
    }

  private:
    // Runs `passo` (an SQLite result), leaving store::ultimoStatus() as it was; its failure, or
    // an exception it throws, is kept in status_ and ends the record.
    void protegido(const char* onde, const std::function<int()>& passo);
    int inicia(std::string_view codigoUsina, std::string_view pastaOrigem,
               std::string_view pastaDestino);
    // With `comSafra`, the funds put aside since `imagemPronta` go into the season too.
    int registraConclusao(Resultado r, int N, int P, std::string_view passo,
                          const std::vector<ArquivoLido>& arquivos, bool comSafra);
    // Within registraConclusao's transaction, keeps the fortnight in the season under a savepoint
    // of its own, rolled back on a failure, which is kept in status_: the SQLite result.
    int gravaNaSafra();
    void esperaInicio() const;
    // Keeps the failure and ends the record: nothing more is written.
    void falha(int rc, const char* onde);

    const contexto::Validacao& v_;
    store::Status* statusFinal_;
    store::Conexao db_;
    int trava_ = -1;
    std::int64_t id_ = 0;
    bool textosCopiados_ = false;
    std::future<std::vector<ArquivoLido>> arquivosLidos_;
    const std::string codigoUsina_;
    // Since `imagemPronta`, the funds put aside on db_ by the fortnight's thread, which gives why
    // they could not all be (its text names the history).
    std::optional<FundosGuardados> guardados_;
    std::future<store::Status> quinzena_;
    std::atomic<bool> semSafra_ = false;  // the run ends without approval: the reading may stop
    store::Status status_;
    // The start, on its thread: until it is over, it alone touches db_, trava_, id_ and status_.
    std::shared_future<void> inicio_;
};

}  // namespace run
