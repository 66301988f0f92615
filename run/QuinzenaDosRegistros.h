// A fortnight of the season (Safra.h) from its records: the funds assembled from B, C, the image
// of C and the lines of D, and, for a run, the same read from the data files it left in its
// working directory. Both are assembled by one merge by code.
//
// Thread safety: the functions on values are pure; percorreFundosDosArquivos opens connections of
// its own, so it may run on any thread while the run's files stay as the run left them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "run/Safra.h"
#include "store/Registros.h"
#include "store/Status.h"

namespace run {

// The fields of one line of D.TXT (layout import::TXD) that the season follows, read as the
// imports read a number (import/Conversoes.h): tonnes of ATR at 3 places, amounts at 2.
struct LinhaFinanceira {
    std::int32_t codigo = 0;
    std::int64_t linha = 0;  // its number in D.TXT, from 1
    Financeiro financeiro;
};
LinhaFinanceira leLinhaD(std::string_view linha, std::int64_t numero);

// The figures of a record of C or of the image.
Medias mediasDoRegistro(const store::MediasQualidade& r);

// The funds of a fortnight, in ascending code order: one per code that has a record of type "2"
// or "3" in C, a record in the image or a line in D (a code of B alone has nothing to follow).
// The supplier's name and CPF/CNPJ come from B (UTF-8, without trailing blanks); the first record
// of each code and type in C (in the file's order, its lowest LINHA), and the first line of each
// code in D, count; C's day records do not. With no line of D at all the funds carry no financial
// figures.
std::vector<FundoDaQuinzena> fundosDosRegistros(const std::vector<store::EXPB>& b,
                                                const std::vector<store::EXPC>& c,
                                                const std::vector<store::EXPCC>& imagem,
                                                const std::vector<LinhaFinanceira>& d);

// The same funds for the fortnight a run left in `pastaTrabalho`, from its data files EXPB, EXPC
// and EXPCC and, with `arquivoD` (the run's copy of D.TXT, validated with it), D's lines: each is
// handed to `porFundo` as soon as it is assembled, in ascending code order, and then dropped. The
// files are read in the order of their code keys, merged by code, so nothing is held but D's
// lines and the fund at hand. `porFundo` returns 0 to go on; any other value ends the reading
// and is returned, status left as it was. Otherwise 0 or the code of a failure to read (status).
int percorreFundosDosArquivos(const std::filesystem::path& pastaTrabalho,
                              const std::filesystem::path* arquivoD,
                              const std::function<int(const FundoDaQuinzena&)>& porFundo,
                              store::Status* status);

}  // namespace run
