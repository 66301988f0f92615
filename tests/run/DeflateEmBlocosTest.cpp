#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "run/DeflateEmBlocos.h"

namespace {

// The bytes a raw deflate stream inflates to; "(incompleto)" when it does not end where its
// bytes do.
std::string inflado(const std::string& deflatado) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "(inflate)";
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflatado.data()));
    z.avail_in = static_cast<uInt>(deflatado.size());
    std::string saida;
    int r = Z_OK;
    while (r == Z_OK) {
        char parte[4096];
        z.next_out = reinterpret_cast<Bytef*>(parte);
        z.avail_out = sizeof parte;
        r = inflate(&z, Z_NO_FLUSH);
        saida.append(parte, sizeof parte - z.avail_out);
    }
    const bool inteiro = r == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return inteiro ? saida : "(incompleto)";
}

std::uint32_t crcDe(const std::string& s) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// The stream of `pedacos` (one block each, the last ending it), taken as a reader would: the
// oldest block whenever no other fits.
std::string deflatado(run::DeflateEmBlocos& d, const std::vector<std::string>& pedacos) {
    std::string saida;
    auto tomaUm = [&] {
        const std::string* bloco = d.proximo();
        if (!bloco) {
            ADD_FAILURE() << "bloco recusado";
        } else {
            saida += *bloco;
        }
        d.descartaProximo();
    };
    for (std::size_t i = 0; i < pedacos.size(); ++i) {
        while (!d.cabeMais())
            tomaUm();
        d.acrescenta(pedacos[i], i + 1 == pedacos.size());
    }
    while (!d.vazia())
        tomaUm();
    return saida;
}

std::vector<std::string> cortado(const std::string& s, std::size_t tamanho) {
    std::vector<std::string> pedacos;
    for (std::size_t i = 0; i < s.size(); i += tamanho)
        pedacos.push_back(s.substr(i, tamanho));
    return pedacos;
}

TEST(DeflateEmBlocosTest, BlocksJoinedInflateToTheWholeStreamWithItsCrc) {
    const std::string repeticoes = std::string(1500, 'a') + std::string(2500, 'b') + "fim";
    const std::string incompressivel = apoio::aleatorios(5000, 7);
    std::string janelas;  // blocks smaller than the window, each repeating the ones before
    for (int i = 0; i < 40; ++i)
        janelas += apoio::aleatorios(1000, static_cast<std::uint32_t>(i % 5));
    struct Caso {
        const char* nome;
        std::vector<std::string> pedacos;
    };
    const Caso casos[] = {
        {"fluxo vazio", {""}},
        {"um bloco só", {"abc"}},
        {"repetições que cruzam as bordas dos blocos", cortado(repeticoes, 1000)},
        {"bytes incompressíveis", cortado(incompressivel, 1000)},
        {"último bloco vazio", {incompressivel.substr(0, 1000), std::string(1000, 'z'), ""}},
        {"blocos menores que a janela", cortado(janelas, 1000)},
        {"blocos desiguais", {"x", std::string(70000, 'y'), "", incompressivel, "y"}},
    };
    for (unsigned threads : {1u, 3u}) {
        run::DeflateEmBlocos d(threads);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + ", threads " + std::to_string(threads));
            std::string todo;
            for (const std::string& p : c.pedacos)
                todo += p;
            d.reinicia();
            EXPECT_EQ(inflado(deflatado(d, c.pedacos)), todo);
            EXPECT_EQ(d.crc(), crcDe(todo));
            EXPECT_EQ(d.tamanho(), todo.size());
        }
    }
}

TEST(DeflateEmBlocosTest, EachBlockReachesTheWindowBeforeItAcrossSmallerBlocks) {
    // The third block repeats the two before it: primed with both, it costs a few bytes; primed
    // with the block before only, or with nothing, half or all of its size.
    const std::string r = apoio::aleatorios(16000, 3);
    run::DeflateEmBlocos d(2);
    const std::string saida = deflatado(d, {r.substr(0, 8000), r.substr(8000), r});
    EXPECT_EQ(inflado(saida), r + r);
    EXPECT_LT(saida.size(), r.size() + 1000);
}

TEST(DeflateEmBlocosTest, RestartDropsTheBlocksOfTheStreamBefore) {
    run::DeflateEmBlocos d(2);
    d.acrescenta(apoio::aleatorios(3000, 1), false);
    d.acrescenta(apoio::aleatorios(3000, 2), false);
    ASSERT_NE(d.proximo(), nullptr);
    d.descartaProximo();
    d.reinicia();
    EXPECT_TRUE(d.vazia());
    // A match into the dropped bytes would inflate to garbage or fail.
    const std::string novo = apoio::aleatorios(3000, 2) + apoio::aleatorios(3000, 2);
    EXPECT_EQ(inflado(deflatado(d, cortado(novo, 3000))), novo);
    EXPECT_EQ(d.crc(), crcDe(novo));
    EXPECT_EQ(d.tamanho(), novo.size());
}

}  // namespace
