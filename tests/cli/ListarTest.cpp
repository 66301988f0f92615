// `listar` exporting a list window for a spreadsheet: CSV to the standard output or to a file,
// XLSX to a file, in the list's first order or a key's, the usage errors and failures; and the
// CSV as LibreOffice reads it under a Brazilian import, where it is installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apoio/LeitorXlsx.h"
#include "cli/ApoioCli.h"
#include "store/Registros.h"

namespace {

namespace fs = std::filesystem;
using apoio::CelulaXlsx;
using apoio::descreve;

// Gives each test a directory with two loads and the one supplier they refer to by code 101, which
// is where the name and the farm in the expected rows come from.
class Listar : public ::testing::Test {
  protected:
    apoio::PastaTemporaria pasta;

    void SetUp() override {
        store::EXPA a;
        a.NCERT = 128519;
        a.CODFUN = 101;
        a.DATAP1 = store::dataDe(5, 3, 2021);
        a.PESOLIQ = 12345;
        a.BRIX = 18.25;
        a.LINHA = 2;
        store::EXPA b = a;
        b.NCERT = 128520;
        b.LINHA = 1;
        ASSERT_EQ(apoio::gravaRegistros<store::EXPA>(pasta.caminho(), {a, b}), 0);
        // The name is stored in Latin-1, where \xC9 is É; the CSV must hold it in UTF-8.
        ASSERT_EQ(apoio::gravaRegistros<store::EXPB>(
                      pasta.caminho(),
                      {apoio::registroDeFornecedor(101, "01234567890", "JOS\xC9", "FAZENDA")}),
                  0);
    }

