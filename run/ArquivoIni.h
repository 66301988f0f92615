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
// Memory: the object holds the file's text once (its line ends as CR LF) and nothing per line or
// section, so that even a huge file costs at most about twice its size to read and to hold; each
// look-up reads the text from its start.
//
// Thread safety: an object belongs to one thread. Two objects over the same file may each write it
// whole; the last one to write wins, and a reader never sees a mix.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/Status.h"

namespace run {

// The value of `chave` in `secao` of the settings file `arquivo` as a number of at most nine
// digits and nothing else (blanks around it aside); nullopt when missing, unreadable or not such a
// number.
std::optional<int> inteiroDoIni(const std::filesystem::path& arquivo, std::string_view secao,
                                std::string_view chave);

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
    // temporary file is left behind. When what is held is the file's content byte for byte (read
    // and not changed since), nothing is written: a rename over the file would make the system
    // write it out, and stall the caller while the disk is busy.
    int grava();

    // The outcome of the last carrega or grava: its code and text, the text naming the file. It is
    // also left in store::ultimoStatus() for the message routines.
    const store::Status& status() const { return status_; }

  private:
    // One line of texto_: its characters without the line end, and where the next line starts.
    struct Linha {
        std::string_view texto;
        std::size_t proxima;
    };
    // Where a key stands in its section, or where it would go.
    struct Lugar {
        std::size_t chave;      // the start of the key's line; npos when the section lacks it
        std::size_t novaChave;  // after the section's last key, or after its header
    };

    // REQUIRES: `inicio` is the start of a line of texto_.
    Linha linhaEm(std::size_t inicio) const;
    // The first section named `secao`, and in it the first key named `chave`; nullopt when there
    // is no such section.
    std::optional<Lugar> procura(std::string_view secao, std::string_view chave) const;

    std::filesystem::path arquivo_;
    bool marcaUtf8_ = false;
    std::string texto_;           // every line, each ended by CR LF, as grava writes it
    bool comoNoArquivo_ = false;  // texto_ and the mark are the file's bytes
    store::Status status_;
};

}  // namespace run
