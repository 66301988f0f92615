/*
 * Gives each run one byte of a shared lock file, and takes or tests locks there. Callers open the
 * file first and pass its descriptor on; the locks belong to that open file, not to the process.
 */
#include "run/TravaDoHistorico.h"

#include <fcntl.h>
#include <unistd.h>

#include "run/EstruturaDoHistorico.h"

namespace run {

namespace {
// The lock of run `id`: one byte of the lock file, so every run has its own and nothing grows.
flock byteDaExecucao(short tipo, std::int64_t id) {
    // Zeroing also clears l_pid, which the F_OFD commands require to be 0.
    flock l{};
    l.l_type = tipo;
    l.l_whence = SEEK_SET;
    l.l_start = static_cast<off_t>(id);
    l.l_len = 1;
    return l;
}

}  // namespace

int abreTravaParaRegistro(const std::filesystem::path& pasta) {
    return ::open((pasta / travaHistorico).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

int abreTravaParaLeitura(const std::filesystem::path& pasta) {
    return ::open((pasta / travaHistorico).c_str(), O_RDONLY | O_CLOEXEC);
}

void fechaTrava(int& trava) {
    if (trava >= 0) ::close(trava);
    trava = -1;
}

bool travaExecucao(int trava, std::int64_t id) {
    flock l = byteDaExecucao(F_WRLCK, id);
    return ::fcntl(trava, F_OFD_SETLK, &l) == 0;
}

bool travada(int trava, std::int64_t id) {
    if (trava < 0) return false;
    flock l = byteDaExecucao(F_WRLCK, id);
    // The call overwrites l with a conflicting lock, or sets F_UNLCK when there is none; locks
    // held through this same open file don't conflict.
    return ::fcntl(trava, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

PreparoExclusivo::PreparoExclusivo(int trava) : trava_(trava) {
    flock l = byteDaExecucao(F_WRLCK, 0);
    // Tries before testing the limit, so at least once: a limit of 25 would give tries at 0, 10,
    // 20 and 30 ms.
    for (int esperado = 0;; esperado += 10) {
        obtido_ = ::fcntl(trava_, F_OFD_SETLK, &l) == 0;
        if (obtido_ || esperado >= store::esperaOcupadoMs) break;
        ::usleep(10000);
    }
}

PreparoExclusivo::~PreparoExclusivo() {
    flock l = byteDaExecucao(F_UNLCK, 0);
    if (obtido_) ::fcntl(trava_, F_OFD_SETLK, &l);
}

}  // namespace run
