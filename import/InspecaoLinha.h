// One line of an export text file laid open: its raw bytes, its end, its encoding, and the fields
// of its layout cut and converted exactly as the import cuts and converts them (Layouts.h,
// Conversoes.h, store/ArquivoTexto.h), so that a user can see why a line was read as it was.
//
// Lines are counted as the reader counts them: CR LF or LF ends a line, a last line without an
// end counts, a DOS end-of-file mark (0x1A) as the file's last byte is not data. When the whole
// file is valid UTF-8 holding multi-byte characters, the line is transcoded to Latin-1 before the
// cut, as the reader does.
//
// A blank number or date field is accepted (the import takes it as 0 or as the empty date); any
// other field that does not read wholly as its number or date is not. Texts are always accepted.
// File D is never imported: its fields are shown as texts. The DATA of a C line of type "2" is
// shown as written, although the import puts the fortnight's last day in its place.
//
// An InspetorDeLinhas belongs to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "import/Layouts.h"
#include "store/Status.h"

namespace import {

enum class LayoutArquivo { A, B, C, D };
// 'A' to 'D', either case; nothing for any other letter.
std::optional<LayoutArquivo> layoutDaLetra(char letra);
char letraDoLayout(LayoutArquivo layout);  // 'A' to 'D'
std::size_t tamanhoDoLayout(LayoutArquivo layout);
std::span<const CampoLayout> camposDoLayout(LayoutArquivo layout);

enum class FimDeLinha { CrLf, Lf, Nenhum };
enum class CodificacaoDaLinha { Utf8, Latin1 };
// As the user reads them: "CR LF", "LF", "nenhum"; "UTF-8", "Latin-1".
const char* textoDoFim(FimDeLinha fim);
const char* textoDaCodificacao(CodificacaoDaLinha codificacao);

// The newest file of `pasta` whose name ends in "A.TXT" (for layout A; any case), the name
// deciding between files of the same time; nothing when there is none. A run copies the period's
// files into the working folder, so there the newest is the last run's.
std::optional<std::filesystem::path> arquivoDoLayout(const std::filesystem::path& pasta,
                                                     LayoutArquivo layout);

// The line of a text file that a message names.
struct LinhaCitada {
    LayoutArquivo layout = LayoutArquivo::A;
    std::size_t numero = 0;  // 1-based
};

// The line of C holding the fortnight record (type "2") of code `codfun`, as the last import of C
// into the data files of `pasta` stored it: the line that a finding labelled with the code,
// "(C):L-00012345 =", speaks of. Nothing when there is none or the data file cannot be read.
std::optional<std::size_t> linhaDaQuinzenaEmC(const std::filesystem::path& pasta,
                                              std::int64_t codfun);

// The first line of the box of an import that stopped at a line, up to its number: the load of A
// whose certificate repeats, the supplier of B or the record of C that could not be added.
inline constexpr std::string_view caixaDaLinhaA = "ARQUIVO: A.TXT |LINHA:";
inline constexpr std::string_view caixaDaLinhaB = "Adicionando CADASTRO B LINHA:";
inline constexpr std::string_view caixaDaLinhaC = "Adicionando (C) MEDIAS QUINZENAIS LINHA:";
// The line that a box text beginning with one of them names (the number may be padded with
// blanks and grouped with full stops); nothing for any other text.
std::optional<LinhaCitada> linhaDaCaixa(std::string_view texto);

struct CampoInspecionado {
    std::string nome;
    std::size_t coluna = 0;  // 1-based
    std::size_t largura = 0;
    std::string texto;  // the field's characters, UTF-8
    std::string valor;  // the converted value, UTF-8 ("21.53", "01/10/2021", the text itself)
    bool aceito = true;
};

struct LinhaInspecionada {
    std::size_t numero = 0;  // 1-based
    std::string bytes;       // raw, without its end
    // Characters of the line as the import counts them (after transcoding), against the layout.
    std::size_t tamanho = 0;
    std::size_t tamanhoDoLayout = 0;
    FimDeLinha fim = FimDeLinha::Nenhum;
    // Of this line's own bytes: valid UTF-8 holding a multi-byte character, or else Latin-1.
    CodificacaoDaLinha codificacao = CodificacaoDaLinha::Latin1;
    // Whether the reader transcodes the whole file from UTF-8 (the decision the cut followed).
    bool arquivoTranscodificado = false;
    std::vector<CampoInspecionado> campos;

    bool todosAceitos() const;
    // The characters the fields are cut from, one Latin-1 byte per column: the bytes themselves,
    // or their transcoding when the file is read as UTF-8.
    std::string colunas() const;
};

// Inspects the lines of one file. The first lookup reads the whole file once to index where each
// line starts; later lookups reuse that index while the file's size and modification time are
// unchanged, and read only their line.
class InspetorDeLinhas {
  public:
    explicit InspetorDeLinhas(std::filesystem::path caminho);

    // Fills *saida with line `numero` (1-based) cut by `layout`. Returns 0; 2 when the file does
    // not exist; 5 when it cannot be read; 33 when the file has no line `numero`. The code and its
    // text are left in status().
    int inspeciona(LayoutArquivo layout, std::size_t numero, LinhaInspecionada* saida);

    // Lines of the file at the last indexing.
    std::size_t linhas() const { return inicios_.size(); }
    // How many times the file has been indexed: a second lookup of an unchanged file adds none.
    int indexacoes() const { return indexacoes_; }
    const store::Status& status() const { return status_; }

  private:
    int indexa();

    std::filesystem::path caminho_;
    std::vector<std::uint64_t> inicios_;
    std::uint64_t fimDosDados_ = 0;  // where the last line's bytes end
    std::uint64_t tamanhoDoArquivo_ = 0;
    std::timespec modificacao_{};
    bool indexado_ = false;
    bool utf8_ = false;
    int indexacoes_ = 0;
    store::Status status_;
};

}  // namespace import
