// The charts of the season window, built from the season's numbers alone so that the window, the
// export to PNG and PDF and the printing draw the same charts:
// - a series: the chosen figure per fortnight as a line on the left axis, the tonnes supplied and
//   analysed as bars on the right axis, and the points far from the series' median marked;
// - a distribution: how many funds fall in each class of values in one fortnight, the class of
//   the chosen fund in a colour of its own.
// A series or distribution with nothing in it gives a chart with its title and no plot; with no
// fortnight at all, the title says so (nenhumaQuinzena).
//
// GUI thread. The caller owns the chart returned.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "gui/safra/ContasDaSafra.h"

class QChart;
class QPainter;
class QRectF;

namespace gui {

struct SerieDaSafra {
    QString titulo;
    run::Figura figura = run::Figura::Atr;
    QStringList quinzenas;  // the category of each point
    // One per fortnight; none at all for a chart of no fund, which shows its title alone.
    Valores valores, tonFornecidas, tonAnalisadas;
};

// The names of the chart's series, for tests and for the legend.
inline const QString nomeDasToneladasFornecidas = QStringLiteral("Toneladas fornecidas");
inline const QString nomeDasToneladasAnalisadas = QStringLiteral("Toneladas analisadas");
inline const QString nomeDosPontosDistantes = QStringLiteral("Fora da curva (> 3 desvios)");
inline const QString nomeDosFundos = QStringLiteral("Fundos");
inline const QString nomeDoFundoEscolhido = QStringLiteral("Fundo escolhido");
// The title of every chart of a season with no fortnight.
inline const QString nenhumaQuinzena = QStringLiteral("Nenhuma quinzena aprovada nesta safra");

QChart* graficoDaSerie(const SerieDaSafra& serie, const std::vector<PontoDistante>& distantes);

// `classeDoFundo`: the class to mark, none for no fund. An empty `titulo`: the season has no
// fortnight.
QChart* graficoDaDistribuicao(const QString& titulo, run::Figura figura,
                              const Distribuicao& distribuicao, std::optional<int> classeDoFundo);

// Draws `grafico` into `alvo` of `pintor`, laid out 1000 units wide at the shape of `alvo`, so
// that its texts keep their size against the plot at any resolution. REQUIRES: `grafico` is in
// no scene (not shown in a view).
void desenhaGrafico(QChart* grafico, QPainter& pintor, const QRectF& alvo);

}  // namespace gui
