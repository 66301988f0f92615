// The history of validation runs without a display: the runs, and the difference of two runs of
// a fortnight.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "run/Historico.h"

namespace cli {

enum class FormatoHistorico { Texto, Csv, Json };

struct OpcoesHistorico {
    FormatoHistorico formato = FormatoHistorico::Texto;
    std::optional<run::Periodo> periodo;  // only the runs of this period
    // The findings fixed, new and still there from one run to the other, the older one first
    // whatever their order here.
    std::optional<std::pair<std::int64_t, std::int64_t>> diferenca;
};

// Writes the runs of the history of `pasta`, newest first, or the difference of two of them, on
// `saida`. Returns 0, or 2 when the history cannot be read, a run is not in it or the two are not
// of the same fortnight (the reason on `erros`, nothing on `saida`).
int imprimeHistorico(const std::filesystem::path& pasta, const OpcoesHistorico& opcoes,
                     std::ostream& saida, std::ostream& erros);

}  // namespace cli
