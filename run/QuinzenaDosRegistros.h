// A fortnight of the season (Safra.h) from its records: the funds assembled from B, C, the image
// of C and the lines of D, and, for a run, the same read from the data files it left in its
// working directory. The import of an archive assembles its fortnight with the same function.
//
// Thread safety: the functions on values are pure; quinzenaDosArquivos opens connections of its
// own, so it may run on any thread while the run's files stay as the run left them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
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
// of each code and type in C, and the first line of each code in D, count; C's day records do
// not. With no line of D at all the funds carry no financial figures.
// The same assembled a record at a time, for a reader that keeps no copy of the records: C's,
// the image's and D's in any order, then B's; fundos() then gives them, once.
class MontagemDosFundos {
  public:
    void soma(const store::EXPC& r);
    void soma(const store::EXPCC& r);
    void soma(const LinhaFinanceira& l);
    void soma(const store::EXPB& r);
    std::vector<FundoDaQuinzena> fundos();

  private:
    FundoDaQuinzena& fundo(std::int32_t codigo);
    std::map<std::int32_t, FundoDaQuinzena> fundos_;
};

std::vector<FundoDaQuinzena> fundosDosRegistros(const std::vector<store::EXPB>& b,
                                                const std::vector<store::EXPC>& c,
                                                const std::vector<store::EXPCC>& imagem,
                                                const std::vector<LinhaFinanceira>& d);

// The fortnight `periodo` of mill `codigoUsina` as a run left it in `pastaTrabalho`: the data
// files EXPB, EXPC and EXPCC and, with `arquivoD` (the run's copy of D.TXT, validated with it),
// its lines. The funds only: the caller sets aprovadaEm, origem and comFinanceiro. 0 or the code
// of the failure (status).
int quinzenaDosArquivos(const std::filesystem::path& pastaTrabalho, const Periodo& periodo,
                        std::string_view codigoUsina, const std::filesystem::path* arquivoD,
                        QuinzenaDaSafra* saida, store::Status* status);

}  // namespace run
