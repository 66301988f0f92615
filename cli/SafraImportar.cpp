// safra importar: the approved archives of a folder into the season of the working directory.
#include "cli/SafraImportar.h"

#include <iostream>
#include <map>
#include <set>
#include <tuple>

#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/Parametros.h"
#include "run/Safra.h"
#include "store/Codificacao.h"

namespace cli {

namespace {

using ChaveDoPeriodo = std::tuple<int, int, int>;

// The fortnights the season already holds, of the mill, read harvest by harvest as they are met.
class QuinzenasGuardadas {
  public:
    QuinzenasGuardadas(const std::filesystem::path& pastaTrabalho, std::string codigoUsina)
        : safra_(pastaTrabalho),
          codigoUsina_(std::move(codigoUsina)),
          primeiroMes_(run::primeiroMesDaSafra(pastaTrabalho)) {}

    // 0 or the code of the failure (status()).
    int abre() { return safra_.abre(); }
    const store::Status& status() const { return safra_.status(); }

    // Whether the season holds fortnight `p`; 0 or the code of the failure.
    int ha(const run::Periodo& p, bool* ha) {
        const int safra = run::safraDoPeriodo(p, primeiroMes_);
        if (lidas_.insert(safra).second) {
            run::SafraLida lida;
            if (const int codigo = safra_.le(safra, &lida)) return codigo;
            for (const run::QuinzenaDaSafra& q : lida.quinzenas)
                if (q.codigoUsina == codigoUsina_) guarda(q.periodo);
        }
        *ha = periodos_.count(chave(p)) > 0;
        return 0;
    }
    void guarda(const run::Periodo& p) { periodos_.insert(chave(p)); }

  private:
    static ChaveDoPeriodo chave(const run::Periodo& p) { return {p.ANO, p.MES, p.QZ}; }

    run::Safra safra_;
    std::string codigoUsina_;
    int primeiroMes_;
    std::set<int> lidas_;
    std::set<ChaveDoPeriodo> periodos_;
};

}  // namespace

int importaCompactados(const std::filesystem::path& pastaTrabalho,
                       const std::filesystem::path& pasta, std::ostream& saida,
                       std::ostream& erros) {
    if (std::error_code ec; !std::filesystem::is_directory(pasta, ec)) {
        erros << "Pasta inexistente: " << pasta.string() << '\n';
        return SaidaFalha;
    }
    contexto::InteracaoSilenciosa ui(&erros);
    contexto::Validacao v(pastaTrabalho, ui);
    if (const int codigo = run::LeParametros(v)) {
        erros << (codigo == store::erro::FimDosRegistros
                      ? std::string("Não há registro de parâmetros: inclua o da usina.")
                      : "Erro: " + store::ultimoStatus().texto)
              << '\n';
        return SaidaFalha;
    }
    const std::string codigoUsina =
        store::latin1ParaUtf8(store::semBrancosFinais(v.par.reg.CODUSI.vista()));

    QuinzenasGuardadas guardadas(pastaTrabalho, codigoUsina);
    if (guardadas.abre() != 0) {
        erros << "Histórico ilegível: " << guardadas.status().texto << '\n';
        return SaidaFalha;
    }
    const std::vector<run::CompactadoLido> lidos =
        run::leCompactados(pasta, codigoUsina, [&erros](int feitos, int total) {
            erros << "Lidos " << feitos << " de " << total << " arquivos compactados\n";
        });
    if (lidos.empty()) saida << "Nenhum arquivo compactado em " << pasta.string() << '\n';

    bool recusado = false;
    for (const run::CompactadoLido& lido : lidos) {
        saida << lido.arquivo.filename().string() << ": ";
        if (!lido.quinzena) {
            saida << "recusado: " << lido.motivo << '\n';
            recusado = true;
            continue;
        }
        bool havia = false;
        bool gravada = false;
        store::Status status;
        if (guardadas.ha(lido.quinzena->periodo, &havia) != 0 ||
            run::gravaQuinzena(pastaTrabalho, *lido.quinzena, &gravada, &status) != 0) {
            saida << "não gravado\n";
            erros << "Histórico não gravado: "
                  << (status.ok() ? guardadas.status().texto : status.texto) << '\n';
            return SaidaFalha;
        }
        guardadas.guarda(lido.quinzena->periodo);
        saida << (!gravada ? "mantido (já há uma versão mais nova)"
                  : havia  ? "substituído"
                           : "importado")
              << '\n';
    }
    return recusado ? SaidaAchados : SaidaOk;
}

}  // namespace cli
