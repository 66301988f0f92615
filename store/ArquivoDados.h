// The keyed-file engine: each data file is one SQLite database in the working directory
// (`<nomeArquivo>.db`) holding one table of its record and one index per key.
//
// Every operation returns its error code (0 on success) and leaves it, with its text, in
// `status()` and in `ultimoStatus()` (Status.h) for the caller to check right after it.
//
// Thread safety: an ArquivoDados object, like its connection, belongs to one thread. Several
// objects, in one process or in several, may open the same file: SQLite's WAL mode lets a reader
// go on while another connection re-creates and refills the file; the reader sees the old or the
// new content whole, in each read, or across several reads made within one batch (`stream`):
// outside a batch, a count and the reads after it may see two different contents. Writers wait
// for each other up to a busy timeout. A file put in place of another whole (`criaSubstituto`,
// `recria`) is seen as it was by the connections that hold the old one open, and as the new one
// by those that open it after.
//
// A failure in which SQLite reports a file's content damaged (malformed, or not a database of
// this file) carries that file's name in Status::arquivoDanificado.
#pragma once

#include <sys/types.h>

#include <cassert>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/PaginasDiretas.h"
#include "store/Registros.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace store {

// Which file stands at `caminho` now, by device and inode ({0, 0} when none): a file put in place
// of another under its name is another file, which a connection open on the old one never sees.
using IdentidadeArquivo = std::pair<dev_t, ino_t>;
IdentidadeArquivo identidadeDoArquivo(const std::filesystem::path& caminho);

// Access modes of `abre`: the low nibble is the access, the high one the sharing asked of others.
// Readers are always let in. A file opened for writing that denies others the right to write
// (the default, 34) runs its operations in one transaction from open to close, committed by each
// flush and at close: other connections see its writes then, and its own reads see one snapshot.
namespace modo {
inline constexpr int SoLeitura = 0x00;
inline constexpr int LeituraEscrita = 0x02;
inline constexpr int NegaEscrita = 0x20;
inline constexpr int NegaNada = 0x40;
inline constexpr int Padrao = LeituraEscrita | NegaEscrita;  // 34: read and write, deny write
}  // namespace modo

// The shape of a record's table, derived once from its field list.
struct Esquema {
    struct Coluna {
        std::string nome;
        const char* tipoSql;    // INTEGER, REAL or BLOB
        std::string padraoSql;  // the cleared value: 0, 0.0 or a blob of blanks
        // The bytes of its value in a key built directly: 4 for a number of 32 bits, its width
        // for a text; 0 when such a key cannot take it.
        std::size_t bytesNaChave;
    };
    const Descritor* descritor = nullptr;
    std::vector<Coluna> colunas;
    const std::vector<Chave>* chaves = nullptr;
};

// Records encoded ahead, on any thread, for the content begun by `criaDireto`
// (ArquivoDadosBase::codificacaoDireta, ArquivoDados::codificaDireto): each one's bytes as the
// file stores it and its values for the keys.
struct RegistrosCodificados {
    bool formato4 = true;          // the file's schema format allows the serial types of 0 and 1
    std::size_t bytesDaChave = 0;  // of each record's values for the keys
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint32_t> fins;   // where each record's bytes end
    std::vector<std::uint8_t> chaves;  // `bytesDaChave` a record, as CodificaRegistro gives them

    std::size_t quantos() const { return fins.size(); }
};

class ArquivoDadosBase {
  public:
    ArquivoDadosBase(const ArquivoDadosBase&) = delete;
    ArquivoDadosBase& operator=(const ArquivoDadosBase&) = delete;
    virtual ~ArquivoDadosBase();

    const std::filesystem::path& caminho() const { return caminho_; }
    std::string_view nome() const { return esquema_.descritor->nomeArquivo; }
    const Status& status() const { return status_; }
    bool aberto() const { return db_.aberta(); }

