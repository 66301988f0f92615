#include "gui/safra/ContasDaSafra.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace gui {

namespace {

constexpr double escalaNormal = 1.4826;

double mediana(std::vector<double> v) {
    const std::size_t meio = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(meio), v.end());
    const double alto = v[meio];
    if (v.size() % 2 == 1) return alto;
    return (*std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(meio)) + alto) / 2;
}

std::optional<double> toneladas(std::int64_t milesimos) {
    return static_cast<double>(milesimos) / 1000.0;
}

}  // namespace

Valores TabelaDaSafra::linha(const Valores& v, std::size_t fundo) const {
    const auto inicio = v.begin() + static_cast<std::ptrdiff_t>(fundo * colunas());
    return Valores(inicio, inicio + static_cast<std::ptrdiff_t>(colunas()));
}

std::vector<double> TabelaDaSafra::coluna(std::size_t quinzena) const {
    std::vector<double> r;
    r.reserve(fundos.size());
    for (std::size_t f = 0; f < fundos.size(); ++f)
        if (const auto v = valor(f, quinzena)) r.push_back(*v);
    return r;
}

TabelaDaSafra montaTabela(const run::SafraLida& safra, run::Figura figura) {
    TabelaDaSafra t;
    t.figura = figura;
    if (safra.quinzenas.empty()) return t;
    const int primeira = run::posicaoNaSafra(safra.quinzenas.front().periodo, safra.primeiroMes);
    const int ultima = run::posicaoNaSafra(safra.quinzenas.back().periodo, safra.primeiroMes);
    for (int p = primeira; p <= ultima; ++p)
        t.quinzenas.push_back(run::periodoDaPosicao(safra.safra, p, safra.primeiroMes));
    t.guardada.assign(t.colunas(), false);

    std::map<std::int32_t, std::size_t> linhaDoCodigo;
    for (const run::QuinzenaDaSafra& q : safra.quinzenas)
        for (const run::FundoDaQuinzena& f : q.fundos)
            linhaDoCodigo.emplace(f.codigo, 0);
    t.fundos.resize(linhaDoCodigo.size());
    std::size_t n = 0;
    for (auto& [codigo, linha] : linhaDoCodigo) {
        linha = n;
        t.fundos[n++].codigo = codigo;
    }
    const std::size_t celulas = t.fundos.size() * t.colunas();
    for (Valores* v : {&t.valores, &t.tonFornecidas, &t.tonAnalisadas})
        v->assign(celulas, std::nullopt);
    for (Valores* v : {&t.usina, &t.tonFornecidasUsina, &t.tonAnalisadasUsina})
        v->assign(t.colunas(), std::nullopt);

    for (const run::QuinzenaDaSafra& q : safra.quinzenas) {
        const std::size_t coluna =
            static_cast<std::size_t>(run::posicaoNaSafra(q.periodo, safra.primeiroMes) - primeira);
        t.guardada[coluna] = true;
        for (const run::FundoDaQuinzena& f : q.fundos) {
            const std::size_t linha = linhaDoCodigo[f.codigo];
            // The fortnights come in period order: the newest name stays.
            t.fundos[linha].fornecedor = f.fornecedor;
            t.fundos[linha].cpfCnpj = f.cpfCnpj;
            if (!f.recalculada) continue;
            const std::size_t celula = linha * t.colunas() + coluna;
            t.valores[celula] = run::valorDaFigura(*f.recalculada, figura);
            t.tonFornecidas[celula] = toneladas(f.recalculada->tonFornecida);
            t.tonAnalisadas[celula] = toneladas(f.recalculada->tonAnalisada);
        }
        t.usina[coluna] = run::valorDaUsina(q, figura);
        t.tonFornecidasUsina[coluna] = run::valorDaUsina(q, run::Figura::TonFor);
        t.tonAnalisadasUsina[coluna] = run::valorDaUsina(q, run::Figura::TonAna);
    }
    return t;
}

std::vector<PontoDistante> pontosDistantes(const Valores& serie, double limite) {
    std::vector<double> presentes;
    for (const auto& v : serie)
        if (v) presentes.push_back(*v);
    if (presentes.empty()) return {};
    const double m = mediana(presentes);
    std::vector<double> afastamentos;
    for (double v : presentes)
        afastamentos.push_back(std::abs(v - m));
    const double desvio = mediana(std::move(afastamentos)) * escalaNormal;
    std::vector<PontoDistante> r;
    if (desvio <= 0) return r;
    for (std::size_t i = 0; i < serie.size(); ++i) {
        if (!serie[i]) continue;
        const double desvios = (*serie[i] - m) / desvio;
        if (std::abs(desvios) > limite) r.push_back({i, *serie[i], m, desvios});
    }
    return r;
}

int Distribuicao::classeDe(double valor) const {
    if (quantidades.empty()) return -1;
    if (largura <= 0) return 0;
    const int classe = static_cast<int>(std::floor((valor - inicio) / largura));
    return std::clamp(classe, 0, static_cast<int>(quantidades.size()) - 1);
}

Distribuicao distribuicaoDe(const std::vector<double>& valores, int maxClasses) {
    Distribuicao d;
    if (valores.empty()) return d;
    const auto [menor, maior] = std::minmax_element(valores.begin(), valores.end());
    d.inicio = *menor;
    int classes = 1;
    if (*maior > *menor) {
        classes = std::clamp(
            static_cast<int>(std::ceil(std::log2(static_cast<double>(valores.size())))) + 1, 1,
            maxClasses);
        d.largura = (*maior - *menor) / classes;
    }
    d.quantidades.assign(static_cast<std::size_t>(classes), 0);
    for (double v : valores)
        ++d.quantidades[static_cast<std::size_t>(d.classeDe(v))];
    return d;
}

}  // namespace gui
