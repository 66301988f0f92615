// What the season window computes from a harvest as stored: the fortnight-by-fund table of one
// figure, the mill's value of each fortnight, the points of a series far from its median and the
// distribution of the funds' values in one fortnight. Free of widgets, so that the tests check the
// numbers alone.
//
// Pure functions on values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/Safra.h"

namespace gui {

using Valores = std::vector<std::optional<double>>;

// One figure of a harvest, fund by fund and fortnight by fortnight. The columns run from the
// first stored fortnight of the harvest to the last, a missing one in between included (with no
// values), so that a gap shows where it is.
struct TabelaDaSafra {
    struct Fundo {
        std::int32_t codigo = 0;
        std::string fornecedor;  // UTF-8, from the newest fortnight that holds the fund
        std::string cpfCnpj;
    };
    run::Figura figura = run::Figura::Atr;
    std::vector<run::Periodo> quinzenas;
    std::vector<bool> guardada;  // per column: the fortnight is stored
    std::vector<Fundo> fundos;   // ascending codes
    // Row-major, fundos.size() x quinzenas.size(), from the recomputed figures (the image);
    // tonnes as tonnes.
    Valores valores, tonFornecidas, tonAnalisadas;
    // The mill's, per column (run::valorDaUsina), from its averages (run::mediaDaUsina), which
    // a change of figure reads again.
    Valores usina, tonFornecidasUsina, tonAnalisadasUsina;
    std::vector<run::Medias> mediasDaUsina;

    std::size_t colunas() const { return quinzenas.size(); }
    std::optional<double> valor(std::size_t fundo, std::size_t quinzena) const {
        return valores[fundo * colunas() + quinzena];
    }
    // One fund's row of `v` (valores, tonFornecidas or tonAnalisadas).
    Valores linha(const Valores& v, std::size_t fundo) const;
    // Every fund's value in one column, the funds without one left out.
    std::vector<double> coluna(std::size_t quinzena) const;
};

TabelaDaSafra montaTabela(const run::SafraLida& safra, run::Figura figura);
// Gives `t`, montaTabela of `safra` for another figure, the values of `figura` (valores, usina),
// the rest kept: as montaTabela(safra, figura) would.
void trocaFigura(TabelaDaSafra& t, const run::SafraLida& safra, run::Figura figura);

// A point of a series far from the series' own median: more than `limite` robust deviations, the
// median absolute deviation scaled by 1.4826 (the standard deviation of normal data). A series
// whose deviation is 0 (half its points or more equal) marks nothing.
struct PontoDistante {
    std::size_t posicao = 0;
    double valor = 0;
    double mediana = 0;
    double desvios = 0;  // signed, in robust deviations
};
std::vector<PontoDistante> pontosDistantes(const Valores& serie, double limite = 3.0);

// The values of one fortnight in classes of equal width from the least to the greatest, as many
// as Sturges' rule gives (at most `maxClasses`); every value equal gives one class of width 0.
struct Distribuicao {
    double inicio = 0;
    double largura = 0;
    std::vector<int> quantidades;
    // The class `valor` falls in (the last class holds its upper end).
    int classeDe(double valor) const;
};
Distribuicao distribuicaoDe(const std::vector<double>& valores, int maxClasses = 20);

}  // namespace gui
