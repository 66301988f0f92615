#include "apoio/Apoio.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace apoio {

PastaTemporaria::PastaTemporaria() {
    std::string modelo =
        (std::filesystem::temp_directory_path() / "validador-teste-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
    std::error_code ec;
    // A test may have taken away write permission; give it back so the folder can go.
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(caminho_, ec);
}

void escreveArquivo(const std::filesystem::path& arquivo, std::string_view conteudo) {
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    if (!f) throw std::runtime_error("não foi possível escrever " + arquivo.string());
}

std::string leArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace apoio
