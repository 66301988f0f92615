// The checking stage over a large fortnight: 200,000 loads, 5,000 suppliers, 80,000 lines of file
// C and as many image records (per supplier 14 day records, its fortnight and its harvest). The
// files are filled once; each iteration runs the whole stage on a fresh error file.
//
// `SoOMotor` makes the same reads and keyed lookups without any check, to show how much of the
// stage is the storage engine's. With argument 1 it and `BuscasEmB` hold one transaction per file
// (through `stream`), which spares the engine its locking of every single lookup: a measure of
// what keeping a file opened with denied writes locked for its whole use would gain.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>

#include "checks/ValidaArquivos.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "store/ArquivoDados.h"

using namespace store;

namespace {

constexpr int cargas = 200000;
constexpr int fornecedores = 5000;
constexpr int registrosCPorFornecedor = 16;

std::filesystem::path pastaDeTrabalho() {
    static const std::filesystem::path p = [] {
        auto d = std::filesystem::temp_directory_path() / "validador-bench-verificacoes";
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d);
        return d;
    }();
    return p;
}

template <class R, class F>
void enche(ArquivoDados<R>& arquivo, int quantos, F preenche) {
    arquivo.cria();
    arquivo.abre();
    arquivo.stream();
    for (int i = 0; i < quantos; ++i) {
        arquivo.limpa();
        preenche(arquivo.reg, i);
        arquivo.adiciona();
    }
    arquivo.flush();
    arquivo.fecha();
}

// Type, date and tonnage of the j-th record of a supplier in file C and in the image.
template <class R>
void media(R& r, int i) {
    const int j = i % registrosCPorFornecedor;
    r.CODFUN = i / registrosCPorFornecedor + 1;
    r.TIPO = j < 14 ? "1" : (j == 14 ? "2" : "3");
    r.DATA = dataDe(j < 14 ? 16 + j : 31, 10, 2021);
    r.TONFOR = Decimal<15, 3>::deUnidades(40000 + i % 977);
    r.TONANA = r.TONFOR;
    r.CARFOR = 40;
    r.CARANA = 3;
}

void escrevePeriodo(contexto::Validacao& r) {
    r.NOMEUSINA = "USINA EXEMPLO (01)";
    r.InicioQuinzena = dataDe(16, 10, 2021);
    r.FimQuinzena = dataDe(31, 10, 2021);
    enche(r.expa, cargas, [](EXPA& a, int i) {
        a.LINHA = i + 1;
        a.CODFUN = (i * 7919) % fornecedores + 1;
        a.NCERT = i + 1;
        a.PLACA = "ABC1234";
        a.DATAP1 = dataDe(16 + i % 16, 10, 2021);
        a.PESOLIQ = 20000 + i % 30000;
        a.BRIX = 21.5;
        a.CLARIFICANTE = "1";
    });
    enche(r.expb, fornecedores, [](EXPB& b, int i) {
        b.LINHA = i + 1;
        b.CODFUN = i + 1;
        b.NOMEFOR = "FORNECEDOR";
        b.NOMEFUN = "SITIO";
        b.CPF_CNPJ = "11144477735";
        b.UF = "SP";
        b.MUNICIPIO = "PIRACICABA";
        b.TIPOFORNE = "1";
        b.AFC = "S";
    });
    const int linhasC = fornecedores * registrosCPorFornecedor;
    enche(r.expc, linhasC, [](EXPC& c, int i) {
        media(c, i);
        c.LINHA = i + 1;
    });
    enche(r.expcc, linhasC, [](EXPCC& cc, int i) { media(cc, i); });
    enche(r.expd, 0, [](EXPD&, int) {});
}

// The period, written once for all benchmarks.
contexto::Validacao& periodo() {
    static contexto::InteracaoSilenciosa ui;
    static contexto::Validacao& v = []() -> contexto::Validacao& {
        static contexto::Validacao r(pastaDeTrabalho(), ui);
        escrevePeriodo(r);
        return r;
    }();
    return v;
}

void ValidaArquivos(benchmark::State& state) {
    contexto::Validacao& v = periodo();
    for (auto _ : state) {
        state.PauseTiming();
        v.err.cria();
        state.ResumeTiming();
        if (checks::ValidaArquivos(v) != 0) state.SkipWithError("the period should be clean");
    }
    state.counters["linhas"] = v.TotalLinhas;
}
BENCHMARK(ValidaArquivos)->Unit(benchmark::kMillisecond);

// Reads every record of `arquivo` in stored order, calling `busca` on each.
template <class R, class F>
void percorre(ArquivoDados<R>& arquivo, F busca) {
    arquivo.posiciona();
    while (arquivo.proximo() == 0)
        busca(arquivo.reg);
}

void SoOMotor(benchmark::State& state) {
    contexto::Validacao& v = periodo();
    const auto fornecedor = [&](Long codfun) {
        v.expb.limpa();
        v.expb.reg.CODFUN = codfun;
        benchmark::DoNotOptimize(v.expb.busca(EXPB::CP_CODFOR_CODFUN));
    };
    for (auto _ : state) {
        for (ArquivoDadosBase* f :
             std::initializer_list<ArquivoDadosBase*>{&v.expa, &v.expb, &v.expc, &v.expcc}) {
            f->abre();
            if (state.range(0)) f->stream();
        }
        percorre(v.expa, [](const EXPA&) {});
        percorre(v.expb, [](const EXPB&) {});
        percorre(v.expa, [&](const EXPA& a) { fornecedor(a.CODFUN); });
        percorre(v.expcc, [&](const EXPCC& cc) {
            if (cc.TIPO[0] != '2') return;
            v.expc.limpa();
            v.expc.reg.CODFUN = cc.CODFUN;
            v.expc.reg.TIPO = cc.TIPO;
            v.expc.reg.DATA = cc.DATA;
            benchmark::DoNotOptimize(v.expc.busca(EXPC::CP_CODFOR_CODFUN_TIPO_DATA));
        });
        percorre(v.expc, [&](const EXPC& c) { fornecedor(c.CODFUN); });
        percorre(v.expcc, [&](const EXPCC& cc) { fornecedor(cc.CODFUN); });
        v.fechaTodos();
    }
}
BENCHMARK(SoOMotor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The two costs apart: a pass over file A, and as many keyed lookups in B without a pass.
void PassagemPorA(benchmark::State& state) {
    contexto::Validacao& v = periodo();
    v.expa.abre();
    for (auto _ : state)
        percorre(v.expa, [](const EXPA&) {});
    v.expa.fecha();
    state.SetItemsProcessed(state.iterations() * cargas);
}
BENCHMARK(PassagemPorA)->Unit(benchmark::kMillisecond);

void BuscasEmB(benchmark::State& state) {
    contexto::Validacao& v = periodo();
    v.expb.abre();
    if (state.range(0)) v.expb.stream();
    for (auto _ : state) {
        for (int i = 0; i < cargas; ++i) {
            v.expb.limpa();
            v.expb.reg.CODFUN = (i * 7919) % fornecedores + 1;
            benchmark::DoNotOptimize(v.expb.busca(EXPB::CP_CODFOR_CODFUN));
        }
    }
    v.expb.fecha();
    state.SetItemsProcessed(state.iterations() * cargas);
}
BENCHMARK(BuscasEmB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
