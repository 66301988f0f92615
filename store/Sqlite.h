// The one SQLite layer of the program: a connection that owns its handle and opens tuned for the
// kind of file it holds, a prepared statement that owns its own, a transaction that rolls back
// unless confirmed, and the engine's code and text for an SQLite failure. Nothing else of the
// program calls SQLite.
//
// Thread safety: a connection, and every statement prepared on it, belongs to one thread;
// Conexao::interrompe alone may be called from another one while the connection is open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// The SQLite result codes the callers test (the primary code: the low byte of an extended one).
namespace sqlite {
inline constexpr int Ok = 0;
inline constexpr int Ocupado = 5;       // SQLITE_BUSY
inline constexpr int SoLeitura = 8;     // SQLITE_READONLY
inline constexpr int Interrompido = 9;  // SQLITE_INTERRUPT
inline constexpr int Corrompido = 11;   // SQLITE_CORRUPT
inline constexpr int NaoAbre = 14;      // SQLITE_CANTOPEN
inline constexpr int NaoEBanco = 26;    // SQLITE_NOTADB
inline constexpr int Linha = 100;       // SQLITE_ROW
inline constexpr int Fim = 101;         // SQLITE_DONE
inline int primario(int rc) {
    return rc & 0xff;
}
// Whether `rc` says the file is not a database or its content is damaged.
inline bool danificado(int rc) {
    return primario(rc) == NaoEBanco || primario(rc) == Corrompido;
}
}  // namespace sqlite

// The cache of a data file's connection, which `ArquivoDadosBase::constroi` sets back after
// building keys with a smaller one.
inline constexpr const char* cacheDosDados = "PRAGMA cache_size = -4096";

// How long a connection waits for another one's write to end before it reports the file busy.
inline constexpr int esperaOcupadoMs = 10000;

// What a connection is opened to do with its file.
enum class Acesso { Leitura, LeituraEscrita, Criacao };

// How a connection is tuned once open, by the kind of file it holds. Every profile but Bruto
// waits up to esperaOcupadoMs for a busy file and reports extended result codes.
enum class Perfil {
    // SQLite's defaults: only to look at what stands under a name.
    Bruto,
    // A data file that keeps its records (the parameters): synced at each commit.
    DadosPreservados,
    // A data file that holds only the last run: never synced, the next run re-creates it.
    DadosDaExecucao,
    // As DadosDaExecucao, for a file the next run replaces whole: its log is never folded.
    DadosSubstituidos,
    // The history of runs: its journal and sync are set once its version is known.
    Historico,
    // A read-only paged view of the list windows, with a larger cache.
    Consulta,
};

class Conexao {
  public:
    Conexao() = default;
    ~Conexao() { fecha(); }
    Conexao(Conexao&& outra) noexcept : db_(outra.db_) { outra.db_ = nullptr; }
    Conexao& operator=(Conexao&& outra) noexcept;
    Conexao(const Conexao&) = delete;
    Conexao& operator=(const Conexao&) = delete;

    // Opens `caminho` (closing what this object held) and tunes it by `perfil`; Leitura works in
    // a folder this process may not write (nomeParaLeitura). On failure the connection may stay
    // open, holding the failure's message for detalheDoSqlite, until `fecha`.
    int abre(const std::filesystem::path& caminho, Acesso acesso, Perfil perfil);
    void fecha();
    bool aberta() const { return db_ != nullptr; }

    // Runs `sql` (one or more statements that return no row we read).
    int executa(const char* sql);
    int executa(const std::string& sql) { return executa(sql.c_str()); }
    // Whether a transaction is open (SQLite is not in autocommit mode).
    bool emTransacao() const;
    // The rowid of the last row this connection added.
    std::int64_t ultimoRowid() const;
    // The log is never folded into the file by this connection, neither as it grows nor at close.
    void semDobraDoDiario();
    // Ends the statement under way as soon as it can. Allowed from any thread while open.
    void interrompe() const;

    // The operating system's error number of the last failure (0 when closed).
    int erroDoSistema() const;
    // SQLite's message and extended code of the last failure (none when closed).
    const char* mensagem() const;
    int codigoEstendido() const;

  private:
    friend class Comando;
    sqlite3* db_ = nullptr;
};

// A prepared statement, finalized when it goes. Binding and stepping keep the first failure:
// after a failure to prepare or to bind, `passo` returns it without running anything.
class Comando {
  public:
    Comando() = default;
    // Prepares `sql` on `db`; rc() tells the outcome.
    Comando(Conexao& db, std::string_view sql) { prepara(db, sql, false); }
    ~Comando() { finaliza(); }
    Comando(Comando&& outro) noexcept : s_(outro.s_), rc_(outro.rc_) { outro.s_ = nullptr; }
    Comando& operator=(Comando&&) = delete;
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    // Prepares `sql` in place of what this object held; `persistente` for a statement kept and
    // run many times. REQUIRES: `db` outlives the statement.
    int prepara(Conexao& db, std::string_view sql, bool persistente);
    void finaliza();
    bool preparado() const { return s_ != nullptr; }
    int rc() const { return rc_; }

