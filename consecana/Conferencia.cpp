/*
 * Compares what file C declares with averages recomputed from the loads, at two depths.
 * ConfereQualidade reads C's fortnight records and the image into maps by code, pairs them through
 * confere and sorts the outcome, while DetalhaDias rebuilds the days of one code from its loads
 * and joins them by date to C's day records. Both paths turn the records into integer units in
 * ValoresDe before comparing, so equality needs no tolerance, and camposDe then pairs the two
 * lists purely by position. A storage failure ends either path with its code and text.
 */
#include "consecana/Conferencia.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

#include "consecana/Acumuladores.h"
#include "consecana/Formulas.h"
#include "store/ArquivoDados.h"
#include "store/Status.h"
#include "store/Tipos.h"

namespace consecana {

namespace {

// The REAL as the decimal the image's rounding makes of it, so a double that prints as 153.1619
// counts as exactly 1531619 units whatever its last bits.
std::int64_t unidadesDe(double valor, int casas) {
    // The product can land just off an integer: 0.29 x 100 gives 28.999999999999996, which llround
    // takes to 29 and a plain cast would cut to 28.
    return std::llround(arredonda(valor, casas) * static_cast<double>(store::potenciaDeDez(casas)));
}

ValorCampo real(const char* nome, int casas, double valor) {
    return {nome, casas, unidadesDe(valor, casas)};
}

template <class R>
int leTodos(const std::filesystem::path& pasta, std::map<store::Long, R>& porCodigo,
            bool soQuinzena, std::string& erro) {
    store::ArquivoDados<R> arquivo(pasta);
    int rc = arquivo.abre(store::modo::SoLeitura);
    if (rc == 0) rc = arquivo.posiciona();
    while (rc == 0) {
        rc = arquivo.proximo();
        if (rc != 0) break;
        // Filtered before the emplace: a day record let through would take the code's place in the
        // map and shut out its fortnight record.
        if (soQuinzena && arquivo.reg.TIPO[0] != '2') continue;
        porCodigo.emplace(arquivo.reg.CODFUN, arquivo.reg);  // the first one stays
    }
    if (rc == store::erro::FimDosRegistros) rc = 0;
    if (rc != 0) erro = arquivo.status().texto;
    arquivo.fecha();
    return rc;
}

// Both lists must come from ValoresDe: fields are matched by index, the name and places are taken
// from `declarados`, and `recalculados` must be at least as long.
std::vector<CampoConferido> camposDe(const std::vector<ValorCampo>& declarados,
                                     const std::vector<ValorCampo>& recalculados) {
    std::vector<CampoConferido> campos;
    campos.reserve(declarados.size());
    for (std::size_t i = 0; i < declarados.size(); ++i)
        campos.push_back({declarados[i].nome, declarados[i].casas, declarados[i].unidades,
                          recalculados[i].unidades});
    return campos;
}

std::vector<CampoConferido> camposDe(const store::MediasQualidade& c,
                                     const store::MediasQualidade& cc) {
    return camposDe(ValoresDe(c), ValoresDe(cc));
}

ConferenciaFundo confere(const store::EXPC& c, const store::EXPCC& cc) {
    ConferenciaFundo f;
    f.CODFUN = c.CODFUN;
    f.emC = f.naImagem = true;
    // The payment effect below reads campos.back(), so ATR has to stay the last field of
    // ValoresDe.
    f.campos = camposDe(c, cc);
    // 10^-4 kg/t x 10^-3 t = 10^-7 kg; to grams is a division by 10^4, rounded half away.
    const std::int64_t produto = f.campos.back().diferenca() * cc.TONFOR.unidades();
    // The sign is set aside so that adding half the divisor rounds both directions alike. An ATR
    // difference of 0.1234 (1234 units) over 50.000 t (50000 units) gives 61700000, hence 6170 g.
    const std::int64_t gramas = (std::llabs(produto) + 5000) / 10000;
    f.efeitoAtrGramas = produto < 0 ? -gramas : gramas;
    return f;
}

// 0: a field differs, 1: one side only, 2: matching.
int grupo(const ConferenciaFundo& f) {
    // Tested first because diverge() is also true for a fund on one side only, which would
    // otherwise land in group 0.
    if (!f.dosDoisLados()) return 1;
    return f.diverge() ? 0 : 2;
}

// One day's loads, summed as the image sums them, and kept.
struct SomaDia {
    Acumuladores somas;
    std::vector<CargaConferida> cargas;

