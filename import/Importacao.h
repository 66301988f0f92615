// What the three imports share: the scope of one import and its two passes over a text file.
// Internal to import/.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/LogErros.h"
#include "contexto/Validacao.h"
#include "store/ArquivoDados.h"
#include "store/ArquivoTexto.h"
#include "store/Codificacao.h"
#include "store/Sha256.h"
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
// the first non-zero result of `porLinha` and returns it in `resultado`. A failure to position or
// to read other than the end of the file sets `falhaDeLeitura`, its status left in ultimoStatus().
struct Percurso {
    int resultado = 0;
    bool falhaDeLeitura = false;
};
template <class F>
Percurso leLinhas(store::ArquivoTexto& texto, F&& porLinha) {
    if (texto.posiciona() != store::erro::Nenhum) return {0, true};
    for (;;) {
        const int codigo = texto.proximo();
        if (codigo == store::erro::FimDosRegistros) return {};
        if (codigo != store::erro::Nenhum) return {0, true};
        if (const int resultado = porLinha(texto.linha())) return {resultado, false};
    }
}

// As leLinhas, a failure to read shown in ChecaErro's box and its code returned.
template <class F>
int percorreLinhas(contexto::Validacao& v, store::ArquivoTexto& texto, F&& porLinha) {
    const Percurso p = leLinhas(texto, std::forward<F>(porLinha));
    return p.falhaDeLeitura ? checks::ChecaErro(v) : p.resultado;
}

// The bytes that one pass over a text file reads, taken as it reads them: from construction to
// destruction, `texto` hands them here (ArquivoTexto::observaLeitura). `texto` must outlive this
// object.
class LeituraTomada {
  public:
    explicit LeituraTomada(store::ArquivoTexto& texto);
    ~LeituraTomada();
    LeituraTomada(const LeituraTomada&) = delete;
    LeituraTomada& operator=(const LeituraTomada&) = delete;

    // After a pass that read the whole file, once: the size and digest of its bytes. Nothing when
    // the open judged the encoding of other bytes (the file changed between the open and the pass),
    // since the lines were then not cut from these bytes as a reading of them would cut them.
    std::optional<store::HashArquivo> bytes();

  private:
    store::ArquivoTexto& texto_;
    store::Sha256 sha256_;
    store::ValidadorUtf8 utf8_;
    std::uint64_t tamanho_ = 0;
};

// The first pass: sets the line number to 0 and counts the lines into v.totalLinhas. Returns 0 or
// the code of a read failure (after its box).
int contaLinhas(contexto::Validacao& v, store::ArquivoTexto& texto);

// The percentage of the lines read so far, shown after each line of the second pass.
inline void mostraProgressoDaLinha(contexto::Validacao& v) {
    v.mostraPercentual(v.numeroLinha * 100.0 / v.totalLinhas);
}

// The import of C on a worker thread of its own, with its own connection, so that it can run
// beside the imports of A and B: it reads and stores the lines as ImportaArquivoC does and keeps
// its first failure, which `conclui` then shows on the run's thread in the import's own boxes.
class ImportacaoDeC {
  public:
    // Starts the work over v's text file C and working directory; `v` is not touched after.
    explicit ImportacaoDeC(const contexto::Validacao& v);
    ~ImportacaoDeC();
    ImportacaoDeC(const ImportacaoDeC&) = delete;
    ImportacaoDeC& operator=(const ImportacaoDeC&) = delete;

    // Waits for the work and shows its progress window and boxes; the result of ImportaArquivoC.
    int conclui(contexto::Validacao& v);
    // Waits for the work and leaves EXPC empty again, as if C had not been imported.
    void descarta(contexto::Validacao& v);

  private:
    enum class Falha { Nenhuma, Comum, Linha, Lote };
    void importa();

    const std::filesystem::path pasta_;
    const std::filesystem::path arquivo_;
    const store::Data fimQuinzena_;
    // Written by the worker, read after it is joined.
    Falha falha_ = Falha::Nenhuma;
    store::Status status_;
    std::string linhaDaFalha_;
    std::uint32_t numeroLinha_ = 0;
    std::int32_t totalLinhas_ = 0;
    std::int64_t registros_ = 0;
    std::optional<store::HashArquivo> bytes_;  // what the pass that stored the lines read
    std::shared_ptr<std::unordered_map<store::Long, contexto::Validacao::CanaDeC>> cana_ =
        std::make_shared<std::unordered_map<store::Long, contexto::Validacao::CanaDeC>>();
    std::thread trabalhador_;
};

}  // namespace import::detalhe
