#include "run/TravaValidacao.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace run {

TravaValidacao::TravaValidacao(const std::filesystem::path& pastaTrabalho) {
    // A lock of the open file description, not of the process: a second run on another thread of
    // this process, with a description of its own, is refused as one of another process is.
    pasta_ = ::open(pastaTrabalho.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pasta_ < 0) return;  // the run finds the directory wanting on its own
    if (::flock(pasta_, LOCK_EX | LOCK_NB) == 0) return;
    obtida_ = errno != EWOULDBLOCK;
    ::close(pasta_);
    pasta_ = -1;
}

TravaValidacao::~TravaValidacao() {
    if (pasta_ >= 0) ::close(pasta_);
}

}  // namespace run
