// A data file built apart straight in SQLite's file format: SQLite makes the empty file, its
// table's leaves are written as the records come, and its keys are sorted and written when it
// closes, each on a thread of its own and a large one in parts on more; then SQLite switches its
// journal mode and it goes in place.
#include "store/ConstrucaoDireta.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <thread>

#include "store/ComandosDoArquivo.h"

namespace store {

using detalhe::nomeIndice;
using direto::grava32;
using direto::le32;

ArquivoDadosBase::ConstrucaoDireta::~ConstrucaoDireta() {
    if (fd >= 0) ::close(fd);
}

namespace {

// The database header's fields that the build reads or updates.
constexpr std::size_t tamanhoDoCabecalho = 100;
constexpr std::size_t tamanhoDaPagina = 16;
constexpr std::size_t reservadosPorPagina = 20;
constexpr std::size_t contadorDeMudancas = 24;
constexpr std::size_t paginasDoArquivo = 28;
constexpr std::size_t formatoDoEsquema = 44;
constexpr std::size_t maiorRaizAutoVacuum = 52;
constexpr std::size_t versaoValidaPara = 92;

// The most parts a key's sort or build is cut in, each on a thread of its own.
constexpr std::size_t maisPartes = 4;

// Sorts `chaves` a quarter on each of four threads, when there are many (a large key's sort was
// the longest part of closing the file); the quarters' bounds, from 0 to chaves.size(), which the
// build merges as it reads them.
std::vector<std::size_t> ordenaEmQuartos(std::vector<std::uint64_t>& chaves) {
    const std::size_t quartos = chaves.size() < (std::size_t{1} << 16) ? 1 : maisPartes;
    std::vector<std::size_t> limite(quartos + 1);
    for (std::size_t i = 0; i <= quartos; ++i)
        limite[i] = chaves.size() * i / quartos;
    auto ordena = [&](std::size_t i) {
        std::sort(chaves.begin() + static_cast<std::ptrdiff_t>(limite[i]),
                  chaves.begin() + static_cast<std::ptrdiff_t>(limite[i + 1]));
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < quartos; ++i)
        threads.emplace_back(ordena, i);
    ordena(0);
    for (std::thread& t : threads)
        t.join();
    return limite;
}

int bitsPara(std::uint64_t v) {
    int n = 0;
    for (; v; v >>= 1)
        ++n;
    return n;
}

std::uint64_t mascara(int bits) {
    return bits == 0 ? 0 : ~std::uint64_t{0} >> (64 - bits);
}

// Keeps `chave` (valores.largura bytes) at its width.
void guardaNaLargura(direto::ValoresDaChave& valores, const std::uint8_t* chave) {
    if (valores.largura > 8) {
        valores.largos.insert(valores.largos.end(), chave, chave + valores.largura);
        return;
    }
    std::uint64_t palavra = 0;
    for (std::size_t b = 0; b < valores.largura; ++b)
        palavra = palavra << 8 | chave[b];
    if (valores.largura > 4) {
        valores.dois.push_back(palavra);
    } else {
        valores.um.push_back(static_cast<std::uint32_t>(palavra));
    }
}

// An entry of a key: its components' bytes as ValoresDaChave keeps them (valid until the next
// entry is read), and its rowid.
struct Entrada {
    const std::uint8_t* chave;
    std::uint32_t rowid;
};

// Reads back the values of a key kept in order from `p`, as `acrescenta` kept them: the count of
// the bytes each shares with the one before, then the others.
struct EmOrdem {
    const std::uint8_t* p = nullptr;
    std::vector<std::uint8_t> chave;  // the value read last, zeros before the first
    std::uint32_t rowid = 0;          // its rowid
    std::size_t n = 0;                // the entries it gives, as a part of a build
    Entrada proxima() {
        const std::size_t comuns = *p++;
        const std::size_t resto = chave.size() - comuns;
        std::memcpy(chave.data() + comuns, p, resto);
        p += resto;
        return {chave.data(), ++rowid};
    }
};

// Calls `f` with each value of a key kept in order, in the order added, while it gives true.
template <class F>
bool percorreEmOrdem(const direto::ValoresDaChave& valores, F f) {
    EmOrdem leitor{valores.emOrdem.data(), std::vector<std::uint8_t>(valores.largura)};
    const std::uint8_t* fim = valores.emOrdem.data() + valores.emOrdem.size();
    while (leitor.p != fim)
        if (!f(leitor.proxima().chave)) return false;
    return true;
}

// Keeps the value for the key `valores` of the record whose values for the keys are `p`.
void acrescenta(direto::ValoresDaChave& valores, const std::uint8_t* p) {
    std::uint8_t* chave = valores.atual.data();
    for (const direto::ComponenteDaChave& c : valores.componentes) {
        std::memcpy(chave, p + c.inicio, c.bytes);
        chave += c.bytes;
    }
    chave = valores.atual.data();
    if (valores.ordenada) {
        // `ultimo` starts as zeros, above no value, as its reading back (percorreEmOrdem) does.
        const auto comuns = static_cast<std::size_t>(
            std::mismatch(chave, chave + valores.largura, valores.ultimo.begin()).first - chave);
        if (comuns == valores.largura || chave[comuns] > valores.ultimo[comuns]) {
            valores.emOrdem.push_back(static_cast<std::uint8_t>(comuns));
            valores.emOrdem.insert(valores.emOrdem.end(), chave + comuns, chave + valores.largura);
            std::copy(chave + comuns, chave + valores.largura, valores.ultimo.begin() + comuns);
            return;
        }
        // The first out of order: the values before it go to their width.
        if (valores.largura > 8) {
            valores.largos.reserve(valores.previstos * valores.largura);
        } else if (valores.largura > 4) {
            valores.dois.reserve(valores.previstos);
        } else {
            valores.um.reserve(valores.previstos);
        }
        percorreEmOrdem(valores, [&](const std::uint8_t* anterior) {
            guardaNaLargura(valores, anterior);
            return true;
        });
        valores.ordenada = false;
        valores.emOrdem = {};
        valores.ultimo = {};
    }
    guardaNaLargura(valores, chave);
}

// Writes a key's entries in its tree: as cells of integers in place when every component is a
// number, else as records, whose texts go as blobs.
class Escritor {
  public:
    Escritor(const std::vector<direto::ComponenteDaChave>& componentes, bool formato4)
        : componentes_(componentes),
          registro_(formato4),
          inteiros_(std::none_of(componentes.begin(), componentes.end(),
                                 [](const direto::ComponenteDaChave& c) { return c.texto; })) {
        assert(componentes.size() < direto::Arvore::maisInteiros);
    }

