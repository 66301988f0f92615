// A list exported as the user sees it, for a spreadsheet: every row that passes the applied
// filter, in the current order, the shown columns (width above 0) under their titles.
//
// CSV: ";" between fields, decimal comma and no thousands separators in numbers, UTF-8 with a
// byte-order mark, CR LF; identifiers (reports::identificador) written so that a spreadsheet
// keeps them as texts, leading zeros and all. XLSX: typed cells (identifiers and texts as texts,
// numbers with the list's decimals, counts as integers, dates as dates), a bold frozen header
// row under a merged row of the column groups. In both, a text that a spreadsheet would take for
// a formula (it starts with "=", "+", "-", "@", a tab or a carriage return) is shown as the text
// it is and never evaluated.
//
// Runs on any thread with a connection of its own; the file appears whole or not at all.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "reports/Listas.h"
#include "store/Consulta.h"

namespace run {

enum class FormatoExportacao { Csv, Xlsx };

// Writes the rows of `def` (its columns those of `colunas`, in their order) to `destino`.
// `progresso` is told the rows written and the total now and then; `cancelar`, when set, stops
// at the next row and writes nothing. Returns 0, or the engine's code of a failed read,
// store::erro::Interrompido when cancelled, store::erro::ErroDeEntradaSaida when the file cannot
// be written (`erro` then says why, in Portuguese).
int exportaLista(const std::filesystem::path& pasta,
                 const std::vector<reports::ColunaLista>& colunas, store::DefinicaoConsulta def,
                 FormatoExportacao formato, const std::filesystem::path& destino,
                 const std::function<void(std::int64_t, std::int64_t)>& progresso,
                 const std::atomic<bool>& cancelar, std::string* erro);

}  // namespace run
