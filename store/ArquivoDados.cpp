/*
 * Runs the keyed-file operations as SQL on one connection, with most commands prepared at first
 * use and kept until the file closes or its indexes are rebuilt. An operation checks that the
 * connection is open, runs its command and ends in `ok` or `falha`, which set the status the
 * caller reads. Reads and adds leave a current rowid, on which `altera` and `exclui` then act. Two
 * flags tell which indexes are absent: `indicesRemovidos_` after a bulk append, until `constroi`,
 * and `naoUnicosAdiados_` within a batch, until its commit. Content built apart or directly leaves
 * the common path in `fecha`, and the direct one in `flush` too.
 */
#include "store/ArquivoDados.h"

#include "store/ComandosDoArquivo.h"
#include "store/ConstrucaoDireta.h"

namespace store {

namespace detalhe {
// For n = 3 the result is x'202020': two hexadecimal digits a byte, 20 being the ASCII blank.
std::string blobDeBrancos(std::size_t n) {
    std::string s = "x'";
    for (std::size_t i = 0; i < n; ++i)
        s += "20";
    return s + "'";
}

// The creation and the drops of an index must both take its name from here: they run with IF NOT
// EXISTS and IF EXISTS, so a name that differed would be passed over without an error.
std::string nomeIndice(const Esquema& e, const Chave& c) {
    return citado(std::string(e.descritor->prefixo) + "_" + std::string(c.nome));
}

}  // namespace detalhe

using detalhe::nomeIndice;
using detalhe::Transacao;

// `esquema` is held by reference and must outlive the object. `buscas_` gets one command per key,
// so a key's number is also the index of its lookup.
ArquivoDadosBase::ArquivoDadosBase(const Esquema& esquema, const std::filesystem::path& pasta)
    : esquema_(esquema),
      caminho_(pasta / (std::string(esquema.descritor->nomeArquivo) + ".db")),
      buscas_(esquema.chaves->size()) {}

// Closing a closed file would record a success over the last operation's status, which the
// file's owner may be about to read.
ArquivoDadosBase::~ArquivoDadosBase() {
    if (db_.aberta() || direto_) fecha();
    // Comes after the close, so that what the close commits is in the file before readers can find
    // the mark let go.
    soltaMarca();
}

int ArquivoDadosBase::ok() {
    return registraStatus(&status_, erro::Nenhum);
}

int ArquivoDadosBase::falha(int rc, const char* onde) {
    // Without a journal, a failed write leaves the content built apart undefined.
    if (substituto_) substitutoFalhou_ = true;
    const int codigo = codigoDoSqlite(db_, rc);
    std::string detalhe;
    // A repeated key is told by its code alone; other failures carry SQLite's detail as well.
    if (codigo != erro::ChaveDuplicada) detalhe = detalheDoSqlite(db_, rc, onde);
    if (sqlite::danificado(rc))
        return registraDanificado(&status_, caminho_.filename().string(), detalhe);
    return registraStatus(&status_, codigo, detalhe);
}

int ArquivoDadosBase::confereIdentidade(const char* onde) {
    // Content built apart stands under a temporary name, so what is at `caminho_` is another file
    // by design and is not compared.
    if (substituto_ || identidadeDoArquivo(caminho_) == identidade_) return erro::Nenhum;
    return registraStatus(&status_, erro::RegistroNaoEncontrado,
                          std::string(nome()) + ", " + onde +
                              ": o arquivo foi substituído por outro depois de aberto");
}

int ArquivoDadosBase::executa(const std::string& sql) {
    return db_.executa(sql);
}

void ArquivoDadosBase::cacheDeUmaPassagem() {
    // A negative cache size is in KiB, so this is 256 KiB whatever the page size.
    executa("PRAGMA cache_size = -256");
}

// The text in `sql` counts only at the first call: a command already prepared is reset and keeps
// its old text, so the same command must be given the same SQL each time.
int ArquivoDadosBase::preparaSeNecessario(Comando* stmt, const std::string& sql) {
    if (stmt->preparado()) {
        stmt->reiniciaSemValores();
        return sqlite::Ok;
    }
    return stmt->prepara(db_, sql, true);
}

// Ends a pending iteration too: afterwards `proximo` answers FimDosRegistros, and `altera` and
// `exclui` find no current record until another read or add.
void ArquivoDadosBase::finalizaComandos() {
    for (Comando* s :
         {&iteracao_, &insercao_, &insercaoVarios_, &alteracao_, &exclusao_, &buscaRowid_})
        s->finaliza();
    for (Comando& s : buscas_)
        s.finaliza();
    temCorrente_ = false;
}

int ArquivoDadosBase::consultaInteiro(const std::string& sql, std::int64_t* valor) {
    Comando c(db_, sql);
    const int rc = c.passo();
    if (rc == sqlite::Linha) {
        *valor = c.inteiro64(0);
        return sqlite::Ok;
    }
    // A query without rows is a success that leaves `*valor` untouched, so callers set it to 0
    // beforehand.
    return rc == sqlite::Fim ? sqlite::Ok : rc;
}

std::string ArquivoDadosBase::detalheDoSqlite(const Conexao& db, int rc, const char* onde) const {
    return store::detalheDoSqlite(db, rc, nome(), onde, caminho_.parent_path());
}

int ArquivoDadosBase::abreConexao(Acesso acesso, Conexao* db,
                                  const std::filesystem::path& caminho) {
    const Descritor& d = *esquema_.descritor;
    // The order of the tests matters: a file that keeps its records gets the profile for kept data
    // even if it is also marked as replaced whole.
    return db->abre(caminho, acesso,
                    d.preservaRegistros    ? Perfil::DadosPreservados
                    : d.substituidoInteiro ? Perfil::DadosSubstituidos
                                           : Perfil::DadosDaExecucao);
}

int ArquivoDadosBase::abre(int modoAcesso) {
    if (db_.aberta()) return registraStatus(&status_, erro::ArquivoEmUso, std::string(nome()));
    std::error_code ec;
    // Tested before the file's existence, so that a reader is told of an incomplete file even when
    // the file itself is gone.
    if ((modoAcesso & 0x0f) == modo::SoLeitura && marcaSolta())
        return registraStatus(&status_, erro::ArquivoIncompleto, std::string(nome()));
    if (!std::filesystem::is_regular_file(caminho_, ec))
        return registraStatus(&status_, erro::ArquivoNaoEncontrado, std::string(nome()));

    // The default mode 34 is 0x22: its low nibble, 2, asks for reading and writing, and its high
    // one, 0x20, denies writing to others.
    somenteLeitura_ = (modoAcesso & 0x0f) == modo::SoLeitura;
    // Taken before opening: a file replaced in between is then found replaced, never missed.
    identidade_ = identidadeDoArquivo(caminho_);
    int rc =
        abreConexao(somenteLeitura_ ? Acesso::Leitura : Acesso::LeituraEscrita, &db_, caminho_);
    std::int64_t tabelas = 0;
    // Comes before the journal switch and the re-creation below, so that neither touches a
    // database without this file's table.
    if (rc == sqlite::Ok)
        rc =
            consultaInteiro("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" +
                                std::string(esquema_.descritor->prefixo) + "'",
                            &tabelas);
    if (rc == sqlite::Ok && tabelas == 0)
        rc = sqlite::NaoEBanco;  // a database, but not of this file
    std::int64_t versao = 0;
    if (rc == sqlite::Ok) rc = consultaInteiro("PRAGMA user_version", &versao);
    // The journal mode is stored in the database itself, so only a connection that may write sets
    // it.
    if (rc == sqlite::Ok && !somenteLeitura_) rc = executa("PRAGMA journal_mode = WAL");
    if (rc == sqlite::Ok && versao != esquema_.descritor->versao) {
        // A reader can neither migrate nor re-create, so another structure version is an error for
        // it.
        if (somenteLeitura_) {
            rc = sqlite::SoLeitura;
        } else {
            rc = esquema_.descritor->preservaRegistros ? migraNaConexao() : criaNaConexao(db_);
        }
    }
    if (rc == sqlite::Ok) {
        // Finds a bulk load that ended without `constroi`: with three keys and one index present
        // the flag is set, and a later `constroi` makes the other two. Indexes SQLite makes by
        // itself have a null `sql` and are not counted.
        std::int64_t indices = 0;
        rc = consultaInteiro(
            "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = '" +
                std::string(esquema_.descritor->prefixo) + "' AND sql IS NOT NULL",
            &indices);
        indicesRemovidos_ = indices < static_cast<std::int64_t>(esquema_.chaves->size());
    }
    if (rc != sqlite::Ok) {
        // The error is recorded before the close, which would take the connection's error text
        // with it.
        const int r = falha(rc, "abrindo");
        db_.fecha();
        return r;
    }
    // A file opened denying others the right to write is this object's until it closes: its
    // operations run in one transaction, committed by each flush and at close, which spares every
    // lookup and read the cost of a transaction of its own.
    exclusivo_ = !somenteLeitura_ && (modoAcesso & 0xf0) == modo::NegaEscrita;
    // If the transaction cannot start, the open still succeeds, and operations outside a batch
    // then commit one by one.
    if (exclusivo_ && executa("BEGIN") != sqlite::Ok) exclusivo_ = false;
    return ok();
}

int ArquivoDadosBase::abreOuCria(int modoAcesso) {
    // Success also returns here: `cria` runs only when `abre` found no regular file.
    if (abre(modoAcesso) != erro::ArquivoNaoEncontrado) return status_.codigo;
    if (cria() != erro::Nenhum) return status_.codigo;
    return abre(modoAcesso);
}

int ArquivoDadosBase::fecha() {
    // Tested before the connection, since content built directly may be pending whether or not
    // `db_` is open.
    if (direto_) return fechaDireto();
    if (!db_.aberta()) return ok();
    if (substituto_) return fechaSubstituto();
    // A failed commit does not keep the file open: the close goes on, and the commit's code is
    // returned with the status it left.
    const int codigo = confirmaTransacao(false);
    finalizaComandos();
    db_.fecha();
    exclusivo_ = false;
    return codigo == erro::Nenhum ? ok() : codigo;
}

int ArquivoDadosBase::iniciaIteracao(const std::string& sql) {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    // The position is before the first record, so there is nothing to alter or delete until
    // `proximo` reads one.
    temCorrente_ = false;
    const int rc = iteracao_.prepara(db_, sql, false);
    return rc == sqlite::Ok ? ok() : falha(rc, "posicionando");
}

namespace {
// The rowid is column 0 and the fields follow from column 1 in the schema's order, the positions
// by which `leCampos` reads them. A change of order here must be made there too.
std::string colunasSelecionadas(const Esquema& e) {
    std::string s = "SELECT rowid";
    for (const auto& c : e.colunas)
        s += ", " + citado(c.nome);
    return s + " FROM " + citado(e.descritor->prefixo);
}
}  // namespace

int ArquivoDadosBase::posiciona() {
    return iniciaIteracao(colunasSelecionadas(esquema_) + " ORDER BY rowid");
}

// REQUIRES: `chave` is a valid index of the schema's keys. For components A and B the order is A,
// B, rowid, the rowid settling ties. `condicao` goes into the SQL as it is. The indexes only speed
// this up: with them dropped, SQLite sorts the records itself.
int ArquivoDadosBase::posicionaChave(int chave, std::string_view condicao) {
    std::string ordem;
    for (std::string_view c : (*esquema_.chaves)[chave].componentes)
        ordem += citado(c) + ", ";
    std::string sql = colunasSelecionadas(esquema_);
    if (!condicao.empty()) sql.append(" WHERE ").append(condicao);
    return iniciaIteracao(sql + " ORDER BY " + ordem + "rowid");
}

int ArquivoDadosBase::proximo() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    // Also the answer to calls after the end, since the end finalizes the command: the pass does
    // not start over by itself.
    if (!iteracao_.preparado()) return registraStatus(&status_, erro::FimDosRegistros);
    const int rc = iteracao_.passo();
    if (rc == sqlite::Linha) {
        rowidCorrente_ = iteracao_.inteiro64(0);
        temCorrente_ = true;
        leCampos(iteracao_);
        return ok();
    }
    // Finalized at the end or on an error, so that an exhausted pass does not hold its read of the
    // database. The last record read stays the current one.
    iteracao_.finaliza();
    if (rc == sqlite::Fim) return registraStatus(&status_, erro::FimDosRegistros);
    return falha(rc, "lendo");
}

