// Import of a large mill's file A: 200,000 loads read twice, stored with their keys kept and
// every load's code registered in EXPB, progress shown after every line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "import/ImportaArquivos.h"
#include "import/Layouts.h"

namespace {

constexpr int linhasDoArquivo = 200000;
constexpr int fundos = 3000;

std::filesystem::path pastaDeTrabalho() {
    static const std::filesystem::path p = [] {
        auto d = std::filesystem::temp_directory_path() / "validador-bench-importacao";
        std::filesystem::create_directories(d);
        return d;
    }();
    return p;
}

// A file of loads of `fundos` codes in turn, as the weighbridge records them through the day.
void escreveArquivoA(const std::filesystem::path& caminho) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    char linha[import::TXA::tamanho + 3];
    for (int i = 0; i < linhasDoArquivo; ++i) {
        std::snprintf(linha, sizeof linha, "%08d%08dABC%04d%02d102021%05d%5.2f%5.2f%02d%5.1f%c\r\n",
                      (i * 7919) % fundos + 1, i + 1, i % 10000, 1 + i % 15, 20000 + i % 30000,
                      18 + (i % 500) / 100.0, 60 + (i % 900) / 100.0, 20 + i % 15,
                      120 + (i % 300) / 10.0, i % 3 ? 'S' : 'N');
        f.write(linha, import::TXA::tamanho + 2);
    }
}

void ImportaArquivoA(benchmark::State& state) {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(pastaDeTrabalho(), ui);
    v.NomeArquivoA = "BENCHA.TXT";
    escreveArquivoA(v.caminhoNoTrabalho(v.NomeArquivoA));
    for (auto _ : state) {
        // The run re-creates the data files empty before its imports.
        state.PauseTiming();
        v.expa.cria();
        v.expb.cria();
        state.ResumeTiming();
        if (import::ImportaArquivoA(v) != 0) state.SkipWithError("importação falhou");
    }
    state.SetItemsProcessed(state.iterations() * linhasDoArquivo);
}
BENCHMARK(ImportaArquivoA)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
