/*
 * Runs the program's `safra` command on a small history and checks its tables, one fund's season,
 * its warnings and its exit statuses. SetUp writes two fortnights through run::gravaQuinzena, and
 * the tests read them back through `cli`, which runs the program on that same folder. The expected
 * texts are worked out from the fixture's tonnes, loads and ATR, so changing a fund in SetUp can
 * move the expectations of any test here.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "run/EstruturaDoHistorico.h"
#include "run/Safra.h"

namespace {

namespace fs = std::filesystem;
using apoio::contem;
using apoio::descreve;
using apoio::Execucao;

// A working directory whose history holds 2026-04-1 and 2026-04-2 of mill "07": fund 101 in both,
// fund 202 ("=" first in its name, which a spreadsheet would take for a formula) in the first.
class SafraCli : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture object for each test, so the last test can overwrite its
    // history file without reaching the others.
    apoio::PastaTemporaria trabalho;

    // A fund's fortnight of 2 loads, all analysed, whose type-3 record holds `safraKg`,
    // `safraCargas` and `safraAtr`.
    static run::FundoDaQuinzena fundo(std::int32_t codigo, std::string nome, std::int64_t kg,
                                      double atr, std::int64_t safraKg, int safraCargas = 2,
                                      double safraAtr = 0) {
        run::FundoDaQuinzena f;
        f.codigo = codigo;
        f.fornecedor = std::move(nome);
        f.cpfCnpj = "01144477735";
        run::Medias m;
        m.tonFornecida = kg;
        m.tonAnalisada = kg;
        m.cargasFornecidas = 2;
        m.cargasAnalisadas = 2;
        m.atr = atr;
        f.quinzenaDeclarada = m;
        f.recalculada = m;
        // `m` was already copied into the two fortnight figures above, which therefore agree; from
        // here it is overwritten to serve as the season's record. Weights are whole kilograms,
        // which the program shows in tonnes: 30'000 as 30,000.
        m.tonFornecida = m.tonAnalisada = safraKg;
        m.cargasFornecidas = m.cargasAnalisadas = safraCargas;
        // Zero means that no season ATR was given, and the fortnight's own stands, as in a fund's
        // first fortnight.
        m.atr = safraAtr ? safraAtr : atr;
        f.safraDeclarada = m;
        f.linhaSafra = 9;
        return f;
    }

    // `qz` is both the half of April and the approval stamp, so the second fortnight counts as
    // approved after the first. ASSERT_EQ leaves only this helper, which must return void for it;
    // a failure during SetUp still keeps the test body from running.
    void grava(int qz, std::vector<run::FundoDaQuinzena> fundos) {
        run::QuinzenaDaSafra q;
        q.periodo = {2026, 4, qz};
        q.codigoUsina = "07";
        q.aprovadaEm = qz;
        q.fundos = std::move(fundos);
        run::Gravacao gravacao;
        store::Status status;
        ASSERT_EQ(run::gravaQuinzena(trabalho.caminho(), q, &gravacao, &status), 0) << status.texto;
    }

    void SetUp() override {
        // The season figures must add up across fortnights for the history to start without
        // warnings: fund 101 goes from 30'000 to 30'000 + 20'500 = 50'500 kg, and from 2 to 4
        // loads.
        grava(1, {fundo(101, "JOSÉ", 30'000, 140.12344, 30'000),
                  fundo(202, "=AGRO", 10'000, 120, 10'000)});
        // ATR of the harvest: (30 x 140.12344 + 20.5 x 150) / 50.5
        grava(2, {fundo(101, "JOSÉ", 20'500, 150, 50'500, 4, 144.1327)});
    }

    Execucao cli(std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalho.caminho().string()});
        return apoio::executa(apoio::cli(std::move(argumentos)), trabalho.caminho());
    }
};

TEST_F(SafraCli, TableOfAFigureInEachFormatWithTheMillsWeightedRow) {
    const Execucao texto = cli({"safra"});
    ASSERT_EQ(texto.status, 0) << descreve(texto);
    EXPECT_TRUE(contem(texto.saida, "CODIGO\tFORNECEDOR\tCPF/CNPJ\t2026-04-1\t2026-04-2\n"))
        << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "00000101\tJOSÉ\t01144477735\t140,1234\t150,0000\n"))
        << texto.saida;
    // A fortnight without the fund leaves an empty cell, not a zero, and stays out of the mill's
    // average, which is then 150 from fund 101 alone.
    EXPECT_TRUE(contem(texto.saida, "00000202\t=AGRO\t01144477735\t120,0000\t\n")) << texto.saida;
    // (30 x 140.12344 + 10 x 120) / 40
    EXPECT_TRUE(contem(texto.saida, "USINA\t\t\t135,0926\t150,0000\n")) << texto.saida;

    const Execucao csv = cli({"safra", "--figura", "tonfor", "--formato", "csv"});
    ASSERT_EQ(csv.status, 0) << descreve(csv);
    // The whole output is compared, so the UTF-8 byte order mark and the CRLF line ends count too.
    // The ="..." form makes a spreadsheet keep leading zeros and show "=AGRO" as text.
    EXPECT_EQ(csv.saida,
              "\xEF\xBB\xBF"
              "Código;Fornecedor;CPF/CNPJ;2026-04-1;2026-04-2\r\n"
              "=\"00000101\";JOSÉ;=\"01144477735\";30,000;20,500\r\n"
              "=\"00000202\";=\"=AGRO\";=\"01144477735\";10,000;\r\n"
              ";Usina;;40,000;20,500\r\n");

    const Execucao json =
        cli({"safra", "--safra", "2026", "--figura", "cargas", "--formato", "json"});
    ASSERT_EQ(json.status, 0) << descreve(json);
    const auto j = nlohmann::json::parse(json.saida);
    EXPECT_EQ(j["safra"], 2026);
    EXPECT_EQ(j["quinzenas"], nlohmann::json::parse(R"(["2026-04-1", "2026-04-2"])"));
    // Fund 202 has no second fortnight: null here, and nothing added to the mill's loads, 2 + 2 =
    // 4 and then 2.
    EXPECT_EQ(j["fundos"][1]["valores"], nlohmann::json::parse("[2, null]"));
    EXPECT_EQ(j["usina"], nlohmann::json::parse("[4, 2]"));

    // A season without approved fortnights is an answer, not an error, hence status 0.
    const Execucao outra = cli({"safra", "--safra", "2025"});
    EXPECT_EQ(outra.status, 0) << descreve(outra);
    EXPECT_EQ(outra.saida, "Não há quinzenas aprovadas na safra 2025.\n");
}

TEST_F(SafraCli, OneFundsSeasonHasEveryFigureOfEachFortnight) {
    const Execucao texto = cli({"safra", "--codigo", "202"});
    ASSERT_EQ(texto.status, 0) << descreve(texto);
    EXPECT_TRUE(contem(texto.saida, "QUINZENA\tATR\tBrix")) << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "\n2026-04-1\t120,0000\t0,00\t")) << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "\t10,000\t10,000\t2\t100,00\n2026-04-2\t\t\t")) << texto.saida;

    const Execucao json = cli({"safra", "--codigo", "101", "--formato", "json"});
    ASSERT_EQ(json.status, 0) << descreve(json);
    const auto j = nlohmann::json::parse(json.saida);
    EXPECT_EQ(j["quinzenas"][1]["tonfor"], 20.5);
    // JSON numbers are rounded like the text: 140.12344 comes out with four decimals.
    EXPECT_EQ(j["quinzenas"][0]["atr"], 140.1234);

    const Execucao ausente = cli({"safra", "--codigo", "303"});
    EXPECT_EQ(ausente.status, 2) << descreve(ausente);
    EXPECT_TRUE(contem(ausente.erros, "00000303")) << ausente.erros;
}

TEST_F(SafraCli, WarningsExitWithOneAndAnUnreadableHistoryWithTwo) {
    const Execucao nada = cli({"safra", "avisos"});
    EXPECT_EQ(nada.status, 0) << descreve(nada);
    EXPECT_EQ(nada.saida, "Nada a apontar na safra 2026 (2 quinzenas aprovadas).\n");

    // The stamp is 2 again, equal to the stored one. Had this empty list replaced the fortnight,
    // the 50,501 expected below would lose its base of 50,500.
    grava(2, {});  // not approved later: kept as it was
    // One more kilogram on 50'500 should give 50'501, but 50'502 is declared, a difference of
    // 0,001 t. The 6 loads (4 + 2) and the ATR do agree, so exactly one warning is due.
    run::FundoDaQuinzena errado = fundo(101, "JOSÉ", 1, 144.1327, 50'502, 6);
    errado.safraDeclarada->tonAnalisada = 50'501;  // only the tonnes supplied are off
    run::QuinzenaDaSafra q;
    q.periodo = {2026, 5, 1};
    q.codigoUsina = "07";
    q.aprovadaEm = 5;
    q.fundos = {errado};
    run::Gravacao gravacao;
    ASSERT_EQ(run::gravaQuinzena(trabalho.caminho(), q, &gravacao, nullptr), 0);

    const Execucao texto = cli({"safra", "avisos"});
    EXPECT_EQ(texto.status, 1) << descreve(texto);
    EXPECT_TRUE(contem(texto.saida, "2026-05-1, fundo 00000101, TONFOR")) << texto.saida;
    EXPECT_TRUE(contem(texto.saida, "diferença 0,001")) << texto.saida;

    const Execucao json = cli({"safra", "avisos", "--formato", "json"});
    EXPECT_EQ(json.status, 1) << descreve(json);
    const auto j = nlohmann::json::parse(json.saida);
    ASSERT_EQ(j.size(), 1u) << json.saida;
    EXPECT_EQ(j[0]["tipo"], "safra_c");
    EXPECT_EQ(j[0]["anterior"], "2026-04-2");
    EXPECT_EQ(j[0]["esperado"], "50,501");
    EXPECT_EQ(j[0]["linha"], 9);

    const Execucao csv = cli({"safra", "avisos", "--formato", "csv"});
    EXPECT_EQ(csv.status, 1) << descreve(csv);
    EXPECT_TRUE(contem(csv.saida,
                       "\r\nsafra_c;2026-05-1;2026-04-2;=\"00000101\";TONFOR;50,501;"
                       "50,502;0,001;9;2026-05-1"))
        << csv.saida;

    // Replaces the database with plain text, so that opening the history has to fail.
    apoio::escreveArquivo(trabalho / run::arquivoHistorico, "isto não é um banco de dados");
    for (const char* acao : {"", "avisos"}) {
        SCOPED_TRACE(acao);
        const Execucao ilegivel =
            *acao ? cli({"safra", acao}) : cli({"safra", "--formato", "json"});
        EXPECT_EQ(ilegivel.status, 2) << descreve(ilegivel);
        EXPECT_TRUE(contem(ilegivel.erros, run::arquivoHistorico)) << ilegivel.erros;
        // Standard output must stay empty on failure, so that a caller reading it gets no partial
        // table or JSON.
        EXPECT_TRUE(ilegivel.saida.empty()) << ilegivel.saida;
    }
}

}  // namespace