int ArquivoDadosBase::busca(int chave) {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    Comando* stmt = &buscas_[chave];
    if (!stmt->preparado()) {
        std::string sql = colunasSelecionadas(esquema_) + " WHERE ";
        int i = 1;
        // A key of components A and B gives A = ?1 AND B = ?2, the numbering in which
        // `vinculaChave` binds them.
        for (std::string_view c : (*esquema_.chaves)[chave].componentes) {
            if (i > 1) sql += " AND ";
            sql += citado(c) + " = ?" + std::to_string(i++);
        }
        sql += " ORDER BY rowid LIMIT 1";
        const int rc = preparaSeNecessario(stmt, sql);
        if (rc != sqlite::Ok) return falha(rc, "buscando");
    } else {
        // SQLite refuses new values on a command still in progress, so it is reset before the
        // binding.
        stmt->reinicia();
    }
    vinculaChave(*stmt, chave);
    return leUm(*stmt);
}

int ArquivoDadosBase::leUm(Comando& stmt) {
    const int rc = stmt.passo();
    if (rc == sqlite::Linha) {
        rowidCorrente_ = stmt.inteiro64(0);
        temCorrente_ = true;
        leCampos(stmt);
        // Only after `leCampos`: a reset ends the row, and its blobs may no longer be read.
        stmt.reinicia();
        return ok();
    }
    stmt.reinicia();
    // A miss changes neither the buffer nor the current record, so a record read earlier remains
    // the one `altera` would rewrite.
    if (rc == sqlite::Fim) return registraStatus(&status_, erro::RegistroNaoEncontrado);
    return falha(rc, "buscando");
}

