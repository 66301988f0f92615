#include "checks/ValidaArquivos.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "checks/VerificaCampos.h"

namespace checks {

namespace {

// The sums of one run of the stage, all zero at its start.
struct Totais {
    store::Decimal<13, 3> CanaC;   // balance records of file C
    store::Decimal<13, 3> CanaCC;  // balance records of the image
    std::int64_t QtdC = 0;
    std::int64_t QtdCC = 0;
    store::Decimal<11, 3> SomaTonFornecida;  // image records compared with file C
    store::Decimal<11, 3> SomaTonAnalisada;
    std::int32_t SomaCargaFornecida = 0;
    std::int32_t SomaCargaAnalisada = 0;
};

class JanelaDeProgresso {
  public:
    explicit JanelaDeProgresso(contexto::Interacao& ui) : ui_(ui) { ui_.abreProgresso(); }
    ~JanelaDeProgresso() { ui_.fechaProgresso(); }
    JanelaDeProgresso(const JanelaDeProgresso&) = delete;
    JanelaDeProgresso& operator=(const JanelaDeProgresso&) = delete;

  private:
    contexto::Interacao& ui_;
};

// The supplier type of every code of file B, read once per stage: three steps look up B for
// each of their records, and B cannot change while the stage holds it. A code missing from B
// has no entry, which reads as a blank type, as a failed lookup leaves a cleared buffer.
class CadastroB {
  public:
    explicit CadastroB(contexto::Validacao& v) {
        if (v.expb.posiciona() != 0) return;
        while (v.expb.proximo() == 0)
            tipos_.try_emplace(v.expb.reg.CODFUN, v.expb.reg.TIPOFORNE[0]);
    }
    bool existe(store::Long codfun) const { return tipos_.count(codfun) != 0; }
    char tipo(store::Long codfun) const {
        const auto it = tipos_.find(codfun);
        return it == tipos_.end() ? ' ' : it->second;
    }

  private:
    std::unordered_map<store::Long, char> tipos_;
};

// What a step read ahead saw: its error lines (GravaErro's type and text), the records it read
// and the status of the failure that stopped its reading (none when it read to the end).
struct Leitura {
    std::vector<std::pair<int, std::string>> achados;
    std::int64_t lidos = 0;
    store::Status falha;

    void erro(std::string texto) { achados.emplace_back(LinhaDeErro, std::move(texto)); }
};

// Reads `arquivo` for a step read ahead, counting its records; the failure is taken before the
// step's files close.
template <class R>
void le(store::ArquivoDados<R>& arquivo, Leitura& leitura,
        const std::function<void()>& porRegistro) {
    const int codigo = arquivo.abre(store::modo::SoLeitura | store::modo::NegaNada) != 0
                           ? arquivo.status().codigo
                           : LeRegistros(arquivo, [&] {
                                 ++leitura.lidos;
                                 porRegistro();
                             });
    if (codigo != 0) leitura.falha = store::ultimoStatus();
}

// A step read ahead: on a thread of its own, with connections of its own, while the steps before
// it run. `grava` shows the step and writes what it saw in its turn, so that the error file and
// the boxes read as if the steps ran one by one.
class PassoAntecipado {
  public:
    explicit PassoAntecipado(std::function<void(Leitura&)> passo)
        : trabalhador_([this, passo = std::move(passo)] { passo(leitura_); }) {}
    ~PassoAntecipado() {
        if (trabalhador_.joinable()) trabalhador_.join();
    }
    PassoAntecipado(const PassoAntecipado&) = delete;
    PassoAntecipado& operator=(const PassoAntecipado&) = delete;

    // The step in its turn: its message, its progress over `total` records, its lines, and its
    // failure in ChecaErro's box (ChecaErroEm(tag) when `tag` is not empty); 0 or that code.
    int grava(contexto::Validacao& v, std::string_view mensagem, std::int64_t total,
              std::string_view tag) {
        trabalhador_.join();
        v.mostraProcesso(mensagem);
        v.iniciaProgresso(total);
        for (const auto& [tipo, texto] : leitura_.achados)
            GravaErro(v, tipo, texto);
        if (leitura_.lidos > 0) {
            v.contadorProgresso = static_cast<std::int32_t>(leitura_.lidos - 1);
            v.AtualizaProgresso();
        }
        if (leitura_.falha.ok()) return 0;
        store::restauraStatus(leitura_.falha);
        return tag.empty() ? ChecaErro(v) : ChecaErroEm(v, tag);
    }

