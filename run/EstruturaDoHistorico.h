// What the history file holds: its names, the version of its structure, and a run as stored.
// Its structure has its own version (PRAGMA user_version): a file of an older version is brought
// up to date in one transaction, and one of a newer version (or one that is not a history) is
// refused and left untouched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/TextosDoHistorico.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace run {

inline constexpr const char* arquivoHistorico = "HISTORICO.db";
inline constexpr const char* travaHistorico = "HISTORICO.lck";
inline constexpr int versaoHistorico = 2;
inline constexpr const char* secaoHistorico = "Historico";
inline constexpr const char* chaveMaximoHistorico = "MAXIMO";
inline constexpr int maximoHistoricoPadrao = 500;

// How many runs the history of `pastaTrabalho` keeps, from its "Zentra.INI".
int maximoDoHistorico(const std::filesystem::path& pastaTrabalho);

struct ArquivoLido {
    std::string nome;
    std::uint64_t tamanho = 0;
    std::string sha256;
};

struct LinhaDaExecucao {
    std::int64_t numero = 0;
    std::string texto;    // UTF-8, without trailing blanks
    bool achado = false;  // a finding, not the header or a summary line
};

struct Execucao {
    std::int64_t id = 0;
    std::int64_t inicio = 0;          // seconds since the epoch
    std::optional<std::int64_t> fim;  // none while in progress and for an interrupted run
    int ANO = 0, MES = 0, QZ = 0;
    std::string codigoUsina;
    std::string pastaOrigem, pastaDestino;
    Desfecho desfecho = Desfecho::EmAndamento;
    std::string passo;  // for a refusal: the step that failed or the refusal's text
    int N = 0, P = 0;
    // The values of the summary lines, as the run wrote them ("9.531,627", "300"); empty when the
    // run wrote no summary (it had findings or stopped before the checks).
    std::string tonFornecida, tonAnalisada, cargaFornecida, cargaAnalisada;
    // Filled by Historico::detalhe only.
    std::vector<LinhaDaExecucao> linhas;
    std::vector<ArquivoLido> arquivos;
};

// A write transaction on the history taken at once, so two starts never both read the runs in
// progress before either writes.
class TransacaoDoHistorico : public store::TransacaoSqlite {
  public:
    explicit TransacaoDoHistorico(store::Conexao& db)
        : store::TransacaoSqlite(db, "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK") {}
};

// The structure version of the history open on `db`; sqlite::NaoEBanco for a file that has none.
int versaoDoHistorico(store::Conexao& db, std::int64_t* versao);
// Brings a history of structure `versao` (older than versaoHistorico) up to date, in one
// transaction.
int atualizaEstrutura(store::Conexao& db, std::int64_t versao);
// Opens the history of `pasta` on `db` for writing, creating it when missing: WAL journal, its log
// folded into the file first when `dobraDiario`, its structure brought up to date. One opening at
// a time sets the file up (PreparoExclusivo on `trava`, the lock file for recording). A history of
// a newer structure is left untouched: its text goes to `status` and `db` is left closed. Returns
// the SQLite result.
int abreParaGravar(store::Conexao& db, int trava, const std::filesystem::path& pasta,
                   bool dobraDiario, store::Status* status);
// Why a history of structure `versao`, newer than this program's, is refused.
std::string textoVersaoNova(std::int64_t versao);

// Records the failure `rc` of `db` on the history of `pasta` in `status`, naming the file and the
// step; returns its code.
int registraFalha(store::Status* status, const store::Conexao& db, int rc, const char* onde,
                  const std::filesystem::path& pasta);

}  // namespace run