int ArquivoDadosBase::buscaRowid(std::int64_t rowid) {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    if (!buscaRowid_.preparado()) {
        const int rc =
            preparaSeNecessario(&buscaRowid_, colunasSelecionadas(esquema_) + " WHERE rowid = ?1");
        if (rc != sqlite::Ok) return falha(rc, "buscando");
    } else {
        buscaRowid_.reinicia();
    }
    buscaRowid_.vincula(1, rowid);
    return leUm(buscaRowid_);
}

int ArquivoDadosBase::adiciona() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    if (emStream_ && !indicesRemovidos_ && !naoUnicosAdiados_ && !substituto_) {
        // Within a batch only the unique keys are kept record by record (they refuse a repeat at
        // its own record); the others are built once when the batch ends, which is far cheaper
        // than keeping them in step with every add.
        int rc = sqlite::Ok;
        // These drops belong to the batch's transaction: a rollback brings the indexes back
        // together with the records as they were.
        for (const Chave& c : *esquema_.chaves)
            if (!c.unica && rc == sqlite::Ok)
                rc = executa("DROP INDEX IF EXISTS " + nomeIndice(esquema_, c));
        if (rc != sqlite::Ok) return falha(rc, "incluindo");
        naoUnicosAdiados_ = true;
    }
    if (const int rc = preparaInsercao(); rc != sqlite::Ok) return falha(rc, "incluindo");
    vinculaCampos(insercao_);
    const int rc = insercao_.passo();
    insercao_.reinicia();
    // An INSERT returns no row, so its success is Fim and not Linha. A repeated key undoes just
    // this statement, and the batch can go on.
    if (rc != sqlite::Fim) return falha(rc, "incluindo");
    // The record added becomes the current one, so `altera` or `exclui` may follow without a read.
    rowidCorrente_ = db_.ultimoRowid();
    temCorrente_ = true;
    return ok();
}

