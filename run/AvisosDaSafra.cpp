// The season checks of Safra.h, over the harvest as stored.
#include <algorithm>
#include <map>
#include <unordered_map>

#include "checks/Renderizacao.h"
#include "reports/Formatos.h"
#include "run/Safra.h"

namespace run {

namespace {

std::string periodo(const Periodo& p) {
    return textoDoPeriodo(p.ANO, p.MES, p.QZ);
}

std::string numero(std::int64_t unidades, int casas) {
    return checks::decimalPonto(unidades, casas, 0);
}

std::string fundo(std::int32_t codigo) {
    return checks::zeros8(codigo);
}

// An additive field of C's records, with its places.
struct CampoC {
    const char* nome;
    std::int64_t Medias::*membro;
    int casas;
};
constexpr CampoC camposC[] = {{"TONFOR", &Medias::tonFornecida, 3},
                              {"TONANA", &Medias::tonAnalisada, 3},
                              {"CARFOR", &Medias::cargasFornecidas, 0},
                              {"CARANA", &Medias::cargasAnalisadas, 0}};

// A quality average of C's records, with the places C writes it at.
struct MediaC {
    const char* nome;
    double Medias::*membro;
    int casas;
};
constexpr MediaC mediasC[] = {{"BRIX", &Medias::brix, 2},  {"POL", &Medias::pol, 2},
                              {"PZA", &Medias::pureza, 2}, {"FIBRA", &Medias::fibra, 2},
                              {"PC", &Medias::pc, 4},      {"AR", &Medias::ar, 4},
                              {"ATR", &Medias::atr, 4}};

// A field of D the season follows: its month and harvest parts.
struct CampoD {
    const char* mes;
    const char* safra;
    std::int64_t Financeiro::*membroMes;
    std::int64_t Financeiro::*membroSafra;
    int casas;
};
constexpr CampoD camposD[] = {
    {"TONATRMES", "TONATRSAF", &Financeiro::tonAtrMes, &Financeiro::tonAtrSafra, 3},
    {"VALPGMES", "VALPGSAF", &Financeiro::valorPagoMes, &Financeiro::valorPagoSafra, 2},
    {"RECMESPIS", "RECSAFPIS", &Financeiro::pisMes, &Financeiro::pisSafra, 2},
    {"RECMESCOFINS", "RECSAFCOFINS", &Financeiro::cofinsMes, &Financeiro::cofinsSafra, 2},
    {"RECMESICMS", "RECSAFICMS", &Financeiro::icmsMes, &Financeiro::icmsSafra, 2}};

// One step of a chain of checks (a fortnight for C, a month for D): the fortnight that holds it,
// whether the step before it is the one right before it in the harvest with nothing missing in
// between, and whether it is the harvest's first.
struct Passo {
    const QuinzenaDaSafra* quinzena = nullptr;
    bool continua = false;
    bool primeiro = false;
};

const FundoDaQuinzena* fundoEm(const QuinzenaDaSafra& q, std::int32_t codigo) {
    const auto i =
        std::lower_bound(q.fundos.begin(), q.fundos.end(), codigo,
                         [](const FundoDaQuinzena& f, std::int32_t c) { return f.codigo < c; });
    return i != q.fundos.end() && i->codigo == codigo ? &*i : nullptr;
}

// What a fund's record at a step continues from: its record at an earlier step of the chain, or
// nothing (`fundo` null) when it starts from zero at the harvest's first step.
struct Anterior {
    const FundoDaQuinzena* fundo = nullptr;
    std::optional<Periodo> periodo;
};

// What step `i` continues from for fund `codigo`: the last step before it, along an unbroken
// chain, where `tem` holds for the fund's record; from zero when the chain goes back to the
// harvest's first step without one; nothing when the chain breaks first, so the step cannot be
// checked.
template <class Tem>
std::optional<Anterior> base(const std::vector<Passo>& passos, std::size_t i, std::int32_t codigo,
                             Tem&& tem) {
    for (std::size_t j = i; passos[j].continua;) {
        --j;
        const FundoDaQuinzena* f = fundoEm(*passos[j].quinzena, codigo);
        if (f && tem(*f)) return Anterior{f, passos[j].quinzena->periodo};
    }
    // Back at the chain's first step: from zero only when that is the harvest's first.
    std::size_t primeiro = i;
    while (passos[primeiro].continua)
        --primeiro;
    if (passos[primeiro].primeiro) return Anterior{};
    return std::nullopt;
}

AvisoDaSafra aviso(TipoAviso tipo, const QuinzenaDaSafra& q, std::optional<Periodo> anterior,
                   std::int32_t codigo, std::string campo, std::int64_t esperado,
                   std::int64_t declarado, int casas, std::int64_t linha) {
    AvisoDaSafra a;
    a.tipo = tipo;
    a.periodo = q.periodo;
    a.anterior = anterior;
    a.codigo = codigo;
    a.campo = std::move(campo);
    a.esperado = numero(esperado, casas);
    a.declarado = numero(declarado, casas);
    a.diferenca = numero(declarado - esperado, casas);
    a.linha = linha;
    return a;
}

class Conferencia {
  public:
    explicit Conferencia(const SafraLida& s) : s_(s) {
        for (const QuinzenaDaSafra& q : s.quinzenas)
            posicoes_.push_back(posicaoNaSafra(q.periodo, s.primeiroMes));
    }

