// Faults around a validation run of the command-line program: a working directory it may not
// write, the process killed in the middle of an import, a destination folder that does not
// exist, and the archive of an approved run read back by another program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/ApoioCli.h"

namespace {

namespace fs = std::filesystem;
using apoio::descreve;
using apoio::Execucao;

bool contem(const std::string& texto, const std::string& parte) {
    return texto.find(parte) != std::string::npos;
}

// The files under `pasta`, with their paths relative to it, in order.
std::vector<std::string> arquivosSob(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::recursive_directory_iterator(pasta))
        if (!entrada.is_directory()) nomes.push_back(fs::relative(entrada.path(), pasta).string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// A working directory holding the parameters record of mill "US", beside a source folder with
// a small approved fortnight and a destination folder. The folders may be entered by any user.
class FalhasTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria raiz;
    const fs::path trabalho = raiz / "trabalho";
    const fs::path origem = raiz / "origem";
    const fs::path destino = raiz / "destino";
    const apoio::Quinzena quinzena = apoio::quinzenaAprovada(40, 4);

    void SetUp() override {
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
        registroAntes = registroDeParametros();
    }

    Execucao cli(const std::vector<std::string>& argumentos) const {
        return apoio::executa(comandoNoTrabalho(argumentos), raiz.caminho());
    }

    std::vector<std::string> comandoNoTrabalho(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalho.string()});
        return apoio::cli(std::move(argumentos));
    }

    // The arguments of a validation of the fortnight from the source folder.
    std::vector<std::string> validar(const fs::path& pastaDestino) const {
        return {"validar",
                "--ano",
                apoio::Quinzena::ano,
                "--mes",
                apoio::Quinzena::mes,
                "--qz",
                apoio::Quinzena::qz,
                "--origem",
                origem.string(),
                "--destino",
                pastaDestino.string()};
    }

    // Every field of the parameters record, as the listing shows it.
    std::string registroDeParametros() const {
        const Execucao e = cli({"listar", "PAR"});
        EXPECT_EQ(e.status, 0) << descreve(e);
        return e.saida;
    }

    fs::path arquivoZip() const {
        return destino / (std::string(apoio::Quinzena::periodo) + ".ZIP");
    }

    std::string registroAntes;
};

