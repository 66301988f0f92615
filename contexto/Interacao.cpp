/*
 * Runs the stages' dialogue with no window: a box is recorded first, then echoed when there is a
 * stream, and answered last; the stop prompt takes the same path.
 */
#include "contexto/Interacao.h"

#include <cstdlib>

namespace contexto {

namespace {
const char* nomeDoIcone(Icone i) {
    switch (i) {
        case Icone::Pare:
            return "[pare]";
        case Icone::Interrogacao:
            return "[?]";
        case Icone::Exclamacao:
            return "[!]";
        case Icone::Nenhum:
            break;
    }
    return "";
}
}  // namespace

Resposta InteracaoSilenciosa::mensagem(std::string_view titulo, std::string_view texto, Icone icone,
                                       Botoes botoes) {
    caixas_.push_back({std::string(titulo), std::string(texto), icone, botoes});
    if (saida_) {
        *saida_ << "== " << titulo;
        if (icone != Icone::Nenhum) *saida_ << ' ' << nomeDoIcone(icone);
        *saida_ << '\n';
        std::string_view resto = texto;
        for (;;) {
            // For the last piece find gives npos, which substr clamps to the end, so "a|b" prints
            // two lines and an empty text one.
            const auto barra = resto.find('|');
            *saida_ << "   " << resto.substr(0, barra) << '\n';
            if (barra == std::string_view::npos) break;
            resto.remove_prefix(barra + 1);
        }
        saida_->flush();
    }
    // The callback's reference lasts only until another box is pushed.
    if (respostas) return respostas(caixas_.back());
    return respostaPadrao(botoes);
}

void InteracaoSilenciosa::mostraProcesso(std::string_view nomeProcesso) {
    if (guardaProcessos) processos_.emplace_back(nomeProcesso);
}

bool InteracaoSilenciosa::perguntaParar(std::string_view texto) {
    // The answer is dropped; pararAoPerguntar alone decides.
    mensagem("Parar", texto, Icone::Pare, Botoes::SimNao);
    return pararAoPerguntar;
}

void InteracaoSilenciosa::encerraPrograma() {
    // If the hook returns, so does this call.
    if (aoEncerrar) {
        aoEncerrar();
        return;
    }
    std::exit(2);
}

}  // namespace contexto