    // The program works in `pasta`, so a relative --saida such as a.csv lands there, where the
    // tests look for it.
    apoio::Execucao listar(const std::vector<std::string>& argumentos) const {
        std::vector<std::string> comando = {"listar"};
        comando.insert(comando.end(), argumentos.begin(), argumentos.end());
        return apoio::executaNoTrabalho(pasta, comando);
    }
};

// Starts with the UTF-8 byte order mark. The L that follows is not a hexadecimal digit, so it ends
// the \xBF escape and the literal needs no split there.
const std::string cabecalhoDeA =
    "\xEF\xBB\xBFLINHA;Nº de Cert.;Código;Nome do Fornecedor;Fundo Agrícola;"
    "Dados da Entrega da Cana - Placa;Dados da Entrega da Cana - Data;"
    "Dados da Entrega da Cana - Peso Liq.;Dados Tecnólogicos - Brix;Dados Tecnólogicos - L Sac;"
    "Dados Tecnólogicos - Temp;Dados Tecnólogicos - PBU;Dados Tecnólogicos - Clarif\r\n";
// Certificate and code are filled with zeros to 8 digits and written as ="..." so that a
// spreadsheet keeps the zeros. Numbers take a decimal comma (18.25 becomes 18,25), the date has no
// leading zeros, and the final semicolon precedes an empty last field.
const std::string cargaDaLinha2 =
    "2;=\"00128519\";=\"00000101\";JOSÉ;FAZENDA;;5/3/2021;12345;18,25;0,00;0;0,0;\r\n";
const std::string cargaDaLinha1 =
    "1;=\"00128520\";=\"00000101\";JOSÉ;FAZENDA;;5/3/2021;12345;18,25;0,00;0;0,0;\r\n";

TEST_F(Listar, CsvGoesToTheStandardOutputOrToItsFileInTheListsOrderOrTheKeys) {
    const apoio::Execucao porCertificado = listar({"EXPA", "--formato", "csv"});
    EXPECT_EQ(porCertificado.status, 0) << descreve(porCertificado);
    EXPECT_EQ(porCertificado.saida, cabecalhoDeA + cargaDaLinha2 + cargaDaLinha1);

    const apoio::Execucao porLinha = listar({"EXPA", "--formato", "csv", "--chave", "CS_LINHA"});
    EXPECT_EQ(porLinha.status, 0) << descreve(porLinha);
    EXPECT_EQ(porLinha.saida, cabecalhoDeA + cargaDaLinha1 + cargaDaLinha2);

    // With --saida nothing goes to the standard output, and the file must match byte for byte what
    // the first call printed there.
    const apoio::Execucao arquivo = listar({"EXPA", "--formato", "csv", "--saida", "a.csv"});
    EXPECT_EQ(arquivo.status, 0) << descreve(arquivo);
    EXPECT_EQ(arquivo.saida, "");
    EXPECT_EQ(apoio::leArquivo(pasta / "a.csv"), porCertificado.saida);
}

TEST_F(Listar, XlsxGoesToItsFile) {
    const apoio::Execucao e = listar({"EXPA", "--formato", "xlsx", "--saida", "a.xlsx"});
    EXPECT_EQ(e.status, 0) << descreve(e);
    EXPECT_EQ(e.saida, "");
    const std::vector<apoio::PlanilhaXlsx> planilhas = apoio::leXlsx(pasta / "a.xlsx");
    ASSERT_EQ(planilhas.size(), 1u);
    EXPECT_EQ(planilhas[0].nome, "VXDAT90A");
    // Two heading rows and the two loads. Rows and columns count from 0, so cell (2, 1) below is
    // the certificate of the first load.
    EXPECT_EQ(planilhas[0].linhas(), 4);
    const CelulaXlsx* certificado = planilhas[0].celula(2, 1);
    ASSERT_NE(certificado, nullptr);
    // A text and not a number, or the leading zeros would be lost.
    EXPECT_EQ(certificado->tipo, CelulaXlsx::Tipo::Texto);
    EXPECT_EQ(certificado->texto, "00128519");
}

TEST_F(Listar, WrongUsageExitsWith3AndAFailedWriteWith2) {
    struct Caso {
        std::vector<std::string> argumentos;
        int status;
        std::string mensagem;
    };
    const Caso casos[] = {
        {{"EXPA", "--formato", "xlsx"}, 3, "O formato xlsx exige --saida ARQUIVO.\n"},
        {{"EXPA", "--formato", "ods"}, 3, "Uso: validador-cli listar ARQUIVO"},
        {{"EXPA", "--saida", "a.txt"}, 3, "A opção --saida vale só para os formatos csv e xlsx.\n"},
        {{"EXPA", "--formato", "csv", "--chave", "NADA"}, 3, "Chave desconhecida de EXPA: NADA\n"},
        {{"XYZ", "--formato", "csv"}, 3, "Arquivo desconhecido: XYZ"},
        {{"EXPA", "--formato", "xlsx", "--saida", "nao-ha/a.xlsx"},
         2,
         "Erro: Não foi possível criar o arquivo nao-ha/a.xlsx: a pasta nao-ha não existe\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        const apoio::Execucao e = listar(c.argumentos);
        EXPECT_EQ(e.status, c.status) << descreve(e);
        EXPECT_EQ(e.saida, "");
        EXPECT_TRUE(apoio::contem(e.erros, c.mensagem)) << e.erros;
    }
    // A refused option must write no file, and a failed write must not create the missing folder.
    EXPECT_FALSE(fs::exists(pasta / "a.txt"));
    EXPECT_FALSE(fs::exists(pasta / "nao-ha"));
}

// Looks for an executable in the directories of PATH, in their order, and gives the first match,
// or nothing when PATH is unset or empty.
std::optional<fs::path> noPath(std::string_view programa) {
    const char* path = std::getenv("PATH");
    for (std::string_view resto = path ? path : ""; !resto.empty();) {
        // The last entry has no colon after it: find gives npos, which is cut to the length of
        // what remains.
        const std::size_t fim = std::min(resto.find(':'), resto.size());
        const fs::path candidato = fs::path(resto.substr(0, fim)) / programa;
        if (::access(candidato.c_str(), X_OK) == 0) return candidato;
        // Skips the entry and its colon, but never more than is left, which remove_prefix does not
        // allow. With "/a:/b" it drops 3 characters, then the remaining 2, and the loop ends.
        resto.remove_prefix(std::min(fim + 1, resto.size()));
    }
    return std::nullopt;
}

// LibreOffice's CSV import options: ";" between fields, '"' around texts, UTF-8, from line 1, no
// column formats, Portuguese (Brazil); with `avaliaFormulas` given, its 13th option ("evaluate
// formulas"), whose absence means true.
std::string filtroBrasileiro(std::optional<bool> avaliaFormulas) {
    std::string filtro = "CSV:59,34,76,1,,1046";
    // The options go by position, so the six between the language and the 13th have to be written
    // out to reach it.
    if (avaliaFormulas)
        filtro +=
            std::string(",false,true,false,false,false,-1,") + (*avaliaFormulas ? "true" : "false");
    return filtro;
}

TEST_F(Listar, CsvKeepsIdentifiersAsTextsAndNeverAFormulaUnderLibreOfficesBrazilianImport) {
    const std::optional<fs::path> soffice = noPath("soffice");
    // The conversion needs the real program, so without it the test is skipped rather than failed.
    if (!soffice) GTEST_SKIP() << "soffice (LibreOffice) não está instalado: conferência pulada";
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), apoio::fornecedoresComNomesPlantados()), 0);
    const apoio::Execucao e = listar({"EXPB", "--formato", "csv", "--saida", "b.csv"});
    ASSERT_EQ(e.status, 0) << descreve(e);

    struct Caso {
        const char* descricao;
        std::optional<bool> avaliaFormulas;
        // What a cell written as ="x" shows: x when the import evaluates formulas, the formula's
        // own text when it does not, never anything else.
        std::string (*textoFixo)(const std::string&);
    };
    // The first two cases expect the same, as leaving the option out means true. For -2 they show
    // -2, while the third shows ="-2".
    const Caso casos[] = {
        {"opções padrão", std::nullopt, [](const std::string& t) { return t; }},
        {"avaliar fórmulas", true, [](const std::string& t) { return t; }},
        {"sem avaliar fórmulas", false, [](const std::string& t) { return "=\"" + t + "\""; }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        // A profile of its own keeps each conversion apart from the user's settings and from an
        // instance already running, and a new output directory ensures that b.xlsx comes from this
        // case.
        const apoio::PastaTemporaria perfil, saida;
        // The limit of 300 seconds turns a hanging conversion into a failed status instead of a
        // test that never ends.
        const apoio::Execucao conversao = apoio::executa(
            {"timeout", "300", soffice->string(),
             "-env:UserInstallation=file://" + perfil.caminho().string(), "--headless",
             "--infilter=" + filtroBrasileiro(caso.avaliaFormulas), "--convert-to", "xlsx",
             "--outdir", saida.caminho().string(), (pasta / "b.csv").string()},
            pasta.caminho());
        ASSERT_EQ(conversao.status, 0) << descreve(conversao);
        const std::vector<apoio::PlanilhaXlsx> planilhas = apoio::leXlsx(saida / "b.xlsx");
        ASSERT_EQ(planilhas.size(), 1u);
        const apoio::PlanilhaXlsx& p = planilhas[0];
        struct Celula {
            int linha, coluna;
            std::string texto;
            bool fixo;  // written as ="x"
        };
        // Row 0 holds the headings. Besides the numeric identifiers, the fixed cells are texts
        // that begin with =, +, - or @, even after a space or a tab. The name with quotes and a
        // semicolon needs only ordinary CSV quoting, so it reads the same in all three cases.
        const Celula celulas[] = {
            {1, 1, "00000101", true}, {1, 2, "SEBASTIÃO \"TIÃO\"; PEREIRA", false},
            {1, 3, "=1+1", true},     {1, 4, "01234567890", true},
            {1, 6, "@SUM(A1)", true}, {2, 2, "-2", true},
            {2, 3, " =1+1", true},    {2, 4, "11222333000181", true},
            {2, 6, "+55", true},      {3, 2, "\t+1", true},
        };
        for (const Celula& c : celulas) {
            SCOPED_TRACE(c.texto);
            const CelulaXlsx* lida = p.celula(c.linha, c.coluna);
            ASSERT_NE(lida, nullptr);
            // The type matters as much as the content: -2 or +55 read as a number would have lost
            // the text that was written.
            EXPECT_EQ(lida->tipo, CelulaXlsx::Tipo::Texto);
            EXPECT_EQ(lida->texto, c.fixo ? caso.textoFixo(c.texto) : c.texto);
        }
        // The line numbers stay numbers.
        ASSERT_NE(p.celula(3, 0), nullptr);
        // Column 0 is the line number, written without the ="..." form, so it has to arrive as a
        // number.
        EXPECT_EQ(p.celula(3, 0)->tipo, CelulaXlsx::Tipo::Numero);
        EXPECT_EQ(p.celula(3, 0)->numero, 3);
        // A formula in a multi-line field is never evaluated: its own text stays.
        ASSERT_NE(p.celula(3, 3), nullptr);
        EXPECT_EQ(p.celula(3, 3)->tipo, CelulaXlsx::Tipo::Texto);
        EXPECT_EQ(p.celula(3, 3)->formula, "");
    }
}

}  // namespace
