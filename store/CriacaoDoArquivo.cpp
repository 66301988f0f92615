// The creation of a data file: in place, or whole beside it and then put in its place; its
// removal, and the migration of a file that keeps its records.
#include <algorithm>
#include <system_error>

#include "store/ArquivoDados.h"
#include "store/ComandosDoArquivo.h"
#include "store/DescarteAdiado.h"

namespace store {

using detalhe::nomeIndice;
using detalhe::Transacao;

namespace {

// Larger pages make bulk adds cheaper (fewer page splits and writes); the page size only takes
// effect on a file that holds nothing yet, and must come before the journal mode.
constexpr const char* preparoDeArquivoNovo = "PRAGMA page_size = 16384; PRAGMA journal_mode = WAL";

// Deletes a database and the write-ahead log and shared-memory files beside it, stopping at the
// first that cannot be deleted (a log must never go while its database stays); false then, with
// the error in *ec.
bool apagaComArquivosDoDiario(const std::filesystem::path& banco, std::error_code* ec) {
    for (const char* sufixo : {"", "-wal", "-shm"}) {
        std::filesystem::remove(banco.string() + sufixo, *ec);
        if (*ec) return false;
    }
    return true;
}

}  // namespace

int ArquivoDadosBase::criaNaConexao(Conexao& db, const QuaisChaves& quais) {
    std::string tabela = "CREATE TABLE " + citado(esquema_.descritor->prefixo) + " (";
    for (std::size_t i = 0; i < esquema_.colunas.size(); ++i) {
        const auto& c = esquema_.colunas[i];
        if (i) tabela += ", ";
        tabela += citado(c.nome) + " " + c.tipoSql + " NOT NULL DEFAULT " + c.padraoSql;
    }
    tabela += ")";

    int rc;
    {
        Transacao t(db);
        rc = t.rc();
        if (rc == sqlite::Ok)
            rc = db.executa("DROP TABLE IF EXISTS " + citado(esquema_.descritor->prefixo));
        if (rc == sqlite::Ok) rc = db.executa(tabela);
        if (rc == sqlite::Ok) rc = constroiIndices(db, quais);
        if (rc == sqlite::Ok)
            rc = db.executa("PRAGMA user_version = " + std::to_string(esquema_.descritor->versao));
        if (rc == sqlite::Ok) rc = t.confirma();
    }
    if (rc == sqlite::Ok) {
        indicesRemovidos_ = false;
        for (std::size_t k = 0; quais && k < esquema_.chaves->size(); ++k)
            indicesRemovidos_ = indicesRemovidos_ || !quais(k);
        naoUnicosAdiados_ = false;
    }
    return rc;
}

int ArquivoDadosBase::cria() {
    if (db_.aberta()) {
        if (somenteLeitura_)
            return registraStatus(&status_, erro::AcessoNegado, std::string(nome()));
        finalizaComandos();
        const int rc = criaNaConexao(db_);
        if (rc != sqlite::Ok) return falha(rc, "criando");
        return desmarcaIncompleto();
    }

    Conexao db;
    auto abreNovo = [&] {
        const int r = abreConexao(Acesso::Criacao, &db, caminho_);
        return r == sqlite::Ok ? db.executa(preparoDeArquivoNovo) : r;
    };
    int rc = abreNovo();
    if (sqlite::danificado(rc)) {
        // Not a database at all: nobody can hold it open as one, so it is safe to replace.
        db.fecha();
        std::error_code ec;
        apagaComArquivosDoDiario(caminho_, &ec);
        rc = abreNovo();
    }
    if (rc == sqlite::Ok) rc = criaNaConexao(db);
    if (rc != sqlite::Ok)
        return registraStatus(&status_, codigoDoSqlite(db, rc), detalheDoSqlite(db, rc, "criando"));
    db.fecha();
    return desmarcaIncompleto();
}

std::filesystem::path ArquivoDadosBase::caminhoSubstituto() const {
    return caminho_.string() + ".novo";
}

namespace {
// The keys listed, by number.
std::function<bool(std::size_t)> listadas(std::initializer_list<int> chaves) {
    return [chaves](std::size_t chave) {
        return std::find(chaves.begin(), chaves.end(), static_cast<int>(chave)) != chaves.end();
    };
}
}  // namespace

int ArquivoDadosBase::criaSubstituto(std::initializer_list<int> chavesNaCarga) {
    return iniciaSubstituto(listadas(chavesNaCarga));
}

int ArquivoDadosBase::abreSubstituto(Conexao* db, std::initializer_list<int> chaves) {
    return abreSubstituto(db, listadas(chaves));
}

int ArquivoDadosBase::recria() {
    if (iniciaSubstituto(nullptr) != erro::Nenhum) return status_.codigo;
    if (fecha() != erro::Nenhum) return status_.codigo;
    return desmarcaIncompleto();
}

int ArquivoDadosBase::abreSubstituto(Conexao* db, const QuaisChaves& naCarga) {
    if (db_.aberta() || direto_)
        return registraStatus(&status_, erro::ArquivoEmUso, std::string(nome()));
    auto falhaCriando = [&](int rc, const Conexao& conexao) {
        return registraStatus(&status_, codigoDoSqlite(conexao, rc),
                              detalheDoSqlite(conexao, rc, "criando"));
    };
    // What stands in the file's place must be one the new content can replace, as `cria` finds;
    // a regular file always is (and opening it would read its whole log for nothing).
    std::error_code ec;
    if (std::filesystem::exists(caminho_, ec) && !std::filesystem::is_regular_file(caminho_, ec)) {
        Conexao atual;
        int rc = atual.abre(caminho_, Acesso::LeituraEscrita, Perfil::Bruto);
        if (rc == sqlite::Ok) rc = atual.executa("PRAGMA schema_version");
        if (rc != sqlite::Ok && !sqlite::danificado(rc)) return falhaCriando(rc, atual);
    }

    const std::filesystem::path novo = caminhoSubstituto();
    if (!apagaComArquivosDoDiario(novo, &ec))  // the leftover of a build that died
        return registraStatus(&status_, erro::AcessoNegado, ec.message());
    int rc = abreConexao(Acesso::Criacao, db, novo);
    // Nobody else opens the file built apart: no journal, no locking between transactions. Its
    // load only appends, so a small cache loses nothing: the pages filled go to the file as the
    // cache spills them, and the cache of a large load stays 2 MB rather than the readers' 8.
    if (rc == sqlite::Ok)
        rc = db->executa(
            "PRAGMA page_size = 16384; PRAGMA locking_mode = EXCLUSIVE; "
            "PRAGMA journal_mode = OFF; PRAGMA cache_size = -2048");
    if (rc == sqlite::Ok) rc = criaNaConexao(*db, naCarga);
    if (rc != sqlite::Ok) {
        const int codigo = falhaCriando(rc, *db);
        db->fecha();
        apagaComArquivosDoDiario(novo, &ec);
        return codigo;
    }
    return ok();
}

void ArquivoDadosBase::descartaSubstituto() {
    std::error_code ec;
    apagaComArquivosDoDiario(caminhoSubstituto(), &ec);
}

int ArquivoDadosBase::iniciaSubstituto(const QuaisChaves& naCarga) {
    Conexao db;
    if (abreSubstituto(&db, naCarga) != erro::Nenhum) return status_.codigo;
    if (const int rc = db.executa("BEGIN"); rc != sqlite::Ok) {
        const int codigo =
            registraStatus(&status_, codigoDoSqlite(db, rc), detalheDoSqlite(db, rc, "criando"));
        db.fecha();
        descartaSubstituto();
        return codigo;
    }
    db_ = std::move(db);
    somenteLeitura_ = false;
    exclusivo_ = true;
    substituto_ = true;
    substitutoFalhou_ = false;
    return ok();
}

int ArquivoDadosBase::fechaSubstituto() {
    bool inteiro = !substitutoFalhou_ && confirmaTransacao(false) == erro::Nenhum;
    finalizaComandos();
    // The file goes in place in the journal mode of the others, so that readers and writers
    // share it as they share them; with the exclusive lock the switch needs no shared memory.
    if (inteiro) inteiro = executa("PRAGMA journal_mode = WAL") == sqlite::Ok;
    db_.fecha();
    substituto_ = false;
    exclusivo_ = false;
    return poeSubstitutoNoLugar(inteiro);
}

int ArquivoDadosBase::poeSubstitutoNoLugar(bool inteiro) {
    const std::filesystem::path novo = caminhoSubstituto();
    std::error_code ec;
    if (!inteiro) {
        Status falhaDaEscrita = status_;
        if (falhaDaEscrita.ok())
            registraStatus(&falhaDaEscrita, erro::ErroDeEntradaSaida, std::string(nome()));
        descartaSubstituto();
        substitutoFalhou_ = false;
        cria();
        status_ = falhaDaEscrita;
        restauraStatus(falhaDaEscrita);
        return falhaDaEscrita.codigo;
    }
    // The current file's log is removed before the swap: a log left beside the new file would be
    // read as its own. Readers that hold the current file open go on reading it whole, through
    // the handles they have; one that opens it in the moment between finds it without its log,
    // as it stood when it was put in place: an earlier content, but a whole one.
    DescarteAdiado anterior;
    anterior.retem(caminho_);
    anterior.retem(caminho_.string() + "-wal");
    for (const char* sufixo : {"-wal", "-shm"}) {
        std::filesystem::remove(caminho_.string() + sufixo, ec);
        if (ec) return registraStatus(&status_, erro::AcessoNegado, ec.message());
    }
    substituiArquivo(novo, caminho_, ec);
    if (ec)
        return registraStatus(&status_, erro::AcessoNegado,
                              std::string(nome()) + ": " + ec.message());
    std::error_code sobra;  // what the switch of the journal mode may leave beside the new file
    for (const char* sufixo : {"-wal", "-shm"})
        std::filesystem::remove(novo.string() + sufixo, sobra);
    return ok();
}

int ArquivoDadosBase::remove() {
    if (db_.aberta()) return registraStatus(&status_, erro::ArquivoEmUso, std::string(nome()));
    std::error_code ec;
    if (!std::filesystem::exists(caminho_, ec))
        return registraStatus(&status_, erro::ArquivoNaoEncontrado, std::string(nome()));
    if (!apagaComArquivosDoDiario(caminho_, &ec))
        return registraStatus(&status_, erro::AcessoNegado, ec.message());
    return ok();
}

int ArquivoDadosBase::migraNaConexao() {
    // Keeps every column that both structures have; new columns take their cleared value.
    const std::string tabela = citado(esquema_.descritor->prefixo);
    const std::string antiga = citado(std::string(esquema_.descritor->prefixo) + "_antigo");
    std::vector<std::string> existentes;
    {
        Comando c(db_, "PRAGMA table_info(" + tabela + ")");
        if (c.rc() != sqlite::Ok) return c.rc();
        while (c.passo() == sqlite::Linha)
            existentes.emplace_back(c.texto(1));
    }
    std::string comuns;
    for (const auto& col : esquema_.colunas) {
        for (const auto& e : existentes) {
            if (e == col.nome) {
                if (!comuns.empty()) comuns += ", ";
                comuns += citado(col.nome);
            }
        }
    }
    Transacao t(db_);
    int rc = t.rc();
    if (rc == sqlite::Ok) rc = executa("DROP TABLE IF EXISTS " + antiga);
    if (rc == sqlite::Ok) rc = executa("ALTER TABLE " + tabela + " RENAME TO " + antiga);
    for (const Chave& c : *esquema_.chaves)
        if (rc == sqlite::Ok) rc = executa("DROP INDEX IF EXISTS " + nomeIndice(esquema_, c));
    if (rc == sqlite::Ok) rc = criaNaConexao(db_);
    if (rc == sqlite::Ok && !comuns.empty())
        rc = executa("INSERT INTO " + tabela + " (" + comuns + ") SELECT " + comuns + " FROM " +
                     antiga + " ORDER BY rowid");
    if (rc == sqlite::Ok) rc = executa("DROP TABLE " + antiga);
    if (rc == sqlite::Ok) rc = t.confirma();
    return rc;
}

}  // namespace store
