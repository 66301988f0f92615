// The check of an approved archive against its receipt (run/VerificaCompactado.h), printed.
#pragma once

#include <filesystem>
#include <ostream>

namespace cli {

// Prints the verdict, the archive's and the receipt's paths and one line per item with its
// state and what differs on `saida`. Returns 0 when valid, 1 when something differs, 2 when the
// archive or its receipt cannot be read (the verdict and the reason then on `erros`).
int imprimeVerificacao(const std::filesystem::path& arquivoZip, std::ostream& saida,
                       std::ostream& erros);

}  // namespace cli
