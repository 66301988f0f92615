// The reports on the command line: their text over small data files, the PDF where the build has
// one, and the exit statuses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"

namespace {

// The arguments are taken by value because the folder option goes in ahead of the subcommand; the
// caller's own vector stays as it was. Every run of this suite names its temporary folder this
// way, so the reports read only the data files a test has put there.
apoio::Execucao executa(const apoio::PastaTemporaria& pasta, std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.caminho().string()});
    return apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
}

// An ASSERT needs a function returning void, and its failure leaves only this helper: the calling
// test still goes on to run the program, so a failed write shows up first here and then in the
// test's own checks.
template <class R>
void grava(const std::filesystem::path& pasta, const std::vector<R>& registros) {
    ASSERT_EQ(apoio::gravaRegistros(pasta, registros), 0);
}

const auto erro = &apoio::registroDeErro;
const auto fornecedor = &apoio::registroDeFornecedor;

// The weight comes in units of the third decimal: 1234567 is stored as 1234.567 and printed as
// "1.234,567". The date is the same for every record, and it is the one the supplier list shows
// beside its title.
store::EXPC media(store::Long codigo, char tipo, std::int64_t gramas, store::Long cargas) {
    store::EXPC c;
    c.CODFUN = codigo;
    c.TIPO = std::string_view(&tipo, 1);
    c.DATA = store::dataDe(31, 10, 2021);
    c.TONFOR = store::Decimal<15, 3>::deUnidades(gramas);
    c.CARFOR = cargas;
    return c;
}

// The name is stored in Latin-1 with two leading spaces, and both matter to the expected texts:
// the error list shows it in UTF-8, without those spaces and cut after 19 characters ("USINA SÃO
// JOSÉ DO R"), while the PDF's title holds it whole.
void gravaParametros(const std::filesystem::path& pasta) {
    store::PAR p;
    p.CODUSI = std::string_view("01");
    p.NOMEUSINA = std::string_view("  USINA S\xc3O JOS\xc9 DO RIO");
    grava<store::PAR>(pasta, {p});
}

// Today in local time as dd/mm/yyyy. The months of std::tm count from 0 and its years from 1900,
// so a tm_mon of 9 and a tm_year of 121 give 10/2021.
std::string hoje() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    char texto[40];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900);
    return texto;
}

// The error list's text with `data` as the report date.
std::string textoDosErros(const std::string& rotulo, const std::string& data,
                          const std::string& detalhes, const std::string& contato) {
    // `detalhes` must bring its own line ends, one for each line, whereas `contato` gets its line
    // end here. The page number is fixed at 1, so only lists that fit on one page can be compared.
    return rotulo + "\tData :\t" + data + "\nListagem dos Erros do Validador\tPág.:\t1\n" +
           "Num\tDESCRIÇÃO\n" + detalhes + contato + "\n";
}

// The report date is the day the program ran: either side of a midnight passing during the run.
void confereErros(const apoio::PastaTemporaria& pasta, const std::vector<std::string>& argumentos,
                  const std::string& rotulo, const std::string& detalhes,
                  const std::string& contato) {
    const std::string antes = hoje();
    const apoio::Execucao e = executa(pasta, argumentos);
    const std::string depois = hoje();
    EXPECT_EQ(e.status, 0) << e.erros;
    EXPECT_EQ(e.erros, "");
    // The first comparison is a plain condition, so that a date differing only because midnight
    // passed is no failure. On a run within one day both dates are equal, and a wrong text then
    // fails in the second comparison, which prints both sides.
    if (e.saida != textoDosErros(rotulo, antes, detalhes, contato)) {
        EXPECT_EQ(e.saida, textoDosErros(rotulo, depois, detalhes, contato));
    }
}

// The contact line expected whenever Zentra.INI is absent or has no contact entry.
const std::string contatoPadrao = "Validador CONSECANA";

}  // namespace

