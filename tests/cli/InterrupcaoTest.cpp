// A validation run killed in the middle of each stage's bulk writing, and the data files read by
// another process while a run rewrites them: the next run is approved and the parameters are
// intact; a reader sees a whole content (empty, or every record) or a clear busy refusal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/PreparaValidacao.h"
#include "store/ArquivoDados.h"

namespace {

namespace fs = std::filesystem;
using apoio::descreve;
using apoio::Execucao;
using apoio::Quinzena;

// Kills its own process when the run reaches `etapa` (a step message of a stage) and, within it,
// `percentual` of its progress; at the message itself when `percentual` is negative. Other step
// messages (the image names each code) do not end the stage.
class InteracaoQueMata : public contexto::InteracaoSilenciosa {
  public:
    InteracaoQueMata(std::string etapa, double percentual)
        : etapa_(std::move(etapa)), percentual_(percentual) {}

    void mostraProcesso(std::string_view texto) override {
        static const std::string etapas[] = {"Importando Dados de A",
                                             "Importando Dados de B",
                                             "Importando Dados de C",
                                             "Processando Imagem de (C)",
                                             "Verifica Campos Obrigatórios em (A)",
                                             "Verificando Arquivo (C)",
                                             "Compactando dados, Aguarde..."};
        for (const std::string& e : etapas)
            if (texto == e) atual_ = e;
        if (atual_ == etapa_ && percentual_ < 0) raise(SIGKILL);
    }
    void mostraPercentual(double p) override {
        if (atual_ == etapa_ && percentual_ >= 0 && p >= percentual_) raise(SIGKILL);
    }

  private:
    std::string etapa_;
    double percentual_;
    std::string atual_;
};

class InterrupcaoTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria raiz;
    const fs::path trabalho = raiz / "trabalho";
    const fs::path origem = raiz / "origem";
    const fs::path destino = raiz / "destino";

    void SetUp() override {
        for (const fs::path& p : {trabalho, origem, destino})
            fs::create_directory(p);
        apoio::quinzenaAprovada(20000, 200).escreve(origem);
        const Execucao e = cli({"parametros", "--codigo", "US", "--unidade", "USINA TESTE",
                                "--cnpj", "11222333000181", "--validar-d", "N"});
        ASSERT_EQ(e.status, 0) << descreve(e);
        parametrosAntes = cli({"listar", "PAR"}).saida;
    }

    Execucao cli(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalho.string()});
        return apoio::executa(apoio::cli(std::move(argumentos)), raiz.caminho());
    }
    std::vector<std::string> validar() const {
        return {"validar",    "--ano",    Quinzena::ano,   "--mes",     Quinzena::mes,   "--qz",
                Quinzena::qz, "--origem", origem.string(), "--destino", destino.string()};
    }

    // The run of the working directory in a child process of this one, killed by its own
    // Interacao at the point given; the signal that ended it (0 when it ended by itself).
    int rodaEMata(const std::string& etapa, double percentual) const {
        const pid_t pid = fork();
        if (pid == 0) {
            InteracaoQueMata ui(etapa, percentual);
            contexto::Validacao v(trabalho, ui);
            v.ANO = 2021;
            v.MES = 10;
            v.QZ = 1;
            run::PreparaValidacao p(v, {1, 1, 2021});
            if (p.abre()) {
                p.PASTADADOS = origem.string();
                p.PASTADESTINODADOS = destino.string();
                p.valida();
            }
            _exit(0);
        }
        int estado = 0;
        waitpid(pid, &estado, 0);
        return WIFSIGNALED(estado) ? WTERMSIG(estado) : 0;
    }

    std::string parametrosAntes;
};

