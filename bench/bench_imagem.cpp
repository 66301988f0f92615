// The image of file C over a large fortnight: 200,000 loads of 5,000 codes, in the physical order
// of a day's weighing (codes interleaved), and, for comparison, the engine's bare read of those
// loads in the image's key order.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "consecana/ImagemC.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"

using namespace store;

namespace {

constexpr int cargas = 200000;
constexpr int codigos = 5000;

// Fills files A and B once per process; every run of the image reads them again.
const std::filesystem::path& pastaPreenchida() {
    static const std::filesystem::path pasta = [] {
        auto d = std::filesystem::temp_directory_path() / "validador-bench-imagem";
        std::filesystem::create_directories(d);
        ArquivoDados<EXPA> a(d);
        a.cria();
        a.abre();
        a.stream();
        for (int i = 0; i < cargas; ++i) {
            a.limpa();
            a.reg.NCERT = i + 1;
            a.reg.CODFUN = (i * 7919) % codigos + 1;
            a.reg.DATAP1 = dataDe(1 + i % 15, 10, 2021);
            a.reg.PLACA = "ABC1234";
            a.reg.PESOLIQ = 20000 + i % 30000;
            a.reg.BRIX = i % 10 == 0 ? 0 : 18.0 + (i % 50) / 10.0;  // one load in ten unanalysed
            a.reg.LSAC = i % 7 == 0 ? 0 : 60.0 + (i % 90) / 10.0;
            a.reg.TEMP = 20 + i % 10;
            a.reg.PBU = 120.0 + (i % 300) / 10.0;
            a.reg.CLARIFICANTE = "1";
            a.reg.LINHA = i + 1;
            a.anexa();
        }
        a.flush();
        a.constroi();
        a.fecha();

        ArquivoDados<EXPB> b(d);
        b.cria();
        b.abre();
        b.stream();
        for (int c = 1; c <= codigos; ++c) {
            b.limpa();
            b.reg.CODFUN = c;
            b.reg.NOMEFOR = "FORNECEDOR";
            b.reg.NOMEFUN = "FAZENDA";
            b.reg.LINHA = c;
            b.anexa();
        }
        b.flush();
        b.constroi();
        b.fecha();
        return d;
    }();
    return pasta;
}

void ImagemDeC(benchmark::State& state) {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(pastaPreenchida(), ui);
    v.FimQuinzena = dataDe(15, 10, 2021);
    for (auto _ : state) {
        if (consecana::ProcessaImagemC(v) != 0) state.SkipWithError("imagem falhou");
    }
    state.SetItemsProcessed(state.iterations() * cargas);
}
BENCHMARK(ImagemDeC)->Unit(benchmark::kMillisecond);

void LeituraDeANaOrdemDaImagem(benchmark::State& state) {
    ArquivoDados<EXPA> a(pastaPreenchida());
    a.abre();
    for (auto _ : state) {
        a.posicionaChave(EXPA::CS_CODFOR_CODFUN_DATA);
        int lidos = 0;
        while (a.proximo() == 0)
            ++lidos;
        if (lidos != cargas) state.SkipWithError("leitura incompleta");
    }
    a.fecha();
    state.SetItemsProcessed(state.iterations() * cargas);
}
BENCHMARK(LeituraDeANaOrdemDaImagem)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
