// Helpers of the tests of the command-line program: a program run as a child process,
// possibly as an unprivileged user, with its output captured and a way to kill it; and a fixture
// with the fortnight of text files that passes every check of the validation run
// (apoio/QuinzenaAprovada.h).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "apoio/QuinzenaAprovada.h"

namespace apoio {

struct Usuario {
    uid_t uid;
    gid_t gid;
};
// "nobody" on Debian and its kin.
inline constexpr Usuario usuarioSemPrivilegios{65534, 65534};

struct Execucao {
    int status = -1;  // the exit status; -1 when a signal ended the process
    int sinal = 0;    // the signal that ended the process, or 0
    std::string saida;
    std::string erros;
};

// The exit, the output and the errors of a run, for a failed expectation's message.
inline std::string descreve(const Execucao& e) {
    return "status " + std::to_string(e.status) + ", sinal " + std::to_string(e.sinal) +
           "\n-- saída:\n" + e.saida + "\n-- erros:\n" + e.erros;
}

// Exit status of a child that could not take the user asked for (see Processo).
inline constexpr int statusSemTrocaDeUsuario = 125;

// `comando` (the program, looked up in PATH, then its arguments) running as a child process in
// folder `pasta`, with its standard output and error captured into files of its own. With
// `usuario`, the child drops its supplementary groups and takes that group and user before it
// starts the program, which needs a root caller: when that fails the child ends with
// statusSemTrocaDeUsuario; a program that cannot be started ends it with 127. With
// `limiteDeArquivo`, no file the child writes may grow past that many bytes: the write that would
// is refused, as on a full disk.
class Processo {
  public:
    Processo(const std::vector<std::string>& comando, const std::filesystem::path& pasta,
             std::optional<Usuario> usuario = std::nullopt,
             std::optional<rlim_t> limiteDeArquivo = std::nullopt) {
        std::vector<char*> argv;
        for (const std::string& a : comando)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int saida = abreCaptura("saida");
        const int erros = abreCaptura("erros");
        pid_ = fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls from here to exec.
            dup2(saida, STDOUT_FILENO);
            dup2(erros, STDERR_FILENO);
            if (chdir(pasta.c_str()) != 0) _exit(127);
            if (usuario && (setgroups(0, nullptr) != 0 || setgid(usuario->gid) != 0 ||
                            setuid(usuario->uid) != 0)) {
                static const char nota[] = "não foi possível trocar de usuário\n";
                [[maybe_unused]] const auto n = write(STDERR_FILENO, nota, sizeof nota - 1);
                _exit(statusSemTrocaDeUsuario);
            }
            if (limiteDeArquivo) {
                struct sigaction ignora {};
                ignora.sa_handler = SIG_IGN;
                const rlimit limite{*limiteDeArquivo, *limiteDeArquivo};
                if (sigaction(SIGXFSZ, &ignora, nullptr) != 0 ||
                    setrlimit(RLIMIT_FSIZE, &limite) != 0)
                    _exit(127);
            }
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(saida);
        close(erros);
        EXPECT_GT(pid_, 0) << "fork falhou";
    }
    ~Processo() {
        if (pid_ > 0 && !estado_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Processo(const Processo&) = delete;
    Processo& operator=(const Processo&) = delete;

    // True once the process has ended; does not wait.
    bool terminou() {
        if (!estado_) {
            int estado = 0;
            if (waitpid(pid_, &estado, WNOHANG) == pid_) estado_ = estado;
        }
        return estado_.has_value();
    }

    // Waits for the end.
    Execucao espera() {
        if (!estado_) {
            int estado = 0;
            waitpid(pid_, &estado, 0);
            estado_ = estado;
        }
        Execucao e;
        if (WIFEXITED(*estado_)) e.status = WEXITSTATUS(*estado_);
        if (WIFSIGNALED(*estado_)) e.sinal = WTERMSIG(*estado_);
        e.saida = leArquivo(capturas_ / "saida");
        e.erros = leArquivo(capturas_ / "erros");
        return e;
    }

    // Sends `sinal` (unless the process has ended) and waits for the end.
    Execucao mata(int sinal) {
        if (!terminou()) kill(pid_, sinal);
        return espera();
    }

  private:
    int abreCaptura(const char* nome) const {
        const int fd = open((capturas_ / nome).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        EXPECT_GE(fd, 0) << nome;
        return fd;
    }

    PastaTemporaria capturas_;
    pid_t pid_ = -1;
    std::optional<int> estado_;
};

inline Execucao executa(const std::vector<std::string>& comando, const std::filesystem::path& pasta,
                        std::optional<Usuario> usuario = std::nullopt) {
    return Processo(comando, pasta, usuario).espera();
}

// Every occurrence of `de` in `texto` replaced by `por`.
inline std::string troca(std::string texto, const std::string& de, const std::string& por) {
    for (std::size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + por.size()))
        texto.replace(p, de.size(), por);
    return texto;
}

// The content of reference file `arquivo`, recorded from an earlier build, to compare with the
// outcome `obtido` of a case. With VALIDADOR_GRAVA_REFERENCIA=1 in the environment, `obtido` is
// written there instead (its folder created if missing) and nullopt returned.
inline std::optional<std::string> referencia(const std::filesystem::path& arquivo,
                                             const std::string& obtido) {
    if (std::getenv("VALIDADOR_GRAVA_REFERENCIA") != nullptr) {
        std::filesystem::create_directories(arquivo.parent_path());
        escreveArquivo(arquivo, obtido);
        return std::nullopt;
    }
    EXPECT_TRUE(std::filesystem::exists(arquivo)) << arquivo.filename();
    return leArquivo(arquivo);
}

// validador-cli with `argumentos`.
inline std::vector<std::string> cli(std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), VALIDADOR_CLI);
    return argumentos;
}

// validador-cli with `argumentos` over working directory `pasta`, run from it.
inline Execucao executaNoTrabalho(const PastaTemporaria& pasta,
                                  std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.caminho().string()});
    return executa(cli(std::move(argumentos)), pasta.caminho());
}

