#include "store/Consulta.h"

#include <algorithm>

#include "store/SqliteComum.h"

namespace store {

namespace {

// Pages kept per view: enough for a screen and the way back to it, bounded whatever the file.
constexpr std::size_t paginasGuardadas = 64;

// A file of the schema with no record type behind it: enough to create a missing file empty.
class ArquivoVazio : public ArquivoDadosBase {
  public:
    ArquivoVazio(const Esquema& e, const std::filesystem::path& pasta)
        : ArquivoDadosBase(e, pasta) {}

  protected:
    void vinculaCampos(sqlite3_stmt*) const override {}
    void vinculaChave(sqlite3_stmt*, int) const override {}
    void leCampos(sqlite3_stmt*) override {}
};

int criaSeFaltar(const Esquema& e, const std::filesystem::path& pasta, Status* status) {
    ArquivoVazio arquivo(e, pasta);
    int rc = arquivo.abreOuCria(modo::SoLeitura);
    if (rc != 0) *status = arquivo.status();
    arquivo.fecha();
    return rc;
}

std::filesystem::path caminhoDe(const Esquema& e, const std::filesystem::path& pasta) {
    return pasta / (std::string(e.descritor->nomeArquivo) + ".db");
}

void vincula(sqlite3_stmt* stmt, int i, const Valor& v) {
    if (auto n = std::get_if<std::int64_t>(&v))
        sqlite3_bind_int64(stmt, i, *n);
    else if (auto d = std::get_if<double>(&v))
        sqlite3_bind_double(stmt, i, *d);
    else if (auto t = std::get_if<std::string>(&v))
        sqlite3_bind_blob(stmt, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(stmt, i);
}

Valor coluna(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(stmt, i);
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, i);
        case SQLITE_NULL:
            return std::monostate{};
        default: {
            const void* p = sqlite3_column_blob(stmt, i);
            const int n = sqlite3_column_bytes(stmt, i);
            return std::string(static_cast<const char*>(p), p ? static_cast<std::size_t>(n) : 0);
        }
    }
}

bool refereB(const std::string& expressao) {
    return expressao.find("B.") != std::string::npos;
}

// The FROM clause of a definition, with B joined by fund code when `comB`. Counts and sums
// leave the join out unless they look at B: it would cost them a lookup per row for nothing.
std::string origem(const DefinicaoConsulta& def, bool comB = true) {
    std::string s = " FROM " + citado(def.principal->descritor->prefixo) + " AS R";
    if (def.comNomesDeB && comB)
        s += " LEFT JOIN B." + citado(detalhe::esquemaDe<EXPB>().descritor->prefixo) +
             " AS B ON B.CODFUN = R.CODFUN";
    return s;
}

std::string condicao(const DefinicaoConsulta& def) {
    return def.filtro.empty() ? std::string(" WHERE 1") : " WHERE (" + def.filtro + ")";
}

// Opens the main file and, for the names, file B, read-only; a missing one is created empty.
int abreArquivos(const std::filesystem::path& pasta, const DefinicaoConsulta& def, sqlite3** db,
                 Status* status) {
    int rc = criaSeFaltar(*def.principal, pasta, status);
    if (rc == 0 && def.comNomesDeB) rc = criaSeFaltar(detalhe::esquemaDe<EXPB>(), pasta, status);
    if (rc != 0) return rc;
    int s = abreSqlite(caminhoDe(*def.principal, pasta), SQLITE_OPEN_READONLY, db);
    if (s == SQLITE_OK) {
        sqlite3_busy_timeout(*db, esperaOcupadoMs);
        sqlite3_exec(*db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    }
    if (s == SQLITE_OK && def.comNomesDeB) {
        sqlite3_stmt* anexa = nullptr;
        s = sqlite3_prepare_v2(*db, "ATTACH DATABASE ?1 AS B", -1, &anexa, nullptr);
        if (s == SQLITE_OK) {
            const std::string b = nomeParaLeitura(caminhoDe(detalhe::esquemaDe<EXPB>(), pasta));
            sqlite3_bind_text(anexa, 1, b.c_str(), -1, SQLITE_TRANSIENT);
            s = sqlite3_step(anexa);
            if (s == SQLITE_DONE) s = SQLITE_OK;
        }
        sqlite3_finalize(anexa);
    }
    if (s != SQLITE_OK) {
        const std::string detalhe =
            detalheDoSqlite(*db, s, def.principal->descritor->nomeArquivo, "abrindo", pasta);
        const int codigo = codigoDoSqlite(*db, s);
        sqlite3_close_v2(*db);
        *db = nullptr;
        return registraStatus(status, codigo, detalhe);
    }
    return 0;
}

}  // namespace

Consulta::Consulta(std::filesystem::path pasta, DefinicaoConsulta def, int tamanhoPagina)
    : pasta_(std::move(pasta)), def_(std::move(def)), tamanhoPagina_(tamanhoPagina) {}

Consulta::~Consulta() {
    fecha();
}

void Consulta::fecha() {
    if (db_) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    paginas_.clear();
    usoDasPaginas_.clear();
    total_ = 0;
}

void Consulta::defineFiltro(std::string filtro, std::vector<Valor> parametros) {
    def_.filtro = std::move(filtro);
    def_.parametros = std::move(parametros);
}

int Consulta::falha(int rc, const char* onde) {
    return registraStatus(
        &status_, codigoDoSqlite(db_, rc),
        detalheDoSqlite(db_, rc, def_.principal->descritor->nomeArquivo, onde, pasta_));
}

std::vector<IdentidadeArquivo> Consulta::arquivosAgora() const {
    std::vector<IdentidadeArquivo> arquivos = {
        identidadeDoArquivo(caminhoDe(*def_.principal, pasta_))};
    if (def_.comNomesDeB)
        arquivos.push_back(identidadeDoArquivo(caminhoDe(detalhe::esquemaDe<EXPB>(), pasta_)));
    return arquivos;
}

bool Consulta::substituido() const {
    return db_ && arquivosAgora() != arquivos_;
}

int Consulta::abre() {
    paginas_.clear();
    usoDasPaginas_.clear();
    total_ = 0;
    // Taken before opening: a file replaced in between is then found replaced at the next abre.
    std::vector<IdentidadeArquivo> arquivos = arquivosAgora();
    if (db_ && arquivos != arquivos_) fecha();
    if (db_) {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    } else {
        const int rc = abreArquivos(pasta_, def_, &db_, &status_);
        if (rc != 0) return rc;
        arquivos_ = std::move(arquivos);
    }
    // One read transaction from here to the next abre: every page comes from one snapshot.
    int rc = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return falha(rc, "lendo");
    sqlite3_stmt* conta = nullptr;
    rc = sqlite3_prepare_v2(
        db_, ("SELECT COUNT(*)" + origem(def_, refereB(def_.filtro)) + condicao(def_)).c_str(), -1,
        &conta, nullptr);
    if (rc == SQLITE_OK) {
        for (std::size_t i = 0; i < def_.parametros.size(); ++i)
            vincula(conta, static_cast<int>(i + 1), def_.parametros[i]);
        rc = sqlite3_step(conta);
        if (rc == SQLITE_ROW) {
            total_ = sqlite3_column_int64(conta, 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(conta);
    if (rc != SQLITE_OK) return falha(rc, "contando");
    return registraStatus(&status_, erro::Nenhum);
}

std::string Consulta::selecao() const {
    std::string s = "SELECT R.rowid";
    for (const std::string& c : def_.colunas)
        s += ", " + c;
    // The order's fields close the row: a page is continued from its first or last row's key.
    for (const std::string& c : def_.ordem)
        s += ", R." + citado(c);
    return s + origem(def_);
}

std::string Consulta::ordenacao(bool inversa) const {
    std::string s = " ORDER BY ";
    for (const std::string& c : def_.ordem)
        s += "R." + citado(c) + (inversa ? " DESC, " : ", ");
    return s + "R.rowid" + (inversa ? " DESC" : "");
}

int Consulta::executa(const std::string& sql, const std::vector<Valor>& extras, bool inversa,
                      Pagina* saida) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return falha(rc, "lendo");
    int i = 1;
    for (const Valor& v : def_.parametros)
        vincula(stmt, i++, v);
    for (const Valor& v : extras)
        vincula(stmt, i++, v);
    const int colunas = static_cast<int>(def_.colunas.size() + def_.ordem.size());
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        LinhaConsulta l;
        l.rowid = sqlite3_column_int64(stmt, 0);
        l.valores.reserve(static_cast<std::size_t>(colunas));
        for (int c = 1; c <= colunas; ++c)
            l.valores.push_back(coluna(stmt, c));
        saida->push_back(std::move(l));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return falha(rc, "lendo");
    if (inversa) std::reverse(saida->begin(), saida->end());
    return 0;
}

int Consulta::lePagina(std::int64_t pagina, Pagina* saida) {
    const std::int64_t inicio = pagina * tamanhoPagina_;
    const std::int64_t quantos = std::min<std::int64_t>(tamanhoPagina_, total_ - inicio);
    const std::string limite = " LIMIT " + std::to_string(quantos);
    const std::size_t nColunas = def_.colunas.size();

    // Continues from a neighbour page's edge row: (order fields..., rowid) beyond that row's.
    auto depoisDe = [&](const LinhaConsulta& l, bool inversa) {
        std::string campos = "(";
        std::string marcas = "(";
        for (const std::string& c : def_.ordem)
            campos += "R." + citado(c) + ", ";
        std::vector<Valor> extras(l.valores.begin() + static_cast<std::ptrdiff_t>(nColunas),
                                  l.valores.end());
        extras.emplace_back(l.rowid);
        for (std::size_t k = 0; k < extras.size(); ++k)
            marcas += (k ? ", ?" : "?") + std::to_string(def_.parametros.size() + k + 1);
        const std::string sql = selecao() + condicao(def_) + " AND " + campos + "R.rowid) " +
                                (inversa ? "< " : "> ") + marcas + ")" + ordenacao(inversa) +
                                limite;
        return executa(sql, extras, inversa, saida);
    };
    if (auto antes = paginas_.find(pagina - 1); antes != paginas_.end() && !antes->second.empty())
        return depoisDe(antes->second.back(), false);
    if (auto depois = paginas_.find(pagina + 1);
        depois != paginas_.end() && !depois->second.empty())
        return depoisDe(depois->second.front(), true);

    if (inicio + quantos >= total_) {
        // The last page, read backwards from the end: Ctrl+End costs one page.
        return executa(selecao() + condicao(def_) + ordenacao(true) + limite, {}, true, saida);
    }
    return executa(selecao() + condicao(def_) + ordenacao(false) + limite + " OFFSET " +
                       std::to_string(inicio),
                   {}, false, saida);
}

void Consulta::guarda(std::int64_t pagina, Pagina linhas) {
    paginas_[pagina] = std::move(linhas);
    usoDasPaginas_.remove(pagina);
    usoDasPaginas_.push_front(pagina);
    while (usoDasPaginas_.size() > paginasGuardadas) {
        paginas_.erase(usoDasPaginas_.back());
        usoDasPaginas_.pop_back();
    }
}

const LinhaConsulta* Consulta::linha(std::int64_t i) {
    if (!db_ || i < 0 || i >= total_) return nullptr;
    const std::int64_t pagina = i / tamanhoPagina_;
    auto achada = paginas_.find(pagina);
    if (achada == paginas_.end()) {
        Pagina linhas;
        if (lePagina(pagina, &linhas) != 0) return nullptr;
        guarda(pagina, std::move(linhas));
        achada = paginas_.find(pagina);
    } else if (usoDasPaginas_.front() != pagina) {
        usoDasPaginas_.remove(pagina);
        usoDasPaginas_.push_front(pagina);
    }
    const std::size_t j = static_cast<std::size_t>(i % tamanhoPagina_);
    return j < achada->second.size() ? &achada->second[j] : nullptr;
}

std::int64_t Consulta::localiza(const Valor& valor) {
    if (!db_ || def_.ordem.empty()) return -1;
    const std::string sql = "SELECT COUNT(*)" + origem(def_, refereB(def_.filtro)) +
                            condicao(def_) + " AND R." + citado(def_.ordem.front()) + " < ?" +
                            std::to_string(def_.parametros.size() + 1);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
    std::int64_t posicao = -1;
    if (rc == SQLITE_OK) {
        int i = 1;
        for (const Valor& v : def_.parametros)
            vincula(stmt, i++, v);
        vincula(stmt, i, valor);
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) posicao = sqlite3_column_int64(stmt, 0);
    }
    sqlite3_finalize(stmt);
    if (posicao < 0) falha(rc, "localizando");
    return posicao;
}

SomaConsulta::SomaConsulta(std::filesystem::path pasta, DefinicaoConsulta def,
                           std::vector<std::string> somas)
    : pasta_(std::move(pasta)), def_(std::move(def)), somas_(std::move(somas)) {}

SomaConsulta::~SomaConsulta() = default;

void SomaConsulta::interrompe() {
    std::lock_guard<std::mutex> trava(conexao_);
    interrompida_ = true;
    // Allowed from any thread while the connection is open; the lock keeps it open meanwhile.
    if (db_) sqlite3_interrupt(db_);
}

int SomaConsulta::calcula(std::vector<std::int64_t>* resultado) {
    sqlite3* db = nullptr;
    int rc = abreArquivos(pasta_, def_, &db, &status_);
    if (rc != 0) return rc;
    {
        std::lock_guard<std::mutex> trava(conexao_);
        db_ = db;
    }
    std::string sql = "SELECT COUNT(*)";
    for (const std::string& s : somas_)
        sql += ", COALESCE(SUM(" + s + "), 0)";
    sql += origem(def_) + condicao(def_);
    sqlite3_stmt* stmt = nullptr;
    std::vector<std::int64_t> valores;
    int s =
        interrompida_ ? SQLITE_INTERRUPT : sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    if (s == SQLITE_OK) {
        for (std::size_t i = 0; i < def_.parametros.size(); ++i)
            vincula(stmt, static_cast<int>(i + 1), def_.parametros[i]);
        s = sqlite3_step(stmt);
        if (s == SQLITE_ROW) {
            for (int c = 0; c <= static_cast<int>(somas_.size()); ++c)
                valores.push_back(sqlite3_column_int64(stmt, c));
            s = SQLITE_OK;
        }
    }
    const std::string detalhe =
        s == SQLITE_OK
            ? std::string()
            : detalheDoSqlite(db, s, def_.principal->descritor->nomeArquivo, "somando", pasta_);
    const int codigo = codigoDoSqlite(db, s);
    sqlite3_finalize(stmt);
    {
        std::lock_guard<std::mutex> trava(conexao_);
        db_ = nullptr;
    }
    sqlite3_close_v2(db);
    if (interrompida_) return registraStatus(&status_, erro::Interrompido);
    if (s != SQLITE_OK) return registraStatus(&status_, codigo, detalhe);
    *resultado = std::move(valores);
    return registraStatus(&status_, erro::Nenhum);
}

}  // namespace store