// Two states of an unwritable working directory: the parameters file read since it was last
// written (SetUp lists it, which leaves the database's side files behind, as in a directory in
// use), and written last (the side files gone, so it cannot be opened at all).
TEST_F(FalhasTest, UnwritableWorkingDirectoryFailsTheRunAndKeepsTheParameters) {
    // Root writes wherever it likes: the run goes to an unprivileged user instead.
    std::optional<apoio::Usuario> usuario;
    if (geteuid() == 0) {
        usuario = apoio::usuarioSemPrivilegios;
        const Execucao sonda = apoio::executa(apoio::cli({"--help"}), raiz.caminho(), usuario);
        if (sonda.status != 0)
            GTEST_SKIP() << "validador-cli não roda como o usuário " << usuario->uid
                         << " (sem direito de trocar de usuário ou de ler o programa): "
                         << descreve(sonda);
    }
    for (const bool lidoDepoisDeGravado : {true, false}) {
        SCOPED_TRACE(lidoDepoisDeGravado ? "lido depois de gravado" : "gravado por último");
        if (!lidoDepoisDeGravado) {
            const Execucao e = cli({"parametros", "--unidade", "USINA TESTE"});
            ASSERT_EQ(e.status, 0) << descreve(e);
        }
        fs::permissions(trabalho,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        const std::vector<std::string> antes = arquivosSob(trabalho);

        const Execucao e =
            apoio::executa(comandoNoTrabalho(validar(destino)), raiz.caminho(), usuario);

        fs::permissions(trabalho, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(e.status, 2) << descreve(e);
        if (lidoDepoisDeGravado) {
            EXPECT_TRUE(contem(e.erros, "ERRO DE CÓPIA")) << descreve(e);
            EXPECT_TRUE(contem(e.erros, "VALIDAÇÃO FALHOU!")) << descreve(e);
        } else {
            // The file is there but cannot be opened: its error, not the missing-record box.
            EXPECT_TRUE(contem(e.erros, "Erro grave")) << descreve(e);
            EXPECT_FALSE(contem(e.erros, "Vá em Parâmetros")) << descreve(e);
        }
        EXPECT_FALSE(contem(e.saida, "VALIDAÇÃO")) << descreve(e);
        EXPECT_EQ(arquivosSob(trabalho), antes);
        EXPECT_TRUE(fs::is_empty(destino));
        EXPECT_EQ(registroDeParametros(), registroAntes);
    }
}

TEST_F(FalhasTest, RunKilledDuringAnImportLeavesTheNextRunApprovedAndTheParameters) {
    const apoio::Quinzena grande = apoio::quinzenaAprovada(200000, 50);
    grande.escreve(origem);

    apoio::Processo run(comandoNoTrabalho(validar(destino)), raiz.caminho());
    // C is the last file copied in; then the import of A holds EXPA open, its shared-memory file
    // beside it (re-creating the data files before the copy opens them only one at a time).
    const fs::path copiaDeC = trabalho / grande.nomeC();
    const fs::path expaAberto = trabalho / "VXDAT90A.db-shm";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(fs::exists(copiaDeC) && fs::exists(expaAberto)) && !run.terminou() &&
           std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(copiaDeC) && fs::exists(expaAberto)) << descreve(run.mata(SIGKILL));
    // Into the lines of A, which take far longer than this.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const Execucao morto = run.mata(SIGKILL);
    ASSERT_EQ(morto.sinal, SIGKILL)
        << "a validação terminou antes de ser morta: " << descreve(morto);
    ASSERT_TRUE(fs::exists(expaAberto)) << "EXPA não estava aberto quando a validação morreu";

    quinzena.escreve(origem);
    const Execucao seguinte = cli(validar(destino));
    EXPECT_EQ(seguinte.status, 0) << descreve(seguinte);
    EXPECT_TRUE(contem(seguinte.saida, "VALIDAÇÃO APROVADA")) << descreve(seguinte);
    EXPECT_TRUE(contem(seguinte.saida, "NÃO HÁ ERROS NOS ARQUIVOS")) << descreve(seguinte);
    EXPECT_TRUE(fs::exists(arquivoZip()));
    EXPECT_EQ(registroDeParametros(), registroAntes);
}

TEST_F(FalhasTest, MissingDestinationFolderShowsThePackingBoxAndLeavesNoArchive) {
    const fs::path inexistente = raiz / "sem-pasta" / "destino";

    const Execucao e = cli(validar(inexistente));

    EXPECT_EQ(e.status, 1) << descreve(e);
    EXPECT_TRUE(contem(e.erros, "Compctação Falhou!")) << descreve(e);
    EXPECT_TRUE(contem(e.saida, "VALIDAÇÃO NÃO APROVADA")) << descreve(e);
    // Neither the archive nor its temporary file, in the folders the run knows or elsewhere.
    EXPECT_FALSE(fs::exists(inexistente.parent_path()));
    for (std::string nome : arquivosSob(raiz.caminho())) {
        const std::string pasta = fs::path(nome).begin()->string();
        EXPECT_TRUE(pasta == "trabalho" || pasta == "origem") << nome;
        std::transform(nome.begin(), nome.end(), nome.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        EXPECT_FALSE(contem(nome, "zip")) << nome;
    }
    EXPECT_EQ(registroDeParametros(), registroAntes);
}

TEST_F(FalhasTest, ApprovedArchivePassesUnzipAndHoldsTheSourcesByteForByte) {
    const Execucao e = cli(validar(destino));
    ASSERT_EQ(e.status, 0) << descreve(e);
    ASSERT_EQ(arquivosSob(destino), std::vector<std::string>{arquivoZip().filename().string()});

    const Execucao teste = apoio::executa({"unzip", "-t", arquivoZip().string()}, raiz.caminho());
    EXPECT_EQ(teste.status, 0) << descreve(teste);
    const Execucao lista = apoio::executa({"unzip", "-Z1", arquivoZip().string()}, raiz.caminho());
    EXPECT_EQ(lista.saida,
              quinzena.nomeA() + "\n" + quinzena.nomeB() + "\n" + quinzena.nomeC() + "\n");
    for (const std::string& nome : {quinzena.nomeA(), quinzena.nomeB(), quinzena.nomeC()}) {
        const Execucao conteudo =
            apoio::executa({"unzip", "-p", arquivoZip().string(), nome}, raiz.caminho());
        EXPECT_EQ(conteudo.status, 0) << nome << ": " << descreve(conteudo);
        EXPECT_TRUE(conteudo.saida == apoio::leArquivo(origem / nome)) << nome;
    }
}

}  // namespace
