/*
 * Makes an empty, uniquely named file in the target's folder, fills it and renames it over the
 * target; a non-empty caminho_ marks a file the destructor must still remove.
 */
#include "run/ArquivoTemporario.h"

#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace run {

ArquivoTemporario::ArquivoTemporario(const std::filesystem::path& destino) {
    // Sharing the target's folder keeps the later rename within one file system.
    std::string modelo = (destino.parent_path() / ".validador-XXXXXX").string();
    // mkstemp replaces the X's in modelo itself, so modelo then holds the created name.
    const int fd = ::mkstemp(modelo.data());
    if (fd < 0) return;
    ::close(fd);
    caminho_ = modelo;
}

ArquivoTemporario::~ArquivoTemporario() {
    std::error_code ec;
    if (!caminho_.empty()) std::filesystem::remove(caminho_, ec);
}

bool ArquivoTemporario::tornaDefinitivo(const std::filesystem::path& destino) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // mkstemp made it private.
    fs::permissions(caminho_,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read,
                    ec);
    fs::rename(caminho_, destino, ec);
    if (ec) return false;
    // Disarms the destructor; after a failed rename the path stays set and the temporary is
    // removed.
    caminho_.clear();
    return true;
}

bool gravaPorTemporario(const std::filesystem::path& destino, std::string_view conteudo) {
    ArquivoTemporario temporario(destino);
    if (!temporario.criado()) return false;
    {
        std::ofstream saida(temporario.caminho(), std::ios::binary | std::ios::trunc);
        saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
        // Closing flushes the buffer, so a late write error shows in the test below, before the
        // rename.
        saida.close();
        if (!saida) return false;
    }
    return temporario.tornaDefinitivo(destino);
}

}  // namespace run