    std::vector<AvisoDaSafra> avisos() {
        if (s_.quinzenas.empty()) return {};
        lacunas();
        std::vector<Passo> quinzenas;
        for (std::size_t i = 0; i < s_.quinzenas.size(); ++i)
            quinzenas.push_back({&s_.quinzenas[i], i > 0 && posicoes_[i] == posicoes_[i - 1] + 1,
                                 posicoes_[i] == 0});
        for (std::size_t i = 0; i < quinzenas.size(); ++i) {
            totaisDeC(quinzenas, i);
            mediasDeC(quinzenas, i);
        }
        financeiro();
        // In the harvest's order, each fortnight's warnings in the order of the checks.
        std::stable_sort(avisos_.begin(), avisos_.end(),
                         [this](const AvisoDaSafra& a, const AvisoDaSafra& b) {
                             return posicaoNaSafra(a.periodo, s_.primeiroMes) <
                                    posicaoNaSafra(b.periodo, s_.primeiroMes);
                         });
        return std::move(avisos_);
    }

  private:
    void lacunas() {
        for (std::size_t i = 1; i < s_.quinzenas.size(); ++i)
            for (int p = posicoes_[i - 1] + 1; p < posicoes_[i]; ++p) {
                AvisoDaSafra a;
                a.tipo = TipoAviso::Lacuna;
                a.periodo = periodoDaPosicao(s_.safra, p, s_.primeiroMes);
                a.anterior = s_.quinzenas[i - 1].periodo;
                a.texto = "Quinzena " + periodo(a.periodo) + " ausente da safra " +
                          std::to_string(s_.safra) + ", entre " + periodo(*a.anterior) + " e " +
                          periodo(s_.quinzenas[i].periodo) + ": nada é conferido através dela";
                avisos_.push_back(std::move(a));
            }
    }

