#include "run/Historico.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <system_error>
#include <unordered_map>

#include "checks/ValidaArquivos.h"
#include "run/ArquivoIni.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Sha256.h"

namespace run {

namespace {

// The structure's steps: step i brings a history of version i to version i + 1.
constexpr const char* passosDaEstrutura[] = {
    R"(CREATE TABLE execucao (
         id INTEGER PRIMARY KEY AUTOINCREMENT,
         inicio INTEGER NOT NULL,
         fim INTEGER,
         ano INTEGER NOT NULL,
         mes INTEGER NOT NULL,
         qz INTEGER NOT NULL,
         codigo_usina TEXT NOT NULL,
         pasta_origem TEXT NOT NULL,
         pasta_destino TEXT NOT NULL,
         desfecho TEXT NOT NULL,
         passo TEXT NOT NULL DEFAULT '',
         n INTEGER NOT NULL DEFAULT 0,
         p INTEGER NOT NULL DEFAULT 0,
         ton_fornecida TEXT NOT NULL DEFAULT '',
         ton_analisada TEXT NOT NULL DEFAULT '',
         carga_fornecida TEXT NOT NULL DEFAULT '',
         carga_analisada TEXT NOT NULL DEFAULT '');
       CREATE INDEX execucao_quinzena ON execucao (ano, mes, qz);
       CREATE TABLE linha (
         execucao INTEGER NOT NULL,
         numero INTEGER NOT NULL,
         texto TEXT NOT NULL,
         achado INTEGER NOT NULL,
         PRIMARY KEY (execucao, numero)) WITHOUT ROWID;
       CREATE TABLE arquivo (
         execucao INTEGER NOT NULL,
         nome TEXT NOT NULL,
         tamanho INTEGER NOT NULL,
         sha256 TEXT NOT NULL,
         PRIMARY KEY (execucao, nome)) WITHOUT ROWID;)",
};
static_assert(std::size(passosDaEstrutura) == versaoHistorico);

constexpr Desfecho desfechos[] = {Desfecho::EmAndamento, Desfecho::Aprovada,
                                  Desfecho::ComAchados,  Desfecho::NaoAprovada,
                                  Desfecho::Recusada,    Desfecho::Interrompida};

Desfecho desfechoDoCodigo(std::string_view codigo) {
    for (Desfecho d : desfechos)
        if (codigo == codigoDoDesfecho(d)) return d;
    return Desfecho::Interrompida;
}

Desfecho desfechoDoResultado(Resultado r) {
    switch (r) {
        case Resultado::Recusado:
            return Desfecho::Recusada;
        case Resultado::ComErros:
            return Desfecho::ComAchados;
        case Resultado::NaoAprovado:
            return Desfecho::NaoAprovada;
        case Resultado::Aprovado:
            break;
    }
    return Desfecho::Aprovada;
}

std::int64_t agora() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

using store::Comando;
using store::Conexao;
namespace sqlite = store::sqlite;

int executa(Conexao& db, const char* sql) {
    return db.executa(sql);
}

// A write transaction taken at once, so two starts never both read the runs in progress before
// either writes.
class Transacao : public store::TransacaoSqlite {
  public:
    explicit Transacao(Conexao& db)
        : store::TransacaoSqlite(db, "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK") {}
};

int versaoDe(Conexao& db, std::int64_t* versao) {
    Comando c(db, "PRAGMA user_version");
    const int rc = c.passo();
    if (rc != sqlite::Linha) return rc == sqlite::Fim ? sqlite::NaoEBanco : rc;
    *versao = c.inteiro64(0);
    return sqlite::Ok;
}

std::string textoVersaoNova(std::int64_t versao) {
    return std::string(arquivoHistorico) + ": estrutura de versão " + std::to_string(versao) +
           ", mais nova que a deste programa (" + std::to_string(versaoHistorico) + ")";
}

void fecha(int& trava) {
    if (trava >= 0) ::close(trava);
    trava = -1;
}

// Records the failure of an SQLite call on the history, naming the file and the step.
int registraFalha(store::Status* status, const Conexao& db, int rc, const char* onde,
                  const std::filesystem::path& pasta) {
    return store::registraStatus(status, store::codigoDoSqlite(db, rc),
                                 store::detalheDoSqlite(db, rc, arquivoHistorico, onde, pasta));
}