TEST(Relatorio, ErrorListAsTextNamesTheMillFromTheParameters) {
    apoio::PastaTemporaria pasta;
    gravaParametros(pasta.caminho());
    // Stored out of order, since the list must come out by number: 7 before 1,234. The blanks test
    // the trimming: trailing ones are dropped, while those leading the text or inside it stay.
    grava<store::ERR>(pasta.caminho(), {erro(1234, "(A):L-00012 =Peso inv\xe1lido      0   "),
                                        erro(7, "  recuado")});
    const std::string detalhes = "7\t  recuado\n1,234\t(A):L-00012 =Peso inválido      0\n";
    // Text is what the command writes when no format is asked for, so both forms must give the
    // same output. The number of arguments, 3 or 2, tells them apart in a failure message.
    for (const auto& argumentos : std::vector<std::vector<std::string>>{
             {"relatorio", "erros", "--texto"}, {"relatorio", "erros"}}) {
        SCOPED_TRACE(argumentos.size());
        confereErros(pasta, argumentos, "USINA SÃO JOSÉ DO R", detalhes, contatoPadrao);
    }
}

TEST(Relatorio, ErrorListWithoutRunOrParametersStillPrintsItsPage) {
    // A null `ini` means that no Zentra.INI is written at all, which is a different case from a
    // file that lacks the contact.
    struct Caso {
        const char* nome;
        bool parametros;
        const char* ini;
        std::string rotulo, contato;
    };
    // The label depends on the parameters alone and the contact on Zentra.INI alone. In the third
    // case the blanks around the value are dropped, so " Fone (19) 1234-5678 " prints without
    // them.
    const std::vector<Caso> casos = {
        {"pasta vazia", false, nullptr, "", contatoPadrao},
        {"só parâmetros", true, nullptr, "USINA SÃO JOSÉ DO R", contatoPadrao},
        {"contato do Zentra.INI", false,
         "[LISTERROS:COMPLETO]\r\nContato= Fone (19) 1234-5678 \r\n", "", "Fone (19) 1234-5678"},
        {"Zentra.INI sem o contato", false, "[Pastas]\r\nOrigem=x\r\n", "", contatoPadrao},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::PastaTemporaria pasta;
        if (c.parametros) gravaParametros(pasta.caminho());
        if (c.ini) apoio::escreveArquivo(pasta.caminho() / "Zentra.INI", c.ini);
        confereErros(pasta, {"relatorio", "erros", "--texto"}, c.rotulo, "Nenhum erro na lista.\n",
                     c.contato);
        // A report must not create the data files it fails to find. The store object is built here
        // just to learn the file's path and is never opened.
        EXPECT_FALSE(
            std::filesystem::exists(store::ArquivoDados<store::ERR>(pasta.caminho()).caminho()));
        EXPECT_EQ(
            std::filesystem::exists(store::ArquivoDados<store::PAR>(pasta.caminho()).caminho()),
            c.parametros);
    }
}

TEST(Relatorio, SupplierListAsTextGroupsBySupplierWithTotals) {
    apoio::PastaTemporaria pasta;
    // The funds are stored as 2, 1, 3 and must be listed by code within each supplier, so ANA's
    // fund 1 comes before her fund 2.
    grava<store::EXPB>(pasta.caminho(), {fornecedor(2, "11111111111", "ANA", "FAZENDA B"),
                                         fornecedor(1, "11111111111", "ANA", "FAZENDA A"),
                                         fornecedor(3, "22222222222", "BETO", "S\xcdTIO C")});
    // Fund 1 also has a record of type '1', with 99 loads. The list must leave it out: the
    // expected line for that fund shows just the 10 loads of its type '2' record.
    grava<store::EXPC>(pasta.caminho(), {media(3, '2', 1234567, 1200), media(1, '2', 100000, 10),
                                         media(1, '1', 999000, 99), media(2, '2', 50500, 5)});
    const apoio::Execucao e = executa(pasta, {"relatorio", "fornecedores", "--texto"});
    EXPECT_EQ(e.status, 0) << e.erros;
    EXPECT_EQ(e.erros, "");
    // ANA's 2 funds add up to 10 + 5 = 15 loads and 100,000 + 50,500 = 150,500. With BETO's 1.200
    // and 1.234,567 the grand total is 3 funds, 1.215 loads and 1.385,067. Here the dot separates
    // thousands, unlike the "1,234" of the error list.
    EXPECT_EQ(e.saida,
              "LISTAGEM DOS FORNECEDORES\t31/10/2021\n"
              "Page 1\n"
              "CNPJ\tFORNECEDOR\tFundo Agrícola\tCARGAS\tCANAS TON\n"
              "00000001\tFAZENDA A\t10\t100,000\n"
              "00000002\tFAZENDA B\t5\t50,500\n"
              "11111111111\tANA\t2\t15\t150,500\n"
              "00000003\tSÍTIO C\t1.200\t1.234,567\n"
              "22222222222\tBETO\t1\t1.200\t1.234,567\n"
              "TOTAL GERAL\t3\t1.215\t1.385,067\n");
}