namespace {
// The INSERT of `registros` records per statement, their fields bound by position.
std::string comandoDeInsercao(const Esquema& e, std::size_t registros) {
    std::string colunas, valores;
    // With columns A and B and two records, the text ends in (A, B) VALUES (?, ?), (?, ?). The
    // parameters are numbered from 1 across the records, A and B of the second being 3 and 4.
    for (std::size_t i = 0; i < e.colunas.size(); ++i) {
        colunas += (i ? ", " : "") + citado(e.colunas[i].nome);
        valores += i ? ", ?" : "(?";
    }
    valores += ")";
    std::string sql = "INSERT INTO " + citado(e.descritor->prefixo) + " (" + colunas + ") VALUES ";
    for (std::size_t r = 0; r < registros; ++r)
        sql += (r ? ", " : "") + valores;
    return sql;
}

// Records per statement of a bulk add: enough to spare most of the cost of a statement's step.
constexpr std::size_t registrosPorComando = 256;
}  // namespace

int ArquivoDadosBase::preparaInsercao() {
    // Tested here although `preparaSeNecessario` tests it too: calling that straight away would
    // compose the INSERT's text again for each record added.
    if (insercao_.preparado()) {
        insercao_.reinicia();
        return sqlite::Ok;
    }
    return preparaSeNecessario(&insercao_, comandoDeInsercao(esquema_, 1));
}