    void soma(const store::EXPA& a) {
        somas.AcumulaCarga(a);
        cargas.push_back({a, PolCaldoDe(a)});
    }

    // Works on a copy, since calculaMedias overwrites the sums. Loads of 10000 kg at Brix 20 and
    // 30000 kg at Brix 18 average 740000 / 40000 = 18.5; a further 5000 kg not analysed raises
    // TONFOR to 45.000 but leaves TONANA at 40.000 and the Brix unchanged. With no analysed weight
    // the division is skipped.
    store::MediasQualidade medias() const {
        store::MediasQualidade m;
        Acumuladores a = somas;
        if (a.PesoAnalisado > 0) a.calculaMedias(static_cast<double>(a.PesoAnalisado));
        const double b = a.Brix, s = a.Pol, p = a.Pbu;
        m.TONFOR = store::Decimal<15, 3>::deUnidades(a.Peso);
        m.TONANA = store::Decimal<15, 3>::deUnidades(a.PesoAnalisado);
        m.CARFOR = a.Cargas;
        m.CARANA = a.CargasAnalisadas;
        m.BRIX = b;
        m.POL = s;
        m.PZA = CalculaPZA(s, b);
        m.FIBRA = CalculaFibra(p);
        m.PC = CalculaPC(m.PZA, m.FIBRA, s);
        m.AR = CalculaAR(m.FIBRA, m.PZA);
        m.FDEP = CalculaFDEP(m.PZA);
        m.ATR = CalculaATR(m.FIBRA, s, b);
        return m;
    }
};

// Reads every record of R in physical order, handing each to `cada`.
template <class R, class F>
int percorre(const std::filesystem::path& pasta, std::string* erro, F cada) {
    store::ArquivoDados<R> arquivo(pasta);
    int rc = arquivo.abre(store::modo::SoLeitura);
    if (rc == 0) rc = arquivo.posiciona();
    while (rc == 0) {
        rc = arquivo.proximo();
        // `cada` sees the file's own record buffer, which the next proximo refills, so it must
        // copy whatever it keeps.
        if (rc == 0) cada(arquivo.reg);
    }
    if (rc == store::erro::FimDosRegistros) rc = 0;
    if (rc != 0) *erro = arquivo.status().texto;
    arquivo.fecha();
    return rc;
}

}  // namespace

// Scans both files whole, whatever the code, and stops before C if A fails, so `erro` keeps the
// first failure. `dias` is emptied at the start and stays empty on failure.
int DetalhaDias(const std::filesystem::path& pasta, store::Long codigo,
                std::vector<DiaConferido>* dias, std::string* erro) {
    dias->clear();
    std::map<store::Data, SomaDia> cargas;
    std::map<store::Data, store::EXPC> declarados;
    int rc = percorre<store::EXPA>(pasta, erro, [&](const store::EXPA& a) {
        if (a.CODFUN == codigo) cargas[a.DATAP1].soma(a);
    });
    if (rc == 0)
        rc = percorre<store::EXPC>(pasta, erro, [&](const store::EXPC& c) {
            if (c.CODFUN == codigo && c.TIPO[0] == '1') declarados.emplace(c.DATA, c);
        });
    if (rc != 0) return rc;
    std::map<store::Data, DiaConferido> porData;
    for (auto& [data, soma] : cargas) {
        DiaConferido& d = porData[data];
        d.DATA = data;
        d.temCarga = true;
        d.calculados = ValoresDe(soma.medias());
        d.cargas = std::move(soma.cargas);
    }
    for (const auto& [data, c] : declarados) {
        DiaConferido& d = porData[data];
        d.DATA = data;
        d.emC = true;
        d.declarados = ValoresDe(c);
        // Relies on the loop over the loads having run first, as that is what sets temCarga and
        // `calculados`.
        if (d.temCarga) d.campos = camposDe(d.declarados, d.calculados);
    }
    for (auto& [data, d] : porData)
        dias->push_back(std::move(d));
    return 0;
}

std::vector<ValorCampo> ValoresDe(const store::MediasQualidade& m) {
    return {
        {"CARFOR", 0, m.CARFOR},
        {"CARANA", 0, m.CARANA},
        {"TONFOR", 3, m.TONFOR.unidades()},
        {"TONANA", 3, m.TONANA.unidades()},
        real("BRIX", 2, m.BRIX),
        real("POL", 2, m.POL),
        real("PZA", 2, m.PZA),
        real("FIBRA", 2, m.FIBRA),
        real("PC", 4, m.PC),
        real("AR", 4, m.AR),
        real("ATR", 4, m.ATR),
    };
}

std::string textoDecimal(std::int64_t unidades, int casas) {
    const bool negativo = unidades < 0;
    // Negated as unsigned because the most negative 64-bit value has no positive counterpart.
    const std::uint64_t absoluto =
        negativo ? 0 - static_cast<std::uint64_t>(unidades) : static_cast<std::uint64_t>(unidades);
    const auto e = static_cast<std::uint64_t>(store::potenciaDeDez(casas));
    // The sign is written apart, since the whole part alone can lose it: (-5, 3) has whole part 0
    // and fraction "5", padded with two zeros to "-0.005".
    std::string r = (negativo ? "-" : "") + std::to_string(absoluto / e);
    if (casas > 0) {
        const std::string fracao = std::to_string(absoluto % e);
        r += '.';
        r.append(static_cast<std::size_t>(casas) - fracao.size(), '0');
        r += fracao;
    }
    return r;
}

bool ConferenciaFundo::diverge() const {
    // A fund on one side only has no fields, so any_of alone would call it matching.
    return !dosDoisLados() ||
           std::any_of(campos.begin(), campos.end(), [](const auto& c) { return !c.igual(); });
}

bool Conferencia::temDiferenca() const {
    return std::any_of(fundos.begin(), fundos.end(), [](const auto& f) { return f.diverge(); });
}

Conferencia ConfereQualidade(const std::filesystem::path& pasta) {
    Conferencia r;
    std::map<store::Long, store::EXPC> declarados;
    std::map<store::Long, store::EXPCC> imagem;
    r.codigo = leTodos(pasta, declarados, true, r.erro);
    if (r.codigo == 0) r.codigo = leTodos(pasta, imagem, false, r.erro);
    if (r.codigo != 0) return r;

    for (const auto& [codigo, c] : declarados) {
        const auto cc = imagem.find(codigo);
        if (cc != imagem.end()) {
            r.fundos.push_back(confere(c, cc->second));
        } else {
            ConferenciaFundo f;
            f.CODFUN = codigo;
            f.emC = true;
            r.fundos.push_back(f);
        }
    }
    for (const auto& [codigo, cc] : imagem) {
        // Funds present on both sides were already paired in the loop above.
        if (declarados.count(codigo) != 0) continue;
        ConferenciaFundo f;
        f.CODFUN = codigo;
        f.naImagem = true;
        r.fundos.push_back(f);
    }
    std::stable_sort(r.fundos.begin(), r.fundos.end(), [](const auto& a, const auto& b) {
        // The size is negated to put the largest first: effects of -1500 g and 900 g compare as
        // -1500 and -900, so the former leads.
        return std::make_tuple(grupo(a), -std::llabs(a.efeitoAtrGramas), a.CODFUN) <
               std::make_tuple(grupo(b), -std::llabs(b.efeitoAtrGramas), b.CODFUN);
    });
    return r;
}

}  // namespace consecana
