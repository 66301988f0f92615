// A data file built apart straight in SQLite's file format: SQLite makes the empty file, its
// table's leaves are written as the records come, and its keys are sorted and written when it
// closes, each on a thread of its own; then SQLite switches its journal mode and it goes in place.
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

// Sorts `chaves` a quarter on each of four threads, then merges the quarters, two merges side by
// side and then one: a large key's sort was the longest part of closing the file.
void ordenaEmPartes(std::vector<std::uint64_t>& chaves) {
    constexpr std::size_t partes = 4;
    if (chaves.size() < (std::size_t{1} << 16)) {
        std::sort(chaves.begin(), chaves.end());
        return;
    }
    std::array<std::vector<std::uint64_t>::iterator, partes + 1> limite;
    for (std::size_t i = 0; i <= partes; ++i)
        limite[i] = chaves.begin() + static_cast<std::ptrdiff_t>(chaves.size() * i / partes);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < partes; ++i)
        threads.emplace_back([&limite, i] { std::sort(limite[i], limite[i + 1]); });
    for (std::thread& t : threads)
        t.join();
    std::thread metade([&limite] { std::inplace_merge(limite[0], limite[1], limite[2]); });
    std::inplace_merge(limite[2], limite[3], limite[4]);
    metade.join();
    std::inplace_merge(limite[0], limite[2], limite[4]);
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

// Gives `arvore` the `n` entries of a key, `entrada(i)` the i-th in SQLite's order: cut in up to
// four parts, the first one built on this thread and each other one on a thread of its own, then
// joined in order; a tree of the same entries, though not of the same pages, as one built in
// one pass. False when a write failed, or when a unique key met a value twice (*repetida then).
template <typename DaEntrada>
bool constroiEmPartes(direto::Arvore& arvore, std::size_t n, bool dois, bool unica,
                      const DaEntrada& entrada, bool* repetida) {
    auto valores = [dois](const Entrada& e, std::int64_t* v) -> std::size_t {
        std::size_t k = 0;
        if (dois) v[k++] = comSinal(static_cast<std::uint32_t>(e.chave >> 32));
        v[k++] = comSinal(static_cast<std::uint32_t>(e.chave));
        v[k++] = e.rowid;
        return k;
    };
    // The entries from `inicio` to `fim` but the first one, which a part leaves to the join.
    auto daParte = [&](direto::Arvore& a, std::size_t inicio, std::size_t fim, bool parte,
                       char* repetiu) {
        std::uint64_t anterior = inicio ? entrada(inicio - 1).chave : 0;
        std::int64_t v[3];
        for (std::size_t i = inicio; i < fim; ++i) {
            const Entrada e = entrada(i);
            if (unica && i > 0 && e.chave == anterior) {
                *repetiu = 1;
                return false;
            }
            anterior = e.chave;
            if ((i > inicio || !parte) && !a.adicionaEntrada(v, valores(e, v))) return false;
        }
        return true;
    };

    const std::size_t partes = std::clamp<std::size_t>(n / entradasPorParte, 1, 4);
    std::array<std::size_t, 5> limite;
    for (std::size_t i = 0; i <= partes; ++i)
        limite[i] = n * i / partes;
    std::vector<direto::Arvore> arvores;
    arvores.reserve(partes - 1);
    std::array<char, 4> feitas{}, repetiram{};
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < partes; ++i) {
        arvores.push_back(arvore.parte());
        threads.emplace_back([&, i] {
            feitas[i] = daParte(arvores[i - 1], limite[i], limite[i + 1], true, &repetiram[i]);
        });
    }
    feitas[0] = daParte(arvore, 0, limite[1], false, &repetiram[0]);
    for (std::thread& t : threads)
        t.join();
    bool feito = true;
    for (std::size_t i = 0; i < partes && feito; ++i) {
        feito = feitas[i];
        *repetida = repetiram[i];
        if (feito && i > 0) {
            std::int64_t v[3];
            feito = arvore.junta(arvores[i - 1], v, valores(entrada(limite[i]), v));
        }
    }
    return feito;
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
    auto emPartes = [&](const auto& entrada) {
        return constroiEmPartes(arvore, linhas, dois, unica, entrada, repetida);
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
    ordenaEmPartes(chaves);
    return emPartes([&](std::size_t i) {
        std::uint64_t u = chaves[i];
        const auto rowid = static_cast<std::uint32_t>(u & mascara(bitsDoRowid));
        u >>= bitsDoRowid;
        const std::uint64_t ultimo = minimo[1] + (u & mascara(bitsDoUltimo));
        const std::uint64_t primeiro = dois ? minimo[0] + (u >> bitsDoUltimo) : 0;
        return Entrada{primeiro << 32 | ultimo, rowid};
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