  private:
    Leitura leitura_;
    std::thread trabalhador_;
};

void VerificaIntegridadeAB(const std::filesystem::path& pasta, const CadastroB& b, Leitura& l) {
    store::ArquivoDados<store::EXPA> expa(pasta);
    le(expa, l, [&] {
        const store::EXPA& a = expa.reg;
        if (!b.existe(a.CODFUN))
            l.erro("(A):L-" + zeros5(a.LINHA) + " Cod For/Fundo:" + zeros8(a.CODFUN) +
                   " nao existe em (B)");
    });
}

// The first record of file C (in physical order) of each code, type and date that the image's
// records are compared with (neither a day's nor the harvest's), in the order of that key.
class MediasDeC {
  public:
    // 0, or the code of the failure, as the file's status tells it. `previstos`, the records of
    // the image, sizes the memory at once: C has one such record for each, as a rule.
    int le(store::ArquivoDados<store::EXPC>& expc, std::int64_t previstos) {
        medias_.reserve(static_cast<std::size_t>(std::max<std::int64_t>(previstos, 0)));
        // The key's order puts a code, type and date's records together, the first in physical
        // order ahead; SQLite skips the other types in the key's pages.
        int rc = expc.posicionaChave(store::EXPC::CP_CODFOR_CODFUN_TIPO_DATA,
                                     "\"TIPO\" NOT IN (x'31', x'33')");
        while (rc == 0 && (rc = expc.proximo()) == 0) {
            const store::EXPC& c = expc.reg;
            const Chave chave{c.CODFUN, static_cast<unsigned char>(c.TIPO[0]), c.DATA.dia};
            if (medias_.empty() || medias_.back().chave != chave)
                medias_.push_back({chave, c.TONFOR});
        }
        return rc == store::erro::FimDosRegistros ? 0 : rc;
    }
    // The record compared with `cc`; none when C has no record of its code, type and date.
    const store::Decimal<15, 3>* busca(const store::EXPCC& cc) const {
        const Chave chave{cc.CODFUN, static_cast<unsigned char>(cc.TIPO[0]), cc.DATA.dia};
        const auto it =
            std::lower_bound(medias_.begin(), medias_.end(), chave,
                             [](const Media& m, const Chave& k) { return m.chave < k; });
        return it != medias_.end() && it->chave == chave ? &it->TONFOR : nullptr;
    }

