#include "run/VerificaCompactado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string_view>

#include "run/Recibo.h"
#include "store/Sha256.h"

namespace run {

namespace {

namespace fs = std::filesystem;

// A period's archive holds four members named in a dozen characters each: its central directory
// takes a few hundred bytes. libzip keeps some three hundred bytes for each member it finds there
// (150 MB for half a million), so a directory larger than these is not read at all.
constexpr std::uint64_t maisMembrosLidos = 64;
constexpr std::uint64_t maiorDiretorioLido = 1 << 20;
// A receipt holds a few dozen short lines; a digest file, one.
constexpr std::size_t maiorReciboLido = 1 << 20;
constexpr std::size_t maiorSha256Lido = 4096;

constexpr std::size_t tamanhoDoBloco = 1 << 16;

// The file's first `limite` + 1 bytes at most, so that one larger than `limite` shows without
// being read whole; nothing when it is not a regular file or cannot be read.
std::optional<std::string> leAte(const fs::path& caminho, std::size_t limite) {
    std::error_code ec;
    if (!fs::is_regular_file(caminho, ec)) return std::nullopt;
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) return std::nullopt;
    std::string bytes(limite + 1, '\0');
    entrada.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (entrada.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(entrada.gcount()));
    return bytes;
}

// The archive, opened once: its end records, its members (through libzip) and its digest are
// all read from this open file.
class Compactado {
  public:
    // Without blocking, should a FIFO stand where the archive is looked for.
    explicit Compactado(const fs::path& caminho)
        : fd_(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~Compactado() {
        if (fd_ >= 0) ::close(fd_);
    }
    Compactado(const Compactado&) = delete;
    Compactado& operator=(const Compactado&) = delete;

    // Its size; nothing when it could not be opened or is not a regular file.
    std::optional<std::uint64_t> tamanho() const {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    // Exactly `destino.size()` bytes from `posicao`; false when the file ends first or fails.
    bool le(std::uint64_t posicao, std::span<unsigned char> destino) const {
        while (!destino.empty()) {
            const std::ptrdiff_t lidos = leParte(posicao, destino);
            if (lidos <= 0) return false;
            destino = destino.subspan(static_cast<std::size_t>(lidos));
            posicao += static_cast<std::uint64_t>(lidos);
        }
        return true;
    }

    // The size and digest of what the file holds, read in blocks; past maiorCompactadoLido
    // bytes (a file that grows as it is read) the reading stops and the size tells. Nothing when
    // it cannot be read.
    std::optional<store::HashArquivo> digesto() const {
        store::Sha256 h;
        store::HashArquivo r;
        std::array<unsigned char, tamanhoDoBloco> bloco;
        while (r.tamanho <= maiorCompactadoLido) {
            const std::ptrdiff_t lidos = leParte(r.tamanho, bloco);
            if (lidos < 0) return std::nullopt;
            if (lidos == 0) break;
            h.atualiza(
                {reinterpret_cast<const char*>(bloco.data()), static_cast<std::size_t>(lidos)});
            r.tamanho += static_cast<std::uint64_t>(lidos);
        }
        r.sha256 = h.hex();
        return r;
    }

    // A libzip source over the same open file, which libzip owns once it is given; null, with
    // `erro` set, when it cannot be made.
    zip_source_t* fonte(zip_error_t* erro) const {
        const int copia = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        std::FILE* f = copia >= 0 ? ::fdopen(copia, "rb") : nullptr;
        if (!f) {
            zip_error_set(erro, ZIP_ER_OPEN, errno);
            if (copia >= 0) ::close(copia);
            return nullptr;
        }
        zip_source_t* s = zip_source_filep_create(f, 0, -1, erro);
        if (!s) std::fclose(f);
        return s;
    }

  private:
    // Up to `destino.size()` bytes from `posicao`: how many, 0 at the end, -1 on a failure.
    std::ptrdiff_t leParte(std::uint64_t posicao, std::span<unsigned char> destino) const {
        ssize_t lidos;
        do {
            lidos = ::pread(fd_, destino.data(), destino.size(), static_cast<off_t>(posicao));
        } while (lidos < 0 && errno == EINTR);
        return lidos;
    }

    int fd_;
};

// A little-endian field of the format.
std::uint64_t campo(const unsigned char* p, int bytes) {
    std::uint64_t valor = 0;
    for (int i = bytes - 1; i >= 0; --i)
        valor = valor << 8 | p[i];
    return valor;
}

struct DiretorioDeclarado {
    std::uint64_t membros = 0;
    std::uint64_t bytes = 0;
};

// The largest central directory, in members and in bytes, that any end record near the end of
// the archive declares, itself or through the Zip64 end record it points to: libzip weighs each
// such record before it settles on a directory, and it reads the directory of each. A record
// whose directory would not lie before it is left out, as libzip refuses it unread: a few bytes
// of compressed data that happen to look like an end record then count for nothing.
DiretorioDeclarado maiorDiretorioDeclarado(const Compactado& arquivo, std::uint64_t tamanho) {
    constexpr std::size_t fim = 22, localizador = 20, fim64 = 56, maiorComentario = 0xFFFF;
    std::vector<unsigned char> cauda(
        std::min<std::uint64_t>(tamanho, maiorComentario + fim + localizador));
    const std::uint64_t inicioDaCauda = tamanho - cauda.size();
    DiretorioDeclarado maior;
    if (!arquivo.le(inicioDaCauda, cauda)) return maior;
    auto considera = [&maior](std::uint64_t membros, std::uint64_t bytes, std::uint64_t inicio,
                              std::uint64_t posicaoDoFim) {
        if (inicio > posicaoDoFim || bytes > posicaoDoFim - inicio) return;
        maior.membros = std::max(maior.membros, membros);
        maior.bytes = std::max(maior.bytes, bytes);
    };
    for (std::size_t i = 0; i + fim <= cauda.size(); ++i) {
        const unsigned char* p = cauda.data() + i;
        if (std::memcmp(p, "PK\5\6", 4) != 0) continue;
        const std::uint64_t posicao = inicioDaCauda + i;
        std::uint64_t membros = campo(p + 10, 2);
        if (i >= localizador && std::memcmp(p - localizador, "PK\6\7", 4) == 0) {
            const std::uint64_t posicao64 = campo(p - localizador + 8, 8);
            std::array<unsigned char, fim64> r;
            if (posicao64 < posicao && fim64 <= posicao - posicao64 && arquivo.le(posicao64, r) &&
                std::memcmp(r.data(), "PK\6\6", 4) == 0) {
                considera(campo(r.data() + 32, 8), campo(r.data() + 40, 8), campo(r.data() + 48, 8),
                          posicao64);
                // The plain record's count then stands for "see the Zip64 record".
                if (membros == 0xFFFF) membros = 0;
            }
        }
        considera(membros, campo(p + 12, 4), campo(p + 16, 4), posicao);
    }
    return maior;
}

bool caractereDeControle(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// A bare file name is all a member of an archive of ours may be; control characters never
// belong to one either.
bool nomeEstranho(std::string_view nome) {
    return nome.empty() || nome == "." || nome == ".." ||
           nome.find_first_of("/\\:") != std::string_view::npos ||
           std::ranges::any_of(nome, caractereDeControle);
}

// A foreign name as shown: its control characters as "?", so that it cannot break the line it is
// shown on or act on the terminal it is printed to.
std::string nomeMostrado(std::string nome) {
    std::ranges::replace_if(nome, caractereDeControle, '?');
    return nome;
}

// What a member is when it is not a regular file; nothing for a regular file. An archive made on
// Unix keeps the file's mode in the upper half of the external attributes; the MS-DOS attributes
// in the lowest byte mark a folder on any system.
std::optional<std::string_view> tipoNaoComum(zip_t* zip, zip_uint64_t indice) {
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(zip, indice, 0, &sistema, &atributos) != 0)
        return std::nullopt;
    if (sistema == ZIP_OPSYS_UNIX) {
        switch (atributos >> 16 & 0170000) {
            case 0:  // no type: a regular file, as unzip programs take it
            case 0100000:
                break;
            case 0120000:
                return "ligação simbólica";
            case 0040000:
                return "pasta";
            default:
                return "arquivo especial";
        }
    }
    constexpr zip_uint32_t pastaDoDos = 0x10;
    if (atributos & pastaDoDos) return "pasta";
    return std::nullopt;
}

ItemVerificado estranho(std::string nome, std::string_view porque) {
    return {std::move(nome), EstadoItem::Estranho,
            std::string(porque) + ": não é arquivo do período"};
}

// libzip's error in Portuguese for those a damaged archive gives; its own text for the rest.
std::string textoDoErro(zip_error_t* erro) {
    switch (zip_error_code_zip(erro)) {
        case ZIP_ER_CRC:
            return "CRC não confere";
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
            return "dados compactados danificados";
        case ZIP_ER_NOZIP:
            return "não é um arquivo ZIP completo";
        case ZIP_ER_INCONS:
            return "estrutura inconsistente";
        case ZIP_ER_EOF:
            return "fim prematuro";
        default:
            return "libzip: " + std::string(zip_error_strerror(erro));
    }
}

struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FechaMembro {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

std::string detalheDoTamanho(std::uint64_t visto, std::uint64_t esperado) {
    return "tem " + std::to_string(visto) + " bytes, o recibo diz " + std::to_string(esperado);
}

// Confere, or Difere saying how it departs from the receipt.
ItemVerificado comparado(std::string nome, const store::HashArquivo& visto,
                         const store::HashArquivo& esperado) {
    ItemVerificado item{std::move(nome), EstadoItem::Confere, {}};
    if (visto.tamanho != esperado.tamanho) {
        item.estado = EstadoItem::Difere;
        item.detalhe = detalheDoTamanho(visto.tamanho, esperado.tamanho);
    } else if (visto.sha256 != esperado.sha256) {
        item.estado = EstadoItem::Difere;
        item.detalhe = "SHA-256 difere do recibo";
    }
    return item;
}

// A regular member the receipt names: the size the directory declares against the receipt's
// before a byte is inflated; then its bytes, never more than the receipt's size and one, read to
// their end, where libzip checks the CRC.
ItemVerificado verificaMembro(zip_t* zip, zip_uint64_t indice, const ArquivoDoRecibo& esperado,
                              const ConsumidorDeMembro& consumidor) {
    const std::uint64_t limite = esperado.hash.tamanho;
    zip_stat_t declarado;
    zip_stat_init(&declarado);
    if (zip_stat_index(zip, indice, 0, &declarado) != 0)
        return {esperado.nome, EstadoItem::Corrompido, textoDoErro(zip_get_error(zip))};
    if ((declarado.valid & ZIP_STAT_SIZE) && declarado.size != limite)
        return {esperado.nome, EstadoItem::Difere, detalheDoTamanho(declarado.size, limite)};
    const std::unique_ptr<zip_file_t, FechaMembro> f(zip_fopen_index(zip, indice, 0));
    if (!f) return {esperado.nome, EstadoItem::Corrompido, textoDoErro(zip_get_error(zip))};
    store::Sha256 h;
    store::HashArquivo visto;
    std::array<char, tamanhoDoBloco> bloco;
    zip_int64_t lidos = 0;
    do {
        const auto pedidos = std::min<std::uint64_t>(bloco.size(), limite + 1 - visto.tamanho);
        lidos = zip_fread(f.get(), bloco.data(), pedidos);
        if (lidos > 0) {
            const std::string_view lido(bloco.data(), static_cast<std::size_t>(lidos));
            h.atualiza(lido);
            if (consumidor) consumidor(esperado.nome, lido);
            visto.tamanho += static_cast<std::uint64_t>(lidos);
        }
    } while (lidos > 0 && visto.tamanho <= limite);
    if (lidos < 0)
        return {esperado.nome, EstadoItem::Corrompido, textoDoErro(zip_file_get_error(f.get()))};
    if (visto.tamanho > limite)
        return {esperado.nome, EstadoItem::Corrompido,
                "passa dos " + std::to_string(limite) + " bytes declarados"};
    visto.sha256 = h.hex();
    return comparado(esperado.nome, visto, esperado.hash);
}

ItemVerificado itemDoSha256(const fs::path& caminho, const std::string& sha256) {
    ItemVerificado item{caminho.filename().string(), EstadoItem::Confere, {}};
    const auto texto = leAte(caminho, maiorSha256Lido);
    const auto linha =
        texto && texto->size() <= maiorSha256Lido ? leLinhaSha256(*texto) : std::nullopt;
    if (!texto) {
        item.estado = EstadoItem::Ausente;
        item.detalhe = "arquivo não encontrado";
    } else if (!linha) {
        item.estado = EstadoItem::Difere;
        item.detalhe = "fora do formato de sha256sum";
    } else if (*linha != sha256) {
        item.estado = EstadoItem::Difere;
        item.detalhe = "SHA-256 difere do arquivo compactado";
    }
    return item;
}

// The sizes the receipt gives its files, added up (the largest value, should they overflow).
std::uint64_t somaDoRecibo(const ArquivosDoRecibo& recibo) {
    std::uint64_t soma = 0;
    for (const ArquivoDoRecibo& a : recibo.arquivos)
        soma = a.hash.tamanho > std::numeric_limits<std::uint64_t>::max() - soma
                   ? std::numeric_limits<std::uint64_t>::max()
                   : soma + a.hash.tamanho;
    return soma;
}

}  // namespace

const char* textoDoEstado(EstadoItem estado) {
    switch (estado) {
        case EstadoItem::Confere:
            return "confere";
        case EstadoItem::Difere:
            return "difere";
        case EstadoItem::Ausente:
            return "ausente";
        case EstadoItem::AMais:
            return "a mais";
        case EstadoItem::Estranho:
            return "estranho";
        case EstadoItem::Corrompido:
            return "corrompido";
    }
    return "";
}

const char* textoDoResultado(ResultadoVerificacao resultado) {
    switch (resultado) {
        case ResultadoVerificacao::Valido:
            return "ARQUIVO COMPACTADO VÁLIDO";
        case ResultadoVerificacao::Difere:
            return "ARQUIVO COMPACTADO DIFERE DO RECIBO";
        case ResultadoVerificacao::Ilegivel:
            return "ARQUIVO COMPACTADO ILEGÍVEL";
    }
    return "";
}

Verificacao VerificaCompactado(const fs::path& arquivoZip, const ConsumidorDeMembro& consumidor) {
    Verificacao r;
    auto ilegivel = [&r](std::string motivo, const fs::path& caminho) {
        r.motivo = std::move(motivo) + ": " + caminho.string();
        return r;
    };
    const Compactado compactado(arquivoZip);
    const std::optional<std::uint64_t> tamanho = compactado.tamanho();
    if (!tamanho) return ilegivel("Arquivo compactado não encontrado", arquivoZip);
    if (*tamanho > maiorCompactadoLido)
        return ilegivel("Arquivo compactado grande demais para ser de um período (" +
                            std::to_string(*tamanho) + " bytes)",
                        arquivoZip);

    const fs::path caminhoRecibo = caminhoDoRecibo(arquivoZip);
    const auto textoRecibo = leAte(caminhoRecibo, maiorReciboLido);
    if (!textoRecibo) return ilegivel("Recibo não encontrado", caminhoRecibo);
    if (textoRecibo->size() > maiorReciboLido)
        return ilegivel("Recibo grande demais para ser de um período", caminhoRecibo);
    const auto recibo = leArquivosDoRecibo(*textoRecibo);
    if (!recibo) return ilegivel("Recibo fora do formato", caminhoRecibo);
    r.recibo = *textoRecibo;
    // Each member is read up to the receipt's size: this bounds them all.
    if (const std::uint64_t soma = somaDoRecibo(*recibo); soma > maiorCompactadoLido)
        return ilegivel("Recibo de arquivos grandes demais para um período (" +
                            std::to_string(soma) + " bytes)",
                        caminhoRecibo);

    // libzip takes no bytes for an archive without members; a ZIP file has at least its end
    // record.
    if (*tamanho == 0)
        return ilegivel("Arquivo compactado truncado ou danificado (arquivo vazio)", arquivoZip);
    if (const DiretorioDeclarado d = maiorDiretorioDeclarado(compactado, *tamanho);
        d.membros > maisMembrosLidos || d.bytes > maiorDiretorioLido)
        return ilegivel("Arquivo compactado com diretório grande demais para ser de um período (" +
                            std::to_string(d.membros) + " arquivos, " + std::to_string(d.bytes) +
                            " bytes)",
                        arquivoZip);
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = compactado.fonte(&erro);
    std::unique_ptr<zip_t, FechaZip> zip(
        fonte ? zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro) : nullptr);
    if (!zip) {
        if (fonte) zip_source_free(fonte);
        std::string motivo =
            "Arquivo compactado truncado ou danificado (" + textoDoErro(&erro) + ")";
        zip_error_fini(&erro);
        return ilegivel(std::move(motivo), arquivoZip);
    }
    zip_error_fini(&erro);
    const std::optional<store::HashArquivo> doZip = compactado.digesto();
    if (!doZip)
        return ilegivel("Arquivo compactado truncado ou danificado (erro de leitura)", arquivoZip);

    const auto membros = static_cast<zip_uint64_t>(zip_get_num_entries(zip.get(), 0));
    std::vector<std::string> nomes;
    for (zip_uint64_t i = 0; i < membros; ++i) {
        const char* nome = zip_get_name(zip.get(), i, 0);
        nomes.emplace_back(nome ? nome : "");
    }
    std::vector<bool> usado(membros, false);
    for (const ArquivoDoRecibo& esperado : recibo->arquivos) {
        zip_uint64_t i = 0;
        while (i < membros && (usado[i] || nomes[i] != esperado.nome))
            ++i;
        if (i == membros) {
            r.itens.push_back({esperado.nome, EstadoItem::Ausente,
                               "consta do recibo e falta no arquivo compactado"});
            continue;
        }
        usado[i] = true;
        if (const auto tipo = tipoNaoComum(zip.get(), i))
            r.itens.push_back(estranho(esperado.nome, *tipo));
        else
            r.itens.push_back(verificaMembro(zip.get(), i, esperado, consumidor));
    }
    std::set<std::string> nomesDoRecibo;
    for (const ArquivoDoRecibo& a : recibo->arquivos)
        nomesDoRecibo.insert(a.nome);
    for (zip_uint64_t i = 0; i < membros; ++i) {
        if (usado[i]) continue;
        const std::string& nome = nomes[i];
        if (nomeEstranho(nome))
            r.itens.push_back(estranho(nomeMostrado(nome), "nome com pasta ou caminho"));
        else if (const auto tipo = tipoNaoComum(zip.get(), i))
            r.itens.push_back(estranho(nome, *tipo));
        else if (nomesDoRecibo.count(nome))
            r.itens.push_back({nome, EstadoItem::AMais, "repetido no arquivo compactado"});
        else
            r.itens.push_back({nome, EstadoItem::AMais, "não consta do recibo"});
    }

    r.itens.push_back(comparado(arquivoZip.filename().string(), *doZip, recibo->compactado.hash));
    r.itens.push_back(itemDoSha256(caminhoDoSha256(arquivoZip), doZip->sha256));

    r.resultado = ResultadoVerificacao::Valido;
    for (const ItemVerificado& item : r.itens)
        if (item.estado != EstadoItem::Confere) r.resultado = ResultadoVerificacao::Difere;
    return r;
}

}  // namespace run
