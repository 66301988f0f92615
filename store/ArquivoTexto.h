// The line-text reader of the export files: one line per record, cut into fields by the layouts.
//
// Lines end with CR LF or LF; a last line without an end counts; a DOS end-of-file mark (0x1A) as
// the file's last byte is not data. A file that is valid UTF-8 and holds multi-byte characters is
// read as its Latin-1 equivalent (a character outside Latin-1 becomes "?"), so that an accented
// name keeps the columns after it in place; any other file is taken byte for byte. The decision is
// made once per open, so every pass sees the same lines. The file itself is never changed.
//
// Memory does not grow with the file: the reader keeps one buffer and at most `largura` bytes of
// the current line (the rest of a longer line is skipped). A reader may instead be made over bytes
// already in memory (a member of an archive), which it reads the same way.
//
// Every operation returns its code and leaves it in `status()` and `ultimoStatus()`, as the
// keyed files do. An ArquivoTexto belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Status.h"

namespace store {

class ArquivoTexto {
  public:
    // `largura`: the layout's line length; a line's bytes beyond it are not kept.
    ArquivoTexto(std::filesystem::path caminho, std::size_t largura);
    // Over `bytes`, which must outlive the reader; `nome` stands for the file in the status texts.
    ArquivoTexto(std::string_view bytes, std::string nome, std::size_t largura);
    ~ArquivoTexto();
    ArquivoTexto(const ArquivoTexto&) = delete;
    ArquivoTexto& operator=(const ArquivoTexto&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    const Status& status() const { return status_; }
    bool aberto() const { return fd_ >= 0 || memoriaAberta_; }
    // Whether this open reads the file as UTF-8 transcoded to Latin-1.
    bool transcodifica() const { return utf8_; }

    // 2 when the file does not exist; 5 when it cannot be read.
    int abre();
    int fecha();
    // Back to the first line.
    int posiciona();
    // Reads the next line into `linha()`; 33 after the last one. A read failure returns its code
    // once and ends the file (the next call gives 33).
    int proximo();
    // The number of lines proximo() gives from the first one, counted over the bytes without
    // cutting the lines out (a pass a tenth as costly, for a progress total); the next pass must
    // posiciona() first. 0 or the code of a read failure, as proximo() would give it.
    int contaLinhas(std::int64_t* total);
    // Reading is always buffered; these mark a batch of sequential reads for symmetry with the
    // keyed files and check that the file is open.
    int stream();
    int flush();

    // The current line, without its end, at most `largura` bytes; valid until the next call.
    std::string_view linha() const { return vista_; }
    // Whether the current line is empty or holds nothing but blanks (spaces) in its whole length,
    // its bytes beyond `largura` included: a line whose first `largura` bytes are blanks may hold
    // more after them. Its line end and a final DOS end-of-file mark are no part of it.
    bool emBranco() const { return emBranco_; }

    // From now on, every byte that proximo() takes from the file goes to `observador` as it is
    // read, block by block and in the file's order, so that a pass can digest the very bytes it
    // reads; an empty function ends it. The bytes the open judges the encoding by are not among
    // them.
    void observaLeitura(std::function<void(std::string_view)> observador) {
        observador_ = std::move(observador);
    }

  private:
    // Up to `n` bytes at `destino` from where the reading is: how many, 0 at the end, -1 on a
    // failure (errno set).
    std::ptrdiff_t leBytes(char* destino, std::size_t n);
    int carregaBuffer();
    void defineLinha(std::string_view bruto);
    int verificaCodificacao();

    std::filesystem::path caminho_;
    std::size_t largura_;
    int fd_ = -1;
    std::optional<std::string_view> memoria_;
    std::size_t posicaoNaMemoria_ = 0;
    bool memoriaAberta_ = false;
    bool utf8_ = false;
    std::vector<char> buffer_;
    std::size_t inicio_ = 0;
    std::size_t fim_ = 0;
    bool fimDoArquivo_ = false;
    bool encerrado_ = false;
    std::string linha_;
    std::string_view vista_;  // the current line: in linha_, or in the buffer when whole there
    bool emBranco_ = false;
    std::string bruto_;  // the raw bytes of the line being read
    std::function<void(std::string_view)> observador_;
    Status status_;
};

}  // namespace store
