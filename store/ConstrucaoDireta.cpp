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

constexpr std::uint32_t sinal = 0x80000000u;

// A key's component as the build keeps it, and back.
std::uint32_t semSinal(std::int32_t v) {
    return static_cast<std::uint32_t>(v) ^ sinal;
}
std::int32_t comSinal(std::uint32_t u) {
    return static_cast<std::int32_t>(u ^ sinal);
}

std::uint64_t mascara(int bits) {
    return bits == 0 ? 0 : ~std::uint64_t{0} >> (64 - bits);
}

// An entry of a key: its components as ValoresDaChave keeps them, and its rowid.
struct Entrada {
    std::uint64_t chave;
    std::uint32_t rowid;
};

// The least number of entries a part of a key has, when it is built in parts side by side: the
// trees of fewer entries are built faster than the threads are started.
constexpr std::size_t entradasPorParte = 8192;

std::size_t partesPara(std::size_t entradas) {
    return std::clamp<std::size_t>(entradas / entradasPorParte, 1, maisPartes);
}

// The entries of a key from `inicio`, `n` of them, `entrada(i)` the i-th in SQLite's order.
template <typename DaEntrada>
struct Trecho {
    const DaEntrada& entrada;
    std::size_t inicio;
    std::size_t n;
    Entrada proxima() { return entrada(inicio++); }
};

