// The supplier list report (window `LiistarFrnecedores`): the fortnight's loads and tonnes of cane
// per agricultural fund, from the type "2" records of file C, grouped by supplier, with a total
// per supplier and a grand total, as pages of positioned items.
#pragma once

#include <filesystem>
#include <functional>

#include "reports/Paginas.h"

namespace reports {

// Builds the pages of the supplier list from EXPC and EXPB in `pastaTrabalho`, both read-only.
//
// Rows: the EXPC records whose TIPO is "2", in ascending CODFUN (ties in the order of adding),
// each with the EXPB record of its code; a code missing from B gets blank supplier fields. A
// supplier group is a run of consecutive rows with the same EXPB:CPF_CNPJ, so a supplier whose
// funds are not consecutive in code order gets one footer per run; a footer names the supplier as
// the group's last row has it in B.
//
// Layout: within a printable area of 199 by 274 mm 4 mm from the sheet's left and top edges, A4
// portrait, opening at "No Zoom". The report header (title, date of the first row, "Page 1", the
// column titles and a rule) is printed once, at the top of page 1; later pages carry details and
// footers only. A band that does not fit below the last one starts a new page. When no row passes
// the filter, or EXPC is missing, the one page holds the report header and the line
// "Nenhum fornecedor a listar.".
//
// `progresso`, when set, is called after each record read with the place of its CODFUN between
// the lowest and the highest code of EXPC, in percent; returning false stops the reading.
//
// Returns 0 with the pages in *saida; erro::Interrompido when stopped; otherwise the engine's code
// of the failed operation (its status left in store::ultimoStatus()). On a non-zero return
// *saida holds no page. REQUIRES: saida not null. Any thread may call it; it opens connections of
// its own.
int MontaListaFornecedores(const std::filesystem::path& pastaTrabalho, Relatorio* saida,
                           const std::function<bool(double percentual)>& progresso = {});

}  // namespace reports