    // Makes the file empty with the current structure, replacing any content, and removes its
    // mark of incomplete. On an open file, or one another connection holds, it is done in place in
    // one transaction (never unlinked); a file that is not a database is replaced.
    int cria();
    // Deletes the file (its mark of incomplete stays). REQUIRES: this object does not hold it open
    // (else ArquivoEmUso).
    int remove();
    // Opens the file; 2 when it does not exist; for reading only, ArquivoIncompleto (whether it
    // exists or not) while its writer's mark is let go (`marcaIncompleto`). A file of another
    // structure version is re-created empty, or, for a file that keeps its records, migrated with
    // them. Reading only works in a folder this process may not write.
    int abre(int modoAcesso = modo::Padrao);
    // As `abre`, but a missing file is created empty and opened again (the list windows do this).
    int abreOuCria(int modoAcesso = modo::Padrao);
    // Ends a pending stream (committing it) and closes. Closing a closed file does nothing.
    int fecha();

    // Positions before the first record in physical order (the order of adding).
    int posiciona();
    // Positions before the first record in the order of key `chave` (ties in physical order);
    // with `condicao`, an SQL condition of the program's own over the record's columns, only
    // the records that meet it are read.
    int posicionaChave(int chave, std::string_view condicao = {});
    // Reads the next record into the buffer; 33 after the last.
    int proximo();
    // Reads the first record (in physical order) whose components of key `chave` equal those in
    // the buffer; 35 when there is none, the buffer then left as it was.
    int busca(int chave);
    // Reads the record whose rowid (its place in physical order, as `rowid()` tells it) is
    // `rowid`; 35 when there is none, the buffer then left as it was.
    int buscaRowid(std::int64_t rowid);
    // The rowid of the current record; 0 when there is none.
    std::int64_t rowid() const { return temCorrente_ ? rowidCorrente_ : 0; }

    // Adds the buffer as a new record, keeping every key; 40 when a unique key would repeat.
    int adiciona();
    // Adds the buffer without keeping the keys (they are dropped until `constroi`), but those a
    // file built apart keeps through its load (`criaSubstituto`).
    int anexa();
    // Starts a whole new content of the file, built apart: the records go to a file beside it
    // under a temporary name, with no journal and no sync, and other connections go on seeing the
    // current file whole until `fecha` puts the new one in its place at once. The keys listed in
    // `chavesNaCarga` are kept by every add (cheap for a key whose values come in increasing
    // order); the others are left out, as after `anexa`, until `constroi`. A process killed
    // meanwhile leaves only the temporary file, which the next build removes; after a failed
    // write the new content is dropped and `fecha` leaves the file empty. The file is open, in
    // one transaction until `fecha`, when this returns.
    int criaSubstituto(std::initializer_list<int> chavesNaCarga);
    // As `criaSubstituto` with every key, but the new content is written by `anexaDireto` and
    // `fecha` straight in the database's format, SQLite making only the empty file (its
    // structure and the roots of its table and keys; the keys in `primeiras` first, as in a file
    // built by `criaSubstituto` with them, then the others): far cheaper for a bulk load. The
    // records take rowids 1, 2, ... in the order added; the keys, whose components must all be
    // numbers of 32 bits or texts, are sorted and written by `flush`, or by `fecha` before it puts
    // the file in place (40, and the file left empty, when a unique key would repeat).
    // `registrosPrevistos` sizes the memory of the keys' values; `bytesPorPagina`, when not 0,
    // fills only that much of each page (for tests that need many pages). Until `fecha` the file
    // is open for no other operation than these.
    int criaDireto(std::initializer_list<int> primeiras, std::size_t registrosPrevistos,
                   std::size_t bytesPorPagina = 0);
    // Empty, for records encoded for the content begun by `criaDireto`. REQUIRES: begun.
    RegistrosCodificados codificacaoDireta() const;
    // Adds the first `n` records of `registros`, encoded for this content, as anexaDireto adds
    // records; *gravados counts those stored before a failure.
    int anexaDireto(const RegistrosCodificados& registros, std::size_t n, std::size_t* gravados);
    // As `cria`, for a closed file replaced whole by each run, but by an empty file put in its
    // place as `criaSubstituto` does: emptying a large file in place frees its pages one by one.
    int recria();
    // Builds the keys that are missing; 40 when a unique key finds a repeated value.
    int constroi();
    // Number of records (-1 on failure).
    std::int64_t registros();
    // Starts and ends a batch: the writes between them are one transaction. Within a batch, adds
    // keep the unique keys at once and the others when the batch ends (lookups and key-order
    // reads by those keys still work meanwhile, only slower).
    int stream();
    int flush();
    // A file written whole in one go, that nobody must take in part for the whole once its writer
    // failed or died: `marcaIncompleto` puts a mark beside it ("<file>.db.incompleto", empty, so
    // that a full disk still takes it) and holds it (a lock, which the system lets go with the
    // process). While the writer holds it, readers read the file as ever, its committed content;
    // once it is let go (`soltaMarca`, the object's end, the process's), every `abre` for reading
    // only, in any process, fails with ArquivoIncompleto, also once the file itself is gone. The
    // writer removes the mark with `desmarcaIncompleto` once the file is committed whole (a
    // failure to remove it leaves it held). Creating the file anew (`cria`, `recria`) removes it
    // too; `remove` leaves it.
    int marcaIncompleto();
    int desmarcaIncompleto();
    void soltaMarca();
    // Whether this object holds its file's mark.
    bool marcado() const { return marca_ >= 0; }
    // For a read that visits each page once (one pass in physical or key order): a cache of a
    // few pages in place of the file's own, which such a read would only fill. REQUIRES: open.
    void cacheDeUmaPassagem();
    // Rewrites or deletes the current record (the last one read by `proximo` or `busca`). When
    // another file has been put in place of the one opened (a run replaces its files whole), the
    // record is no longer in the file under this name: 35, and nothing is written.
    int altera();
    int exclui();

