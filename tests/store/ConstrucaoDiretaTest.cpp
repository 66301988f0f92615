// A data file written straight in SQLite's format must read, through SQLite, exactly as the one
// SQLite builds from the same records (loads, and averages, whose key has a text component): every
// row by rowid, with its values' types, and every key in its order, whatever the shape of its
// trees.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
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

// The order of the records of a case, by its key of certificates or of code, type and date:
// shuffled, in order, or in order but for the last, the least of all (a key kept in order until
// its last value).
enum class Ordem { Embaralhada, EmOrdem, UltimaFora };

// `n` loads: certificates in `ordem`, few codes and dates (many ties), or values at the edges of
// their serial types (0, 1, negatives, the limits of 32 bits, integral reals).
std::vector<EXPA> cargas(std::size_t n, Ordem ordem, bool valoresExtremos) {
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
    if (ordem == Ordem::Embaralhada) {
        for (std::size_t i = n; i > 1; --i)
            std::swap(r[i - 1].NCERT, r[sorteio.proximo() % i].NCERT);
    }
    if (ordem == Ordem::UltimaFora && n > 1) r.back().NCERT = 1;
    return r;
}

// `n` averages in `ordem` (by code, type and date as C lists them), with many ties; the types'
// bytes beyond ASCII and the codes and dates at the edges of 32 bits, so that a key's text sorts
// as unsigned bytes and its numbers by sign.
std::vector<EXPC> medias(std::size_t n, Ordem ordem, bool valoresExtremos) {
    Sorteio sorteio{n * 5 + 3};
    std::vector<EXPC> r(n);
    const Long extremos[] = {INT_MIN, -1, 0, 1, 255, 256, INT_MAX};
    const char* const tipos[] = {"1", "2", " ", "\x80", "\xff"};
    for (std::size_t i = 0; i < n; ++i) {
        EXPC& m = r[i];
        m.CODFUN = valoresExtremos ? extremos[sorteio.proximo() % 7] : sorteio.entre(1, 60);
        m.TIPO = tipos[sorteio.proximo() % (valoresExtremos ? 5 : 2)];
        m.DATA = valoresExtremos ? Data{extremos[sorteio.proximo() % 7]}
                                 : dataDe(sorteio.entre(1, 15), 3, 2021);
        m.TONFOR = decltype(m.TONFOR)::deUnidades(sorteio.entre(0, 9999999));
        m.CARFOR = sorteio.entre(0, 300);
        m.BRIX = sorteio.entre(0, 9999) / 100.0;
        m.ATR = 1.0 / static_cast<double>(i + 1);
    }
    if (ordem != Ordem::Embaralhada) {
        std::sort(r.begin(), r.end(), [](const EXPC& a, const EXPC& b) {
            return std::tie(a.CODFUN, a.TIPO, a.DATA.dia) < std::tie(b.CODFUN, b.TIPO, b.DATA.dia);
        });
    }
    if (ordem == Ordem::UltimaFora && n > 1) std::rotate(r.begin(), r.begin() + 1, r.end());
    for (std::size_t i = 0; i < n; ++i)
        r[i].LINHA = static_cast<Long>(i) + 1;
    return r;
}

// The file of `lista` built by SQLite's own writer, every key built after the load.
template <class R>
void constroiPeloSqlite(const std::filesystem::path& pasta, const std::vector<R>& lista,
                        std::initializer_list<int> primeiras) {
    ArquivoDados<R> a(pasta);
    ASSERT_EQ(a.criaSubstituto(primeiras), 0) << a.status().texto;
    std::size_t gravadas = 0;
    ASSERT_EQ(a.anexaVarios(lista.data(), lista.size(), &gravadas), 0) << a.status().texto;
    ASSERT_EQ(a.constroi(), 0) << a.status().texto;
    ASSERT_EQ(a.fecha(), 0) << a.status().texto;
}

