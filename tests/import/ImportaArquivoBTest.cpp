/*
 * Imports supplier texts with ImportaArquivoB and checks the EXPB records and the box raised on a
 * repeated code. Records keep their names in Latin-1 whichever encoding the text came in, while
 * box texts are UTF-8. EXPB is also written by the import of A, so the first test runs A before B
 * to show that B starts the file afresh.
 */
#include <gtest/gtest.h>

#include "ApoioImportacao.h"
#include "import/ImportaArquivos.h"
#include "store/Codificacao.h"

using namespace import;
using apoio::arquivoDe;
using apoio::linhaDe;
using apoio::registrosDe;

namespace {

// Names in Latin-1, as the mills' systems write them.
const std::string joseLatin1 = "JOS\xC9 DA CONCEI\xC7\xC3O";
// A hex escape swallows any hex digits behind it, so a letter from A to F right after the accent
// would need a split literal; here an O follows.
const std::string fundoLatin1 = "FUNDO S\xC3O JO\xC3O";
const std::string municipioLatin1 = "RIBEIR\xC3O PRETO";

// The defaults serve tests that care only about the code; the city carries an accent in every
// line.
std::string fornecedor(std::string_view codfun, std::string_view nome = "MARIA",
                       std::string_view fundo = "FUNDO MARIA") {
    return linhaDe<TXB>({{TXB::CODFUN, codfun},
                         {TXB::NOMEFOR, nome},
                         {TXB::NOMEFUN, fundo},
                         {TXB::CPF_CNPJ, "12345678909"},
                         {TXB::UF, "SP"},
                         {TXB::MUNICIPIO, municipioLatin1},
                         {TXB::TIPOFORNE, "1"},
                         {TXB::AFC, "S"},
                         {TXB::SINDICATO, "N"},
                         {TXB::MAIORATR, "X"}});
}

class ImportaArquivoBTest : public apoio::ImportacaoTest {};

TEST_F(ImportaArquivoBTest, LineWhoseCodeReadsAsZeroIsSkippedAndUsesUpItsNumber) {
    // What the import of A left in EXPB goes: B re-creates the file.
    escreveA(arquivoDe({linhaDe<TXA>({{TXA::CODFUN, "99"}, {TXA::NCERT, "1"}})}));
    ASSERT_EQ(ImportaArquivoA(v), 0);
    escreveB(arquivoDe({fornecedor("00000001", joseLatin1, fundoLatin1), fornecedor(""),
                        fornecedor("ABC"), fornecedor("00000000"), "", fornecedor("2")}));
    const int antes = apoio::descritoresAbertos();

    ASSERT_EQ(ImportaArquivoB(v), 0);

    const auto b = registrosDe<store::EXPB>(pasta.caminho());
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].LINHA, 1);
    EXPECT_EQ(b[0].CODFUN, 1);
    EXPECT_EQ(b[0].NOMEFOR.semBrancosFinais(), joseLatin1);
    EXPECT_EQ(b[0].NOMEFUN.semBrancosFinais(), fundoLatin1);
    EXPECT_EQ(b[0].CPF_CNPJ, "12345678909");
    EXPECT_EQ(b[0].UF, "SP");
    EXPECT_EQ(b[0].MUNICIPIO.semBrancosFinais(), municipioLatin1);
    EXPECT_EQ(b[0].TIPOFORNE, "1");
    EXPECT_EQ(b[0].AFC, "S");
    EXPECT_EQ(b[0].SINDICATO, "N");
    EXPECT_EQ(b[0].MAIORATR, "X");
    EXPECT_EQ(b[1].LINHA, 6);
    EXPECT_EQ(b[1].CODFUN, 2);
    EXPECT_TRUE(ui.caixas().empty());
    EXPECT_EQ(ui.processos().back(), "Importando Dados de B");
    esperaTudoFechado(antes);
}

TEST_F(ImportaArquivoBTest, RepeatedCodeStopsTheImportWithTheLineInTheTag) {
    escreveB(arquivoDe({fornecedor("00001234"), fornecedor("5"),
                        fornecedor("    1234", joseLatin1, fundoLatin1), fornecedor("6")}));
    const int antes = apoio::descritoresAbertos();

    EXPECT_EQ(ImportaArquivoB(v), 40);

    ASSERT_EQ(ui.caixas().size(), 1u);
    EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
    EXPECT_EQ(ui.caixas()[0].icone, contexto::Icone::Pare);
    // Both names fill 30 columns: 17 characters plus 13 blanks, and 14 plus 16. Unlike A, B
    // reports the failure in a single box.
    EXPECT_EQ(ui.caixas()[0].texto,
              "Adicionando CADASTRO B LINHA:00003 |CODIGO:    1234 |NOME:JOSÉ DA CONCEIÇÃO" +
                  std::string(13, ' ') + " |FUNDO:FUNDO SÃO JOÃO" + std::string(16, ' ') +
                  "|Erro: Chave duplicada|40");
    const auto b = registrosDe<store::EXPB>(pasta.caminho());
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].CODFUN, 5);
    esperaTudoFechado(antes);
}

TEST_F(ImportaArquivoBTest, Utf8FileReadsTheSameColumnsAsItsLatin1Twin) {
    const std::string latin1 = arquivoDe(
        {fornecedor("1", joseLatin1, fundoLatin1), fornecedor("2", "ANDR\xC9", "FUNDO \xC1GUA")});
    escreveB(latin1);
    ASSERT_EQ(ImportaArquivoB(v), 0);
    // Read into memory now, since the next import re-creates the same EXPB.
    const auto esperado = registrosDe<store::EXPB>(pasta.caminho());

    // Each accent now takes two bytes, so cutting the line by bytes would shift the fields behind
    // a name; the comparison below proves that they stay in place.
    escreveB(store::latin1ParaUtf8(latin1));
    ASSERT_EQ(ImportaArquivoB(v), 0);
    const auto lido = registrosDe<store::EXPB>(pasta.caminho());

    ASSERT_EQ(lido.size(), 2u);
    ASSERT_EQ(esperado.size(), 2u);
    EXPECT_EQ(lido[0].NOMEFOR.semBrancosFinais(), joseLatin1);
    for (std::size_t i = 0; i < lido.size(); ++i) {
        SCOPED_TRACE(i);
        const store::EXPB& a = lido[i];
        const store::EXPB& b = esperado[i];
        EXPECT_EQ(std::tie(a.CODFUN, a.NOMEFOR, a.NOMEFUN, a.CPF_CNPJ, a.UF, a.MUNICIPIO,
                           a.TIPOFORNE, a.AFC, a.SINDICATO, a.MAIORATR, a.LINHA),
                  std::tie(b.CODFUN, b.NOMEFOR, b.NOMEFUN, b.CPF_CNPJ, b.UF, b.MUNICIPIO,
                           b.TIPOFORNE, b.AFC, b.SINDICATO, b.MAIORATR, b.LINHA));
    }
    EXPECT_TRUE(ui.caixas().empty());
}

}  // namespace
