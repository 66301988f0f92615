#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "apoio/Apoio.h"
#include "consecana/Acumuladores.h"

using consecana::SomasPorDia;

namespace {

// Loads of a few codes and days, interleaved as a mill's file has them, with Brix and weights
// whose sums round differently when added in another order.
std::vector<store::EXPA> cargasIntercaladas() {
    std::vector<store::EXPA> cargas;
    const store::Long codigos[] = {7, 3, 12, 3, 7, 1, 12, 3};
    for (int i = 0; i < 64; ++i) {
        store::EXPA c;
        c.CODFUN = codigos[i % 8];
        c.DATAP1 = store::Data{20 + (i * 5) % 7};
        c.PESOLIQ = 10'000 + i * 337;
        c.BRIX = i % 9 == 0 ? 0 : 17.3 + 0.11 * (i % 13);
        c.LSAC = 60.07 + 0.3 * (i % 5);
        c.TEMP = 20 + i % 6;
        c.PBU = 140.1 + 0.7 * (i % 4);
        cargas.push_back(c);
    }
    return cargas;
}

// Every day read back, `quantos` at least per part, and each part's codes whole.
std::vector<SomasPorDia::Dia> leTodos(SomasPorDia somas, std::size_t quantos) {
    SomasPorDia::Leitura leitura = std::move(somas).emOrdem();
    std::vector<SomasPorDia::Dia> todos, parte;
    while (leitura.proximos(parte, quantos)) {
        if (!todos.empty()) {
            EXPECT_NE(todos.back().CODFUN, parte.front().CODFUN);
        }
        todos.insert(todos.end(), parte.begin(), parte.end());
    }
    EXPECT_EQ(leitura.erro(), 0);
    return todos;
}

}  // namespace

// However few days the memory holds, the loads of the days it has no room for are summed apart
// in the order they came: the days, their order and every bit of their sums are those of the
// table that holds them all.
TEST(SomasPorDia, DaysBeyondTheMemorySumToTheSameBitsInKeyOrder) {
    apoio::PastaTemporaria pasta;
    const std::vector<store::EXPA> cargas = cargasIntercaladas();
    SomasPorDia todasNaMemoria(pasta.caminho());
    for (const store::EXPA& c : cargas)
        todasNaMemoria.acumula(c);
    const std::vector<SomasPorDia::Dia> esperados = leTodos(std::move(todasNaMemoria), 1000);
    ASSERT_GT(esperados.size(), 10u);
    for (std::size_t i = 1; i < esperados.size(); ++i) {
        const SomasPorDia::Dia& a = esperados[i - 1];
        const SomasPorDia::Dia& b = esperados[i];
        EXPECT_TRUE(a.CODFUN < b.CODFUN || (a.CODFUN == b.CODFUN && a.DATA < b.DATA));
    }

    struct Caso {
        std::size_t maximoNaMemoria, diasPorParte;
    };
    for (const Caso caso : {Caso{1, 1}, Caso{2, 3}, Caso{3, 1000}, Caso{7, 5}, Caso{1000, 2}}) {
        SCOPED_TRACE(::testing::Message()
                     << "memória " << caso.maximoNaMemoria << ", parte " << caso.diasPorParte);
        SomasPorDia somas(pasta.caminho(), caso.maximoNaMemoria);
        for (const store::EXPA& c : cargas)
            somas.acumula(c);
        EXPECT_EQ(somas.cargas(), static_cast<std::int64_t>(cargas.size()));
        const std::vector<SomasPorDia::Dia> dias = leTodos(std::move(somas), caso.diasPorParte);
        ASSERT_EQ(dias.size(), esperados.size());
        for (std::size_t i = 0; i < dias.size(); ++i) {
            EXPECT_EQ(dias[i].CODFUN, esperados[i].CODFUN) << i;
            EXPECT_EQ(dias[i].DATA, esperados[i].DATA) << i;
            EXPECT_EQ(std::memcmp(&dias[i].somas, &esperados[i].somas, sizeof dias[i].somas), 0)
                << i;
        }
    }
    // The temporary files have no name: the folder is left as it was.
    EXPECT_TRUE(std::filesystem::is_empty(pasta.caminho()));
}
