#include "run/EstruturaDoHistorico.h"

#include <iterator>

#include "run/ArquivoIni.h"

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
