// The history of validation runs: every run made in a working directory, whatever its outcome,
// kept in a database of its own beside the data files ("HISTORICO.db", EstruturaDoHistorico.h).
// Unlike the data files, no run re-creates it. Each run is recorded by a RegistroDeExecucao; the
// window and the command line read it with a Historico, and compare two runs with `diferenca`.
//
// The history keeps the last runs only, as many as key "MAXIMO" of section "Historico" of
// "Zentra.INI" says (500 when the key is missing, not a number or less than 1).
//
// Thread safety: an object, like its connection, belongs to one thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "run/DiferencaExecucoes.h"
#include "run/EstruturaDoHistorico.h"
#include "run/RegistroDeExecucao.h"
#include "run/TextosDoHistorico.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace run {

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

}  // namespace run
