// Files whose names are removed or replaced now but whose contents are freed later, on a thread of
// their own: freeing the pages and blocks of a large file takes the kernel longer than whole
// stages of a small run, and nothing waits for it.
#pragma once

#include <filesystem>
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

// Waits until every file given up so far is freed: for a count of open files that must come out
// the same every time.
void esperaDescartes();

}  // namespace store
