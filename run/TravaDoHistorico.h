// The locks of the history's runs: for its whole life a run's recorder holds an open-file-
// description lock on the byte of "HISTORICO.lck" at the run's number, which the system lets go
// with the process, however it ends. A run found in progress whose byte nobody holds died before
// its end. Byte 0, which no run has, lets one start at a time set the file up.
#pragma once

#include <cstdint>
#include <filesystem>

namespace run {

// The lock file of the history of `pasta`, for recording (created if missing) or for reading
// only; -1 when it cannot be opened.
int abreTravaParaRegistro(const std::filesystem::path& pasta);
int abreTravaParaLeitura(const std::filesystem::path& pasta);
// Closes the lock file `trava` (letting its locks go), if open, and sets it to -1.
void fechaTrava(int& trava);

// Takes run `id`'s lock on `trava`, without waiting; false when another holds it.
bool travaExecucao(int trava, std::int64_t id);
// Whether a live run (of any process, or of another recorder of this one) holds run `id`'s
// lock. Without the lock file (`trava` -1) nobody can: the run is not alive.
bool travada(int trava, std::int64_t id);

// Byte 0 of the lock file, held while a start sets the history up; waited for as long as SQLite
// waits for a lock.
class PreparoExclusivo {
  public:
    explicit PreparoExclusivo(int trava);
    ~PreparoExclusivo();
    PreparoExclusivo(const PreparoExclusivo&) = delete;
    PreparoExclusivo& operator=(const PreparoExclusivo&) = delete;
    bool obtido() const { return obtido_; }

  private:
    int trava_;
    bool obtido_ = false;
};

}  // namespace run