// The file of `lista` written directly, in batches of uneven sizes, filling `bytesPorPagina` of
// each page; its keys written by `flush` before `fecha` when `comFlush`, as the import of C does;
// with `codificados`, every other batch encoded before it is added, as the import of A does.
template <class R>
void constroiDireto(const std::filesystem::path& pasta, const std::vector<R>& lista,
                    std::initializer_list<int> primeiras, std::size_t bytesPorPagina, bool comFlush,
                    bool codificados) {
    ArquivoDados<R> a(pasta);
    ASSERT_EQ(a.criaDireto(primeiras, lista.size(), bytesPorPagina), 0) << a.status().texto;
    for (std::size_t i = 0, n = 0; i < lista.size(); ++n) {
        const std::size_t lote = std::min<std::size_t>(lista.size() - i, 1 + i % 700);
        std::size_t gravadas = 0;
        if (codificados && n % 2 == 1) {
            RegistrosCodificados registros = a.codificacaoDireta();
            // One more than is added, which must be left out.
            for (std::size_t k = 0; k <= lote && i + k < lista.size(); ++k)
                ArquivoDados<R>::codificaDireto(lista[i + k], registros);
            ASSERT_EQ(a.anexaDireto(registros, lote, &gravadas), 0) << a.status().texto;
        } else {
            ASSERT_EQ(a.anexaDireto(lista.data() + i, lote, &gravadas), 0) << a.status().texto;
        }
        ASSERT_EQ(gravadas, lote);
        i += lote;
    }
    if (comFlush) {
        ASSERT_EQ(a.flush(), 0) << a.status().texto;
    }
    ASSERT_EQ(a.fecha(), 0) << a.status().texto;
    EXPECT_FALSE(
        std::filesystem::exists(pasta / (std::string(R::descritor.nomeArquivo) + ".db.novo")));
}

// A data file built both ways from the same records: its name, the queries that read it whole
// (by rowid and through each key), and the two builds.
struct Construcao {
    std::string arquivo;
    std::vector<std::string> consultas;
    std::function<void(const std::filesystem::path&)> peloSqlite;
    std::function<void(const std::filesystem::path&, std::size_t bytesPorPagina, bool codificados)>
        direto;
};

const char* const colunasA =
    "rowid, CODFUN, NCERT, PLACA, DATAP1, PESOLIQ, BRIX, LSAC, TEMP, PBU, CLARIFICANTE, LINHA";
const char* const colunasC =
    "rowid, CODFUN, TIPO, DATA, TONFOR, TONANA, CARFOR, CARANA, BRIX, "
    "POL, PZA, FIBRA, PC, AR, FDEP, ATR, LINHA";

// The queries that read a file whole: by rowid, through each of `chaves` (its index's name and
// the order it gives), and its structure.
std::vector<std::string> consultas(const std::string& tabela, const char* colunas,
                                   const std::vector<std::pair<const char*, const char*>>& chaves) {
    const std::string selecao = std::string("SELECT ") + colunas + " FROM " + tabela;
    std::vector<std::string> r{selecao + " ORDER BY rowid"};
    for (const auto& [indice, ordem] : chaves)
        r.push_back(selecao + " INDEXED BY " + tabela + "_" + indice + " ORDER BY " + ordem);
    r.insert(r.end(), {"SELECT type, name, tbl_name, sql FROM sqlite_master", "PRAGMA journal_mode",
                       "PRAGMA user_version"});
    return r;
}

// The file of `lista`, with the keys `primeiras` first.
template <class R, int... primeiras>
Construcao construcao(std::vector<R> lista, std::vector<std::string> consultas, bool comFlush) {
    const auto registros = std::make_shared<const std::vector<R>>(std::move(lista));
    return {std::string(R::descritor.nomeArquivo) + ".db", std::move(consultas),
            [registros](const std::filesystem::path& pasta) {
                constroiPeloSqlite(pasta, *registros, {primeiras...});
            },
            [registros, comFlush](const std::filesystem::path& pasta, std::size_t bytes,
                                  bool codificados) {
                constroiDireto(pasta, *registros, {primeiras...}, bytes, comFlush, codificados);
            }};
}

// EXPA of `n` loads (`cargas`), with the keys that its import builds first.
Construcao deCargas(std::size_t n, Ordem ordem, bool valoresExtremos) {
    return construcao<EXPA, EXPA::CP_NCERT, EXPA::CS_LINHA>(
        cargas(n, ordem, valoresExtremos),
        consultas("EXPA", colunasA,
                  {{"CP_NCERT", "NCERT"},
                   {"CS_CODFOR_CODFUN_DATA", "CODFUN, DATAP1, rowid"},
                   {"CS_LINHA", "LINHA, rowid"}}),
        false);
}

