// The example fortnight of `validador-cli exemplo`, judged by the validation run itself: approved
// and packed as written, the same bytes for the same seed, and with --com-erros each announced
// finding exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "import/Layouts.h"

namespace {

namespace fs = std::filesystem;

// One fortnight to generate and validate. `texto` repeats the numbers by hand and must agree with
// them: 07, fortnight 2, month 03 and year 21 give "0720321".
struct Periodo {
    int ano;
    int mes;
    int qz;
    int cargas;
    int fundos;
    int semente;
    const char* texto;  // the period text of the file names, for the mill code 07
};

// A working directory with the parameters of mill 07 (file D included), beside a source and a
// destination folder.
class ExemploTest : public ::testing::Test {
  protected:
    // Must stay declared before the two paths below, which are built from it as the members are
    // initialised in order.
    apoio::PastaTemporaria pasta;
    const fs::path trabalho = pasta / "trabalho";
    const fs::path destino = pasta / "destino";

    // The folders come first because the parameters are stored in `trabalho`. If an ASSERT fails
    // here, GoogleTest does not run the test body. `--validar-d S` is what brings file D into the
    // run and a fourth file into the archive.
    void SetUp() override {
        fs::create_directories(trabalho);
        fs::create_directories(destino);
        ASSERT_EQ(executa({"parametros", "--codigo", "07", "--unidade", "USINA EXEMPLO", "--cnpj",
                           "11222333000181", "--validar-d", "S"})
                      .status,
                  0);
    }

    // validador-cli run in the working directory.
    apoio::Execucao executa(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalho.string()});
        return apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
    }

    // `pastaSaida` need not exist: the tests pass new paths and leave their creation to the
    // program. `extra` is added as one last argument, so it suits a flag without a value; null
    // adds nothing.
    apoio::Execucao gera(const Periodo& p, const fs::path& pastaSaida,
                         const char* extra = nullptr) const {
        std::vector<std::string> args = {"exemplo",
                                         "--destino",
                                         pastaSaida.string(),
                                         "--ano",
                                         std::to_string(p.ano),
                                         "--mes",
                                         std::to_string(p.mes),
                                         "--qz",
                                         std::to_string(p.qz),
                                         "--cargas",
                                         std::to_string(p.cargas),
                                         "--fundos",
                                         std::to_string(p.fundos),
                                         "--semente",
                                         std::to_string(p.semente)};
        if (extra) args.emplace_back(extra);
        return executa(std::move(args));
    }

    // Takes only year, month and fortnight from `p`, enough to find the files that `gera` wrote
    // for the same period. The numbers of loads and funds must come out of the files themselves.
    apoio::Execucao valida(const Periodo& p, const fs::path& origem) const {
        return executa({"validar", "--ano", std::to_string(p.ano), "--mes", std::to_string(p.mes),
                        "--qz", std::to_string(p.qz), "--origem", origem.string(), "--destino",
                        destino.string()});
    }
};

// The order A, B, C, D matters: the layout test pairs these names by index with its table of line
// lengths.
std::vector<std::string> nomesDoPeriodo(const Periodo& p) {
    std::vector<std::string> nomes;
    for (const char* letra : {"A", "B", "C", "D"})
        nomes.push_back(std::string(p.texto) + letra + ".TXT");
    return nomes;
}

// The lines of a text file without their CR LF ends; false when a line lacks one.
bool linhasCRLF(const std::string& texto, std::vector<std::string>* linhas) {
    // For "ab\r\ncd\r\n" the ends are found at 2 and 6, giving "ab" and "cd", and the loop stops
    // at 8, the size of the text. An empty text returns true with no lines, so callers check for
    // that themselves. On false, the lines found so far stay in `linhas`.
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        const std::size_t fim = texto.find("\r\n", inicio);
        if (fim == std::string::npos) return false;
        linhas->push_back(texto.substr(inicio, fim - inicio));
        inicio = fim + 2;
    }
    return true;
}

// Fortnight 2 of a 31-day month; fortnight 1 of January, whose day before is in the year before;
// the shortest fortnight (13 days of a February) with one load per fund.
const Periodo periodos[] = {
    {2021, 3, 2, 300, 12, 1, "0720321"},
    {2024, 1, 1, 120, 25, 77, "0710124"},
    {2023, 2, 2, 11, 11, 9, "0720223"},
};

TEST_F(ExemploTest, GeneratedPeriodIsApprovedAndPackedByteForByte) {
    for (const Periodo& p : periodos) {
        SCOPED_TRACE(p.texto);
        // Each period gets its own source folder, while the archives share `destino` and are kept
        // apart by their names.
        const fs::path origem = pasta / p.texto;
        ASSERT_EQ(gera(p, origem).status, 0);

        const apoio::Execucao s = valida(p, origem);
        EXPECT_EQ(s.status, 0) << s.saida;
        EXPECT_NE(s.saida.find("VALIDAÇÃO APROVADA"), std::string::npos) << s.saida;
        const std::string cargas = std::to_string(p.cargas);
        // The count is right-aligned in ten places: 300 gets seven spaces before it and 11 gets
        // eight.
        EXPECT_NE(s.saida.find("CARGA FORNECIDA.........." + std::string(10 - cargas.size(), ' ') +
                               cargas),
                  std::string::npos)
            << s.saida;

        const auto zip = apoio::conteudoDoZip(destino / (std::string(p.texto) + ".ZIP"));
        ASSERT_EQ(zip.size(), 4u);
        for (const std::string& nome : nomesDoPeriodo(p)) {
            SCOPED_TRACE(nome);
            // Fatal, so that `at` below is not reached for a missing name, where it would throw.
            ASSERT_EQ(zip.count(nome), 1u);
            EXPECT_EQ(zip.at(nome), apoio::leArquivo(origem / nome));
        }
    }
}

