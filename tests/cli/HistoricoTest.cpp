/*
 * Drives the `historico` command through the command line, against a history that the fixture
 * fills by running real validations, and checks its exit statuses, its text, JSON and CSV output
 * and its error messages. Each test starts from its own temporary directory, so the run numbers 1,
 * 2 and 3 that the tests ask for follow from the order of the calls in SetUp. The validations and
 * the queries are separate invocations that meet in the working directory, where the history is
 * kept in HISTORICO.db. The last test changes that database between two invocations.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"

namespace {

namespace fs = std::filesystem;
using apoio::Execucao;

using apoio::contem;
using apoio::descreve;

// Three runs in a working directory of mill "US": 1 with a finding (the UF of line 2 of B),
// 2 approved, both of October 2021's first fortnight, and 3 of the second fortnight, refused at
// the copy (its files are not there).
class HistoricoCli : public ::testing::Test {
  protected:
    // Declared before the paths built from it, because members are initialised in declaration
    // order.
    apoio::PastaTemporaria raiz;
    const fs::path trabalho = raiz / "trabalho";
    const fs::path origem = raiz / "origem";
    // The 20 is the number of loads, which the JSON list gives back as carga_fornecida.
    apoio::Quinzena quinzena = apoio::quinzenaAprovada(20, 4);

    void SetUp() override {
        fs::create_directory(trabalho);
        fs::create_directory(origem);
        ASSERT_EQ(
            cli({"parametros", "--codigo", "US", "--unidade", "USINA", "--validar-d", "N"}).status,
            0);
        // An empty UF in one supplier line gives exactly one finding: status 1 here, N=1 in the
        // list, and the single entry of the difference between runs 1 and 2.
        apoio::alteraCampo<import::TXB>(quinzena.b, 2, import::TXB::UF, "");
        EXPECT_EQ(valida("1").status, 1);
        apoio::alteraCampo<import::TXB>(quinzena.b, 2, import::TXB::UF, "SP");
        EXPECT_EQ(valida("1").status, 0);
        // The data written is still that of the first fortnight, so this run stops at the copy
        // with status 2, yet it enters the history as number 3.
        EXPECT_EQ(valida("2").status, 2);
    }

    // The working directory goes in front of the command name, as an option of the program and not
    // of the command.
    Execucao cli(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalho.string()});
        return apoio::executa(apoio::cli(std::move(argumentos)), raiz.caminho());
    }

    // Writes the files again before each run, so that a change made to `quinzena` since the last
    // one takes effect.
    Execucao valida(const char* qz) const {
        quinzena.escreve(origem);
        return cli({"validar", "--ano", "2021", "--mes", "10", "--qz", qz, "--origem",
                    origem.string(), "--destino", raiz.caminho().string()});
    }
};

TEST_F(HistoricoCli, ListsTheRunsNewestFirstInEachFormat) {
    const Execucao texto = cli({"historico"});
    ASSERT_EQ(texto.status, 0) << descreve(texto);
    // A text that is not found gives npos, the largest value. The two comparisons below therefore
    // fail when run 3 or run 2 is missing, but not when run 1 is, which needs its own check
    // against npos.
    const std::size_t terceira = texto.saida.find("3\t2021-10-2\t");
    const std::size_t segunda = texto.saida.find("2\t2021-10-1\t");
    const std::size_t primeira = texto.saida.find("1\t2021-10-1\t");
    EXPECT_LT(terceira, segunda) << texto.saida;
    EXPECT_LT(segunda, primeira) << texto.saida;
    EXPECT_NE(primeira, std::string::npos) << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "\tRecusada: Copia de Arquivos\tN=0\tP=0\n")) << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "\tAprovada\tN=0\tP=0\n")) << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "\tCom achados\tN=1\tP=0\n")) << texto.saida;

    const Execucao json = cli({"historico", "--periodo", "2021-10-1", "--formato", "json"});
    ASSERT_EQ(json.status, 0) << descreve(json);
    const auto lista = nlohmann::json::parse(json.saida);
    ASSERT_EQ(lista.size(), 2u);
    // The filter leaves runs 2 and 1, newest first, so index 0 is run 2.
    EXPECT_EQ(lista[0]["id"], 2);
    EXPECT_EQ(lista[0]["desfecho"], "aprovada");
    EXPECT_EQ(lista[0]["carga_fornecida"], "20");
    EXPECT_EQ(lista[0]["pasta_origem"], origem.string());
    EXPECT_EQ(lista[1]["desfecho"], "com_achados");
    EXPECT_EQ(lista[1]["n"], 1);
    EXPECT_EQ(lista[1]["ton_fornecida"], "");

    const Execucao csv = cli({"historico", "--periodo", "2021-10-2", "--formato", "csv"});
    ASSERT_EQ(csv.status, 0) << descreve(csv);
    EXPECT_EQ(csv.saida.substr(0, csv.saida.find('\n')),
              "ID,PERIODO,CODIGO_USINA,INICIO,FIM,DESFECHO,PASSO,N,P,TON_FORNECIDA,TON_ANALISADA,"
              "CARGA_FORNECIDA,CARGA_ANALISADA,PASTA_ORIGEM,PASTA_DESTINO");
    // The leading line break ties the number to the start of a row; the same form shows below that
    // run 2, of the other fortnight, is left out.
    EXPECT_TRUE(contem(csv.saida, "\n3,2021-10-2,\"US\",")) << csv.saida;
    EXPECT_TRUE(contem(csv.saida, ",recusada,\"Copia de Arquivos\",0,0,")) << csv.saida;
    EXPECT_FALSE(contem(csv.saida, "\n2,")) << csv.saida;
}

TEST_F(HistoricoCli, DifferenceOfTwoRunsOfTheFortnightInEitherOrder) {
    // Whichever order the numbers come in, the lower one is the "De" side, so the finding of run 1
    // counts as corrected and not as new.
    for (const auto& [a, b] : {std::pair{"1", "2"}, std::pair{"2", "1"}}) {
        SCOPED_TRACE(std::string(a) + " " + b);
        const Execucao e = cli({"historico", "--diferenca", a, b});
        ASSERT_EQ(e.status, 0) << descreve(e);
        EXPECT_TRUE(contem(e.saida, "De:  validação 1, 2021-10-1, ")) << e.saida;
        EXPECT_TRUE(contem(e.saida, "Para: validação 2, 2021-10-1, ")) << e.saida;
        EXPECT_TRUE(contem(e.saida, "\nCorrigidos: 1\n  (B):L-00002 =UF inválido\n")) << e.saida;
        EXPECT_TRUE(contem(e.saida, "\nNovos: 0\n\nAinda presentes: 0\n")) << e.saida;
    }
    const Execucao json = cli({"historico", "--diferenca", "1", "2", "--formato", "json"});
    ASSERT_EQ(json.status, 0) << descreve(json);
    const auto d = nlohmann::json::parse(json.saida);
    EXPECT_EQ(d["antes"]["id"], 1);
    EXPECT_EQ(d["corrigidos"], nlohmann::json::array({"(B):L-00002 =UF inválido"}));
    EXPECT_EQ(d["novos"], nlohmann::json::array());
    const Execucao csv = cli({"historico", "--diferenca", "1", "2", "--formato", "csv"});
    // Groups without findings add no row: only the corrected one follows the header.
    EXPECT_EQ(csv.saida, "SITUACAO,ACHADO\ncorrigido,\"(B):L-00002 =UF inválido\"\n");
}

// Status 2 is for well-formed requests that the history cannot answer: runs 1 and 3 are of
// different fortnights, and there is no run 9. Status 3 is for arguments refused with the usage
// text, such as a run compared with itself, number 0 or month 13.
TEST_F(HistoricoCli, RefusesWhatItCannotShowAndWrongUsage) {
    const struct {
        std::vector<std::string> argumentos;
        int status;
        const char* erro;
    } casos[] = {
        {{"historico", "--diferenca", "1", "3"}, 2, "não são da mesma quinzena"},
        {{"historico", "--diferenca", "1", "9"}, 2, "validação 9"},
        {{"historico", "--diferenca", "1"}, 3, "Uso: validador-cli historico"},
        {{"historico", "--diferenca", "2", "2"}, 3, "Uso: validador-cli historico"},
        {{"historico", "--diferenca", "0", "2"}, 3, "Uso: validador-cli historico"},
        {{"historico", "--periodo", "2021-13-1"}, 3, "Uso: validador-cli historico"},
        {{"historico", "--formato", "xml"}, 3, "Uso: validador-cli historico"},
        {{"historico", "1"}, 3, "Uso: validador-cli historico"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.back());
        const Execucao e = cli(c.argumentos);
        EXPECT_EQ(e.status, c.status) << descreve(e);
        EXPECT_TRUE(contem(e.erros, c.erro)) << descreve(e);
        EXPECT_TRUE(e.saida.empty()) << descreve(e);
    }
}

TEST_F(HistoricoCli, NewerHistoryIsRefusedAndTheRunGoesOnWithAWarning) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((trabalho / "HISTORICO.db").c_str(), &db), SQLITE_OK);
    // SetUp has already created the database, so this only raises the version number stored in it.
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    const Execucao lista = cli({"historico"});
    EXPECT_EQ(lista.status, 2) << descreve(lista);
    EXPECT_TRUE(contem(lista.erros, "versão 7, mais nova que a deste programa")) << descreve(lista);
    // The list fails with status 2, but a validation does not depend on the history: it keeps
    // status 0 and its result on the standard output, with the warning on the error output.
    const Execucao run = valida("1");
    EXPECT_EQ(run.status, 0) << descreve(run);
    EXPECT_TRUE(contem(run.saida, "VALIDAÇÃO APROVADA")) << descreve(run);
    EXPECT_TRUE(contem(run.erros, "Aviso: histórico não gravado: ")) << descreve(run);
}

}  // namespace