int ArquivoDadosBase::removeIndices() {
    int rc = sqlite::Ok;
    for (const Chave& c : *esquema_.chaves)
        if (rc == sqlite::Ok) rc = executa("DROP INDEX IF EXISTS " + nomeIndice(esquema_, c));
    return rc;
}

int ArquivoDadosBase::constroiIndices(Conexao& db, const QuaisChaves& quais) {
    int rc = sqlite::Ok;
    for (std::size_t k = 0; k < esquema_.chaves->size() && rc == sqlite::Ok; ++k) {
        const Chave& c = (*esquema_.chaves)[k];
        // An empty `quais` selects every key.
        if (quais && !quais(k)) continue;
        std::string colunas;
        for (std::string_view comp : c.componentes) {
            if (!colunas.empty()) colunas += ", ";
            colunas += citado(comp);
        }
        // IF NOT EXISTS lets this run with some indexes present, making just those absent. Over
        // existing records a UNIQUE index fails if two of them share the key, which is where a
        // repeat added without keys comes to light.
        rc = db.executa(std::string("CREATE ") + (c.unica ? "UNIQUE " : "") +
                        "INDEX IF NOT EXISTS " + nomeIndice(esquema_, c) + " ON " +
                        citado(esquema_.descritor->prefixo) + " (" + colunas + ")");
    }
    return rc;
}

int ArquivoDadosBase::preparaAnexacao() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    // A file built apart keeps the keys chosen for its load.
    if (!indicesRemovidos_ && !substituto_) {
        // Keys are dropped while appending and built once at the end: far cheaper for a bulk load.
        insercao_.finaliza();
        insercaoVarios_.finaliza();
        // The unique keys go too, so a repeated value is not refused by the append but by
        // `constroi`.
        const int rc = removeIndices();
        if (rc != sqlite::Ok) return falha(rc, "incluindo");
        indicesRemovidos_ = true;
        // From here `constroi` owes all the keys. Left set, this flag would make the next commit
        // build them in the middle of the load.
        naoUnicosAdiados_ = false;
    }
    return ok();
}

int ArquivoDadosBase::anexa() {
    if (const int codigo = preparaAnexacao()) return codigo;
    return adiciona();
}

