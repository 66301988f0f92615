#include "checks/ValidaArquivos.h"

#include <string>
#include <string_view>
#include <unordered_map>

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

int VerificaIntegridadeAB(contexto::Validacao& v, const CadastroB& b) {
    return PercorreArquivo(
        v, v.expa, "Verificando Integridade de (A) com (B)", v.expa.registros(), {}, [&] {
            const store::EXPA& a = v.expa.reg;
            if (!b.existe(a.CODFUN))
                GravaErro(v, LinhaDeErro,
                          "(A):L-" + zeros5(a.LINHA) + " Cod For/Fundo:" + zeros8(a.CODFUN) +
                              " nao existe em (B)");
        });
}

int VerificaArquivoC(contexto::Validacao& v, Totais& t) {
    t.SomaTonFornecida = {};
    t.SomaTonAnalisada = {};
    t.SomaCargaFornecida = 0;
    t.SomaCargaAnalisada = 0;
    return PercorreArquivo(
        v, v.expcc, "Verificando Arquivo (C)", v.expc.registros(), "NEXT(VXDAT9CC)", [&] {
            const store::EXPCC& cc = v.expcc.reg;
            if (cc.TIPO[0] == '1' || cc.TIPO[0] == '3') return;
            v.expc.limpa();
            v.expc.reg.CODFUN = cc.CODFUN;
            v.expc.reg.TIPO = cc.TIPO;
            v.expc.reg.DATA = cc.DATA;
            if (v.expc.busca(store::EXPC::CP_CODFOR_CODFUN_TIPO_DATA) != 0) {
                GravaErro(v, LinhaDeErro,
                          "Fundo Agricola =>" + zeros8(cc.CODFUN) + " Sem Média Quinzenal");
                return;
            }
            if (v.expc.reg.TONFOR != cc.TONFOR)
                GravaErro(v, LinhaDeErro,
                          RotuloLinhaC(cc.CODFUN) + "Ton Fornecida diverge C:" +
                              decimal10(v.expc.reg.TONFOR) + "/A:" + decimal10(cc.TONFOR));
            t.SomaTonFornecida += cc.TONFOR;
            t.SomaTonAnalisada += cc.TONANA;
            t.SomaCargaFornecida += cc.CARFOR;
            t.SomaCargaAnalisada += cc.CARANA;
        });
}

// SomaCanaC and SomaCanaCC: the fortnight records of type-1 suppliers of file C or of the image.
// Both show progress over file C.
template <class R>
int somaCana(contexto::Validacao& v, const CadastroB& b, store::ArquivoDados<R>& arquivo,
             std::string_view mensagem, std::string_view tag, store::Decimal<13, 3>& cana,
             std::int64_t& quantidade) {
    return PercorreArquivo(v, arquivo, mensagem, v.expc.registros(), tag, [&] {
        if (b.tipo(arquivo.reg.CODFUN) == '1' && arquivo.reg.TIPO[0] == '2') {
            cana += arquivo.reg.TONFOR;
            ++quantidade;
        }
    });
}

int SomaCanaC(contexto::Validacao& v, const CadastroB& b, Totais& t) {
    return somaCana(v, b, v.expc, "Somando cana do Arquivo (C)", "NEXT(VXDAT90C)", t.CanaC, t.QtdC);
}

int SomaCanaCC(contexto::Validacao& v, const CadastroB& b, Totais& t) {
    return somaCana(v, b, v.expcc, "Somando cana do Arquivo (CC)", "NEXT(VXDAT9CC)", t.CanaCC,
                    t.QtdCC);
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
    GravaErro(v, LinhaInformativa, "********** NÃO HÁ ERROS NOS ARQUIVOS A,B,C,D ");
    GravaErro(v, LinhaInformativa, "TON FORNECIDA............" + decimal10(t.SomaTonFornecida));
    GravaErro(v, LinhaInformativa, "TON ANALISADA............" + decimal10(t.SomaTonAnalisada));
    GravaErro(v, LinhaInformativa,
              "CARGA FORNECIDA.........." + inteiroPonto(t.SomaCargaFornecida, 10));
    GravaErro(v, LinhaInformativa,
              "CARGA ANALISADA.........." + inteiroPonto(t.SomaCargaAnalisada, 10) + "   (" +
                  decimal6Uma(PercentualAnalisado(t.SomaCargaAnalisada, t.SomaCargaFornecida)) +
                  "%)");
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
    Totais totais;

    int resultado = AbreArquivosValidacao(v);
    if (resultado == 0) {
        GravaCabecalho(v);
        VerificaCamposA(v);
        VerificaCamposB(v);
        const CadastroB cadastro(v);
        VerificaIntegridadeAB(v, cadastro);
        VerificaArquivoC(v, totais);
        SomaCanaC(v, cadastro, totais);
        SomaCanaCC(v, cadastro, totais);
        GravaBalanco(v, totais);
        if (v.TotalErros == 0) GravaResumo(v, totais);
        resultado = v.TotalErros;
    }
    FechaArquivosValidacao(v);
    // The keys the import left being built: the files are whole when the checks end.
    v.concluiPendente();
    return resultado;
}

}  // namespace checks
