// An index written straight in SQLite's format in parts, each part's leaves built apart and the
// parts joined in order, must read through SQLite as the same index built in one pass, wherever
// the cuts fall: parts of one or two entries, cuts at a leaf's end or in its middle, trees of
// one to several levels.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "apoio/Apoio.h"
#include "store/PaginasDiretas.h"

using namespace store::direto;

namespace {

using Linha = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // a, b, rowid

std::vector<std::string> consulta(const std::filesystem::path& caminho, const char* sql) {
    std::vector<std::string> linhas;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(caminho.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string linha;
        for (int i = 0; i < sqlite3_column_count(s); ++i)
            linha += std::to_string(sqlite3_column_type(s, i)) + ":" +
                     reinterpret_cast<const char*>(sqlite3_column_text(s, i)) + "|";
        linhas.push_back(linha);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return linhas;
}

// The file at `caminho`: SQLite makes the empty table t(a, b) and its index i(a, b); then the
// rows of `linhas`, in rowid order, go to the table's leaves and their entries, sorted, to the
// index, cut in parts that begin at `cortes` (increasing, after 0), filling `limite` bytes of
// each page.
void constroi(const std::filesystem::path& caminho, const std::vector<Linha>& linhas,
              const std::vector<std::size_t>& cortes, std::size_t limite) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(caminho.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size = 1024; CREATE TABLE t(a INTEGER, b INTEGER); "
                           "CREATE INDEX i ON t(a, b)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const std::vector<std::string> raizes =
        consulta(caminho, "SELECT rootpage FROM sqlite_master ORDER BY type DESC");
    ASSERT_EQ(raizes.size(), 2u);
    const auto raizDaTabela = static_cast<std::uint32_t>(std::stoul(raizes[0].substr(2)));
    const auto raizDoIndice = static_cast<std::uint32_t>(std::stoul(raizes[1].substr(2)));

    const int fd = ::open(caminho.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    std::uint8_t cabecalho[100];
    ASSERT_EQ(::pread(fd, cabecalho, sizeof cabecalho, 0), 100);
    ASSERT_EQ(cabecalho[16] << 8 | cabecalho[17], 1024);
    ArquivoDePaginas arquivo(fd, 1024, le32(cabecalho + 28));
    Arvore tabela(arquivo, Arvore::Tipo::Tabela, raizDaTabela, 1024, limite, true);
    Registro registro(true);
    for (const auto& [a, b, rowid] : linhas) {
        registro.limpa();
        registro.inteiro(a);
        registro.inteiro(b);
        ASSERT_TRUE(tabela.adicionaLinha(rowid, registro));
    }
    ASSERT_TRUE(tabela.conclui());

    std::vector<Linha> entradas = linhas;
    std::sort(entradas.begin(), entradas.end());
    auto valores = [&](std::size_t i, std::int64_t* v) {
        std::tie(v[0], v[1], v[2]) = entradas[i];
        return v;
    };
    Arvore indice(arquivo, Arvore::Tipo::Indice, raizDoIndice, 1024, limite, true);
    std::vector<std::size_t> limites{0};
    limites.insert(limites.end(), cortes.begin(), cortes.end());
    limites.push_back(entradas.size());
    std::int64_t v[3];
    for (std::size_t i = 0; i < limites[1]; ++i)
        ASSERT_TRUE(indice.adicionaEntrada(valores(i, v), 3));
    for (std::size_t p = 1; p + 1 < limites.size(); ++p) {
        Arvore parte = indice.parte();
        for (std::size_t i = limites[p] + 1; i < limites[p + 1]; ++i)
            ASSERT_TRUE(parte.adicionaEntrada(valores(i, v), 3));
        valores(limites[p], v);
        registro.limpa();
        for (const std::int64_t valor : v)
            registro.inteiro(valor);
        ASSERT_TRUE(indice.junta(parte, registro));
    }
    ASSERT_TRUE(indice.conclui());
    grava32(cabecalho + 28, arquivo.paginas());
    ASSERT_TRUE(arquivo.escreve(0, cabecalho, sizeof cabecalho));
    ::close(fd);
}

TEST(PaginasDiretas, AnIndexBuiltInPartsReadsAsTheSameIndexWhereverTheCutsFall) {
    struct Caso {
        const char* nome;
        std::size_t linhas;
        std::size_t limite;
        // Cuts of one case each: every place from the first entry to `ate`, alone; then
        // `outros`.
        std::size_t ate;
        std::vector<std::vector<std::size_t>> outros;
    };
    const Caso casos[] = {
        // Leaves of 8 entries and one that goes up: every cut in the first three leaves and
        // their separators, parts of one and two entries, the last part of one.
        {"folhas pequenas", 120, 100, 30, {{1, 2, 3}, {5, 6, 8, 9}, {9, 18, 27}, {10, 20, 119}}},
        // Interior pages of a few cells: parts whose joins close interior pages.
        {"três camadas", 3000, 100, 0, {{1, 700, 701, 2990}, {750, 1500, 2250}, {2999}}},
        // Whole pages: a part smaller than one leaf, cuts at the root's only level.
        {"páginas inteiras", 2000, 1024, 0, {{1}, {3, 4}, {1000}, {500, 1000, 1500}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Few values of a and b, so that many entries tie on them and the rowid orders them.
        std::vector<Linha> linhas;
        for (std::size_t r = 1; r <= caso.linhas; ++r)
            linhas.emplace_back(static_cast<std::int64_t>(r * 7919 % 13),
                                static_cast<std::int64_t>(r * 104729 % 5) - 2, r);
        std::vector<std::vector<std::size_t>> todos = caso.outros;
        for (std::size_t c = 1; c <= caso.ate; ++c)
            todos.push_back({c});
        std::vector<std::string> esperadas;
        std::vector<Linha> ordenadas = linhas;
        std::sort(ordenadas.begin(), ordenadas.end());
        for (const auto& [a, b, rowid] : ordenadas)
            esperadas.push_back("1:" + std::to_string(a) + "|1:" + std::to_string(b) +
                                "|1:" + std::to_string(rowid) + "|");
        for (const std::vector<std::size_t>& cortes : todos) {
            SCOPED_TRACE(::testing::PrintToString(cortes));
            apoio::PastaTemporaria pasta;
            const std::filesystem::path arquivo = pasta / "partes.db";
            constroi(arquivo, linhas, cortes, caso.limite);
            EXPECT_EQ(consulta(arquivo, "PRAGMA integrity_check"),
                      std::vector<std::string>{"3:ok|"});
            EXPECT_EQ(consulta(arquivo, "SELECT a, b, rowid FROM t INDEXED BY i ORDER BY a, b"),
                      esperadas);
        }
    }
}

}  // namespace
