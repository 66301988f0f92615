// A list exported as the user sees it, for a spreadsheet: every row that passes the applied
// filter, in the current order, the shown columns (width above 0) under their titles.
//
// CSV: ";" between fields, decimal comma and no thousands separators in numbers, UTF-8 with a
// byte-order mark, CR LF; a header line of "Group - Title" ("&" dropped); a field holding ";",
// '"', CR or LF in double quotes, its double quotes doubled. Identifiers (reports::identificador)
// are written as the formula of a text, ="00000101", so that a spreadsheet keeps them as texts,
// leading zeros and all; dates as the list shows them.
//
// XLSX: typed cells: identifiers (in the text format "@") and texts as texts, numbers with the
// list's decimals and thousands marks, loads, counts, lines and kilograms as integers, dates as
// dates in the list's day/month/year layout; a bold frozen header row under a merged row of the
// column groups (when the list has groups); each column as wide as the widest value its format
// shows or its title. Written row by row through temporary files beside the destination, so the
// memory stays flat however long the list is. A sheet holds at most detalhe::linhasPorPlanilha
// rows; a longer list goes on in sheets "VXDAT90A (2)", "VXDAT90A (3)"..., each under the same
// header.
//
// In both, a text that a spreadsheet would take for a formula (its first character after any
// blanks is "=", "+", "-", "@", a tab or a carriage return) is shown as the text it is and never
// evaluated: in CSV as the formula of a text, like the identifiers; in XLSX a text cell is never a
// formula.
//
// Runs on any thread with a connection of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Listas.h"
#include "store/Consulta.h"

namespace run {

enum class FormatoExportacao { Csv, Xlsx };

// Writes the rows of `def` (its columns those of `colunas`, in their order) to `destino`, which
// appears whole or not at all. `progresso` is told the rows written and the total now and then;
// `cancelar`, when set, stops at the next row and writes nothing. Returns 0, or the engine's code
// of a failed read, store::erro::Interrompido when cancelled, store::erro::ErroDeEntradaSaida
// when the file cannot be written (`erro` then says why, in Portuguese; on a failed read, the
// engine's text).
int exportaLista(const std::filesystem::path& pasta,
                 const std::vector<reports::ColunaLista>& colunas, store::DefinicaoConsulta def,
                 FormatoExportacao formato, const std::filesystem::path& destino,
                 const std::function<void(std::int64_t, std::int64_t)>& progresso,
                 const std::atomic<bool>& cancelar, std::string* erro);

// The CSV of exportaLista written to `saida` as it goes (a pipe, the standard output): what was
// written before a failure or a cancel stays written. Returns as exportaLista.
int exportaCsv(const std::filesystem::path& pasta, const std::vector<reports::ColunaLista>& colunas,
               store::DefinicaoConsulta def, std::ostream& saida,
               const std::function<void(std::int64_t, std::int64_t)>& progresso,
               const std::atomic<bool>& cancelar, std::string* erro);

// The CSV of exportaLista from rows at hand (a table a window computed), each row's values in the
// order of `colunas`; written to `destino` whole or not at all. Returns 0 or
// store::erro::ErroDeEntradaSaida (`erro` then says why, in Portuguese).
int exportaCsv(const std::vector<reports::ColunaLista>& colunas,
               const std::vector<std::vector<store::Valor>>& linhas,
               const std::filesystem::path& destino, std::string* erro);

// The CSV field of one cell, quoted as the line needs it.
std::string campoCsv(const reports::ColunaLista& coluna, const store::Valor& valor);

// The parts of a line of that CSV, for the other tables the program exports alike: a text, quoted
// when it needs it and kept as a text when it looks like a formula; an identifier as the formula
// of a text (nothing for an empty one); a number with its decimal comma; and the marks of the file
// and of each line.
namespace csv {
inline constexpr const char* marcaDeOrdem = "\xEF\xBB\xBF";
inline constexpr const char* fimDeLinha = "\r\n";
void acrescentaTexto(std::string& linha, std::string_view texto);
void acrescentaIdentificador(std::string& linha, std::string_view texto);
void acrescentaNumero(std::string& linha, reports::Numero n);
}  // namespace csv

namespace detalhe {

// The rows a spreadsheet opens in one sheet, header rows included.
inline constexpr std::int64_t linhasPorPlanilha = 1048576;

// exportaLista to XLSX with sheets of `linhas` rows at most (header rows included), so that a
// test reaches the next sheet with few rows. REQUIRES: 3 <= linhas <= linhasPorPlanilha.
int exportaXlsx(const std::filesystem::path& pasta,
                const std::vector<reports::ColunaLista>& colunas, store::DefinicaoConsulta def,
                const std::filesystem::path& destino,
                const std::function<void(std::int64_t, std::int64_t)>& progresso,
                const std::atomic<bool>& cancelar, std::string* erro, std::int64_t linhas);

}  // namespace detalhe

}  // namespace run