TEST_F(ExemploTest, EveryLineHasTheFullLayoutAndTheSeedFixesTheBytes) {
    const Periodo p = periodos[0];
    // Planted errors are included on purpose: they too must keep the line length and depend on
    // nothing but the seed.
    ASSERT_EQ(gera(p, pasta / "um", "--com-erros").status, 0);
    ASSERT_EQ(gera(p, pasta / "dois", "--com-erros").status, 0);
    Periodo outraSemente = p;
    outraSemente.semente = 2;
    ASSERT_EQ(gera(outraSemente, pasta / "outra", "--com-erros").status, 0);

    // Lengths without the CR LF, which `linhasCRLF` has already removed from the lines measured
    // against them.
    const std::size_t tamanhos[] = {import::TXA::tamanho, import::TXB::tamanho,
                                    import::TXC::tamanho, import::TXD::tamanho};
    const std::vector<std::string> nomes = nomesDoPeriodo(p);
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        SCOPED_TRACE(nomes[i]);
        const std::string texto = apoio::leArquivo(pasta / "um" / nomes[i]);
        EXPECT_EQ(texto, apoio::leArquivo(pasta / "dois" / nomes[i]));
        // Another seed has to change each of the four files, not just the loads.
        EXPECT_NE(texto, apoio::leArquivo(pasta / "outra" / nomes[i]));
        std::vector<std::string> linhas;
        ASSERT_TRUE(linhasCRLF(texto, &linhas));
        // Without this an empty file would pass, since the loop below would have no line to
        // measure.
        ASSERT_FALSE(linhas.empty());
        for (const std::string& linha : linhas)
            ASSERT_EQ(linha.size(), tamanhos[i]) << linha;
    }
    // Nothing but the four files is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta / "um"), fs::directory_iterator()), 4);
}

TEST_F(ExemploTest, PlantedErrorsGiveEachAnnouncedFindingOnce) {
    struct Achado {
        const char* texto;  // part of the error line
        int vezes;
    };
    // Leaving out the two narrower CPF/CNPJ rows, which count lines already in the row of 4, the
    // numbers add up to 18: six before that row, the 4, and eight after them. A change to the
    // planted errors must keep this table and both totals below in step.
    const Achado achados[] = {
        {"=Certif. de pesagem inválido 00000000", 1},
        {"=Data inválida ", 1},
        {"=Peso inválido      0", 1},
        {"=Clarificante inválido X", 1},
        {"=Nome Fornecedor inválido", 1},
        {"=Nome Fundo inválido", 1},
        {"=CPF/CNPJ inválido ", 4},                // B4 to B7 share the text:
        {"=CPF/CNPJ inválido 00000000000000", 2},  // B4 (value 0) and B7 (14 equal digits)
        {"=CPF/CNPJ inválido 11111111111", 1},     // B6; the fourth is B5
        {"=UF inválido", 1},
        {"=Município Inválido", 1},
        {"=Tipo de Fornecedor inválido 5", 1},
        {"=AFC (S/N) inválido s", 1},
        {" Sem Média Quinzenal", 1},
        {"Ton Fornecida diverge C:", 1},
        {"CANA DE FORNECEDOR (Ton) => Balança (A):", 1},
        {"QUANTIDADE DE FORNECEDORES => Balança (A):", 1},
    };
    for (const Periodo& p : periodos) {
        SCOPED_TRACE(p.texto);
        const fs::path origem = pasta / p.texto;
        ASSERT_EQ(gera(p, origem, "--com-erros").status, 0);
        const apoio::Execucao s = valida(p, origem);
        EXPECT_EQ(s.status, 1);
        EXPECT_NE(s.saida.find("Foram Dectectadas:\n      18 Diferenças!"), std::string::npos)
            << s.saida;
        // A run with findings must not pack anything, even though all four source files are there.
        EXPECT_FALSE(fs::exists(destino / (std::string(p.texto) + ".ZIP")));

        // Lists the findings of the validation just made. The periods share one working directory,
        // so each run must replace the findings of the one before, or the count of lines would
        // grow.
        const apoio::Execucao erros = executa({"erros"});
        ASSERT_EQ(erros.status, 0);
        std::vector<std::string> linhas;
        std::istringstream e(erros.saida);
        for (std::string l; std::getline(e, l);)
            linhas.push_back(l);
        EXPECT_EQ(linhas.size(), 19u) << erros.saida;  // the header and 18 findings
        for (const Achado& a : achados) {
            SCOPED_TRACE(a.texto);
            // Counts the lines that contain the text, each at most once, as the comparison adds 0
            // or 1. The exact match below therefore catches a finding reported twice as well as
            // one that is missing.
            int vezes = 0;
            for (const std::string& l : linhas)
                vezes += l.find(a.texto) != std::string::npos;
            EXPECT_EQ(vezes, a.vezes) << erros.saida;
        }
    }
}

}  // namespace
