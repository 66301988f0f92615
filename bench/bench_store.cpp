// Keyed-file engine throughput: adds with key maintenance, appends with one build at the end,
// and sequential reads in key order, over a file of file-A records.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "store/ArquivoDados.h"

using namespace store;

namespace {

constexpr int registrosPorVolta = 200000;

// The folder is made on the first call and not emptied, so the benchmarks below work in the same
// place and find what an earlier one left there.
std::filesystem::path pastaDeTrabalho() {
    static const std::filesystem::path p = [] {
        auto d = std::filesystem::temp_directory_path() / "validador-bench-store";
        std::filesystem::create_directories(d);
        return d;
    }();
    return p;
}

void preenche(ArquivoDados<EXPA>& a, int i) {
    a.limpa();
    a.reg.NCERT = i + 1;
    // 7919 shares no factor with 5000, so the codes come scattered: i = 0, 1, 2 give 1, 2920, 839,
    // and every 5,000 records in a row hold each code once. The largest product, 199,999 × 7919 =
    // 1,583,792,081, still fits a 32-bit int; a much larger registrosPorVolta would overflow it.
    a.reg.CODFUN = (i * 7919) % 5000 + 1;
    a.reg.DATAP1 = dataDe(1 + i % 15, 10, 2021);
    a.reg.PLACA = "ABC1234";
    a.reg.PESOLIQ = 20000 + i % 30000;
    a.reg.BRIX = 21.5;
    a.reg.LSAC = 68.3;
    a.reg.TEMP = 25;
    a.reg.PBU = 135.0;
    a.reg.CLARIFICANTE = "1";
    a.reg.LINHA = i + 1;
}

// Fills the file anew in one stream, by keyed adds or by appends and one build at the end.
void Preenche(benchmark::State& state, bool anexando) {
    ArquivoDados<EXPA> a(pastaDeTrabalho());
    for (auto _ : state) {
        a.cria();
        a.abre();
        a.stream();
        for (int i = 0; i < registrosPorVolta; ++i) {
            preenche(a, i);
            if ((anexando ? a.anexa() : a.adiciona()) != 0) state.SkipWithError("inclusão falhou");
        }
        a.flush();
        // The build stays inside the timed loop, so both variants pay for their keys and their
        // rates can be compared.
        if (anexando && a.constroi() != 0) state.SkipWithError("constroi falhou");
        a.fecha();
    }
    state.SetItemsProcessed(state.iterations() * registrosPorVolta);
}
BENCHMARK_CAPTURE(Preenche, AdicionaComChaves, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Preenche, AnexaEConstroi, true)->Unit(benchmark::kMillisecond);

void LeNaOrdemDaChave(benchmark::State& state) {
    ArquivoDados<EXPA> a(pastaDeTrabalho());
    a.cria();
    a.abre();
    a.stream();
    for (int i = 0; i < registrosPorVolta; ++i) {
        preenche(a, i);
        a.adiciona();
    }
    a.flush();
    // The fill above is untimed; each iteration goes back to the start of the key and reads until
    // proximo returns non-zero.
    for (auto _ : state) {
        a.posicionaChave(EXPA::CS_CODFOR_CODFUN_DATA);
        long lidos = 0;
        while (a.proximo() == 0)
            ++lidos;
        if (lidos != registrosPorVolta) state.SkipWithError("leitura incompleta");
    }
    a.fecha();
    state.SetItemsProcessed(state.iterations() * registrosPorVolta);
}
BENCHMARK(LeNaOrdemDaChave)->Unit(benchmark::kMillisecond);

void LeNaOrdemFisica(benchmark::State& state) {
    ArquivoDados<EXPA> a(pastaDeTrabalho());
    // Nothing is filled here: the pass reads the file left by the benchmarks registered above, so
    // it depends on their having run first.
    a.abre();
    for (auto _ : state) {
        a.posiciona();
        long lidos = 0;
        while (a.proximo() == 0)
            ++lidos;
        benchmark::DoNotOptimize(lidos);
    }
    a.fecha();
    state.SetItemsProcessed(state.iterations() * registrosPorVolta);
}
BENCHMARK(LeNaOrdemFisica)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