  protected:
    ArquivoDadosBase(const Esquema& esquema, const std::filesystem::path& pasta);

    // Binds the buffer's fields to parameters 1..n of `stmt`.
    virtual void vinculaCampos(Comando& stmt) const = 0;
    // Binds record `i` of a series to parameters `primeiro`.. of `stmt`.
    using VinculaRegistro = std::function<void(Comando& stmt, std::size_t i, int primeiro)>;
    // Adds `n` records as `anexa` would, many per statement; *gravados counts those stored before
    // a failure.
    int anexaVarios(std::size_t n, const VinculaRegistro& vincula, std::size_t* gravados);
    // Encodes record `i` of a series into `registro`, and into `chave` the value of each of its
    // fields that a key built directly can take, as that key holds it (direto::valorNaChave),
    // one after the other in the fields' order.
    using CodificaRegistro =
        std::function<void(std::size_t i, direto::Registro& registro, std::uint8_t* chave)>;
    // Adds `n` records to the content begun by `criaDireto`; *gravados counts those stored
    // before a failure.
    int anexaDireto(std::size_t n, const CodificaRegistro& codifica, std::size_t* gravados);
    // Binds the components of key `chave` from the buffer to parameters 1..k.
    virtual void vinculaChave(Comando& stmt, int chave) const = 0;
    // Reads columns 1..n of the current row of `stmt` into the buffer.
    virtual void leCampos(const Comando& stmt) = 0;

