/*
 * Writes small data files into a temporary folder, runs the quality check over them and compares
 * what it reports with figures worked out by hand. ConfereQualidade sets the fortnight each fund
 * declares in C (EXPC) against the one in the image (EXPCC) and ranks the funds. DetalhaDias takes
 * a single fund and sets its day records in C against days computed from its loads in A (EXPA).
 * Differences are counted in whole units of each field's last decimal place, so results are
 * compared as integers, and textoDecimal turns those units back into text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "consecana/Conferencia.h"

using consecana::Conferencia;
using consecana::ConferenciaFundo;
using consecana::ConfereQualidade;
using store::EXPC;
using store::EXPCC;
using store::Long;

namespace {

// A fund's fortnight as the image computes it: 40 t, Brix 21.50, pol 18.20, fibre 12.79.
template <class R>
R quinzena(Long codigo, std::int64_t quilos) {
    return apoio::quinzenaDeFundo<R>(codigo, quilos);
}

// Looks a fund up by code, because the result is ordered by rank and not by code. The pointer
// leads into c.fundos, so the Conferencia must outlive it; null means the fund is not in the
// result, and callers assert on that before they dereference.
const ConferenciaFundo* fundo(const Conferencia& c, Long codigo) {
    for (const ConferenciaFundo& f : c.fundos)
        if (f.CODFUN == codigo) return &f;
    return nullptr;
}

// Names of the fields whose two sides differ, in the order campos holds them. The tests compare
// the whole list, so an unexpected extra difference fails as surely as a missing one.
std::vector<std::string> camposDiferentes(const ConferenciaFundo& f) {
    std::vector<std::string> nomes;
    for (const auto& c : f.campos)
        if (!c.igual()) nomes.emplace_back(c.nome);
    return nomes;
}

// Gives each test its own empty folder, so a file that a test does not write is really absent for
// the code under test.
class ConferenciaTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria pasta;

    // Writes both sides of the comparison. An ASSERT in here ends only this helper, not the test
    // that called it, which then goes on to its own checks.
    void grava(const std::vector<EXPC>& c, const std::vector<EXPCC>& cc) {
        ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), c), 0);
        ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), cc), 0);
    }
};

TEST_F(ConferenciaTest, MatchingFortnightsFindNoDifferenceEvenWhenTheDoublesDifferInTheirLastBits) {
    EXPC c = quinzena<EXPC>(1, 40000);
    EXPCC cc = quinzena<EXPCC>(1, 40000);
    // 0.1 + 0.2 is not the double 0.3, but both are 0.30 at the two places PZA is kept with.
    c.PZA = 0.1 + 0.2;
    cc.PZA = 0.3;
    grava({c}, {cc});

    const Conferencia r = ConfereQualidade(pasta.caminho());
    ASSERT_EQ(r.codigo, 0) << r.erro;
    ASSERT_EQ(r.fundos.size(), 1u);
    EXPECT_FALSE(r.temDiferenca());
    EXPECT_TRUE(camposDiferentes(r.fundos[0]).empty());
    // A matching fund still carries all 11 compared fields; campos is not a list of differences
    // only.
    EXPECT_EQ(r.fundos[0].campos.size(), 11u);
}

TEST_F(ConferenciaTest, DifferencesAreRankedByTheirAtrPaymentEffectAndDayRecordsAreIgnored) {
    std::vector<EXPC> c;
    std::vector<EXPCC> cc;
    // Fund 10 declares ATR 0.0001 kg/t too high over 500 t: 50 g of ATR.
    c.push_back(quinzena<EXPC>(10, 500000));
    // The matching value is 153.1619, so this is one unit of the fourth place: 0.0001 kg/t x 500 t
    // = 0.05 kg, the 50 g expected below.
    c.back().ATR = 153.1620;
    cc.push_back(quinzena<EXPCC>(10, 500000));
    // Fund 20 declares its Brix off and its ATR 0.0100 kg/t too low over 40 t: -400 g.
    c.push_back(quinzena<EXPC>(20, 40000));
    c.back().BRIX = 21.51;
    // 153.1519 - 153.1619 = -0.0100 kg/t, and over 40 t that makes -0.4 kg, or -400 g. The Brix
    // difference shows among the fields but adds nothing to this figure.
    c.back().ATR = 153.1519;
    cc.push_back(quinzena<EXPCC>(20, 40000));
    // Fund 30 matches in its fortnight, though a day record of C is far off.
    c.push_back(quinzena<EXPC>(30, 40000));
    EXPC dia = quinzena<EXPC>(30, 1000);
    // TIPO "1" marks a day record. Were it taken for the fortnight, its ATR of 99.0 would be some
    // 54 kg/t too low, over 54 kg on its 1 t, and fund 30 would head the list instead of closing
    // it.
    dia.TIPO = "1";
    dia.DATA = store::dataDe(3, 10, 2021);
    dia.ATR = 99.0;
    dia.BRIX = 1.0;
    c.push_back(dia);
    cc.push_back(quinzena<EXPCC>(30, 40000));
    // Fund 40 only in C, fund 50 only in the image.
    c.push_back(quinzena<EXPC>(40, 40000));
    cc.push_back(quinzena<EXPCC>(50, 40000));
    grava(c, cc);

    const Conferencia r = ConfereQualidade(pasta.caminho());
    ASSERT_EQ(r.codigo, 0) << r.erro;
    EXPECT_TRUE(r.temDiferenca());
    std::vector<Long> ordem;
    for (const ConferenciaFundo& f : r.fundos)
        ordem.push_back(f.CODFUN);
    // The size of the effect decides, not its sign: -400 g comes before 50 g. Funds found on one
    // side only have no ATR difference to measure and follow those that have one; the fund that
    // matches comes last.
    EXPECT_EQ(ordem, (std::vector<Long>{20, 10, 40, 50, 30}));

    const ConferenciaFundo* f10 = fundo(r, 10);
    ASSERT_NE(f10, nullptr);
    EXPECT_EQ(camposDiferentes(*f10), std::vector<std::string>{"ATR"});
    // ATR is the last of the fields. Its difference is in units of the fourth place, declared less
    // recalculated: 1531620 - 1531619 = 1.
    EXPECT_EQ(f10->campos.back().diferenca(), 1);
    EXPECT_EQ(consecana::textoDecimal(f10->campos.back().declarado, 4), "153.1620");
    EXPECT_EQ(f10->efeitoAtrGramas, 50);

    const ConferenciaFundo* f20 = fundo(r, 20);
    ASSERT_NE(f20, nullptr);
    EXPECT_EQ(camposDiferentes(*f20), (std::vector<std::string>{"BRIX", "ATR"}));
    EXPECT_EQ(f20->efeitoAtrGramas, -400);

    const ConferenciaFundo* f30 = fundo(r, 30);
    ASSERT_NE(f30, nullptr);
    EXPECT_FALSE(f30->diverge());

    const ConferenciaFundo* f40 = fundo(r, 40);
    const ConferenciaFundo* f50 = fundo(r, 50);
    ASSERT_NE(f40, nullptr);
    ASSERT_NE(f50, nullptr);
    // With one side absent there is nothing to compare, so campos stays empty. An empty campos
    // therefore does not mean that the fund matches: emC and naImagem have to be read with it.
    EXPECT_TRUE(f40->emC && !f40->naImagem && f40->campos.empty());
    EXPECT_TRUE(!f50->emC && f50->naImagem && f50->campos.empty());
}

// The record in C has the same cane as the image's fortnight and differs by its TIPO, so the type
// alone must keep it from counting as the fund's declaration. A fund on one side only is a
// difference in itself, even with no field compared.
TEST_F(ConferenciaTest, AFundWithOnlyDayRecordsInCIsOnTheImageSideOnly) {
    EXPC dia = quinzena<EXPC>(7, 40000);
    dia.TIPO = "1";
    grava({dia}, {quinzena<EXPCC>(7, 40000)});

    const Conferencia r = ConfereQualidade(pasta.caminho());
    ASSERT_EQ(r.fundos.size(), 1u);
    EXPECT_FALSE(r.fundos[0].emC);
    EXPECT_TRUE(r.temDiferenca());
}

TEST_F(ConferenciaTest, AMissingDataFileIsReportedWithItsCode) {
    // Only the image is written, with no records, which leaves C as the file that is missing. The
    // store's own error code must come through unchanged, with no funds beside it.
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), std::vector<EXPCC>{}), 0);
    const Conferencia r = ConfereQualidade(pasta.caminho());
    EXPECT_EQ(r.codigo, store::erro::ArquivoNaoEncontrado);
    EXPECT_TRUE(r.fundos.empty());
}

// An analysed load of October 2021 unless brix is 0. Reading, temperature and cake weight are
// fixed, so Brix 20.00 gives the pol 14.46 used below.
store::EXPA carga(Long codigo, int dia, Long peso, double brix) {
    // The counter lives as long as the process, so a load's number depends on which tests ran
    // earlier. Tests must compare with the NCERT of the load they made, never with a literal.
    static Long certificado = 0;
    store::EXPA a;
    a.NCERT = ++certificado;  // a unique key of A
    a.CODFUN = codigo;
    a.DATAP1 = store::dataDe(dia, 10, 2021);
    a.PESOLIQ = peso;
    a.BRIX = brix;
    a.LSAC = 60.00;
    a.TEMP = 25;
    a.PBU = 135.0;
    return a;
}

TEST_F(ConferenciaTest, DaysOfOneFundAreComputedFromItsLoadsBesideTheDayRecordsOfC) {
    // Day 1: an analysed load of 20 t (Brix 20.00, pol 14.46) and an unanalysed one of 10 t;
    // day 2 only in A; day 3 only in C; fund 8's loads are not fund 7's.
    ASSERT_EQ(apoio::gravaRegistros(
                  pasta.caminho(),
                  std::vector<store::EXPA>{carga(7, 1, 20000, 20.00), carga(8, 1, 5000, 25.00),
                                           carga(7, 2, 8000, 21.00), carga(7, 1, 10000, 0)}),
              0);
    // Agrees with the two loads of day 1 in every field until BRIX is changed on the next line,
    // which makes BRIX the one difference to expect.
    EXPC dia1 = apoio::diaDeDuasCargas<EXPC>(7, store::dataDe(1, 10, 2021));
    dia1.BRIX = 20.01;  // the image's day has 20.00
    EXPC dia3 = dia1;
    // The copy in dia3 keeps fund and figures and changes only the date, to a day on which A has
    // no load of fund 7.
    dia3.DATA = store::dataDe(3, 10, 2021);
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), std::vector<EXPC>{dia1, dia3}), 0);

    std::vector<consecana::DiaConferido> dias;
    std::string erro;
    // No image file exists in this folder: the days are computed straight from A, and only C and A
    // are needed.
    ASSERT_EQ(consecana::DetalhaDias(pasta.caminho(), 7, &dias, &erro), 0) << erro;
    // The days are those of either source, by ascending date, each once: day 1 from both, day 2
    // from A, day 3 from C.
    ASSERT_EQ(dias.size(), 3u);

    EXPECT_EQ(dias[0].DATA, store::dataDe(1, 10, 2021));
    EXPECT_TRUE(dias[0].emC && dias[0].temCarga);
    std::vector<std::string> diferentes;
    for (const auto& c : dias[0].campos)
        if (!c.igual()) diferentes.emplace_back(c.nome);
    EXPECT_EQ(diferentes, std::vector<std::string>{"BRIX"});
    // The position in campos is fixed: 4 is BRIX and 5 is POL, after two counts of loads and two
    // weights. Both are kept with two places, so 20.00 is 2000 units.
    EXPECT_EQ(dias[0].campos[4].recalculado, 2000);  // BRIX 20.00
    EXPECT_EQ(dias[0].campos[5].recalculado, 1446);  // POL 14.46

    EXPECT_EQ(dias[1].DATA, store::dataDe(2, 10, 2021));
    EXPECT_TRUE(!dias[1].emC && dias[1].temCarga && dias[1].campos.empty());
    EXPECT_EQ(dias[2].DATA, store::dataDe(3, 10, 2021));
    EXPECT_TRUE(dias[2].emC && !dias[2].temCarga && dias[2].campos.empty());
}

TEST_F(ConferenciaTest, EachDayCarriesItsLoadsWithThePolOfTheirJuiceAndTheValuesOfEachSide) {
    // Fund 7: day 1 an analysed load and an unanalysed one, day 2 two analysed loads (one with no
    // saccharimeter reading, whose pol is 0.65 x Brix); fund 8's load on day 1 is not fund 7's.
    store::EXPA frio = carga(7, 2, 2000, 18.25);
    // Colder than 20 degrees on purpose: 7 - 20 = -13 makes the temperature correction lower the
    // reading, where the other loads, at 25, raise it.
    frio.LSAC = 80.5;
    frio.TEMP = 7;
    store::EXPA semLeitura = carga(7, 2, 8000, 21.00);
    semLeitura.LSAC = 0;
    const std::vector<store::EXPA> cargas = {carga(7, 1, 20000, 20.00), semLeitura,
                                             carga(8, 1, 5000, 25.00), carga(7, 1, 10000, 0), frio};
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), cargas), 0);
    EXPC dia1 = apoio::diaDeDuasCargas<EXPC>(7, store::dataDe(1, 10, 2021));
    dia1.BRIX = 20.01;
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), std::vector<EXPC>{dia1}), 0);

    std::vector<consecana::DiaConferido> dias;
    std::string erro;
    ASSERT_EQ(consecana::DetalhaDias(pasta.caminho(), 7, &dias, &erro), 0) << erro;
    ASSERT_EQ(dias.size(), 2u);

    // Reduces a day to pairs of certificate and pol, checking on the way that each load belongs to
    // that day and to fund 7. It uses EXPECT because an ASSERT cannot stand in a function that
    // returns a value.
    auto cargasDe = [](const consecana::DiaConferido& d) {
        std::vector<std::pair<Long, double>> r;
        for (const auto& c : d.cargas) {
            EXPECT_EQ(c.carga.DATAP1, d.DATA);
            EXPECT_EQ(c.carga.CODFUN, 7);
            r.emplace_back(c.carga.NCERT, c.polCaldo);
        }
        return r;
    };
    // 60.00 x (1 + 0.000255 x 5) x (0.2605 - 0.0009882 x 20.00) = 14.4626; 0 when not analysed;
    // 0.65 x 21.00 = 13.65; 80.5 x (1 - 0.000255 x 13) x (0.2605 - 0.0009882 x 18.25) = 19.4538.
    EXPECT_EQ(cargasDe(dias[0]), (std::vector<std::pair<Long, double>>{{cargas[0].NCERT, 14.46},
                                                                       {cargas[3].NCERT, 0.0}}));
    // Loads come in the order they have in the file. frio was created before semLeitura and has
    // the lower certificate, yet it was written last and so is expected second.
    EXPECT_EQ(cargasDe(dias[1]), (std::vector<std::pair<Long, double>>{{cargas[1].NCERT, 13.65},
                                                                       {cargas[4].NCERT, 19.45}}));
    EXPECT_EQ(dias[0].cargas[0].carga.PESOLIQ, 20000);
    EXPECT_EQ(dias[1].cargas[1].carga.TEMP, 7);

    // Day 1 on both sides; day 2 computed only: (21.00 x 8 + 18.25 x 2) / 10 = 20.45 Brix and
    // (13.65 x 8 + 19.45 x 2) / 10 = 14.81 pol over 10 t in 2 loads.
    ASSERT_EQ(dias[0].declarados.size(), 11u);
    ASSERT_EQ(dias[0].calculados.size(), 11u);
    EXPECT_EQ(std::string(dias[0].declarados[4].nome), "BRIX");
    EXPECT_EQ(dias[0].declarados[4].unidades, 2001);
    EXPECT_EQ(dias[0].calculados[4].unidades, 2000);
    // campos must repeat, field by field, the same units as the two separate lists; a screen may
    // then show either without the figures disagreeing.
    for (std::size_t i = 0; i < dias[0].campos.size(); ++i) {
        EXPECT_EQ(dias[0].campos[i].declarado, dias[0].declarados[i].unidades);
        EXPECT_EQ(dias[0].campos[i].recalculado, dias[0].calculados[i].unidades);
    }
    // A day that C lacks still shows its calculated values; only the declared list and the
    // comparison are empty.
    EXPECT_TRUE(dias[1].declarados.empty() && dias[1].campos.empty());
    ASSERT_EQ(dias[1].calculados.size(), 11u);
    // The first six fields in their fixed order. Weights are in kg, which is tonnes at three
    // places, so 10 t is 10000; Brix and pol are in hundredths.
    const std::pair<const char*, std::int64_t> dia2[] = {{"CARFOR", 2},     {"CARANA", 2},
                                                         {"TONFOR", 10000}, {"TONANA", 10000},
                                                         {"BRIX", 2045},    {"POL", 1481}};
    for (std::size_t i = 0; i < std::size(dia2); ++i) {
        SCOPED_TRACE(dia2[i].first);
        EXPECT_EQ(std::string(dias[1].calculados[i].nome), dia2[i].first);
        EXPECT_EQ(dias[1].calculados[i].unidades, dia2[i].second);
    }
}

// The sign must survive when the whole part is zero: -1 unit at four places is "-0.0001", although
// -1 / 10000 is 0 in integers. Zeros are filled in after the point, and with no places there is no
// point at all.
TEST(TextoDecimal, WritesEveryPlaceWithItsSign) {
    struct Caso {
        std::int64_t unidades;
        int casas;
        const char* texto;
    } casos[] = {{0, 0, "0"},        {3, 0, "3"},        {1531619, 4, "153.1619"},
                 {-1, 4, "-0.0001"}, {2150, 2, "21.50"}, {-40000, 3, "-40.000"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(consecana::textoDecimal(c.unidades, c.casas), c.texto);
    }
}

}  // namespace
