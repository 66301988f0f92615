// The pages of a data file written straight in SQLite's own file format, for a file built apart
// whose records come in rowid order and whose keys' entries can be sorted beforehand: a record
// encoded as SQLite stores it, a file of pages with the first failure to write one, and the
// bulk build of one B-tree, leaves filled in order and interior pages above them.
//
// Thread safety: a Pagina's file may be written by several threads at once, each building its
// own trees (each Arvore belongs to one thread); pages are numbered by one shared counter.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace store::direto {

// One record of SQLite's format being encoded: its header of serial types and its body.
class Registro {
  public:
    // `formato4`: the file's schema format allows the serial types of 0 and 1 (format 4).
    explicit Registro(bool formato4) : formato4_(formato4) {}
    void limpa() {
        tamanhoTipos_ = 0;
        tamanhoCorpo_ = 0;
    }
    void inteiro(std::int64_t v);
    // As a column of REAL affinity stores it: an integral value as an integer, read back as real.
    void real(double v);
    void blob(const void* dados, std::size_t n);
    // Writes header and body at `p`, tamanho() bytes.
    void gravaEm(std::uint8_t* p) const;
    std::size_t tamanho() const;

  private:
    // Room for the largest record written directly, which a table's page of SQLite's smallest
    // size holds whole (ArquivoDados::anexaDireto): no allocation, and a store per byte.
    static constexpr std::size_t capacidade = 512;

    bool formato4_;
    std::size_t tamanhoTipos_ = 0;
    std::size_t tamanhoCorpo_ = 0;
    std::array<std::uint8_t, capacidade> tipos_;  // the serial types, as varints
    std::array<std::uint8_t, capacidade> corpo_;
};

// Appends `v` as SQLite's variable-length integer.
void anexaVarint(std::vector<std::uint8_t>& saida, std::uint64_t v);
// A number of 4 bytes, most significant first, as the file's header and pages hold them.
std::uint32_t le32(const std::uint8_t* p);
void grava32(std::uint8_t* p, std::uint32_t v);
// A number of 32 bits as a key built directly holds it: its 4 bytes with the sign flipped, most
// significant first, so that keys compare as their bytes do (as a text of fixed width does).
inline void valorNaChave(std::uint8_t* p, std::int32_t v) {
    grava32(p, static_cast<std::uint32_t>(v) ^ 0x80000000u);
}
inline std::int32_t valorDaChave(const std::uint8_t* p) {
    return static_cast<std::int32_t>(le32(p) ^ 0x80000000u);
}

// The database file being written, by page number (from 1), keeping the first failure.
class ArquivoDePaginas {
  public:
    // `fd` open for writing; new pages are numbered after `paginasExistentes`.
    ArquivoDePaginas(int fd, std::uint32_t tamanhoPagina, std::uint32_t paginasExistentes)
        : fd_(fd), tamanhoPagina_(tamanhoPagina), ultima_(paginasExistentes) {}
    std::uint32_t tamanhoPagina() const { return tamanhoPagina_; }
    std::uint32_t novaPagina() { return ++ultima_; }
    // The number of pages the file holds once every page numbered is written.
    std::uint32_t paginas() const { return ultima_; }
    // Writes `n` bytes at `posicao`; false, keeping the system's error number, after a failure
    // (this one or an earlier one, of any thread).
    bool escreve(std::uint64_t posicao, const std::uint8_t* dados, std::size_t n);
    bool escrevePagina(std::uint32_t numero, const std::uint8_t* pagina) {
        return escreve(std::uint64_t{numero - 1} * tamanhoPagina_, pagina, tamanhoPagina_);
    }
    // The system's error number of the first failure; 0 when none.
    int erro() const { return erro_; }

  private:
    int fd_;
    std::uint32_t tamanhoPagina_;
    std::atomic<std::uint32_t> ultima_;
    std::atomic<int> erro_{0};
};

// One B-tree built in one pass: the caller gives its content in order and `conclui` writes the
// pages left; every leaf ends at the same depth, no page is empty, and the top page goes to
// `raiz`, the root page SQLite gave the tree (left as SQLite made it when nothing is added).
//
// An index may also be built in parts side by side: each part (`Arvore::parte`) on a thread of
// its own writes its leaves, and the tree of the parts before it takes it whole (`junta`).
class Arvore {
  public:
    enum class Tipo { Tabela, Indice };
    // The most integers an index's entry of integers has (adicionaEntrada).
    static constexpr std::size_t maisInteiros = 8;