int ArquivoDadosBase::anexaVarios(std::size_t n, const VinculaRegistro& vincula,
                                  std::size_t* gravados) {
    *gravados = 0;
    if (const int codigo = preparaAnexacao()) return codigo;
    // The command for many records is prepared only when a call can fill it at least once.
    if (n >= registrosPorComando && !insercaoVarios_.preparado()) {
        const int rc =
            preparaSeNecessario(&insercaoVarios_, comandoDeInsercao(esquema_, registrosPorComando));
        if (rc != sqlite::Ok) return falha(rc, "incluindo");
    }
    const int porRegistro = static_cast<int>(esquema_.colunas.size());
    while (*gravados < n) {
        // With 256 records per command, n = 600 runs two full commands and then 88 single ones,
        // since the text of the large command fixes its number of records.
        const std::size_t juntos = n - *gravados >= registrosPorComando ? registrosPorComando : 1;
        Comando* stmt = &insercaoVarios_;
        if (juntos == 1) {
            if (const int rc = preparaInsercao(); rc != sqlite::Ok) return falha(rc, "incluindo");
            stmt = &insercao_;
        }
        // Each record's parameters start where the previous one's end: with 5 columns, record 2 of
        // the group starts at 1 + 2 * 5 = 11.
        for (std::size_t i = 0; i < juntos; ++i)
            vincula(*stmt, *gravados + i, 1 + static_cast<int>(i) * porRegistro);
        const int rc = stmt->passo();
        stmt->reinicia();
        // `*gravados` grows only after a command succeeds, so a failure within a group counts none
        // of that group's records.
        if (rc != sqlite::Fim) return falha(rc, "incluindo");
        *gravados += juntos;
    }
    // With n = 0 no INSERT ran, and the last rowid would belong to some earlier add; the current
    // record is left as it was.
    if (n > 0) {
        rowidCorrente_ = db_.ultimoRowid();
        temCorrente_ = true;
    }
    return ok();
}

int ArquivoDadosBase::constroi() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    if (!indicesRemovidos_ && !naoUnicosAdiados_) return ok();  // kept up to date by every add
    // After a failed write the content built apart is undefined, so no key is built over it.
    if (substitutoFalhou_)
        return registraStatus(&status_, erro::ErroDeEntradaSaida, std::string(nome()));
    // SQLite does not change the schema's indexes while reads are in progress on the connection.
    // This also drops the current record.
    finalizaComandos();
    // The sorts of the keys' builds go on helper threads, each sorting a part of the size of the
    // cache: a smaller cache and more helpers build a large file's key in about two thirds of the
    // time, in the memory of one helper with the whole cache. Beyond three helpers the key of
    // 1.500.000 loads is built no faster, and each one holds its own part in memory.
    executa("PRAGMA threads = 3; PRAGMA cache_size = -4096");
    Transacao t(db_);
    int rc = t.rc();
    if (rc == sqlite::Ok) rc = constroiIndices(db_);
    if (rc == sqlite::Ok) rc = t.confirma();
    const int codigo = rc == sqlite::Ok ? erro::Nenhum : falha(rc, "indexando");
    // The settings are put back on success and failure alike, and only after `falha` has taken the
    // connection's error.
    executa(std::string("PRAGMA threads = 0; ") + cacheDosDados);
    if (codigo != erro::Nenhum) return codigo;
    // Cleared only once the build is confirmed: after a failure the flags stay set, and another
    // `constroi` tries again.
    indicesRemovidos_ = false;
    naoUnicosAdiados_ = false;
    return ok();
}

std::int64_t ArquivoDadosBase::registros() {
    if (!db_.aberta()) {
        registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
        return -1;
    }
    std::int64_t n = 0;
    const int rc =
        consultaInteiro("SELECT count(*) FROM " + citado(esquema_.descritor->prefixo), &n);
    if (rc != sqlite::Ok) {
        falha(rc, "contando");
        return -1;
    }
    // Success is recorded too, so an error left by an earlier operation is not taken for this
    // one's.
    ok();
    return n;
}

