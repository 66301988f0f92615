/*
 * Runs ImportaArquivoA over small texts and checks the EXPA and EXPB records, the boxes and the
 * progress state it leaves. A test writes its text with escreveA, imports it through the fixture's
 * v and reads the records back with registrosDe. Blank lines use up a number but give no record,
 * and a repeated certificate ends the import with 40, keeping the loads before it. Several tests
 * import more than once into the same folder, so an import must cope with the files of the one
 * before.
 */
#include <gtest/gtest.h>

#include "ApoioImportacao.h"
#include "import/ImportaArquivos.h"

using namespace import;
using apoio::arquivoDe;
using apoio::linhaDe;
using apoio::registrosDe;

namespace {

// Only code and certificate vary, as these decide which records arise; the first test checks the
// other fields against the fixed values here.
std::string carga(std::string_view codfun, std::string_view ncert) {
    return linhaDe<TXA>({{TXA::CODFUN, codfun},
                         {TXA::NCERT, ncert},
                         {TXA::PLACA, "ABC1D23"},
                         {TXA::DATAP1, "15102021"},
                         {TXA::PESOLIQ, "45230"},
                         {TXA::BRIX, "21.53"},
                         {TXA::LSAC, "68.30"},
                         {TXA::TEMP, "25"},
                         {TXA::PBU, "135.2"},
                         {TXA::CLARIFICANTE, "S"}});
}

class ImportaArquivoATest : public apoio::ImportacaoTest {};

TEST_F(ImportaArquivoATest, EachLineBecomesARecordNumberedByItsLine) {
    // The cut at 48 characters keeps DATAP1, BRIX and TEMP but drops the columns behind them, so
    // this load shows what a missing field becomes. Its date, 31 February, does not exist.
    const std::string linha48 = linhaDe<TXA>({{TXA::CODFUN, "      77"},
                                              {TXA::NCERT, "       2"},
                                              {TXA::DATAP1, "31022021"},
                                              {TXA::BRIX, "02153"},
                                              {TXA::TEMP, "25"}})
                                    .substr(0, 48);
    escreveA(carga("00001234", "00004567") + "\r\n" +  // 1
             "      \r\n" +                            // 2: blanks only
             "\n" +                                    // 3: empty
             linha48 + "\n" +                          // 4
             carga("12A4", "1,5") + "\r\n" +           // 5: code and certificate no numbers
             carga("1234", "9") + "\n" +               // 6
             carga("9426", "10") + "\n" +              // 7: 8192 away from 1234
             carga("1234", "11"));                     // 8: no line end
    const int antes = apoio::descritoresAbertos();

    ASSERT_EQ(ImportaArquivoA(v), 0);

    const auto a = registrosDe<store::EXPA>(pasta.caminho());
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].LINHA, 1);
    EXPECT_EQ(a[0].CODFUN, 1234);
    EXPECT_EQ(a[0].NCERT, 4567);
    EXPECT_EQ(a[0].PLACA, "ABC1D23");
    EXPECT_EQ(a[0].DATAP1, store::dataDe(15, 10, 2021));
    EXPECT_EQ(a[0].PESOLIQ, 45230);
    EXPECT_EQ(a[0].BRIX, 21.53);
    EXPECT_EQ(a[0].LSAC, 68.3);
    EXPECT_EQ(a[0].TEMP, 25);
    EXPECT_EQ(a[0].PBU, 135.2);
    EXPECT_EQ(a[0].CLARIFICANTE, "S");

    EXPECT_EQ(a[1].LINHA, 4);
    EXPECT_EQ(a[1].CODFUN, 77);
    EXPECT_EQ(a[1].DATAP1, store::Data{});
    // Digits without a point are taken as they stand: 02153 gives 2153, not 21.53.
    EXPECT_EQ(a[1].BRIX, 2153);
    EXPECT_EQ(a[1].TEMP, 25);
    EXPECT_EQ(a[1].PBU, 0);
    EXPECT_EQ(a[1].CLARIFICANTE, " ");
    EXPECT_EQ(a[1].PLACA, "       ");

    EXPECT_EQ(a[2].LINHA, 5);
    // Text that is no number as a whole reads as zero, not as its leading digits, and the load is
    // still recorded.
    EXPECT_EQ(a[2].CODFUN, 0);
    EXPECT_EQ(a[2].NCERT, 0);
    EXPECT_EQ(a[3].LINHA, 6);
    EXPECT_EQ(a[3].NCERT, 9);

    // EXPB holds each code of the loads once, and nothing else of them.
    const auto b = registrosDe<store::EXPB>(pasta.caminho());
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].CODFUN, 1234);
    EXPECT_EQ(b[1].CODFUN, 77);
    EXPECT_EQ(b[2].CODFUN, 0);
    EXPECT_EQ(b[3].CODFUN, 9426);
    EXPECT_TRUE(b[0].NOMEFOR.emBranco());
    EXPECT_EQ(b[0].LINHA, 0);

    EXPECT_EQ(v.totalLinhas, 8);
    EXPECT_EQ(v.numeroLinha, 8u);
    EXPECT_EQ(v.PERCENT, 100);
    EXPECT_EQ(ui.processos(), std::vector<std::string>{"Importando Dados de A"});
    EXPECT_TRUE(ui.caixas().empty());
    esperaTudoFechado(antes);
}

