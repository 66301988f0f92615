#include "cli/Verificar.h"

#include <algorithm>
#include <string>

#include "run/Recibo.h"
#include "run/VerificaCompactado.h"

namespace cli {

int imprimeVerificacao(const std::filesystem::path& arquivoZip, std::ostream& saida,
                       std::ostream& erros) {
    const run::Verificacao v = run::VerificaCompactado(arquivoZip);
    if (v.resultado == run::ResultadoVerificacao::Ilegivel) {
        erros << run::textoDoResultado(v.resultado) << '\n' << v.motivo << '\n';
        return static_cast<int>(v.resultado);
    }
    saida << run::textoDoResultado(v.resultado) << '\n'
          << "Arquivo compactado: " << arquivoZip.string() << '\n'
          << "Recibo: " << run::caminhoDoRecibo(arquivoZip).string() << "\n\n";
    std::size_t largura = 0;
    for (const run::ItemVerificado& item : v.itens)
        largura = std::max(largura, item.nome.size());
    for (const run::ItemVerificado& item : v.itens) {
        std::string linha = item.nome + std::string(largura + 2 - item.nome.size(), ' ');
        linha += run::textoDoEstado(item.estado);
        if (!item.detalhe.empty()) linha += ": " + item.detalhe;
        saida << linha << '\n';
    }
    return static_cast<int>(v.resultado);
}

}  // namespace cli
