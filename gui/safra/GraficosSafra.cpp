/*
 * Builds the charts of a harvest from plain values and draws a finished chart onto a painter. Both
 * builders start from graficoVazio, which sets title, locale and margins, and return early with a
 * title and no plot when there is nothing to draw. Otherwise a series is added to the chart before
 * its axes are attached, since Qt Charts refuses to attach an axis to a series the chart does not
 * hold. The chart owns the series and axes given to it, so deleting the chart frees them too.
 */
#include "gui/safra/GraficosSafra.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace gui {

namespace {

const QColor corDaLinha(31, 86, 150);
const QColor corFornecidas(170, 190, 210);
const QColor corAnalisadas(120, 150, 180);
const QColor corDistante(200, 30, 30);
const QColor corDosFundos(140, 165, 195);
const QColor corDoFundo(230, 120, 20);

// The logical width the charts are laid out at when drawn onto a page or an image, so that the
// texts keep their size against the plot whatever the resolution.
constexpr double larguraLogica = 1000;

QString tituloDe(run::Figura f) {
    return QString::fromUtf8(run::tituloDaFigura(f));
}

// Serves both the axis numbers and the class labels written by hand, so that they read alike:
// 1234.5 comes out as 1.234,5.
const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);

// A new chart titled `titulo`, its numbers written the Brazilian way.
QChart* graficoVazio(const QString& titulo) {
    // Created without a parent: it belongs to the caller until a view or a scene takes it.
    auto* grafico = new QChart;
    grafico->setTitle(titulo);
    grafico->setLocale(brasil);
    // Without this the axes would not use the locale set above.
    grafico->setLocalizeNumbers(true);
    // Each change of fund or figure builds new charts: an animation would replay every time.
    grafico->setAnimationOptions(QChart::NoAnimation);
    grafico->legend()->setAlignment(Qt::AlignBottom);
    // The plot gets the height: a small window leaves the chart little room.
    grafico->setMargins(QMargins(4, 2, 4, 2));
    grafico->layout()->setContentsMargins(0, 0, 0, 0);
    grafico->setBackgroundRoundness(0);
    return grafico;
}

// A printf format, as QValueAxis takes it: 2 decimals give %.2f.
QString formatoDoEixo(int casas) {
    return QStringLiteral("%.") + QString::number(casas) + QStringLiteral("f");
}

// [menor, maior] widened so that a single value or equal values still give a plot.
std::pair<double, double> faixaDe(double menor, double maior) {
    // 10 to 20 leaves 8% of the span, 0.8, at each end and gives 9.2 to 20.8.
    if (maior > menor) {
        const double folga = (maior - menor) * 0.08;
        return {menor - folga, maior + folga};
    }
    // There is no span to take a share of, so the margin is 5% of the value and at least 1: a lone
    // 140 gives 133 to 147, a lone 0 gives -1 to 1.
    const double folga = std::max(1.0, std::abs(menor) * 0.05);
    return {menor - folga, maior + folga};
}

QBarSet* conjunto(const QString& nome, const QColor& cor, const Valores& valores) {
    auto* c = new QBarSet(nome);
    c->setColor(cor);
    c->setBorderColor(cor.darker(120));
    // A fortnight without a value still gets a bar, of height 0. Skipping it would shift the later
    // bars under the wrong fortnights.
    for (const auto& v : valores)
        c->append(v.value_or(0));
    return c;
}

// A stored 0 counts as a value here, unlike in algumPositivo.
bool algum(const Valores& v) {
    return std::any_of(v.begin(), v.end(), [](const auto& x) { return x.has_value(); });
}

// A missing figure counts as 0, and 0 gives no bar to see.
bool algumPositivo(const Valores& v) {
    return std::any_of(v.begin(), v.end(), [](const auto& x) { return x.value_or(0) > 0; });
}

}  // namespace

