// An XLSX file read back as a spreadsheet takes it: every sheet's cells with their type, value
// and number format, its merged ranges, frozen rows and column widths. Only as much of the format
// as the files the exports and LibreOffice write need: shared and inline strings, formulas with
// their cached values, number formats by style.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/Tipos.h"

namespace apoio {

struct CelulaXlsx {
    enum class Tipo { Texto, Numero, Data, Logico, Erro };
    Tipo tipo = Tipo::Texto;
    std::string texto;  // a text's characters (UTF-8); for the other types, the value as written
    double numero = 0;  // a number; a date's day in the 1900 system (1 is 1 January 1900)
    std::string formato = "General";  // the number format's code
    std::string formula;              // when the cell holds one; the value is its cached result
};

struct PlanilhaXlsx {
    std::string nome;
    std::map<std::pair<int, int>, CelulaXlsx> celulas;  // by row and column, from 0
    std::vector<std::string> mesclagens;                // "F1:H1"
    int linhasCongeladas = 0;
    std::map<int, double> larguras;  // by column, from 0

    // The cell at row `linha` and column `coluna` (from 0); nullptr for an empty one.
    const CelulaXlsx* celula(int linha, int coluna) const;
    // The last row that holds a cell, plus one.
    int linhas() const;
};

// The sheets in the workbook's order; empty when the file is no XLSX.
std::vector<PlanilhaXlsx> leXlsx(const std::filesystem::path& arquivo);

// The day a spreadsheet stores for `d` (a date from 1 March 1900 on).
double diaNaPlanilha(store::Data d);

}  // namespace apoio
