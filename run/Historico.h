// The history of validation runs: every run made in a working directory, whatever its outcome,
// kept in a database of its own beside the data files ("HISTORICO.db"). Unlike the data files,
// no run re-creates it; its structure has its own version (PRAGMA user_version), a file of an
// older version is brought up to date in one transaction, and one of a newer version (or one
// that is not a history) is refused and left untouched.
//
// A run is recorded at its start as in progress and completed at its end (RegistroDeExecucao).
// For its whole life the recorder holds a lock of its own: an open-file-description lock on the
// byte of "HISTORICO.lck" at the run's number. A run found in progress whose byte nobody holds
// died before its end; the next run's start records it as interrupted, and the readers show it
// so. Two processes (or two threads) may record and read at once: every change is a transaction
// that waits for the other's (store::esperaOcupadoMs), and byte 0 of the lock file lets one start
// at a time set the file up.
//
// The history keeps the last runs only, as many as key "MAXIMO" of section "Historico" of
// "Zentra.INI" says (500 when the key is missing, not a number or less than 1); each run's start
// removes the oldest runs beyond that, whole, with their lines and files.
//
// Thread safety: an object, like its connection, belongs to one thread (its start aside).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contexto/Validacao.h"
#include "run/PreparaValidacao.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace run {

inline constexpr const char* arquivoHistorico = "HISTORICO.db";
inline constexpr const char* travaHistorico = "HISTORICO.lck";
inline constexpr int versaoHistorico = 1;
inline constexpr const char* secaoHistorico = "Historico";
inline constexpr const char* chaveMaximoHistorico = "MAXIMO";
inline constexpr int maximoHistoricoPadrao = 500;

// How many runs the history of `pastaTrabalho` keeps, from its "Zentra.INI".
int maximoDoHistorico(const std::filesystem::path& pastaTrabalho);

enum class Desfecho { EmAndamento, Aprovada, ComAchados, NaoAprovada, Recusada, Interrompida };

// The outcome as stored and as the command line writes it: "em_andamento", "aprovada",
// "com_achados", "nao_aprovada", "recusada", "interrompida".
const char* codigoDoDesfecho(Desfecho d);
// As a person reads it: "Aprovada", "Com achados", ..., "Recusada: " and the step for a refusal.
std::string textoDoDesfecho(Desfecho d, std::string_view passo);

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

// The period of a run as "AAAA-MM-Q" ("2021-10-1"), and back; nothing for another text.
std::string textoDoPeriodo(int ano, int mes, int qz);
struct Periodo {
    int ANO = 0, MES = 0, QZ = 0;
};
std::optional<Periodo> lePeriodo(std::string_view texto);

// Seconds since the epoch as local "dd/mm/aaaa hh:mm:ss", and as UTC ISO 8601
// ("2026-12-18T19:53:33Z").
std::string textoDataHora(std::int64_t segundos);
std::string textoIso8601(std::int64_t segundos);

// Records one run. Construction starts the record (marking the runs left in progress by dead
// runs interrupted and removing the oldest beyond the bound) on a thread of its own, beside the
// run: the start folds the history's log into its file and syncs both, which waits for the disk,
// and at a run's start the disk may still be writing out the last run. status(), id(), `conclui`
// and the destructor wait for the start. `conclui` completes the record. A failure of the history
// never reaches the run: it is kept in status() and the object does nothing more.
class RegistroDeExecucao {
  public:
    // `v`: the run's values (period, working directory); it must outlive this object. With
    // `statusFinal`, status() is copied there when the object goes.
    RegistroDeExecucao(const contexto::Validacao& v, std::string_view codigoUsina,
                       std::string_view pastaOrigem, std::string_view pastaDestino,
                       store::Status* statusFinal = nullptr);
    // Without `conclui` the run stays in progress, and the next start records it interrupted.
    ~RegistroDeExecucao();
    RegistroDeExecucao(const RegistroDeExecucao&) = delete;
    RegistroDeExecucao& operator=(const RegistroDeExecucao&) = delete;

    // The period's text files are in the working directory, and the error file is this run's:
    // from here on `conclui` records their sizes and digests and its lines. The digests are
    // computed on a thread of their own meanwhile, as the run only reads the copies.
    void textosCopiados();

    // Completes the record with the outcome (`passo` for a refusal), N and P, the summary values,
    // the error lines and the text files read. Returns `r`, for the run's return paths. Leaves
    // store::ultimoStatus() as it found it.
    Resultado conclui(Resultado r, int N, int P, std::string_view passo = {});

    // Nenhum, or why the run could not be recorded (its text names the history).
    const store::Status& status() const {
        esperaInicio();
        return status_;
    }
    std::int64_t id() const {
        esperaInicio();
        return id_;
    }

  private:
    // Runs `passo` (an SQLite result), leaving store::ultimoStatus() as it was; its failure, or
    // an exception it throws, is kept in status_ and ends the record.
    void protegido(const char* onde, const std::function<int()>& passo);
    int inicia(std::string_view codigoUsina, std::string_view pastaOrigem,
               std::string_view pastaDestino);
    int registraConclusao(Resultado r, int N, int P, std::string_view passo);
    void dobraDiarioNoInicio();
    void esperaInicio() const;
    // Keeps the failure and ends the record: nothing more is written.
    void falha(int rc, const char* onde);

    const contexto::Validacao& v_;
    store::Status* statusFinal_;
    store::Conexao db_;
    int trava_ = -1;
    std::int64_t id_ = 0;
    bool textosCopiados_ = false;
    std::future<std::vector<ArquivoLido>> arquivosLidos_;
    store::Status status_;
    // The start, on its thread: until it is over, it alone touches db_, trava_, id_ and status_.
    mutable std::future<void> inicio_;
};

// Reading the history, for the window and the command line.
class Historico {
  public:
    explicit Historico(std::filesystem::path pastaTrabalho);
    ~Historico();
    Historico(const Historico&) = delete;
    Historico& operator=(const Historico&) = delete;

    // Opens the history read-only. A missing history is an empty one. 0 or the code of the
    // failure (status()), erro::ArquivoInvalido for a history of a newer structure.
    int abre();
    // The runs, newest first, of one period or all, without their lines and files.
    int lista(const std::optional<Periodo>& periodo, std::vector<Execucao>* saida);
    // One run with its lines and files; erro::RegistroNaoEncontrado when there is none.
    int detalhe(std::int64_t id, Execucao* saida);

    const store::Status& status() const { return status_; }

  private:
    int falha(int rc, const char* onde);
    bool viva(std::int64_t id) const;

    std::filesystem::path pasta_;
    store::Conexao db_;
    int trava_ = -1;
    store::Status status_;
};

// A finding with its line label made neutral, "(A):L-00012 =Peso ..." as "(A):L-* =Peso ...",
// so that a finding whose line moved is the same finding. Only the labels of A and B hold line
// numbers; the label of C holds the fund's code, which is part of the finding.
std::string achadoNormalizado(std::string_view texto);

// Two runs of the same fortnight: the same period and mill.
bool mesmaQuinzena(const Execucao& a, const Execucao& b);

// The findings of `antes` and `depois` matched by their normalised texts, duplicates as
// multisets, an identical text (same line) matched first. Texts as each run wrote them: fixed
// ones from `antes`, new and remaining ones from `depois`, each in the order of its run.
struct Diferenca {
    std::vector<std::string> corrigidos;
    std::vector<std::string> novos;
    std::vector<std::string> persistentes;
};
Diferenca diferenca(const Execucao& antes, const Execucao& depois);

}  // namespace run
