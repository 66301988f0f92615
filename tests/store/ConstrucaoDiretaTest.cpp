// The loads' file written straight in SQLite's format must read, through SQLite, exactly as the
// one SQLite builds from the same loads: every row by rowid, with its values' types, and every key
// in its order, whatever the shape of its trees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "store/ArquivoDados.h"

using namespace store;

namespace {

// Every row of `sql` on the database at `caminho`, each column as its type and value.
std::vector<std::string> linhasDaConsulta(const std::filesystem::path& caminho,
                                          const std::string& sql) {
    std::vector<std::string> linhas;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(caminho.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (sqlite3_step(s) == SQLITE_ROW) {
        std::string linha;
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            const int tipo = sqlite3_column_type(s, i);
            linha += std::to_string(tipo) + ":";
            if (tipo == SQLITE_FLOAT) {
                char texto[40];
                std::snprintf(texto, sizeof texto, "%a", sqlite3_column_double(s, i));
                linha += texto;
            } else {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(s, i));
                linha.append(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
            }
            linha += "|";
        }
        linhas.push_back(linha);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return linhas;
}

// A small generator of repeatable numbers.
struct Sorteio {
    std::uint64_t estado;
    std::uint32_t proximo() {
        estado = estado * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(estado >> 33);
    }
    Long entre(Long menor, Long maior) {
        return menor + static_cast<Long>(proximo() % static_cast<std::uint32_t>(maior - menor + 1));
    }
};

// `n` loads: certificates shuffled or in order, few codes and dates (many ties), or values at the
// edges of their serial types (0, 1, negatives, the limits of 32 bits, integral reals).
std::vector<EXPA> cargas(std::size_t n, bool certificadosEmOrdem, bool valoresExtremos) {
    Sorteio sorteio{n * 7 + 1};
    std::vector<EXPA> r(n);
    const Long extremos[] = {0,     1,       -1,      127,     128,     -129,    32767,
                             32768, 8388607, 8388608, INT_MAX, INT_MIN, -8388609};
    const double reais[] = {0.0, 1.0, -2.0, 0.5, -0.0, 1e15, 1.0 / 3, -123.25};
    for (std::size_t i = 0; i < n; ++i) {
        EXPA& c = r[i];
        // Far apart at the edges, so that a certificate and its rowid need more than 32 bits.
        c.NCERT = static_cast<Long>(i) * (valoresExtremos ? 400009 : 3) + 5;
        c.CODFUN = valoresExtremos ? extremos[sorteio.proximo() % 13] : sorteio.entre(1, 40);
        c.DATAP1 = valoresExtremos ? Data{extremos[sorteio.proximo() % 13]}
                                   : dataDe(sorteio.entre(1, 15), 3, 2021);
        c.PESOLIQ = valoresExtremos ? extremos[i % 13] : sorteio.entre(0, 60000);
        c.BRIX = reais[i % 8];
        c.LSAC = sorteio.entre(0, 99999) / 100.0;
        c.PBU = reais[(i + 3) % 8];
        c.TEMP = extremos[(i + 5) % 13];
        c.PLACA =
            (std::string(1, static_cast<char>('A' + i % 26)) + std::to_string(i % 9999)).c_str();
        c.CLARIFICANTE = i % 3 ? "S" : " ";
        c.LINHA = static_cast<Long>(i) + 1;
    }
    if (!certificadosEmOrdem) {
        for (std::size_t i = n; i > 1; --i)
            std::swap(r[i - 1].NCERT, r[sorteio.proximo() % i].NCERT);
    }
    return r;
}

// EXPA built by SQLite's own writer, every key built after the load.
void constroiPeloSqlite(const std::filesystem::path& pasta, const std::vector<EXPA>& lista) {
    ArquivoDados<EXPA> a(pasta);
    ASSERT_EQ(a.criaSubstituto({EXPA::CP_NCERT, EXPA::CS_LINHA}), 0) << a.status().texto;
    std::size_t gravadas = 0;
    ASSERT_EQ(a.anexaVarios(lista.data(), lista.size(), &gravadas), 0) << a.status().texto;
    ASSERT_EQ(a.constroi(), 0) << a.status().texto;
    ASSERT_EQ(a.fecha(), 0) << a.status().texto;
}

// EXPA written directly, in batches of uneven sizes, filling `bytesPorPagina` of each page.
void constroiDireto(const std::filesystem::path& pasta, const std::vector<EXPA>& lista,
                    std::size_t bytesPorPagina) {
    ArquivoDados<EXPA> a(pasta);
    ASSERT_EQ(a.criaDireto({EXPA::CP_NCERT, EXPA::CS_LINHA}, lista.size(), bytesPorPagina), 0)
        << a.status().texto;
    for (std::size_t i = 0; i < lista.size();) {
        const std::size_t lote = std::min<std::size_t>(lista.size() - i, 1 + i % 700);
        std::size_t gravadas = 0;
        ASSERT_EQ(a.anexaDireto(lista.data() + i, lote, &gravadas), 0) << a.status().texto;
        ASSERT_EQ(gravadas, lote);
        i += lote;
    }
    ASSERT_EQ(a.fecha(), 0) << a.status().texto;
    EXPECT_FALSE(std::filesystem::exists(pasta / "VXDAT90A.db.novo"));
}

// How many levels the tree rooted at `raiz` has, following each page's first child.
int niveis(const std::filesystem::path& caminho, std::uint32_t raiz) {
    FILE* f = std::fopen(caminho.c_str(), "rb");
    std::vector<unsigned char> pagina(16384);
    int n = 0;
    for (std::uint32_t p = raiz;; ++n) {
        std::fseek(f, static_cast<long>(p - 1) * 16384, SEEK_SET);
        EXPECT_EQ(std::fread(pagina.data(), 1, pagina.size(), f), pagina.size());
        if (pagina[0] == 10 || pagina[0] == 13) break;
        const unsigned ponteiro = pagina[12] << 8 | pagina[13];
        p = std::uint32_t{pagina[ponteiro]} << 24 | pagina[ponteiro + 1] << 16 |
            pagina[ponteiro + 2] << 8 | pagina[ponteiro + 3];
    }
    std::fclose(f);
    return n + 1;
}

const char* const colunas =
    "rowid, CODFUN, NCERT, PLACA, DATAP1, PESOLIQ, BRIX, LSAC, TEMP, PBU, CLARIFICANTE, LINHA";

TEST(ConstrucaoDireta, ReadsAsTheFileSqliteBuildsRowByRowAndKeyByKey) {
    struct Caso {
        const char* nome;
        std::size_t cargas;
        bool certificadosEmOrdem;
        bool valoresExtremos;
        std::size_t bytesPorPagina;  // 0: whole pages
        int niveisMinimos;           // of every tree
    };
    const Caso casos[] = {
        {"vazio", 0, true, false, 0, 1},
        {"uma carga", 1, true, false, 0, 1},
        {"poucas folhas", 230, false, false, 0, 1},
        {"duas camadas", 30000, false, false, 0, 2},
        {"chave ordenada em partes", 70000, false, false, 0, 2},
        {"chaves de 64 bits ou mais", 5000, false, true, 0, 2},
        {"três camadas ou mais", 6000, false, false, 600, 3},
        {"páginas mínimas", 3000, true, true, 120, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::vector<EXPA> lista =
            cargas(caso.cargas, caso.certificadosEmOrdem, caso.valoresExtremos);
        apoio::PastaTemporaria peloSqlite, direto;
        constroiPeloSqlite(peloSqlite.caminho(), lista);
        // Several fills of the pages, so that some of them end exactly full.
        std::vector<std::size_t> preenchimentos{caso.bytesPorPagina};
        while (caso.bytesPorPagina && preenchimentos.size() < 10)
            preenchimentos.push_back(preenchimentos.back() + 9);
        for (const std::size_t bytes : preenchimentos) {
            SCOPED_TRACE(bytes);
            constroiDireto(direto.caminho(), lista, bytes);
            const std::filesystem::path arquivo = direto / "VXDAT90A.db";
            EXPECT_EQ(linhasDaConsulta(arquivo, "PRAGMA integrity_check"),
                      std::vector<std::string>{"3:ok|"});
            for (const std::string& consulta : {
                     std::string("SELECT ") + colunas + " FROM EXPA ORDER BY rowid",
                     std::string("SELECT ") + colunas +
                         " FROM EXPA INDEXED BY EXPA_CP_NCERT ORDER BY NCERT",
                     std::string("SELECT ") + colunas +
                         " FROM EXPA INDEXED BY EXPA_CS_CODFOR_CODFUN_DATA "
                         "ORDER BY CODFUN, DATAP1, rowid",
                     std::string("SELECT ") + colunas +
                         " FROM EXPA INDEXED BY EXPA_CS_LINHA ORDER BY LINHA, rowid",
                     std::string("SELECT type, name, tbl_name, sql FROM sqlite_master"),
                     std::string("PRAGMA journal_mode"),
                     std::string("PRAGMA user_version"),
                 }) {
                SCOPED_TRACE(consulta);
                EXPECT_EQ(linhasDaConsulta(arquivo, consulta),
                          linhasDaConsulta(peloSqlite / "VXDAT90A.db", consulta));
            }
            for (const std::string& raiz :
                 linhasDaConsulta(arquivo, "SELECT rootpage FROM sqlite_master")) {
                SCOPED_TRACE(raiz);
                EXPECT_GE(niveis(arquivo, static_cast<std::uint32_t>(std::stoul(raiz.substr(2)))),
                          caso.niveisMinimos);
            }
        }
    }
}

// A certificate given twice fails the close and leaves the file empty, whether its key is read
// as it comes or sorted, the two loads within one of the parts the key is built in or one at the
// end of a part and the other at the start of the next.
TEST(ConstrucaoDireta, ACertificateGivenTwiceLeavesTheFileEmpty) {
    struct Caso {
        const char* nome;
        std::size_t cargas;
        bool certificadosEmOrdem;
        std::size_t repetida;  // the load given the certificate of the one before it
    };
    const Caso casos[] = {
        {"em ordem, numa parte", 70000, true, 100},
        {"em ordem, no começo da segunda parte", 70000, true, 17500},
        {"em ordem, no começo da última parte", 70000, true, 52500},
        {"em ordem, na última carga", 70000, true, 69999},
        {"fora de ordem", 70000, false, 35000},
        {"poucas, fora de ordem", 300, false, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<EXPA> lista = cargas(caso.cargas, caso.certificadosEmOrdem, false);
        lista[caso.repetida].NCERT = lista[caso.repetida - 1].NCERT;
        apoio::PastaTemporaria pasta;
        {
            ArquivoDados<EXPA> a(pasta.caminho());
            ASSERT_EQ(a.criaDireto({EXPA::CP_NCERT, EXPA::CS_LINHA}, lista.size()), 0);
            std::size_t gravadas = 0;
            ASSERT_EQ(a.anexaDireto(lista.data(), lista.size(), &gravadas), 0);
            EXPECT_EQ(a.fecha(), erro::ChaveDuplicada);
        }
        EXPECT_FALSE(std::filesystem::exists(pasta / "VXDAT90A.db.novo"));
        ArquivoDados<EXPA> a(pasta.caminho());
        ASSERT_EQ(a.abre(modo::SoLeitura | modo::NegaNada), 0);
        EXPECT_EQ(a.registros(), 0);
    }
}

}  // namespace
