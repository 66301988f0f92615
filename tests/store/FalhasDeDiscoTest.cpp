// The data files on a disk that refuses them: a full disk, whose failures must say so and never
// leave a part of a file read as the whole, and a read-only one, which must still be read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "store/ArquivoDados.h"
#include "store/Consulta.h"

using namespace store;

namespace {

using apoio::contem;

std::vector<ERR> linhas(int n) {
    std::vector<ERR> r;
    for (int i = 1; i <= n; ++i)
        r.push_back(apoio::registroDeErro(i, "(A):L-" + std::to_string(i) + " =Peso inválido"));
    return r;
}

// The records a reader of its own finds in the error file: -1 when it cannot open it.
std::int64_t registrosLidos(const std::filesystem::path& pasta, int* codigo) {
    ArquivoDados<ERR> leitor(pasta);
    *codigo = leitor.abre(modo::SoLeitura | modo::NegaNada);
    return *codigo == 0 ? leitor.registros() : -1;
}

// The list windows' view of the error file: its code when it opens.
int codigoDaConsulta(const std::filesystem::path& pasta) {
    DefinicaoConsulta d;
    d.principal = &detalhe::esquemaDe<ERR>();
    d.colunas = {"R.NUMERO", "R.TIPODEERRO"};
    Consulta c(pasta, d);
    return c.abre();
}

// While its writer holds the mark, readers read the file's committed content as ever (an empty
// list, then the whole one); once the writer lets it go without completing the file, they are
// refused, the list windows' view as well.
TEST(ArquivoIncompleto, MarkHeldLetsReadersReadAndLetGoRefusesThem) {
    for (const bool completa : {true, false}) {
        SCOPED_TRACE(completa ? "completa" : "abandonada");
        apoio::PastaTemporaria pasta;
        ArquivoDados<ERR> err(pasta.caminho());
        ASSERT_EQ(err.cria(), 0);
        ASSERT_EQ(err.marcaIncompleto(), 0) << err.status().texto;
        ASSERT_EQ(err.abre(), 0) << "o gravador abre o arquivo que marcou";
        ASSERT_EQ(err.stream(), 0);
        const std::vector<ERR> registros = linhas(3);
        std::size_t gravados = 0;
        ASSERT_EQ(err.anexaVarios(registros.data(), registros.size(), &gravados), 0);
        int codigo = 0;
        EXPECT_EQ(registrosLidos(pasta.caminho(), &codigo), 0) << codigo;
        ASSERT_EQ(err.fecha(), 0);
        EXPECT_EQ(registrosLidos(pasta.caminho(), &codigo), 3) << codigo;
        if (completa) {
            ASSERT_EQ(err.desmarcaIncompleto(), 0);
        } else {
            err.soltaMarca();
        }
        EXPECT_FALSE(err.marcado());
        EXPECT_EQ(registrosLidos(pasta.caminho(), &codigo), completa ? 3 : -1);
        EXPECT_EQ(codigo, completa ? 0 : erro::ArquivoIncompleto);
        if (!completa) {
            EXPECT_EQ(ultimoStatus().texto,
                      "Arquivo incompleto: a sua gravação não terminou (VXDATERR)");
        }
        EXPECT_EQ(codigoDaConsulta(pasta.caminho()), completa ? 0 : erro::ArquivoIncompleto);
    }
}

// A writer killed with the mark held: the system lets it go, and the file stays refused, also once
// removed for the room it took, until it is made anew, whichever way.
TEST(ArquivoIncompleto, MarkOfAKilledWriterRefusesReadersUntilTheFileIsMadeAnew) {
    for (const bool recria : {false, true}) {
        SCOPED_TRACE(recria ? "recria" : "cria");
        apoio::PastaTemporaria pasta;
        ArquivoDados<ERR> err(pasta.caminho());
        ASSERT_EQ(err.cria(), 0);
        const pid_t filho = fork();
        ASSERT_GE(filho, 0);
        if (filho == 0) {
            ArquivoDados<ERR> gravador(pasta.caminho());
            if (gravador.marcaIncompleto() == 0) raise(SIGKILL);
            _exit(1);
        }
        int estado = 0;
        waitpid(filho, &estado, 0);
        ASSERT_TRUE(WIFSIGNALED(estado));
        int codigo = 0;
        EXPECT_EQ(registrosLidos(pasta.caminho(), &codigo), -1);
        EXPECT_EQ(codigo, erro::ArquivoIncompleto);
        ASSERT_EQ(err.remove(), 0);
        EXPECT_EQ(registrosLidos(pasta.caminho(), &codigo), -1);
        EXPECT_EQ(codigo, erro::ArquivoIncompleto);
        ASSERT_EQ(recria ? err.recria() : err.cria(), 0) << err.status().texto;
        EXPECT_EQ(registrosLidos(pasta.caminho(), &codigo), 0) << codigo;
    }
}

// A failure inside a transaction, which the engine then rolls back: the rollback's own outcome
// ("not an error", "cannot rollback - no transaction is active") is never given as the cause.
TEST(FalhaDeGravacao, FailureInsideATransactionGivesItsCauseAndNotTheRollbacks) {
    const apoio::DiscoPequeno disco(4 << 20);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    ArquivoDados<EXPA> a(disco.caminho());
    ASSERT_EQ(a.cria(), 0);
    // Not denying others the right to write: each operation is a transaction of its own.
    ASSERT_EQ(a.abre(modo::LeituraEscrita | modo::NegaNada), 0);
    std::vector<EXPA> cargas(5000);
    for (std::size_t i = 0; i < cargas.size(); ++i)
        cargas[i].NCERT = cargas[i].LINHA = static_cast<Long>(i + 1);
    std::size_t gravadas = 0;
    ASSERT_EQ(a.anexaVarios(cargas.data(), cargas.size(), &gravadas), 0);
    disco.enche();
    struct Caso {
        const char* nome;
        std::function<int()> operacao;
    };
    const Caso casos[] = {
        {"constroi", [&] { return a.constroi(); }},
        {"cria",
         [&] {
             a.fecha();
             return a.cria();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.operacao(), erro::DiscoCheio);
        const std::string& texto = ultimoStatus().texto;
        EXPECT_TRUE(contem(texto, "(VXDAT90A, ")) << texto;
        EXPECT_TRUE(contem(texto, "não há espaço no disco da pasta")) << texto;
        EXPECT_FALSE(contem(texto, "not an error")) << texto;
        EXPECT_FALSE(contem(texto, "cannot rollback")) << texto;
    }
}

// A working directory on a disk mounted read-only: a file last closed by its writer (no side
// files of its log left) and one whose log stays beside it are both read, by the engine and by
// the list windows' view; what writes says that the folder is read-only.
TEST(PastaSomenteLeitura, FilesAreReadAndWritesSayTheFolderIsReadOnly) {
    const apoio::DiscoPequeno disco(4 << 20);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    {
        ArquivoDados<PAR> par(disco.caminho());
        ASSERT_EQ(par.cria(), 0);
        ASSERT_EQ(par.abre(), 0);
        par.reg.CODUSI = "07";
        ASSERT_EQ(par.adiciona(), 0);
        ASSERT_EQ(par.fecha(), 0);
    }
    ASSERT_EQ(apoio::gravaRegistros(disco.caminho(), linhas(4)), 0);
    ASSERT_FALSE(std::filesystem::exists(disco / "VXDAT900.db-wal"));
    ASSERT_TRUE(std::filesystem::exists(disco / "VXDATERR.db-wal"));
    ASSERT_TRUE(disco.somenteLeitura(true));

    ArquivoDados<PAR> par(disco.caminho());
    ASSERT_EQ(par.abre(modo::SoLeitura | modo::NegaNada), 0) << par.status().texto;
    EXPECT_EQ(par.registros(), 1);
    ASSERT_EQ(par.fecha(), 0);
    int codigo = 0;
    EXPECT_EQ(registrosLidos(disco.caminho(), &codigo), 4) << ultimoStatus().texto;
    EXPECT_EQ(codigoDaConsulta(disco.caminho()), 0) << ultimoStatus().texto;

    const std::string somenteLeitura =
        "a pasta " + disco.caminho().string() + " é somente para leitura";
    EXPECT_EQ(par.abre(), erro::AcessoNegado);
    EXPECT_TRUE(contem(par.status().texto, somenteLeitura)) << par.status().texto;
    ArquivoDados<EXPB> b(disco.caminho());
    EXPECT_EQ(b.cria(), erro::AcessoNegado);
    EXPECT_TRUE(contem(b.status().texto, somenteLeitura)) << b.status().texto;
    ASSERT_TRUE(disco.somenteLeitura(false));
}

}  // namespace
