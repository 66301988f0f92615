// What the SQLite-backed parts of the store share: the engine's code for an SQLite result and the
// quoting of a table or column name.
#pragma once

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

}  // namespace store