// EXPC of `n` averages (`medias`), with the keys in the order its import builds them.
Construcao deMedias(std::size_t n, Ordem ordem, bool valoresExtremos) {
    return construcao<EXPC, EXPC::CP_CODFOR_CODFUN_TIPO_DATA, EXPC::CS_FOR_FUN, EXPC::CS_LINHA>(
        medias(n, ordem, valoresExtremos),
        consultas("EXPC", colunasC,
                  {{"CP_CODFOR_CODFUN_TIPO_DATA", "CODFUN, TIPO, DATA, rowid"},
                   {"CS_FOR_FUN", "CODFUN, rowid"},
                   {"CS_LINHA", "LINHA, rowid"}}),
        true);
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

TEST(ConstrucaoDireta, ReadsAsTheFileSqliteBuildsRowByRowAndKeyByKey) {
    struct Caso {
        const char* nome;
        Construcao (*constroi)(std::size_t n, Ordem ordem, bool valoresExtremos);
        std::size_t registros;
        Ordem ordem;
        bool valoresExtremos;
        std::size_t bytesPorPagina;  // 0: whole pages
        int niveisMinimos;           // of every tree
    };
    const Caso casos[] = {
        {"vazio", deCargas, 0, Ordem::EmOrdem, false, 0, 1},
        {"uma carga", deCargas, 1, Ordem::EmOrdem, false, 0, 1},
        {"poucas folhas", deCargas, 230, Ordem::Embaralhada, false, 0, 1},
        {"duas camadas", deCargas, 30000, Ordem::Embaralhada, false, 0, 2},
        {"chave ordenada em partes", deCargas, 70000, Ordem::Embaralhada, false, 0, 2},
        {"chaves de 64 bits ou mais", deCargas, 5000, Ordem::Embaralhada, true, 0, 2},
        {"três camadas ou mais", deCargas, 6000, Ordem::Embaralhada, false, 600, 3},
        {"certificados em ordem até o último", deCargas, 20000, Ordem::UltimaFora, false, 0, 2},
        {"páginas mínimas", deCargas, 3000, Ordem::EmOrdem, true, 120, 3},
        {"médias vazias", deMedias, 0, Ordem::EmOrdem, false, 0, 1},
        {"médias em ordem", deMedias, 20000, Ordem::EmOrdem, false, 0, 2},
        {"médias fora de ordem", deMedias, 20000, Ordem::Embaralhada, false, 0, 2},
        {"médias com tipos e números extremos", deMedias, 4000, Ordem::Embaralhada, true, 500, 3},
        {"médias extremas em ordem", deMedias, 4000, Ordem::EmOrdem, true, 0, 2},
        {"médias em ordem até a última", deMedias, 20000, Ordem::UltimaFora, false, 0, 2},
        {"médias extremas em ordem até a última", deMedias, 4000, Ordem::UltimaFora, true, 500, 3},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Construcao construcao =
            caso.constroi(caso.registros, caso.ordem, caso.valoresExtremos);
        apoio::PastaTemporaria peloSqlite, direto;
        construcao.peloSqlite(peloSqlite.caminho());
        // Several fills of the pages, so that some of them end exactly full.
        std::vector<std::size_t> preenchimentos{caso.bytesPorPagina};
        while (caso.bytesPorPagina && preenchimentos.size() < 10)
            preenchimentos.push_back(preenchimentos.back() + 9);
        for (const std::size_t bytes : preenchimentos)
            for (const bool codificados : {false, true}) {
                SCOPED_TRACE(bytes);
                SCOPED_TRACE(codificados ? "lotes codificados antes" : "registros");
                construcao.direto(direto.caminho(), bytes, codificados);
                const std::filesystem::path arquivo = direto / construcao.arquivo;
                EXPECT_EQ(linhasDaConsulta(arquivo, "PRAGMA integrity_check"),
                          std::vector<std::string>{"3:ok|"});
                for (const std::string& consulta : construcao.consultas) {
                    SCOPED_TRACE(consulta);
                    EXPECT_EQ(linhasDaConsulta(arquivo, consulta),
                              linhasDaConsulta(peloSqlite / construcao.arquivo, consulta));
                }
                for (const std::string& raiz :
                     linhasDaConsulta(arquivo, "SELECT rootpage FROM sqlite_master")) {
                    SCOPED_TRACE(raiz);
                    EXPECT_GE(
                        niveis(arquivo, static_cast<std::uint32_t>(std::stoul(raiz.substr(2)))),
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
        Ordem ordem;
        std::size_t repetida;  // the load given the certificate of the one before it
    };
    const Caso casos[] = {
        {"em ordem, numa parte", 70000, Ordem::EmOrdem, 100},
        {"em ordem, no começo da segunda parte", 70000, Ordem::EmOrdem, 17500},
        {"em ordem, no começo da última parte", 70000, Ordem::EmOrdem, 52500},
        {"em ordem, na última carga", 70000, Ordem::EmOrdem, 69999},
        {"fora de ordem", 70000, Ordem::Embaralhada, 35000},
        {"poucas, fora de ordem", 300, Ordem::Embaralhada, 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::vector<EXPA> lista = cargas(caso.cargas, caso.ordem, false);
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
