#include "run/VerificaCompactado.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "run/Recibo.h"
#include "store/Sha256.h"

namespace run {

namespace {

std::optional<std::string> leTudo(const std::filesystem::path& caminho) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(caminho, ec)) return std::nullopt;
    const auto tamanho = std::filesystem::file_size(caminho, ec);
    std::ifstream entrada(caminho, std::ios::binary);
    if (ec || !entrada) return std::nullopt;
    std::string bytes(tamanho, '\0');
    entrada.read(bytes.data(), static_cast<std::streamsize>(tamanho));
    if (static_cast<std::uintmax_t>(entrada.gcount()) != tamanho) return std::nullopt;
    return bytes;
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

struct Membro {
    std::string nome;
    std::optional<store::HashArquivo> hash;  // nothing when its bytes could not be read whole
    std::string falha;                       // why not
};

struct FechaZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Every member read to its end, which makes libzip check its CRC.
std::vector<Membro> leMembros(zip_t* zip) {
    std::vector<Membro> membros;
    const zip_int64_t total = zip_get_num_entries(zip, 0);
    std::array<char, 1 << 16> bloco;
    for (zip_int64_t i = 0; i < total; ++i) {
        const auto indice = static_cast<zip_uint64_t>(i);
        Membro m;
        const char* nome = zip_get_name(zip, indice, 0);
        m.nome = nome ? nome : "";
        zip_file_t* f = zip_fopen_index(zip, indice, 0);
        if (!f) {
            m.falha = textoDoErro(zip_get_error(zip));
            membros.push_back(std::move(m));
            continue;
        }
        store::Sha256 h;
        store::HashArquivo hash;
        zip_int64_t lidos = 0;
        while ((lidos = zip_fread(f, bloco.data(), bloco.size())) > 0) {
            h.atualiza({bloco.data(), static_cast<std::size_t>(lidos)});
            hash.tamanho += static_cast<std::uint64_t>(lidos);
        }
        if (lidos < 0) {
            m.falha = textoDoErro(zip_file_get_error(f));
        } else {
            hash.sha256 = h.hex();
            m.hash = std::move(hash);
        }
        zip_fclose(f);
        membros.push_back(std::move(m));
    }
    return membros;
}

// Confere, or Difere saying how it departs from the receipt.
ItemVerificado comparado(std::string nome, const store::HashArquivo& visto,
                         const store::HashArquivo& esperado) {
    ItemVerificado item{std::move(nome), EstadoItem::Confere, {}};
    if (visto.tamanho != esperado.tamanho) {
        item.estado = EstadoItem::Difere;
        item.detalhe = "tem " + std::to_string(visto.tamanho) + " bytes, o recibo diz " +
                       std::to_string(esperado.tamanho);
    } else if (visto.sha256 != esperado.sha256) {
        item.estado = EstadoItem::Difere;
        item.detalhe = "SHA-256 difere do recibo";
    }
    return item;
}

ItemVerificado itemDoMembro(const Membro& m, const ArquivoDoRecibo& esperado) {
    if (!m.hash) return {m.nome, EstadoItem::Corrompido, m.falha};
    return comparado(m.nome, *m.hash, esperado.hash);
}

ItemVerificado itemDoSha256(const std::filesystem::path& caminho, const std::string& sha256) {
    ItemVerificado item{caminho.filename().string(), EstadoItem::Confere, {}};
    const auto texto = leTudo(caminho);
    const auto linha = texto ? leLinhaSha256(*texto) : std::nullopt;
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

Verificacao VerificaCompactado(const std::filesystem::path& arquivoZip) {
    Verificacao r;
    const auto bytes = leTudo(arquivoZip);
    if (!bytes) {
        r.motivo = "Arquivo compactado não encontrado: " + arquivoZip.string();
        return r;
    }
    const std::filesystem::path caminhoRecibo = caminhoDoRecibo(arquivoZip);
    const auto textoRecibo = leTudo(caminhoRecibo);
    if (!textoRecibo) {
        r.motivo = "Recibo não encontrado: " + caminhoRecibo.string();
        return r;
    }
    const auto recibo = leArquivosDoRecibo(*textoRecibo);
    if (!recibo) {
        r.motivo = "Recibo fora do formato: " + caminhoRecibo.string();
        return r;
    }

    // libzip takes no bytes for an archive without members; a ZIP file has at least its end
    // record.
    if (bytes->empty()) {
        r.motivo =
            "Arquivo compactado truncado ou danificado (arquivo vazio): " + arquivoZip.string();
        return r;
    }
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &erro);
    std::unique_ptr<zip_t, FechaZip> zip(
        fonte ? zip_open_from_source(fonte, ZIP_RDONLY | ZIP_CHECKCONS, &erro) : nullptr);
    if (!zip) {
        if (fonte) zip_source_free(fonte);
        r.motivo = "Arquivo compactado truncado ou danificado (" + textoDoErro(&erro) +
                   "): " + arquivoZip.string();
        zip_error_fini(&erro);
        return r;
    }
    zip_error_fini(&erro);

    const std::vector<Membro> membros = leMembros(zip.get());
    std::vector<bool> usado(membros.size(), false);
    for (const ArquivoDoRecibo& esperado : recibo->arquivos) {
        std::size_t i = 0;
        while (i < membros.size() && (usado[i] || membros[i].nome != esperado.nome))
            ++i;
        if (i == membros.size()) {
            r.itens.push_back({esperado.nome, EstadoItem::Ausente,
                               "consta do recibo e falta no arquivo compactado"});
            continue;
        }
        usado[i] = true;
        r.itens.push_back(itemDoMembro(membros[i], esperado));
    }
    std::set<std::string> nomesDoRecibo;
    for (const ArquivoDoRecibo& a : recibo->arquivos)
        nomesDoRecibo.insert(a.nome);
    for (std::size_t i = 0; i < membros.size(); ++i) {
        if (usado[i]) continue;
        const Membro& m = membros[i];
        if (nomeEstranho(m.nome))
            r.itens.push_back({nomeMostrado(m.nome), EstadoItem::Estranho,
                               "nome com pasta ou caminho: não é arquivo do período"});
        else if (nomesDoRecibo.count(m.nome))
            r.itens.push_back({m.nome, EstadoItem::AMais, "repetido no arquivo compactado"});
        else
            r.itens.push_back({m.nome, EstadoItem::AMais, "não consta do recibo"});
    }

    store::HashArquivo doZip{bytes->size(), store::sha256Hex(*bytes)};
    r.itens.push_back(comparado(arquivoZip.filename().string(), doZip, recibo->compactado.hash));
    r.itens.push_back(itemDoSha256(caminhoDoSha256(arquivoZip), doZip.sha256));

    r.resultado = ResultadoVerificacao::Valido;
    for (const ItemVerificado& item : r.itens)
        if (item.estado != EstadoItem::Confere) r.resultado = ResultadoVerificacao::Difere;
    return r;
}

}  // namespace run