  private:
    // As SQLite orders the key: numbers, then the one byte of the type as unsigned.
    using Chave = std::tuple<store::Long, unsigned char, std::int32_t>;
    struct Media {
        Chave chave;
        store::Decimal<15, 3> TONFOR;
    };
    std::vector<Media> medias_;
};

void VerificaArquivoC(const std::filesystem::path& pasta, std::int64_t imagem, Totais& t,
                      Leitura& l) {
    t.SomaTonFornecida = {};
    t.SomaTonAnalisada = {};
    t.SomaCargaFornecida = 0;
    t.SomaCargaAnalisada = 0;
    MediasDeC medias;
    {
        store::ArquivoDados<store::EXPC> expc(pasta);
        if (expc.abre(store::modo::SoLeitura | store::modo::NegaNada) != 0 ||
            medias.le(expc, imagem) != 0) {
            l.falha = store::ultimoStatus();
            return;
        }
    }
    store::ArquivoDados<store::EXPCC> expcc(pasta);
    le(expcc, l, [&] {
        const store::EXPCC& cc = expcc.reg;
        if (cc.TIPO[0] == '1' || cc.TIPO[0] == '3') return;
        const store::Decimal<15, 3>* tonFornecidaC = medias.busca(cc);
        if (!tonFornecidaC) {
            l.erro("Fundo Agricola =>" + zeros8(cc.CODFUN) + " Sem Média Quinzenal");
            return;
        }
        if (*tonFornecidaC != cc.TONFOR)
            l.erro(RotuloLinhaC(cc.CODFUN) + "Ton Fornecida diverge C:" +
                   decimal10(*tonFornecidaC) + "/A:" + decimal10(cc.TONFOR));
        t.SomaTonFornecida += cc.TONFOR;
        t.SomaTonAnalisada += cc.TONANA;
        t.SomaCargaFornecida += cc.CARFOR;
        t.SomaCargaAnalisada += cc.CARANA;
    });
}

// SomaCanaC and SomaCanaCC: the fortnight records of type-1 suppliers of file C or of the image.
template <class R>
void SomaCana(const std::filesystem::path& pasta, const CadastroB& b, store::Decimal<13, 3>& cana,
              std::int64_t& quantidade, Leitura& l) {
    store::ArquivoDados<R> arquivo(pasta);
    le(arquivo, l, [&] {
        if (b.tipo(arquivo.reg.CODFUN) == '1' && arquivo.reg.TIPO[0] == '2') {
            cana += arquivo.reg.TONFOR;
            ++quantidade;
        }
    });
}

void GravaBalanco(contexto::Validacao& v, const Totais& t) {
    if (t.CanaC != t.CanaCC)
        GravaErro(v, LinhaDeErro,
                  "CANA DE FORNECEDOR (Ton) => Balança (A):" + decimal12(t.CanaCC) +
                      "=> Fechamento (C):" + decimal12(t.CanaC));
    if (t.QtdC != t.QtdCC)
        GravaErro(v, LinhaDeErro,
                  "QUANTIDADE DE FORNECEDORES => Balança (A):" + inteiroPonto(t.QtdCC, 12) +
                      "=> Fechamento (C):" + inteiroPonto(t.QtdC, 12));
}

void GravaResumo(contexto::Validacao& v, const Totais& t) {
    const std::string tonFornecida = decimal10(t.SomaTonFornecida);
    const std::string tonAnalisada = decimal10(t.SomaTonAnalisada);
    const std::string cargaFornecida = inteiroPonto(t.SomaCargaFornecida, 10);
    const std::string cargaAnalisada = inteiroPonto(t.SomaCargaAnalisada, 10);
    GravaErro(v, LinhaInformativa, "********** NÃO HÁ ERROS NOS ARQUIVOS A,B,C,D ");
    GravaErro(v, LinhaInformativa, "TON FORNECIDA............" + tonFornecida);
    GravaErro(v, LinhaInformativa, "TON ANALISADA............" + tonAnalisada);
    GravaErro(v, LinhaInformativa, "CARGA FORNECIDA.........." + cargaFornecida);
    GravaErro(v, LinhaInformativa,
              "CARGA ANALISADA.........." + cargaAnalisada + "   (" +
                  decimal6Uma(PercentualAnalisado(t.SomaCargaAnalisada, t.SomaCargaFornecida)) +
                  "%)");
    v.resumo = {std::string(store::semBrancos(tonFornecida)),
                std::string(store::semBrancos(tonAnalisada)),
                std::string(store::semBrancos(cargaFornecida)),
                std::string(store::semBrancos(cargaAnalisada))};
}

}  // namespace

store::Decimal<18, 1> PercentualAnalisado(std::int32_t analisadas, std::int32_t fornecidas) {
    if (fornecidas <= 0) return {};
    // Tenths of a percent, rounded half up: floor((analisadas × 1000 + fornecidas / 2) ÷
    // fornecidas), kept in integers by doubling both sides.
    const std::int64_t numerador = std::int64_t{2000} * analisadas + fornecidas;
    const std::int64_t denominador = std::int64_t{2} * fornecidas;
    std::int64_t decimos = numerador / denominador;
    if (numerador % denominador < 0) --decimos;  // division truncates; the floor is wanted
    return store::Decimal<18, 1>::deUnidades(decimos);
}

int ValidaArquivos(contexto::Validacao& v) {
    const JanelaDeProgresso janela(v.ui);
    v.TotalLinhas = 0;
    v.TotalErros = 0;
    v.resumo = {};
    Totais totais;

    if (AbreArquivosValidacao(v) == 0) {
        const CadastroB cadastro(v);
        // The steps after the field checks read their files ahead, each on a thread of its own,
        // and write their lines in their turn. Each shows progress over file C but the first.
        const std::filesystem::path& pasta = v.pastaTrabalho;
        // After an image that found every code of the loads in B, the integrity of A with B has
        // nothing to report: its loads need not be read again.
        const std::int64_t cargas = v.expa.registros();
        const bool integridadeConhecida = std::exchange(v.codigosDeAEmB, false);
        PassoAntecipado integridade([&, cargas, integridadeConhecida](Leitura& l) {
            if (integridadeConhecida) {
                l.lidos = cargas;
            } else {
                VerificaIntegridadeAB(pasta, cadastro, l);
            }
        });
        const std::int64_t registrosDaImagem = v.expcc.registros();
        PassoAntecipado arquivoC([&, registrosDaImagem](Leitura& l) {
            VerificaArquivoC(pasta, registrosDaImagem, totais, l);
        });
        // The cane of C's fortnight records from what the import of C summed per code, when it
        // did: the same sum in another order, of exact decimals.
        const std::int64_t medias = v.expc.registros();
        const auto canaDeC = std::move(v.canaDeC);
        v.canaDeC.reset();
        PassoAntecipado canaC([&, medias](Leitura& l) {
            if (!canaDeC)
                return SomaCana<store::EXPC>(pasta, cadastro, totais.CanaC, totais.QtdC, l);
            for (const auto& [codigo, cana] : *canaDeC) {
                if (cadastro.tipo(codigo) != '1') continue;
                totais.CanaC += cana.toneladas;
                totais.QtdC += cana.registros;
            }
            l.lidos = medias;
        });
        PassoAntecipado canaCC([&](Leitura& l) {
            SomaCana<store::EXPCC>(pasta, cadastro, totais.CanaCC, totais.QtdCC, l);
        });
        GravaCabecalho(v);
        VerificaCamposA(v);
        VerificaCamposB(v);
        integridade.grava(v, "Verificando Integridade de (A) com (B)", cargas, {});
        arquivoC.grava(v, "Verificando Arquivo (C)", medias, "NEXT(VXDAT9CC)");
        canaC.grava(v, "Somando cana do Arquivo (C)", medias, "NEXT(VXDAT90C)");
        canaCC.grava(v, "Somando cana do Arquivo (CC)", medias, "NEXT(VXDAT9CC)");
        GravaBalanco(v, totais);
        if (v.TotalErros == 0) GravaResumo(v, totais);
    }
    FechaArquivosValidacao(v);
    return v.falhaDaLista.ok() ? v.TotalErros : ListaIncompleta;
}

}  // namespace checks
