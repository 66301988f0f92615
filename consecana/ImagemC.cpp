#include "consecana/ImagemC.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "consecana/Acumuladores.h"
#include "consecana/Formulas.h"
#include "store/Status.h"

namespace consecana {

namespace {

// Days read at a time: their codes' records are computed together.
constexpr std::size_t diasPorParte = 1 << 16;

// One computation of the image over the files of `v`.
class ImagemC {
  public:
    explicit ImagemC(contexto::Validacao& v) : v_(v) {}

    int GeraImagemC() {
        v_.codigosDeAEmB = false;
        int resultado = AbreArquivosImagem();
        if (resultado == 0) resultado = CalculaImagemC();
        FechaArquivosImagem();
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
        if (v_.somasDasCargas && !v_.somasDasCargas->vazia() && v_.somasDasCargas->erro() == 0) {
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
        if (lido != store::erro::FimDosRegistros) return checks::ChecaErro(v_);
        return FalhaDasSomas(somas.erro());
    }

    // The box of a failure of the temporary file of the sums (system error `numero`), then its
    // code; 0 when there was none.
    int FalhaDasSomas(int numero) {
        if (numero == 0) return 0;
        store::registraStatus(
            nullptr, store::codigoDoSistema(numero),
            "somas das cargas por dia: " + store::causaDoSistema(numero, v_.pastaTrabalho));
        return checks::ChecaErro(v_);
    }

    // A control break over the days in code and date order: one record per code. The days come a
    // few thousand at a time, whole codes; the records of each part are computed first, on a few
    // threads (each code's on its own, so the figures do not depend on how they are shared), and
    // written in code order, each after its code is found in B.
    int CalculaImagemC() {
        SomasPorDia somas(v_.pastaTrabalho);
        if (const int codigo = SomasDasCargas(somas)) return codigo;
        v_.iniciaProgresso(somas.cargas());
        sequencia_ = 0;
        SomasPorDia::Leitura leitura = std::move(somas).emOrdem();
        std::vector<SomasPorDia::Dia> dias;
        while (leitura.proximos(dias, diasPorParte)) {
            std::vector<std::size_t> inicios;  // the first day of each code, then the end
            for (std::size_t i = 0; i < dias.size(); ++i)
                if (i == 0 || dias[i].CODFUN != dias[i - 1].CODFUN) inicios.push_back(i);
            inicios.push_back(dias.size());
            if (const int codigo = GravaFundos(dias, inicios)) return codigo;
        }
        if (const int codigo = FalhaDasSomas(leitura.erro())) return codigo;
        v_.codigosDeAEmB = true;
        return 0;
    }

    // Computes and writes the records of the codes whose days are dias[inicios[f]] up to
    // dias[inicios[f + 1]].
    int GravaFundos(const std::vector<SomasPorDia::Dia>& dias,
                    const std::vector<std::size_t>& inicios) {
        const std::vector<store::EXPCC> registros = registrosDosFundos(dias, inicios);
        for (std::size_t f = 0; f < registros.size(); ++f) {
            codigo_ = registros[f].CODFUN;
            v_.expb.reg.CODFUN = codigo_;
            v_.expb.busca(store::EXPB::CP_CODFOR_CODFUN);
            if (const int codigo = checks::ChecaErro(v_)) return codigo;
            ++sequencia_;
            mostraFornecedor();
            for (std::size_t d = inicios[f]; d < inicios[f + 1]; ++d) {
                // The progress of a day's loads at once.
                v_.contadorProgresso += dias[d].somas.Cargas - 1;
                v_.AtualizaProgresso();
            }
            v_.expcc.reg = registros[f];
            v_.expcc.anexa();
            if (const int codigo = checks::ChecaErro(v_)) return codigo;
        }
        return 0;
    }

    // The record of each code, its days being dias[inicios[f]] up to dias[inicios[f + 1]].
    std::vector<store::EXPCC> registrosDosFundos(const std::vector<SomasPorDia::Dia>& dias,
                                                 const std::vector<std::size_t>& inicios) const {
        const std::size_t fundos = inicios.size() - 1;
        std::vector<store::EXPCC> registros(fundos);
        auto calcula = [&](std::size_t primeiro, std::size_t passo) {
            for (std::size_t f = primeiro; f < fundos; f += passo)
                registros[f] =
                    RegistroDoFundo(&dias[inicios[f]], &dias[0] + inicios[f + 1], v_.FimQuinzena);
        };
        // Threads pay off only for a large mill.
        const std::size_t threads = fundos < 512 ? 1 : 4;
        std::vector<std::thread> trabalhadores;
        for (std::size_t t = 1; t < threads; ++t)
            trabalhadores.emplace_back(calcula, t, threads);
        calcula(0, threads);
        for (std::thread& t : trabalhadores)
            t.join();
        return registros;
    }

    // The code in 8 digits, "-", the fund's name as stored (30 characters) and the sequence
    // number right-aligned in 7.
    void mostraFornecedor() {
        std::string sequencia = std::to_string(sequencia_);
        if (sequencia.size() < 7) sequencia.insert(0, 7 - sequencia.size(), ' ');
        v_.mostraProcesso(checks::zeros8(codigo_) + "-" +
                          checks::comoArmazenado(v_.expb.reg.NOMEFUN) + sequencia);
    }

    contexto::Validacao& v_;
    store::Long codigo_ = 0;
    std::int32_t sequencia_ = 0;
};

}  // namespace

store::EXPCC RegistroDoFundo(const SomasPorDia::Dia* inicio, const SomasPorDia::Dia* fim,
                             store::Data fimQuinzena) {
    Acumuladores fundo;
    std::int64_t divisorFundo = 0;  // kg of the days with an average Brix above 0
    for (const SomasPorDia::Dia* d = inicio; d != fim; ++d) {
        Acumuladores dia = d->somas;
        if (dia.PesoAnalisado > 0) dia.calculaMedias(static_cast<double>(dia.PesoAnalisado));
        if (dia.Brix > 0) {
            // A day's averages come from its analysed loads but stand for all the cane of that
            // day, as the day's sample stands for the day's deliveries: the day weighs with all
            // its loads, and the code divides by the weight of the days that have an average.
            // When every load is analysed this is the average weighted by the analysed weight.
            const double pesoDia = static_cast<double>(dia.Peso);
            fundo.Brix += dia.Brix * pesoDia;
            fundo.Pol += dia.Pol * pesoDia;
            fundo.Pbu += dia.Pbu * pesoDia;
            divisorFundo += dia.Peso;
            fundo.PesoAnalisado += dia.PesoAnalisado;
            fundo.CargasAnalisadas += dia.CargasAnalisadas;
        }
        fundo.Peso += dia.Peso;
        fundo.Cargas += dia.Cargas;
    }
    // Weights that cancel out (negative ones, which the checks report) can leave the divisor at
    // 0; the sums are then left undivided rather than made infinite.
    if (fundo.PesoAnalisado > 0 && divisorFundo != 0)
        fundo.calculaMedias(static_cast<double>(divisorFundo));

    store::EXPCC r;
    r.CODFUN = inicio->CODFUN;
    r.TIPO = "2";
    r.DATA = fimQuinzena;
    // A kilogram is one unit of the third decimal of a tonne: exact, whatever the weight.
    r.TONFOR = store::Decimal<15, 3>::deUnidades(fundo.Peso);
    r.TONANA = store::Decimal<15, 3>::deUnidades(fundo.PesoAnalisado);
    r.CARFOR = fundo.Cargas;
    r.CARANA = fundo.CargasAnalisadas;
    r.BRIX = fundo.Brix;
    r.POL = fundo.Pol;
    r.PZA = CalculaPZA(r.POL, r.BRIX);
    r.FIBRA = CalculaFibra(fundo.Pbu);
    r.PC = CalculaPC(r.PZA, r.FIBRA, r.POL);
    r.AR = CalculaAR(r.FIBRA, r.PZA);
    r.FDEP = CalculaFDEP(r.PZA);
    r.ATR = CalculaATR(r.FIBRA, r.POL, r.BRIX);
    return r;
}

int ProcessaImagemC(contexto::Validacao& v) {
    v.ui.abreProgresso();
    v.mostraProcesso("Processando Imagem de (C)");
    const int resultado = ImagemC(v).GeraImagemC();
    v.ui.fechaProgresso();
    return resultado;
}

}  // namespace consecana
