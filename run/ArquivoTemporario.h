// Files the program writes for the user are written beside their target under a temporary name
// and renamed over it only when complete: a failure leaves no partial file and an older file of
// the same name as it was.
#pragma once

#include <filesystem>
#include <string_view>

namespace run {

// An empty temporary file beside `destino` (in its folder), removed on every way out unless it
// was renamed over the target.
class ArquivoTemporario {
  public:
    explicit ArquivoTemporario(const std::filesystem::path& destino);
    ~ArquivoTemporario();
    ArquivoTemporario(const ArquivoTemporario&) = delete;
    ArquivoTemporario& operator=(const ArquivoTemporario&) = delete;

    // False when the file could not be made (caminho() is then empty).
    bool criado() const { return !caminho_.empty(); }
    const std::filesystem::path& caminho() const { return caminho_; }
    // Gives it its final mode (readable by all, as the files are for others to read and submit)
    // and name; false when the rename fails.
    bool tornaDefinitivo(const std::filesystem::path& destino);

  private:
    std::filesystem::path caminho_;
};

// Writes `conteudo` to `destino` through an ArquivoTemporario; false when any step fails.
bool gravaPorTemporario(const std::filesystem::path& destino, std::string_view conteudo);

}  // namespace run
