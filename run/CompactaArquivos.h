// Packing of an approved period: the period's text files, copied into the working directory, go
// into one ZIP archive in the destination folder, under their bare names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contexto/Validacao.h"

namespace run {

// The archive path: the folder without trailing blanks, the separator and the archive's name,
// cut to 259 characters.
std::string caminhoDoArquivoZip(std::string_view pastaDestino, const contexto::Validacao& v);
// The names of A, B and C (and D when it belongs to the run), without trailing blanks: the files
// packed, under these names, from the working directory.
std::vector<std::string> nomesIncluidos(const contexto::Validacao& v);
// The include list: the names of A, B and C (and D when it belongs to the run) joined by "|",
// cut to 259 characters.
std::string listaDeInclusao(const contexto::Validacao& v);

// Packs the files; 0 when the archive was made, 1 when not (after the box "Compctação Falhou!"
// with the path, the list and the library's error code). The archive is written to a temporary
// file in the destination folder and renamed over the target only when complete: a failure
// leaves no partial archive and an older archive of the same name as it was. An empty
// destination folder (the path would start at the file-system root) fails like a folder that
// cannot be written.
int CompactaArquivos(contexto::Validacao& v, std::string_view pastaDestino);

}  // namespace run
