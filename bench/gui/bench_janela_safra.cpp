// bench-janela-safra grava PASTA | mede PASTA: how the season window feels on a large mill.
// "grava" stores in the history of working folder PASTA a harvest of 24 approved fortnights of
// 5.000 funds, their C records continuing from one fortnight to the next (untimed). "mede" opens
// the season window on PASTA and prints the time to its table and charts painted, then the times
// to redraw it after a change of figure and after a change of the marked fund (the median and the
// slowest of several).
//
// Run on demand by bench/janela-safra, on the offscreen platform, each mode in a process of its
// own so that the peak memory of "mede" is the window's alone; never by ctest.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/safra/JanelaSafra.h"
#include "gui/safra/ModeloSafra.h"
#include "run/Safra.h"

namespace {

constexpr int quinzenas = 24;
constexpr int fundos = 5000;
constexpr int safra = 2021;

using Relogio = std::chrono::steady_clock;

double ms(Relogio::time_point de, Relogio::time_point ate) {
    return std::chrono::duration<double, std::milli>(ate - de).count();
}

int grava(const std::filesystem::path& pasta) {
    std::vector<std::vector<run::Medias>> anteriores(fundos + 1);
    for (int posicao = 0; posicao < quinzenas; ++posicao) {
        run::QuinzenaDaSafra q;
        q.periodo = run::periodoDaPosicao(safra, posicao, run::primeiroMesPadrao);
        q.codigoUsina = "07";
        q.aprovadaEm = 1'600'000'000 + posicao;
        q.fundos.reserve(fundos);
        for (int codigo = 1; codigo <= fundos; ++codigo) {
            // Figures that vary from fund to fund and across the season, as a mill's do.
            const double onda = std::sin(codigo * 0.7 + posicao * 0.4);
            run::Medias m;
            m.tonFornecida = 20'000 + (codigo * 7919 + posicao * 104'729) % 900'000;
            m.tonAnalisada = m.tonFornecida * (60 + codigo % 40) / 100;
            m.cargasFornecidas = m.tonFornecida / 30'000 + 1;
            m.cargasAnalisadas = m.tonAnalisada / 30'000 + 1;
            m.brix = 19 + 2 * onda;
            m.pol = 16 + 2 * onda;
            m.pureza = 85 + 3 * onda;
            m.fibra = 12 + onda;
            m.pc = 13.5 + 1.5 * onda;
            m.ar = 0.6 + 0.1 * onda;
            m.atr = 135 + 12 * onda;
            run::FundoDaQuinzena f;
            f.codigo = codigo;
            f.fornecedor = "FORNECEDOR " + std::to_string(codigo) + " DA SILVA";
            f.cpfCnpj = std::to_string(10'000'000'000LL + codigo);
            f.quinzenaDeclarada = m;
            f.recalculada = m;
            anteriores[static_cast<std::size_t>(codigo)].push_back(m);
            f.safraDeclarada = run::mediaPonderada(anteriores[static_cast<std::size_t>(codigo)]);
            f.linhaQuinzena = 2 * codigo;
            f.linhaSafra = 2 * codigo + 1;
            q.fundos.push_back(std::move(f));
        }
        bool gravada = false;
        store::Status status;
        if (run::gravaQuinzena(pasta, q, &gravada, &status) != 0) {
            std::fprintf(stderr, "gravaQuinzena: %s\n", status.texto.c_str());
            return 1;
        }
    }
    return 0;
}

// Lets the charts lay themselves out, then paints the whole window at once.
void pinta(QWidget& janela) {
    QApplication::processEvents();
    janela.repaint();
}

void imprimeTempos(const char* oque, std::vector<double> tempos) {
    std::sort(tempos.begin(), tempos.end());
    std::printf("%s: mediana %.0f ms, a mais lenta %.0f ms\n", oque, tempos[tempos.size() / 2],
                tempos.back());
}

int mede(const std::filesystem::path& pasta) {
    gui::respostasDeTeste();
    gui::Sessao sessao(pasta);
    const auto inicio = Relogio::now();
    gui::JanelaSafra janela(sessao, [](QWidget* w, const QString&) { delete w; });
    QSignalSpy carregada(&janela, &gui::JanelaSafra::carregada);
    janela.resize(janela.sizeHint());
    janela.show();
    if (!carregada.wait(30'000)) return 1;
    pinta(janela);
    const auto pintada = Relogio::now();
    const gui::ModeloSafra& modelo = janela.modelo();
    std::printf("janela com %d linhas e %d colunas, tabela e gráficos pintados em %.0f ms\n",
                modelo.rowCount(), modelo.columnCount(), ms(inicio, pintada));

    const run::Figura figuras[] = {run::Figura::Brix, run::Figura::TonFor, run::Figura::Pureza,
                                   run::Figura::Analisadas, run::Figura::Atr};
    std::vector<double> tempos;
    for (int volta = 0; volta < 3; ++volta)
        for (run::Figura f : figuras) {
            const auto de = Relogio::now();
            janela.defineFigura(f);
            pinta(janela);
            tempos.push_back(ms(de, Relogio::now()));
        }
    imprimeTempos("troca de figura", tempos);

    tempos.clear();
    gui::TabelaLista* tabela = janela.tabela();
    for (int linha = 0; linha < 15; ++linha) {
        const auto de = Relogio::now();
        tabela->setCurrentIndex(modelo.index(linha * 7, modelo.columnCount() - 1 - linha % 5));
        pinta(janela);
        tempos.push_back(ms(de, Relogio::now()));
    }
    imprimeTempos("troca de fundo", tempos);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "grava") != 0 && std::strcmp(argv[1], "mede") != 0)) {
        std::fputs("Uso: bench-janela-safra grava|mede PASTA\n", stderr);
        return 3;
    }
    const std::filesystem::path pasta(argv[2]);
    return std::strcmp(argv[1], "grava") == 0 ? grava(pasta) : mede(pasta);
}
