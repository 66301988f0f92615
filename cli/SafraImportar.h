// safra importar: the approved archives of a folder brought into the season (run/Safra.h), a
// word of the command safra (cli/Safra.cpp).
#pragma once

#include <filesystem>
#include <ostream>

#include "cli/LinhaDeComando.h"

namespace cli {

// Reads every archive of `pasta` for the mill of the parameters of `pastaTrabalho` and stores
// each fortnight that passes in its history, listing each archive on `saida` ("importado",
// "substituído", "mantido (já há uma igual ou mais nova)" or "recusado: " and why) and the progress
// on `erros`. Returns SaidaOk when none was refused, SaidaAchados when one was, SaidaFalha when
// the folder, the parameters or the history cannot be read or the history cannot be written.
int importaCompactados(const std::filesystem::path& pastaTrabalho,
                       const std::filesystem::path& pasta, std::ostream& saida,
                       std::ostream& erros);

}  // namespace cli