    // `utilizavel`: the usable bytes of a page; `limite` (at most that): the bytes of each page
    // filled, smaller only to make many pages of few records; `formato4` as in Registro.
    Arvore(ArquivoDePaginas& arquivo, Tipo tipo, std::uint32_t raiz, std::size_t utilizavel,
           std::size_t limite, bool formato4);
    // A part of this index, of its file and page sizes, built on a thread of its own: the
    // entries given after the first entry of the part, which goes to `junta`. Its leaves are
    // written as they fill; what would go up from them is kept for the join.
    Arvore parte() const {
        return Arvore(arquivo_, Tipo::Indice, 0, utilizavel_, limite_, formato4_);
    }
    // The largest record a page of this tree holds whole, without overflow pages.
    std::size_t maiorRegistro() const;
    // Tables: the record `registro`, of rowid `rowid`, greater than every rowid given before.
    // REQUIRES: registro.tamanho() <= maiorRegistro().
    bool adicionaLinha(std::int64_t rowid, const Registro& registro);
    // The same for a record encoded before: its `tamanho` bytes at `bytes`, as Registro::gravaEm
    // writes them.
    bool adicionaLinha(std::int64_t rowid, const std::uint8_t* bytes, std::size_t tamanho);
    // Indexes: the entry `registro` (the key's values, then the rowid), after every entry given
    // before in the key's order. REQUIRES: registro.tamanho() <= maiorRegistro().
    bool adicionaEntrada(const Registro& registro);
    // The same for an entry of the `n` integers `valores`, written in place in the leaf.
    // REQUIRES: 0 < n <= maisInteiros.
    bool adicionaEntrada(const std::int64_t* valores, std::size_t n);
    // Indexes: the part `parte`, whose first entry is `primeira`, after every entry given
    // before; `parte` is left empty. REQUIRES: an entry given before.
    bool junta(Arvore& parte, const Registro& primeira);
    // Writes the pages left, the top one at `raiz`. False when a write failed
    // (ArquivoDePaginas::erro).
    bool conclui();

  private:
    // The page being filled at one level (leaves at 0), as it is written: the array of the
    // cells' offsets after the header, the cells from the usable end down, in order. An interior
    // cell is the child's page number followed by what stands after that child in its parent: a
    // table's rowid key, an index's whole entry. A page that is full goes up with its last cell
    // (an index's leaf with its last entry), so that the next one never starts empty.
    struct Nivel {
        std::vector<std::uint8_t> pagina;
        std::size_t celulas = 0;
        std::size_t conteudo = 0;  // where the last cell begins
    };

    void novoNivel();
    bool cabe(const Nivel& nivel, bool folha, std::size_t celula) const;
    // The cell of a table's record of `tamanho` bytes and rowid `rowid`, its size and rowid
    // written: where the record goes; nullptr when a write failed.
    std::uint8_t* celulaDaLinha(std::int64_t rowid, std::size_t tamanho);
    // Room for a cell of `tamanho` bytes after the others of the page of level `n`, to write it
    // in.
    std::uint8_t* acrescentaCelula(std::size_t n, std::size_t tamanho);
    // Writes the page of level `n` at `numero`, with `direita` as an interior page's rightmost
    // pointer, and empties it.
    bool escreve(std::size_t n, std::uint32_t numero, std::uint32_t direita);
    // Gives level `n` (>= 1) the cell in `celula`: a child's page number and what follows it.
    bool sobe(std::size_t n, const std::vector<std::uint8_t>& celula);
    // Closes the page of level `n`: written without its last cell, whose child becomes its
    // rightmost pointer, while what follows that child goes up to the next level.
    bool fechaSubindoUltima(std::size_t n);

    ArquivoDePaginas& arquivo_;
    Tipo tipo_;
    std::uint32_t raiz_;  // 0 for a part
    std::size_t utilizavel_;
    std::size_t limite_;
    bool formato4_;
    std::vector<Nivel> niveis_;
    std::int64_t ultimoRowid_ = 0;
    // A part's cells for the level above its leaves, in order.
    std::vector<std::vector<std::uint8_t>> acimaDaParte_;
};

}  // namespace store::direto
