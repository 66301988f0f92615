// The season without a display (run/Safra.h): the fortnight-by-fund table of one figure, one
// fund's season, and the season checks.
//
// `validador-cli safra` is one command whose first word names what it does: none for the table,
// "avisos" for the checks. Each such word is one entry of the table `acoesDaSafra` in
// cli/Safra.cpp, which is where another action is added.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "run/Safra.h"

namespace cli {

enum class FormatoSafra { Texto, Csv, Json };

struct OpcoesSafra {
    std::optional<int> safra;  // none: the newest in the history
    run::Figura figura = run::Figura::Atr;
    std::optional<std::int32_t> codigo;  // one fund's season instead of the table
    FormatoSafra formato = FormatoSafra::Texto;
};

// Writes the table (or, with `codigo`, the fund's season) of the season of `pasta` on `saida`.
// Returns 0, or 2 when the history cannot be read or the fund is in none of the season's
// fortnights (the reason on `erros`).
int imprimeSafra(const std::filesystem::path& pasta, const OpcoesSafra& opcoes, std::ostream& saida,
                 std::ostream& erros);

// Writes the season checks of the season of `pasta` on `saida`. Returns 0 when there is nothing
// to report, 1 when there are warnings, 2 when the season cannot be read (the reason on `erros`).
int imprimeAvisosDaSafra(const std::filesystem::path& pasta, const OpcoesSafra& opcoes,
                         std::ostream& saida, std::ostream& erros);

// What the text output says of a season without fortnights (safra 0: a history without any).
std::string textoSemQuinzenas(const run::SafraLida& s);

// The season `opcoes` names (the newest when none), read from `pasta` into `saida`: 0, or 2 with
// the reason on `erros`.
int leSafra(const std::filesystem::path& pasta, const OpcoesSafra& opcoes, run::SafraLida* saida,
            std::ostream& erros);

}  // namespace cli
