/*
 * Keeps the run's shared values and the window in step: iniciaProgresso sets the total,
 * AtualizaProgresso counts against it, and both percentages are stored before the ui shows them.
 */
#include "contexto/Validacao.h"

namespace contexto {

// `pasta` is moved from, so the files take the member, which is declared before them and thus
// already built.
Validacao::Validacao(std::filesystem::path pasta, Interacao& interacao)
    : pastaTrabalho(std::move(pasta)),
      ui(interacao),
      par(pastaTrabalho),
      expa(pastaTrabalho),
      expb(pastaTrabalho),
      expc(pastaTrabalho),
      expd(pastaTrabalho),
      expcc(pastaTrabalho),
      err(pastaTrabalho) {}

namespace {
// The first `n` characters of a UTF-8 text.
std::string_view primeirosCaracteres(std::string_view texto, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t contados = 0; i < texto.size(); ++i) {
        // A byte 10xxxxxx continues a character, so the cut falls only before a new one: with n =
        // 1, "ção" keeps the two bytes of "ç".
        if ((static_cast<unsigned char>(texto[i]) & 0xC0) != 0x80 && contados++ == n) break;
    }
    return texto.substr(0, i);
}
}  // namespace

void Validacao::mostraProcesso(std::string_view texto) {
    NOMEPROCESSO.assign(primeirosCaracteres(texto, 60));
    ui.mostraProcesso(NOMEPROCESSO);
}

void Validacao::mostraPercentual(double percentual) {
    PERCENT = percentual;
    PERCENT2 = percentual;
    ui.mostraPercentual(percentual);
}

void Validacao::iniciaProgresso(std::int64_t total) {
    contadorProgresso = 0;
    totalProgresso = total > 0 ? static_cast<std::int32_t>(total) : 0;
}

void Validacao::AtualizaProgresso() {
    ++contadorProgresso;
    // The 100.0 makes this a floating division: 1 of 3 gives 33.3.
    mostraPercentual(totalProgresso > 0 ? contadorProgresso * 100.0 / totalProgresso : 0.0);
}

void Validacao::tomaTexto(std::string_view nome, store::HashArquivo bytes) {
    const std::string_view semBrancos = store::semBrancosFinais(nome);
    // Taking a name again replaces its earlier digest.
    textosTomados.insert_or_assign(std::string(semBrancos), std::move(bytes));
    if (ganchos.aoTomarTexto) ganchos.aoTomarTexto(semBrancos);
}

void Validacao::fechaTodos() {
    par.fecha();
    expa.fecha();
    expb.fecha();
    expc.fecha();
    expd.fecha();
    expcc.fecha();
    err.fecha();
}

}  // namespace contexto
