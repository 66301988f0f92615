// The command line of validador-cli read with CLI11: the program's own option (--pasta-trabalho
// PASTA, before the command), one subcommand per command, each declared by the command's own file
// (cli/Comandos.h), and the program's answers to --help and to a wrong usage, which are its own
// Portuguese texts in place of CLI11's.
//
// Every value is taken as the text given; a command checks its values itself, after --help has
// been honoured, and answers a wrong one with its help on standard error (Uso).
#pragma once

#include <CLI/CLI.hpp>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/Tipos.h"

namespace cli {

// Exit status of the program.
inline constexpr int SaidaOk = 0;       // approved, or the command did its job
inline constexpr int SaidaAchados = 1;  // findings, not approved, a difference, an invalid number
inline constexpr int SaidaFalha = 2;    // the run failed or was refused, a file cannot be read
inline constexpr int SaidaUso = 3;      // wrong usage

// A command's answer to a wrong usage: a message and a blank line, if any, then the command's
// help, on standard error. Returns SaidaUso.
class Uso {
  public:
    explicit Uso(const char* ajuda) : ajuda_(ajuda) {}
    int operator()() const;
    int operator()(std::string_view mensagem) const;
    const char* ajuda() const { return ajuda_; }

  private:
    const char* ajuda_;
};

// What a command does once its words parse: its exit status. `pasta` is the working directory.
using Acao = std::function<int(const std::filesystem::path& pasta, const Uso& uso)>;

// What becomes of the words a command has no place for.
enum class PalavrasAMais { Recusadas, Ignoradas };

class LinhaDeComando {
  public:
    LinhaDeComando();

    // Adds command `nome`, whose help is `ajuda`, and returns its subcommand, on which the
    // command declares its options and positionals (opcao, flag). The subcommand and `acao` live
    // as long as this object.
    CLI::App& comando(const std::string& nome, const char* ajuda, Acao acao,
                      PalavrasAMais palavras = PalavrasAMais::Recusadas);

    // Reads the words and runs the command; returns the program's exit status.
    int executa(int argc, char** argv);

  private:
    struct Comando {
        CLI::App* app;
        Uso uso;
        Acao acao;
        PalavrasAMais palavras;
        bool ajudaPedida = false;
    };

    CLI::App app_;
    std::optional<std::string> pasta_;
    bool ajuda_ = false;
    std::deque<Comando> comandos_;  // a deque: the help flags hold on to their members
};

// A command whose options and positionals fill an `Opcoes` of its own, handed to `executa` once
// the words parse; declare them on `app`, bound to members of `opcoes`.
template <class Opcoes>
struct Declaracao {
    CLI::App& app;
    Opcoes& opcoes;
};

template <class Opcoes>
Declaracao<Opcoes> declara(LinhaDeComando& linha, const std::string& nome, const char* ajuda,
                           int (*executa)(const std::filesystem::path& pasta, const Uso& uso,
                                          const Opcoes& opcoes),
                           PalavrasAMais palavras = PalavrasAMais::Recusadas) {
    const auto o = std::make_shared<Opcoes>();
    CLI::App& app = linha.comando(
        nome, ajuda,
        [o, executa](const std::filesystem::path& pasta, const Uso& uso) {
            return executa(pasta, uso, *o);
        },
        palavras);
    return {app, *o};
}

// Option or positional `nome` of `comando`, its value kept as given; the last one given counts.
void opcao(CLI::App& comando, const std::string& nome, std::optional<std::string>& valor);

// A non-negative number of at most nine digits, or nullopt.
std::optional<int> inteiro(const std::string& s);

// The value of --formato of a command whose formats are texto, csv and json; false for another.
template <class Formato>
bool leFormato(const std::optional<std::string>& valor, Formato* formato) {
    if (!valor || *valor == "texto") return true;
    if (*valor == "csv") {
        *formato = Formato::Csv;
    } else if (*valor == "json") {
        *formato = Formato::Json;
    } else {
        return false;
    }
    return true;
}

// Today by the system clock, in local time.
store::DiaMesAno hoje();

}  // namespace cli
