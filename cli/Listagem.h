// Printing the data files for people and programs: the error list and any file as a table.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "run/ExportaLista.h"

namespace cli {

enum class FormatoErros { Texto, Csv, Json };

// A CSV field in double quotes, its double quotes doubled.
std::string csvTexto(std::string_view s);

// A JSON document, indented by 2, on its own line; what comes from outside (names, folders as
// typed) may hold a stray byte, which is replaced.
void escreveJson(const nlohmann::ordered_json& j, std::ostream& saida);

// The error file in NUMERO order. Texto: NUMERO right-aligned in 5, a blank, the text without
// its trailing blanks. Returns 0, or the storage error code (its text on `erros`).
int imprimeErros(const std::filesystem::path& pasta, FormatoErros formato, std::ostream& saida,
                 std::ostream& erros);

// One data file as tab-separated lines: a header of the field names, then each record in
// physical order or in the order of key `chave` (its name, such as "CP_NCERT"). Returns 0, 3 for
// an unknown file or key (message on `erros`), or the storage error code.
int imprimeArquivo(const std::filesystem::path& pasta, std::string_view arquivo,
                   const std::optional<std::string>& chave, std::ostream& saida,
                   std::ostream& erros);

// The list window of data file `arquivo` exported for a spreadsheet (run::exportaLista), with the
// list's columns, titles and formats, in the order of key `chave` (its fields) or else in the
// list's first order. To `destino`, or without it (CSV only) to `saida`. Returns 0, 3 for an
// unknown file or key (message on `erros`), or the code of the failure ("Erro: ..." on `erros`).
int exportaArquivo(const std::filesystem::path& pasta, std::string_view arquivo,
                   const std::optional<std::string>& chave, run::FormatoExportacao formato,
                   const std::optional<std::filesystem::path>& destino, std::ostream& saida,
                   std::ostream& erros);

}  // namespace cli