// A temporary folder holding a working directory with the parameters record of mill "US", a
// source folder with a small approved fortnight and a destination folder, all of which any user
// may enter; the command-line program run over them.
class QuinzenaNaLinhaDeComando : public ::testing::Test {
  protected:
    PastaTemporaria raiz;
    const std::filesystem::path trabalho = raiz / "trabalho";
    const std::filesystem::path origem = raiz / "origem";
    const std::filesystem::path destino = raiz / "destino";
    const Quinzena quinzena = quinzenaAprovada(40, 4);

    void SetUp() override {
        namespace fs = std::filesystem;
        for (const fs::path& p : {trabalho, origem, destino})
            fs::create_directory(p);
        fs::permissions(raiz.caminho(), fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec);
        quinzena.escreve(origem);
        const Execucao e =
            cli({"parametros", "--codigo", "US", "--unidade", "USINA TESTE", "--razao-social",
                 "USINA TESTE S.A.", "--cnpj", "11222333000181", "--validar-d", "N"});
        ASSERT_EQ(e.status, 0) << descreve(e);
    }

    // validador-cli in the working directory, run from the temporary folder.
    Execucao cli(const std::vector<std::string>& argumentos) const {
        return executa(comandoNoTrabalho(argumentos), raiz.caminho());
    }

    std::vector<std::string> comandoNoTrabalho(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalho.string()});
        return apoio::cli(std::move(argumentos));
    }

    // The arguments of a validation of the fortnight from the source folder.
    std::vector<std::string> validar(const std::filesystem::path& pastaDestino) const {
        return {"validar",       "--ano",     Quinzena::ano,        "--mes",
                Quinzena::mes,   "--qz",      Quinzena::qz,         "--origem",
                origem.string(), "--destino", pastaDestino.string()};
    }

    std::filesystem::path arquivoZip() const {
        return destino / (std::string(Quinzena::periodo) + ".ZIP");
    }
};

}  // namespace apoio
