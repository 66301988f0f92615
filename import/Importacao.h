// What the three imports share: the scope of one import and its two passes over a text file.
// Internal to import/.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "checks/LogErros.h"
#include "contexto/Validacao.h"
#include "store/ArquivoDados.h"
#include "store/ArquivoTexto.h"
#include "store/Status.h"

namespace import::detalhe {

// One import from start to end: opens the progress window with the step message `processo`, and
// when it goes closes the progress window (unless fechaProgresso did) and the data files given,
// those the import may open, so that no way out of the import leaves one open. Closing ends a
// pending batch, which keeps the records added before a failure.
class Importacao {
  public:
    Importacao(contexto::Validacao& v, std::string_view processo,
               std::initializer_list<store::ArquivoDadosBase*> arquivos);
    ~Importacao();
    Importacao(const Importacao&) = delete;
    Importacao& operator=(const Importacao&) = delete;

    void fechaProgresso();

  private:
    contexto::Validacao& v_;
    std::vector<store::ArquivoDadosBase*> arquivos_;
    bool progressoAberto_ = true;
};

// Reads `texto` from its first line to its end, calling `porLinha(linha)` for each line; stops at
// the first non-zero result of `porLinha` and returns it. A failure to position or to read other
// than the end of the file shows ChecaErro's box and returns its code. Returns 0 at the end.
template <class F>
int percorreLinhas(contexto::Validacao& v, store::ArquivoTexto& texto, F&& porLinha) {
    if (texto.posiciona() != store::erro::Nenhum) return checks::ChecaErro(v);
    for (;;) {
        const int codigo = texto.proximo();
        if (codigo == store::erro::FimDosRegistros) return 0;
        if (codigo != store::erro::Nenhum) return checks::ChecaErro(v);
        if (const int resultado = porLinha(texto.linha())) return resultado;
    }
}

// The first pass: sets the line number to 0 and counts the lines into v.totalLinhas. Returns 0 or
// the code of a read failure (after its box).
int contaLinhas(contexto::Validacao& v, store::ArquivoTexto& texto);

// The percentage of the lines read so far, shown after each line of the second pass.
inline void mostraProgressoDaLinha(contexto::Validacao& v) {
    v.mostraPercentual(v.numeroLinha * 100.0 / v.totalLinhas);
}

}  // namespace import::detalhe
