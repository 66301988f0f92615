// The quality conference without a display: C's fortnight records beside the image's.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "store/Registros.h"

namespace cli {

enum class FormatoConferencia { Texto, Csv, Json };

struct OpcoesConferencia {
    FormatoConferencia formato = FormatoConferencia::Texto;
    bool todos = false;  // every fund, matching ones included
    // Only this fund, whether it differs or not, and in text and JSON its days beside C's day
    // records (consecana::DetalhaDias), which do not change the exit status.
    std::optional<store::Long> codigo;
};

// Confers EXPC with EXPCC in `pasta`, both read-only (and EXPA for the days of `codigo`), and
// writes the funds asked for on `saida` in the ranking of consecana/Conferencia.h. Returns 0 when
// every fund shown matches on both sides, 1 when one of them differs or is on one side only (with
// `codigo`, also when neither side has it), 2 when a data file cannot be read (the reason on
// `erros`, nothing on `saida`).
int imprimeConferencia(const std::filesystem::path& pasta, const OpcoesConferencia& opcoes,
                       std::ostream& saida, std::ostream& erros);

}  // namespace cli