// The lock of run `id`: one byte of the lock file, so every run has its own and nothing grows.
flock byteDaExecucao(short tipo, std::int64_t id) {
    flock l{};
    l.l_type = tipo;
    l.l_whence = SEEK_SET;
    l.l_start = static_cast<off_t>(id);
    l.l_len = 1;
    return l;
}

int abreTrava(const std::filesystem::path& pasta) {
    return ::open((pasta / travaHistorico).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// Byte 0 of the lock file, which no run has (their numbers start at 1), held while a start sets
// the history up; waited for as long as SQLite waits for a lock.
class PreparoExclusivo {
  public:
    explicit PreparoExclusivo(int trava) : trava_(trava) {
        flock l = byteDaExecucao(F_WRLCK, 0);
        for (int esperado = 0;; esperado += 10) {
            obtido_ = ::fcntl(trava_, F_OFD_SETLK, &l) == 0;
            if (obtido_ || esperado >= store::esperaOcupadoMs) break;
            ::usleep(10000);
        }
    }
    ~PreparoExclusivo() {
        flock l = byteDaExecucao(F_UNLCK, 0);
        if (obtido_) ::fcntl(trava_, F_OFD_SETLK, &l);
    }
    PreparoExclusivo(const PreparoExclusivo&) = delete;
    PreparoExclusivo& operator=(const PreparoExclusivo&) = delete;
    bool obtido() const { return obtido_; }

  private:
    int trava_;
    bool obtido_ = false;
};

// Whether a live run (of any process, or of another recorder of this one) holds run `id`'s
// lock. Without the lock file nobody can: the run is not alive.
bool travada(int trava, std::int64_t id) {
    if (trava < 0) return false;
    flock l = byteDaExecucao(F_WRLCK, id);
    return ::fcntl(trava, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

// The values after the first words of the summary lines; "617" of "       617   (  50,0%)".
void leResumo(std::string_view texto, Execucao* e) {
    const std::pair<std::string_view, std::string*> rotulos[] = {
        {checks::rotuloTonFornecida, &e->tonFornecida},
        {checks::rotuloTonAnalisada, &e->tonAnalisada},
        {checks::rotuloCargaFornecida, &e->cargaFornecida},
        {checks::rotuloCargaAnalisada, &e->cargaAnalisada}};
    for (const auto& [rotulo, valor] : rotulos) {
        if (texto.substr(0, rotulo.size()) != rotulo) continue;
        const std::string_view resto = texto.substr(rotulo.size());
        *valor = std::string(store::semBrancos(resto.substr(0, resto.find('('))));
    }
}

// Hands each line of the error file to `porLinha` in their order, one at a time (a run may have
// written millions), until it returns other than sqlite::Ok; a file that cannot be read has none.
int percorreErros(const std::filesystem::path& pasta, bool comAchados,
                  const std::function<int(const LinhaDaExecucao&)>& porLinha) {
    store::ArquivoDados<store::ERR> err(pasta);
    if (err.abre(store::modo::SoLeitura | store::modo::NegaNada) != 0) return sqlite::Ok;
    if (err.posicionaChave(store::ERR::CP_NUMERO) != 0) return sqlite::Ok;
    int rc = sqlite::Ok;
    // Line 1 is the header; with findings every other line is one, without them the rest is
    // the summary.
    while (rc == sqlite::Ok && err.proximo() == 0)
        rc = porLinha({err.reg.NUMERO, store::latin1ParaUtf8(err.reg.TIPODEERRO.semBrancosFinais()),
                       comAchados && err.reg.NUMERO > 1});
    return rc;
}

// The digits of a line label of A or B at the start of `texto` ("(A):L-00012"), 0 for none.
std::size_t digitosDoRotulo(std::string_view texto) {
    if (texto.substr(0, 6) != "(A):L-" && texto.substr(0, 6) != "(B):L-") return 0;
    std::size_t n = 0;
    while (6 + n < texto.size() && texto[6 + n] >= '0' && texto[6 + n] <= '9')
        ++n;
    return n;
}

// The line a finding names, 0 when it names none.
std::int64_t linhaDoAchado(std::string_view texto) {
    const std::size_t n = std::min<std::size_t>(digitosDoRotulo(texto), 18);
    std::int64_t linha = 0;
    for (std::size_t i = 0; i < n; ++i)
        linha = linha * 10 + (texto[6 + i] - '0');
    return linha;
}

const char* const selecaoExecucao =
    "SELECT id, inicio, fim, ano, mes, qz, codigo_usina, pasta_origem, pasta_destino, desfecho, "
    "passo, n, p, ton_fornecida, ton_analisada, carga_fornecida, carga_analisada FROM execucao ";

Execucao execucaoDe(const Comando& c) {
    Execucao e;
    e.id = c.inteiro64(0);
    e.inicio = c.inteiro64(1);
    if (!c.nulo(2)) e.fim = c.inteiro64(2);
    e.ANO = static_cast<int>(c.inteiro64(3));
    e.MES = static_cast<int>(c.inteiro64(4));
    e.QZ = static_cast<int>(c.inteiro64(5));
    e.codigoUsina = std::string(c.texto(6));
    e.pastaOrigem = std::string(c.texto(7));
    e.pastaDestino = std::string(c.texto(8));
    e.desfecho = desfechoDoCodigo(c.texto(9));
    e.passo = std::string(c.texto(10));
    e.N = static_cast<int>(c.inteiro64(11));
    e.P = static_cast<int>(c.inteiro64(12));
    e.tonFornecida = std::string(c.texto(13));
    e.tonAnalisada = std::string(c.texto(14));
    e.cargaFornecida = std::string(c.texto(15));
    e.cargaAnalisada = std::string(c.texto(16));
    return e;
}

std::string textoDoTempo(std::int64_t segundos, bool utc, const char* formato) {
    const auto t = static_cast<std::time_t>(segundos);
    std::tm tm{};
    if (utc) {
        gmtime_r(&t, &tm);
    } else {
        localtime_r(&t, &tm);
    }
    char b[32];
    std::strftime(b, sizeof b, formato, &tm);
    return b;
}

}  // namespace

int maximoDoHistorico(const std::filesystem::path& pastaTrabalho) {
    ArquivoIni ini(pastaTrabalho / "Zentra.INI");
    if (ini.carrega() != 0) return maximoHistoricoPadrao;
    const auto valor = ini.valor(secaoHistorico, chaveMaximoHistorico);
    if (!valor || valor->empty() || valor->size() > 9 ||
        valor->find_first_not_of("0123456789") != std::string::npos)
        return maximoHistoricoPadrao;
    const int n = std::stoi(*valor);
    return n >= 1 ? n : maximoHistoricoPadrao;
}

const char* codigoDoDesfecho(Desfecho d) {
    switch (d) {
        case Desfecho::EmAndamento:
            return "em_andamento";
        case Desfecho::Aprovada:
            return "aprovada";
        case Desfecho::ComAchados:
            return "com_achados";
        case Desfecho::NaoAprovada:
            return "nao_aprovada";
        case Desfecho::Recusada:
            return "recusada";
        case Desfecho::Interrompida:
            break;
    }
    return "interrompida";
}

std::string textoDoDesfecho(Desfecho d, std::string_view passo) {
    switch (d) {
        case Desfecho::EmAndamento:
            return "Em andamento";
        case Desfecho::Aprovada:
            return "Aprovada";
        case Desfecho::ComAchados:
            return "Com achados";
        case Desfecho::NaoAprovada:
            return "Não aprovada";
        case Desfecho::Recusada:
            return passo.empty() ? "Recusada" : "Recusada: " + std::string(passo);
        case Desfecho::Interrompida:
            break;
    }
    return "Interrompida";
}

std::string textoDoPeriodo(int ano, int mes, int qz) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%d", ano, mes, qz);
    return b;
}

std::optional<Periodo> lePeriodo(std::string_view texto) {
    auto digitos = [&](std::size_t inicio, std::size_t n) {
        int v = 0;
        for (std::size_t i = inicio; i < inicio + n; ++i) {
            if (texto[i] < '0' || texto[i] > '9') return -1;
            v = v * 10 + (texto[i] - '0');
        }
        return v;
    };
    if (texto.size() != 9 || texto[4] != '-' || texto[7] != '-') return std::nullopt;
    const Periodo p{digitos(0, 4), digitos(5, 2), digitos(8, 1)};
    if (p.ANO < 1 || p.MES < 1 || p.MES > 12 || (p.QZ != 1 && p.QZ != 2)) return std::nullopt;
    return p;
}

std::string textoDataHora(std::int64_t segundos) {
    return textoDoTempo(segundos, false, "%d/%m/%Y %H:%M:%S");
}

std::string textoIso8601(std::int64_t segundos) {
    return textoDoTempo(segundos, true, "%Y-%m-%dT%H:%M:%SZ");
}

RegistroDeExecucao::RegistroDeExecucao(const contexto::Validacao& v, std::string_view codigoUsina,
                                       std::string_view pastaOrigem, std::string_view pastaDestino,
                                       store::Status* statusFinal)
    : v_(v), statusFinal_(statusFinal) {
    auto inicio = [this, codigoUsina = std::string(codigoUsina),
                   pastaOrigem = std::string(pastaOrigem),
                   pastaDestino = std::string(pastaDestino)] {
        protegido("iniciando o registro da validação",
                  [&] { return inicia(codigoUsina, pastaOrigem, pastaDestino); });
    };
    try {
        inicio_ = std::async(std::launch::async, inicio);
    } catch (const std::system_error&) {
        inicio();  // no thread to spare: the run waits for its start
    }
}

void RegistroDeExecucao::esperaInicio() const {
    if (inicio_.valid()) inicio_.get();
}

void RegistroDeExecucao::protegido(const char* onde, const std::function<int()>& passo) {
    const store::Status anterior = store::ultimoStatus();
    try {
        const int rc = passo();
        if (rc != sqlite::Ok && status_.ok()) falha(rc, onde);
    } catch (const std::exception& e) {
        // Not even a failure to hash a file or to allocate may reach the run.
        store::registraStatus(&status_, store::erro::ErroDeEntradaSaida,
                              std::string(arquivoHistorico) + ", " + onde + ": " + e.what());
        db_.fecha();
        fecha(trava_);
    }
    store::restauraStatus(anterior);
}

int RegistroDeExecucao::inicia(std::string_view codigoUsina, std::string_view pastaOrigem,
                               std::string_view pastaDestino) {
    trava_ = abreTrava(v_.pastaTrabalho);
    if (trava_ < 0) return sqlite::NaoAbre;
    int rc;
    {
        // Setting the file up (creating it, its journal mode, its structure) escalates SQLite's
        // locks, and two starts escalating at once fail at once, without waiting: one start at a
        // time does it.
        const PreparoExclusivo preparo(trava_);
        if (!preparo.obtido()) return sqlite::Ocupado;
        rc = db_.abre(v_.pastaTrabalho / arquivoHistorico, store::Acesso::Criacao,
                      store::Perfil::Historico);
        std::int64_t versao = 0;
        if (rc == sqlite::Ok) rc = versaoDe(db_, &versao);
        if (rc == sqlite::Ok && versao > versaoHistorico) {
            store::registraStatus(&status_, store::erro::ArquivoInvalido, textoVersaoNova(versao));
            db_.fecha();
            return sqlite::Ok;
        }
        // After the version check: a history this program does not know is never changed.
        if (rc == sqlite::Ok)
            rc = executa(db_, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
        if (rc == sqlite::Ok) dobraDiarioNoInicio();
        if (rc == sqlite::Ok && versao < versaoHistorico) {
            Transacao t(db_);
            rc = t.rc();
            for (auto i = versao; rc == sqlite::Ok && i < versaoHistorico; ++i)
                rc = executa(db_, passosDaEstrutura[i]);
            if (rc == sqlite::Ok)
                rc = executa(db_,
                             ("PRAGMA user_version = " + std::to_string(versaoHistorico)).c_str());
            if (rc == sqlite::Ok) rc = t.confirma();
        }
    }
    const int maximo = maximoDoHistorico(v_.pastaTrabalho);
    if (rc == sqlite::Ok) {
        Transacao t(db_);
        rc = t.rc();
        std::vector<std::int64_t> mortas;
        {
            Comando c(db_, "SELECT id FROM execucao WHERE desfecho = 'em_andamento'");
            while ((rc = c.passo()) == sqlite::Linha)
                if (!travada(trava_, c.inteiro64(0))) mortas.push_back(c.inteiro64(0));
            if (rc == sqlite::Fim) rc = sqlite::Ok;
        }
        for (std::int64_t id : mortas)
            if (rc == sqlite::Ok)
                rc = Comando(db_, "UPDATE execucao SET desfecho = 'interrompida' WHERE id = ?")
                         .vinculaTodos(id)
                         .executa();
        if (rc == sqlite::Ok)
            rc = Comando(db_,
                         "INSERT INTO execucao (inicio, ano, mes, qz, codigo_usina, pasta_origem, "
                         "pasta_destino, desfecho) VALUES (?, ?, ?, ?, ?, ?, ?, 'em_andamento')")
                     .vinculaTodos(agora(), v_.ANO, v_.MES, v_.QZ, codigoUsina, pastaOrigem,
                                   pastaDestino)
                     .executa();
        if (rc == sqlite::Ok) {
            id_ = db_.ultimoRowid();
            // Held before the row can be seen, so no other start takes this run for a dead one.
            flock l = byteDaExecucao(F_WRLCK, id_);
            if (::fcntl(trava_, F_OFD_SETLK, &l) != 0) rc = sqlite::Ocupado;
        }
        // The oldest runs beyond the bound go whole: their lines and files first.
        for (const char* sql :
             {"DELETE FROM linha WHERE execucao <= (SELECT id FROM execucao ORDER BY id DESC "
              "LIMIT 1 OFFSET ?)",
              "DELETE FROM arquivo WHERE execucao <= (SELECT id FROM execucao ORDER BY id DESC "
              "LIMIT 1 OFFSET ?)",
              "DELETE FROM execucao WHERE id <= (SELECT id FROM execucao ORDER BY id DESC "
              "LIMIT 1 OFFSET ?)"}) {
            if (rc == sqlite::Ok) rc = Comando(db_, sql).vinculaTodos(maximo).executa();
        }
        if (rc == sqlite::Ok) rc = t.confirma();
    }
    return rc;
}

RegistroDeExecucao::~RegistroDeExecucao() {
    esperaInicio();
    db_.fecha();
    fecha(trava_);
    if (statusFinal_) *statusFinal_ = status_;
}

void RegistroDeExecucao::falha(int rc, const char* onde) {
    registraFalha(&status_, db_, rc, onde, v_.pastaTrabalho);
    db_.fecha();
    fecha(trava_);
}

Resultado RegistroDeExecucao::conclui(Resultado r, int N, int P, std::string_view passo) {
    esperaInicio();
    if (db_.aberta())
        protegido("concluindo o registro da validação",
                  [&] { return registraConclusao(r, N, P, passo); });
    db_.fecha();
    fecha(trava_);
    return r;
}

void RegistroDeExecucao::dobraDiarioNoInicio() {
    // The log is folded into the file, and synced, here at the start, before the run's first
    // write, and never at its end: there a sync waits for the disk to write out what the run
    // wrote to its other files, which after a large run takes longer than most of its stages.
    // The log then starts over at the start's own commit, whose sync of the log's new header
    // falls on this thread too. Each commit stays as safe as before: whole after any failure,
    // lost at worst to a failure of the system itself.
    db_.semDobraDoDiario();
    executa(db_, "PRAGMA wal_checkpoint(PASSIVE)");
}

void RegistroDeExecucao::textosCopiados() {
    textosCopiados_ = true;  // the start may still be under way: `conclui` drops the digests
                             // if it failed
    std::vector<std::pair<std::string, std::filesystem::path>> textos;
    for (const std::string& nome : textosDoPeriodo(v_))
        textos.emplace_back(nome, v_.caminhoNoTrabalho(nome));
    arquivosLidos_ = std::async(std::launch::async, [textos = std::move(textos)] {
        std::vector<ArquivoLido> arquivos;
        for (const auto& [nome, caminho] : textos)
            if (auto h = store::sha256DoArquivo(caminho))
                arquivos.push_back({nome, h->tamanho, h->sha256});
        return arquivos;
    });
}

int RegistroDeExecucao::registraConclusao(Resultado r, int N, int P, std::string_view passo) {
    const std::vector<ArquivoLido> arquivos =
        arquivosLidos_.valid() ? arquivosLidos_.get() : std::vector<ArquivoLido>{};

    Transacao t(db_);
    int rc = t.rc();
    Execucao e;  // the summary values, read from the lines on their way in
    if (rc == sqlite::Ok && textosCopiados_) {
        Comando c(db_, "INSERT INTO linha (execucao, numero, texto, achado) VALUES (?, ?, ?, ?)");
        rc = percorreErros(v_.pastaTrabalho, r != Resultado::Recusado && v_.TotalErros > 0,
                           [&](const LinhaDaExecucao& l) {
                               leResumo(l.texto, &e);
                               const int feito =
                                   c.vinculaTodos(id_, l.numero, std::string_view(l.texto),
                                                  l.achado ? 1 : 0)
                                       .executa();
                               c.reiniciaSemValores();
                               return feito;
                           });
    }
    if (rc == sqlite::Ok) {
        Comando c(db_, "INSERT INTO arquivo (execucao, nome, tamanho, sha256) VALUES (?, ?, ?, ?)");
        for (const ArquivoLido& a : arquivos) {
            rc = c.vinculaTodos(id_, std::string_view(a.nome), static_cast<std::int64_t>(a.tamanho),
                                std::string_view(a.sha256))
                     .executa();
            if (rc != sqlite::Ok) break;
            c.reiniciaSemValores();
        }
    }
    if (rc == sqlite::Ok)
        rc = Comando(db_,
                     "UPDATE execucao SET fim = ?, desfecho = ?, passo = ?, n = ?, p = ?, "
                     "ton_fornecida = ?, ton_analisada = ?, carga_fornecida = ?, "
                     "carga_analisada = ? WHERE id = ?")
                 .vinculaTodos(agora(), std::string_view(codigoDoDesfecho(desfechoDoResultado(r))),
                               passo, N, P, std::string_view(e.tonFornecida),
                               std::string_view(e.tonAnalisada), std::string_view(e.cargaFornecida),
                               std::string_view(e.cargaAnalisada), id_)
                 .executa();
    if (rc == sqlite::Ok) rc = t.confirma();
    return rc;
}

Historico::Historico(std::filesystem::path pastaTrabalho) : pasta_(std::move(pastaTrabalho)) {}

Historico::~Historico() {
    fecha(trava_);
}

int Historico::falha(int rc, const char* onde) {
    return registraFalha(&status_, db_, rc, onde, pasta_);
}

bool Historico::viva(std::int64_t id) const {
    return travada(trava_, id);
}

int Historico::abre() {
    db_.fecha();
    std::error_code ec;
    const std::filesystem::path arquivo = pasta_ / arquivoHistorico;
    if (!std::filesystem::exists(arquivo, ec)) return store::registraStatus(&status_, 0);
    int rc = db_.abre(arquivo, store::Acesso::Leitura, store::Perfil::Historico);
    std::int64_t versao = 0;
    if (rc == sqlite::Ok) rc = versaoDe(db_, &versao);
    if (rc != sqlite::Ok) {
        falha(rc, "abrindo");
        db_.fecha();
        return status_.codigo;
    }
    // An older structure reads as an empty history until the next run brings it up to date.
    if (versao != versaoHistorico) db_.fecha();
    if (versao > versaoHistorico)
        return store::registraStatus(&status_, store::erro::ArquivoInvalido,
                                     textoVersaoNova(versao));
    if (versao < versaoHistorico) return store::registraStatus(&status_, 0);
    if (trava_ < 0) trava_ = ::open((pasta_ / travaHistorico).c_str(), O_RDONLY | O_CLOEXEC);
    return store::registraStatus(&status_, 0);
}

int Historico::lista(const std::optional<Periodo>& periodo, std::vector<Execucao>* saida) {
    saida->clear();
    if (!db_.aberta()) return store::registraStatus(&status_, 0);
    const std::string sql = std::string(selecaoExecucao) +
                            (periodo ? "WHERE ano = ? AND mes = ? AND qz = ? " : "") +
                            "ORDER BY id DESC";
    Comando c(db_, sql);
    if (periodo) c.vinculaTodos(periodo->ANO, periodo->MES, periodo->QZ);
    int rc;
    while ((rc = c.passo()) == sqlite::Linha) {
        saida->push_back(execucaoDe(c));
        Execucao& e = saida->back();
        if (e.desfecho == Desfecho::EmAndamento && !viva(e.id)) e.desfecho = Desfecho::Interrompida;
    }
    if (rc != sqlite::Fim) return falha(rc, "lendo as validações");
    return store::registraStatus(&status_, 0);
}

int Historico::detalhe(std::int64_t id, Execucao* saida) {
    if (!db_.aberta())
        return store::registraStatus(&status_, store::erro::RegistroNaoEncontrado,
                                     "validação " + std::to_string(id));
    {
        Comando c(db_, std::string(selecaoExecucao) + "WHERE id = ?");
        const int rc = c.vinculaTodos(id).passo();
        if (rc == sqlite::Fim)
            return store::registraStatus(&status_, store::erro::RegistroNaoEncontrado,
                                         "validação " + std::to_string(id));
        if (rc != sqlite::Linha) return falha(rc, "lendo a validação");
        *saida = execucaoDe(c);
        if (saida->desfecho == Desfecho::EmAndamento && !viva(id))
            saida->desfecho = Desfecho::Interrompida;
    }
    int rc;
    {
        Comando c(db_,
                  "SELECT numero, texto, achado FROM linha WHERE execucao = ? ORDER BY numero");
        c.vinculaTodos(id);
        while ((rc = c.passo()) == sqlite::Linha)
            saida->linhas.push_back({c.inteiro64(0), std::string(c.texto(1)), c.inteiro64(2) != 0});
        if (rc != sqlite::Fim) return falha(rc, "lendo as linhas da validação");
    }
    Comando c(db_, "SELECT nome, tamanho, sha256 FROM arquivo WHERE execucao = ? ORDER BY nome");
    c.vinculaTodos(id);
    while ((rc = c.passo()) == sqlite::Linha)
        saida->arquivos.push_back({std::string(c.texto(0)),
                                   static_cast<std::uint64_t>(c.inteiro64(1)),
                                   std::string(c.texto(2))});
    if (rc != sqlite::Fim) return falha(rc, "lendo os arquivos da validação");
    return store::registraStatus(&status_, 0);
}

std::string achadoNormalizado(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        if (const std::size_t n = digitosDoRotulo(texto.substr(i))) {
            r.append(texto.substr(i, 6)) += '*';
            i += 6 + n;
        } else {
            r += texto[i++];
        }
    }
    return r;
}

bool mesmaQuinzena(const Execucao& a, const Execucao& b) {
    return a.ANO == b.ANO && a.MES == b.MES && a.QZ == b.QZ && a.codigoUsina == b.codigoUsina;
}

Diferenca diferenca(const Execucao& antes, const Execucao& depois) {
    std::vector<const LinhaDaExecucao*> a, d;
    for (const auto& l : antes.linhas)
        if (l.achado) a.push_back(&l);
    for (const auto& l : depois.linhas)
        if (l.achado) d.push_back(&l);
    std::vector<bool> parA(a.size()), parD(d.size());
    // Identical texts first, so that a finding that stayed on its line is matched with itself.
    {
        std::unordered_map<std::string_view, std::deque<std::size_t>> livres;
        for (std::size_t i = 0; i < a.size(); ++i)
            livres[a[i]->texto].push_back(i);
        for (std::size_t j = 0; j < d.size(); ++j) {
            auto& fila = livres[d[j]->texto];
            if (fila.empty()) continue;
            parA[fila.front()] = parD[j] = true;
            fila.pop_front();
        }
    }
    // Then like ones by their normalised texts, each with the nearest line of the other run:
    // of two like findings one of which was fixed and the other moved, the one that moved is
    // the one nearer its new line.
    std::unordered_map<std::string, std::multimap<std::int64_t, std::size_t>> livres;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!parA[i]) livres[achadoNormalizado(a[i]->texto)].emplace(linhaDoAchado(a[i]->texto), i);
    for (std::size_t j = 0; j < d.size(); ++j) {
        if (parD[j]) continue;
        const auto grupo = livres.find(achadoNormalizado(d[j]->texto));
        if (grupo == livres.end() || grupo->second.empty()) continue;
        auto& linhas = grupo->second;
        const std::int64_t linha = linhaDoAchado(d[j]->texto);
        auto perto = linhas.lower_bound(linha);
        if (perto == linhas.end() ||
            (perto != linhas.begin() && linha - std::prev(perto)->first < perto->first - linha))
            perto = std::prev(perto);
        parA[perto->second] = parD[j] = true;
        linhas.erase(perto);
    }
    Diferenca r;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!parA[i]) r.corrigidos.push_back(a[i]->texto);
    for (std::size_t j = 0; j < d.size(); ++j)
        (parD[j] ? r.persistentes : r.novos).push_back(d[j]->texto);
    return r;
}

}  // namespace run
