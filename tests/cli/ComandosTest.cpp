// The command line's contract: exit statuses, messages and outputs of each command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"

namespace {

// validador-cli with `argumentos` in working directory `pasta`.
apoio::Execucao executa(const apoio::PastaTemporaria& pasta, std::vector<std::string> argumentos) {
    // The folder option goes before the command, so a case without arguments still names a folder
    // and fails for want of a command. The program also runs from that folder, which is where
    // relative paths such as "nada" and "d" are resolved.
    argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.caminho().string()});
    return apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
}

// Status 3 is kept for a command line that cannot be understood: no command or an unknown one, a
// value out of range, a required option left out, or an option without its value. The tests below
// expect 2 for a well-formed request that is refused, and 1 for a negative answer such as an
// invalid number.
TEST(Comandos, WrongUsageExitsWith3) {
    apoio::PastaTemporaria pasta;
    const std::vector<std::vector<std::string>> usosErrados = {
        {},
        {"inexistente"},
        {"validar", "--ano", "2021", "--mes", "13", "--qz", "1"},
        {"validar", "--ano", "2021", "--mes", "3", "--qz", "3"},
        {"validar", "--mes", "3", "--qz", "1"},
        {"erros", "--formato", "xml"},
        {"listar"},
        {"listar", "XYZ"},
        {"listar", "EXPA", "--chave", "NADA"},
        {"parametros", "--validar-d", "talvez"},
        {"validar", "--ano"},
    };
    for (const auto& args : usosErrados) {
        // The first case has no arguments, so args[0] may be read only after the check for empty.
        SCOPED_TRACE(args.empty() ? std::string() : args[0]);
        EXPECT_EQ(executa(pasta, args).status, 3);
    }
    // Help succeeds although the options that validar requires are absent.
    EXPECT_EQ(executa(pasta, {"validar", "--help"}).status, 0);
}

