#include "store/Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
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

std::optional<HashArquivo> sha256DoArquivo(const std::filesystem::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) return std::nullopt;
    Sha256 h;
    HashArquivo r;
    std::array<char, 1 << 16> bloco;
    while (entrada) {
        entrada.read(bloco.data(), bloco.size());
        const auto lidos = static_cast<std::size_t>(entrada.gcount());
        h.atualiza({bloco.data(), lidos});
        r.tamanho += lidos;
    }
    if (entrada.bad()) return std::nullopt;
    r.sha256 = h.hex();
    return r;
}

}  // namespace store
