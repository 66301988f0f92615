/*
 * Builds SQL from a definition and serves its rows a page at a time from one read transaction.
 * `abre` opens the files, begins the transaction and counts the rows; `linha` then turns a row
 * number into a page, which `lePagina` reads by the cheapest route it has and `guarda` keeps,
 * dropping the page used least recently. Pages, count and positions agree because they share that
 * transaction and one total order, the order's fields followed by rowid. The sums run apart, on a
 * connection local to `calcula`, whose pointer is shared under a mutex so that another thread can
 * interrupt it.
 */
#include "store/Consulta.h"

#include <algorithm>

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
    void vinculaCampos(Comando&) const override {}
    void vinculaChave(Comando&, int) const override {}
    void leCampos(const Comando&) override {}
};

// The status is copied before `fecha` and only on failure, so a success leaves the caller's status
// as it was.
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

// A string is bound as a BLOB, which SQLite compares byte by byte and sorts after any TEXT, so the
// storage class matters wherever the value meets a column.
void vincula(Comando& stmt, int i, const Valor& v) {
    if (auto n = std::get_if<std::int64_t>(&v))
        stmt.vincula(i, *n);
    else if (auto d = std::get_if<double>(&v))
        stmt.vincula(i, *d);
    else if (auto t = std::get_if<std::string>(&v))
        stmt.vinculaBlob(i, t->data(), t->size(), false);
    else
        stmt.vinculaNulo(i);
}

// Binds the definition's parameters to 1..n; returns the next free parameter.
int vinculaParametros(Comando& stmt, const DefinicaoConsulta& def) {
    // With two parameters this binds ?1 and ?2 and returns 3, the same number that `lePagina` and
    // `localiza` write into their SQL as parametros.size() + 1.
    int i = 1;
    for (const Valor& v : def.parametros)
        vincula(stmt, i++, v);
    return i;
}

Valor coluna(const Comando& stmt, int i) {
    switch (stmt.tipo(i)) {
        case Comando::Tipo::Inteiro:
            return stmt.inteiro64(i);
        case Comando::Tipo::Real:
            return stmt.real(i);
        case Comando::Tipo::Nulo:
            return std::monostate{};
        case Comando::Tipo::Texto:
        case Comando::Tipo::Blob:
            break;
    }
    return std::string(stmt.blob(i));
}

// A plain text search: a match inside a literal or a longer name counts too, which at worst adds a
// join that was not needed.
bool refereB(const std::string& expressao) {
    return expressao.find("B.") != std::string::npos;
}

// The FROM clause of a definition, with B joined by fund code when `comB`. Counts and sums
// leave the join out unless they look at B: it would cost them a lookup per row for nothing.
std::string origem(const DefinicaoConsulta& def, bool comB = true) {
    // The LEFT JOIN keeps the rows of R that have no match, with NULL for B's columns, so leaving
    // it out does not change a count as long as B has at most one row per CODFUN.
    std::string s = " FROM " + citado(def.principal->descritor->prefixo) + " AS R";
    if (def.comNomesDeB && comB)
        s += " LEFT JOIN B." + citado(detalhe::esquemaDe<EXPB>().descritor->prefixo) +
             " AS B ON B.CODFUN = R.CODFUN";
    return s;
}

// There is a WHERE even without a filter, so callers can append " AND ..." directly. The
// parentheses keep an OR inside the filter from taking that addition into one of its branches.
std::string condicao(const DefinicaoConsulta& def) {
    return def.filtro.empty() ? std::string(" WHERE 1") : " WHERE (" + def.filtro + ")";
}

