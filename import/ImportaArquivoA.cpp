#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "consecana/Acumuladores.h"
#include "import/Conversoes.h"
#include "import/ImportaArquivos.h"
#include "import/Importacao.h"
#include "import/Layouts.h"

namespace import {

namespace {

// The second box of a refused load: line in 6 and certificate in 9 characters (a wider number is
// shown in full), the code in 8 digits.
std::string textoCertificadoRepetido(const store::EXPA& r) {
    return "ARQUIVO: A.TXT |LINHA:" + checks::inteiroPonto(r.LINHA, 6) +
           "|CERTIFICADO:" + checks::inteiroPonto(r.NCERT, 9) +
           "|FUNDO: " + checks::zeros8(r.CODFUN);
}

// Gives EXPB a record holding only the code of each load, once per code, so that every load's code
// is there until the import of B replaces the file; a failure to add is of no consequence. EXPB
// was re-created by this import, so a code not met before is not there yet.
class RegistroDeCodigos {
  public:
    void registra(contexto::Validacao& v, store::Long codfun) {
        if (!conhecidos_.insert(codfun).second) return;
        v.expb.limpa();
        v.expb.reg.CODFUN = codfun;
        v.expb.adiciona();
    }

  private:
    std::unordered_set<store::Long> conhecidos_;
};

// The certificate numbers met so far, so that a repeat is refused at its own line without a key
// kept up to date through the load: one bit per number of eight digits (12.5 MB, of which only
// the pages of the numbers met are ever touched), and a set for the numbers outside.
class CertificadosVistos {
  public:
    // True when `numero` was met before; it counts as met from now on.
    bool repete(store::Long numero) {
        if (bits_ && numero >= 0 && numero < limite) {
            std::uint64_t& palavra = bits_[static_cast<std::size_t>(numero) / 64];
            const std::uint64_t bit = std::uint64_t{1} << (numero % 64);
            const bool visto = (palavra & bit) != 0;
            palavra |= bit;
            return visto;
        }
        return !outros_.insert(numero).second;
    }

  private:
    static constexpr store::Long limite = 100'000'000;
    struct Libera {
        void operator()(std::uint64_t* p) const { std::free(p); }
    };
    // calloc, for pages that stay untouched until used; without them every number goes to the set.
    std::unique_ptr<std::uint64_t[], Libera> bits_{
        static_cast<std::uint64_t*>(std::calloc(limite / 64 + 1, sizeof(std::uint64_t)))};
    std::unordered_set<store::Long> outros_;
};

}  // namespace

void ConverteLinhaA(contexto::Validacao& v, std::string_view texto) {
    const Linha<TXA> linha(texto);
    ++v.numeroLinha;
    v.expa.limpa();
    store::EXPA& r = v.expa.reg;
    r.CODFUN = numeroInteiro(linha.campo(TXA::CODFUN));
    r.NCERT = numeroInteiro(linha.campo(TXA::NCERT));
    r.PLACA = linha.campo(TXA::PLACA);
    r.DATAP1 = dataDDMMAAAA(linha.campo(TXA::DATAP1));
    r.PESOLIQ = numeroInteiro(linha.campo(TXA::PESOLIQ));
    r.BRIX = numeroReal(linha.campo(TXA::BRIX));
    r.LSAC = numeroReal(linha.campo(TXA::LSAC));
    r.TEMP = numeroInteiro(linha.campo(TXA::TEMP));
    r.PBU = numeroReal(linha.campo(TXA::PBU));
    r.CLARIFICANTE = linha.campo(TXA::CLARIFICANTE);
    r.LINHA = static_cast<store::Long>(v.numeroLinha);
}

int ImportaArquivoA(contexto::Validacao& v) {
    v.somasDasCargas.reset();
    detalhe::Importacao importacao(v, "Importando Dados de A", {&v.expb, &v.expa});
    store::ArquivoTexto a(v.caminhoNoTrabalho(v.NomeArquivoA), TXA::tamanho);

    v.expb.cria();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    v.expb.abre(store::modo::Padrao);
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    a.abre();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    v.expa.cria();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    v.expa.abre(store::modo::Padrao);
    if (const int codigo = checks::ChecaErro(v)) return codigo;

    // One batch per data file: the whole import is one transaction of each.
    for (const int codigo : {a.stream(), v.expa.stream(), v.expb.stream()})
        if (codigo != store::erro::Nenhum) return checks::ChecaErro(v);
    if (const int codigo = detalhe::contaLinhas(v, a)) return codigo;

    RegistroDeCodigos codigosEmB;
    CertificadosVistos certificados;
    auto somas = std::make_shared<consecana::SomasPorDia>();
    const int codigo = detalhe::percorreLinhas(v, a, [&](std::string_view texto) {
        ConverteLinhaA(v, texto);
        if (!Linha<TXA>(texto).emBranco()) {
            // The keys are built once after the load; the unique one is kept by hand meanwhile,
            // refusing the repeat with the status its key would give.
            if (certificados.repete(v.expa.reg.NCERT)) {
                store::registraStatus(nullptr, store::erro::ChaveDuplicada);
            } else {
                v.expa.anexa();
            }
            if (const int falha = checks::ChecaErro(v)) {
                v.ui.mensagem("ERRO GRAVE", textoCertificadoRepetido(v.expa.reg),
                              contexto::Icone::Pare);
                // The loads before it stay, with their keys.
                v.expa.constroi();
                return falha;
            }
            somas->acumula(v.expa.reg);
            codigosEmB.registra(v, v.expa.reg.CODFUN);
        }
        detalhe::mostraProgressoDaLinha(v);
        return 0;
    });
    if (codigo) return codigo;

    a.flush();
    a.fecha();
    v.expb.fecha();
    // Losing the batch would leave EXPA empty behind a successful import: that is a failure.
    v.expa.flush();
    if (const int falha = checks::ChecaErro(v)) return falha;
    if (v.expa.constroi() == store::erro::ChaveDuplicada) {
        v.ui.cursorSeta();
        v.ui.mensagem("Erro Grave", "Existe Numero de Certificado de PesagemDuplicado!",
                      contexto::Icone::Exclamacao);
    } else {
        checks::ChecaErro(v);
    }
    v.expa.fecha();
    v.somasDasCargas = std::move(somas);
    return 0;
}

}  // namespace import
