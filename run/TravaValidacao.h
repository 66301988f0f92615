// The lock that lets one validation run at a time work in a working directory. A run of the
// desktop program or of the command line takes it before it touches any file, and holds it to
// its end; the readers of the data files (list windows, reports, the command line's listings and
// the history) take none and go on reading.
//
// It is an advisory lock (flock) on the working directory itself: no lock file is made, and the
// system releases the lock when its holder ends, however it ends, so nothing left behind by a
// killed run can block the next one. Two objects exclude each other whether they live in one
// process (each opens the directory on its own) or in two. A file system that cannot lock at all
// (some network ones) leaves the run unlocked, as it was before the lock existed.
//
// Thread safety: an object belongs to one thread.
#pragma once

#include <filesystem>

namespace run {

// The box of a run refused because another one holds the working directory.
inline constexpr const char* tituloValidacaoEmAndamento = "Validação em Andamento";
inline constexpr const char* textoValidacaoEmAndamento =
    "Há uma validação em andamento nesta pasta de trabalho.|Espere que ela termine e valide de "
    "novo.";

class TravaValidacao {
  public:
    // Takes the lock of `pastaTrabalho` at once, or fails without waiting when another run holds
    // it.
    explicit TravaValidacao(const std::filesystem::path& pastaTrabalho);
    // Releases the lock.
    ~TravaValidacao();
    TravaValidacao(const TravaValidacao&) = delete;
    TravaValidacao& operator=(const TravaValidacao&) = delete;

    // False when another run holds the working directory: this one must touch nothing.
    bool obtida() const { return obtida_; }

  private:
    int pasta_ = -1;
    bool obtida_ = true;
};

}  // namespace run
