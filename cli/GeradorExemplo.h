// The generator of the example fortnight (cli/Exemplo.h): the funds of B, the loads of A drawn
// for them, and C and D from the run's own image of C over those, with the planted findings.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <string_view>

#include "cli/Exemplo.h"
#include "contexto/Validacao.h"

namespace cli::exemplo {

// What the fortnights of an example season carry from one to the next, fund by fund, so that
// each continues the harvest to date of the one before: C's type "3" and D's harvest fields.
struct EstadoDaSafra {
    struct Fundo {
        // C's additive figures to date, in their last place.
        std::int64_t tonFornecida = 0, tonAnalisada = 0, cargas = 0, cargasAnalisadas = 0;
        // The averages of the type-2 records as written (Brix, Pol, Pureza, Fibra, PC, AR, FDEP,
        // ATR), each times the record's tonnes analysed, summed.
        std::array<double, 8> somasPonderadas{};
        double tonPonderada = 0;  // the tonnes they were weighted by
        // D's amounts by the name of the month field, in their last place: the month so far, the
        // harvest as last written, and as the month before closed it.
        std::map<std::string_view, std::int64_t> mes, safra, safraAnterior;
    };
    std::map<std::int64_t, Fundo> fundos;
    int indice = 0;  // of the fortnight being made, from 0

    // Before a fortnight: one that opens a harvest starts every fund anew; one that opens a month
    // starts D's month fields, the harvest closed by the month before.
    void iniciaQuinzena(bool novaSafra, bool novoMes);
    // One planted inconsistency each, on the first, second and third fund: C's type "3" off by
    // one unit of TONFOR, D's TONATRFORSAF off by one, and D's VALORPAGOMES below the month's
    // first fortnight's (the harvest fields still adding it up). Each is carried on, so the next
    // fortnight continues from what was written.
    bool falhaSafraC = false, falhaSafraD = false, falhaMesD = false;
};

// Writes the four files of `periodo` (its dates and file names set, as a validation run sets
// them) into o.destino, which exists, and reports them on `saida`.
//
// REQUIRES: problemaDasOpcoes(o) is nullopt.
// Throws Falha (cli/ArquivosExemplo.h) with the text for the user when a file cannot be written
// or the averages cannot be computed; each file is then left as it was.
// With `safra`, C's type "3" and D's month and harvest fields continue the season it holds, which
// they bring up to this fortnight; without it they stand for a harvest of fortnights alike.
void geraQuinzena(const OpcoesExemplo& o, const contexto::Validacao& periodo, std::ostream& saida,
                  std::ostream& erros, EstadoDaSafra* safra = nullptr);

}  // namespace cli::exemplo