    bool adiciona(direto::Arvore& arvore, const Entrada& e) {
        if (!inteiros_) return arvore.adicionaEntrada(registro(e));
        std::int64_t v[direto::Arvore::maisInteiros];
        std::size_t n = 0;
        const std::uint8_t* chave = e.chave;
        for (const direto::ComponenteDaChave& c : componentes_) {
            v[n++] = direto::valorDaChave(chave);
            chave += c.bytes;
        }
        v[n++] = e.rowid;
        return arvore.adicionaEntrada(v, n);
    }

    const direto::Registro& registro(const Entrada& e) {
        registro_.limpa();
        const std::uint8_t* chave = e.chave;
        for (const direto::ComponenteDaChave& c : componentes_) {
            if (c.texto) {
                registro_.blob(chave, c.bytes);
            } else {
                registro_.inteiro(direto::valorDaChave(chave));
            }
            chave += c.bytes;
        }
        registro_.inteiro(e.rowid);
        return registro_;
    }

  private:
    const std::vector<direto::ComponenteDaChave>& componentes_;
    direto::Registro registro_;
    bool inteiros_;
};

// The least number of entries a part of a key has, when it is built in parts side by side: the
// trees of fewer entries are built faster than the threads are started.
constexpr std::size_t entradasPorParte = 8192;

std::size_t partesPara(std::size_t entradas) {
    return std::clamp<std::size_t>(entradas / entradasPorParte, 1, maisPartes);
}

// The entries of a key from `inicio`, `n` of them, `entrada(i, bytes)` the i-th in SQLite's
// order, whose components it writes at `bytes` (8 of them) when they are not kept as bytes.
template <typename DaEntrada>
struct Trecho {
    const DaEntrada& entrada;
    std::size_t inicio;
    std::size_t n;
    std::uint8_t bytes[8] = {};
    Entrada proxima() { return entrada(inicio++, bytes); }
};

// Gives `arvore` the entries of the key `valores` cut in `partes` parts that follow each other in
// SQLite's order, `daParte(j)` the j-th (its number of entries `n`, and `proxima()`), the first
// one not empty: the first part built on this thread and each other one on a thread of its own,
// then joined in order; a tree of the same entries, though not of the same pages, as one built in
// one pass. False when a write failed, or when a unique key met a value twice (*repetida then).
template <typename DaParte>
bool constroiEmPartes(direto::Arvore& arvore, std::size_t partes,
                      const direto::ValoresDaChave& valores, bool formato4, bool unica,
                      const DaParte& daParte, bool* repetida) {
    const std::size_t largura = valores.largura;
    struct Feita {
        bool inteira = true;
        bool repetiu = false;
        std::size_t n = 0;
        std::vector<std::uint8_t> primeira;  // which a part leaves to the join
        std::uint32_t rowidDaPrimeira = 0;
        std::vector<std::uint8_t> ultima;  // of a unique key
    };
    std::array<Feita, maisPartes> feitas;
    auto constroi = [&](direto::Arvore& a, std::size_t j) {
        auto parte = daParte(j);
        Feita& f = feitas[j];
        f.n = parte.n;
        Escritor escritor(valores.componentes, formato4);
        for (std::size_t i = 0; i < f.n; ++i) {
            const Entrada e = parte.proxima();
            if (i == 0) {
                f.primeira.assign(e.chave, e.chave + largura);
                f.rowidDaPrimeira = e.rowid;
            } else if (unica && std::memcmp(e.chave, f.ultima.data(), largura) == 0) {
                f.repetiu = true;
                f.inteira = false;
                return;
            }
            if (unica) f.ultima.assign(e.chave, e.chave + largura);
            if ((i > 0 || j == 0) && !escritor.adiciona(a, e)) {
                f.inteira = false;
                return;
            }
        }
    };
    std::vector<direto::Arvore> arvores;
    arvores.reserve(partes);
    std::vector<std::thread> threads;
    for (std::size_t j = 1; j < partes; ++j) {
        arvores.push_back(arvore.parte());
        threads.emplace_back([&, j] { constroi(arvores[j - 1], j); });
    }
    constroi(arvore, 0);
    for (std::thread& t : threads)
        t.join();
    for (std::size_t j = 0; j < partes; ++j) {
        if (!feitas[j].inteira) {
            *repetida = feitas[j].repetiu;
            return false;
        }
    }
    const std::vector<std::uint8_t>* ultima = &feitas[0].ultima;
    Escritor escritor(valores.componentes, formato4);
    for (std::size_t j = 1; j < partes; ++j) {
        const Feita& f = feitas[j];
        if (f.n == 0) continue;
        if (unica && f.primeira == *ultima) {
            *repetida = true;
            return false;
        }
        if (!arvore.junta(arvores[j - 1],
                          escritor.registro(Entrada{f.primeira.data(), f.rowidDaPrimeira})))
            return false;
        ultima = &f.ultima;
    }
    return true;
}

// Gives `arvore` the entries of one key in SQLite's order: its components' values (numbers and
// texts, the latter as blobs), then the rowid. `valores` holds them by rowid (from 1), and is let
// go or reused once they are sorted. False when a write failed, or when a unique key met a value
// twice (*repetida then).
bool daEntradas(direto::Arvore& arvore, direto::ValoresDaChave& valores, std::uint32_t linhas,
                bool unica, bool formato4, bool* repetida) {
    const std::size_t largura = valores.largura;
    const bool largos = largura > 8;
    const bool dois = largura > 4;
    auto palavra = [&](std::uint32_t r) -> std::uint64_t {
        return dois ? valores.dois[r] : valores.um[r];
    };
    auto bytesDe = [&](std::uint32_t r) {
        return valores.largos.data() + std::size_t{r} * largura;
    };
    auto menor = [&](std::uint32_t a, std::uint32_t b) {
        return largos ? std::memcmp(bytesDe(a), bytesDe(b), largura) < 0 : palavra(a) < palavra(b);
    };
    // The entry of a key kept as the number `w`, its components written at `bytes`.
    auto daPalavra = [largura](std::uint64_t w, std::uint32_t rowid, std::uint8_t* bytes) {
        for (int b = 0; b < 8; ++b)
            bytes[b] = static_cast<std::uint8_t>(w >> (56 - 8 * b));
        return Entrada{bytes + 8 - largura, rowid};
    };
    const std::size_t partes = partesPara(linhas);
    auto emPartes = [&](const auto& daParte) {
        return constroiEmPartes(arvore, partes, valores, formato4, unica, daParte, repetida);
    };

    // A key whose values came in the order of adding (lines, a mill's certificates, the averages
    // of a fund) is read as it stands: each part from the value before its first, which one
    // reading up to the last part's start finds.
    if (valores.ordenada) {
        std::array<EmOrdem, maisPartes> inicios;
        EmOrdem leitor{valores.emOrdem.data(), std::vector<std::uint8_t>(largura)};
        for (std::size_t j = 0; j < partes; ++j) {
            const std::size_t inicio = std::size_t{linhas} * j / partes;
            while (leitor.rowid < inicio)
                leitor.proxima();
            inicios[j] = leitor;
            inicios[j].n = std::size_t{linhas} * (j + 1) / partes - inicio;
        }
        return emPartes([&](std::size_t j) { return inicios[j]; });
    }

    // Otherwise each entry of a key kept as a number is packed in 64 bits when it fits (each
    // half of the number less its least value, then the rowid), which sorts as the key does, in
    // the place of a key of 8 bytes; else the rowids are sorted by the key.
    std::uint32_t minimo[2] = {~0u, ~0u}, maximo[2] = {0, 0};  // the high half, the low one
    if (!largos) {
        for (std::uint32_t r = 0; r < linhas; ++r) {
            const std::uint64_t w = palavra(r);
            for (int j = 0; j < 2; ++j) {
                const auto v = static_cast<std::uint32_t>(j == 0 ? w >> 32 : w);
                minimo[j] = std::min(minimo[j], v);
                maximo[j] = std::max(maximo[j], v);
            }
        }
    }
    const int bitsDoRowid = bitsPara(linhas);
    const int bitsDoPrimeiro = dois ? bitsPara(maximo[0] - minimo[0]) : 0;
    const int bitsDoUltimo = bitsPara(maximo[1] - minimo[1]);
    // Parts of equal numbers of entries, `entrada(i, bytes)` the i-th.
    auto emTrechos = [&](const auto& entrada) {
        return emPartes([&](std::size_t j) {
            const std::size_t inicio = std::size_t{linhas} * j / partes;
            return Trecho<std::decay_t<decltype(entrada)>>{
                entrada, inicio, std::size_t{linhas} * (j + 1) / partes - inicio};
        });
    };
    if (largos || bitsDoPrimeiro + bitsDoUltimo + bitsDoRowid > 64) {
        std::vector<std::uint32_t> ordem(linhas);
        std::iota(ordem.begin(), ordem.end(), 0u);
        std::sort(ordem.begin(), ordem.end(), [&](std::uint32_t a, std::uint32_t b) {
            return menor(a, b) || (!menor(b, a) && a < b);
        });
        return emTrechos([&](std::size_t i, std::uint8_t* bytes) {
            const std::uint32_t r = ordem[i];
            return largos ? Entrada{bytesDe(r), r + 1} : daPalavra(palavra(r), r + 1, bytes);
        });
    }
    std::vector<std::uint64_t> juntas;
    std::vector<std::uint64_t>& chaves = dois ? valores.dois : juntas;
    chaves.resize(linhas);
    for (std::uint32_t r = 0; r < linhas; ++r) {
        const std::uint64_t w = palavra(r);
        std::uint64_t u =
            std::uint64_t{static_cast<std::uint32_t>(w) - minimo[1]} << bitsDoRowid | (r + 1);
        if (bitsDoPrimeiro) u |= ((w >> 32) - minimo[0]) << (bitsDoUltimo + bitsDoRowid);
        chaves[r] = u;
    }
    valores.um = {};
    const std::vector<std::size_t> quartos = ordenaEmQuartos(chaves);
    auto desempacota = [&](std::uint64_t u, std::uint8_t* bytes) {
        const auto rowid = static_cast<std::uint32_t>(u & mascara(bitsDoRowid));
        u >>= bitsDoRowid;
        const std::uint64_t ultimo = minimo[1] + (u & mascara(bitsDoUltimo));
        const std::uint64_t primeiro = dois ? minimo[0] + (u >> bitsDoUltimo) : 0;
        return daPalavra(primeiro << 32 | ultimo, rowid, bytes);
    };
    // The parts of the build split the packed entries by value, at about the same place of
    // each quarter; each part merges the quarters' entries between its bounds as it reads them.
    // The packed entries are all different: the least one of all starts the first part.
    std::array<std::uint64_t, maisPartes + 1> corte{};
    corte[0] = chaves[0];
    for (std::size_t q = 0; q + 1 < quartos.size(); ++q)
        corte[0] = std::min(corte[0], chaves[quartos[q]]);
    for (std::size_t j = 1; j < partes; ++j) {
        std::array<std::uint64_t, maisPartes> candidatos{};
        const std::size_t k = quartos.size() - 1;
        for (std::size_t q = 0; q < k; ++q)
            candidatos[q] = chaves[quartos[q] + (quartos[q + 1] - quartos[q]) * j / partes];
        std::sort(candidatos.begin(), candidatos.begin() + static_cast<std::ptrdiff_t>(k));
        corte[j] = std::max(candidatos[k / 2], j == 1 ? corte[0] + 1 : corte[j - 1]);
    }
    // The least of the quarters' next entries, chosen without branches that the order of the
    // values would decide; a quarter read to its end stands last, after every entry of another.
    struct Intercalacao {
        const std::vector<std::uint64_t>& chaves;
        const decltype(desempacota)& entrada;
        std::size_t k;
        std::array<std::size_t, maisPartes> em{}, fim{};
        std::array<std::uint64_t, maisPartes> proximas{};
        std::array<bool, maisPartes> lidos{};
        std::size_t n = 0;
        std::uint8_t bytes[8] = {};
        void avanca(std::size_t q) {
            lidos[q] = em[q] == fim[q];
            proximas[q] = lidos[q] ? ~std::uint64_t{0} : chaves[em[q]];
        }
        Entrada proxima() {
            std::size_t menor = 0;
            for (std::size_t q = 1; q < k; ++q) {
                // Bitwise, so that both sides are computed and no branch is taken.
                const bool antes = (proximas[q] < proximas[menor]) |
                                   ((proximas[q] == proximas[menor]) & lidos[menor]);
                menor = antes ? q : menor;
            }
            const std::uint64_t u = proximas[menor];
            ++em[menor];
            avanca(menor);
            return entrada(u, bytes);
        }
    };
    return emPartes([&](std::size_t j) {
        Intercalacao parte{chaves, desempacota, quartos.size() - 1};
        for (std::size_t q = 0; q < parte.k; ++q) {
            const auto inicio = chaves.begin() + static_cast<std::ptrdiff_t>(quartos[q]);
            const auto fim = chaves.begin() + static_cast<std::ptrdiff_t>(quartos[q + 1]);
            auto limite = [&](std::size_t c) {
                return c < partes ? std::lower_bound(inicio, fim, corte[c]) : fim;
            };
            parte.em[q] = static_cast<std::size_t>(limite(j) - chaves.begin());
            parte.fim[q] = static_cast<std::size_t>(limite(j + 1) - chaves.begin());
            parte.n += parte.fim[q] - parte.em[q];
            parte.avanca(q);
        }
        return parte;
    });
}

}  // namespace

int ArquivoDadosBase::falhaDeEscrita(int numero, const char* onde) {
    substitutoFalhou_ = true;
    const int rc = codigoDeEscritaRecusada(numero);
    const Conexao nenhuma;
    return registraStatus(&status_, codigoDoSqlite(nenhuma, rc),
                          detalheDoSqlite(nenhuma, rc, onde));
}

int ArquivoDadosBase::criaDireto(std::initializer_list<int> primeiras,
                                 std::size_t registrosPrevistos, std::size_t bytesPorPagina) {
    Conexao db;
    if (abreSubstituto(&db, primeiras) != erro::Nenhum) return status_.codigo;
    indicesRemovidos_ = false;
    auto d = std::make_unique<ConstrucaoDireta>();
    const std::vector<Chave>& chaves = *esquema_.chaves;
    // The roots SQLite gave the table and each key.
    std::uint32_t raizDaTabela = 0;
    d->raizesDasChaves.assign(chaves.size(), 0);
    int rc = constroiIndices(db);
    if (rc == sqlite::Ok) {
        Comando c(db, "SELECT name, rootpage FROM sqlite_master");
        while ((rc = c.passo()) == sqlite::Linha) {
            const std::string nomeNoEsquema(c.texto(0));
            const auto raiz = static_cast<std::uint32_t>(c.inteiro64(1));
            if (nomeNoEsquema == esquema_.descritor->prefixo) raizDaTabela = raiz;
            for (std::size_t k = 0; k < chaves.size(); ++k)
                if (citado(nomeNoEsquema) == nomeIndice(esquema_, chaves[k]))
                    d->raizesDasChaves[k] = raiz;
        }
        if (rc == sqlite::Fim) rc = sqlite::Ok;
    }
    if (rc != sqlite::Ok) {
        const int codigo =
            registraStatus(&status_, codigoDoSqlite(db, rc), detalheDoSqlite(db, rc, "criando"));
        db.fecha();
        descartaSubstituto();
        return codigo;
    }
    db.fecha();

    d->fd = ::open(caminhoSubstituto().c_str(), O_RDWR | O_CLOEXEC);
    std::uint8_t cabecalho[tamanhoDoCabecalho];
    if (d->fd < 0 ||
        ::pread(d->fd, cabecalho, sizeof cabecalho, 0) != static_cast<ssize_t>(sizeof cabecalho)) {
        const int codigo = falhaDoSistema(errno, "criando");
        d.reset();
        descartaSubstituto();
        return codigo;
    }
    const std::uint32_t pagina =
        cabecalho[tamanhoDaPagina] == 0 && cabecalho[tamanhoDaPagina + 1] == 1
            ? 65536
            : std::uint32_t{cabecalho[tamanhoDaPagina]} << 8 | cabecalho[tamanhoDaPagina + 1];
    d->utilizavel = pagina - cabecalho[reservadosPorPagina];
    d->limite =
        bytesPorPagina ? std::min<std::size_t>(bytesPorPagina, d->utilizavel) : d->utilizavel;
    d->formato4 = le32(cabecalho + formatoDoEsquema) >= 4;
    // A file of SQLite's defaults, as the creation makes it: no pages of auto-vacuum's map.
    assert(le32(cabecalho + maiorRaizAutoVacuum) == 0 && raizDaTabela > 1);
    d->arquivo = std::make_unique<direto::ArquivoDePaginas>(d->fd, pagina,
                                                            le32(cabecalho + paginasDoArquivo));
    d->tabela =
        std::make_unique<direto::Arvore>(*d->arquivo, direto::Arvore::Tipo::Tabela, raizDaTabela,
                                         d->utilizavel, d->limite, d->formato4);
    d->registro = direto::Registro(d->formato4);
    // Where each column's value stands among a record's values for the keys.
    std::vector<std::size_t> inicios;
    std::size_t bytes = 0;
    for (const Esquema::Coluna& coluna : esquema_.colunas) {
        inicios.push_back(bytes);
        bytes += coluna.bytesNaChave;
    }
    d->valores.assign(bytes, 0);
    for (const Chave& c : chaves) {
        direto::ValoresDaChave valores;
        for (std::string_view componente : c.componentes) {
            std::size_t campo = 0;
            while (esquema_.colunas[campo].nome != componente)
                ++campo;
            const Esquema::Coluna& coluna = esquema_.colunas[campo];
            const bool texto = std::string_view(coluna.tipoSql) == "BLOB";
            assert(coluna.bytesNaChave == 4 || (texto && coluna.bytesNaChave > 0));
            valores.componentes.push_back({inicios[campo], coluna.bytesNaChave, texto});
            valores.largura += coluna.bytesNaChave;
        }
        // At most a byte more than the value a record, when all of them come in order: the
        // memory is taken only as it is filled, and never copied to grow.
        assert(valores.largura < 256);
        valores.previstos = registrosPrevistos;
        valores.emOrdem.reserve(registrosPrevistos * (valores.largura + 1));
        valores.ultimo.assign(valores.largura, 0);
        valores.atual.assign(valores.largura, 0);
        d->chaves.push_back(std::move(valores));
    }
    direto_ = std::move(d);
    substitutoFalhou_ = false;
    return ok();
}

void ArquivoDadosBase::ConstrucaoDireta::guardaChaves(const std::uint8_t* valoresDoRegistro) {
    for (direto::ValoresDaChave& valoresDaChave : chaves)
        acrescenta(valoresDaChave, valoresDoRegistro);
}

ArquivoDadosBase::ConstrucaoDireta* ArquivoDadosBase::construcaoAberta() {
    if (!direto_) {
        registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
        return nullptr;
    }
    if (substitutoFalhou_) {
        registraStatus(&status_, erro::ErroDeEntradaSaida, std::string(nome()));
        return nullptr;
    }
    return direto_.get();
}

RegistrosCodificados ArquivoDadosBase::codificacaoDireta() const {
    RegistrosCodificados registros;
    registros.formato4 = direto_->formato4;
    registros.bytesDaChave = direto_->valores.size();
    return registros;
}

int ArquivoDadosBase::anexaDireto(std::size_t n, const CodificaRegistro& codifica,
                                  std::size_t* gravados) {
    *gravados = 0;
    ConstrucaoDireta* d = construcaoAberta();
    if (!d) return status_.codigo;
    for (; *gravados < n; ++*gravados) {
        d->registro.limpa();
        codifica(*gravados, d->registro, d->valores.data());
        // The records of the data files are short and of fixed width: none needs overflow pages.
        assert(d->registro.tamanho() <= d->tabela->maiorRegistro());
        if (!d->tabela->adicionaLinha(++d->linhas, d->registro))
            return falhaDeEscrita(d->arquivo->erro(), "incluindo");
        d->guardaChaves(d->valores.data());
    }
    return ok();
}

int ArquivoDadosBase::anexaDireto(const RegistrosCodificados& registros, std::size_t n,
                                  std::size_t* gravados) {
    *gravados = 0;
    ConstrucaoDireta* d = construcaoAberta();
    if (!d) return status_.codigo;
    assert(registros.bytesDaChave == d->valores.size() && n <= registros.quantos());
    for (; *gravados < n; ++*gravados) {
        const std::uint32_t inicio = *gravados ? registros.fins[*gravados - 1] : 0;
        if (!d->tabela->adicionaLinha(++d->linhas, registros.bytes.data() + inicio,
                                      registros.fins[*gravados] - inicio))
            return falhaDeEscrita(d->arquivo->erro(), "incluindo");
        d->guardaChaves(registros.chaves.data() + *gravados * registros.bytesDaChave);
    }
    return ok();
}

int ArquivoDadosBase::concluiDireto() {
    ConstrucaoDireta& d = *direto_;
    if (substitutoFalhou_)
        return registraStatus(&status_, erro::ErroDeEntradaSaida, std::string(nome()));
    if (d.concluida) return ok();
    d.concluida = true;
    const std::vector<Chave>& chaves = *esquema_.chaves;
    std::vector<char> repetidas(chaves.size(), 0);
    std::vector<std::thread> trabalhos;
    for (std::size_t k = 0; k < chaves.size(); ++k) {
        trabalhos.emplace_back([&, k] {
            direto::Arvore arvore(*d.arquivo, direto::Arvore::Tipo::Indice, d.raizesDasChaves[k],
                                  d.utilizavel, d.limite, d.formato4);
            bool repetida = false;
            if (daEntradas(arvore, d.chaves[k], d.linhas, chaves[k].unica, d.formato4, &repetida))
                arvore.conclui();
            repetidas[k] = repetida;
        });
    }
    d.tabela->conclui();
    for (std::thread& t : trabalhos)
        t.join();
    d.chaves = {};
    if (std::find(repetidas.begin(), repetidas.end(), 1) != repetidas.end()) {
        substitutoFalhou_ = true;
        return registraStatus(&status_, erro::ChaveDuplicada);
    }
    // The header tells the pages written, and a change that readers of an earlier content under
    // this name see as one.
    std::uint8_t cabecalho[tamanhoDoCabecalho];
    if (::pread(d.fd, cabecalho, sizeof cabecalho, 0) != static_cast<ssize_t>(sizeof cabecalho)) {
        substitutoFalhou_ = true;
        return falhaDoSistema(errno, "gravando lote");
    }
    const std::uint32_t mudancas = le32(cabecalho + contadorDeMudancas) + 1;
    grava32(cabecalho + contadorDeMudancas, mudancas);
    grava32(cabecalho + versaoValidaPara, mudancas);
    grava32(cabecalho + paginasDoArquivo, d.arquivo->paginas());
    d.arquivo->escreve(0, cabecalho, sizeof cabecalho);
    if (d.arquivo->erro()) return falhaDeEscrita(d.arquivo->erro(), "gravando lote");
    return ok();
}

int ArquivoDadosBase::fechaDireto() {
    bool inteiro = !substitutoFalhou_ && concluiDireto() == erro::Nenhum;
    direto_.reset();
    if (inteiro) {
        // In the journal mode of the others, as `fechaSubstituto` leaves a file built apart.
        Conexao db;
        int rc = abreConexao(Acesso::LeituraEscrita, &db, caminhoSubstituto());
        if (rc == sqlite::Ok)
            rc = db.executa("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL");
        if (rc != sqlite::Ok) {
            registraStatus(&status_, codigoDoSqlite(db, rc),
                           detalheDoSqlite(db, rc, "gravando lote"));
            inteiro = false;
        }
    }
    substitutoFalhou_ = false;
    return poeSubstitutoNoLugar(inteiro);
}

}  // namespace store
