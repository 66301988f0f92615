/*
 * Runs the field checks of files A and B by themselves and compares the findings they write. For
 * each case verifica builds a period, changes it, writes it, opens the validation files, runs A
 * then B, closes the files and reads the error file back. Both steps write to the same error file
 * and share the counter TotalErros, so the order of the two calls fixes the numbering of the
 * lines. A last test covers a file without records, where the step reports through a box instead
 * of a finding.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "checks/LogErros.h"
#include "checks/PeriodoTeste.h"
#include "checks/VerificaCampos.h"

using namespace checks;
using periodo_teste::dia;
using periodo_teste::PeriodoTeste;

namespace {

// A case lists findings alone; their count is also the expected TotalErros, so no separate number
// is kept.
struct Caso {
    const char* nome;
    std::function<void(PeriodoTeste&)> altera;
    std::vector<std::string> achados;  // the error lines of both steps, numbered from 1
};

// The field checks of A then B over the period as changed by the case, alone in the error file.
void verifica(const std::vector<Caso>& casos) {
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        PeriodoTeste p;
        caso.altera(p);
        p.grava();
        // A failed ASSERT returns from verifica, not just from the current case, so the remaining
        // cases of the table are skipped.
        ASSERT_EQ(AbreArquivosValidacao(p.v), 0);
        // The steps return 0 even when they write findings; the number found is in TotalErros. A
        // nonzero return means that the step could not run, as with the empty file below.
        EXPECT_EQ(VerificaCamposA(p.v), 0);
        EXPECT_EQ(VerificaCamposB(p.v), 0);
        FechaArquivosValidacao(p.v);
        EXPECT_EQ(p.linhasDoErro(), periodo_teste::numeradas(caso.achados, 1));
        EXPECT_EQ(p.v.TotalErros, static_cast<int>(caso.achados.size()));
        EXPECT_TRUE(p.ui.caixas().empty());
    }
}

// A CPF/CNPJ is printed at its full width of 14, so an empty one shows as 14 blanks and a CPF of
// 11 digits is followed by 3.
const std::string brancos14(14, ' ');

TEST(VerificaCamposA, EachFailedConditionWritesItsLineInOrder) {
    verifica({
        {"the period's first and last day are inside it",
         [](PeriodoTeste& p) {
             // The period runs from 16/10/2021 to 31/10/2021 with both ends included; the next two
             // cases step one day outside it, to 15/10 and 01/11.
             p.a[0].DATAP1 = dia(16);
             p.a[1].DATAP1 = dia(31);
         },
         {}},
        {"the day before the first day",
         [](PeriodoTeste& p) { p.a[0].DATAP1 = dia(15); },
         {"(A):L-00001 =Data inválida 15/10/2021"}},
        {"the day after the last day",
         [](PeriodoTeste& p) { p.a[2].DATAP1 = dia(1, 11); },
         {"(A):L-00003 =Data inválida 01/11/2021"}},
        {"blank clarifier with Brix 0",
         [](PeriodoTeste& p) {
             // A blank clarifier is accepted because Brix is 0; the next case leaves Brix at 21.5
             // and gets a finding for the same blank.
             p.a[0].CLARIFICANTE = " ";
             p.a[0].BRIX = 0.0;
         },
         {}},
        {"blank clarifier with Brix 21.5",
         [](PeriodoTeste& p) { p.a[0].CLARIFICANTE = " "; },
         {"(A):L-00001 =Clarificante inválido  "}},
        {"a clarifier outside 0-9 is shown in UTF-8",
         [](PeriodoTeste& p) { p.a[1].CLARIFICANTE = "\xC7"; },  // Latin-1 "Ç"
         {"(A):L-00002 =Clarificante inválido Ç"}},
        {"clarifier check switched off by a lower-case n",
         [](PeriodoTeste& p) {
             p.v.ChecaClarificante = 'n';
             p.a[0].CLARIFICANTE = "X";
         },
         {}},
        {"code, certificate and weight zero, then a finding of B in the same sequence",
         [](PeriodoTeste& p) {
             p.a[1].CODFUN = 0;
             p.a[1].NCERT = 0;
             p.a[1].PESOLIQ = 0;
             p.b[0].UF = "";
         },
         {"(A):L-00002 =Cod For/Fundo inválido 00000000",
          "(A):L-00002 =Certif. de pesagem inválido 00000000", "(A):L-00002 =Peso inválido      0",
          "(B):L-00001 =UF inválido   "}},
    });
}

// The checks print the same text, so the number of lines is what tells them apart. Eleven ones
// have correct check digits (54 * 10 mod 11 = 1, then 65 * 10 mod 11 = 1) and are caught as a
// repeated digit alone. Fourteen ones give two lines: the weighted sum 58 leaves 3, so the first
// check digit should be 8, and the digit repeats as well.
TEST(VerificaCamposB, CpfCnpjFindingsShareOneText) {
    verifica({
        {"blank gives B4 alone",
         [](PeriodoTeste& p) { p.b[0].CPF_CNPJ = ""; },
         {"(B):L-00001 =CPF/CNPJ inválido " + brancos14}},
        {"fourteen zeros give B4 and B7",
         [](PeriodoTeste& p) { p.b[0].CPF_CNPJ = "00000000000000"; },
         {"(B):L-00001 =CPF/CNPJ inválido 00000000000000",
          "(B):L-00001 =CPF/CNPJ inválido 00000000000000"}},
        {"eleven ones give B6 alone (their check digits are right)",
         [](PeriodoTeste& p) { p.b[1].CPF_CNPJ = "11111111111"; },
         {"(B):L-00002 =CPF/CNPJ inválido 11111111111   "}},
        {"fourteen ones give B5 and B7",
         [](PeriodoTeste& p) { p.b[1].CPF_CNPJ = "11111111111111"; },
         {"(B):L-00002 =CPF/CNPJ inválido 11111111111111",
          "(B):L-00002 =CPF/CNPJ inválido 11111111111111"}},
        {"a valid CPF left-aligned passes",
         [](PeriodoTeste& p) { p.b[1].CPF_CNPJ = "11144477735"; },
         {}},
        {"a CNPJ with a wrong last digit gives B5",
         [](PeriodoTeste& p) { p.b[1].CPF_CNPJ = "11222333000182"; },
         {"(B):L-00002 =CPF/CNPJ inválido 11222333000182"}},
        {"a valid alphanumeric CNPJ passes",
         [](PeriodoTeste& p) { p.b[1].CPF_CNPJ = "12ABC34501DE35"; },
         {}},
        {"an alphanumeric CNPJ with wrong digits gives B5 alone",
         [](PeriodoTeste& p) { p.b[1].CPF_CNPJ = "12ABC34501DE36"; },
         {"(B):L-00002 =CPF/CNPJ inválido 12ABC34501DE36"}},
    });
}

TEST(VerificaCamposB, EachFailedConditionWritesItsLineInOrder) {
    verifica({
        {"supplier type 5",
         [](PeriodoTeste& p) { p.b[0].TIPOFORNE = "5"; },
         {"(B):L-00001 =Tipo de Fornecedor inválido 5"}},
        {"AFC in lower case",
         [](PeriodoTeste& p) { p.b[1].AFC = "s"; },
         {"(B):L-00002 =AFC (S/N) inválido s"}},
        {"blank municipality",
         [](PeriodoTeste& p) { p.b[1].MUNICIPIO = ""; },
         {"(B):L-00002 =Município Inválido " + std::string(25, ' ')}},
        {"a record with nothing but its line number",
         [](PeriodoTeste& p) {
             p.b[0] = store::EXPB{};
             p.b[0].LINHA = 1;
         },
         {"(B):L-00001 =Código For/Fundo inválido 00000000",
          "(B):L-00001 =Nome Fornecedor inválido " + std::string(30, ' '),
          "(B):L-00001 =Nome Fundo inválido " + std::string(30, ' '),
          "(B):L-00001 =CPF/CNPJ inválido " + brancos14, "(B):L-00001 =UF inválido   ",
          "(B):L-00001 =Município Inválido " + std::string(25, ' '),
          "(B):L-00001 =Tipo de Fornecedor inválido  ", "(B):L-00001 =AFC (S/N) inválido  "}},
    });
}

TEST(VerificaCampos, AnEmptyFileShowsTheEngineBoxAndWritesNothing) {
    PeriodoTeste p;
    p.b.clear();
    p.grava();
    ASSERT_EQ(AbreArquivosValidacao(p.v), 0);
    // Opening a file without records succeeds; the end of the records is met when the step looks
    // for the first one, and its code is returned to the caller.
    EXPECT_EQ(VerificaCamposB(p.v), store::erro::FimDosRegistros);
    FechaArquivosValidacao(p.v);
    ASSERT_EQ(p.ui.caixas().size(), 1u);
    EXPECT_EQ(p.ui.caixas()[0].titulo, "Erro grave");
    EXPECT_EQ(p.ui.caixas()[0].texto, "Erro: Não há mais registros|33");
    EXPECT_TRUE(p.linhasDoErro().empty());
}

}  // namespace
