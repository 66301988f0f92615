#include "consecana/ImagemC.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "consecana/Acumuladores.h"
#include "consecana/Formulas.h"

namespace consecana {

namespace {

// One computation of the image over the files of `v`.
class ImagemC {
  public:
    explicit ImagemC(contexto::Validacao& v) : v_(v) {}

    int GeraImagemC() {
        int resultado = AbreArquivosImagem();
        if (resultado == 0) resultado = CalculaImagemC();
        FechaArquivosImagem();
        // The run stops here: what the import left running ends with it.
        if (resultado != 0) v_.concluiPendente();
        return resultado;
    }

  private:
    int AbreArquivosImagem() {
        v_.expa.abre(store::modo::Padrao);
        if (const int codigo = checks::ChecaErro(v_)) return codigo;
        v_.expb.abre(store::modo::Padrao);
        if (const int codigo = checks::ChecaErro(v_)) return codigo;
        v_.expcc.cria();
        v_.expcc.abre(store::modo::Padrao);
        if (const int codigo = checks::ChecaErro(v_)) return codigo;
        v_.expcc.stream();
        return 0;
    }

    void FechaArquivosImagem() {
        v_.expcc.flush();
        v_.expa.fecha();
        v_.expb.fecha();
        // The engine builds keys on an open file only.
        v_.expcc.constroi();
        v_.expcc.fecha();
    }

    // The day sums of the loads: those the import of A gathered, or, without them, the loads of
    // EXPA read in physical order, which sums each day in the order of the key as well.
    int SomasDasCargas(SomasPorDia& somas) {
        if (v_.somasDasCargas && !v_.somasDasCargas->vazia()) {
            somas = std::move(*v_.somasDasCargas);
            v_.somasDasCargas.reset();
            return 0;
        }
        v_.somasDasCargas.reset();
        store::ArquivoDados<store::EXPA>& a = v_.expa;
        a.posiciona();
        int lido = a.proximo();
        if (lido != 0) return checks::ChecaErro(v_);
        for (; lido == 0; lido = a.proximo())
            somas.acumula(a.reg);
        // A failed read is not the end of the loads: the image would lack them.
        return lido == store::erro::FimDosRegistros ? 0 : checks::ChecaErro(v_);
    }

    // A control break over the days in code and date order: one record per code.
    int CalculaImagemC() {
        SomasPorDia somas;
        if (const int codigo = SomasDasCargas(somas)) return codigo;
        v_.iniciaProgresso(somas.cargas());
        sequencia_ = 0;
        const std::vector<SomasPorDia::Dia> dias = std::move(somas).emOrdem();
        for (auto dia = dias.begin(); dia != dias.end();) {
            codigo_ = dia->CODFUN;
            v_.expb.reg.CODFUN = codigo_;
            v_.expb.busca(store::EXPB::CP_CODFOR_CODFUN);
            if (const int codigo = checks::ChecaErro(v_)) return codigo;
            fundo_ = {};
            divisorFundo_ = 0;
            ++sequencia_;
            mostraFornecedor();
            for (; dia != dias.end() && dia->CODFUN == codigo_; ++dia) {
                dia_ = dia->somas;
                // The progress of a day's loads at once.
                v_.contadorProgresso += dia_.Cargas - 1;
                v_.AtualizaProgresso();
                fechaDia();
            }
            // Weights that cancel out (negative ones, which the checks report) can leave the
            // divisor at 0; the sums are then left undivided rather than made infinite.
            if (fundo_.PesoAnalisado > 0 && divisorFundo_ != 0)
                fundo_.calculaMedias(static_cast<double>(divisorFundo_));
            if (const int codigo = GravaImagemFornecedor()) return codigo;
        }
        return 0;
    }

    void fechaDia() {
        if (dia_.PesoAnalisado > 0) dia_.calculaMedias(static_cast<double>(dia_.PesoAnalisado));
        if (dia_.Brix > 0) {
            // A day's averages come from its analysed loads but stand for all the cane of that
            // day, as the day's sample stands for the day's deliveries: the day weighs with all
            // its loads, and the code divides by the weight of the days that have an average.
            // When every load is analysed this is the average weighted by the analysed weight.
            const double pesoDia = static_cast<double>(dia_.Peso);
            fundo_.Brix += dia_.Brix * pesoDia;
            fundo_.Pol += dia_.Pol * pesoDia;
            fundo_.Pbu += dia_.Pbu * pesoDia;
            divisorFundo_ += dia_.Peso;
            fundo_.PesoAnalisado += dia_.PesoAnalisado;
            fundo_.CargasAnalisadas += dia_.CargasAnalisadas;
        }
        fundo_.Peso += dia_.Peso;
        fundo_.Cargas += dia_.Cargas;
    }

    // The code in 8 digits, "-", the fund's name as stored (30 characters) and the sequence
    // number right-aligned in 7.
    void mostraFornecedor() {
        std::string sequencia = std::to_string(sequencia_);
        if (sequencia.size() < 7) sequencia.insert(0, 7 - sequencia.size(), ' ');
        v_.mostraProcesso(checks::zeros8(codigo_) + "-" +
                          checks::comoArmazenado(v_.expb.reg.NOMEFUN) + sequencia);
    }

    int GravaImagemFornecedor() {
        v_.expcc.limpa();
        store::EXPCC& r = v_.expcc.reg;
        r.CODFUN = codigo_;
        r.TIPO = "2";
        r.DATA = v_.FimQuinzena;
        // A kilogram is one unit of the third decimal of a tonne: exact, whatever the weight.
        r.TONFOR = store::Decimal<15, 3>::deUnidades(fundo_.Peso);
        r.TONANA = store::Decimal<15, 3>::deUnidades(fundo_.PesoAnalisado);
        r.CARFOR = fundo_.Cargas;
        r.CARANA = fundo_.CargasAnalisadas;
        r.BRIX = fundo_.Brix;
        r.POL = fundo_.Pol;
        r.PZA = CalculaPZA(r.POL, r.BRIX);
        r.FIBRA = CalculaFibra(fundo_.Pbu);
        r.PC = CalculaPC(r.PZA, r.FIBRA, r.POL);
        r.AR = CalculaAR(r.FIBRA, r.PZA);
        r.FDEP = CalculaFDEP(r.PZA);
        r.ATR = CalculaATR(r.FIBRA, r.POL, r.BRIX);
        v_.expcc.anexa();
        return checks::ChecaErro(v_);
    }

    contexto::Validacao& v_;
    Acumuladores dia_;
    Acumuladores fundo_;
    std::int64_t divisorFundo_ = 0;  // kg of the days with an average Brix above 0
    store::Long codigo_ = 0;
    std::int32_t sequencia_ = 0;
};

}  // namespace

std::vector<SomasPorDia::Dia> SomasPorDia::emOrdem() && {
    std::sort(dias_.begin(), dias_.end(), [](const Dia& x, const Dia& y) {
        return x.CODFUN != y.CODFUN ? x.CODFUN < y.CODFUN : x.DATA.dia < y.DATA.dia;
    });
    indice_.clear();
    return std::move(dias_);
}

int ProcessaImagemC(contexto::Validacao& v) {
    v.ui.abreProgresso();
    v.mostraProcesso("Processando Imagem de (C)");
    const int resultado = ImagemC(v).GeraImagemC();
    v.ui.fechaProgresso();
    return resultado;
}

}  // namespace consecana