TEST_F(ImportaArquivoATest, FileWithoutLoadsGivesAnEmptyFileA) {
    // No loads at all is a success with zero records, not an error.
    for (const char* conteudo : {"", "\r\n\n    \n"}) {
        SCOPED_TRACE(conteudo);
        escreveA(conteudo);
        ASSERT_EQ(ImportaArquivoA(v), 0);
        EXPECT_TRUE(registrosDe<store::EXPA>(pasta.caminho()).empty());
        EXPECT_TRUE(ui.caixas().empty());
        EXPECT_EQ(ui.progressosAbertos(), 0);
    }
}

TEST_F(ImportaArquivoATest, LineBlankOnlyInItsLayoutIsALoadAndNotABlankLine) {
    // A lone CR is no line end: it joins a blank line to the next load.
    const std::string brancos(TXA::tamanho, ' ');
    escreveA(arquivoDe({carga("1", "1"),                      // 1
                        brancos + "\r" + carga("2883", "2"),  // 2
                        brancos + "      ",                   // 3: blanks past the layout
                        carga("3", "3")}));                   // 4

    ASSERT_EQ(ImportaArquivoA(v), 0);

    const auto a = registrosDe<store::EXPA>(pasta.caminho());
    ASSERT_EQ(apoio::linhasDe(a), (std::vector<store::Long>{1, 2, 4}));
    EXPECT_EQ(a[1].CODFUN, 0);
    EXPECT_EQ(a[1].NCERT, 0);
    EXPECT_EQ(a[1].PESOLIQ, 0);
    EXPECT_TRUE(ui.caixas().empty());

    // Another such line is a load of certificate 0 as well, refused as a repeat at its line.
    escreveA(arquivoDe({carga("1", "1"), brancos + "\r" + carga("2883", "2"), brancos + "   x"}));
    EXPECT_EQ(ImportaArquivoA(v), 40);
    ASSERT_EQ(ui.caixas().size(), 2u);
    EXPECT_EQ(ui.caixas()[1].texto,
              "ARQUIVO: A.TXT |LINHA:     3|CERTIFICADO:        0|FUNDO: 00000000");
}

