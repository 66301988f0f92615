// safra importar: the approved archives of a folder into the season of the working directory.
#include "cli/SafraImportar.h"

#include <iostream>

#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/Parametros.h"
#include "run/Safra.h"
#include "store/Codificacao.h"

namespace cli {

// Reads and checks all the archives first, then stores those that passed, one by one. A refused
// archive does not stop the others, but a failed write to the history ends the run at once.
int importaCompactados(const std::filesystem::path& pastaTrabalho,
                       const std::filesystem::path& pasta, std::ostream& saida,
                       std::ostream& erros) {
    // The overload with an error code makes a folder that cannot be examined count as absent
    // instead of throwing.
    if (std::error_code ec; !std::filesystem::is_directory(pasta, ec)) {
        erros << "Pasta inexistente: " << pasta.string() << '\n';
        return SaidaFalha;
    }
    contexto::InteracaoSilenciosa ui(&erros);
    contexto::Validacao v(pastaTrabalho, ui);
    // A non-zero code stops the import. The end-of-records code means there is no parameters
    // record at all, so it gets a message of its own that says what to do.
    if (const int codigo = run::LeParametros(v)) {
        erros << (codigo == store::erro::FimDosRegistros
                      ? std::string("Não há registro de parâmetros: inclua o da usina.")
                      : "Erro: " + store::ultimoStatus().texto)
              << '\n';
        return SaidaFalha;
    }
    const std::string codigoUsina =
        store::latin1ParaUtf8(store::semBrancosFinais(v.par.reg.CODUSI.vista()));

    const std::vector<run::CompactadoLido> lidos =
        run::leCompactados(pasta, codigoUsina, [&erros](int feitos, int total) {
            erros << "Lidos " << feitos << " de " << total << " arquivos compactados\n";
        });
    // Not an error: the loop below has nothing to do and the result is SaidaOk.
    if (lidos.empty()) saida << "Nenhum arquivo compactado em " << pasta.string() << '\n';

    bool recusado = false;
    for (const run::CompactadoLido& lido : lidos) {
        saida << lido.arquivo.filename().string() << ": ";
        // No fortnight means the archive was refused, and `motivo` says why. The flag only changes
        // the final exit code.
        if (!lido.quinzena) {
            saida << "recusado: " << lido.motivo << '\n';
            recusado = true;
            continue;
        }
        run::Gravacao gravacao;
        store::Status status;
        if (run::gravaQuinzena(pastaTrabalho, *lido.quinzena, &gravacao, &status) != 0) {
            saida << "não gravado\n";
            erros << "Histórico não gravado: " << status.texto << '\n';
            return SaidaFalha;
        }
        saida << run::textoDaGravacao(gravacao) << '\n';
    }
    return recusado ? SaidaAchados : SaidaOk;
}

}  // namespace cli
