// The generator of the example fortnight (cli/Exemplo.h): the funds of B, the loads of A drawn
// for them, and C and D from the run's own image of C over those, with the planted findings.
#pragma once

#include <ostream>

#include "cli/Exemplo.h"
#include "contexto/Validacao.h"

namespace cli::exemplo {

// Writes the four files of `periodo` (its dates and file names set, as a validation run sets
// them) into o.destino, which exists, and reports them on `saida`.
//
// REQUIRES: problemaDasOpcoes(o) is nullopt.
// Throws Falha (cli/ArquivosExemplo.h) with the text for the user when a file cannot be written
// or the averages cannot be computed; each file is then left as it was.
void geraQuinzena(const OpcoesExemplo& o, const contexto::Validacao& periodo, std::ostream& saida,
                  std::ostream& erros);

}  // namespace cli::exemplo
