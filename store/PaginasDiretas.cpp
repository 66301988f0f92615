#include "store/PaginasDiretas.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace store::direto {

namespace {

// The page types of SQLite's B-trees.
constexpr std::uint8_t interiorDeIndice = 2;
constexpr std::uint8_t interiorDeTabela = 5;
constexpr std::uint8_t folhaDeIndice = 10;
constexpr std::uint8_t folhaDeTabela = 13;

constexpr std::size_t cabecalhoDeFolha = 8;
constexpr std::size_t cabecalhoInterior = 12;
constexpr std::size_t ponteiro = 2;  // each cell's offset in the page's array
constexpr std::size_t filho = 4;     // a child's page number in an interior cell

std::size_t tamanhoDoVarint(std::uint64_t v) {
    std::size_t n = 1;
    for (; n < 9 && v > 0x7f; ++n)
        v >>= 7;
    return n;
}

void gravaGrandeFinal(std::uint8_t* p, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        *p++ = static_cast<std::uint8_t>(v >> (8 * i));
}

void grava16(std::uint8_t* p, std::size_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

std::size_t le16(const std::uint8_t* p) {
    return std::size_t{p[0]} << 8 | p[1];
}

// The serial type SQLite stores the integer `v` in, the smallest it chooses, and the bytes of
// its body at *bytes. `formato4`: as in Registro.
std::uint8_t tipoDoInteiro(std::int64_t v, bool formato4, int* bytes) {
    if (formato4 && (v == 0 || v == 1)) {
        *bytes = 0;
        return static_cast<std::uint8_t>(8 + v);
    }
    const std::uint64_t u = v < 0 ? ~static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (u <= 127) return *bytes = 1, 1;
    if (u <= 32767) return *bytes = 2, 2;
    if (u <= 8388607) return *bytes = 3, 3;
    if (u <= 2147483647) return *bytes = 4, 4;
    if (u <= 140737488355327LL) return *bytes = 6, 5;
    return *bytes = 8, 6;
}

// Room past a cell of integers written by gravaCelulaDeInteiros, which stores 8 bytes at a time.
constexpr std::size_t folgaDaCelula = 8;

// Writes at `p` the cell of an index's entry of the `n` integers `valores`: the record's size,
// its header's size, the serial types, the values, each size in one byte (few integers keep them
// under 128); the cell's size. `formato4`: as in Registro. Each value is stored as 8 bytes, most
// significant first, of which the next one keeps the ones past its own: `p` needs
// folgaDaCelula bytes past the cell.
std::size_t gravaCelulaDeInteiros(std::uint8_t* p, const std::int64_t* valores, std::size_t n,
                                  bool formato4) {
    assert(n > 0 && n <= Arvore::maisInteiros);
    std::uint8_t* corpo = p + 2 + n;
    for (std::size_t i = 0; i < n; ++i) {
        int bytes;
        p[2 + i] = tipoDoInteiro(valores[i], formato4, &bytes);
        const std::uint64_t v = static_cast<std::uint64_t>(valores[i]) << ((64 - 8 * bytes) & 63);
        const std::uint64_t grandeFinal = __builtin_bswap64(v);
        std::memcpy(corpo, &grandeFinal, sizeof grandeFinal);
        corpo += bytes;
    }
    const auto tamanho = static_cast<std::size_t>(corpo - p);
    p[0] = static_cast<std::uint8_t>(tamanho - 1);
    p[1] = static_cast<std::uint8_t>(1 + n);
    return tamanho;
}
}  // namespace

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void grava32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Writes `v` at `p` as SQLite's variable-length integer; the bytes it took.
std::size_t gravaVarint(std::uint8_t* p, std::uint64_t v) {
    if (v <= 0x7f) {
        *p = static_cast<std::uint8_t>(v);
        return 1;
    }
    if (v > 0x00ffffffffffffffULL) {
        // Nine bytes: eight of seven bits and the last one whole.
        for (int i = 8; i >= 1; --i)
            *p++ = static_cast<std::uint8_t>(((v >> (8 + 7 * (i - 1))) & 0x7f) | 0x80);
        *p = static_cast<std::uint8_t>(v);
        return 9;
    }
    const std::size_t n = tamanhoDoVarint(v);
    for (std::size_t i = n; i-- > 0;)
        *p++ = static_cast<std::uint8_t>(((v >> (7 * i)) & 0x7f) | (i ? 0x80 : 0));
    return n;
}

void anexaVarint(std::vector<std::uint8_t>& saida, std::uint64_t v) {
    std::uint8_t bytes[9];
    saida.insert(saida.end(), bytes, bytes + gravaVarint(bytes, v));
}

void Registro::inteiro(std::int64_t v) {
    assert(tamanhoTipos_ < capacidade && tamanhoCorpo_ + 8 <= capacidade);
    int bytes;
    tipos_[tamanhoTipos_++] = tipoDoInteiro(v, formato4_, &bytes);
    gravaGrandeFinal(&corpo_[tamanhoCorpo_], static_cast<std::uint64_t>(v), bytes);
    tamanhoCorpo_ += static_cast<std::size_t>(bytes);
}

void Registro::real(double v) {
    // NaN would be stored as NULL, which no column of the data files takes.
    assert(!std::isnan(v));
    constexpr double limite = 9223372036854775808.0;  // 2^63
    if (v == std::trunc(v) && v > -limite && v < limite) {
        inteiro(static_cast<std::int64_t>(v));
        return;
    }
    assert(tamanhoTipos_ < capacidade && tamanhoCorpo_ + 8 <= capacidade);
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    tipos_[tamanhoTipos_++] = 7;
    gravaGrandeFinal(&corpo_[tamanhoCorpo_], bits, 8);
    tamanhoCorpo_ += 8;
}

void Registro::blob(const void* dados, std::size_t n) {
    assert(tamanhoTipos_ + 9 <= capacidade && tamanhoCorpo_ + n <= capacidade);
    tamanhoTipos_ += gravaVarint(&tipos_[tamanhoTipos_], 12 + 2 * static_cast<std::uint64_t>(n));
    std::memcpy(&corpo_[tamanhoCorpo_], dados, n);
    tamanhoCorpo_ += n;
}

std::size_t Registro::tamanho() const {
    // The header's size counts its own varint.
    std::size_t cabecalho = tamanhoTipos_ + 1;
    if (tamanhoDoVarint(cabecalho) > 1) ++cabecalho;
    return cabecalho + tamanhoCorpo_;
}

void Registro::gravaEm(std::uint8_t* p) const {
    std::size_t cabecalho = tamanhoTipos_ + 1;
    if (tamanhoDoVarint(cabecalho) > 1) ++cabecalho;
    p += gravaVarint(p, cabecalho);
    std::memcpy(p, tipos_.data(), tamanhoTipos_);
    std::memcpy(p + tamanhoTipos_, corpo_.data(), tamanhoCorpo_);
}

bool ArquivoDePaginas::escreve(std::uint64_t posicao, const std::uint8_t* dados, std::size_t n) {
    while (n > 0 && erro_ == 0) {
        const ssize_t escritos = ::pwrite(fd_, dados, n, static_cast<off_t>(posicao));
        if (escritos < 0) {
            if (errno == EINTR) continue;
            int nenhum = 0;
            erro_.compare_exchange_strong(nenhum, errno);
            break;
        }
        // A short write is tried again for the rest, which then gives the cause.
        dados += escritos;
        posicao += static_cast<std::uint64_t>(escritos);
        n -= static_cast<std::size_t>(escritos);
    }
    return erro_ == 0;
}

Arvore::Arvore(ArquivoDePaginas& arquivo, Tipo tipo, std::uint32_t raiz, std::size_t utilizavel,
               std::size_t limite, bool formato4)
    : arquivo_(arquivo),
      tipo_(tipo),
      raiz_(raiz),
      utilizavel_(utilizavel),
      limite_(limite),
      formato4_(formato4) {
    assert((raiz > 1 || (raiz == 0 && tipo == Tipo::Indice)) && limite <= utilizavel);
    novoNivel();
}

void Arvore::novoNivel() {
    niveis_.emplace_back();
    niveis_.back().pagina.assign(arquivo_.tamanhoPagina(), 0);
    niveis_.back().conteudo = utilizavel_;
}

std::size_t Arvore::maiorRegistro() const {
    // Beyond these sizes SQLite keeps part of a record in overflow pages.
    const std::size_t u = utilizavel_;
    return tipo_ == Tipo::Tabela ? u - 35 : (u - 12) * 64 / 255 - 23;
}

inline bool Arvore::cabe(const Nivel& nivel, bool folha, std::size_t celula) const {
    // A page takes at least two cells, so that one going up never leaves it empty.
    if (nivel.celulas < 2) return true;
    const std::size_t ocupado = (folha ? cabecalhoDeFolha : cabecalhoInterior) +
                                ponteiro * (nivel.celulas + 1) + (utilizavel_ - nivel.conteudo) +
                                celula;
    return ocupado <= limite_;
}

inline std::uint8_t* Arvore::acrescentaCelula(std::size_t n, std::size_t tamanho) {
    Nivel& nivel = niveis_[n];
    const std::size_t cabecalho = n == 0 ? cabecalhoDeFolha : cabecalhoInterior;
    nivel.conteudo -= tamanho;
    grava16(nivel.pagina.data() + cabecalho + ponteiro * nivel.celulas++, nivel.conteudo);
    return nivel.pagina.data() + nivel.conteudo;
}

bool Arvore::escreve(std::size_t n, std::uint32_t numero, std::uint32_t direita) {
    Nivel& nivel = niveis_[n];
    const bool folha = n == 0;
    const bool tabela = tipo_ == Tipo::Tabela;
    std::uint8_t* p = nivel.pagina.data();
    const std::size_t cabecalho = folha ? cabecalhoDeFolha : cabecalhoInterior;
    const std::size_t fimDosPonteiros = cabecalho + ponteiro * nivel.celulas;
    assert(fimDosPonteiros <= nivel.conteudo && nivel.celulas > 0);
    p[0] = folha ? (tabela ? folhaDeTabela : folhaDeIndice)
                 : (tabela ? interiorDeTabela : interiorDeIndice);
    grava16(p + 1, 0);  // no free blocks
    grava16(p + 3, nivel.celulas);
    grava16(p + 5, nivel.conteudo == 65536 ? 0 : nivel.conteudo);
    p[7] = 0;  // no fragmented bytes
    if (!folha) grava32(p + 8, direita);
    // What is free between the offsets and the cells holds no bytes of an earlier page.
    std::memset(p + fimDosPonteiros, 0, nivel.conteudo - fimDosPonteiros);
    nivel.celulas = 0;
    nivel.conteudo = utilizavel_;
    return arquivo_.escrevePagina(numero, p);
}

bool Arvore::sobe(std::size_t n, const std::vector<std::uint8_t>& celula) {
    if (n == 1 && raiz_ == 0) {
        acimaDaParte_.push_back(celula);
        return true;
    }
    if (niveis_.size() == n) novoNivel();
    if (!cabe(niveis_[n], false, celula.size()) && !fechaSubindoUltima(n)) return false;
    std::memcpy(acrescentaCelula(n, celula.size()), celula.data(), celula.size());
    return true;
}

bool Arvore::fechaSubindoUltima(std::size_t n) {
    Nivel& nivel = niveis_[n];
    const std::size_t cabecalho = n == 0 ? cabecalhoDeFolha : cabecalhoInterior;
    // The cells lie in order from the usable end down: the last one ends where the one before
    // it begins.
    const std::size_t fim =
        nivel.celulas > 1 ? le16(nivel.pagina.data() + cabecalho + ponteiro * (nivel.celulas - 2))
                          : utilizavel_;
    const std::uint8_t* ultima = nivel.pagina.data() + nivel.conteudo;
    const std::uint8_t* depois = nivel.pagina.data() + fim;
    std::vector<std::uint8_t> acima(filho);
    std::uint32_t direita = 0;
    if (n == 0) {
        // An index's leaf: its last entry goes up whole.
        acima.insert(acima.end(), ultima, depois);
    } else {
        direita = le32(ultima);
        acima.insert(acima.end(), ultima + filho, depois);
    }
    --nivel.celulas;
    nivel.conteudo = fim;
    const std::uint32_t numero = arquivo_.novaPagina();
    if (!escreve(n, numero, direita)) return false;
    grava32(acima.data(), numero);
    return sobe(n + 1, acima);
}

std::uint8_t* Arvore::celulaDaLinha(std::int64_t rowid, std::size_t tamanho) {
    assert(tipo_ == Tipo::Tabela && tamanho <= maiorRegistro());
    const std::size_t celula =
        tamanhoDoVarint(tamanho) + tamanhoDoVarint(static_cast<std::uint64_t>(rowid)) + tamanho;
    if (!cabe(niveis_[0], true, celula)) {
        // A table's leaf goes up whole, under the largest rowid it holds.
        const std::uint32_t numero = arquivo_.novaPagina();
        if (!escreve(0, numero, 0)) return nullptr;
        std::vector<std::uint8_t> acima(filho);
        grava32(acima.data(), numero);
        anexaVarint(acima, static_cast<std::uint64_t>(ultimoRowid_));
        if (!sobe(1, acima)) return nullptr;
    }
    std::uint8_t* p = acrescentaCelula(0, celula);
    p += gravaVarint(p, tamanho);
    p += gravaVarint(p, static_cast<std::uint64_t>(rowid));
    ultimoRowid_ = rowid;
    return p;
}

bool Arvore::adicionaLinha(std::int64_t rowid, const Registro& registro) {
    std::uint8_t* p = celulaDaLinha(rowid, registro.tamanho());
    if (p) registro.gravaEm(p);
    return p != nullptr;
}

bool Arvore::adicionaLinha(std::int64_t rowid, const std::uint8_t* bytes, std::size_t tamanho) {
    std::uint8_t* p = celulaDaLinha(rowid, tamanho);
    if (p) std::memcpy(p, bytes, tamanho);
    return p != nullptr;
}

bool Arvore::adicionaEntrada(const std::int64_t* valores, std::size_t n) {
    assert(tipo_ == Tipo::Indice);
    std::uint8_t celula[2 + 9 * maisInteiros + folgaDaCelula];
    const std::size_t tamanho = gravaCelulaDeInteiros(celula, valores, n, formato4_);
    if (!cabe(niveis_[0], true, tamanho) && !fechaSubindoUltima(0)) return false;
    std::memcpy(acrescentaCelula(0, tamanho), celula, tamanho);
    return true;
}

bool Arvore::adicionaEntrada(const Registro& registro) {
    assert(tipo_ == Tipo::Indice && registro.tamanho() <= maiorRegistro());
    const std::size_t tamanho = registro.tamanho();
    const std::size_t celula = tamanhoDoVarint(tamanho) + tamanho;
    if (!cabe(niveis_[0], true, celula) && !fechaSubindoUltima(0)) return false;
    std::uint8_t* p = acrescentaCelula(0, celula);
    registro.gravaEm(p + gravaVarint(p, tamanho));
    return true;
}

bool Arvore::junta(Arvore& parte, const Registro& primeira) {
    assert(tipo_ == Tipo::Indice && raiz_ != 0 && parte.raiz_ == 0 && niveis_[0].celulas > 0);
    Nivel& folha = parte.niveis_[0];
    if (folha.celulas == 0) return adicionaEntrada(primeira);
    // The leaf being filled ends before the part, under its first entry; what went up from the
    // part's leaves follows, and its last leaf is the one being filled.
    const std::size_t tamanho = primeira.tamanho();
    std::vector<std::uint8_t> acima(filho + tamanhoDoVarint(tamanho) + tamanho);
    primeira.gravaEm(acima.data() + filho + gravaVarint(acima.data() + filho, tamanho));
    const std::uint32_t numero = arquivo_.novaPagina();
    if (!escreve(0, numero, 0)) return false;
    grava32(acima.data(), numero);
    if (!sobe(1, acima)) return false;
    for (const std::vector<std::uint8_t>& celula : parte.acimaDaParte_)
        if (!sobe(1, celula)) return false;
    parte.acimaDaParte_.clear();
    std::swap(niveis_[0], folha);
    return true;
}

bool Arvore::conclui() {
    assert(raiz_ != 0);
    if (niveis_[0].celulas == 0) return arquivo_.erro() == 0;
    // Bottom up: each level's last page holds what was given after its last cell went up, and
    // points to the last page of the level below; the top one is the root.
    std::uint32_t direita = 0;
    for (std::size_t n = 0; n < niveis_.size(); ++n) {
        const bool topo = n + 1 == niveis_.size();
        const std::uint32_t numero = topo ? raiz_ : arquivo_.novaPagina();
        if (!escreve(n, numero, direita)) return false;
        direita = numero;
    }
    return true;
}

}  // namespace store::direto