  private:
    int falha(int rc, const char* onde);
    std::string detalheDoSqlite(const Conexao& db, int rc, const char* onde) const;
    // Records the failure of a system call with error `numero`, naming the file and the step.
    int falhaDoSistema(int numero, const char* onde);
    std::filesystem::path caminhoDaMarca() const;
    // Whether the file has a mark that nobody holds.
    bool marcaSolta() const;
    int ok();
    // 0, or 35 when the file under this name is no longer the one opened.
    int confereIdentidade(const char* onde);
    int executa(const std::string& sql);
    int preparaSeNecessario(Comando* stmt, const std::string& sql);
    void finalizaComandos();
    int abreConexao(Acesso acesso, Conexao* db, const std::filesystem::path& caminho);
    // Which keys to make: those for which it is true; every key when it is empty.
    using QuaisChaves = std::function<bool(std::size_t chave)>;
    int criaNaConexao(Conexao& db, const QuaisChaves& quais = nullptr);
    int migraNaConexao();
    int consultaInteiro(const std::string& sql, std::int64_t* valor);
    int removeIndices();
    int constroiIndices(Conexao& db, const QuaisChaves& quais = nullptr);
    int preparaAnexacao();
    int preparaInsercao();
    std::filesystem::path caminhoSubstituto() const;
    // Creates the file built apart, empty, with the keys of `naCarga`, on `*db`; leaves the
    // status.
    int abreSubstituto(Conexao* db, const QuaisChaves& naCarga);
    int abreSubstituto(Conexao* db, std::initializer_list<int> chaves);
    void descartaSubstituto();
    int iniciaSubstituto(const QuaisChaves& naCarga);
    // Puts the file built apart in place of the current one when `inteiro`; else drops it,
    // leaves the file empty and the failure (status_, or an I/O error) as the status.
    int poeSubstitutoNoLugar(bool inteiro);
    // Writes the last pages of the file built directly, its keys' and its header: what the
    // commit of a file built apart writes (`flush`). Once only; a write refused or a unique key
    // repeated leaves it to be dropped by `fecha`.
    int concluiDireto();
    // The records written, the keys built, the header updated and the journal mode switched, the
    // file built directly goes in place as `fechaSubstituto` puts one.
    int fechaDireto();
    // Records a write refused with the system's error `numero`, as SQLite reports one.
    int falhaDeEscrita(int numero, const char* onde);
    // Commits the file built by `criaSubstituto` and puts it in place of the current one (or,
    // after a failed write, drops it and leaves the file empty); the connection is closed.
    int fechaSubstituto();
    int iniciaIteracao(const std::string& sql);
    // Steps a lookup prepared and bound by the caller: its one row becomes the current record.
    int leUm(Comando& stmt);
    // Commits the open transaction, if any (building keys left for the end of a batch); starts
    // the next one when `reabre`.
    int confirmaTransacao(bool reabre);

    const Esquema& esquema_;
    std::filesystem::path caminho_;
    IdentidadeArquivo identidade_;  // of the file at caminho_ when it was opened
    Conexao db_;
    bool somenteLeitura_ = false;
    bool emStream_ = false;
    bool exclusivo_ = false;  // opened denying write to others: one transaction until close
    bool indicesRemovidos_ = false;
    bool naoUnicosAdiados_ = false;  // non-unique keys dropped until the batch ends
    bool substituto_ = false;        // open on the content built apart by `criaSubstituto`
    bool substitutoFalhou_ = false;
    struct ConstrucaoDireta;
    // The content begun by `criaDireto`, that records can be added to; nullptr, the status
    // left, when none can.
    ConstrucaoDireta* construcaoAberta();
    std::unique_ptr<ConstrucaoDireta> direto_;  // the content begun by `criaDireto`
    Comando iteracao_;
    Comando insercao_;
    Comando insercaoVarios_;
    Comando alteracao_;
    Comando exclusao_;
    std::vector<Comando> buscas_;
    Comando buscaRowid_;
    std::int64_t rowidCorrente_ = 0;
    int marca_ = -1;  // the mark of incomplete, held (marcaIncompleto)
    bool temCorrente_ = false;
    Status status_;
};