    // sqlite::Linha, sqlite::Fim or the failure.
    int passo();
    // Runs a statement whose rows are not read: sqlite::Ok or the failure.
    int executa() {
        const int rc = passo();
        return rc == sqlite::Fim || rc == sqlite::Linha ? sqlite::Ok : rc;
    }
    // Makes the statement ready to run again, its parameters kept.
    void reinicia();
    // As `reinicia`, its parameters cleared to NULL.
    void reiniciaSemValores();

    // Parameters, numbered from 1. A blob `estatico` is not copied: it must stay as it is until
    // the statement runs.
    void vincula(int i, int v);
    void vincula(int i, std::int64_t v);
    void vincula(int i, double v);
    void vinculaTexto(int i, std::string_view v);
    void vinculaBlob(int i, const void* dados, std::size_t n, bool estatico);
    void vinculaNulo(int i);
    // Binds `valores` to parameters 1.. in order: integers and texts.
    template <class... Valores>
    Comando& vinculaTodos(const Valores&... valores) {
        int i = 0;
        (vinculaUm(++i, valores), ...);
        return *this;
    }

    // Columns of the current row, numbered from 0. The views stay valid until the next step.
    enum class Tipo { Inteiro, Real, Texto, Blob, Nulo };
    Tipo tipo(int i) const;
    bool nulo(int i) const { return tipo(i) == Tipo::Nulo; }
    int inteiro(int i) const;
    std::int64_t inteiro64(int i) const;
    double real(int i) const;
    std::string_view texto(int i) const;
    std::string_view blob(int i) const;

  private:
    void vinculaUm(int i, std::int64_t v) { vincula(i, v); }
    void vinculaUm(int i, int v) { vincula(i, static_cast<std::int64_t>(v)); }
    void vinculaUm(int i, std::string_view v) { vinculaTexto(i, v); }
    void guarda(int rc) {
        if (rc_ == sqlite::Ok) rc_ = rc;
    }

    sqlite3_stmt* s_ = nullptr;
    int rc_ = sqlite::Ok;
};

// A transaction on `db`, begun by `inicio` and rolled back by `desfaz` unless `confirma` runs
// `fim` successfully first. The statements are the caller's own texts.
class TransacaoSqlite {
  public:
    TransacaoSqlite(Conexao& db, const char* inicio, const char* fim, const char* desfaz)
        : db_(db), fim_(fim), desfaz_(desfaz), rc_(db.executa(inicio)) {}
    // A failure may have rolled the transaction back already; rolling back again would only
    // leave the connection a message of its own.
    ~TransacaoSqlite() {
        if (rc_ == sqlite::Ok && !confirmada_ && db_.emTransacao()) db_.executa(desfaz_);
    }
    TransacaoSqlite(const TransacaoSqlite&) = delete;
    TransacaoSqlite& operator=(const TransacaoSqlite&) = delete;
    // The result of `inicio`.
    int rc() const { return rc_; }
    int confirma() {
        const int rc = db_.executa(fim_);
        confirmada_ = rc == sqlite::Ok;
        return rc;
    }

  private:
    Conexao& db_;
    const char* fim_;
    const char* desfaz_;
    int rc_;
    bool confirmada_ = false;
};

// The engine's error code (Status.h) for an SQLite result code that is not a success.
int codigoDoSqlite(int rc);

// The result code SQLite's own file layer gives a write the system refused with error `numero`:
// a full disk or quota is SQLITE_FULL, anything else an I/O error of writing.
int codigoDeEscritaRecusada(int numero);

// As codigoDoSqlite, for a failure of connection `db` (open or not): an I/O error whose system
// error was a full disk is DiscoCheio.
int codigoDoSqlite(const Conexao& db, int rc);

// The detail of a failure with `rc` of `db` (open or not) on file `arquivo` in folder `pasta`,
// during `onde`: "arquivo, onde: " and its cause, in the user's words where causaNaPasta has them,
// else SQLite's message of this failure. A message the connection holds of a later call (such as
// a rollback after the failure) is not this failure's: the code's own text stands for it then.
std::string detalheDoSqlite(const Conexao& db, int rc, std::string_view arquivo, const char* onde,
                            const std::filesystem::path& pasta);

// The name under which a database is opened for reading only: a URI of `caminho`. In a folder
// this process may not write, the side files of the write-ahead log cannot be made; a database
// without a log beside it then holds all its content in its own file, and no writer of ours can
// start one there, so it is read as immutable.
std::string nomeParaLeitura(const std::filesystem::path& caminho);

// `nome` as an SQL identifier in double quotes. REQUIRES: no double quote in it (the names are
// the records' own).
std::string citado(std::string_view nome);

}  // namespace store