TEST_F(InterrupcaoTest, RunKilledInEachStagesBulkWriteLeavesTheNextRunApprovedAndTheParameters) {
    struct Ponto {
        const char* etapa;
        double percentual;
    };
    // Mid-way through the loads of A (EXPA and EXPB being written, C beside them), through the
    // suppliers of B, through the image (its keys of EXPA being built beside it), through the
    // error lines of the checks, and while the archive is being written.
    const Ponto pontos[] = {
        {"Importando Dados de A", 50},     {"Importando Dados de B", 50},
        {"Processando Imagem de (C)", 50}, {"Verifica Campos Obrigatórios em (A)", 50},
        {"Verificando Arquivo (C)", 50},   {"Compactando dados, Aguarde...", -1}};
    for (const Ponto& p : pontos) {
        SCOPED_TRACE(p.etapa);
        ASSERT_EQ(rodaEMata(p.etapa, p.percentual), SIGKILL) << "a validação não foi morta";

        const Execucao seguinte = cli(validar());
        EXPECT_EQ(seguinte.status, 0) << descreve(seguinte);
        EXPECT_NE(seguinte.saida.find("VALIDAÇÃO APROVADA"), std::string::npos)
            << descreve(seguinte);
        EXPECT_TRUE(fs::exists(destino / (std::string(Quinzena::periodo) + ".ZIP")));
        EXPECT_EQ(cli({"listar", "PAR"}).saida, parametrosAntes);
        // What a killed build of EXPA left apart is gone with the next one.
        EXPECT_FALSE(fs::exists(trabalho / "VXDAT90A.db.novo"));
        fs::remove(destino / (std::string(Quinzena::periodo) + ".ZIP"));
    }
}

// One look at data file R by a reader of its own, in one batch so that its count and its records
// come from one snapshot: the number of records it read, or -1 for a busy refusal. A count that
// differs from the file's own count, or any other failure, fails.
template <class R>
long long leTudo(const fs::path& pasta) {
    store::ArquivoDados<R> f(pasta);
    const int aberto = f.abre(store::modo::SoLeitura | store::modo::NegaNada);
    if (aberto == store::erro::ArquivoBloqueado) return -1;
    EXPECT_EQ(aberto, 0) << R::descritor.prefixo << ": " << f.status().texto;
    if (aberto != 0) return -2;
    if (f.stream() == store::erro::ArquivoBloqueado) return -1;
    const std::int64_t contados = f.registros();
    if (contados < 0 && f.status().codigo == store::erro::ArquivoBloqueado) return -1;
    long long lidos = 0;
    if (f.posiciona() == 0)
        while (f.proximo() == 0)
            ++lidos;
    if (f.status().codigo == store::erro::ArquivoBloqueado) return -1;
    EXPECT_EQ(f.status().codigo, store::erro::FimDosRegistros)
        << R::descritor.prefixo << ": " << f.status().texto;
    EXPECT_EQ(lidos, contados) << R::descritor.prefixo;
    return lidos;
}

TEST_F(InterrupcaoTest, ReaderInAnotherProcessSeesAWholeContentOrABusyRefusal) {
    const Execucao primeira = cli(validar());
    ASSERT_EQ(primeira.status, 0) << descreve(primeira);
    const long long cargas = leTudo<store::EXPA>(trabalho);
    const long long fornecedores = leTudo<store::EXPB>(trabalho);
    const long long medias = leTudo<store::EXPC>(trabalho);
    const long long imagem = leTudo<store::EXPCC>(trabalho);
    const long long erros = leTudo<store::ERR>(trabalho);
    ASSERT_EQ(cargas, 20000);

    std::vector<std::string> comando = validar();
    comando.insert(comando.begin(), {"--pasta-trabalho", trabalho.string()});
    apoio::Processo run(apoio::cli(comando), raiz.caminho());
    int leituras = 0;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!run.terminou() && std::chrono::steady_clock::now() < limite) {
        // Each file is empty (re-created) or whole; never part of its records.
        const long long a = leTudo<store::EXPA>(trabalho);
        EXPECT_TRUE(a == -1 || a == 0 || a == cargas) << "EXPA: " << a;
        const long long b = leTudo<store::EXPB>(trabalho);
        EXPECT_TRUE(b == -1 || b == 0 || b == fornecedores) << "EXPB: " << b;
        const long long c = leTudo<store::EXPC>(trabalho);
        EXPECT_TRUE(c == -1 || c == 0 || c == medias) << "EXPC: " << c;
        const long long cc = leTudo<store::EXPCC>(trabalho);
        EXPECT_TRUE(cc == -1 || cc == 0 || cc == imagem) << "EXPCC: " << cc;
        const long long e = leTudo<store::ERR>(trabalho);
        EXPECT_TRUE(e == -1 || e == 0 || e == erros) << "ERR: " << e;
        ++leituras;
        if (::testing::Test::HasFailure()) break;
    }
    const Execucao segunda = run.espera();
    EXPECT_EQ(segunda.status, 0) << descreve(segunda);
    EXPECT_GT(leituras, 1);
}

}  // namespace
