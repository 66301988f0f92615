#include "store/ArquivoTexto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "store/Codificacao.h"

namespace store {

namespace {

constexpr std::size_t tamanhoBuffer = 1 << 16;
constexpr char marcaFimDos = 0x1A;

int codigoDoErrno(int e) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return erro::ArquivoNaoEncontrado;
        case EACCES:
        case EPERM:
        case EISDIR:
            return erro::AcessoNegado;
        case ENOMEM:
            return erro::SemMemoria;
        default:
            return erro::ErroDeLeitura;
    }
}

// Appends the Latin-1 form of a valid UTF-8 line to `saida`, keeping at most `largura` bytes.
void paraLatin1(std::string_view entrada, std::size_t largura, std::string* saida) {
    for (std::size_t i = 0; i < entrada.size() && saida->size() < largura;) {
        const unsigned char c = static_cast<unsigned char>(entrada[i]);
        std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        n = std::min(n, entrada.size() - i);
        unsigned ponto = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k)
            ponto = (ponto << 6) | (entrada[i + k] & 0x3F);
        saida->push_back(ponto <= 0xFF ? static_cast<char>(ponto) : '?');
        i += n;
    }
}

}  // namespace

ArquivoTexto::ArquivoTexto(std::filesystem::path caminho, std::size_t largura)
    : caminho_(std::move(caminho)), largura_(largura) {}

ArquivoTexto::ArquivoTexto(std::string_view bytes, std::string nome, std::size_t largura)
    : caminho_(std::move(nome)), largura_(largura), memoria_(bytes) {}

std::ptrdiff_t ArquivoTexto::leBytes(char* destino, std::size_t n) {
    if (memoria_) {
        const std::size_t lidos = std::min(n, memoria_->size() - posicaoNaMemoria_);
        std::memcpy(destino, memoria_->data() + posicaoNaMemoria_, lidos);
        posicaoNaMemoria_ += lidos;
        return static_cast<std::ptrdiff_t>(lidos);
    }
    return ::read(fd_, destino, n);
}

ArquivoTexto::~ArquivoTexto() {
    if (fd_ >= 0) ::close(fd_);
}

int ArquivoTexto::verificaCodificacao() {
    ValidadorUtf8 v;
    std::vector<char> bloco(tamanhoBuffer);
    for (;;) {
        const std::ptrdiff_t n = leBytes(bloco.data(), bloco.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return registraStatus(&status_, codigoDoErrno(errno),
                                  caminho_.filename().string() + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        v.consome(reinterpret_cast<const unsigned char*>(bloco.data()),
                  static_cast<std::size_t>(n));
        // A character cut by the block's end is not yet a fault: only bytes that can never be
        // UTF-8 settle it early.
        if (v.invalido()) break;
    }
    utf8_ = v.valido() && v.temMultibyte();
    return erro::Nenhum;
}

int ArquivoTexto::abre() {
    if (aberto()) return registraStatus(&status_, erro::ArquivoEmUso, caminho_.filename().string());
    if (memoria_) {
        buffer_.resize(tamanhoBuffer);
        posicaoNaMemoria_ = 0;
        if (const int codigo = verificaCodificacao(); codigo != erro::Nenhum) return codigo;
        memoriaAberta_ = true;
        return posiciona();
    }
    fd_ = ::open(caminho_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        const int e = errno;
        return registraStatus(&status_, codigoDoErrno(e),
                              caminho_.filename().string() +
                                  (e == ENOENT ? "" : std::string(": ") + std::strerror(e)));
    }
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
        fecha();
        return registraStatus(&status_, erro::AcessoNegado, caminho_.filename().string());
    }
    buffer_.resize(tamanhoBuffer);
    if (const int codigo = verificaCodificacao(); codigo != erro::Nenhum) {
        ::close(fd_);
        fd_ = -1;
        return codigo;
    }
    return posiciona();
}

int ArquivoTexto::fecha() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    memoriaAberta_ = false;
    linha_.clear();
    vista_ = {};
    return registraStatus(&status_, erro::Nenhum);
}

int ArquivoTexto::posiciona() {
    if (!aberto())
        return registraStatus(&status_, erro::ArquivoNaoAberto, caminho_.filename().string());
    posicaoNaMemoria_ = 0;
    if (fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) < 0)
        return registraStatus(&status_, erro::ErroDeLeitura, std::strerror(errno));
    inicio_ = fim_ = 0;
    fimDoArquivo_ = false;
    encerrado_ = false;
    linha_.clear();
    vista_ = {};
    return registraStatus(&status_, erro::Nenhum);
}

int ArquivoTexto::stream() {
    return registraStatus(&status_, aberto() ? erro::Nenhum : erro::ArquivoNaoAberto);
}

int ArquivoTexto::flush() {
    return stream();
}

int ArquivoTexto::carregaBuffer() {
    if (inicio_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + inicio_, fim_ - inicio_);
        fim_ -= inicio_;
        inicio_ = 0;
    }
    for (;;) {
        const std::ptrdiff_t n = leBytes(buffer_.data() + fim_, buffer_.size() - fim_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return registraStatus(&status_, codigoDoErrno(errno), std::strerror(errno));
        }
        if (n == 0) fimDoArquivo_ = true;
        if (n > 0 && observador_) observador_({buffer_.data() + fim_, static_cast<std::size_t>(n)});
        fim_ += static_cast<std::size_t>(n);
        return erro::Nenhum;
    }
}

