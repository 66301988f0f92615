/*
 * Writes small sets of EXPA, EXPC and EXPCC records into a temporary folder, runs the
 * `conferencia` command on it and checks its exit status and its text, CSV and JSON output. EXPC
 * gives the C side of each comparison, EXPCC the image it is held against, and EXPA the loads
 * shown under the days of a single fund. Records have to be written before the program runs, since
 * the folder is all the two share. The cases expect status 0 for agreement or help, 1 for a
 * difference or an absent fund, 2 for missing files and 3 for wrong usage.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "cli/ApoioCli.h"
#include "store/Registros.h"

namespace {

using apoio::contem;

// The folder option goes in front of the subcommand: {"conferencia"} is run as
// {"--pasta-trabalho", folder, "conferencia"}. The list is taken by value, so the insertion leaves
// the caller's table of cases untouched.
apoio::Execucao executa(const apoio::PastaTemporaria& pasta, std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.caminho().string()});
    return apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
}

// An EXPC and an EXPCC built from the same code compare as equal, so a test gets a difference by
// changing one side afterwards or by leaving one out.
template <class R>
R quinzena(store::Long codigo) {
    return apoio::quinzenaDeFundo<R>(codigo);
}

// Load `ncert` of fund `codigo` on `dia` October 2021.
store::EXPA carga(store::Long ncert, store::Long codigo, int dia, store::Long peso, double brix,
                  double lsac, store::Long temperatura, double pbu) {
    store::EXPA a;
    a.NCERT = ncert;
    a.CODFUN = codigo;
    a.DATAP1 = store::dataDe(dia, 10, 2021);
    // Whole kilograms: 20000 is shown as 20.000 in the text and stays the number 20000 in JSON.
    a.PESOLIQ = peso;
    a.BRIX = brix;
    a.LSAC = lsac;
    a.TEMP = temperatura;
    a.PBU = pbu;
    return a;
}

// Fund 1 matches; fund 2 declares its ATR 0.0001 high; fund 3 is only in C. A day record of
// fund 1 far off changes nothing; fund 1 has one load in A on that day, 1 October, and one on 2
// October, where C has no day.
void gravaQuinzenaComDiferencas(const apoio::PastaTemporaria& pasta) {
    // A failed ASSERT ends only this function, which must return void for that; the calling test
    // carries on.
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(),
                                    std::vector<store::EXPA>{
                                        carga(1, 1, 1, 20000, 20.00, 60.00, 25, 135.0),
                                        carga(2, 1, 2, 20000, 20.00, 60.00, 25, 135.0),
                                    }),
              0);
    std::vector<store::EXPC> c = {quinzena<store::EXPC>(1), quinzena<store::EXPC>(2),
                                  quinzena<store::EXPC>(3)};
    // Index 1 is fund 2. The image keeps 153.1619, so the difference is 153.1620 - 153.1619 =
    // 0.0001, the smallest step the four decimals can show.
    c[1].ATR = 153.1620;
    // Starts as a fortnight record and becomes a day record through TIPO and DATA. The date has to
    // be that of load 1 for the day to be found in both C and A.
    store::EXPC dia = quinzena<store::EXPC>(1);
    dia.TIPO = "1";
    dia.DATA = store::dataDe(1, 10, 2021);
    // The only load of that day has a Brix of 20.00, so the day shows 3.00 - 20.00 = -17.00 while
    // fund 1 as a whole still matches.
    dia.BRIX = 3;
    c.push_back(dia);
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), c), 0);
    // Leaving fund 3 out here is what makes it a fund present only in C.
    ASSERT_EQ(apoio::gravaRegistros(
                  pasta.caminho(),
                  std::vector<store::EXPCC>{quinzena<store::EXPCC>(1), quinzena<store::EXPCC>(2)}),
              0);
}

TEST(ConferenciaCli, ListsTheDifferingFundsAndExitsWithTheirStatus) {
    apoio::PastaTemporaria pasta;
    gravaQuinzenaComDiferencas(pasta);
    // One run of the program: each text in `presentes` must occur in the output and none in
    // `ausentes` may. A text spanning several lines also fixes their order. In the expected lines
    // the columns are C, image and difference, and "* " marks a field that differs.
    struct Caso {
        std::vector<std::string> argumentos;
        // The status covers only the funds selected: `--codigo 1` gives 0 although funds 2 and 3
        // differ, and the absent fund 9 gives 1.
        int status;
        std::vector<std::string> presentes;
        std::vector<std::string> ausentes;
    } casos[] = {
        {{"conferencia"},
         1,
         {"Fundo 00000002: diverge, efeito do ATR 0,004 kg", "* ATR\t153.1620\t153.1619\t0.0001",
          "Fundo 00000003: só no arquivo C"},
         {"Fundo 00000001"}},
        {{"conferencia", "--todos"}, 1, {"Fundo 00000001: confere", "Fundo 00000002"}, {}},
        {{"conferencia", "--codigo", "1"},
         0,
         {"Fundo 00000001: confere", "  BRIX\t21.50\t21.50\t0.00",
          "Dias (não entram na conferência):\n  Dia 01/10/2021\n",
          "  * BRIX\t3.00\t20.00\t-17.00\n  * POL\t18.20\t14.46\t3.74\n", "  * ATR\t153.1619\t",
          "\n    Certificado\tData\tPeso\tBrix\tLsac\tTemp\tPBU\tPol do caldo\n"
          "    00000001\t01/10/2021\t20.000\t20.00\t60.00\t25\t135.0\t14.46\n"
          "  Dia 02/10/2021: só em A, sem média do dia em C\n"
          "    Certificado\tData\tPeso\tBrix\tLsac\tTemp\tPBU\tPol do caldo\n"
          "    00000002\t02/10/2021\t20.000\t20.00\t60.00\t25\t135.0\t14.46\n"},
         {"Fundo 00000002"}},
        {{"conferencia", "--codigo", "3"}, 1, {"Fundo 00000003: só no arquivo C"}, {}},
        {{"conferencia", "--codigo", "9"}, 1, {}, {"Fundo"}},
        {{"conferencia", "--formato", "csv"},
         1,
         {"CODFUN,SITUACAO,EFEITO_ATR_KG,CAMPO,C,IMAGEM,DIFERENCA\n",
          "00000002,diverge,0.004,ATR,153.1620,153.1619,0.0001\n", "00000003,so_em_c,,,,,\n"},
         {"00000001"}},
    };
    // The cases share the records written once above, so a case that changed them would disturb
    // those after it.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.back());
        const apoio::Execucao e = executa(pasta, c.argumentos);
        EXPECT_EQ(e.status, c.status) << e.erros;
        for (const std::string& p : c.presentes)
            EXPECT_TRUE(contem(e.saida, p)) << p << "\n" << e.saida;
        for (const std::string& p : c.ausentes)
            EXPECT_FALSE(contem(e.saida, p)) << p << "\n" << e.saida;
    }
}

TEST(ConferenciaCli, TextShowsEachFigureAsTheListsShowItsField) {
    apoio::PastaTemporaria pasta;
    // The flag gives the two sides different figures, all above a thousand so that the separators
    // appear: CARFOR is 2345 in C and 1234 in the image, a difference of 1111.
    ASSERT_EQ(apoio::gravaRegistros(
                  pasta.caminho(),
                  std::vector<store::EXPC>{apoio::quinzenaAcimaDeMil<store::EXPC>(7, true)}),
              0);
    ASSERT_EQ(apoio::gravaRegistros(
                  pasta.caminho(),
                  std::vector<store::EXPCC>{apoio::quinzenaAcimaDeMil<store::EXPCC>(7, false)}),
              0);
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(),
                                    std::vector<store::EXPA>{
                                        carga(1, 7, 1, 1234567, 1234.56, 1098.76, 1234, 1357.9)}),
              0);

    // Tonnes and kilograms with "." between thousands and "," before the decimals, loads and
    // qualities with "," between thousands and "." before the decimals.
    const apoio::Execucao e = executa(pasta, {"conferencia", "--codigo", "7"});
    EXPECT_EQ(e.status, 1) << e.erros;
    // The effect is the ATR difference times the image's tonnes: 1,111.1111 x 1,234,567.890 =
    // 1,371,742,086.283 kg. The load's line stops at the tab before its last column, so the Pol of
    // the juice is not checked here.
    for (const std::string linha : {
             "Fundo 00000007: diverge, efeito do ATR 1.371.742.086,283 kg\n",
             "* CARFOR\t2,345\t1,234\t1,111\n",
             "* CARANA\t2,344\t1,233\t1,111\n",
             "* TONFOR\t2.345.678,901\t1.234.567,890\t1.111.111,011\n",
             "* TONANA\t2.345.678,901\t1.234.567,890\t1.111.111,011\n",
             "* BRIX\t2,345.67\t1,234.56\t1,111.11\n",
             "* POL\t2,211.36\t1,100.25\t1,111.11\n",
             "* PZA\t2,161.61\t1,050.50\t1,111.11\n",
             "* FIBRA\t2,123.90\t1,012.79\t1,111.11\n",
             "* PC\t2,126.5637\t1,015.4526\t1,111.1111\n",
             "* AR\t2,112.0549\t1,000.9438\t1,111.1111\n",
             "* ATR\t2,264.2730\t1,153.1619\t1,111.1111\n",
             // The load as A's list shows it: the weight in kilograms with "." between thousands.
             "    00000001\t01/10/2021\t1.234.567\t1,234.56\t1,098.76\t1,234\t1,357.9\t",
         })
        EXPECT_TRUE(contem(e.saida, linha)) << linha << "\n" << e.saida;

    // The machine's outputs keep their plain decimals.
    const apoio::Execucao csv = executa(pasta, {"conferencia", "--formato", "csv"});
    // A comma separates the columns in CSV, so one between thousands would split a figure in two.
    EXPECT_TRUE(contem(csv.saida,
                       "00000007,diverge,1371742086.283,TONFOR,2345678.901,"
                       "1234567.890,1111111.011\n"))
        << csv.saida;
    const auto j = nlohmann::json::parse(
        executa(pasta, {"conferencia", "--codigo", "7", "--formato", "json"}).saida);
    EXPECT_EQ(j["fundos"][0]["efeito_atr_kg"], "1371742086.283");
    // Compared figures are JSON strings, even a whole count such as this one, whereas the weight
    // of a load is a number.
    EXPECT_EQ(j["fundos"][0]["campos"][0]["c"], "2345");
    EXPECT_EQ(j["dias"][0]["cargas"][0]["pesoliq"], 1234567);
    EXPECT_EQ(j["dias"][0]["cargas"][0]["brix"], "1234.56");
}

TEST(ConferenciaCli, JsonKeepsTheExactDecimalsAndTheRanking) {
    apoio::PastaTemporaria pasta;
    gravaQuinzenaComDiferencas(pasta);
    const apoio::Execucao e = executa(pasta, {"conferencia", "--formato", "json"});
    EXPECT_EQ(e.status, 1) << e.erros;
    const auto j = nlohmann::json::parse(e.saida);
    EXPECT_TRUE(j["diferenca"].get<bool>());
    // Fatal, because the lines below index both entries and indexing a const JSON array does not
    // check the range.
    ASSERT_EQ(j["fundos"].size(), 2u);
    EXPECT_EQ(j["fundos"][0]["codfun"], 2);
    EXPECT_EQ(j["fundos"][0]["situacao"], "diverge");
    EXPECT_EQ(j["fundos"][0]["efeito_atr_kg"], "0.004");
    // ATR is the last of the compared fields. As a JSON number 153.1620 would lose its final zero;
    // the string keeps all four decimals.
    EXPECT_EQ(j["fundos"][0]["campos"].back()["c"], "153.1620");
    EXPECT_EQ(j["fundos"][0]["campos"].back()["diferenca"], "0.0001");
    EXPECT_FALSE(j["fundos"][0]["campos"].back()["igual"].get<bool>());
    EXPECT_EQ(j["fundos"][1]["codfun"], 3);
    EXPECT_EQ(j["fundos"][1]["situacao"], "so_em_c");
    // Without an image there is nothing to subtract, so the effect is null rather than zero.
    EXPECT_TRUE(j["fundos"][1]["efeito_atr_kg"].is_null());
}

TEST(ConferenciaCli, OneFundInJsonCarriesItsDays) {
    apoio::PastaTemporaria pasta;
    gravaQuinzenaComDiferencas(pasta);
    const apoio::Execucao e = executa(pasta, {"conferencia", "--codigo", "1", "--formato", "json"});
    // Still 0 although the Brix of 1 October differs by 17: days are shown but do not count
    // towards the result.
    EXPECT_EQ(e.status, 0) << e.erros;
    const auto j = nlohmann::json::parse(e.saida);
    // The days come from both sides: 1 October is in C and A, 2 October in A alone.
    ASSERT_EQ(j["dias"].size(), 2u);
    EXPECT_EQ(j["dias"][0]["data"], "01/10/2021");
    EXPECT_TRUE(j["dias"][0]["em_c"].get<bool>() && j["dias"][0]["em_a"].get<bool>());
    // The fields keep a fixed order, CARFOR, CARANA, TONFOR, TONANA, BRIX, which puts BRIX at
    // index 4.
    EXPECT_EQ(j["dias"][0]["campos"][4]["campo"], "BRIX");
    EXPECT_EQ(j["dias"][0]["campos"][4]["imagem"], "20.00");
    ASSERT_EQ(j["dias"][0]["cargas"].size(), 1u);
    // Compares the whole object, so a key added to a load or dropped from it fails here too.
    EXPECT_EQ(j["dias"][0]["cargas"][0],
              nlohmann::json::parse(R"({"ncert": 1, "data": "01/10/2021", "pesoliq": 20000,
                  "brix": "20.00", "lsac": "60.00", "temp": 25, "pbu": "135.0",
                  "pol_caldo": "14.46"})"));
    ASSERT_EQ(j["dias"][1]["cargas"].size(), 1u);
    EXPECT_EQ(j["dias"][1]["cargas"][0]["ncert"], 2);
    EXPECT_EQ(j["dias"][1]["data"], "02/10/2021");
    EXPECT_FALSE(j["dias"][1]["em_c"].get<bool>());
    // With no C record for the day there is nothing to compare, so the list is empty, yet the load
    // is still given.
    EXPECT_TRUE(j["dias"][1]["campos"].empty());
    // Without --codigo there are no days.
    const apoio::Execucao todos = executa(pasta, {"conferencia", "--formato", "json"});
    EXPECT_FALSE(nlohmann::json::parse(todos.saida).contains("dias"));
}

// No EXPA is written: comparing the fortnights needs only the C records and their image.
TEST(ConferenciaCli, MatchingFortnightsExitZero) {
    apoio::PastaTemporaria pasta;
    ASSERT_EQ(
        apoio::gravaRegistros(pasta.caminho(), std::vector<store::EXPC>{quinzena<store::EXPC>(5)}),
        0);
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(),
                                    std::vector<store::EXPCC>{quinzena<store::EXPCC>(5)}),
              0);
    const apoio::Execucao e = executa(pasta, {"conferencia"});
    EXPECT_EQ(e.status, 0) << e.erros;
    // Compared whole, so that any extra line about a matching fund would fail.
    EXPECT_EQ(e.saida, "Todas as médias quinzenais de C conferem com a imagem.\n");
    const apoio::Execucao j = executa(pasta, {"conferencia", "--formato", "json"});
    EXPECT_EQ(j.status, 0);
    EXPECT_FALSE(nlohmann::json::parse(j.saida)["diferenca"].get<bool>());
}

TEST(ConferenciaCli, UnreadableFilesAndWrongUsage) {
    apoio::PastaTemporaria pasta;
    // The folder is still empty. Status 2 keeps a comparison that could not be made apart from one
    // that found differences, and nothing reaches standard output that could pass for a result.
    const apoio::Execucao semArquivos = executa(pasta, {"conferencia"});
    EXPECT_EQ(semArquivos.status, 2);
    EXPECT_TRUE(semArquivos.saida.empty());
    EXPECT_TRUE(contem(semArquivos.erros, "Erro: ")) << semArquivos.erros;

    // In order: an unknown format, a code that is not a number, an option without its value, a
    // stray argument and an unknown option.
    const std::vector<std::vector<std::string>> errados = {
        {"conferencia", "--formato", "xml"},
        {"conferencia", "--codigo", "abc"},
        {"conferencia", "--codigo"},
        {"conferencia", "extra"},
        {"conferencia", "--desconhecida", "1"},
    };
    for (const auto& argumentos : errados) {
        SCOPED_TRACE(argumentos.back());
        const apoio::Execucao e = executa(pasta, argumentos);
        // The folder holds no records here either, so getting 3 instead of 2 shows that the
        // arguments are judged before the files are opened.
        EXPECT_EQ(e.status, 3);
        EXPECT_TRUE(contem(e.erros, "Uso: validador-cli conferencia")) << e.erros;
    }
    // Help that was asked for goes to standard output with status 0; after a mistake the same
    // usage line goes to the error output.
    const apoio::Execucao ajuda = executa(pasta, {"conferencia", "--help"});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_TRUE(contem(ajuda.saida, "Uso: validador-cli conferencia")) << ajuda.saida;
}

}  // namespace