// The position in the lists is the x coordinate throughout: bar, line point and mark number i
// stand over category i. The lists of `serie` therefore run parallel to its quinzenas, and the
// positions in `distantes` must come from the same valores.
QChart* graficoDaSerie(const SerieDaSafra& serie, const std::vector<PontoDistante>& distantes) {
    QChart* grafico = graficoVazio(serie.titulo);
    if (serie.quinzenas.empty()) {
        grafico->setTitle(nenhumaQuinzena);
        grafico->legend()->hide();
        return grafico;
    }
    // No values at all: no fund to draw, the title says why.
    if (serie.valores.empty()) {
        grafico->legend()->hide();
        return grafico;
    }
    // A series with tonnes but no value of the figure still gets its bars, so both have to be
    // missing for the chart to stay without a plot.
    if (!algum(serie.valores) && !algumPositivo(serie.tonFornecidas)) {
        grafico->setTitle(serie.titulo + QStringLiteral(": nenhuma quinzena com valores"));
        grafico->legend()->hide();
        return grafico;
    }

    auto* eixoQuinzenas = new QBarCategoryAxis;
    eixoQuinzenas->append(serie.quinzenas);
    grafico->addAxis(eixoQuinzenas, Qt::AlignBottom);

    auto* barras = new QBarSeries;
    barras->append(conjunto(nomeDasToneladasFornecidas, corFornecidas, serie.tonFornecidas));
    barras->append(conjunto(nomeDasToneladasAnalisadas, corAnalisadas, serie.tonAnalisadas));
    grafico->addSeries(barras);
    auto* eixoToneladas = new QValueAxis;
    eixoToneladas->setTitleText(QStringLiteral("Toneladas"));
    eixoToneladas->setLabelFormat(QStringLiteral("%.0f"));
    double maisToneladas = 0;
    for (const auto& v : serie.tonFornecidas)
        maisToneladas = std::max(maisToneladas, v.value_or(0));
    // The scale follows the supplied tonnes with a tenth to spare: 500 gives 0 to 550 before
    // rounding to nice numbers. With no tonnes the range is 0 to 1, so that the axis keeps a
    // length.
    eixoToneladas->setRange(0, maisToneladas > 0 ? maisToneladas * 1.1 : 1);
    eixoToneladas->applyNiceNumbers();
    grafico->addAxis(eixoToneladas, Qt::AlignRight);
    barras->attachAxis(eixoQuinzenas);
    barras->attachAxis(eixoToneladas);

    auto* linha = new QLineSeries;
    linha->setName(tituloDe(serie.figura));
    linha->setColor(corDaLinha);
    linha->setPointsVisible(true);
    QPen traco(corDaLinha);
    traco.setWidthF(2.5);
    linha->setPen(traco);
    double menor = HUGE_VAL, maior = -HUGE_VAL;
    for (std::size_t i = 0; i < serie.valores.size(); ++i)
        if (const auto& v = serie.valores[i]) {
            // A missing fortnight adds no point, and the line runs straight from its neighbour
            // before to the one after. The x stays the fortnight's position, not the count of
            // points so far.
            linha->append(static_cast<double>(i), *v);
            menor = std::min(menor, *v);
            maior = std::max(maior, *v);
        }
    grafico->addSeries(linha);
    auto* eixoFigura = new QValueAxis;
    eixoFigura->setTitleText(tituloDe(serie.figura));
    eixoFigura->setLabelFormat(formatoDoEixo(std::min(run::casasDaFigura(serie.figura), 2)));
    // With no point, menor and maior are still infinite and must not reach the axis. This happens
    // when the chart has tonnes alone.
    if (linha->count() > 0) {
        const auto [de, ate] = faixaDe(menor, maior);
        eixoFigura->setRange(de, ate);
        eixoFigura->applyNiceNumbers();
    }
    grafico->addAxis(eixoFigura, Qt::AlignLeft);
    // A category axis centres category i on x = i, which puts the line's points over the middle of
    // each group of bars.
    linha->attachAxis(eixoQuinzenas);
    linha->attachAxis(eixoFigura);

    if (!distantes.empty()) {
        auto* marcas = new QScatterSeries;
        marcas->setName(nomeDosPontosDistantes);
        marcas->setColor(corDistante);
        marcas->setBorderColor(corDistante.darker(130));
        marcas->setMarkerSize(13);
        for (const PontoDistante& p : distantes)
            marcas->append(static_cast<double>(p.posicao), p.valor);
        grafico->addSeries(marcas);
        marcas->attachAxis(eixoQuinzenas);
        marcas->attachAxis(eixoFigura);
    }
    return grafico;
}

