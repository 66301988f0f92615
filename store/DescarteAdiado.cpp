#include "store/DescarteAdiado.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace store {

namespace {

// The releases under way. Never destroyed: a release may still run while the process exits.
struct Pendentes {
    std::mutex m;
    std::condition_variable acabou;
    int n = 0;
};
Pendentes& pendentes() {
    static Pendentes* p = new Pendentes;
    return *p;
}

void fechaTodos(const std::vector<int>& fds) {
    for (int fd : fds)
        ::close(fd);
}

}  // namespace

void DescarteAdiado::retem(const std::filesystem::path& caminho) {
    // Closing this handle drops this process's locks on the file, as any close does; by then its
    // name is gone, and SQLite leaves alone a file moved from under it.
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) retidos_.push_back(fd);
}

DescarteAdiado::~DescarteAdiado() {
    if (retidos_.empty()) return;
    Pendentes& p = pendentes();
    {
        const std::lock_guard<std::mutex> l(p.m);
        ++p.n;
    }
    try {
        std::thread([&p, retidos = retidos_] {
            fechaTodos(retidos);
            const std::lock_guard<std::mutex> l(p.m);
            if (--p.n == 0) p.acabou.notify_all();
        }).detach();
    } catch (...) {
        fechaTodos(retidos_);  // no thread to spare: freed here, as without this object
        const std::lock_guard<std::mutex> l(p.m);
        if (--p.n == 0) p.acabou.notify_all();
    }
}

void substituiArquivo(const std::filesystem::path& novo, const std::filesystem::path& destino,
                      std::error_code& ec) {
    if (::renameat2(AT_FDCWD, novo.c_str(), AT_FDCWD, destino.c_str(), RENAME_EXCHANGE) == 0) {
        ec.clear();
        // The old file, now under the new one's name; the next build removes it if this cannot.
        std::error_code sobra;
        std::filesystem::remove(novo, sobra);
        return;
    }
    std::filesystem::rename(novo, destino, ec);
}

void esperaDescartes() {
    Pendentes& p = pendentes();
    std::unique_lock<std::mutex> l(p.m);
    p.acabou.wait(l, [&p] { return p.n == 0; });
}

}  // namespace store