TEST(Comandos, CpfAnswersAsTheTestWindow) {
    apoio::PastaTemporaria pasta;
    struct Caso {
        const char* numero;
        int status;
        const char* texto;
    };
    // For 12345678909 the weighted sums are 210 and 255; times 10, modulo 11, they give 10, taken
    // as 0, and 9, hence the ending 09. Eleven ones are refused although their digits add up, and
    // so is a number with punctuation. An empty number is accepted here, while the field check of
    // file B reports a blank one.
    const Caso casos[] = {
        {"12345678909", 0, "CPF/CNPJ OK\n"},          {"12345678900", 1, "CPF/CNPJ Inválido\n"},
        {"11222333000181", 0, "CPF/CNPJ OK\n"},       {"11111111111", 1, "CPF/CNPJ Inválido\n"},
        {"123.456.789-09", 1, "CPF/CNPJ Inválido\n"}, {"", 0, "CPF/CNPJ OK\n"},
        {"12ABC34501DE35", 0, "CPF/CNPJ OK\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const apoio::Execucao e = executa(pasta, {"cpf", c.numero});
        EXPECT_EQ(e.status, c.status);
        EXPECT_EQ(e.saida, c.texto);
    }
}

TEST(Comandos, ParametersAreWrittenOnlyWhenTheyPassTheChecks) {
    apoio::PastaTemporaria pasta;
    EXPECT_EQ(executa(pasta, {"parametros"}).status, 1);  // no record yet
    // The CNPJ should end in 81: its weighted sums 102 and 120 leave 3 and 10 modulo 11, which
    // give 8 and 1. With 82 the record is refused.
    EXPECT_EQ(executa(pasta, {"parametros", "--codigo", "07", "--cnpj", "11222333000182"}).status,
              2);
    EXPECT_EQ(executa(pasta, {"parametros", "--codigo", "../", "--unidade", "X"}).status, 2);
    // Still status 1, as before the two refused attempts: neither of them left a record behind.
    EXPECT_EQ(executa(pasta, {"parametros"}).status, 1);
    // The rest of the test reads this record back, so a failure here ends it.
    ASSERT_EQ(executa(pasta, {"parametros", "--codigo", "07", "--unidade", "USINA SÃO JOSÉ",
                              "--cnpj", "11222333000181", "--validar-d", "S"})
                  .status,
              0);
    const apoio::Execucao e = executa(pasta, {"parametros"});
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(
        e.saida,
        "Código: 07\nUnidade Produtora: USINA SÃO JOSÉ\nRazão Social: \nCNPJ: 11222333000181\n"
        "Validar Arquivo D: Sim\n");
    const apoio::Execucao par = executa(pasta, {"listar", "PAR"});
    EXPECT_EQ(
        par.saida.substr(0, par.saida.find('\n')),
        "CODUSI\tCODMICT\tCODSINDAC\tNOMEUSINA\tUSI_EMPRESA\tCGCUSINA\tENDERFAB\tCOMPLEMENTO\t"
        "MUNICIPIO\tUF\tFONEFAB\tEMAILFAB\tFONEESC\tEMAILESC");
    // Read against the header: CODUSI is 07, the two numeric codes that were not given are 0,
    // USI_EMPRESA is empty between two tabs, and CGCUSINA follows it.
    EXPECT_NE(par.saida.find("07\t0\t0\tUSINA SÃO JOSÉ\t\t11222333000181\t"), std::string::npos);
}

TEST(Comandos, ValidationWithoutParametersOrSourceIsRefused) {
    apoio::PastaTemporaria pasta;
    // The arguments are complete, so the refusal comes from the state of the folder and has status
    // 2, not the 3 of wrong usage.
    EXPECT_EQ(
        executa(pasta, {"validar", "--ano", "2021", "--mes", "3", "--qz", "2", "--origem", "x"})
            .status,
        2);
    // A code alone is enough to write the record. With it in place, the refusals that follow are
    // due to the source folder.
    ASSERT_EQ(executa(pasta, {"parametros", "--codigo", "07"}).status, 0);
    EXPECT_EQ(executa(pasta, {"validar", "--ano", "2021", "--mes", "3", "--qz", "2"}).status,
              2);  // no source folder
    EXPECT_EQ(executa(pasta, {"validar", "--ano", "2021", "--mes", "3", "--qz", "2", "--origem",
                              "nada", "--destino", "d"})
                  .status,
              2);
    // The folders used are kept in the settings for the next run.
    EXPECT_NE(apoio::leArquivo(pasta / "Zentra.INI").find("PATH_VALIDA=nada\r\nPATH_DESTINO=d\r\n"),
              std::string::npos);
}

TEST(Comandos, ErrorListOfAnEmptyWorkingDirectoryIsEmpty) {
    apoio::PastaTemporaria pasta;
    for (const char* formato : {"texto", "csv", "json"}) {
        SCOPED_TRACE(formato);
        const apoio::Execucao e = executa(pasta, {"erros", "--formato", formato});
        EXPECT_EQ(e.status, 0);
        // Without a list the text format prints nothing, but CSV keeps its header and JSON is an
        // empty array, so that a program reading them still gets a well-formed document.
        EXPECT_EQ(e.saida, std::string(formato) == "csv"    ? "NUMERO,TIPODEERRO\n"
                           : std::string(formato) == "json" ? "[]\n"
                                                            : "");
    }
}

TEST(Comandos, ErrorListAsJsonEscapesWhatJsonMustAndKeepsTheRest) {
    struct Caso {
        std::string_view latin1;  // as stored
        const char* json;
    };
    const std::vector<Caso> casos = {
        {"(A):L-00012 =Peso inv\xe1lido   ", R"("(A):L-00012 =Peso inválido")"},
        {"aspas \"x\"", R"("aspas \"x\"")"},
        {"C:\\dados\\", R"("C:\\dados\\")"},
        {"a/b\x7f", "\"a/b\x7f\""},
        {"\x01|\x1f", R"("\u0001|\u001f")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
    };
    apoio::PastaTemporaria pasta;
    {
        // The block ends the life of this handle, and the file is closed, before the child process
        // opens the same list.
        store::ArquivoDados<store::ERR> err(pasta.caminho());
        ASSERT_EQ(err.cria(), 0);
        ASSERT_EQ(err.abre(), 0);
        for (std::size_t i = 0; i < casos.size(); ++i) {
            err.reg.NUMERO = static_cast<store::Long>(i + 1);
            err.reg.TIPODEERRO = casos[i].latin1;
            ASSERT_EQ(err.adiciona(), 0);
        }
        ASSERT_EQ(err.fecha(), 0);
    }
    std::string esperado = "[";
    // The separator goes in front of each item, a bare line break for the first and a comma with
    // one for the others, so no comma is left before the closing bracket.
    for (std::size_t i = 0; i < casos.size(); ++i)
        esperado += std::string(i ? ",\n  " : "\n  ") + "{\"numero\": " + std::to_string(i + 1) +
                    ", \"texto\": " + casos[i].json + "}";
    esperado += "\n]\n";
    const apoio::Execucao e = executa(pasta, {"erros", "--formato", "json"});
    EXPECT_EQ(e.status, 0) << e.erros;
    EXPECT_EQ(e.saida, esperado);
}

}  // namespace
