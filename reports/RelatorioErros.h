// The error list report: every line of the error file of the last validation run, in line-number
// order, under a page header that names the mill, as pages of positioned items.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "reports/Paginas.h"
#include "store/Tipos.h"

namespace reports {

struct OpcoesRelatorioErros {
    store::DiaMesAno data;     // GLO:DATARELATORIO, the day of printing; the caller reads the clock
    std::string nomeUsina;     // GLO:NOMEUSINA (UTF-8); empty when no validation window was open
    std::string textoContato;  // the vendor contact line of every page footer (UTF-8)
};

// Builds the pages of the error list from the file ERR in `pastaTrabalho`, read-only in NUMERO
// order. A4 portrait, opening at "Zoom (100%)". Every page carries the page header (mill label,
// "Data :" and the date, "Listagem dos Erros do Validador", "Pág.:" and the page number, the
// column titles between two rules) and the footer with `textoContato`; an empty or missing file
// gives one such page with the line "Nenhum erro na lista.".
//
// `progresso`, when set, is called after each record with the share read so far (0 to 100);
// returning false stops the reading.
//
// Returns 0 with the pages in *saida; erro::Interrompido when stopped; otherwise the engine's code
// of the failed operation (its status left in store::ultimoStatus()). On a non-zero return
// *saida holds no page. REQUIRES: saida not null. Runs on the calling thread with a connection of
// its own: any thread may call it.
int MontaRelatorioErros(const std::filesystem::path& pastaTrabalho,
                        const OpcoesRelatorioErros& opcoes, Relatorio* saida,
                        const std::function<bool(double percentual)>& progresso = {});

}  // namespace reports
