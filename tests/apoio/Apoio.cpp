/*
 * Gives tests real folders, files and disks to work on, and reads results back from disk for
 * comparison. A temporary folder lives exactly as long as its object, and the small disk mounts a
 * tmpfs over such a folder, so the mount has to go before the folder does. The disk's fill, resize
 * and read-only calls act on that mount and mean something only while it is in place. The free
 * functions share no state: they write, damage, read or list files by path.
 */
#include "apoio/Apoio.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace apoio {

PastaTemporaria::PastaTemporaria() {
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable string,
    // which then holds the real path.
    std::string modelo =
        (std::filesystem::temp_directory_path() / "validador-teste-XXXXXX").string();
    if (!mkdtemp(modelo.data())) throw std::runtime_error("mkdtemp falhou");
    caminho_ = modelo;
}

PastaTemporaria::~PastaTemporaria() {
    // The error_code overloads keep the destructor from throwing; a failed cleanup just leaves the
    // folder behind.
    std::error_code ec;
    // A test may have taken away write permission; give it back so the folder can go.
    std::filesystem::permissions(caminho_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(caminho_, ec);
}

DiscoPequeno::DiscoPequeno(std::size_t bytes) {
    const std::string opcoes = "size=" + std::to_string(bytes) + ",mode=0755";
    montado_ =
        ::mount("tmpfs", caminho().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, opcoes.c_str()) == 0;
    if (!montado_)
        motivo_ = "não foi possível montar um tmpfs: " + std::string(std::strerror(errno));
}

DiscoPequeno::~DiscoPequeno() {
    // This runs before the member `pasta_` is destroyed, so its remove_all finds the bare mount
    // point. MNT_DETACH lets the unmount go through even with a file still open on it.
    if (montado_) ::umount2(caminho().c_str(), MNT_DETACH);
}

void DiscoPequeno::enche() const {
    const int fd = ::open((pasta_ / "enchimento").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) throw std::runtime_error("não foi possível criar o enchimento");
    // Smaller and smaller writes, down to a byte, take the last free block.
    const std::string bloco(1 << 20, 'x');
    // Each size repeats until a write is refused or comes up short, then halves: 1048576, 524288
    // and so on to 1, where 1 / 2 gives 0 and ends the loop.
    for (std::size_t n = bloco.size(); n > 0; n /= 2)
        while (::write(fd, bloco.data(), n) == static_cast<ssize_t>(n)) {
        }
    ::close(fd);
}

void DiscoPequeno::esvazia() const {
    // A missing file is no error for remove, so this may be called without `enche` before it.
    std::filesystem::remove(pasta_ / "enchimento");
}

bool DiscoPequeno::somenteLeitura(bool sim) const {
    // A remount sets the flags anew, so nosuid and nodev must be repeated; leaving out MS_RDONLY
    // is what makes the disk writable again.
    const unsigned long modo = MS_REMOUNT | MS_NOSUID | MS_NODEV | (sim ? MS_RDONLY : 0);
    return ::mount(nullptr, caminho().c_str(), nullptr, modo, nullptr) == 0;
}

bool DiscoPequeno::redimensiona(std::size_t bytes) const {
    // The files stay through the remount, and tmpfs refuses a size below what they already take
    // up.
    const std::string opcoes = "size=" + std::to_string(bytes);
    return ::mount(nullptr, caminho().c_str(), nullptr, MS_REMOUNT | MS_NOSUID | MS_NODEV,
                   opcoes.c_str()) == 0;
}

void escreveArquivo(const std::filesystem::path& arquivo, std::string_view conteudo) {
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    if (!f) throw std::runtime_error("não foi possível escrever " + arquivo.string());
}

void sobrescreve(const std::filesystem::path& arquivo, std::uint64_t inicio,
                 std::string_view bytes) {
    // Opening with in and out together keeps the present content and fails if the file does not
    // exist.
    std::fstream f(arquivo, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(inicio));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("não foi possível escrever em " + arquivo.string());
}

std::string leArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    // A file that cannot be opened gives an empty string, the same as an empty file.
    s << f.rdbuf();
    return s.str();
}

std::string aleatorios(std::size_t n, std::uint32_t semente) {
    std::string s(n, '\0');
    for (char& c : s) {
        // Unsigned arithmetic wraps modulo 2^32; the top byte is taken because the low bits of
        // such a generator repeat after short cycles.
        semente = semente * 1103515245u + 12345u;
        c = static_cast<char>(semente >> 24);
    }
    return s;
}

void tomaTextos(contexto::Validacao& v, const std::vector<std::string>& nomes) {
    for (const std::string& nome : nomes) {
        const auto bytes = store::sha256DoArquivo(v.caminhoNoTrabalho(nome));
        if (bytes) v.tomaTexto(nome, *bytes);
    }
}

std::vector<std::string> nomesEm(const std::filesystem::path& pasta) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(pasta))
        nomes.push_back(e.path().filename().string());
    // Directory iteration has no defined order; sorting lets tests compare whole lists.
    std::sort(nomes.begin(), nomes.end());
    return nomes;
}

std::map<std::string, std::string> conteudoDoZip(const std::filesystem::path& arquivo) {
    std::map<std::string, std::string> r;
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
    if (!z) return r;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string dados(st.size, '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        const zip_int64_t lidos = zip_fread(f, dados.data(), st.size);
        zip_fclose(f);
        // An error (-1) or a short read puts this marker in place of the data, so a comparison
        // fails visibly.
        if (lidos != static_cast<zip_int64_t>(st.size)) dados = "(leitura incompleta)";
        r[st.name] = dados;
    }
    zip_close(z);
    return r;
}

}  // namespace apoio
