// Helpers shared by the tests: a temporary working directory and small file utilities.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace apoio {

// A fresh empty directory, removed with everything in it when the object goes.
class PastaTemporaria {
  public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

  private:
    std::filesystem::path caminho_;
};

// Writes `conteudo` byte for byte (no line-end translation).
void escreveArquivo(const std::filesystem::path& arquivo, std::string_view conteudo);
std::string leArquivo(const std::filesystem::path& arquivo);

// Every entry of a ZIP archive read back through libzip: bare name to bytes; empty when the
// archive cannot be opened or fails its consistency check.
std::map<std::string, std::string> conteudoDoZip(const std::filesystem::path& arquivo);

}  // namespace apoio