// The chosen fund is shown by splitting its class into two stacked sets, so the total height of
// the bar is still the number of funds in the class.
QChart* graficoDaDistribuicao(const QString& titulo, run::Figura figura,
                              const Distribuicao& distribuicao, std::optional<int> classeDoFundo) {
    QChart* grafico = graficoVazio(titulo);
    if (distribuicao.quantidades.empty()) {
        grafico->setTitle(titulo.isEmpty() ? nenhumaQuinzena
                                           : titulo + QStringLiteral(": nenhum fundo com valor"));
        grafico->legend()->hide();
        return grafico;
    }
    const int casas = std::min(run::casasDaFigura(figura), 2);
    QStringList classes;
    auto* outros = new QBarSet(nomeDosFundos);
    outros->setColor(corDosFundos);
    auto* escolhido = new QBarSet(nomeDoFundoEscolhido);
    escolhido->setColor(corDoFundo);
    int maisFundos = 0;
    for (std::size_t c = 0; c < distribuicao.quantidades.size(); ++c) {
        // With inicio 10 and largura 2, class 3 starts at 16 and is labelled by its centre, 17.
        const double de = distribuicao.inicio + distribuicao.largura * static_cast<double>(c);
        // Each class by its centre: a range would not fit under a narrow bar.
        classes << brasil.toString(de + distribuicao.largura / 2, 'f', casas);
        const int quantos = distribuicao.quantidades[c];
        const bool doFundo = classeDoFundo && *classeDoFundo == static_cast<int>(c);
        // A class of 5 funds that holds the chosen one is drawn as 4 and 1; elsewhere the second
        // set gets a 0 to keep the two in step.
        outros->append(doFundo ? quantos - 1 : quantos);
        escolhido->append(doFundo ? 1 : 0);
        maisFundos = std::max(maisFundos, quantos);
    }
    auto* barras = new QStackedBarSeries;
    barras->setBarWidth(0.95);
    barras->append(outros);
    // The bar series owns the sets appended to it. Without a chosen fund the second set has no
    // owner and is deleted here, which also keeps its name out of the legend.
    if (classeDoFundo)
        barras->append(escolhido);
    else
        delete escolhido;
    grafico->addSeries(barras);
    auto* eixoClasses = new QBarCategoryAxis;
    eixoClasses->append(classes);
    eixoClasses->setTitleText(tituloDe(figura) + QStringLiteral(" (centro de cada faixa)"));
    grafico->addAxis(eixoClasses, Qt::AlignBottom);
    auto* eixoFundos = new QValueAxis;
    eixoFundos->setTitleText(QStringLiteral("Fundos"));
    eixoFundos->setLabelFormat(QStringLiteral("%.0f"));
    // At least 1, so that the axis never has an empty range.
    eixoFundos->setRange(0, std::max(maisFundos, 1));
    eixoFundos->applyNiceNumbers();
    grafico->addAxis(eixoFundos, Qt::AlignLeft);
    barras->attachAxis(eixoClasses);
    barras->attachAxis(eixoFundos);
    return grafico;
}

void desenhaGrafico(QChart* grafico, QPainter& pintor, const QRectF& alvo) {
    // A target of 1600 by 900 gives a layout of 1000 by 562.5, which render then scales by 1.6,
    // texts included.
    const QSizeF tamanho(larguraLogica, larguraLogica * alvo.height() / alvo.width());
    QGraphicsScene cena;
    cena.addItem(grafico);
    grafico->resize(tamanho);
    // Places title, axes and plot at the new size at once; otherwise the layout would wait for the
    // event loop and the old one would be drawn.
    grafico->layout()->activate();
    cena.setSceneRect(QRectF(QPointF(), tamanho));
    cena.render(&pintor, alvo, cena.sceneRect(), Qt::KeepAspectRatio);
    // The chart stays the caller's.
    cena.removeItem(grafico);
}

}  // namespace gui
