// What the window tests share: working directories with the example mill's parameters and the
// example fortnight in a source folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "apoio/Apoio.h"

namespace apoio_gui {

// A temporary folder holding `trabalho` (the working directory), `origem` (the example
// fortnight of mill 07, March 2021, fortnight 2) and an empty `destino`. With `comParametros`
// the working directory has the parameters record of mill 07, file D included.
struct PastaExemplo {
    explicit PastaExemplo(bool comParametros = true);

    apoio::PastaTemporaria pasta;
    const std::filesystem::path trabalho = pasta / "trabalho";
    const std::filesystem::path origem = pasta / "origem";
    const std::filesystem::path destino = pasta / "destino";

    // Replaces the first occurrence of `de` in the source file ending in `sufixo` ("B.TXT").
    void altera(std::string_view sufixo, std::string_view de, std::string_view para) const;
};

}  // namespace apoio_gui
