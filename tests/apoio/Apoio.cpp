#include "apoio/Apoio.h"

#include <unistd.h>
#include <zip.h>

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

void sobrescreve(const std::filesystem::path& arquivo, std::uint64_t inicio,
                 std::string_view bytes) {
    std::fstream f(arquivo, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(inicio));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("não foi possível escrever em " + arquivo.string());
}

std::string leArquivo(const std::filesystem::path& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void tomaTextos(contexto::Validacao& v, const std::vector<std::string>& nomes) {
    for (const std::string& nome : nomes) {
        const auto bytes = store::sha256DoArquivo(v.caminhoNoTrabalho(nome));
        if (bytes) v.tomaTexto(nome, *bytes);
    }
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
        if (lidos != static_cast<zip_int64_t>(st.size)) dados = "(leitura incompleta)";
        r[st.name] = dados;
    }
    zip_close(z);
    return r;
}

}  // namespace apoio
