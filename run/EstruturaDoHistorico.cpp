#include "run/EstruturaDoHistorico.h"

#include <iterator>

#include "run/ArquivoIni.h"
#include "run/TravaDoHistorico.h"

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
    // The season's fortnights, kept by mill and period whatever happens to the runs; a fund's
    // group of figures is absent when its first column is NULL.
    R"(CREATE TABLE quinzena_safra (
         codigo_usina TEXT NOT NULL,
         ano INTEGER NOT NULL,
         mes INTEGER NOT NULL,
         qz INTEGER NOT NULL,
         aprovada_em INTEGER NOT NULL,
         origem TEXT NOT NULL,
         com_financeiro INTEGER NOT NULL,
         PRIMARY KEY (codigo_usina, ano, mes, qz)) WITHOUT ROWID;
       CREATE TABLE fundo_safra (
         codigo_usina TEXT NOT NULL,
         ano INTEGER NOT NULL,
         mes INTEGER NOT NULL,
         qz INTEGER NOT NULL,
         codigo INTEGER NOT NULL,
         fornecedor TEXT NOT NULL,
         cpf_cnpj TEXT NOT NULL,
         linha_quinzena INTEGER NOT NULL,
         linha_safra INTEGER NOT NULL,
         linha_financeiro INTEGER NOT NULL,
         q_ton_fornecida INTEGER,
         q_ton_analisada INTEGER,
         q_cargas_fornecidas INTEGER,
         q_cargas_analisadas INTEGER,
         q_brix REAL,
         q_pol REAL,
         q_pureza REAL,
         q_fibra REAL,
         q_pc REAL,
         q_ar REAL,
         q_atr REAL,
         s_ton_fornecida INTEGER,
         s_ton_analisada INTEGER,
         s_cargas_fornecidas INTEGER,
         s_cargas_analisadas INTEGER,
         s_brix REAL,
         s_pol REAL,
         s_pureza REAL,
         s_fibra REAL,
         s_pc REAL,
         s_ar REAL,
         s_atr REAL,
         r_ton_fornecida INTEGER,
         r_ton_analisada INTEGER,
         r_cargas_fornecidas INTEGER,
         r_cargas_analisadas INTEGER,
         r_brix REAL,
         r_pol REAL,
         r_pureza REAL,
         r_fibra REAL,
         r_pc REAL,
         r_ar REAL,
         r_atr REAL,
         ton_atr_mes INTEGER,
         ton_atr_safra INTEGER,
         valor_pago_mes INTEGER,
         valor_pago_safra INTEGER,
         pis_mes INTEGER,
         pis_safra INTEGER,
         cofins_mes INTEGER,
         cofins_safra INTEGER,
         icms_mes INTEGER,
         icms_safra INTEGER,
         PRIMARY KEY (codigo_usina, ano, mes, qz, codigo)) WITHOUT ROWID;)",
};
static_assert(std::size(passosDaEstrutura) == versaoHistorico);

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

int versaoDoHistorico(store::Conexao& db, std::int64_t* versao) {
    store::Comando c(db, "PRAGMA user_version");
    const int rc = c.passo();
    if (rc != store::sqlite::Linha) return rc == store::sqlite::Fim ? store::sqlite::NaoEBanco : rc;
    *versao = c.inteiro64(0);
    return store::sqlite::Ok;
}

int atualizaEstrutura(store::Conexao& db, std::int64_t versao) {
    TransacaoDoHistorico t(db);
    int rc = t.rc();
    for (auto i = versao; rc == store::sqlite::Ok && i < versaoHistorico; ++i)
        rc = db.executa(passosDaEstrutura[i]);
    if (rc == store::sqlite::Ok)
        rc = db.executa("PRAGMA user_version = " + std::to_string(versaoHistorico));
    if (rc == store::sqlite::Ok) rc = t.confirma();
    return rc;
}

int abreParaGravar(store::Conexao& db, int trava, const std::filesystem::path& pasta,
                   bool dobraDiario, store::Status* status) {
    // Setting the file up (creating it, its journal mode, its structure) escalates SQLite's
    // locks, and two starts escalating at once fail at once, without waiting: one start at a time
    // does it.
    const PreparoExclusivo preparo(trava);
    if (!preparo.obtido()) return store::sqlite::Ocupado;
    int rc = db.abre(pasta / arquivoHistorico, store::Acesso::Criacao, store::Perfil::Historico);
    std::int64_t versao = 0;
    if (rc == store::sqlite::Ok) rc = versaoDoHistorico(db, &versao);
    if (rc == store::sqlite::Ok && versao > versaoHistorico) {
        store::registraStatus(status, store::erro::ArquivoInvalido, textoVersaoNova(versao));
        db.fecha();
        return store::sqlite::Ok;
    }
    // After the version check: a history this program does not know is never changed.
    if (rc == store::sqlite::Ok)
        rc = db.executa("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");
    if (rc == store::sqlite::Ok && dobraDiario) {
        // The log is folded into the file, and synced, here at the start, before the run's first
        // write, and never at its end: there a sync waits for the disk to write out what the run
        // wrote to its other files, which after a large run takes longer than most of its
        // stages. The log then starts over at the start's own commit, whose sync of the log's new
        // header falls on this thread too. Each commit stays as safe as before: whole after any
        // failure, lost at worst to a failure of the system itself.
        db.semDobraDoDiario();
        db.executa("PRAGMA wal_checkpoint(PASSIVE)");
    }
    if (rc == store::sqlite::Ok && versao < versaoHistorico) rc = atualizaEstrutura(db, versao);
    return rc;
}

std::string textoVersaoNova(std::int64_t versao) {
    return std::string(arquivoHistorico) + ": estrutura de versão " + std::to_string(versao) +
           ", mais nova que a deste programa (" + std::to_string(versaoHistorico) + ")";
}

int registraFalha(store::Status* status, const store::Conexao& db, int rc, const char* onde,
                  const std::filesystem::path& pasta) {
    return store::registraStatus(status, store::codigoDoSqlite(db, rc),
                                 store::detalheDoSqlite(db, rc, arquivoHistorico, onde, pasta));
}

}  // namespace run