    // C's type-3 additive fields: the previous type-3 plus this type-2.
    void totaisDeC(const std::vector<Passo>& passos, std::size_t i) {
        const QuinzenaDaSafra& q = *passos[i].quinzena;
        for (const FundoDaQuinzena& f : q.fundos) {
            if (!f.safraDeclarada) continue;
            const auto de = base(passos, i, f.codigo, [](const FundoDaQuinzena& anterior) {
                return anterior.safraDeclarada.has_value();
            });
            if (!de) continue;
            const Medias* antes = de->fundo ? &*de->fundo->safraDeclarada : nullptr;
            const std::optional<Periodo>& anterior = de->periodo;
            for (const CampoC& c : camposC) {
                const std::int64_t esperado =
                    (antes ? antes->*c.membro : 0) +
                    (f.quinzenaDeclarada ? *f.quinzenaDeclarada.*c.membro : 0);
                const std::int64_t declarado = *f.safraDeclarada.*c.membro;
                if (esperado == declarado) continue;
                AvisoDaSafra a = aviso(TipoAviso::SafraC, q, anterior, f.codigo, c.nome, esperado,
                                       declarado, c.casas, f.linhaSafra);
                const std::string origem =
                    anterior
                        ? "tipo 3 de " + periodo(*anterior) + " + tipo 2 de " + periodo(q.periodo)
                        : "tipo 2 de " + periodo(q.periodo) + ", a primeira do fundo na safra";
                a.texto = periodo(q.periodo) + ", fundo " + fundo(f.codigo) + ", " + c.nome +
                          " do total da safra (C, tipo 3): esperado " + a.esperado + " (" + origem +
                          "), declarado " + a.declarado + ", diferença " + a.diferenca;
                avisos_.push_back(std::move(a));
            }
        }
    }

    // C's type-3 quality averages beside the weighted average of the harvest's type-2 records,
    // when the harvest is whole up to this fortnight.
    void mediasDeC(const std::vector<Passo>& passos, std::size_t i) {
        std::size_t primeiro = i;
        while (passos[primeiro].continua)
            --primeiro;
        if (!passos[primeiro].primeiro) return;
        // Each fund's type-2 records of the chain so far, summed as the fortnights come: a
        // season of many funds is not summed again from its start at every fortnight.
        if (i == primeiro) somasDaSafra_.clear();
        const QuinzenaDaSafra& q = *passos[i].quinzena;
        for (const FundoDaQuinzena& f : q.fundos)
            if (f.quinzenaDeclarada) somasDaSafra_[f.codigo].soma(*f.quinzenaDeclarada);
        for (const FundoDaQuinzena& f : q.fundos) {
            if (!f.safraDeclarada) continue;
            const auto soma = somasDaSafra_.find(f.codigo);
            if (soma == somasDaSafra_.end()) continue;
            const Medias media = soma->second.media();
            if (media.tonAnalisada == 0) continue;
            for (const MediaC& c : mediasC) {
                // Equal doubles round alike; the rounding is the costly part.
                if (media.*c.membro == *f.safraDeclarada.*c.membro) continue;
                const std::int64_t esperado = reports::deReal(media.*c.membro, c.casas).unidades;
                const std::int64_t declarado =
                    reports::deReal(*f.safraDeclarada.*c.membro, c.casas).unidades;
                if (esperado == declarado) continue;
                AvisoDaSafra a = aviso(TipoAviso::MediaSafra, q, std::nullopt, f.codigo, c.nome,
                                       esperado, declarado, c.casas, f.linhaSafra);
                a.texto = periodo(q.periodo) + ", fundo " + fundo(f.codigo) + ", " + c.nome +
                          " do total da safra (C, tipo 3): média dos tipo 2 da safra ponderada "
                          "pelas toneladas analisadas " +
                          a.esperado + ", declarado " + a.declarado + ", diferença " + a.diferenca;
                avisos_.push_back(std::move(a));
            }
        }
    }

    // D: a month's fields never fall from its first fortnight to its second, and the harvest
    // fields of a month, as its later fortnight states them, are the previous month's plus this
    // month's.
    void financeiro() {
        // The stored fortnights of each month of the harvest, by the month's place in it.
        std::map<int, std::vector<std::size_t>> meses;
        for (std::size_t i = 0; i < s_.quinzenas.size(); ++i)
            meses[posicoes_[i] / 2].push_back(i);
        std::vector<Passo> passos;
        int mesAnterior = -1;
        std::size_t ultima = 0;  // the fortnight that stood for the previous step
        for (const auto& [mes, quinzenas] : meses) {
            if (quinzenas.size() == 2)
                quedasNoMes(s_.quinzenas[quinzenas[0]], s_.quinzenas[quinzenas[1]]);
            const std::size_t i = quinzenas.back();
            if (!s_.quinzenas[i].comFinanceiro) {
                mesAnterior = -1;
                continue;
            }
            // Nothing missing between the fortnight that stood for the previous month and this.
            const bool continua = mesAnterior == mes - 1 && !passos.empty() &&
                                  posicoes_[i] - posicoes_[ultima] == static_cast<int>(i - ultima);
            passos.push_back({&s_.quinzenas[i], continua, mes == 0});
            mesAnterior = mes;
            ultima = i;
        }
        for (std::size_t i = 0; i < passos.size(); ++i)
            safraDeD(passos, i);
    }

