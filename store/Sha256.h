// SHA-256 digests as lowercase hex, through OpenSSL's libcrypto: of bytes in memory, of a file
// read in blocks, or fed piece by piece.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace store {

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void atualiza(std::string_view bytes);
    // The digest of everything fed so far, as 64 lowercase hex digits. The object may not be fed
    // again afterwards.
    std::string hex();

  private:
    struct Contexto;
    std::unique_ptr<Contexto> c_;
};

std::string sha256Hex(std::string_view bytes);

struct HashArquivo {
    std::uint64_t tamanho = 0;
    std::string sha256;
};
// The size and digest of a file's content; nothing when it cannot be opened or read.
std::optional<HashArquivo> sha256DoArquivo(const std::filesystem::path& caminho);

}  // namespace store
