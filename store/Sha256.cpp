/*
 * Computes SHA-256 digests through OpenSSL's EVP interface, for bytes in memory and for files read
 * through POSIX descriptors. Both file functions run the same block loop, which hands each block
 * to a callback before hashing it: reading alone passes a callback that does nothing, copying
 * passes one that writes the block out. The size and digest thus describe the very bytes that were
 * delivered, without a second read.
 */
#include "store/Sha256.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace store {

struct Sha256::Contexto {
    EVP_MD_CTX* md = nullptr;
};

Sha256::Sha256() : c_(std::make_unique<Contexto>()) {
    c_->md = EVP_MD_CTX_new();
    if (c_->md == nullptr || EVP_DigestInit_ex(c_->md, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponível");
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(c_->md);
}

void Sha256::atualiza(std::string_view bytes) {
    EVP_DigestUpdate(c_->md, bytes.data(), bytes.size());
}

std::string Sha256::hex() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int tamanho = 0;
    EVP_DigestFinal_ex(c_->md, digest.data(), &tamanho);
    static constexpr char digitos[] = "0123456789abcdef";
    std::string texto;
    texto.reserve(2 * tamanho);
    for (unsigned int i = 0; i < tamanho; ++i) {
        // High half first: byte 0xAF gives "a" and then "f", so the 32 bytes of a digest become 64
        // characters.
        texto += digitos[digest[i] >> 4];
        texto += digitos[digest[i] & 0xF];
    }
    return texto;
}

std::string sha256Hex(std::string_view bytes) {
    Sha256 h;
    h.atualiza(bytes);
    return h.hex();
}

namespace {

// A file descriptor closed when it goes.
struct Descritor {
    int fd = -1;
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
};

// Must be called right after the failing call, before another one can overwrite errno.
std::error_code erroDoSistema() {
    return {errno, std::generic_category()};
}

// Reads `fd` to its end in blocks, each given to `porBloco` (false stops it with the error that
// `porBloco` left in `ec`), and returns the size and digest of what was read; nothing when a step
// fails.
template <class F>
std::optional<HashArquivo> digereBlocos(int fd, std::error_code& ec, F&& porBloco) {
    Sha256 h;
    HashArquivo r;
    std::array<char, 1 << 16> bloco;
    for (;;) {
        const ssize_t n = ::read(fd, bloco.data(), bloco.size());
        // A signal interrupted the read before any byte arrived, so the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ec = erroDoSistema();
            return std::nullopt;
        }
        // Zero marks the end of the file; an empty file gets here at once and yields size 0 with
        // the digest of no bytes.
        if (n == 0) break;
        const std::string_view lidos(bloco.data(), static_cast<std::size_t>(n));
        if (!porBloco(lidos)) return std::nullopt;
        h.atualiza(lidos);
        r.tamanho += lidos.size();
    }
    r.sha256 = h.hex();
    return r;
}

}  // namespace

std::optional<HashArquivo> sha256DoArquivo(const std::filesystem::path& caminho) {
    const Descritor entrada{::open(caminho.c_str(), O_RDONLY | O_CLOEXEC)};
    if (entrada.fd < 0) return std::nullopt;
    std::error_code ec;
    return digereBlocos(entrada.fd, ec, [](std::string_view) { return true; });
}

std::optional<HashArquivo> copiaComSha256(const std::filesystem::path& origem,
                                          const std::filesystem::path& destino,
                                          std::error_code& ec) {
    ec.clear();
    const Descritor entrada{::open(origem.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info {};
    if (entrada.fd < 0 || ::fstat(entrada.fd, &info) != 0) {
        ec = erroDoSistema();
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        ec = std::make_error_code(std::errc::not_supported);
        return std::nullopt;
    }
    Descritor saida{::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
    // The mode given to open counts only for a file it creates, and the umask trims it, so the
    // source's permission bits are set explicitly. A source without write permission can still be
    // copied, since this descriptor is already open for writing.
    if (saida.fd < 0 || ::fchmod(saida.fd, info.st_mode & 07777) != 0) {
        ec = erroDoSistema();
        return std::nullopt;
    }
    auto r = digereBlocos(entrada.fd, ec, [&](std::string_view bloco) {
        while (!bloco.empty()) {
            const ssize_t n = ::write(saida.fd, bloco.data(), bloco.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                ec = erroDoSistema();
                return false;
            }
            // A write may accept only part of a block: if 40000 of 65536 bytes go out, the loop
            // continues with the remaining 25536.
            bloco.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    });
    // A write the system deferred may fail only here.
    const int fechado = ::close(saida.fd);
    // Keeps the destructor from closing the same number again, which another open may have
    // received meanwhile.
    saida.fd = -1;
    // When the copy had already failed, its earlier error stays in ec.
    if (r && fechado != 0) {
        ec = erroDoSistema();
        return std::nullopt;
    }
    return r;
}

}  // namespace store