// Opens the main file and, for the names, file B, read-only; a missing one is created empty.
int abreArquivos(const std::filesystem::path& pasta, const DefinicaoConsulta& def, Conexao* db,
                 Status* status) {
    int rc = criaSeFaltar(*def.principal, pasta, status);
    if (rc == 0 && def.comNomesDeB) rc = criaSeFaltar(detalhe::esquemaDe<EXPB>(), pasta, status);
    if (rc != 0) return rc;
    int s = db->abre(caminhoDe(*def.principal, pasta), Acesso::Leitura, Perfil::Consulta);
    if (s == sqlite::Ok && def.comNomesDeB) {
        Comando anexa(*db, "ATTACH DATABASE ?1 AS B");
        // The path goes in as a parameter, so a quote in a folder's name cannot break the
        // statement.
        anexa.vinculaTexto(1, nomeParaLeitura(caminhoDe(detalhe::esquemaDe<EXPB>(), pasta)));
        s = anexa.executa();
    }
    if (s != sqlite::Ok) {
        // Detail and code both come from the connection, so they are taken before it is closed.
        const std::string detalhe =
            detalheDoSqlite(*db, s, def.principal->descritor->nomeArquivo, "abrindo", pasta);
        const int codigo = codigoDoSqlite(*db, s);
        db->fecha();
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

// Ends the read transaction that `abre` left open. Row pointers given by `linha` are invalid from
// here on, since the pages that hold them go.
void Consulta::fecha() {
    if (db_.aberta()) {
        db_.executa("COMMIT");
        db_.fecha();
    }
    paginas_.clear();
    usoDasPaginas_.clear();
    total_ = 0;
}

// Call `abre` before the next `linha`: pages are read with the new filter at once, while the total
// and the pages kept still belong to the old one.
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
    return db_.aberta() && arquivosAgora() != arquivos_;
}

int Consulta::abre() {
    paginas_.clear();
    usoDasPaginas_.clear();
    total_ = 0;
    // Taken before opening: a file replaced in between is then found replaced at the next abre.
    std::vector<IdentidadeArquivo> arquivos = arquivosAgora();
    // A connection goes on reading the file it has open even after another takes its name, so a
    // replaced file needs a new connection; otherwise renewing the transaction is enough.
    if (db_.aberta() && arquivos != arquivos_) fecha();
    if (db_.aberta()) {
        db_.executa("COMMIT");
    } else {
        const int rc = abreArquivos(pasta_, def_, &db_, &status_);
        if (rc != 0) return rc;
        arquivos_ = std::move(arquivos);
    }
    // One read transaction from here to the next abre: every page comes from one snapshot.
    int rc = db_.executa("BEGIN");
    if (rc != sqlite::Ok) return falha(rc, "lendo");
    // SQLite's plain BEGIN takes no snapshot by itself; this count is the first read and fixes the
    // one that the pages will use.
    Comando conta(db_, "SELECT COUNT(*)" + origem(def_, refereB(def_.filtro)) + condicao(def_));
    vinculaParametros(conta, def_);
    rc = conta.passo();
    if (rc == sqlite::Linha) {
        total_ = conta.inteiro64(0);
        rc = sqlite::Ok;
    }
    if (rc != sqlite::Ok) return falha(rc, "contando");
    return registraStatus(&status_, erro::Nenhum);
}

// With 3 columns and 2 order fields, `valores` holds 5 entries: 0 to 2 are the definition's
// columns, 3 and 4 the key that `lePagina` continues from. The rowid is column 0 of the result and
// is kept apart.
std::string Consulta::selecao() const {
    std::string s = "SELECT R.rowid";
    for (const std::string& c : def_.colunas)
        s += ", " + c;
    // The order's fields close the row: a page is continued from its first or last row's key.
    for (const std::string& c : def_.ordem)
        s += ", R." + citado(c);
    return s + origem(def_);
}

// The rowid breaks ties between equal keys; without it, rows could repeat or vanish at a page's
// edge. Inverting every term, rowid included, gives the exact mirror of the forward order.
std::string Consulta::ordenacao(bool inversa) const {
    std::string s = " ORDER BY ";
    for (const std::string& c : def_.ordem)
        s += "R." + citado(c) + (inversa ? " DESC, " : ", ");
    return s + "R.rowid" + (inversa ? " DESC" : "");
}

int Consulta::executa(const std::string& sql, const std::vector<Valor>& extras, bool inversa,
                      Pagina* saida) {
    Comando stmt(db_, sql);
    if (stmt.rc() != sqlite::Ok) return falha(stmt.rc(), "lendo");
    int i = vinculaParametros(stmt, def_);
    for (const Valor& v : extras)
        vincula(stmt, i++, v);
    const int colunas = static_cast<int>(def_.colunas.size() + def_.ordem.size());
    int rc;
    while ((rc = stmt.passo()) == sqlite::Linha) {
        LinhaConsulta l;
        l.rowid = stmt.inteiro64(0);
        l.valores.reserve(static_cast<std::size_t>(colunas));
        for (int c = 1; c <= colunas; ++c)
            l.valores.push_back(coluna(stmt, c));
        saida->push_back(std::move(l));
    }
    if (rc != sqlite::Fim) return falha(rc, "lendo");
    // Rows read backwards are turned round, so a stored page is always ascending and its front and
    // back are its true edges.
    if (inversa) std::reverse(saida->begin(), saida->end());
    return 0;
}

int Consulta::lePagina(std::int64_t pagina, Pagina* saida) {
    const std::int64_t inicio = pagina * tamanhoPagina_;
    // With 1000 rows and pages of 256, page 3 starts at 768 and has 232 rows. Read from the end, a
    // limit of 256 would start it at row 744 instead.
    const std::int64_t quantos = std::min<std::int64_t>(tamanhoPagina_, total_ - inicio);
    const std::string limite = " LIMIT " + std::to_string(quantos);
    const std::size_t nColunas = def_.colunas.size();

    // Continues from a neighbour page's edge row: (order fields..., rowid) beyond that row's.
    auto depoisDe = [&](const LinhaConsulta& l, bool inversa) {
        // Builds a row-value comparison: for one order field F and one filter parameter, (R.F,
        // R.rowid) > (?2, ?3). Fields are compared from left to right, so the rowid decides only
        // between equal keys and must come last in both lists.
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
    // The neighbour must not be empty, as its edge row is the starting point. Going back, "<" with
    // the inverse order and the limit takes the rows nearest to that edge.
    if (auto antes = paginas_.find(pagina - 1); antes != paginas_.end() && !antes->second.empty())
        return depoisDe(antes->second.back(), false);
    if (auto depois = paginas_.find(pagina + 1);
        depois != paginas_.end() && !depois->second.empty())
        return depoisDe(depois->second.front(), true);

    if (inicio + quantos >= total_) {
        // The last page, read backwards from the end: Ctrl+End costs one page.
        return executa(selecao() + condicao(def_) + ordenacao(true) + limite, {}, true, saida);
    }
    // OFFSET steps through all the rows it skips, so this route, for a jump with no neighbour
    // kept, costs more the further in the page lies.
    return executa(selecao() + condicao(def_) + ordenacao(false) + limite + " OFFSET " +
                       std::to_string(inicio),
                   {}, false, saida);
}

// The new page goes to the front before the trimming, so it is never the one dropped.
void Consulta::guarda(std::int64_t pagina, Pagina linhas) {
    paginas_[pagina] = std::move(linhas);
    usoDasPaginas_.remove(pagina);
    usoDasPaginas_.push_front(pagina);
    while (usoDasPaginas_.size() > paginasGuardadas) {
        paginas_.erase(usoDasPaginas_.back());
        usoDasPaginas_.pop_back();
    }
}

// With pages of 256, row 600 is entry 88 of page 2. The pointer refers into the kept page: a later
// call that loads another page may drop it, so use or copy the row first.
const LinhaConsulta* Consulta::linha(std::int64_t i) {
    if (!db_.aberta() || i < 0 || i >= total_) return nullptr;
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

// The count of rows below `valor` is itself the position sought: for 10, 20, 20, 30, looking for
// 20 gives 1, the first 20, and looking for 40 gives 4, the total.
std::int64_t Consulta::localiza(const Valor& valor) {
    if (!db_.aberta() || def_.ordem.empty()) return -1;
    const std::string sql = "SELECT COUNT(*)" + origem(def_, refereB(def_.filtro)) +
                            condicao(def_) + " AND R." + citado(def_.ordem.front()) + " < ?" +
                            std::to_string(def_.parametros.size() + 1);
    Comando stmt(db_, sql);
    vincula(stmt, vinculaParametros(stmt, def_), valor);
    const int rc = stmt.passo();
    const std::int64_t posicao = rc == sqlite::Linha ? stmt.inteiro64(0) : -1;
    if (posicao < 0) falha(rc, "localizando");
    return posicao;
}

SomaConsulta::SomaConsulta(std::filesystem::path pasta, DefinicaoConsulta def,
                           std::vector<std::string> somas)
    : pasta_(std::move(pasta)), def_(std::move(def)), somas_(std::move(somas)) {}

SomaConsulta::~SomaConsulta() = default;

// The flag is set even when no connection is published yet, and nothing clears it: later calls of
// `calcula` on this object end as interrupted too.
void SomaConsulta::interrompe() {
    std::lock_guard<std::mutex> trava(conexao_);
    interrompida_ = true;
    // Allowed from any thread while the connection is open; the lock keeps it open meanwhile.
    if (db_) db_->interrompe();
}

int SomaConsulta::calcula(std::vector<std::int64_t>* resultado) {
    Conexao db;
    int rc = abreArquivos(pasta_, def_, &db, &status_);
    if (rc != 0) return rc;
    {
        std::lock_guard<std::mutex> trava(conexao_);
        db_ = &db;
    }
    std::string sql = "SELECT COUNT(*)";
    // SUM over no rows is NULL in SQL; COALESCE makes it 0.
    for (const std::string& s : somas_)
        sql += ", COALESCE(SUM(" + s + "), 0)";
    sql += origem(def_) + condicao(def_);
    std::vector<std::int64_t> valores;
    Comando stmt;
    // Catches an interruption that came before the connection was published, when there was
    // nothing to interrupt.
    int s = interrompida_ ? sqlite::Interrompido : stmt.prepara(db, sql, false);
    if (s == sqlite::Ok) {
        vinculaParametros(stmt, def_);
        s = stmt.passo();
        if (s == sqlite::Linha) {
            // The bound is inclusive because the count takes column 0: two sums fill columns 0 to
            // 2.
            for (int c = 0; c <= static_cast<int>(somas_.size()); ++c)
                valores.push_back(stmt.inteiro64(c));
            s = sqlite::Ok;
        }
    }
    const std::string detalhe =
        s == sqlite::Ok
            ? std::string()
            : detalheDoSqlite(db, s, def_.principal->descritor->nomeArquivo, "somando", pasta_);
    const int codigo = codigoDoSqlite(db, s);
    // The statement is finalized before its connection closes. The pointer is then withdrawn under
    // the lock, so `interrompe` either finishes first or finds null, and never touches a closed
    // connection.
    stmt.finaliza();
    {
        std::lock_guard<std::mutex> trava(conexao_);
        db_ = nullptr;
    }
    db.fecha();
    // An interruption wins even over a sum that finished, and `resultado` is then left untouched.
    if (interrompida_) return registraStatus(&status_, erro::Interrompido);
    if (s != sqlite::Ok) return registraStatus(&status_, codigo, detalhe);
    *resultado = std::move(valores);
    return registraStatus(&status_, erro::Nenhum);
}

}  // namespace store
