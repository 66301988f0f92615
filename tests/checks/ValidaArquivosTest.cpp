/*
 * Builds a small fortnight of files, changes it, runs the whole validation stage over it and
 * compares what the stage leaves behind: the return value, the error file line by line, the boxes
 * shown and the progress steps. The table cases go through valida, which applies a change to a
 * fresh PeriodoTeste, writes the files and then calls ValidaArquivos. Separate tests cover the
 * clean run with its progress, an open that fails, and the rounding of PercentualAnalisado.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "checks/PeriodoTeste.h"
#include "checks/ValidaArquivos.h"

using namespace checks;
using periodo_teste::dia;
using periodo_teste::linhaC;
using periodo_teste::PeriodoTeste;

namespace {

// The five lines of a run without findings over the period as built.
const std::vector<std::string> resumoDoPeriodo = {
    "********** NÃO HÁ ERROS NOS ARQUIVOS A,B,C,D ",
    "TON FORNECIDA............    75,000",
    "TON ANALISADA............    50,000",
    "CARGA FORNECIDA..........     1.234",
    "CARGA ANALISADA..........       617   (  50,0%)",
};

// Box text of a step that finds no record in its file. The steps over A show it bare, while the
// sum over C puts NEXT(VXDAT90C)| in front of it.
const std::string semMaisRegistros = "Erro: Não há mais registros|33";

// The result is kept apart from the lines because the two can differ: a run without findings
// writes the five summary lines and still returns 0, whereas a finding adds one line and one to
// the result.
struct Caso {
    const char* nome;
    std::function<void(PeriodoTeste&)> altera;
    std::vector<std::string> linhas;  // after the header
    int erros;                        // the result
    std::vector<std::string> caixas;  // texts of the boxes shown
};

// The whole stage over the period as changed by each case: its error file line by line.
void valida(const std::vector<Caso>& casos) {
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A new period for each case, because altera changes its records in place and the run
        // leaves its boxes and counts in p.ui and p.v.
        PeriodoTeste p;
        // The change must come before grava, which puts the records into the files that the stage
        // reads.
        caso.altera(p);
        p.grava();
        EXPECT_EQ(ValidaArquivos(p.v), caso.erros);
        std::vector<periodo_teste::Linha> esperadas = {{1, std::string(PeriodoTeste::cabecalho)}};
        for (const auto& l : periodo_teste::numeradas(caso.linhas, 2))
            esperadas.push_back(l);
        EXPECT_EQ(p.linhasDoErro(), esperadas);
        std::vector<std::string> caixas;
        for (const contexto::Caixa& c : p.ui.caixas())
            caixas.push_back(c.texto);
        // The whole list is compared, so an extra box, a missing one or another order fails the
        // case; an empty caixas demands that no box appears.
        EXPECT_EQ(caixas, caso.caixas);
        // Holds for the cases with an empty file too: a step that stops at its box must still
        // close its progress window.
        EXPECT_EQ(p.ui.progressosAbertos(), 0);
    }
}

TEST(ValidaArquivos, CleanRunWritesTheHeaderAndTheSummaryAndStepsInOrder) {
    PeriodoTeste p;
    p.grava();
    p.v.TotalLinhas = 7;  // left by an earlier stage: the run counts from zero
    p.v.TotalErros = 3;
    EXPECT_EQ(ValidaArquivos(p.v), 0);
    std::vector<periodo_teste::Linha> esperadas = {{1, std::string(PeriodoTeste::cabecalho)}};
    for (const auto& l : periodo_teste::numeradas(resumoDoPeriodo, 2))
        esperadas.push_back(l);
    EXPECT_EQ(p.linhasDoErro(), esperadas);
    EXPECT_TRUE(p.ui.caixas().empty());
    EXPECT_EQ(p.ui.progressosAbertos(), 0);

    // A, B and C hold 3, 2 and 3 records, the image 4: the steps over the image count their
    // progress against file C.
    struct Passo {
        std::string mensagem;
        double ultimoPercentual;
    };
    // The percentage is records done over the record count of the file used as the base. With 4
    // image records against the 3 of C the last value is 4 * 100 / 3 = 133.33, so going past 100
    // is expected here.
    const std::vector<Passo> passos = {
        {"Verifica Campos Obrigatórios em (A)", 100.0},
        {"Verifica Campos Obrigatórios em (B)", 100.0},
        {"Verificando Integridade de (A) com (B)", 100.0},
        {"Verificando Arquivo (C)", 400.0 / 3},
        {"Somando cana do Arquivo (C)", 100.0},
        {"Somando cana do Arquivo (CC)", 400.0 / 3},
    };
    // Stops the test on a different number of steps, since the loop below indexes p.ui.passos() by
    // the size of the expected list.
    ASSERT_EQ(p.ui.passos().size(), passos.size());
    for (std::size_t i = 0; i < passos.size(); ++i) {
        SCOPED_TRACE(passos[i].mensagem);
        EXPECT_EQ(p.ui.passos()[i].mensagem, passos[i].mensagem);
        EXPECT_EQ(p.ui.passos()[i].janelasAbertas, 1);
        EXPECT_DOUBLE_EQ(p.ui.passos()[i].ultimoPercentual, passos[i].ultimoPercentual);
    }
}

TEST(ValidaArquivos, CrossFileFindingsAndBalance) {
    // The image side of the balance line: 20,000 for supplier 101 plus 55,000 for 202. The cases
    // that print it change C alone, so this half stays the same and only the C half varies.
    const std::string canaDoPeriodo = "CANA DE FORNECEDOR (Ton) => Balança (A):      75,000";
    valida({
        {"an image record without its C counterpart is reported and left out of the totals",
         [](PeriodoTeste& p) { p.c.pop_back(); },
         {"Fundo Agricola =>00000202 Sem Média Quinzenal",
          canaDoPeriodo + "=> Fechamento (C):      20,000",
          "QUANTIDADE DE FORNECEDORES => Balança (A):           2=> Fechamento (C):           1"},
         3,
         {}},
        {"0.001 t of difference, C's value first",
         [](PeriodoTeste& p) { p.c[2].TONFOR = periodo_teste::toneladas(55001); },
         {"(C):L-00000202 =Ton Fornecida diverge C:    55,001/A:    55,000",
          canaDoPeriodo + "=> Fechamento (C):      75,001"},
         2,
         {}},
        {"a supplier of type 2 counts in neither balance",
         [](PeriodoTeste& p) {
             // Supplier 202 carries 55,000 of the 75,000, so leaving it out of one side alone
             // would show up as a balance line. The summary keeps its 75,000, which does not
             // depend on the supplier type.
             p.b[1].TIPOFORNE = "2";
             p.c.push_back(linhaC(4, 202, "2", dia(31), 1000));  // the lookup finds line 3 first
         },
         resumoDoPeriodo,
         0,
         {}},
        {"of C's records of a code, type and date, the first in physical order is compared",
         [](PeriodoTeste& p) {
             // Line number 9 placed at the front shows that position decides, not LINHA. C then
             // adds up to 1,000 + 20,000 + 55,000 = 76,000 over three records; the type 3 record
             // appended next enters neither the sum nor the count.
             p.c.insert(p.c.begin(), linhaC(9, 202, "2", dia(31), 1000));
             p.c.push_back(linhaC(4, 202, "3", dia(31), 55000));
         },
         {"(C):L-00000202 =Ton Fornecida diverge C:     1,000/A:    55,000",
          canaDoPeriodo + "=> Fechamento (C):      76,000",
          "QUANTIDADE DE FORNECEDORES => Balança (A):           2=> Fechamento (C):           3"},
         3,
         {}},
        {"C's harvest record of the image's code and date is not its fortnight's",
         [](PeriodoTeste& p) { p.c.back().TIPO = "3"; },
         {"Fundo Agricola =>00000202 Sem Média Quinzenal",
          canaDoPeriodo + "=> Fechamento (C):      20,000",
          "QUANTIDADE DE FORNECEDORES => Balança (A):           2=> Fechamento (C):           1"},
         3,
         {}},
        {"a supplier missing from B: one line per certificate, counted in neither balance",
         [](PeriodoTeste& p) {
             // Without 202 in B its tonnage must drop out of both sides. If it were still summed,
             // the extra 1,000 added to C would give 76,000 against 75,000 and a balance line.
             p.b.pop_back();
             p.c.push_back(linhaC(4, 202, "2", dia(31), 1000));
         },
         {"(A):L-00002 Cod For/Fundo:00000202 nao existe em (B)",
          "(A):L-00003 Cod For/Fundo:00000202 nao existe em (B)"},
         2,
         {}},
        {"a certificate with code 0 is missing from B beside its field finding",
         [](PeriodoTeste& p) { p.a[0].CODFUN = 0; },
         {"(A):L-00001 =Cod For/Fundo inválido 00000000",
          "(A):L-00001 Cod For/Fundo:00000000 nao existe em (B)"},
         2,
         {}},
        {"an empty file C: its sum shows the box and the image is still summed",
         [](PeriodoTeste& p) { p.c.clear(); },
         {"Fundo Agricola =>00000101 Sem Média Quinzenal",
          "Fundo Agricola =>00000202 Sem Média Quinzenal",
          canaDoPeriodo + "=> Fechamento (C):       0,000",
          "QUANTIDADE DE FORNECEDORES => Balança (A):           2=> Fechamento (C):           0"},
         4,
         {"NEXT(VXDAT90C)|" + semMaisRegistros}},
        {"an empty file A: both steps over it show the box, the rest runs to the summary",
         [](PeriodoTeste& p) { p.a.clear(); },
         resumoDoPeriodo,
         0,
         {semMaisRegistros, semMaisRegistros}},
    });
}

// A failed open is not a count of differences: the run has no list.
TEST(ValidaArquivos, FailedOpenLeavesTheRunWithoutAListAndWritesNothing) {
    PeriodoTeste p;
    p.grava();
    // Removed after grava, so that C is the one file missing when the stage opens its set.
    std::filesystem::remove(p.v.expc.caminho());
    EXPECT_EQ(ValidaArquivos(p.v), ListaIncompleta);
    EXPECT_EQ(p.v.falhaDaLista.codigo, store::erro::ArquivoNaoEncontrado);
    ASSERT_EQ(p.ui.caixas().size(), 1u);
    EXPECT_EQ(p.ui.caixas()[0].texto.substr(0, 4), "90C|");
    EXPECT_TRUE(p.ui.passos().empty());
    EXPECT_EQ(p.ui.progressosAbertos(), 0);
    EXPECT_FALSE(p.v.expa.aberto());
    EXPECT_FALSE(p.v.err.aberto());
    // Nothing was written, and nothing is there to read as the run's list.
    store::ArquivoDados<store::ERR> leitor(p.v.pastaTrabalho);
    // The reader gets an error instead of a list with no lines, which could be taken for a run
    // without findings.
    EXPECT_EQ(leitor.abre(store::modo::SoLeitura), store::erro::ArquivoIncompleto);
}

TEST(PercentualAnalisado, ExactToOnePlaceHalvesUpward) {
    // The result is in tenths of a percent: 2 of 3 is 66.67 %, rounded to 667. For 1 of 2000 the
    // exact value is 0.5 tenths, which goes up to 1. A divisor of zero or below gives 0.
    struct {
        std::int32_t analisadas, fornecidas;
        std::int64_t decimos;
    } const casos[] = {
        {2, 3, 667},  {617, 1234, 500}, {1, 3, 333},
        {1, 6, 167},  {3, 3, 1000},     {1, 2000, 1},  // 0.05 % is a half
        {3, 2000, 2},  // 0.15 %, which a binary fraction holds just below the half
        {0, 0, 0},    {5, 0, 0},        {5, -1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.analisadas) + " of " + std::to_string(c.fornecidas));
        EXPECT_EQ(PercentualAnalisado(c.analisadas, c.fornecidas).unidades(), c.decimos);
    }
}

}  // namespace
