/*
 * Arranges the fortnights read for a season as a grid with one row per fund and one column per
 * fortnight, and computes statistics on series of values. The grids are flat vectors stored row
 * after row, where an empty optional means no value. montaTabela settles rows, columns, tonnages
 * and the mill's averages, then calls trocaFigura, which fills in the chosen figure and can be
 * called again alone with the same season. The fortnights must be in period order, since the first
 * and the last set the range of columns.
 */
#include "gui/safra/ContasDaSafra.h"

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// Turns a median absolute deviation into an estimate of the standard deviation, for normally
// distributed values.
constexpr double escalaNormal = 1.4826;

// Takes a copy because nth_element reorders it; the vector must not be empty. For an even count
// the lower middle value is the largest of those left of `meio`: {4, 1, 3, 2} gives (2 + 3) / 2 =
// 2.5.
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
    // With 4 columns, row 2 is the cells 8 to 11. The row is not checked against the number of
    // funds.
    const auto inicio = v.begin() + static_cast<std::ptrdiff_t>(fundo * colunas());
    return Valores(inicio, inicio + static_cast<std::ptrdiff_t>(colunas()));
}

// Empty cells are left out, so the result may be shorter than `fundos` and a position in it does
// not tell the fund.
std::vector<double> TabelaDaSafra::coluna(std::size_t quinzena) const {
    std::vector<double> r;
    r.reserve(fundos.size());
    for (std::size_t f = 0; f < fundos.size(); ++f)
        if (const auto v = valor(f, quinzena)) r.push_back(*v);
    return r;
}

namespace {

// Calls `celula` with the row of each fund of `q` and the fund.
template <class Celula>
void percorreFundos(const TabelaDaSafra& t, const run::QuinzenaDaSafra& q, Celula celula) {
    for (const run::FundoDaQuinzena& f : q.fundos) {
        // Relies on the rows being sorted by code and on each code of `q` having a row. For an
        // unknown code lower_bound would give the next row, or one past the end.
        const auto linha = std::lower_bound(
            t.fundos.begin(), t.fundos.end(), f.codigo,
            [](const TabelaDaSafra::Fundo& a, std::int32_t codigo) { return a.codigo < codigo; });
        celula(static_cast<std::size_t>(linha - t.fundos.begin()), f);
    }
}

std::size_t colunaDe(const run::SafraLida& safra, const run::QuinzenaDaSafra& q) {
    // Counts from the season's first fortnight: if that is at position 7, position 10 is column 3.
    // The season must have at least one fortnight.
    return static_cast<std::size_t>(
        run::posicaoNaSafra(q.periodo, safra.primeiroMes) -
        run::posicaoNaSafra(safra.quinzenas.front().periodo, safra.primeiroMes));
}

}  // namespace

