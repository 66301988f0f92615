/*
 * Opens SQLite databases and turns their failures into the engine's codes and a one-line detail. A
 * read-only open goes through a URI made from the path, while other opens pass the path as it is.
 * The failure functions ask the connection for its system error and message, so they must run
 * before it is closed.
 */
#include "store/SqliteComum.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "store/Status.h"

namespace store {

int codigoDoSqlite(sqlite3* db, int rc) {
    // The low byte of an extended result code is its primary code: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR.
    if ((rc & 0xff) == SQLITE_IOERR && db) {
        const int sistema = sqlite3_system_errno(db);
        if (sistema == ENOSPC || sistema == EDQUOT) return erro::DiscoCheio;
    }
    return codigoDoSqlite(rc);
}

std::string detalheDoSqlite(sqlite3* db, int rc, std::string_view arquivo, const char* onde,
                            const std::filesystem::path& pasta) {
    std::string causa = causaNaPasta(codigoDoSqlite(db, rc), pasta);
    if (causa.empty()) {
        const bool daFalha = db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff);
        causa = daFalha ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    }
    return std::string(arquivo) + ", " + onde + ": " + causa;
}

namespace {
// `caminho` with every byte but the unreserved ones and the slash written as %XX.
std::string emUri(const std::filesystem::path& caminho) {
    std::string r;
    for (unsigned char c : caminho.string()) {
        const bool livre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        if (livre) {
            r += static_cast<char>(c);
        } else {
            char b[4];
            std::snprintf(b, sizeof b, "%%%02X", c);
            r += b;
        }
    }
    return r;
}
}  // namespace

std::string nomeParaLeitura(const std::filesystem::path& caminho) {
    std::error_code ec;
    std::filesystem::path absoluto = std::filesystem::absolute(caminho, ec);
    if (ec) absoluto = caminho;
    // With no log there, file_size sets ec, which counts the same as a log of zero bytes.
    const auto diario = std::filesystem::file_size(absoluto.string() + "-wal", ec);
    const bool semDiario = ec || diario == 0;
    const bool imutavel = semDiario && pastaSomenteLeitura(absoluto.parent_path());
    // emUri has escaped any '?' or '%' of the path, so the query added here is the only one: "/a
    // b?.db" becomes "file:/a%20b%3F.db?mode=ro".
    return "file:" + emUri(absoluto) + (imutavel ? "?immutable=1" : "?mode=ro");
}

int abreSqlite(const std::filesystem::path& caminho, int flags, sqlite3** db) {
    flags |= SQLITE_OPEN_NOMUTEX;
    if ((flags & SQLITE_OPEN_READONLY) == 0)
        return sqlite3_open_v2(caminho.c_str(), db, flags, nullptr);
    return sqlite3_open_v2(nomeParaLeitura(caminho).c_str(), db, flags | SQLITE_OPEN_URI, nullptr);
}

}  // namespace store
