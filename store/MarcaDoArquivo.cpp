// Which file stands under a data file's name, and the mark of a file whose writing did not end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "store/ArquivoDados.h"

namespace store {

IdentidadeArquivo identidadeDoArquivo(const std::filesystem::path& caminho) {
    struct stat s {};
    if (::stat(caminho.c_str(), &s) != 0) return {0, 0};
    return {s.st_dev, s.st_ino};
}

std::filesystem::path ArquivoDadosBase::caminhoDaMarca() const {
    return caminho_.string() + ".incompleto";
}

int ArquivoDadosBase::falhaDoSistema(int numero, const char* onde) {
    return registraStatus(
        &status_, codigoDoSistema(numero),
        std::string(nome()) + ", " + onde + ": " + causaDoSistema(numero, caminho_.parent_path()));
}

namespace {
// The whole of a file, for its lock.
flock inteiro(short tipo) {
    flock l{};
    l.l_type = tipo;
    l.l_whence = SEEK_SET;
    return l;
}
}  // namespace

int ArquivoDadosBase::marcaIncompleto() {
    if (marca_ >= 0) return ok();
    // An empty file, whose name takes no room of the disk, so that a full one still keeps it;
    // locked before it takes its name, so that no reader finds it let go while it is held.
    const std::string nova = caminhoDaMarca().string() + ".nova";
    const int fd = ::open(nova.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return falhaDoSistema(errno, "marcando");
    flock l = inteiro(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &l) != 0 ||
        ::rename(nova.c_str(), caminhoDaMarca().c_str()) != 0) {
        const int numero = errno;
        ::close(fd);
        ::unlink(nova.c_str());
        return falhaDoSistema(numero, "marcando");
    }
    marca_ = fd;
    return ok();
}

int ArquivoDadosBase::desmarcaIncompleto() {
    std::error_code ec;
    std::filesystem::remove(caminhoDaMarca(), ec);
    if (ec) return falhaDoSistema(ec.value(), "desmarcando");
    soltaMarca();
    return ok();
}

void ArquivoDadosBase::soltaMarca() {
    if (marca_ >= 0) ::close(marca_);
    marca_ = -1;
}

bool ArquivoDadosBase::marcaSolta() const {
    const int fd = ::open(caminhoDaMarca().c_str(), O_RDONLY | O_CLOEXEC);
    // A mark that is there but cannot be looked at is taken as let go.
    if (fd < 0) return errno != ENOENT;
    flock l = inteiro(F_RDLCK);
    const bool solta = ::fcntl(fd, F_OFD_GETLK, &l) != 0 || l.l_type == F_UNLCK;
    ::close(fd);
    return solta;
}

}  // namespace store
