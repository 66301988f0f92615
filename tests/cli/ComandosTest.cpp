// The command line's contract: exit statuses, messages and outputs of each command.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "apoio/Apoio.h"

namespace {

struct Saida {
    int status = -1;
    std::string texto;  // standard output
};

// Runs validador-cli with `argumentos` in working directory `pasta`; standard error is dropped.
Saida executa(const apoio::PastaTemporaria& pasta, const std::string& argumentos) {
    const std::string comando = std::string("'") + VALIDADOR_CLI + "' --pasta-trabalho '" +
                                pasta.caminho().string() + "' " + argumentos + " 2>/dev/null";
    Saida s;
    FILE* p = popen(comando.c_str(), "r");
    if (!p) return s;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        s.texto.append(buf, n);
    const int w = pclose(p);
    s.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
    return s;
}

TEST(Comandos, WrongUsageExitsWith3) {
    apoio::PastaTemporaria pasta;
    for (const char* args :
         {"", "inexistente", "validar --ano 2021 --mes 13 --qz 1",
          "validar --ano 2021 --mes 3 --qz 3", "validar --mes 3 --qz 1", "erros --formato xml",
          "listar", "listar XYZ", "listar EXPA --chave NADA", "parametros --validar-d talvez",
          "validar --ano"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(executa(pasta, args).status, 3);
    }
    EXPECT_EQ(executa(pasta, "validar --help").status, 0);
}

TEST(Comandos, CpfAnswersAsTheTestWindow) {
    apoio::PastaTemporaria pasta;
    struct Caso {
        const char* numero;
        int status;
        const char* texto;
    };
    const Caso casos[] = {
        {"12345678909", 0, "CPF/CNPJ OK\n"},          {"12345678900", 1, "CPF/CNPJ Inválido\n"},
        {"11222333000181", 0, "CPF/CNPJ OK\n"},       {"11111111111", 1, "CPF/CNPJ Inválido\n"},
        {"123.456.789-09", 1, "CPF/CNPJ Inválido\n"}, {"''", 0, "CPF/CNPJ OK\n"},
        {"12ABC34501DE35", 0, "CPF/CNPJ OK\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        const Saida s = executa(pasta, std::string("cpf ") + c.numero);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.texto, c.texto);
    }
}

TEST(Comandos, ParametersAreWrittenOnlyWhenTheyPassTheChecks) {
    apoio::PastaTemporaria pasta;
    EXPECT_EQ(executa(pasta, "parametros").status, 1);  // no record yet
    EXPECT_EQ(executa(pasta, "parametros --codigo 07 --cnpj 11222333000182").status, 2);
    EXPECT_EQ(executa(pasta, "parametros --codigo ../ --unidade X").status, 2);
    EXPECT_EQ(executa(pasta, "parametros").status, 1);
    ASSERT_EQ(executa(pasta,
                      "parametros --codigo 07 --unidade 'USINA SÃO JOSÉ' --cnpj 11222333000181 "
                      "--validar-d S")
                  .status,
              0);
    const Saida s = executa(pasta, "parametros");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(
        s.texto,
        "Código: 07\nUnidade Produtora: USINA SÃO JOSÉ\nRazão Social: \nCNPJ: 11222333000181\n"
        "Validar Arquivo D: Sim\n");
    const Saida par = executa(pasta, "listar PAR");
    EXPECT_EQ(
        par.texto.substr(0, par.texto.find('\n')),
        "CODUSI\tCODMICT\tCODSINDAC\tNOMEUSINA\tUSI_EMPRESA\tCGCUSINA\tENDERFAB\tCOMPLEMENTO\t"
        "MUNICIPIO\tUF\tFONEFAB\tEMAILFAB\tFONEESC\tEMAILESC");
    EXPECT_NE(par.texto.find("07\t0\t0\tUSINA SÃO JOSÉ\t\t11222333000181\t"), std::string::npos);
}

TEST(Comandos, ValidationWithoutParametersOrSourceIsRefused) {
    apoio::PastaTemporaria pasta;
    EXPECT_EQ(executa(pasta, "validar --ano 2021 --mes 3 --qz 2 --origem x").status, 2);
    ASSERT_EQ(executa(pasta, "parametros --codigo 07").status, 0);
    EXPECT_EQ(executa(pasta, "validar --ano 2021 --mes 3 --qz 2").status, 2);  // no source folder
    EXPECT_EQ(executa(pasta, "validar --ano 2021 --mes 3 --qz 2 --origem nada --destino d").status,
              2);
    // The folders used are kept in the settings for the next run.
    EXPECT_NE(apoio::leArquivo(pasta / "Zentra.INI").find("PATH_VALIDA=nada\r\nPATH_DESTINO=d\r\n"),
              std::string::npos);
}

TEST(Comandos, ErrorListOfAnEmptyWorkingDirectoryIsEmpty) {
    apoio::PastaTemporaria pasta;
    for (const char* formato : {"texto", "csv", "json"}) {
        SCOPED_TRACE(formato);
        const Saida s = executa(pasta, std::string("erros --formato ") + formato);
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.texto, std::string(formato) == "csv"    ? "NUMERO,TIPODEERRO\n"
                           : std::string(formato) == "json" ? "[]\n"
                                                            : "");
    }
}

}  // namespace