int ArquivoTexto::contaLinhas(std::int64_t* total) {
    *total = 0;
    if (const int codigo = posiciona(); codigo != erro::Nenhum) return codigo;
    std::uint64_t depoisDoUltimoFim = 0;  // bytes after the last LF
    char ultimos[2] = {};                 // the file's last two bytes, the last one second
    for (;;) {
        const std::ptrdiff_t n = leBytes(buffer_.data(), buffer_.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return registraStatus(&status_, codigoDoErrno(errno), std::strerror(errno));
        }
        if (n == 0) break;
        const char* inicio = buffer_.data();
        const char* fim = inicio + n;
        // memchr goes through the bytes many at a time; a line end is one call.
        const char* depois = nullptr;  // after the block's last LF
        for (const char* p = inicio; (p = static_cast<const char*>(std::memchr(
                                          p, '\n', static_cast<std::size_t>(fim - p))));) {
            ++*total;
            depois = ++p;
        }
        depoisDoUltimoFim = depois ? static_cast<std::uint64_t>(fim - depois)
                                   : depoisDoUltimoFim + static_cast<std::uint64_t>(n);
        ultimos[0] = n > 1 ? fim[-2] : ultimos[1];
        ultimos[1] = fim[-1];
    }
    // A last line without an end counts, unless it is only a CR, a DOS mark or both.
    const bool soMarcas =
        (depoisDoUltimoFim == 1 && (ultimos[1] == '\r' || ultimos[1] == marcaFimDos)) ||
        (depoisDoUltimoFim == 2 && ultimos[0] == '\r' && ultimos[1] == marcaFimDos);
    if (depoisDoUltimoFim > 0 && !soMarcas) ++*total;
    return registraStatus(&status_, erro::Nenhum);
}

void ArquivoTexto::defineLinha(std::string_view bruto) {
    linha_.clear();
    if (utf8_) {
        paraLatin1(bruto, largura_, &linha_);
    } else {
        linha_.assign(bruto.substr(0, std::min(bruto.size(), largura_)));
    }
    vista_ = linha_;
}

int ArquivoTexto::proximo() {
    if (!aberto())
        return registraStatus(&status_, erro::ArquivoNaoAberto, caminho_.filename().string());
    if (encerrado_) return registraStatus(&status_, erro::FimDosRegistros);

    // A UTF-8 character takes up to 4 bytes per Latin-1 byte, so that much of the raw line is
    // kept before transcoding cuts it to its width; one byte more keeps a CR that ends it.
    const std::size_t limiteBruto = (utf8_ ? largura_ * 4 : largura_) + 1;
    // Most lines lie whole in the buffer, with their end: read there, as the loop below would.
    if (const char* base = buffer_.data() + inicio_; !utf8_ && inicio_ < fim_) {
        if (const char* lf = static_cast<const char*>(std::memchr(base, '\n', fim_ - inicio_))) {
            std::size_t n = static_cast<std::size_t>(lf - base);
            inicio_ += n + 1;
            const bool cr = n > 0 && base[n - 1] == '\r';
            const char* outro = std::find_if(base, lf, [](char c) { return c != ' '; });
            emBranco_ = static_cast<std::size_t>(outro - base) + cr >= n;
            if (cr && n <= limiteBruto) --n;
            vista_ = {base, std::min(n, largura_)};
            return registraStatus(&status_, erro::Nenhum);
        }
    }
    std::string& bruto = bruto_;  // reused from line to line
    bruto.clear();
    std::size_t total = 0;    // bytes of the whole raw line, kept or not
    std::size_t brancos = 0;  // the blanks it starts with
    bool soBrancos = true;
    char ultimos[2] = {};  // its last two bytes, the last one second
    // Blank when its first other byte, if any, is part of its end (CR, a final DOS mark).
    auto defineEmBranco = [&](std::size_t bytesDoFim) {
        emBranco_ = brancos + bytesDoFim >= total;
    };
    for (;;) {
        if (inicio_ == fim_) {
            if (!fimDoArquivo_) {
                if (const int codigo = carregaBuffer(); codigo != erro::Nenhum) {
                    encerrado_ = true;
                    return codigo;
                }
            }
            if (inicio_ == fim_) break;
        }
        const char* base = buffer_.data() + inicio_;
        const std::size_t disponivel = fim_ - inicio_;
        const char* lf = static_cast<const char*>(std::memchr(base, '\n', disponivel));
        const std::size_t trecho = lf ? static_cast<std::size_t>(lf - base) : disponivel;
        if (bruto.size() < limiteBruto)
            bruto.append(base, std::min(trecho, limiteBruto - bruto.size()));
        if (soBrancos) {
            const char* outro = std::find_if(base, base + trecho, [](char c) { return c != ' '; });
            brancos += static_cast<std::size_t>(outro - base);
            soBrancos = outro == base + trecho;
        }
        if (trecho > 0) {
            ultimos[0] = trecho > 1 ? base[trecho - 2] : ultimos[1];
            ultimos[1] = base[trecho - 1];
        }
        total += trecho;
        inicio_ += trecho;
        if (lf) {
            ++inicio_;
            if (total == bruto.size() && !bruto.empty() && bruto.back() == '\r') bruto.pop_back();
            defineEmBranco(ultimos[1] == '\r');
            defineLinha(bruto);
            return registraStatus(&status_, erro::Nenhum);
        }
    }
    // End of file: a last line without an end counts, less a final DOS end-of-file mark.
    encerrado_ = true;
    defineEmBranco(ultimos[1] == marcaFimDos ? 1 + (ultimos[0] == '\r') : ultimos[1] == '\r');
    if (total == bruto.size()) {
        if (!bruto.empty() && bruto.back() == marcaFimDos) bruto.pop_back();
        if (!bruto.empty() && bruto.back() == '\r') bruto.pop_back();
        if (bruto.empty()) return registraStatus(&status_, erro::FimDosRegistros);
    }
    defineLinha(bruto);
    return registraStatus(&status_, erro::Nenhum);
}

}  // namespace store
