// Helpers of the tests of the command-line program: a program run as a child process,
// possibly as an unprivileged user, with its output captured and a way to kill it; and a
// fortnight of text files that passes every check of the validation run.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "import/ApoioImportacao.h"
#include "import/Layouts.h"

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
// statusSemTrocaDeUsuario; a program that cannot be started ends it with 127.
class Processo {
  public:
    Processo(const std::vector<std::string>& comando, const std::filesystem::path& pasta,
             std::optional<Usuario> usuario = std::nullopt) {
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

// validador-cli with `argumentos`.
inline std::vector<std::string> cli(std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), VALIDADOR_CLI);
    return argumentos;
}

// The text files of the fortnight 1 to 15 October 2021 of mill "US" (file names beginning with
// `periodo`): `cargas` loads of 8 to 60 t spread over the days and over `fundos` type-1 suppliers
// with valid CPFs and CNPJs, one load in ten unanalysed, and in C each code's fortnight record
// with the tonnes of its loads. Approved by the checks; lines end with CR LF.
struct Quinzena {
    static constexpr const char* periodo = "US11021";
    static constexpr const char* ano = "2021";
    static constexpr const char* mes = "10";
    static constexpr const char* qz = "1";

    std::string a, b, c;

    std::string nomeA() const { return std::string(periodo) + "A.TXT"; }
    std::string nomeB() const { return std::string(periodo) + "B.TXT"; }
    std::string nomeC() const { return std::string(periodo) + "C.TXT"; }

    void escreve(const std::filesystem::path& pasta) const {
        escreveArquivo(pasta / nomeA(), a);
        escreveArquivo(pasta / nomeB(), b);
        escreveArquivo(pasta / nomeC(), c);
    }
};

// Tonnes with their three places, from kilograms: 25500 gives "25.500".
inline std::string toneladas(std::int64_t kg) {
    const std::string milesimos = std::to_string(1000 + kg % 1000);
    return std::to_string(kg / 1000) + "." + milesimos.substr(1);
}

inline Quinzena quinzenaAprovada(int cargas, int fundos) {
    using import::TXA;
    using import::TXB;
    using import::TXC;
    static const char* const documentos[] = {"11144477735", "11222333000181", "52998224725",
                                             "11444777000161", "39053344705"};
    static const char* const placas[] = {"ABC1234", "XYZ9876", "DEF5A67"};

    struct Soma {
        std::int64_t fornecido = 0, analisado = 0;
        int cargas = 0, analisadas = 0;
    };
    std::vector<Soma> somas(fundos);
    Quinzena q;
    q.a.reserve(static_cast<std::size_t>(cargas) * (TXA::tamanho + 2));
    for (int i = 0; i < cargas; ++i) {
        const int fundo = i % fundos;
        const int peso = 8000 + (i * 7919) % 52001;
        const bool analisada = i % 10 != 9;
        char data[9];
        std::snprintf(data, sizeof data, "%02d102021", 1 + i % 15);
        const std::string codigo = std::to_string(101 + fundo);
        const std::string certificado = std::to_string(1 + i);
        const std::string pesoLiquido = std::to_string(peso);
        const std::string clarificante(1, static_cast<char>('0' + i % 10));
        q.a += analisada ? linhaDe<TXA>({{TXA::CODFUN, codigo},
                                         {TXA::NCERT, certificado},
                                         {TXA::PLACA, placas[i % 3]},
                                         {TXA::DATAP1, data},
                                         {TXA::PESOLIQ, pesoLiquido},
                                         {TXA::BRIX, "21.53"},
                                         {TXA::LSAC, "85.20"},
                                         {TXA::TEMP, "28"},
                                         {TXA::PBU, "150.2"},
                                         {TXA::CLARIFICANTE, clarificante}})
                         : linhaDe<TXA>({{TXA::CODFUN, codigo},
                                         {TXA::NCERT, certificado},
                                         {TXA::PLACA, placas[i % 3]},
                                         {TXA::DATAP1, data},
                                         {TXA::PESOLIQ, pesoLiquido}});
        q.a += "\r\n";
        Soma& s = somas[fundo];
        s.fornecido += peso;
        ++s.cargas;
        if (analisada) {
            s.analisado += peso;
            ++s.analisadas;
        }
    }
    for (int f = 0; f < fundos; ++f) {
        const std::string codigo = std::to_string(101 + f);
        const std::string fornecedor = "FORNECEDOR " + codigo;
        const std::string fundo = "SITIO " + codigo;
        q.b += linhaDe<TXB>({{TXB::CODFUN, codigo},
                             {TXB::NOMEFOR, fornecedor},
                             {TXB::NOMEFUN, fundo},
                             {TXB::CPF_CNPJ, documentos[f % 5]},
                             {TXB::UF, "SP"},
                             {TXB::MUNICIPIO, "PIRACICABA"},
                             {TXB::TIPOFORNE, "1"},
                             {TXB::AFC, "S"},
                             {TXB::SINDICATO, "N"},
                             {TXB::MAIORATR, "N"}}) +
               "\r\n";
        const Soma& s = somas[f];
        q.c += linhaDe<TXC>({{TXC::CODFUN, codigo},
                             {TXC::TIPO, "2"},
                             {TXC::DATA, "15102021"},
                             {TXC::TONFOR, toneladas(s.fornecido)},
                             {TXC::TONANA, toneladas(s.analisado)},
                             {TXC::CARFOR, std::to_string(s.cargas)},
                             {TXC::CARANA, std::to_string(s.analisadas)}}) +
               "\r\n";
    }
    return q;
}

}  // namespace apoio
