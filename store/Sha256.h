// SHA-256 digests as lowercase hex, through OpenSSL's libcrypto: of bytes in memory, of a file
// read in blocks, or fed piece by piece.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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
    friend bool operator==(const HashArquivo&, const HashArquivo&) = default;
};
// The size and digest of a file's content; nothing when it cannot be opened or read.
std::optional<HashArquivo> sha256DoArquivo(const std::filesystem::path& caminho);
// Copies `origem` onto `destino` (replaced, given the mode of `origem`, as
// std::filesystem::copy_file does) and returns the size and digest of the bytes copied, read
// once; nothing when a step fails, its error then in `ec`.
std::optional<HashArquivo> copiaComSha256(const std::filesystem::path& origem,
                                          const std::filesystem::path& destino,
                                          std::error_code& ec);

}  // namespace store
