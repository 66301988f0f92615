// The image of file C: EXPCC rebuilt from the loads of file A, one record of type "2" per
// supplier/fund code, dated the last day of the period, with the code's tonnes, loads and
// quality averages recomputed by the CONSECANA formulas.
//
// ProcessaImagemC runs on the thread of the validation run that owns `v`; RegistroDoFundo is pure.
#pragma once

#include "consecana/Acumuladores.h"
#include "contexto/Validacao.h"
#include "store/Registros.h"

namespace consecana {

// The image's record of one code from its day sums [inicio, fim), all of that code, in date order
// (as SomasPorDia::emOrdem gives them), dated `fimQuinzena`. REQUIRES: inicio != fim.
store::EXPCC RegistroDoFundo(const SomasPorDia::Dia* inicio, const SomasPorDia::Dia* fim,
                             store::Data fimQuinzena);

// Rebuilds EXPCC from the loads and EXPB with the progress window open ("Processando Imagem de
// (C)", then one step message per code and the percentage per day of loads). The loads are the
// day sums the import of A left in v.somasDasCargas, which it takes, or else the records of EXPA
// read in physical order.
//
// REQUIRES: EXPA and EXPB hold the imports (EXPB with its keys built), and none of EXPA, EXPB or
// EXPCC is open in `v`; `v.FimQuinzena` is set. When it fails it concludes v's pending work.
//
// Returns 0 when the image was built: EXPCC then holds one record per distinct EXPA:CODFUN, in
// ascending code order, keys built. Otherwise returns the storage error code of the failing
// operation after its "Erro grave" box: 33 for an empty EXPA, 35 for a code that EXPB lacks
// (code 0 included); EXPCC then holds the records of the codes before the failing one. On every
// path EXPA, EXPB and EXPCC are closed and the progress window is closed; ERR is not touched.
int ProcessaImagemC(contexto::Validacao& v);

}  // namespace consecana