TabelaDaSafra montaTabela(const run::SafraLida& safra, run::Figura figura) {
    TabelaDaSafra t;
    t.figura = figura;
    if (safra.quinzenas.empty()) return t;
    const int primeira = run::posicaoNaSafra(safra.quinzenas.front().periodo, safra.primeiroMes);
    const int ultima = run::posicaoNaSafra(safra.quinzenas.back().periodo, safra.primeiroMes);
    // A fortnight missing in the middle still gets a column: the first at position 7 and the last
    // at 10 make four columns. `guardada` then tells which of them were really read.
    for (int p = primeira; p <= ultima; ++p)
        t.quinzenas.push_back(run::periodoDaPosicao(safra.safra, p, safra.primeiroMes));
    t.guardada.assign(t.colunas(), false);

    std::vector<std::int32_t> codigos;
    for (const run::QuinzenaDaSafra& q : safra.quinzenas)
        for (const run::FundoDaQuinzena& f : q.fundos)
            codigos.push_back(f.codigo);
    // Gives each fund one row, in the code order that the search in percorreFundos needs.
    std::sort(codigos.begin(), codigos.end());
    codigos.erase(std::unique(codigos.begin(), codigos.end()), codigos.end());
    t.fundos.resize(codigos.size());
    for (std::size_t i = 0; i < codigos.size(); ++i)
        t.fundos[i].codigo = codigos[i];
    const std::size_t celulas = t.fundos.size() * t.colunas();
    for (Valores* v : {&t.tonFornecidas, &t.tonAnalisadas})
        v->assign(celulas, std::nullopt);
    for (Valores* v : {&t.tonFornecidasUsina, &t.tonAnalisadasUsina})
        v->assign(t.colunas(), std::nullopt);
    t.mediasDaUsina.assign(t.colunas(), {});

    // The fortnights come in period order: walked from the newest, a fund's first name stays.
    std::vector<bool> comNome(t.fundos.size(), false);
    for (auto q = safra.quinzenas.rbegin(); q != safra.quinzenas.rend(); ++q)
        percorreFundos(t, *q, [&](std::size_t linha, const run::FundoDaQuinzena& f) {
            if (comNome[linha]) return;
            comNome[linha] = true;
            t.fundos[linha].fornecedor = f.fornecedor;
            t.fundos[linha].cpfCnpj = f.cpfCnpj;
        });
    for (const run::QuinzenaDaSafra& q : safra.quinzenas) {
        const std::size_t coluna = colunaDe(safra, q);
        t.guardada[coluna] = true;
        percorreFundos(t, q, [&](std::size_t linha, const run::FundoDaQuinzena& f) {
            // Without recalculated values the cells stay empty instead of 0, so a missing value is
            // not taken for a real zero.
            if (!f.recalculada) return;
            const std::size_t celula = linha * t.colunas() + coluna;
            t.tonFornecidas[celula] = toneladas(f.recalculada->tonFornecida);
            t.tonAnalisadas[celula] = toneladas(f.recalculada->tonAnalisada);
        });
        const run::Medias& usina = t.mediasDaUsina[coluna] = run::mediaDaUsina(q);
        t.tonFornecidasUsina[coluna] = run::valorDaUsina(usina, run::Figura::TonFor);
        t.tonAnalisadasUsina[coluna] = run::valorDaUsina(usina, run::Figura::TonAna);
    }
    // Must come after the loop above, because trocaFigura reads the mill's figure from
    // mediasDaUsina.
    trocaFigura(t, safra, figura);
    return t;
}

void trocaFigura(TabelaDaSafra& t, const run::SafraLida& safra, run::Figura figura) {
    t.figura = figura;
    // Emptied first, or cells without a value in the new figure would keep the old one.
    t.valores.assign(t.fundos.size() * t.colunas(), std::nullopt);
    t.usina.assign(t.colunas(), std::nullopt);
    for (const run::QuinzenaDaSafra& q : safra.quinzenas) {
        const std::size_t coluna = colunaDe(safra, q);
        percorreFundos(t, q, [&](std::size_t linha, const run::FundoDaQuinzena& f) {
            if (f.recalculada)
                t.valores[linha * t.colunas() + coluna] =
                    run::valorDaFigura(*f.recalculada, figura);
        });
        t.usina[coluna] = run::valorDaUsina(t.mediasDaUsina[coluna], figura);
    }
}

// Measures distance from the median, which one extreme value hardly moves. For 10, 11, 12, 13, 40
// the median is 12, the deviations 2, 1, 0, 1, 28 have median 1 and `desvio` is 1.4826. With a
// limit of 3 only 40 is returned, at about 18.9 deviations.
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
    // Zero when more than half of the values are equal, as in 5, 5, 5, 9: there is no spread to
    // divide by, and no point is reported.
    if (desvio <= 0) return r;
    for (std::size_t i = 0; i < serie.size(); ++i) {
        if (!serie[i]) continue;
        const double desvios = (*serie[i] - m) / desvio;
        // The index counts the gaps in the series too, and the sign of `desvios` tells above from
        // below the median.
        if (std::abs(desvios) > limite) r.push_back({i, *serie[i], m, desvios});
    }
    return r;
}

int Distribuicao::classeDe(double valor) const {
    if (quantidades.empty()) return -1;
    if (largura <= 0) return 0;
    // The highest value falls one class too far and is clamped into the last; values outside the
    // range go to the nearest end class.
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
        // The number of classes grows with the logarithm of the count: 8 values from 0 to 8 give 3
        // + 1 = 4 classes of width 2, where the value 8 computes class 4 and is counted in class
        // 3. maxClasses must be at least 1.
        classes = std::clamp(
            static_cast<int>(std::ceil(std::log2(static_cast<double>(valores.size())))) + 1, 1,
            maxClasses);
        d.largura = (*maior - *menor) / classes;
    }
    // Must be sized before counting: classeDe returns -1 while it is empty, which is no valid
    // index.
    d.quantidades.assign(static_cast<std::size_t>(classes), 0);
    for (double v : valores)
        ++d.quantidades[static_cast<std::size_t>(d.classeDe(v))];
    return d;
}

}  // namespace gui
