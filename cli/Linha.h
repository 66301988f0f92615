// One line of a period's text file laid open, field by field, as the import reads it
// (import/InspecaoLinha.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>

#include "import/InspecaoLinha.h"

namespace cli {

enum class FormatoLinha { Texto, Json };

struct OpcoesLinha {
    import::LayoutArquivo layout = import::LayoutArquivo::A;
    std::size_t numero = 1;                        // 1-based
    std::optional<std::filesystem::path> arquivo;  // else the newest of its layout in the folder
    FormatoLinha formato = FormatoLinha::Texto;
};

// Prints line `opcoes.numero` of the file on `saida`. Returns 0 when every field converts, 1 when
// one does not, 2 when the file or the line cannot be read (the reason on `erros`).
int imprimeLinha(const std::filesystem::path& pasta, const OpcoesLinha& opcoes, std::ostream& saida,
                 std::ostream& erros);

}  // namespace cli
