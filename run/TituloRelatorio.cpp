/*
 * Builds a report title by appending to the given name what the parameters file and then the run
 * history yield. A source that fails to open or has no record only loses its own part, and the
 * store's last status is saved before the reading and put back after it.
 */
#include "run/TituloRelatorio.h"

#include "run/Historico.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"

namespace run {

std::string tituloDoRelatorio(const std::filesystem::path& pastaTrabalho, std::string_view nome) {
    // Reading here must not change what the caller reads as the last failure.
    const store::Status antes = store::ultimoStatus();
    std::string titulo(nome);
    {
        store::ArquivoDados<store::PAR> par(pastaTrabalho);
        if (par.abre(store::modo::SoLeitura | store::modo::NegaNada) == 0 && par.posiciona() == 0 &&
            par.proximo() == 0) {
            // Converted from Latin-1 because the title is UTF-8; a blank name adds no separator.
            const std::string_view usina = store::semBrancos(par.reg.NOMEUSINA.vista());
            if (!usina.empty()) titulo += " - " + store::latin1ParaUtf8(usina);
        }
    }
    Historico historico(pastaTrabalho);
    std::vector<Execucao> execucoes;
    if (historico.abre() == 0 && historico.lista(std::nullopt, &execucoes) == 0 &&
        !execucoes.empty()) {
        const Execucao& ultima = execucoes.front();
        titulo += " - " + textoDoPeriodo(ultima.ANO, ultima.MES, ultima.QZ);
    }
    store::restauraStatus(antes);
    return titulo;
}

}  // namespace run
