/*
 * Hands out the version text the build defines in `VALIDADOR_VERSAO`.
 */
#include "run/Versao.h"

namespace run {

const char* versaoDoPrograma() {
    return VALIDADOR_VERSAO;
}

}  // namespace run
