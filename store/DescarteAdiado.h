// Files whose names are removed or replaced now but whose contents are freed later, on a thread of
// their own: freeing the pages and blocks of a large file takes the kernel longer than whole
// stages of a small run, and nothing waits for it.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

namespace store {

class DescarteAdiado {
  public:
    DescarteAdiado() = default;
    // Closes what it holds on a thread of its own, which nobody waits for.
    ~DescarteAdiado();
    DescarteAdiado(const DescarteAdiado&) = delete;
    DescarteAdiado& operator=(const DescarteAdiado&) = delete;

    // Holds the file at `caminho`, if there is one, so that removing or replacing its name frees
    // nothing yet. A file that cannot be held is freed as its name goes, as it would be anyway.
    void retem(const std::filesystem::path& caminho);

  private:
    std::vector<int> retidos_;
};

// Puts the file at `novo` in the place of the one at `destino` at once, as a rename over it does,
// by exchanging the two names where the file system can and then removing the old file's: a
// rename over another file makes ext4 start writing out the whole new one, which for a large file
// takes as long as a stage, and the files put in place this way are never synced anyway. Hold the
// old file in a DescarteAdiado first for its freeing to wait too. With nothing at `destino`, a
// rename.
void substituiArquivo(const std::filesystem::path& novo, const std::filesystem::path& destino,
                      std::error_code& ec);

// Waits until every file given up so far is freed: for a count of open files that must come out
// the same every time.
void esperaDescartes();

}  // namespace store
