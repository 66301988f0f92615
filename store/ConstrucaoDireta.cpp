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

// Calls `f` with each value of a key kept in order, in the order added, while it gives true.
template <class F>
bool percorreEmOrdem(const direto::ValoresDaChave& valores, F f) {
    std::vector<std::uint8_t> chave(valores.largura);
    for (auto p = valores.emOrdem.begin(); p != valores.emOrdem.end();) {
        const std::size_t comuns = *p++;
        const auto n = static_cast<std::ptrdiff_t>(valores.largura - comuns);
        std::copy(p, p + n, chave.begin() + static_cast<std::ptrdiff_t>(comuns));
        p += n;
        if (!f(chave.data())) return false;
    }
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

    direto::Registro registro(formato4);
    std::vector<std::uint8_t> anterior;
    auto entrada = [&](const std::uint8_t* chave, std::uint32_t rowid) {
        if (unica) {
            if (!anterior.empty() && std::memcmp(chave, anterior.data(), largura) == 0) {
                *repetida = true;
                return false;
            }
            anterior.assign(chave, chave + largura);
        }
        registro.limpa();
        for (const direto::ComponenteDaChave& c : valores.componentes) {
            if (c.texto) {
                registro.blob(chave, c.bytes);
            } else {
                registro.inteiro(direto::valorDaChave(chave));
            }
            chave += c.bytes;
        }
        registro.inteiro(rowid);
        return arvore.adicionaEntrada(registro);
    };
    std::uint8_t bytes[8];
    auto entradaDaPalavra = [&](std::uint64_t w, std::uint32_t rowid) {
        for (int b = 0; b < 8; ++b)
            bytes[b] = static_cast<std::uint8_t>(w >> (56 - 8 * b));
        return entrada(bytes + 8 - largura, rowid);
    };
    auto entradaDaLinha = [&](std::uint32_t r) {
        return largos ? entrada(bytesDe(r), r + 1) : entradaDaPalavra(palavra(r), r + 1);
    };

    // A key whose values came in the order of adding (lines, a mill's certificates, the averages
    // of a fund) is read as it stands.
    if (valores.ordenada) {
        std::uint32_t rowid = 0;
        return percorreEmOrdem(valores,
                               [&](const std::uint8_t* chave) { return entrada(chave, ++rowid); });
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
    if (largos || bitsDoPrimeiro + bitsDoUltimo + bitsDoRowid > 64) {
        std::vector<std::uint32_t> ordem(linhas);
        std::iota(ordem.begin(), ordem.end(), 0u);
        std::sort(ordem.begin(), ordem.end(), [&](std::uint32_t a, std::uint32_t b) {
            return menor(a, b) || (!menor(b, a) && a < b);
        });
        for (const std::uint32_t r : ordem)
            if (!entradaDaLinha(r)) return false;
        return true;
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
    for (std::uint64_t u : chaves) {
        const auto rowid = static_cast<std::uint32_t>(u & mascara(bitsDoRowid));
        u >>= bitsDoRowid;
        const std::uint64_t ultimo = minimo[1] + (u & mascara(bitsDoUltimo));
        const std::uint64_t primeiro = dois ? minimo[0] + (u >> bitsDoUltimo) : 0;
        if (!entradaDaPalavra(primeiro << 32 | ultimo, rowid)) return false;
    }
    return true;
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
    d->tabela = std::make_unique<direto::Arvore>(*d->arquivo, direto::Arvore::Tipo::Tabela,
                                                 raizDaTabela, d->utilizavel, d->limite);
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
                                  d.utilizavel, d.limite);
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
