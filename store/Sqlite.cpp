#include "store/Sqlite.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "store/Status.h"

namespace store {

static_assert(sqlite::Ok == SQLITE_OK && sqlite::Ocupado == SQLITE_BUSY &&
              sqlite::SoLeitura == SQLITE_READONLY && sqlite::Interrompido == SQLITE_INTERRUPT &&
              sqlite::Corrompido == SQLITE_CORRUPT && sqlite::NaoAbre == SQLITE_CANTOPEN &&
              sqlite::NaoEBanco == SQLITE_NOTADB && sqlite::Linha == SQLITE_ROW &&
              sqlite::Fim == SQLITE_DONE);

namespace {

// Process-wide settings, applied once before the first connection: no memory statistics (they
// take a global mutex on every allocation) and connections without their own mutexes, since each
// belongs to one thread.
const bool configurado = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    return true;
}();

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

int abreSqlite(const std::filesystem::path& caminho, Acesso acesso, sqlite3** db) {
    switch (acesso) {
        case Acesso::Leitura:
            return sqlite3_open_v2(nomeParaLeitura(caminho).c_str(), db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        case Acesso::LeituraEscrita:
            return sqlite3_open_v2(caminho.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
        case Acesso::Criacao:
            break;
    }
    return sqlite3_open_v2(caminho.c_str(), db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
}

}  // namespace

Conexao& Conexao::operator=(Conexao&& outra) noexcept {
    if (this != &outra) {
        fecha();
        db_ = outra.db_;
        outra.db_ = nullptr;
    }
    return *this;
}

int Conexao::abre(const std::filesystem::path& caminho, Acesso acesso, Perfil perfil) {
    fecha();
    const int rc = abreSqlite(caminho, acesso, &db_);
    if (rc != SQLITE_OK || perfil == Perfil::Bruto) return rc;
    sqlite3_busy_timeout(db_, esperaOcupadoMs);
    sqlite3_extended_result_codes(db_, 1);
    switch (perfil) {
        case Perfil::Consulta:
            executa("PRAGMA cache_size = -16384");
            return SQLITE_OK;
        case Perfil::DadosPreservados:
        case Perfil::DadosDaExecucao:
        case Perfil::DadosSubstituidos:
            break;
        default:
            return SQLITE_OK;
    }
    // A cache of 4 MB per connection keeps key-order reads mostly off the disk (the pages it
    // misses are in the system's cache); it only grows as far as it is used, so memory stays
    // bounded whatever the size of the files, and a run holds several connections at once (one
    // per thread), each of which filled 8 MB with the files of 99.999 funds for nothing faster.
    // Pages freed by re-creating a file are not overwritten: the files hold nothing secret, and
    // overwriting the last run's pages costs a second run.
    executa(std::string(cacheDosDados) + "; PRAGMA secure_delete = OFF");
    // Folding the log of a file the next run replaces whole would only keep this run waiting.
    if (perfil == Perfil::DadosSubstituidos) semDobraDoDiario();
    // A file that holds only the last run is re-created by the next one, so it needs no sync: in
    // WAL mode a process killed at any moment still leaves it whole (the old content or the new);
    // only a crash of the system itself could lose it, and then the next run re-creates it. The
    // files that keep their records are synced at each commit.
    return executa(perfil == Perfil::DadosPreservados ? "PRAGMA synchronous = NORMAL"
                                                      : "PRAGMA synchronous = OFF");
}

void Conexao::fecha() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int Conexao::executa(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

bool Conexao::emTransacao() const {
    return !sqlite3_get_autocommit(db_);
}

std::int64_t Conexao::ultimoRowid() const {
    return sqlite3_last_insert_rowid(db_);
}

void Conexao::semDobraDoDiario() {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db_, 0);
}

void Conexao::interrompe() const {
    if (db_) sqlite3_interrupt(db_);
}

int Conexao::erroDoSistema() const {
    return db_ ? sqlite3_system_errno(db_) : 0;
}

const char* Conexao::mensagem() const {
    return sqlite3_errmsg(db_);
}

int Conexao::codigoEstendido() const {
    return db_ ? sqlite3_extended_errcode(db_) : SQLITE_OK;
}

int Comando::prepara(Conexao& db, std::string_view sql, bool persistente) {
    finaliza();
    rc_ = sqlite3_prepare_v3(db.db_, sql.data(), static_cast<int>(sql.size()),
                             persistente ? SQLITE_PREPARE_PERSISTENT : 0, &s_, nullptr);
    return rc_;
}

void Comando::finaliza() {
    sqlite3_finalize(s_);
    s_ = nullptr;
    rc_ = SQLITE_OK;
}

int Comando::passo() {
    return rc_ == SQLITE_OK ? sqlite3_step(s_) : rc_;
}

void Comando::reinicia() {
    sqlite3_reset(s_);
}

void Comando::reiniciaSemValores() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

void Comando::vincula(int i, int v) {
    guarda(sqlite3_bind_int(s_, i, v));
}

void Comando::vincula(int i, std::int64_t v) {
    guarda(sqlite3_bind_int64(s_, i, v));
}

void Comando::vincula(int i, double v) {
    guarda(sqlite3_bind_double(s_, i, v));
}

void Comando::vinculaTexto(int i, std::string_view v) {
    // An empty view may have no data, which would bind NULL.
    guarda(sqlite3_bind_text(s_, i, v.empty() ? "" : v.data(), static_cast<int>(v.size()),
                             SQLITE_TRANSIENT));
}

void Comando::vinculaBlob(int i, const void* dados, std::size_t n, bool estatico) {
    guarda(sqlite3_bind_blob(s_, i, dados, static_cast<int>(n),
                             estatico ? SQLITE_STATIC : SQLITE_TRANSIENT));
}

void Comando::vinculaNulo(int i) {
    guarda(sqlite3_bind_null(s_, i));
}

Comando::Tipo Comando::tipo(int i) const {
    switch (sqlite3_column_type(s_, i)) {
        case SQLITE_INTEGER:
            return Tipo::Inteiro;
        case SQLITE_FLOAT:
            return Tipo::Real;
        case SQLITE_TEXT:
            return Tipo::Texto;
        case SQLITE_NULL:
            return Tipo::Nulo;
        default:
            return Tipo::Blob;
    }
}

int Comando::inteiro(int i) const {
    return sqlite3_column_int(s_, i);
}

std::int64_t Comando::inteiro64(int i) const {
    return sqlite3_column_int64(s_, i);
}

double Comando::real(int i) const {
    return sqlite3_column_double(s_, i);
}

std::string_view Comando::texto(int i) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, i)))
             : std::string_view();
}

