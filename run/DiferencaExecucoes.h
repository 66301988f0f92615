// The difference between two runs of the history: which findings were fixed, which are new and
// which remain.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/EstruturaDoHistorico.h"

namespace run {

// A finding with its line label made neutral, "(A):L-00012 =Peso ..." as "(A):L-* =Peso ...",
// so that a finding whose line moved is the same finding. Only the labels of A and B hold line
// numbers; the label of C holds the fund's code, which is part of the finding.
std::string achadoNormalizado(std::string_view texto);

// Two runs of the same fortnight: the same period and mill.
bool mesmaQuinzena(const Execucao& a, const Execucao& b);

// The findings of `antes` and `depois` matched by their normalised texts, duplicates as
// multisets, an identical text (same line) matched first. Texts as each run wrote them: fixed
// ones from `antes`, new and remaining ones from `depois`, each in the order of its run.
struct Diferenca {
    std::vector<std::string> corrigidos;
    std::vector<std::string> novos;
    std::vector<std::string> persistentes;
};
Diferenca diferenca(const Execucao& antes, const Execucao& depois);

}  // namespace run
