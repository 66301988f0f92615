// The check of an approved archive against its receipt: the archive's consistency, that its
// members are exactly the files the receipt names, each a regular file with the receipt's size
// and SHA-256 digest and its CRC right, and the archive's own digest against the digest file and
// the receipt.
//
// The memory a check takes does not grow with the archive, and its time grows with the archive
// and the sizes the receipt gives, never with what a member claims or inflates to. The archive is
// opened once and read in blocks from that open file, so an archive put in its place midway is
// never mixed in; nothing is extracted to disk. Its end records are read first, and the central
// directory only when it is no larger than an archive of a period can have; a member is inflated
// only when the directory gives it the size the receipt does, and never past that size. A member
// whose name holds a folder, a drive, "." or ".." (or a control character), or that is not a
// regular file (a link, a folder), is foreign: it is reported, never followed nor read. Pure
// core, safe on any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// The largest archive a check reads, and the most its receipt's files may add up to: larger is
// not an archive of a period. The largest fortnight validated (10,000,000 loads of 99,999 funds)
// packs 772 MB of text into 339 MB: the limit leaves twelve times the archive and five times the
// text.
inline constexpr std::uint64_t maiorCompactadoLido = std::uint64_t{4} << 30;

enum class EstadoItem {
    Confere,     // as the receipt says
    Difere,      // another size or digest
    Ausente,     // named by the receipt, not in the archive (or the digest file missing)
    AMais,       // a bare name the receipt does not name, or a name repeated
    Estranho,    // a name with a folder, a drive, "." or "..", or a control character; or not a
                 // regular file
    Corrompido,  // its bytes fail their CRC, inflate past the size declared, or cannot be read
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
    Ilegivel = 2,  // the archive or the receipt is missing, cannot be read, or is too large for
                   // a period's
};

struct Verificacao {
    ResultadoVerificacao resultado = ResultadoVerificacao::Ilegivel;
    std::string motivo;  // why Ilegivel
    // The receipt's files in its order, then the members it does not name in the archive's
    // order, then the archive itself and its digest file.
    std::vector<ItemVerificado> itens;
    std::string recibo;  // the receipt's text as read, when it was read
};

// Receives the bytes of each regular member the receipt names, as the check inflates them: its
// name, then its bytes in blocks, in order, never more than the receipt's size and one in all. A
// member the directory gives another size sends nothing. The bytes come before the member's CRC
// and digest are judged: what the consumer makes of them holds only when the check is Valido.
// Called on the calling thread.
using ConsumidorDeMembro = std::function<void(const std::string& nome, std::string_view bloco)>;

Verificacao VerificaCompactado(const std::filesystem::path& arquivoZip,
                               const ConsumidorDeMembro& consumidor = {});

// The verdict line: "ARQUIVO COMPACTADO VÁLIDO", "ARQUIVO COMPACTADO DIFERE DO RECIBO" or
// "ARQUIVO COMPACTADO ILEGÍVEL".
const char* textoDoResultado(ResultadoVerificacao resultado);

}  // namespace run
