// The checking stage of a validation run: the field checks of files A and B, the integrity of A
// against B, the image of file C against C, the balance of supplied cane, and the summary of a run
// without findings, all written to the error file.
//
// Runs on the thread of the run that owns `v`, with no data file open; it opens and closes them.
#pragma once

#include <cstdint>
#include <string_view>

#include "contexto/Validacao.h"
#include "store/Tipos.h"

namespace checks {

// What ValidaArquivos returns when the run's error list is not whole.
inline constexpr int ListaIncompleta = -1;

// The whole stage, between an opened and a closed progress window: zeroes the run counters, opens
// the data files (on failure closes them, writing nothing), writes the header line, runs the six
// steps in order (a step that cannot read its file shows its box and the next steps still run),
// writes the balance lines and, when no error line was written, the five summary lines (their
// values also in v.resumo), and closes the files. The steps after the field checks read their files
// ahead, each on a thread of its own, and write their lines and boxes in their turn. Ends by
// concluding v's pending work, whatever way it returns. Returns the number of error lines written
// (TotalErros), or ListaIncompleta when a data file could not be opened or the error file could not
// be written whole (v.falhaDaLista says why; its box has been shown).
int ValidaArquivos(contexto::Validacao& v);

// The share of analysed loads of the summary in percent, `analisadas` × 100 ÷ `fornecidas`
// computed exactly and brought to one decimal place, halves upward: 2 of 3 give 66.7. 0 when
// `fornecidas` is 0 or less.
store::Decimal<18, 1> PercentualAnalisado(std::int32_t analisadas, std::int32_t fornecidas);

}  // namespace checks
