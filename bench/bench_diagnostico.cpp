// bench_diagnostico TRABALHO ARQUIVO [--benchmark_...]: the diagnosis tools over a validation
// already run in TRABALHO: the quality conference of its data files and the days of the fund it
// ranks first; and the line inspector over the text file ARQUIVO, a first lookup (which indexes
// the file) and a later one (which reuses the index), near the start and near the end.
//
// Run on demand by bench/diagnostico; never by ctest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "consecana/Conferencia.h"
#include "import/InspecaoLinha.h"

namespace {

constexpr std::size_t distanciaDaPonta = 10;

void conferencia(benchmark::State& state, const std::filesystem::path& pasta) {
    for (auto _ : state) {
        const consecana::Conferencia r = consecana::ConfereQualidade(pasta);
        if (r.codigo != 0 || r.fundos.empty()) state.SkipWithError("conferência falhou");
        benchmark::DoNotOptimize(r.fundos.data());
    }
}

void dias(benchmark::State& state, const std::filesystem::path& pasta) {
    const consecana::Conferencia r = consecana::ConfereQualidade(pasta);
    if (r.codigo != 0 || r.fundos.empty()) {
        state.SkipWithError("conferência falhou");
        return;
    }
    std::vector<consecana::DiaConferido> dias;
    std::string erro;
    for (auto _ : state) {
        if (consecana::DetalhaDias(pasta, r.fundos.front().CODFUN, &dias, &erro) != 0 ||
            dias.empty())
            state.SkipWithError("dias falharam");
    }
}

// The line `distanciaDaPonta` lines from the start, or from the end, of the file.
std::size_t linhaPerto(const std::filesystem::path& arquivo, bool doFim) {
    import::InspetorDeLinhas inspetor(arquivo);
    import::LinhaInspecionada l;
    inspetor.inspeciona(import::LayoutArquivo::A, 1, &l);
    return doFim ? inspetor.linhas() - distanciaDaPonta : distanciaDaPonta;
}

void primeiraConsulta(benchmark::State& state, const std::filesystem::path& arquivo, bool doFim) {
    const std::size_t numero = linhaPerto(arquivo, doFim);
    import::LinhaInspecionada l;
    for (auto _ : state) {
        import::InspetorDeLinhas inspetor(arquivo);
        if (inspetor.inspeciona(import::LayoutArquivo::A, numero, &l) != 0)
            state.SkipWithError("linha não lida");
    }
}

void consultaSeguinte(benchmark::State& state, const std::filesystem::path& arquivo, bool doFim) {
    const std::size_t numero = linhaPerto(arquivo, doFim);
    import::InspetorDeLinhas inspetor(arquivo);
    import::LinhaInspecionada l;
    inspetor.inspeciona(import::LayoutArquivo::A, 1, &l);
    for (auto _ : state) {
        if (inspetor.inspeciona(import::LayoutArquivo::A, numero, &l) != 0)
            state.SkipWithError("linha não lida");
    }
    if (inspetor.indexacoes() != 1) state.SkipWithError("o arquivo foi indexado de novo");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 3) {
        std::fputs("Uso: bench_diagnostico TRABALHO ARQUIVO [--benchmark_...]\n", stderr);
        return 3;
    }
    const std::filesystem::path pasta = argv[1];
    const std::filesystem::path arquivo = argv[2];
    const auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("ConfereQualidade", conferencia, pasta)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("DetalhaDias", dias, pasta)->Unit(ms)->UseRealTime();
    for (const bool doFim : {false, true}) {
        const std::string onde = doFim ? "/fim" : "/inicio";
        benchmark::RegisterBenchmark(("PrimeiraConsulta" + onde).c_str(), primeiraConsulta, arquivo,
                                     doFim)
            ->Unit(ms)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ConsultaSeguinte" + onde).c_str(), consultaSeguinte, arquivo,
                                     doFim)
            ->Unit(ms)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
