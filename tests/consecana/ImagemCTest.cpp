/*
 * Builds the data files A (loads) and B (funds) in a temporary folder, runs ProcessaImagemC over
 * them and reads back the image it writes: one fortnight record of EXPCC per fund code. The
 * expected figures follow the averaging in its two stages, loads into days and days into the
 * fortnight, with rounding at each. Other tests cover the messages shown on the way, a second run
 * over an existing image, and the stops on missing data, after which files and progress window
 * must be closed. Imagem holds the folder, the silent interface and the validation context that
 * the tests share.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "consecana/ImagemC.h"
#include "store/Codificacao.h"

using consecana::ProcessaImagemC;
using store::EXPCC;
using store::Long;

namespace {

// One load of October 2021. Brix 0 or below is an unanalysed load.
struct Carga {
    // Members left out of an initialiser stand for missing measurements: lsac 0 makes pol 0.65 x
    // Brix, and pbu 0 makes fibre 0. Many tests rely on this to keep their figures simple.
    Long codigo;
    int dia;
    Long peso;
    double brix;
    double lsac = 0;
    double pbu = 0;
    Long temp = 25;
};

struct Qualidade {
    double BRIX, POL, PZA, FIBRA, PC, AR, FDEP, ATR;
    // Exact equality of doubles is intended: the image's values are rounded to their places and
    // must be the very doubles the decimal literals give.
    bool operator==(const Qualidade&) const = default;
};

// Lets a failed comparison print its fields by name, where GoogleTest would otherwise show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Qualidade& q) {
    return os << "BRIX " << q.BRIX << " POL " << q.POL << " PZA " << q.PZA << " FIBRA " << q.FIBRA
              << " PC " << q.PC << " AR " << q.AR << " FDEP " << q.FDEP << " ATR " << q.ATR;
}

Qualidade qualidade(const EXPCC& r) {
    return {r.BRIX, r.POL, r.PZA, r.FIBRA, r.PC, r.AR, r.FDEP, r.ATR};
}

// A working folder with files A and B as the imports leave them, and the image built from them.
class Imagem {
  public:
    // The order of these three members matters: v is built from the folder and the interface, so
    // both must be declared before it. Destruction runs the other way, and v goes before the
    // folder it works in is removed.
    apoio::PastaTemporaria pasta;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{pasta.caminho(), ui};

    // The end of the fortnight is the DATA of every image record, whatever the days of its loads.
    Imagem() { v.FimQuinzena = store::dataDe(15, 10, 2021); }

    // EXPA holds `cargas` in this physical order; EXPB every code of them.
    void preenche(const std::vector<Carga>& cargas) {
        // A set, so that a code with several loads gets a single record in B. It also puts B in
        // ascending order of code, while A keeps the order given.
        std::set<Long> codigos;
        for (const Carga& c : cargas)
            codigos.insert(c.codigo);
        preencheA(cargas);
        preencheB({codigos.begin(), codigos.end()});
    }

    void preencheA(const std::vector<Carga>& cargas) {
        store::ArquivoDados<store::EXPA> a(pasta.caminho());
        // Create, open, append, then constroi once after the last record; preencheB does the same.
        // The records lie in the file in the order of the list, which lets a test choose a
        // physical order unlike that of the codes.
        ASSERT_EQ(a.cria(), 0);
        ASSERT_EQ(a.abre(), 0);
        Long linha = 0;
        for (const Carga& c : cargas) {
            // Clears the record buffer, which is reused, so that no field of the previous load
            // stays in this one.
            a.limpa();
            a.reg.CODFUN = c.codigo;
            // Certificate and line are both the load's position from 1, so certificates never
            // repeat within a file.
            a.reg.NCERT = ++linha;
            a.reg.DATAP1 = store::dataDe(c.dia, 10, 2021);
            a.reg.PESOLIQ = c.peso;
            a.reg.BRIX = c.brix;
            a.reg.LSAC = c.lsac;
            a.reg.TEMP = c.temp;
            a.reg.PBU = c.pbu;
            a.reg.LINHA = linha;
            ASSERT_EQ(a.anexa(), 0);
        }
        ASSERT_EQ(a.constroi(), 0);
    }

    // `nomes[i]`, in UTF-8, is stored as the fund name of `codigos[i]`; missing names are blank.
    void preencheB(const std::vector<Long>& codigos, const std::vector<std::string>& nomes = {}) {
        store::ArquivoDados<store::EXPB> b(pasta.caminho());
        ASSERT_EQ(b.cria(), 0);
        ASSERT_EQ(b.abre(), 0);
        for (std::size_t i = 0; i < codigos.size(); ++i) {
            b.limpa();
            b.reg.CODFUN = codigos[i];
            // The file holds names in Latin-1, one byte for each accented letter, while the tests
            // are written in UTF-8.
            if (i < nomes.size()) b.reg.NOMEFUN = store::utf8ParaLatin1(nomes[i]);
            b.reg.LINHA = static_cast<Long>(i + 1);
            ASSERT_EQ(b.anexa(), 0);
        }
        ASSERT_EQ(b.constroi(), 0);
    }

    // The image in physical order, the order it was written in.
    std::vector<EXPCC> registros() {
        store::ArquivoDados<EXPCC> cc(pasta.caminho());
        std::vector<EXPCC> r;
        // EXPECT and not ASSERT, since a function that returns a value cannot hold an ASSERT. If
        // the image does not open, the test has already failed whatever list comes back.
        EXPECT_EQ(cc.abre(), 0);
        cc.posiciona();
        while (cc.proximo() == 0)
            r.push_back(cc.reg);
        return r;
    }

    // Holds after success and after failure alike, so an early stop must not leave a file or a
    // progress window open.
    void esperaTudoFechado() const {
        EXPECT_FALSE(v.expa.aberto());
        EXPECT_FALSE(v.expb.aberto());
        EXPECT_FALSE(v.expcc.aberto());
        EXPECT_EQ(ui.progressosAbertos(), 0);
    }

    void esperaCaixaDeErro(int codigo) const {
        // Has to be an ASSERT: with no box shown, the lines below would index an empty list.
        ASSERT_EQ(ui.caixas().size(), 1u);
        EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
        EXPECT_EQ(ui.caixas()[0].icone, contexto::Icone::Pare);
        // The box's text ends with a bar and the numeric error code; only this ending is checked,
        // not the wording before it.
        const std::string fim = "|" + std::to_string(codigo);
        EXPECT_TRUE(ui.caixas()[0].texto.ends_with(fim)) << ui.caixas()[0].texto;
    }
};

TEST(ImagemC, LoadsOfADayAverageByTheirWeight) {
    Imagem img;
    img.preenche({{7, 3, 20000, 20.00, 0, 120.0},
                  {7, 3, 10000, 23.00, 0, 120.0},
                  {7, 3, 10000, 21.00, 0, 120.2}});
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    img.esperaTudoFechado();
    EXPECT_TRUE(img.ui.caixas().empty());
    // Progress counts loads, not codes: three loads of a single code make 3 of 3.
    EXPECT_EQ(img.v.contadorProgresso, 3);
    EXPECT_EQ(img.v.totalProgresso, 3);
    EXPECT_EQ(img.v.PERCENT, 100);

    const auto r = img.registros();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].CODFUN, 7);
    EXPECT_EQ(r[0].TIPO, "2");
    EXPECT_EQ(r[0].DATA, img.v.FimQuinzena);
    // Brix is (20.00 x 20 + 23.00 x 10 + 21.00 x 10) / 40 = 21.00, where a plain mean of the three
    // loads would give 21.33.
    EXPECT_EQ(r[0].TONFOR.texto(), "40.000");
    EXPECT_EQ(r[0].TONANA.texto(), "40.000");
    EXPECT_EQ(r[0].CARFOR, 3);
    EXPECT_EQ(r[0].CARANA, 3);
    // Pol 0.65 x Brix; the cake averages 120.05, taken as 120.1, so the fibre is 11.42.
    EXPECT_EQ(qualidade(r[0]),
              (Qualidade{21.00, 13.65, 65.00, 11.42, 9.1129, 2.1229, 0.7805, 104.2647}));
}

TEST(ImagemC, PolOfTheJuiceComesFromEachLoadsReading) {
    struct Caso {
        Carga carga;
        double pol;
    };
    // Each load has a code of its own, so the fund's POL is that load's pol with no averaging in
    // between. The codes ascend, as the image does, which lets row i be checked against record i.
    const Caso casos[] = {
        {{1, 2, 10000, 20.00, 60.00, 0, 25}, 14.46},
        {{2, 2, 10000, 21.00, 0, 0, 25}, 13.65},  // no reading: 0.65 x Brix
        {{3, 2, 10000, 21.50, 68.30, 0, 18}, 16.33},
    };
    Imagem img;
    std::vector<Carga> cargas;
    for (const Caso& c : casos)
        cargas.push_back(c.carga);
    img.preenche(cargas);
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    const auto r = img.registros();
    ASSERT_EQ(r.size(), std::size(casos));
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(r[i].CODFUN);
        EXPECT_EQ(r[i].POL, casos[i].pol);
    }
}

TEST(ImagemC, UnanalysedCodeHasItsCaneButNoQuality) {
    Imagem img;
    // Brix 0 and a negative Brix both mean not analysed, and the other readings, though present,
    // are then ignored. The cane still counts as delivered: 15 t + 5 t = 20.000 in TONFOR, against
    // 0.000 in TONANA.
    img.preenche({{5, 1, 15000, 0, 60.00, 135.0}, {5, 2, 5000, -1.0, 60.00, 135.0}});
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    const auto r = img.registros();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].TONFOR.texto(), "20.000");
    EXPECT_EQ(r[0].TONANA.texto(), "0.000");
    EXPECT_EQ(r[0].CARFOR, 2);
    EXPECT_EQ(r[0].CARANA, 0);
    EXPECT_EQ(qualidade(r[0]), (Qualidade{0, 0, 0, 0, 0, 0, 0, 0}));
}

// A day's average of its analysed loads weighs with all the cane of that day.
TEST(ImagemC, UnanalysedLoadsLetTheirDayStandForAllItsCane) {
    struct Caso {
        const char* nome;
        std::vector<Carga> cargas;
        const char* tonfor;
        const char* tonana;
        Long carana;
        Qualidade qualidade;
    };
    // Each case is a fund of its own, numbered in ascending order so that records and cases line
    // up. In the second, the day with no analysis lowers nothing: Brix stays 20.00, not 13.33. In
    // the third, weighing by the analysed cane alone would give (20.00 x 20 + 23.00 x 10) / 30 =
    // 21.00 in place of 20.75.
    const Caso casos[] = {
        {"one day, one load analysed",
         {{1, 4, 20000, 20.00, 60.00, 135.0}, {1, 4, 10000, 0}},
         "30.000",
         "20.000",
         1,
         {20.00, 14.46, 72.30, 12.79, 10.4860, 1.6535, 0.8682, 112.9505}},
        {"a day without analysis is left out",
         {{2, 4, 20000, 20.00}, {2, 5, 10000, 0}},
         "30.000",
         "20.000",
         1,
         {20.00, 13.00, 65.00, 0, 10.4641, 0, 0.7805, 98.0292}},
        // (20.00 x 30000 + 23.00 x 10000) / 40000
        {"a partly analysed day weighs with its whole weight",
         {{3, 4, 20000, 20.00}, {3, 4, 10000, 0}, {3, 5, 10000, 23.00}},
         "40.000",
         "30.000",
         2,
         {20.75, 13.49, 65.01, 0, 10.8599, 0, 0.7806, 101.7371}},
    };
    Imagem img;
    std::vector<Carga> cargas;
    for (const Caso& c : casos)
        cargas.insert(cargas.end(), c.cargas.begin(), c.cargas.end());
    img.preenche(cargas);
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    const auto r = img.registros();
    ASSERT_EQ(r.size(), std::size(casos));
    for (std::size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE(casos[i].nome);
        EXPECT_EQ(r[i].TONFOR.texto(), casos[i].tonfor);
        EXPECT_EQ(r[i].TONANA.texto(), casos[i].tonana);
        EXPECT_EQ(r[i].CARANA, casos[i].carana);
        EXPECT_EQ(qualidade(r[i]), casos[i].qualidade);
    }
}

TEST(ImagemC, LoadsGroupByCodeAndDateWhateverTheirPhysicalOrder) {
    Imagem img;
    // Out of order in both respects: code 20 comes before code 10 and its day 2 before its day 1,
    // and the two loads of code 10 are apart. Grouping by neighbouring records would split the
    // funds.
    img.preenche({{20, 2, 15000, 23.00},
                  {10, 5, 12000, 22.00},
                  {20, 1, 10000, 20.00},
                  {10, 5, 8000, 22.00},
                  {20, 1, 20000, 21.00}});
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    const auto r = img.registros();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].CODFUN, 10);
    EXPECT_EQ(r[1].CODFUN, 20);
    for (const EXPCC& e : r) {
        SCOPED_TRACE(e.CODFUN);
        EXPECT_EQ(e.TIPO, "2");
        EXPECT_EQ(e.DATA, img.v.FimQuinzena);
    }
    EXPECT_EQ(r[0].CARFOR, 2);
    EXPECT_EQ(r[0].BRIX, 22.00);
    EXPECT_EQ(r[1].CARFOR, 3);
    EXPECT_EQ(r[1].TONFOR.texto(), "45.000");
    // Day 1 averages 20.67, day 2 23.00: (20.67 x 30000 + 23.00 x 15000) / 45000 = 21.4467.
    // All loads pooled in one day would give 21.44.
    EXPECT_EQ(r[1].BRIX, 21.45);
}

TEST(ImagemC, TonnesAreExactBeyondThe32BitRangeOfAWeight) {
    Imagem img;
    // Each weight fits a signed 32-bit integer, whose limit is 2147483647, but their sum of
    // 4000000001 kg does not. The odd kilogram shows that no digit is lost on the way.
    img.preenche({{1, 1, 2000000001, 20.00}, {1, 2, 2000000000, 0}});
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    const auto r = img.registros();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].TONFOR.texto(), "4000000.001");
    EXPECT_EQ(r[0].TONANA.texto(), "2000000.001");
    EXPECT_EQ(r[0].BRIX, 20.00);
}

TEST(ImagemC, StepMessageNamesEachCodeInItsTurn) {
    Imagem img;
    img.preencheA({{1234, 1, 10000, 20.00}, {98765432, 1, 10000, 20.00}});
    // The second name has 31 letters and loses its X: the message keeps 30. Padding goes by
    // characters and not by UTF-8 bytes, so the accented letters do not shift the number, which
    // ends in the same column on both lines.
    img.preencheB({1234, 98765432}, {"FAZENDA SÃO JOSÉ", "SÍTIO BOA VISTA DO ALTO DO RIOX"});
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    EXPECT_EQ(img.ui.processos(), (std::vector<std::string>{
                                      "Processando Imagem de (C)",
                                      "00001234-FAZENDA SÃO JOSÉ                    1",
                                      "98765432-SÍTIO BOA VISTA DO ALTO DO RIO      2",
                                  }));
}

TEST(ImagemC, ImageIsRebuiltWholeWithItsKeys) {
    Imagem img;
    img.preenche({{1, 1, 10000, 20.00}, {2, 1, 10000, 20.00}});
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    // The second run must replace the first one's records; appending to them would leave four.
    ASSERT_EQ(ProcessaImagemC(img.v), 0);
    const auto r = img.registros();
    ASSERT_EQ(r.size(), 2u);

    store::ArquivoDados<EXPCC> cc(img.pasta.caminho());
    ASSERT_EQ(cc.abre(), 0);
    cc.reg = r[0];
    // Adding a record the image already has is refused, which proves that the file was left with
    // its unique key built and not merely with its data.
    EXPECT_EQ(cc.adiciona(), store::erro::ChaveDuplicada);
}

TEST(ImagemC, CodeMissingFromBStopsTheImageAfterTheCodesBeforeIt) {
    struct Caso {
        const char* nome;
        std::vector<Long> codigosA;
        std::vector<Long> codigosB;
        std::vector<Long> imagem;
    };
    // Codes are taken in ascending order, not in that of A. With 30, 10, 20 the run writes 10 and
    // stops at 20, so 30 is never reached although B has it. Code 0 sorts first, so the image
    // stays empty even though 10 is known.
    const Caso casos[] = {
        {"code absent from B", {30, 10, 20}, {10, 30}, {10}},
        {"code 0", {10, 0}, {10}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new context for each case: the check on the error box expects exactly one, and boxes
        // add up over the life of the interface.
        Imagem img;
        std::vector<Carga> cargas;
        for (Long codigo : c.codigosA)
            cargas.push_back({codigo, 1, 10000, 20.00});
        img.preencheA(cargas);
        img.preencheB(c.codigosB);
        EXPECT_EQ(ProcessaImagemC(img.v), store::erro::RegistroNaoEncontrado);
        img.esperaCaixaDeErro(store::erro::RegistroNaoEncontrado);
        img.esperaTudoFechado();
        std::vector<Long> gravados;
        // What was written before the stop remains in the file and can be read; the run does not
        // undo it. Callers must go by the returned code, not by the image's presence.
        for (const EXPCC& e : img.registros())
            gravados.push_back(e.CODFUN);
        EXPECT_EQ(gravados, c.imagem);
    }
}

// A exists but holds no loads, so the first read meets the end of the file. That counts as a grave
// error, not as an empty fortnight, yet the image has already been created: registros opens it and
// finds nothing.
TEST(ImagemC, EmptyAStopsTheImageAtTheFirstRead) {
    Imagem img;
    img.preenche({});
    EXPECT_EQ(ProcessaImagemC(img.v), store::erro::FimDosRegistros);
    img.esperaCaixaDeErro(store::erro::FimDosRegistros);
    img.esperaTudoFechado();
    EXPECT_TRUE(img.registros().empty());
}

}  // namespace