    void quedasNoMes(const QuinzenaDaSafra& primeira, const QuinzenaDaSafra& segunda) {
        if (!primeira.comFinanceiro || !segunda.comFinanceiro) return;
        for (const FundoDaQuinzena& f : segunda.fundos) {
            const FundoDaQuinzena* antes = fundoEm(primeira, f.codigo);
            if (!f.financeiro || !antes || !antes->financeiro) continue;
            for (const CampoD& c : camposD) {
                const std::int64_t esperado = *antes->financeiro.*c.membroMes;
                const std::int64_t declarado = *f.financeiro.*c.membroMes;
                if (declarado >= esperado) continue;
                AvisoDaSafra a = aviso(TipoAviso::MesD, segunda, primeira.periodo, f.codigo, c.mes,
                                       esperado, declarado, c.casas, f.linhaFinanceiro);
                a.texto =
                    periodo(segunda.periodo) + ", fundo " + fundo(f.codigo) + ", " + c.mes +
                    " do mês (D) caiu da 1ª para a 2ª quinzena: " + periodo(primeira.periodo) +
                    " " + a.esperado + ", " + periodo(segunda.periodo) + " " + a.declarado +
                    ", diferença " + a.diferenca;
                avisos_.push_back(std::move(a));
            }
        }
    }

    void safraDeD(const std::vector<Passo>& passos, std::size_t i) {
        const QuinzenaDaSafra& q = *passos[i].quinzena;
        for (const FundoDaQuinzena& f : q.fundos) {
            if (!f.financeiro) continue;
            const auto de = base(passos, i, f.codigo, [](const FundoDaQuinzena& anterior) {
                return anterior.financeiro.has_value();
            });
            if (!de) continue;
            const Financeiro* antes = de->fundo ? &*de->fundo->financeiro : nullptr;
            const std::optional<Periodo>& anterior = de->periodo;
            for (const CampoD& c : camposD) {
                const std::int64_t esperado =
                    (antes ? antes->*c.membroSafra : 0) + *f.financeiro.*c.membroMes;
                const std::int64_t declarado = *f.financeiro.*c.membroSafra;
                if (esperado == declarado) continue;
                AvisoDaSafra a = aviso(TipoAviso::SafraD, q, anterior, f.codigo, c.safra, esperado,
                                       declarado, c.casas, f.linhaFinanceiro);
                const std::string origem = anterior
                                               ? std::string("safra de ") + periodo(*anterior) +
                                                     " + " + c.mes + " de " + periodo(q.periodo)
                                               : std::string(c.mes) + " de " + periodo(q.periodo) +
                                                     ", o primeiro mês do fundo na safra";
                a.texto = periodo(q.periodo) + ", fundo " + fundo(f.codigo) + ", " + c.safra +
                          " da safra (D): esperado " + a.esperado + " (" + origem +
                          "), declarado " + a.declarado + ", diferença " + a.diferenca;
                avisos_.push_back(std::move(a));
            }
        }
    }

    const SafraLida& s_;
    std::vector<int> posicoes_;
    std::vector<AvisoDaSafra> avisos_;
    std::unordered_map<std::int32_t, SomaPonderada> somasDaSafra_;  // of mediasDeC
};

}  // namespace

std::vector<AvisoDaSafra> avisosDaSafra(const SafraLida& safra) {
    return Conferencia(safra).avisos();
}

}  // namespace run
