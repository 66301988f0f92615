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
#include "store/Sqlite.h"

namespace {

using apoio::contem;
using apoio::descreve;

namespace fs = std::filesystem;
using apoio::Execucao;

// The files under `pasta`, with their paths relative to it, in order.
std::vector<std::string> arquivosSob(const fs::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& entrada : fs::recursive_directory_iterator(pasta))
        if (!entrada.is_directory()) nomes.push_back(fs::relative(entrada.path(), pasta).string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

// The approved fortnight beside a working directory of mill "US", whose parameters record must
// come through every fault unchanged.
class FalhasTest : public apoio::QuinzenaNaLinhaDeComando {
  protected:
    void SetUp() override {
        QuinzenaNaLinhaDeComando::SetUp();
        registroAntes = registroDeParametros();
    }

    // Every field of the parameters record, as the listing shows it.
    std::string registroDeParametros() const {
        const Execucao e = cli({"listar", "PAR"});
        EXPECT_EQ(e.status, 0) << descreve(e);
        return e.saida;
    }

    // A validation in which no file may grow past `limite` bytes, refused.
    Execucao validaRecusada(rlim_t limite) const {
        const Execucao e = apoio::Processo(comandoNoTrabalho(validar(destino)), raiz.caminho(),
                                           std::nullopt, limite)
                               .espera();
        EXPECT_EQ(e.status, 2) << descreve(e);
        EXPECT_TRUE(contem(e.erros, "Erro grave")) << descreve(e);
        return e;
    }

    // After a run refused at the data file `arquivo` of table `tabela`: no part of its new content
    // left, nor its file built apart, the parameters unchanged, and the next run approved.
    void confereRecusaSemSobras(const std::string& arquivo, const std::string& tabela) const {
        EXPECT_FALSE(std::filesystem::exists(trabalho / (arquivo + ".db.novo")));
        const Execucao listagem = cli({"listar", tabela});
        EXPECT_EQ(std::count(listagem.saida.begin(), listagem.saida.end(), '\n'), 1)
            << descreve(listagem);
        EXPECT_EQ(registroDeParametros(), registroAntes);

        const Execucao seguinte = cli(validar(destino));
        EXPECT_EQ(seguinte.status, 0) << descreve(seguinte);
        EXPECT_TRUE(contem(seguinte.saida, "VALIDAÇÃO APROVADA")) << descreve(seguinte);
    }

    std::string registroAntes;
};

// Two states of an unwritable working directory: the parameters file read since it was last
// written (SetUp lists it, which leaves the database's side files behind, as in a directory in
// use), and written last (the side files gone, which the folder does not let a reader make).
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
        // The parameters are read either way; the copy is refused, and says why.
        EXPECT_FALSE(contem(e.erros, "Vá em Parâmetros")) << descreve(e);
        EXPECT_TRUE(contem(e.erros, "ERRO DE CÓPIA")) << descreve(e);
        EXPECT_TRUE(contem(e.erros, "a pasta " + trabalho.string() + " é somente para leitura"))
            << descreve(e);
        EXPECT_TRUE(contem(e.erros, "VALIDAÇÃO FALHOU!")) << descreve(e);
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
    // C is the last file copied in; then the import of A builds EXPA apart, under its temporary
    // name, until its last line.
    const fs::path copiaDeC = trabalho / grande.nomeC();
    const fs::path expaAberto = trabalho / "VXDAT90A.db.novo";
    // The run's start goes into the history on a thread of its own, beside the copy.
    const auto inicioRegistrado = [&] {
        store::Conexao db;
        if (db.abre(trabalho / "HISTORICO.db", store::Acesso::Leitura, store::Perfil::Bruto) !=
            store::sqlite::Ok)
            return false;
        store::Comando c(db, "SELECT count(*) FROM execucao");
        return c.passo() == store::sqlite::Linha && c.inteiro64(0) > 0;
    };
    const auto emCurso = [&] {
        return fs::exists(copiaDeC) && fs::exists(expaAberto) && inicioRegistrado();
    };
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!emCurso() && !run.terminou() && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // At once: the lines of A are read in a few tens of milliseconds.
    ASSERT_TRUE(emCurso()) << descreve(run.mata(SIGKILL));
    const Execucao morto = run.mata(SIGKILL);
    ASSERT_EQ(morto.sinal, SIGKILL)
        << "a validação terminou antes de ser morta: " << descreve(morto);
    ASSERT_TRUE(fs::exists(expaAberto)) << "EXPA não era gravado quando a validação morreu";

    quinzena.escreve(origem);
    const Execucao seguinte = cli(validar(destino));
    EXPECT_EQ(seguinte.status, 0) << descreve(seguinte);
    EXPECT_TRUE(contem(seguinte.saida, "VALIDAÇÃO APROVADA")) << descreve(seguinte);
    EXPECT_TRUE(contem(seguinte.saida, "NÃO HÁ ERROS NOS ARQUIVOS")) << descreve(seguinte);
    EXPECT_TRUE(fs::exists(arquivoZip()));
    EXPECT_EQ(registroDeParametros(), registroAntes);
    // The killed run, found in progress by the next one's start, is in the history as such.
    const Execucao historico = cli({"historico", "--formato", "csv"});
    EXPECT_TRUE(contem(historico.saida, ",aprovada,")) << descreve(historico);
    EXPECT_TRUE(contem(historico.saida, ",interrompida,")) << descreve(historico);
}

// The loads' file built apart cannot be written whole (the text files fit under the limit, the
// loads' file does not): the run fails at A with the write's own box, never leaving a part of the
// loads in place, and the next run is approved.
TEST_F(FalhasTest, RefusedWriteOfTheLoadsFailsTheRunAndLeavesNoPartOfThem) {
    const apoio::Quinzena grande = apoio::quinzenaAprovada(20000, 50);
    grande.escreve(origem);
    ASSERT_LT(fs::file_size(origem / grande.nomeA()), 1'500'000u);

    const Execucao recusada = validaRecusada(1'500'000);
    EXPECT_TRUE(contem(recusada.erros, "(VXDAT90A, ")) << descreve(recusada);
    EXPECT_TRUE(contem(recusada.erros, "Conversão de Arquivo A")) << descreve(recusada);
    confereRecusaSemSobras("VXDAT90A", "EXPA");
}

// The averages' file whose keys, written once its lines are in, would pass the limit (every other
// file, and its lines, fit under it): the run fails at C with the write's box and C's indexing
// box, leaves no part of the averages, and the next run is approved.
TEST_F(FalhasTest, RefusedWriteOfTheAveragesKeysShowsTheIndexingBox) {
    // Few loads a code for many codes: the averages' file is the largest the run writes.
    const Execucao exemplo = cli({"exemplo", "--destino", origem.string(), "--ano",
                                  apoio::Quinzena::ano, "--mes", apoio::Quinzena::mes, "--qz",
                                  apoio::Quinzena::qz, "--cargas", "12000", "--fundos", "3000"});
    ASSERT_EQ(exemplo.status, 0) << descreve(exemplo);
    const Execucao aprovada = cli(validar(destino));
    ASSERT_EQ(aprovada.status, 0) << descreve(aprovada);
    const auto inteiro = static_cast<rlim_t>(fs::file_size(trabalho / "VXDAT90C.db"));
    fs::remove_all(destino);
    fs::create_directory(destino);

    const Execucao recusada = validaRecusada(inteiro - 2 * 16384);
    EXPECT_TRUE(contem(recusada.erros, "(VXDAT90C, gravando lote: disk I/O error)"))
        << descreve(recusada);
    EXPECT_TRUE(contem(recusada.erros, "ERROS INDEXANDO C")) << descreve(recusada);
    confereRecusaSemSobras("VXDAT90C", "EXPC");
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
    // The archive with its digest file and its receipt, and nothing else.
    ASSERT_EQ(arquivosSob(destino), (std::vector<std::string>{"US11021.ZIP", "US11021.ZIP.sha256",
                                                              "US11021.recibo.txt"}));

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