TEST(Relatorio, ExitStatuses) {
    struct Caso {
        std::vector<std::string> argumentos;
        int status;
    };
    // Status 3 is for a command line that cannot be understood, and a missing value for --pdf
    // counts the same as an empty one. Both reports end with 0 on a folder without data files,
    // because having nothing to list is no error.
    const std::vector<Caso> casos = {
        {{"relatorio"}, 3},
        {{"relatorio", "listagem"}, 3},
        {{"relatorio", "erros", "fornecedores"}, 3},
        {{"relatorio", "erros", "--pdf"}, 3},
        {{"relatorio", "erros", "--pdf", ""}, 3},
        {{"relatorio", "erros", "--formato", "csv"}, 3},
        {{"relatorio", "--help"}, 0},
        {{"relatorio", "erros", "--texto"}, 0},
        {{"relatorio", "fornecedores"}, 0},
    };
    apoio::PastaTemporaria pasta;
    for (const Caso& c : casos) {
        std::string nome;
        for (const std::string& a : c.argumentos)
            nome += a + " ";
        SCOPED_TRACE(nome);
        const apoio::Execucao e = executa(pasta, c.argumentos);
        EXPECT_EQ(e.status, c.status) << e.erros;
        // A usage error must also show the usage on the error output, wherever it stands among the
        // other messages.
        if (c.status == 3) {
            EXPECT_NE(e.erros.find("Uso: validador-cli relatorio"), std::string::npos);
        }
    }
    const apoio::Execucao ajuda = executa(pasta, {"relatorio", "--help"});
    // Help that was asked for goes to the standard output instead. Comparing rfind from position 0
    // with 0 tests that the text begins this way.
    EXPECT_EQ(ajuda.saida.rfind("Uso: validador-cli relatorio erros|fornecedores", 0), 0u);
}

TEST(Relatorio, UnreadableDataFilesExitWith2AndTheStorageMessage) {
    struct Caso {
        const char* relatorio;
        std::filesystem::path (*arquivo)(const std::filesystem::path&);
    };
    const std::vector<Caso> casos = {
        {"erros",
         [](const std::filesystem::path& p) {
             return store::ArquivoDados<store::ERR>(p).caminho();
         }},
        {"erros",
         [](const std::filesystem::path& p) {
             // The error list takes the mill's name from the parameters, so a damaged parameter
             // file must stop it even when there is no error file.
             return store::ArquivoDados<store::PAR>(p).caminho();
         }},
        {"fornecedores",
         [](const std::filesystem::path& p) {
             return store::ArquivoDados<store::EXPC>(p).caminho();
         }},
    };
    for (const Caso& c : casos) {
        apoio::PastaTemporaria pasta;
        const std::filesystem::path arquivo = c.arquivo(pasta.caminho());
        SCOPED_TRACE(arquivo.filename().string());
        // The file exists but its 4096 bytes are no data file. A missing file would not do here,
        // since the reports accept that and end with 0.
        apoio::escreveArquivo(arquivo, std::string(4096, 'x'));
        const apoio::Execucao e = executa(pasta, {"relatorio", c.relatorio, "--texto"});
        EXPECT_EQ(e.status, 2);
        // The failure must come before anything is printed, so that no partial page is taken for a
        // report.
        EXPECT_EQ(e.saida, "");
        EXPECT_EQ(e.erros.rfind("Erro: ", 0), 0u) << e.erros;
    }
}

