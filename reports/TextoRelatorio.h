// The plain-text form of a report, for a terminal, a pipe or a test: the texts of its pages as
// they are drawn, read line by line. GUI-free; plain functions over the page model.
#pragma once

#include <string>
#include <vector>

#include "reports/Paginas.h"

namespace reports {

// The lines of one page, from the top: the texts whose boxes share the same top (y) make one line,
// left to right by x (ties in the page's order), joined by a tab. Each text is taken exactly as the
// page renders it (no trimming, no padding), so a tab-separated reader gets the page's columns. A
// line whose texts are all empty is left out: a blank field is nothing to read.
std::vector<std::string> LinhasDaPagina(const Pagina& pagina);

// Every page's lines, in print order, each ended by '\n'. A page is given as it stands, so a page
// header or footer the report repeats shows once per page, as on paper; each page after the first
// begins with a line holding only a form feed ("\f"), the page break of plain-text printing.
std::string TextoRelatorio(const Relatorio& relatorio);

}  // namespace reports
