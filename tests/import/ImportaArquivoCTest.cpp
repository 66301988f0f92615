/*
 * Imports texts of averages with ImportaArquivoC and checks the EXPC records, both in file order
 * and through their key. A record of TIPO 2 takes its date from v.FimQuinzena, while other types
 * keep the date of their text. Blank lines are numbered but skipped as in A, yet repeated keys are
 * accepted here, so no box is expected in these tests.
 */
#include <gtest/gtest.h>

#include "ApoioImportacao.h"
#include "import/ImportaArquivos.h"

using namespace import;
using apoio::arquivoDe;
using apoio::linhaDe;
using apoio::registrosDe;

namespace {

// The default amounts have one and four decimals, to show the padding and the rounding to three.
std::string media(std::string_view codfun, std::string_view tipo, std::string_view data,
                  std::string_view tonfor = "1234.5", std::string_view tonana = "12.3456") {
    return linhaDe<TXC>({{TXC::CODFUN, codfun},
                         {TXC::TIPO, tipo},
                         {TXC::DATA, data},
                         {TXC::TONFOR, tonfor},
                         {TXC::TONANA, tonana},
                         {TXC::CARFOR, "3"},
                         {TXC::CARANA, "2"},
                         {TXC::BRIX, "21.53"},
                         {TXC::POL, "18.2"},
                         {TXC::PZA, "84.5"},
                         {TXC::FIBRA, "12.1"},
                         {TXC::PC, "14.321"},
                         {TXC::AR, "0.6543"},
                         {TXC::FDEP, "1.0234"},
                         {TXC::ATR, "140.1234"}});
}

class ImportaArquivoCTest : public apoio::ImportacaoTest {};

TEST_F(ImportaArquivoCTest, FortnightRecordIsDatedThePeriodsLastDayWhateverItsTextDate) {
    escreveC(arquivoDe({media("00000001", "2", "01012000"),  // 1
                        media("1", "2", "99999999"),         // 2
                        "   ",                               // 3: blanks only
                        media("1", "1", "31022021"),         // 4
                        media("1", "3", "10102021", "    -0.0005", "")}));
    const int antes = apoio::descritoresAbertos();

    ASSERT_EQ(ImportaArquivoC(v), 0);

    const auto c = registrosDe<store::EXPC>(pasta.caminho());
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].DATA, v.FimQuinzena);
    EXPECT_EQ(c[1].DATA, v.FimQuinzena);
    EXPECT_EQ(c[2].DATA, store::Data{});
    EXPECT_EQ(c[3].DATA, store::dataDe(10, 10, 2021));
    EXPECT_EQ((std::vector<store::Long>{c[0].LINHA, c[1].LINHA, c[2].LINHA, c[3].LINHA}),
              (std::vector<store::Long>{1, 2, 4, 5}));

    const store::EXPC& r = c[0];
    EXPECT_EQ(r.CODFUN, 1);
    EXPECT_EQ(r.TIPO, "2");
    EXPECT_EQ(r.TONFOR.texto(), "1234.500");
    // 12.3456 is rounded to 12.346, and -0.0005 in the last record to -0.001, so halves go away
    // from zero.
    EXPECT_EQ(r.TONANA.texto(), "12.346");
    EXPECT_EQ(r.CARFOR, 3);
    EXPECT_EQ(r.CARANA, 2);
    EXPECT_EQ(r.BRIX, 21.53);
    EXPECT_EQ(r.POL, 18.2);
    EXPECT_EQ(r.PZA, 84.5);
    EXPECT_EQ(r.FIBRA, 12.1);
    EXPECT_EQ(r.PC, 14.321);
    EXPECT_EQ(r.AR, 0.6543);
    EXPECT_EQ(r.FDEP, 1.0234);
    EXPECT_EQ(r.ATR, 140.1234);
    EXPECT_EQ(c[3].TONFOR.texto(), "-0.001");
    EXPECT_EQ(c[3].TONANA.texto(), "0.000");

    EXPECT_TRUE(ui.caixas().empty());
    EXPECT_EQ(ui.processos().back(), "Importando Dados de C");
    esperaTudoFechado(antes);
}

TEST_F(ImportaArquivoCTest, LineBlankOnlyInItsLayoutIsARecordAndNotABlankLine) {
    const std::string brancos(TXC::tamanho, ' ');
    escreveC(arquivoDe({media("1", "2", "15102021"),           // 1
                        brancos + "\r" + media("2", "2", ""),  // 2: a lone CR, no line end
                        brancos + "   ",                       // 3: blanks past the layout
                        media("3", "2", "15102021")}));        // 4

    ASSERT_EQ(ImportaArquivoC(v), 0);

    const auto c = registrosDe<store::EXPC>(pasta.caminho());
    ASSERT_EQ(apoio::linhasDe(c), (std::vector<store::Long>{1, 2, 4}));
    EXPECT_EQ(c[1].CODFUN, 0);
    EXPECT_EQ(c[1].TIPO, " ");
    EXPECT_EQ(c[1].TONFOR.texto(), "0.000");
}

TEST_F(ImportaArquivoCTest, RecordsWithTheSameKeyAreAllKept) {
    // The three lines differ only in TONFOR, which is no part of the key, so file order must
    // decide among them.
    escreveC(arquivoDe({media("7", "1", "11102021"), media("7", "1", "11102021", "1"),
                        media("7", "1", "11102021", "2")}));

    ASSERT_EQ(ImportaArquivoC(v), 0);

    // Read through the key, which the import has built.
    store::ArquivoDados<store::EXPC> c(pasta.caminho());
    ASSERT_EQ(c.abre(store::modo::SoLeitura), 0);
    c.limpa();
    c.reg.CODFUN = 7;
    c.reg.TIPO = "1";
    c.reg.DATA = store::dataDe(11, 10, 2021);
    ASSERT_EQ(c.busca(store::EXPC::CP_CODFOR_CODFUN_TIPO_DATA), 0);
    EXPECT_EQ(c.reg.LINHA, 1);
    // The search has already read the first record; positioning on the key again makes the loop
    // start with it, so the lines come out as 1, 2, 3.
    ASSERT_EQ(c.posicionaChave(store::EXPC::CP_CODFOR_CODFUN_TIPO_DATA), 0);
    std::vector<store::Long> linhas;
    while (c.proximo() == 0)
        linhas.push_back(c.reg.LINHA);
    EXPECT_EQ(linhas, (std::vector<store::Long>{1, 2, 3}));
    EXPECT_TRUE(ui.caixas().empty());
}

}  // namespace