namespace detalhe {

template <class T>
struct Tipo;
template <>
struct Tipo<Long> {
    static constexpr const char* sql = "INTEGER";
    static std::string padrao() { return "0"; }
    static void vincula(Comando& s, int i, Long v) { s.vincula(i, v); }
    static void le(const Comando& s, int i, Long& v) { v = s.inteiro(i); }
    static constexpr std::size_t bytesNaChave = 4;
    static void naChave(std::uint8_t* p, Long v) { direto::valorNaChave(p, v); }
    static void codifica(direto::Registro& r, Long v) { r.inteiro(v); }
};
template <>
struct Tipo<Real> {
    static constexpr const char* sql = "REAL";
    static std::string padrao() { return "0.0"; }
    static void vincula(Comando& s, int i, Real v) { s.vincula(i, v); }
    static void le(const Comando& s, int i, Real& v) { v = s.real(i); }
    static constexpr std::size_t bytesNaChave = 0;
    static void codifica(direto::Registro& r, Real v) { r.real(v); }
};
template <>
struct Tipo<Data> {
    static constexpr const char* sql = "INTEGER";
    static std::string padrao() { return "0"; }
    static void vincula(Comando& s, int i, Data v) { s.vincula(i, v.dia); }
    static void le(const Comando& s, int i, Data& v) { v.dia = s.inteiro(i); }
    static constexpr std::size_t bytesNaChave = 4;
    static void naChave(std::uint8_t* p, Data v) { direto::valorNaChave(p, v.dia); }
    static void codifica(direto::Registro& r, Data v) { r.inteiro(v.dia); }
};
template <int D, int P>
struct Tipo<Decimal<D, P>> {
    static constexpr const char* sql = "INTEGER";
    static std::string padrao() { return "0"; }
    static void vincula(Comando& s, int i, Decimal<D, P> v) { s.vincula(i, v.unidades()); }
    static void le(const Comando& s, int i, Decimal<D, P>& v) {
        v = Decimal<D, P>::deUnidades(s.inteiro64(i));
    }
    static constexpr std::size_t bytesNaChave = 0;
    static void codifica(direto::Registro& r, Decimal<D, P> v) { r.inteiro(v.unidades()); }
};
// SQL literal of a blob of n blanks, the cleared value of a text column.
std::string blobDeBrancos(std::size_t n);

template <std::size_t N>
struct Tipo<Texto<N>> {
    static constexpr const char* sql = "BLOB";
    static std::string padrao() { return blobDeBrancos(N); }
    static void vincula(Comando& s, int i, const Texto<N>& v) {
        s.vinculaBlob(i, v.dados(), N, true);
    }
    static void le(const Comando& s, int i, Texto<N>& v) { v.define(s.blob(i)); }
    static constexpr std::size_t bytesNaChave = N;
    static void codifica(direto::Registro& r, const Texto<N>& v) { r.blob(v.dados(), N); }
    static void naChave(std::uint8_t* p, const Texto<N>& v) { std::memcpy(p, v.dados(), N); }
};

template <class R, class C>
using MembroDe = typename C::Tipo;

template <class R>
const Esquema& esquemaDe() {
    static const Esquema esquema = [] {
        Esquema e;
        e.descritor = &R::descritor;
        e.chaves = &R::chaves();
        std::apply(
            [&](auto... c) {
                (e.colunas.push_back({std::string(c.nome), Tipo<MembroDe<R, decltype(c)>>::sql,
                                      Tipo<MembroDe<R, decltype(c)>>::padrao(),
                                      Tipo<MembroDe<R, decltype(c)>>::bytesNaChave}),
                 ...);
            },
            R::campos());
        return e;
    }();
    return esquema;
}

}  // namespace detalhe

// A data file of record R with its record buffer `reg`, which the operations read and fill.
template <class R>
class ArquivoDados final : public ArquivoDadosBase {
  public:
    explicit ArquivoDados(const std::filesystem::path& pasta)
        : ArquivoDadosBase(detalhe::esquemaDe<R>(), pasta) {}

    R reg;

    // Clears the buffer: numbers 0, texts blank, dates empty.
    void limpa() { reg = R{}; }

