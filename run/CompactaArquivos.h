// Packing of an approved period: the period's text files, copied into the working directory, go
// into one ZIP archive in the destination folder, under their bare names.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "contexto/Validacao.h"
#include "run/ArquivoTemporario.h"
#include "store/Sha256.h"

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
// with the path, the list and the library's error code). Only the bytes the run took of each
// file (v.textosTomados) are packed: a file that differs from them, or that the run did not take,
// fails the packing with ZIP_ER_CHANGED. The archive is written to a temporary file in the
// destination folder and renamed over the target only when complete: a failure leaves no partial
// archive and an older archive of the same name as it was, with its receipt. An empty
// destination folder (the path would start at the file-system root) fails like a folder that
// cannot be written.
int CompactaArquivos(contexto::Validacao& v, std::string_view pastaDestino);

// The size and digest of each packed file, in the order of `nomesIncluidos`, and of the archive;
// nothing for one that could not be read.
struct DigestosDoCompactado {
    std::vector<std::optional<store::HashArquivo>> arquivos;
    std::optional<store::HashArquivo> compactado;
};
DigestosDoCompactado digestosDe(const std::vector<std::filesystem::path>& arquivos,
                                const std::filesystem::path& compactado);

// The text of a run's failure when a text file's bytes changed in the working directory after
// the run read them: "Arquivo <nome> alterado durante a validação".
std::string textoArquivoAlterado(std::string_view nome);

// How the archive deflates its members: a file of more than `limiar` bytes in blocks of
// `tamanhoDoBloco` bytes on `threads` threads of its own (run/DeflateEmBlocos.h), the others
// through libzip alone. Either way a member reads back to the file's bytes under the headers
// libzip gives a member it deflates at level 1; only the deflated bytes and their size differ.
// REQUIRES: tamanhoDoBloco >= 1, threads >= 1.
struct CompressaoEmBlocos {
    std::uint64_t limiar = 1 << 20;
    std::size_t tamanhoDoBloco = 256 << 10;
    unsigned threads = 1;
    // The program's: as above, on as many threads as it pays to take beside the run's others.
    static CompressaoEmBlocos padrao();
};

// The archive written ahead, on a worker thread of its own, while the checks run: the object
// takes the names and paths of the period's copied text files when it is made and writes the
// temporary file beside the target, taking the size and digest of each file's bytes as it packs
// them and deflating the large ones as `compressao` says. CompactaArquivos with it waits for the
// writing, holds those bytes against the ones the run took and renames the file over the target; an
// object that goes without that cancels the writing and removes the temporary file, so findings
// leave nothing behind.
class CompactacaoAntecipada {
  public:
    CompactacaoAntecipada(const contexto::Validacao& v, std::string_view pastaDestino,
                          const CompressaoEmBlocos& compressao = CompressaoEmBlocos::padrao());
    ~CompactacaoAntecipada();
    CompactacaoAntecipada(const CompactacaoAntecipada&) = delete;
    CompactacaoAntecipada& operator=(const CompactacaoAntecipada&) = delete;

    const std::string& destino() const { return destino_; }
    // Waits for the writing; the name of the first packed file whose bytes are not those in
    // `tomados` (or that has none there); nothing when they all are, or when the writing failed
    // (conclui then tells why).
    std::optional<std::string> divergente(const contexto::TextosTomados& tomados);
    // Waits for the writing; 0 when the archive is at its target, else the libzip error code
    // (ZIP_ER_CHANGED when `divergente` names a file). The receipt and digest file of an earlier
    // archive of that name go before the new archive takes it, so that no archive ever stands
    // beside another's receipt; they come back when the rename fails.
    int conclui(const contexto::TextosTomados& tomados);
    // The digests of the files, as packed, and of the archive, taken by the worker.
    // REQUIRES: `conclui` returned 0.
    const DigestosDoCompactado& digestos() const { return digestos_; }

  private:
    struct Membro;
    int grava(std::vector<Membro>& membros);
    void espera();

    const std::string destino_;
    std::vector<std::string> nomes_;                    // the members, in the order packed
    std::function<void(std::string_view)> antesDeLer_;  // Validacao::ganchos.antesDeCompactar
    const CompressaoEmBlocos compressao_;
    std::optional<ArquivoTemporario> temporario_;  // made by the worker, used after it is joined
    int erro_ = 0;                                 // likewise
    DigestosDoCompactado digestos_;                // likewise
    std::atomic<bool> cancelada_ = false;
    std::thread trabalhador_;
};

// As above, with packing that was started ahead.
int CompactaArquivos(contexto::Validacao& v, CompactacaoAntecipada& compactacao);

}  // namespace run
