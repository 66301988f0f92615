// What the SQLite-backed parts of the program share: the engine's code for an SQLite result, the
// quoting of a table or column name and a transaction object.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace store {

// How long a connection waits for another one's write to end before it reports the file busy.
inline constexpr int esperaOcupadoMs = 10000;

// The engine's error code (Status.h) for an SQLite result code that is not a success.
int codigoDoSqlite(int rc);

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
    ~TransacaoSqlite() {
        if (rc_ == SQLITE_OK && !confirmada_) sqlite3_exec(db_, desfaz_, nullptr, nullptr, nullptr);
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
