// The settings file: a plain INI file of sections in brackets and key=value lines.
//
// Reading accepts CR LF and LF line ends, a final line without an end, and a UTF-8 byte-order
// mark at the start (kept on rewrite). In each line, blanks (space, tab) around a section name, a
// key and a value are not part of them. A line whose first non-blank character is ";" or "#" is a
// comment; there are no comments after a value, so "C:\a;b" is a whole value. Values are the bytes
// as typed, with no quoting or escaping: a folder such as C:\dados is written as it stands.
// Lines before the first section, and lines that are neither a section, a key nor a comment, are
// kept but name nothing.
//
// Section and key names are compared ignoring the case of the letters A to Z, as INI files have
// always been read. When a name occurs twice, the first occurrence counts.
//
// Rewriting keeps every line it did not change (unknown sections and keys, comments, blank lines)
// in its place, and writes every line end as CR LF, the form the file's readers on Windows expect.
//
// Thread safety: an object belongs to one thread. Two objects over the same file may each write it
// whole; the last one to write wins, and a reader never sees a mix.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Status.h"

namespace run {

class ArquivoIni {
  public:
    explicit ArquivoIni(std::filesystem::path arquivo);

    const std::filesystem::path& arquivo() const { return arquivo_; }

    // Replaces what the object holds with the file's content. A missing or empty file gives an
    // empty object and 0. Otherwise returns 0 or the error code, store::erro::AcessoNegado when
    // the file cannot be opened and store::erro::ErroDeLeitura when it cannot be read (a folder
    // in its place); after a failure the object is empty.
    int carrega();

    // The value of `chave` in `secao`, without blanks at either end; nullopt when either is
    // missing, so the caller keeps the value it had.
    std::optional<std::string> valor(std::string_view secao, std::string_view chave) const;

    // Sets `chave` in `secao` to `valor` with its blanks at either end removed. A key already
    // present keeps its place and the spelling of its name in the file; a new key goes after the
    // last key of its section; a new section goes at the end.
    // REQUIRES: no line break in any argument, no "]" in `secao`, no "=" in `chave`, and
    // `secao` and `chave` not blank.
    void define(std::string_view secao, std::string_view chave, std::string_view valor);

    // Writes everything held to a temporary file in the file's folder and renames it over the
    // file, so that a failure leaves the old file as it was. Returns 0, or
    // store::erro::AcessoNegado when the temporary file cannot be created or the rename is
    // refused, store::erro::ErroDeEntradaSaida when writing or renaming fails otherwise; no
    // temporary file is left behind.
    int grava();

    // The outcome of the last carrega or grava: its code and text, the text naming the file. It is
    // also left in store::ultimoStatus() for the message routines.
    const store::Status& status() const { return status_; }

  private:
    struct Linha {
        std::string texto;  // the line as it is written back, without its line end
        std::string chave;  // empty for a line that is not a key
        std::string valor;
    };
    struct Secao {
        std::optional<std::string> nome;  // none for the lines before the first section
        std::string cabecalho;
        std::vector<Linha> linhas;
    };

    // Positions in secoes_ and in a section's lines; npos when missing.
    std::size_t indiceSecao(std::string_view nome) const;
    static std::size_t indiceChave(const Secao& secao, std::string_view chave);

    std::filesystem::path arquivo_;
    bool marcaUtf8_ = false;
    std::vector<Secao> secoes_;
    store::Status status_;
};

}  // namespace run
