// The receipt of an approved archive: beside P.ZIP in the destination folder, P.ZIP.sha256 (the
// archive's digest in the form `sha256sum -c` reads) and P.recibo.txt, a text in Portuguese (UTF-8,
// LF) that a person reads and the archive's verification reads back.
//
// The receipt's layout: a header of "Rótulo: valor" lines, the run's summary lines indented by two
// blanks, then one line per text file of the archive and one for the archive itself, in fields
// separated by one blank: "ARQUIVO <name> <size in bytes> <SHA-256>" and
// "COMPACTADO <name> <size> <SHA-256>". The name is whatever lies between the keyword and the
// last two fields, so a name holding blanks (a mill code may) reads back whole.
#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contexto/Validacao.h"
#include "run/ArquivoTemporario.h"
#include "run/CompactaArquivos.h"
#include "store/Sha256.h"
#include "store/Tipos.h"

namespace run {

// P.recibo.txt and P.ZIP.sha256 beside the archive P.ZIP.
std::filesystem::path caminhoDoRecibo(const std::filesystem::path& arquivoZip);
std::filesystem::path caminhoDoSha256(const std::filesystem::path& arquivoZip);

// The digest file and receipt of an archive about to be replaced, moved aside under temporary
// names in their folder when the object is made: removed by `descarta` once the new archive is
// in place, put back when the object goes otherwise. Only regular files are moved.
class RecibosAnteriores {
  public:
    explicit RecibosAnteriores(const std::filesystem::path& arquivoZip);
    ~RecibosAnteriores();
    RecibosAnteriores(const RecibosAnteriores&) = delete;
    RecibosAnteriores& operator=(const RecibosAnteriores&) = delete;

    // False when one could not be moved (those moved are put back when the object goes).
    bool afastados() const { return afastados_; }
    void descarta() { movidos_.clear(); }

  private:
    struct Movido {
        std::filesystem::path caminho;
        std::unique_ptr<ArquivoTemporario> temporario;  // where it waits
    };
    std::vector<Movido> movidos_;
    bool afastados_ = true;
};

struct ArquivoDoRecibo {
    std::string nome;
    store::HashArquivo hash;
};

// What the receipt says of the files: the archive's members in the order packed, and the archive.
struct ArquivosDoRecibo {
    std::vector<ArquivoDoRecibo> arquivos;
    ArquivoDoRecibo compactado;
};

struct Recibo {
    std::string codigoUsina;  // texts in UTF-8, without trailing blanks
    std::string nomeUsina;
    std::string cnpj;
    int qz = 0;
    store::Data inicio, fim;
    std::time_t momento = 0;  // the validation, shown in local time
    std::string versao;
    std::vector<std::string> resumo;  // the summary lines of the run's error list
    ArquivosDoRecibo arquivos;
};

std::string textoDoRecibo(const Recibo& recibo);
// The receipt's header read back from its text: the mill's code, name and CNPJ, the period, the
// validation's moment and the program's version, with its files (leArquivosDoRecibo); the summary
// lines are not read. Nothing when the code, the period or the moment is missing or malformed, or
// the files do not read.
std::optional<Recibo> leRecibo(std::string_view texto);
// The files of a receipt's text; nothing when it holds no ARQUIVO line, not exactly one
// COMPACTADO line, a malformed one, or the same name twice.
std::optional<ArquivosDoRecibo> leArquivosDoRecibo(std::string_view texto);

// "<SHA-256>  <bare name>\n".
std::string linhaSha256(const ArquivoDoRecibo& compactado);
// The digest of a one-line digest file (two blanks or " *" before the name); nothing when the
// text is not such a line.
std::optional<std::string> leLinhaSha256(std::string_view texto);

// After an approved packing (CompactaArquivos returned 0): writes the digest file and the receipt
// of the archive in `pastaDestino`, each through a temporary file. The receipt's summary lines
// are those the checks left in the error list after its first line. A file that cannot be written
// is reported in the box "RECIBO NÃO GRAVADO" and, when an earlier approval left one there,
// removed (the archive and the approval stay); returns 0 when both were written, else 1. The
// digests are those given, or, without them, taken of the files now.
int GravaRecibo(contexto::Validacao& v, std::string_view pastaDestino,
                const DigestosDoCompactado* digestos = nullptr,
                std::time_t momento = std::time(nullptr));

}  // namespace run
