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
    if (formato4_ && (v == 0 || v == 1)) {
        tipos_[tamanhoTipos_++] = static_cast<std::uint8_t>(8 + v);
        return;
    }
    // The smallest of the sizes SQLite stores a signed integer in, as it chooses it.
    const std::uint64_t u = v < 0 ? ~static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::uint8_t tipo;
    int bytes;
    if (u <= 127) {
        tipo = 1, bytes = 1;
    } else if (u <= 32767) {
        tipo = 2, bytes = 2;
    } else if (u <= 8388607) {
        tipo = 3, bytes = 3;
    } else if (u <= 2147483647) {
        tipo = 4, bytes = 4;
    } else if (u <= 140737488355327LL) {
        tipo = 5, bytes = 6;
    } else {
        tipo = 6, bytes = 8;
    }
    tipos_[tamanhoTipos_++] = tipo;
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
               std::size_t limite)
    : arquivo_(arquivo),
      tipo_(tipo),
      raiz_(raiz),
      utilizavel_(utilizavel),
      limite_(limite),
      niveis_(1),
      pagina_(arquivo.tamanhoPagina()) {
    assert(raiz > 1 && limite <= utilizavel);
}

std::size_t Arvore::maiorRegistro() const {
    // Beyond these sizes SQLite keeps part of a record in overflow pages.
    const std::size_t u = utilizavel_;
    return tipo_ == Tipo::Tabela ? u - 35 : (u - 12) * 64 / 255 - 23;
}

bool Arvore::cabe(const Nivel& nivel, bool folha, std::size_t celula) const {
    // A page takes at least two cells, so that one going up never leaves it empty.
    if (nivel.inicios.size() < 2) return true;
    const std::size_t ocupado = (folha ? cabecalhoDeFolha : cabecalhoInterior) +
                                ponteiro * (nivel.inicios.size() + 1) + nivel.celulas.size() +
                                celula;
    return ocupado <= limite_;
}

bool Arvore::escreve(std::size_t n, std::uint32_t numero, std::uint32_t direita) {
    Nivel& nivel = niveis_[n];
    const bool folha = n == 0;
    const bool tabela = tipo_ == Tipo::Tabela;
    std::uint8_t* p = pagina_.data();
    std::memset(p, 0, pagina_.size());
    const std::size_t cabecalho = folha ? cabecalhoDeFolha : cabecalhoInterior;
    const std::size_t conteudo = utilizavel_ - nivel.celulas.size();
    assert(cabecalho + ponteiro * nivel.inicios.size() <= conteudo && !nivel.inicios.empty());
    p[0] = folha ? (tabela ? folhaDeTabela : folhaDeIndice)
                 : (tabela ? interiorDeTabela : interiorDeIndice);
    grava16(p + 3, nivel.inicios.size());
    grava16(p + 5, conteudo == 65536 ? 0 : conteudo);
    if (!folha) grava32(p + 8, direita);
    for (std::size_t i = 0; i < nivel.inicios.size(); ++i)
        grava16(p + cabecalho + ponteiro * i, conteudo + nivel.inicios[i]);
    std::memcpy(p + conteudo, nivel.celulas.data(), nivel.celulas.size());
    nivel.celulas.clear();
    nivel.inicios.clear();
    return arquivo_.escrevePagina(numero, p);
}

bool Arvore::sobe(std::size_t n, const std::vector<std::uint8_t>& celula) {
    if (niveis_.size() == n) niveis_.emplace_back();
    if (!cabe(niveis_[n], false, celula.size()) && !fechaSubindoUltima(n)) return false;
    Nivel& nivel = niveis_[n];
    nivel.inicios.push_back(static_cast<std::uint32_t>(nivel.celulas.size()));
    nivel.celulas.insert(nivel.celulas.end(), celula.begin(), celula.end());
    return true;
}

bool Arvore::fechaSubindoUltima(std::size_t n) {
    Nivel& nivel = niveis_[n];
    const std::size_t inicio = nivel.inicios.back();
    std::vector<std::uint8_t> acima(filho);
    std::uint32_t direita = 0;
    if (n == 0) {
        // An index's leaf: its last entry goes up whole.
        acima.insert(acima.end(), nivel.celulas.begin() + static_cast<std::ptrdiff_t>(inicio),
                     nivel.celulas.end());
    } else {
        direita = le32(nivel.celulas.data() + inicio);
        acima.insert(acima.end(),
                     nivel.celulas.begin() + static_cast<std::ptrdiff_t>(inicio + filho),
                     nivel.celulas.end());
    }
    nivel.celulas.resize(inicio);
    nivel.inicios.pop_back();
    const std::uint32_t numero = arquivo_.novaPagina();
    if (!escreve(n, numero, direita)) return false;
    grava32(acima.data(), numero);
    return sobe(n + 1, acima);
}

std::uint8_t* Arvore::acrescentaCelula(Nivel& nivel, std::size_t tamanho) {
    const std::size_t inicio = nivel.celulas.size();
    nivel.inicios.push_back(static_cast<std::uint32_t>(inicio));
    nivel.celulas.resize(inicio + tamanho);
    return nivel.celulas.data() + inicio;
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
    std::uint8_t* p = acrescentaCelula(niveis_[0], celula);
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

bool Arvore::adicionaEntrada(const Registro& registro) {
    assert(tipo_ == Tipo::Indice && registro.tamanho() <= maiorRegistro());
    const std::size_t tamanho = registro.tamanho();
    const std::size_t celula = tamanhoDoVarint(tamanho) + tamanho;
    if (!cabe(niveis_[0], true, celula) && !fechaSubindoUltima(0)) return false;
    std::uint8_t* p = acrescentaCelula(niveis_[0], celula);
    registro.gravaEm(p + gravaVarint(p, tamanho));
    return true;
}

bool Arvore::conclui() {
    if (niveis_[0].inicios.empty()) return arquivo_.erro() == 0;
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