TEST_F(ImportaArquivoATest, RepeatedCertificateStopsTheImportAtItsLine) {
    // One refused import. The last of linhas must be the first repeat, because the test expects
    // exactly linhas.size() - 1 records.
    struct Caso {
        const char* nome;
        std::vector<std::string> linhas;  // the last one repeats a certificate
        std::string texto;
        int depois = 1;  // lines after the repeat, never taken
    };
    std::vector<std::string> onze{carga("00000001", "00004567")};
    for (int i = 1; i <= 10; ++i)
        onze.push_back(carga("00000001", std::to_string(i)));
    auto com = [](std::vector<std::string> l, std::string ultima) {
        l.push_back(std::move(ultima));
        return l;
    };
    // Loads enough for several parts of the reading, converted ahead of the one refused.
    std::vector<std::string> muitas;
    for (int i = 1; i < 5000; ++i)
        muitas.push_back(carga("00000001", std::to_string(i)));
    // The texts also fix the number formats: the line is padded to six places and the certificate
    // to nine, with points between thousands, and 12.345.678 widens its column instead of being
    // cut. Certificates are compared as numbers, so blank and ABC are both 0, and -0000001 repeats
    // -1 but not 1.
    const Caso casos[] = {
        {"linha 5.000, depois de várias partes", com(muitas, carga("2", "3000")),
         "ARQUIVO: A.TXT |LINHA: 5.000|CERTIFICADO:    3.000|FUNDO: 00000002"},
        // Refused while the reading, on its own thread, may be many parts ahead.
        {"linha 3, antes de muitas partes",
         {carga("1", "1"), carga("1", "2"), carga("2", "1")},
         "ARQUIVO: A.TXT |LINHA:     3|CERTIFICADO:        1|FUNDO: 00000002",
         20'000},
        {"linha 12", com(onze, carga("    1234", "    4567")),
         "ARQUIVO: A.TXT |LINHA:    12|CERTIFICADO:    4.567|FUNDO: 00001234"},
        {"certificado largo",
         {carga("1", "12345678"), carga("7", "12345678")},
         "ARQUIVO: A.TXT |LINHA:     2|CERTIFICADO:12.345.678|FUNDO: 00000007"},
        {"certificados em branco",
         {carga("5", ""), carga("6", "ABC")},
         "ARQUIVO: A.TXT |LINHA:     2|CERTIFICADO:        0|FUNDO: 00000006"},
        // The largest number, its neighbours and those of a 64-bit boundary before the repeat.
        {"maior certificado na primeira e na última linha",
         {carga("1", "99999999"), carga("1", "99999998"), carga("2", "63"), carga("2", "64"),
          carga("2", "0"), carga("3", "99999999")},
         "ARQUIVO: A.TXT |LINHA:     6|CERTIFICADO:99.999.999|FUNDO: 00000003"},
        {"certificado negativo",
         {carga("1", "-1"), carga("1", "-2"), carga("1", "1"), carga("2", "-0000001")},
         "ARQUIVO: A.TXT |LINHA:     4|CERTIFICADO:       -1|FUNDO: 00000002"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::string conteudo;
        for (const std::string& l : c.linhas)
            conteudo += l + "\r\n";
        // These certificates start at 100000 and match no other, so the import can stop only at
        // the intended repeat.
        for (int i = 0; i < c.depois; ++i)
            conteudo += carga("9", std::to_string(100'000 + i)) + "\r\n";
        escreveA(conteudo);
        // Shadow the fixture's members so that each case starts without boxes; this->v then
        // reaches the fixture's file name.
        contexto::InteracaoSilenciosa ui;
        contexto::Validacao v(pasta.caminho(), ui);
        v.NomeArquivoA = this->v.NomeArquivoA;
        const int antes = apoio::descritoresAbertos();

        EXPECT_EQ(ImportaArquivoA(v), 40);

        ASSERT_EQ(ui.caixas().size(), 2u);
        EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
        EXPECT_EQ(ui.caixas()[0].texto, "Erro: Chave duplicada|40");
        EXPECT_EQ(ui.caixas()[0].icone, contexto::Icone::Pare);
        EXPECT_EQ(ui.caixas()[1].titulo, "ERRO GRAVE");
        EXPECT_EQ(ui.caixas()[1].texto, c.texto);
        EXPECT_EQ(ui.caixas()[1].icone, contexto::Icone::Pare);
        const auto a = registrosDe<store::EXPA>(pasta.caminho());
        // Nothing is rolled back: the loads before the repeat stay, and neither the refused one
        // nor those behind it reach EXPA.
        ASSERT_EQ(a.size(), c.linhas.size() - 1);
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].LINHA, static_cast<store::Long>(i + 1));
        EXPECT_EQ(ui.progressosAbertos(), 0);
        EXPECT_FALSE(v.expa.aberto());
        EXPECT_FALSE(v.expb.aberto());
        EXPECT_EQ(apoio::descritoresAbertos(), antes);
    }

    // Nothing was left behind that keeps the next import from re-creating the files.
    escreveA(arquivoDe({carga("1", "1"), carga("2", "2")}));
    ASSERT_EQ(ImportaArquivoA(v), 0);
    EXPECT_EQ(registrosDe<store::EXPA>(pasta.caminho()).size(), 2u);
}

}  // namespace