    // Adds the `n` records from `registros` as `anexa` would add each from the buffer, but many
    // per statement, which is far cheaper for a bulk load; *gravados counts the records stored
    // before a failure. The buffer is left alone.
    int anexaVarios(const R* registros, std::size_t n, std::size_t* gravados) {
        return ArquivoDadosBase::anexaVarios(
            n,
            [registros](Comando& stmt, std::size_t i, int primeiro) {
                vinculaRegistro(stmt, registros[i], primeiro);
            },
            gravados);
    }

    using ArquivoDadosBase::anexaDireto;
    // Adds the `n` records from `registros` to the content begun by `criaDireto`; *gravados
    // counts the records stored before a failure. The buffer is left alone.
    int anexaDireto(const R* registros, std::size_t n, std::size_t* gravados) {
        // A record's values take at most its width (each number in the fewest bytes that hold
        // it), and its header a serial type of up to 3 bytes a field and 2 bytes for its size:
        // within the 477 bytes that a table's page of SQLite's smallest size holds whole, it
        // never needs overflow pages.
        static_assert(larguraDoRegistro<R>() + 3 * std::tuple_size_v<decltype(R::campos())> + 2 <=
                      477);
        return ArquivoDadosBase::anexaDireto(
            n,
            [registros](std::size_t i, direto::Registro& registro, std::uint8_t* chave) {
                codificaRegistro(registros[i], registro, chave);
            },
            gravados);
    }
    // Appends `r` to `saida`, encoded as anexaDireto would encode it; any thread may.
    static void codificaDireto(const R& r, RegistrosCodificados& saida) {
        direto::Registro registro(saida.formato4);
        saida.chaves.resize(saida.chaves.size() + saida.bytesDaChave);
        codificaRegistro(r, registro,
                         saida.chaves.data() + saida.chaves.size() - saida.bytesDaChave);
        const std::size_t inicio = saida.bytes.size();
        saida.bytes.resize(inicio + registro.tamanho());
        registro.gravaEm(saida.bytes.data() + inicio);
        saida.fins.push_back(static_cast<std::uint32_t>(saida.bytes.size()));
    }

  protected:
    void vinculaCampos(Comando& stmt) const override { vinculaRegistro(stmt, reg, 1); }
    void vinculaChave(Comando& stmt, int chave) const override {
        int parametro = 1;
        for (std::string_view componente : R::chaves()[chave].componentes) {
            std::apply(
                [&](auto... c) {
                    ((c.nome == componente ? detalhe::Tipo<Membro<decltype(c)>>::vincula(
                                                 stmt, parametro, reg.*c.membro)
                                           : void()),
                     ...);
                },
                R::campos());
            ++parametro;
        }
    }
    void leCampos(const Comando& stmt) override {
        int i = 1;
        std::apply(
            [&](auto... c) {
                (detalhe::Tipo<Membro<decltype(c)>>::le(stmt, i++, reg.*c.membro), ...);
            },
            R::campos());
    }

  private:
    template <class C>
    using Membro = detalhe::MembroDe<R, C>;

    static void codificaRegistro(const R& r, direto::Registro& registro, std::uint8_t* chave) {
        std::apply(
            [&](auto... c) {
                ((detalhe::Tipo<Membro<decltype(c)>>::codifica(registro, r.*c.membro),
                  naChave(r.*c.membro, &chave)),
                 ...);
            },
            R::campos());
    }
    template <class T>
    static void naChave(const T& v, std::uint8_t** chave) {
        if constexpr (detalhe::Tipo<T>::bytesNaChave > 0) {
            detalhe::Tipo<T>::naChave(*chave, v);
            *chave += detalhe::Tipo<T>::bytesNaChave;
        }
    }

    static void vinculaRegistro(Comando& stmt, const R& r, int primeiro) {
        int i = primeiro;
        std::apply(
            [&](auto... c) {
                (detalhe::Tipo<Membro<decltype(c)>>::vincula(stmt, i++, r.*c.membro), ...);
            },
            R::campos());
    }
};

}  // namespace store