#ifdef VALIDADOR_PDF
TEST(Relatorio, PdfHoldsThePagesText) {
    if (apoio::executa({"pdftotext", "-v"}, std::filesystem::current_path()).status == 127)
        GTEST_SKIP() << "sem pdftotext";
    apoio::PastaTemporaria pasta;
    grava<store::EXPB>(pasta.caminho(), {fornecedor(1, "11111111111", "ANA", "FAZENDA A")});
    grava<store::EXPC>(pasta.caminho(), {media(1, '2', 100000, 10)});
    grava<store::ERR>(pasta.caminho(), {erro(1234, "(A):L-00012 =Peso inv\xe1lido")});
    gravaParametros(pasta.caminho());
    struct Caso {
        const char* relatorio;
        std::vector<std::string> trechos;
        std::string titulo;  // of the document, in its metadata
    };
    // Each excerpt is looked for on its own, so neither their order nor their columns are checked.
    // The titles hold the mill's full name, which the error list's label cuts.
    const std::vector<Caso> casos = {
        {"erros",
         {"Listagem dos Erros do Validador", "Pág.: 1", "DESCRIÇÃO", "1,234",
          "(A):L-00012 =Peso inválido", contatoPadrao},
         "Lista de Erros - USINA SÃO JOSÉ DO RIO"},
        {"fornecedores",
         {"LISTAGEM DOS FORNECEDORES", "31/10/2021", "Fundo Agrícola", "FAZENDA A", "100,000",
          "TOTAL GERAL"},
         "Listagem dos Fornecedores - USINA SÃO JOSÉ DO RIO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio);
        const std::filesystem::path pdf = pasta.caminho() / (std::string(c.relatorio) + ".pdf");
        const apoio::Execucao e = executa(pasta, {"relatorio", c.relatorio, "--pdf", pdf.string()});
        ASSERT_EQ(e.status, 0) << e.erros;
        EXPECT_EQ(e.saida, "");
        // The "-" sends the extracted text to the standard output, and -layout keeps the cells of
        // a row on one line, which excerpts such as "Pág.: 1" need.
        const apoio::Execucao texto =
            apoio::executa({"pdftotext", "-layout", pdf.string(), "-"}, pasta.caminho());
        ASSERT_EQ(texto.status, 0) << texto.erros;
        for (const std::string& trecho : c.trechos)
            EXPECT_NE(texto.saida.find(trecho), std::string::npos) << trecho << "\n" << texto.saida;
        const apoio::Execucao info = apoio::executa({"pdfinfo", pdf.string()}, pasta.caminho());
        ASSERT_EQ(info.status, 0) << info.erros;
        // The blanks after "Title:" are pdfinfo's own padding and part of the match. The line end
        // makes sure that nothing follows the expected title.
        EXPECT_NE(info.saida.find("Title:           " + c.titulo + "\n"), std::string::npos)
            << info.saida;
    }
    // Text and PDF at once; a PDF that cannot be written fails the run.
    const apoio::Execucao ambos = executa(
        pasta, {"relatorio", "erros", "--texto", "--pdf", (pasta.caminho() / "e.pdf").string()});
    EXPECT_EQ(ambos.status, 0) << ambos.erros;
    EXPECT_NE(ambos.saida.find("1,234\t(A):L-00012 =Peso inválido\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(pasta.caminho() / "e.pdf"));
    // The folder "nada" is never created, so the PDF has nowhere to go. That is status 2, as for
    // unreadable data, and not the 3 of a wrong command line.
    const apoio::Execucao semPasta = executa(
        pasta, {"relatorio", "erros", "--pdf", (pasta.caminho() / "nada" / "e.pdf").string()});
    EXPECT_EQ(semPasta.status, 2);
    EXPECT_NE(semPasta.erros.find("Erro: "), std::string::npos);
}
#else
// Without PDF support the option is still recognised, but it is refused as a usage error with a
// message of its own, and no file is left behind.
TEST(Relatorio, PdfIsUnavailableInThisBuild) {
    apoio::PastaTemporaria pasta;
    const apoio::Execucao e = executa(pasta, {"relatorio", "erros", "--pdf", "e.pdf"});
    EXPECT_EQ(e.status, 3);
    EXPECT_NE(e.erros.find("PDF não está disponível"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "e.pdf"));
}
#endif
