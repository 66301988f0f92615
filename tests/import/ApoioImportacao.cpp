#include "ApoioImportacao.h"

namespace apoio {

int descritoresAbertos() {
    int n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator i("/proc/self/fd", ec), fim; !ec && i != fim;
         i.increment(ec))
        ++n;
    return n;
}

}  // namespace apoio
