#include "ApoioImportacao.h"

#include "store/DescarteAdiado.h"

namespace apoio {

int descritoresAbertos() {
    store::esperaDescartes();  // files given up are closed on a thread of their own
    int n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator i("/proc/self/fd", ec), fim; !ec && i != fim;
         i.increment(ec))
        ++n;
    return n;
}

}  // namespace apoio
