// What the SQLite-backed parts of the program share: the engine's code for an SQLite result, the
// quoting of a table or column name and a transaction object.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace store {

// How long a connection waits for another one's write to end before it reports the file busy.
inline constexpr int esperaOcupadoMs = 10000;

// The engine's error code (Status.h) for an SQLite result code that is not a success.
int codigoDoSqlite(int rc);

// As codigoDoSqlite, for a failure of connection `db` (may be null): an I/O error whose system
// error was a full disk is DiscoCheio.
int codigoDoSqlite(sqlite3* db, int rc);

// The detail of a failure with `rc` of `db` (may be null) on file `arquivo` in folder `pasta`,
// during `onde`: "arquivo, onde: " and its cause, in the user's words where causaNaPasta has them,
// else SQLite's message of this failure. A message the connection holds of a later call (such as
// a rollback after the failure) is not this failure's: the code's own text stands for it then.
std::string detalheDoSqlite(sqlite3* db, int rc, std::string_view arquivo, const char* onde,
                            const std::filesystem::path& pasta);

// The name under which a database is opened for reading only (with SQLITE_OPEN_URI): a URI of
// `caminho`. In a folder this process may not write, the side files of the write-ahead log
// cannot be made; a database without a log beside it then holds all its content in its own file,
// and no writer of ours can start one there, so it is read as immutable.
std::string nomeParaLeitura(const std::filesystem::path& caminho);

// Opens `caminho` with `flags` and SQLITE_OPEN_NOMUTEX (a connection belongs to one thread), under
// nomeParaLeitura when the flags ask for reading only. On failure *db may still need closing.
int abreSqlite(const std::filesystem::path& caminho, int flags, sqlite3** db);

// `nome` as an SQL identifier in double quotes. REQUIRES: no double quote in it (the names are
// the records' own).
std::string citado(std::string_view nome);

// A transaction on `db`, begun by `inicio` and rolled back by `desfaz` unless `confirma` runs
// `fim` successfully first. The statements are the caller's own texts.
class TransacaoSqlite {
  public:
    TransacaoSqlite(sqlite3* db, const char* inicio, const char* fim, const char* desfaz)
        : db_(db),
          fim_(fim),
          desfaz_(desfaz),
          rc_(sqlite3_exec(db, inicio, nullptr, nullptr, nullptr)) {}
    // A failure may have rolled the transaction back already; rolling back again would only
    // leave the connection a message of its own.
    ~TransacaoSqlite() {
        if (rc_ == SQLITE_OK && !confirmada_ && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, desfaz_, nullptr, nullptr, nullptr);
    }
    TransacaoSqlite(const TransacaoSqlite&) = delete;
    TransacaoSqlite& operator=(const TransacaoSqlite&) = delete;
    // The result of `inicio`.
    int rc() const { return rc_; }
    int confirma() {
        const int rc = sqlite3_exec(db_, fim_, nullptr, nullptr, nullptr);
        confirmada_ = rc == SQLITE_OK;
        return rc;
    }

  private:
    sqlite3* db_;
    const char* fim_;
    const char* desfaz_;
    int rc_;
    bool confirmada_ = false;
};

}  // namespace store