std::string_view Comando::blob(int i) const {
    const void* p = sqlite3_column_blob(s_, i);
    const int n = sqlite3_column_bytes(s_, i);
    return std::string_view(static_cast<const char*>(p), p ? static_cast<std::size_t>(n) : 0);
}

int codigoDoSqlite(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CONSTRAINT:
            return erro::ChaveDuplicada;
        case SQLITE_FULL:
            return erro::DiscoCheio;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
        case SQLITE_SCHEMA:
            return erro::ArquivoInvalido;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_AUTH:
            return erro::AcessoNegado;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return erro::ArquivoBloqueado;
        case SQLITE_NOMEM:
            return erro::SemMemoria;
        default:
            return erro::ErroDeEntradaSaida;
    }
}

int codigoDeEscritaRecusada(int numero) {
    return numero == ENOSPC || numero == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

int codigoDoSqlite(const Conexao& db, int rc) {
    if ((rc & 0xff) == SQLITE_IOERR && db.aberta()) {
        const int sistema = db.erroDoSistema();
        if (sistema == ENOSPC || sistema == EDQUOT) return erro::DiscoCheio;
    }
    return codigoDoSqlite(rc);
}

std::string detalheDoSqlite(const Conexao& db, int rc, std::string_view arquivo, const char* onde,
                            const std::filesystem::path& pasta) {
    std::string causa = causaNaPasta(codigoDoSqlite(db, rc), pasta);
    if (causa.empty()) {
        const bool daFalha = db.aberta() && (db.codigoEstendido() & 0xff) == (rc & 0xff);
        causa = daFalha ? db.mensagem() : sqlite3_errstr(rc);
    }
    return std::string(arquivo) + ", " + onde + ": " + causa;
}

std::string nomeParaLeitura(const std::filesystem::path& caminho) {
    std::error_code ec;
    std::filesystem::path absoluto = std::filesystem::absolute(caminho, ec);
    if (ec) absoluto = caminho;
    const auto diario = std::filesystem::file_size(absoluto.string() + "-wal", ec);
    const bool semDiario = ec || diario == 0;
    const bool imutavel = semDiario && pastaSomenteLeitura(absoluto.parent_path());
    return "file:" + emUri(absoluto) + (imutavel ? "?immutable=1" : "?mode=ro");
}

std::string citado(std::string_view nome) {
    return "\"" + std::string(nome) + "\"";
}

}  // namespace store