int ArquivoDadosBase::stream() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    // On a file opened to deny writing to others a transaction is normally open already, and the
    // batch just joins it.
    if (!emStream_ && !db_.emTransacao()) {
        // IMMEDIATE takes the write lock now, so a wait for another writer, or its timeout,
        // happens here and not at a write in mid-batch. A reader cannot take that lock and only
        // fixes its snapshot.
        const int rc = executa(somenteLeitura_ ? "BEGIN" : "BEGIN IMMEDIATE");
        if (rc != sqlite::Ok) return falha(rc, "iniciando lote");
    }
    emStream_ = true;
    return ok();
}

int ArquivoDadosBase::confirmaTransacao(bool reabre) {
    // Copied first because the flags are cleared on all paths, including the return when no
    // transaction is open.
    const bool adiados = naoUnicosAdiados_;
    emStream_ = false;
    naoUnicosAdiados_ = false;
    if (!db_.emTransacao()) return ok();
    int rc = sqlite::Ok;
    if (adiados) {
        finalizaComandos();
        // Asks for all the keys, but the unique ones are still there and are skipped. Being in the
        // batch's transaction, the indexes and the records become visible to others together.
        rc = constroiIndices(db_);
    }
    if (rc == sqlite::Ok) rc = executa("COMMIT");
    const int codigo = rc == sqlite::Ok ? ok() : falha(rc, "gravando lote");
    // Comes after `falha`, as a new command would replace the connection's last error. It also
    // undoes the batch's index drops, in step with the flag cleared above.
    if (rc != sqlite::Ok) executa("ROLLBACK");
    // Runs after a failed commit as well, so a file opened for one writer goes on in a fresh
    // transaction.
    if (reabre) executa("BEGIN");
    return codigo;
}

int ArquivoDadosBase::flush() {
    // For content built directly, a flush finishes it, keys included, and no records can follow.
    if (direto_) return concluiDireto();
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    return confirmaTransacao(exclusivo_);
}

int ArquivoDadosBase::altera() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    if (!temCorrente_) return registraStatus(&status_, erro::SemRegistroCorrente);
    if (const int codigo = confereIdentidade("alterando")) return codigo;
    if (!alteracao_.preparado()) {
        std::string sql = "UPDATE " + citado(esquema_.descritor->prefixo) + " SET ";
        // All the columns are rewritten from the buffer, so it must hold the whole record and not
        // just the fields changed.
        for (std::size_t i = 0; i < esquema_.colunas.size(); ++i) {
            if (i) sql += ", ";
            sql += citado(esquema_.colunas[i].nome) + " = ?" + std::to_string(i + 1);
        }
        sql += " WHERE rowid = ?" + std::to_string(esquema_.colunas.size() + 1);
        const int rc = preparaSeNecessario(&alteracao_, sql);
        if (rc != sqlite::Ok) return falha(rc, "alterando");
    } else {
        alteracao_.reinicia();
    }
    vinculaCampos(alteracao_);
    // The rowid takes the parameter after the last column: with 5 columns, ?6.
    alteracao_.vincula(static_cast<int>(esquema_.colunas.size()) + 1, rowidCorrente_);
    const int rc = alteracao_.passo();
    alteracao_.reinicia();
    return rc == sqlite::Fim ? ok() : falha(rc, "alterando");
}

int ArquivoDadosBase::exclui() {
    if (!db_.aberta()) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    if (!temCorrente_) return registraStatus(&status_, erro::SemRegistroCorrente);
    if (const int codigo = confereIdentidade("excluindo")) return codigo;
    const int rc0 = preparaSeNecessario(
        &exclusao_, "DELETE FROM " + citado(esquema_.descritor->prefixo) + " WHERE rowid = ?1");
    if (rc0 != sqlite::Ok) return falha(rc0, "excluindo");
    exclusao_.vincula(1, rowidCorrente_);
    const int rc = exclusao_.passo();
    exclusao_.reinicia();
    if (rc != sqlite::Fim) return falha(rc, "excluindo");
    // A second `exclui` then answers SemRegistroCorrente. The iteration is left alone, so
    // `proximo` goes on to the next record.
    temCorrente_ = false;
    return ok();
}

}  // namespace store