// Gives `arvore` a key's entries cut in `partes` parts that follow each other in SQLite's order,
// `daParte(j)` the j-th (its number of entries `n`, and `proxima()`), the first one not empty:
// the first part built on this thread and each other one on a thread of its own, then joined in
// order; a tree of the same entries, though not of the same pages, as one built in one pass.
// False when a write failed, or when a unique key met a value twice (*repetida then).
template <typename DaParte>
bool constroiEmPartes(direto::Arvore& arvore, std::size_t partes, bool dois, bool unica,
                      const DaParte& daParte, bool* repetida) {
    auto valores = [dois](const Entrada& e, std::int64_t* v) -> std::size_t {
        std::size_t k = 0;
        if (dois) v[k++] = comSinal(static_cast<std::uint32_t>(e.chave >> 32));
        v[k++] = comSinal(static_cast<std::uint32_t>(e.chave));
        v[k++] = e.rowid;
        return k;
    };
    struct Feita {
        bool inteira = true;
        bool repetiu = false;
        std::size_t n = 0;
        Entrada primeira{};  // which a part leaves to the join
        std::uint64_t ultima = 0;
    };
    std::array<Feita, maisPartes> feitas;
    auto constroi = [&](direto::Arvore& a, std::size_t j) {
        auto parte = daParte(j);
        Feita& f = feitas[j];
        f.n = parte.n;
        std::int64_t v[3];
        for (std::size_t i = 0; i < f.n; ++i) {
            const Entrada e = parte.proxima();
            if (i == 0) {
                f.primeira = e;
            } else if (unica && e.chave == f.ultima) {
                f.repetiu = true;
                f.inteira = false;
                return;
            }
            f.ultima = e.chave;
            if ((i > 0 || j == 0) && !a.adicionaEntrada(v, valores(e, v))) {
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
    std::uint64_t ultima = feitas[0].ultima;
    for (std::size_t j = 1; j < partes; ++j) {
        const Feita& f = feitas[j];
        if (f.n == 0) continue;
        if (unica && f.primeira.chave == ultima) {
            *repetida = true;
            return false;
        }
        std::int64_t v[3];
        if (!arvore.junta(arvores[j - 1], v, valores(f.primeira, v))) return false;
        ultima = f.ultima;
    }
    return true;
}

// Gives `arvore` the entries of one key in SQLite's order: its components' values (numbers),
// then the rowid. `valores` holds them by rowid (from 1), and is let go or reused once they are
// sorted. False when a write failed, or when a unique key met a value twice (*repetida then).
bool daEntradas(direto::Arvore& arvore, direto::ValoresDaChave& valores, std::uint32_t linhas,
                bool unica, bool* repetida) {
    const bool dois = !valores.dois.empty();
    auto palavra = [&](std::uint32_t r) -> std::uint64_t {
        return dois ? valores.dois[r] : valores.um[r];
    };
    // Parts of equal numbers of entries, `entrada(i)` the i-th.
    auto emPartes = [&](const auto& entrada) {
        const std::size_t partes = partesPara(linhas);
        return constroiEmPartes(
            arvore, partes, dois, unica,
            [&](std::size_t j) {
                const std::size_t inicio = std::size_t{linhas} * j / partes;
                return Trecho<std::decay_t<decltype(entrada)>>{
                    entrada, inicio, std::size_t{linhas} * (j + 1) / partes - inicio};
            },
            repetida);
    };

    // A key whose values come in the order of adding (lines, a mill's certificates) is read as
    // it stands.
    bool ordenada = true;
    for (std::uint32_t r = 1; r < linhas && ordenada; ++r)
        ordenada = palavra(r - 1) <= palavra(r);
    if (ordenada) {
        return emPartes([&](std::size_t i) {
            const auto r = static_cast<std::uint32_t>(i);
            return Entrada{palavra(r), r + 1};
        });
    }

    // Otherwise each entry is packed in 64 bits when it fits (each component less its least
    // value, then the rowid), which sorts as the key does, in the place of a key of two
    // components; else the rowids are sorted by the key.
    std::uint32_t minimo[2] = {~0u, ~0u}, maximo[2] = {0, 0};  // the first component, the last
    for (std::uint32_t r = 0; r < linhas; ++r) {
        const std::uint64_t w = palavra(r);
        for (int j = 0; j < 2; ++j) {
            const auto v = static_cast<std::uint32_t>(j == 0 ? w >> 32 : w);
            minimo[j] = std::min(minimo[j], v);
            maximo[j] = std::max(maximo[j], v);
        }
    }
    const int bitsDoRowid = bitsPara(linhas);
    const int bitsDoPrimeiro = dois ? bitsPara(maximo[0] - minimo[0]) : 0;
    const int bitsDoUltimo = bitsPara(maximo[1] - minimo[1]);
    if (bitsDoPrimeiro + bitsDoUltimo + bitsDoRowid > 64) {
        std::vector<std::uint32_t> ordem(linhas);
        std::iota(ordem.begin(), ordem.end(), 0u);
        std::sort(ordem.begin(), ordem.end(), [&](std::uint32_t a, std::uint32_t b) {
            return palavra(a) < palavra(b) || (palavra(a) == palavra(b) && a < b);
        });
        return emPartes([&](std::size_t i) { return Entrada{palavra(ordem[i]), ordem[i] + 1}; });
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
    auto desempacota = [&](std::uint64_t u) {
        const auto rowid = static_cast<std::uint32_t>(u & mascara(bitsDoRowid));
        u >>= bitsDoRowid;
        const std::uint64_t ultimo = minimo[1] + (u & mascara(bitsDoUltimo));
        const std::uint64_t primeiro = dois ? minimo[0] + (u >> bitsDoUltimo) : 0;
        return Entrada{primeiro << 32 | ultimo, rowid};
    };
    // The parts of the build split the packed entries by value, at about the same place of
    // each quarter; each part merges the quarters' entries between its bounds as it reads them.
    // The packed entries are all different: the least one of all starts the first part.
    const std::size_t partes = partesPara(linhas);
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
            return entrada(u);
        }
    };
    return constroiEmPartes(
        arvore, partes, dois, unica,
        [&](std::size_t j) {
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
        },
        repetida);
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
    d->valores.assign(esquema_.colunas.size(), 0);
    for (const Chave& c : chaves) {
        std::vector<std::size_t> campos;
        for (std::string_view componente : c.componentes) {
            std::size_t campo = 0;
            while (esquema_.colunas[campo].nome != componente)
                ++campo;
            assert(esquema_.colunas[campo].inteiro32);
            campos.push_back(campo);
        }
        assert(campos.size() == 1 || campos.size() == 2);
        direto::ValoresDaChave valores;
        if (campos.size() == 1) {
            valores.um.reserve(registrosPrevistos);
        } else {
            valores.dois.reserve(registrosPrevistos);
        }
        d->chaves.push_back(std::move(valores));
        d->campos.push_back(std::move(campos));
    }
    direto_ = std::move(d);
    substitutoFalhou_ = false;
    return ok();
}

int ArquivoDadosBase::anexaDireto(std::size_t n, const CodificaRegistro& codifica,
                                  std::size_t* gravados) {
    *gravados = 0;
    if (!direto_) return registraStatus(&status_, erro::ArquivoNaoAberto, std::string(nome()));
    if (substitutoFalhou_)
        return registraStatus(&status_, erro::ErroDeEntradaSaida, std::string(nome()));
    ConstrucaoDireta& d = *direto_;
    for (; *gravados < n; ++*gravados) {
        d.registro.limpa();
        codifica(*gravados, d.registro, d.valores.data());
        // The records of the data files are short and of fixed width: none needs overflow pages.
        assert(d.registro.tamanho() <= d.tabela->maiorRegistro());
        if (!d.tabela->adicionaLinha(++d.linhas, d.registro))
            return falhaDeEscrita(d.arquivo->erro(), "incluindo");
        for (std::size_t k = 0; k < d.campos.size(); ++k) {
            const std::vector<std::size_t>& campos = d.campos[k];
            const std::uint32_t ultimo = semSinal(d.valores[campos.back()]);
            if (campos.size() == 1) {
                d.chaves[k].um.push_back(ultimo);
            } else {
                d.chaves[k].dois.push_back(std::uint64_t{semSinal(d.valores[campos[0]])} << 32 |
                                           ultimo);
            }
        }
    }
    return ok();
}

int ArquivoDadosBase::fechaDireto() {
    std::unique_ptr<ConstrucaoDireta> d = std::move(direto_);
    bool inteiro = !substitutoFalhou_;
    if (inteiro) {
        const std::vector<Chave>& chaves = *esquema_.chaves;
        std::vector<char> repetidas(chaves.size(), 0);
        std::vector<std::thread> trabalhos;
        for (std::size_t k = 0; k < chaves.size(); ++k) {
            trabalhos.emplace_back([&, k] {
                direto::Arvore arvore(*d->arquivo, direto::Arvore::Tipo::Indice,
                                      d->raizesDasChaves[k], d->utilizavel, d->limite, d->formato4);
                bool repetida = false;
                if (daEntradas(arvore, d->chaves[k], d->linhas, chaves[k].unica, &repetida))
                    arvore.conclui();
                repetidas[k] = repetida;
            });
        }
        d->tabela->conclui();
        for (std::thread& t : trabalhos)
            t.join();
        if (std::find(repetidas.begin(), repetidas.end(), 1) != repetidas.end()) {
            registraStatus(&status_, erro::ChaveDuplicada);
            inteiro = false;
        }
    }
    if (inteiro) {
        // The header tells the pages written, and a change that readers of an earlier content
        // under this name see as one.
        std::uint8_t cabecalho[tamanhoDoCabecalho];
        if (::pread(d->fd, cabecalho, sizeof cabecalho, 0) !=
            static_cast<ssize_t>(sizeof cabecalho)) {
            falhaDoSistema(errno, "gravando lote");
            inteiro = false;
        } else {
            const std::uint32_t mudancas = le32(cabecalho + contadorDeMudancas) + 1;
            grava32(cabecalho + contadorDeMudancas, mudancas);
            grava32(cabecalho + versaoValidaPara, mudancas);
            grava32(cabecalho + paginasDoArquivo, d->arquivo->paginas());
            d->arquivo->escreve(0, cabecalho, sizeof cabecalho);
        }
    }
    if (inteiro && d->arquivo->erro()) {
        falhaDeEscrita(d->arquivo->erro(), "gravando lote");
        inteiro = false;
    }
    d.reset();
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
