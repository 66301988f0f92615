// The check of an approved archive against its receipt: the archive's consistency and every
// member's CRC (each member read to its end), that its members are exactly the files the receipt
// names, with their sizes and SHA-256 digests, and the archive's own digest against the digest
// file and the receipt.
//
// The archive is read once into memory and opened from there, so the digest and the members come
// from the same bytes; nothing is extracted to disk. A member whose name holds a folder, a drive,
// "." or ".." (or a control character) is foreign: it is reported, never followed. Pure core,
// safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace run {

enum class EstadoItem {
    Confere,     // as the receipt says
    Difere,      // another size or digest
    Ausente,     // named by the receipt, not in the archive (or the digest file missing)
    AMais,       // a bare name the receipt does not name, or a name repeated
    Estranho,    // a name with a folder, a drive, "." or "..", or a control character
    Corrompido,  // its bytes fail their CRC or cannot be read
};

// The state in a few words, as both front ends show it: "confere", "difere", ...
const char* textoDoEstado(EstadoItem estado);

struct ItemVerificado {
    std::string nome;  // the member's name, or the archive's or the digest file's bare name
    EstadoItem estado = EstadoItem::Confere;
    std::string detalhe;  // what differs, in Portuguese; empty when it agrees
};

enum class ResultadoVerificacao {
    Valido = 0,    // every item agrees
    Difere = 1,    // some item does not
    Ilegivel = 2,  // the archive or the receipt is missing or cannot be read
};

struct Verificacao {
    ResultadoVerificacao resultado = ResultadoVerificacao::Ilegivel;
    std::string motivo;  // why Ilegivel
    // The receipt's files in its order, then the members it does not name in the archive's
    // order, then the archive itself and its digest file.
    std::vector<ItemVerificado> itens;
};

Verificacao VerificaCompactado(const std::filesystem::path& arquivoZip);

// The verdict line: "ARQUIVO COMPACTADO VÁLIDO", "ARQUIVO COMPACTADO DIFERE DO RECIBO" or
// "ARQUIVO COMPACTADO ILEGÍVEL".
const char* textoDoResultado(ResultadoVerificacao resultado);

}  // namespace run
