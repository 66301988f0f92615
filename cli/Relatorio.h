// The printed reports without a display: as plain text on standard output and, in builds with
// the report painter, as a PDF file.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "store/Tipos.h"

namespace cli {

enum class TipoRelatorio { Erros, Fornecedores };

struct OpcoesRelatorio {
    TipoRelatorio tipo = TipoRelatorio::Erros;
    store::DiaMesAno data;                     // the report date; the caller reads the clock
    std::optional<std::filesystem::path> pdf;  // the PDF file to write, if any
    bool texto = false;                        // the lines of reports/TextoRelatorio.h on `saida`
};

// True when this build can write PDF files.
bool temPdf();

// Builds the report from the data files of `pasta`, all read-only, then writes what `opcoes` asks
// for. The error list is headed by the mill label as a validation run makes it from the
// parameters record (none when there is no record) and footed by the contact line of Zentra.INI
// ([LISTERROS:COMPLETO] Contato), or its default. Returns 0; 2 when a data file cannot be read or
// the PDF cannot be written (the reason on `erros`); 3 when a PDF is asked of a build without one.
// Call from the main thread: the PDF needs a Qt application of its own.
int emiteRelatorio(const std::filesystem::path& pasta, const OpcoesRelatorio& opcoes,
                   std::ostream& saida, std::ostream& erros);

}  // namespace cli
