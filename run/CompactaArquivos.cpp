#include "run/CompactaArquivos.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <new>
#include <vector>

#include "run/DeflateEmBlocos.h"
#include "run/Recibo.h"

namespace run {

namespace {

constexpr std::size_t tamanhoMaximoTexto = 259;

std::string cortado(std::string s) {
    if (s.size() > tamanhoMaximoTexto) s.resize(tamanhoMaximoTexto);
    return s;
}

// The libzip error of `zip`, then the archive discarded; `padrao` when libzip names none.
int descarta(zip_t* zip, int padrao) {
    const int erro = zip_error_code_zip(zip_get_error(zip));
    zip_discard(zip);
    return erro ? erro : padrao;
}

// Whether the file under `arquivo` has more than `limiar` bytes.
bool grande(zip_source_t* arquivo, std::uint64_t limiar) {
    zip_stat_t st;
    return zip_source_stat(arquivo, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > limiar;
}

int seCancelada(zip_t*, void* cancelada) {
    return static_cast<const std::atomic<bool>*>(cancelada)->load() ? 1 : 0;
}

}  // namespace

std::vector<std::string> nomesIncluidos(const contexto::Validacao& v) {
    std::vector<std::string> nomes;
    for (const std::string* n : {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC})
        nomes.emplace_back(store::semBrancosFinais(*n));
    if (v.ValidaArquivoD) nomes.emplace_back(store::semBrancosFinais(v.NomeArquivoD));
    return nomes;
}

// A packed file: libzip reads it through a source of ours, which hands every command on to
// libzip's own source over the file (so that the member's size, date and attributes are the
// file's, as libzip gives them) and digests on the way the bytes it reads: the bytes the archive
// holds. A large file is read in blocks deflated on the threads of `emBlocos`, and the source
// tells libzip that it gives deflated bytes, with their CRC-32 once read to the end; libzip then
// writes them as they come, in the headers libzip gives a member it deflates at level 1.
struct CompactacaoAntecipada::Membro {
    std::string nome;    // the bare name in the archive
    std::string origem;  // the copy in the working directory
    const std::function<void(std::string_view)>* antesDeLer = nullptr;
    zip_source_t* arquivo = nullptr;  // libzip's source over the file, until the command to free
    zip_error_t erro{};
    std::optional<store::Sha256> sha256;  // of the reading under way
    std::uint64_t tamanho = 0;
    std::optional<store::HashArquivo> lido;  // the last reading that reached the end

    DeflateEmBlocos* emBlocos = nullptr;  // for a large file; libzip deflates the others
    std::size_t tamanhoDoBloco = 0;
    bool fimDoArquivo = false;  // of the reading under way, in blocks
    std::size_t entregues = 0;  // bytes of the oldest deflated block given to libzip
    std::uint32_t crc = 0;      // of the last reading in blocks that reached the end

    ~Membro() { zip_error_fini(&erro); }

    static zip_int64_t comando(void* estado, void* dados, zip_uint64_t tamanho,
                               zip_source_cmd_t cmd) {
        Membro& m = *static_cast<Membro*>(estado);
        try {
            return m.executa(dados, tamanho, cmd);
        } catch (const std::bad_alloc&) {
            zip_error_set(&m.erro, ZIP_ER_MEMORY, 0);
            return -1;
        }
    }

    zip_int64_t falhou() {
        const zip_error_t* e = zip_source_error(arquivo);
        zip_error_set(&erro, zip_error_code_zip(e), zip_error_code_system(e));
        return -1;
    }

    void digere(std::string_view bytes) {
        sha256->atualiza(bytes);
        tamanho += bytes.size();
    }

    // The file's next block read, digested and queued for deflate; false when it cannot be read.
    bool leBloco() {
        std::string bloco(tamanhoDoBloco, '\0');
        std::size_t cheio = 0;
        while (cheio < bloco.size()) {
            const zip_int64_t lidos =
                zip_source_read(arquivo, bloco.data() + cheio, bloco.size() - cheio);
            if (lidos < 0) return false;
            if (lidos == 0) {
                fimDoArquivo = true;
                break;
            }
            cheio += static_cast<std::size_t>(lidos);
        }
        bloco.resize(cheio);
        digere(bloco);
        emBlocos->acrescenta(std::move(bloco), fimDoArquivo);
        return true;
    }

    // Up to `n` deflated bytes, in order, while the next blocks are read and deflated.
    zip_int64_t leDeflatado(char* dados, std::size_t n) {
        std::size_t feitos = 0;
        while (feitos < n) {
            while (!fimDoArquivo && emBlocos->cabeMais())
                if (!leBloco()) return falhou();
            if (emBlocos->vazia()) break;
            const std::string* saida = emBlocos->proximo();
            if (!saida) {
                zip_error_set(&erro, ZIP_ER_ZLIB, 0);
                return -1;
            }
            const std::size_t parte = std::min(saida->size() - entregues, n - feitos);
            std::copy_n(saida->data() + entregues, parte, dados + feitos);
            feitos += parte;
            entregues += parte;
            if (entregues == saida->size()) {
                emBlocos->descartaProximo();
                entregues = 0;
            }
        }
        if (fimDoArquivo && emBlocos->vazia() && !lido) {
            crc = emBlocos->crc();
            lido = store::HashArquivo{tamanho, sha256->hex()};
        }
        return static_cast<zip_int64_t>(feitos);
    }

    zip_int64_t executa(void* dados, zip_uint64_t n, zip_source_cmd_t cmd) {
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                if (*antesDeLer) (*antesDeLer)(nome);
                if (zip_source_open(arquivo) < 0) return falhou();
                sha256.emplace();
                tamanho = 0;
                lido.reset();
                if (emBlocos) {
                    emBlocos->reinicia();
                    fimDoArquivo = false;
                    entregues = 0;
                }
                return 0;
            case ZIP_SOURCE_READ: {
                if (emBlocos) return leDeflatado(static_cast<char*>(dados), n);
                const zip_int64_t lidos = zip_source_read(arquivo, dados, n);
                if (lidos < 0) return falhou();
                if (lidos > 0) {
                    digere({static_cast<const char*>(dados), static_cast<std::size_t>(lidos)});
                } else if (!lido) {
                    lido = store::HashArquivo{tamanho, sha256->hex()};
                }
                return lidos;
            }
            case ZIP_SOURCE_CLOSE:
                // Blocks still queued (a cancelled writing) are not kept until the next reading.
                if (emBlocos) emBlocos->reinicia();
                return zip_source_close(arquivo) < 0 ? falhou() : 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(dados);
                if (zip_source_stat(arquivo, st) < 0) return falhou();
                if (emBlocos) {
                    // As libzip's own deflate reports it: the method, and the size and CRC of the
                    // bytes read once they are all read; the deflated size libzip counts itself.
                    st->valid |= ZIP_STAT_COMP_METHOD;
                    st->valid &= ~static_cast<zip_uint64_t>(ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC);
                    st->comp_method = ZIP_CM_DEFLATE;
                    if (lido) {
                        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_CRC;
                        st->size = lido->tamanho;
                        st->crc = crc;
                    }
                }
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
                auto* atributos = static_cast<zip_file_attributes_t*>(dados);
                if (zip_source_get_file_attributes(arquivo, atributos) < 0) return falhou();
                if (emBlocos) {
                    // What libzip's deflate at level 1 (nivelDoDeflate) adds to the file's:
                    // deflate's version and the "super fast" option (bits 1 and 2), under the
                    // mask of the general purpose bits libzip lets a source set.
                    atributos->valid |= ZIP_FILE_ATTRIBUTES_VERSION_NEEDED |
                                        ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
                    atributos->version_needed = 20;
                    atributos->general_purpose_bit_mask = 0x0836;
                    atributos->general_purpose_bit_flags = 2 << 1;
                }
                return sizeof(zip_file_attributes_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&erro, dados, n);
            case ZIP_SOURCE_FREE:
                zip_source_free(arquivo);
                arquivo = nullptr;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(
                    ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                    ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_GET_FILE_ATTRIBUTES, -1);
            default:
                zip_error_set(&erro, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

DigestosDoCompactado digestosDe(const std::vector<std::filesystem::path>& arquivos,
                                const std::filesystem::path& compactado) {
    DigestosDoCompactado d;
    for (const std::filesystem::path& a : arquivos)
        d.arquivos.push_back(store::sha256DoArquivo(a));
    d.compactado = store::sha256DoArquivo(compactado);
    return d;
}

std::string textoArquivoAlterado(std::string_view nome) {
    return "Arquivo " + std::string(nome) + " alterado durante a validação";
}

CompressaoEmBlocos CompressaoEmBlocos::padrao() {
    CompressaoEmBlocos c;
    // Measured with 1,500,000 loads beside the run's other threads: two threads take the ZIP's
    // 1.9 s to 1.0 s, four to 0.5 s, six to 0.4 s; eight gain nothing more and hold more blocks.
    c.threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    return c;
}

CompactacaoAntecipada::CompactacaoAntecipada(const contexto::Validacao& v,
                                             std::string_view pastaDestino,
                                             const CompressaoEmBlocos& compressao)
    : destino_(caminhoDoArquivoZip(pastaDestino, v)),
      nomes_(nomesIncluidos(v)),
      antesDeLer_(v.ganchos.antesDeCompactar),
      compressao_(compressao) {
    // An empty folder would put the archive at the file-system root, never what is meant here.
    if (store::semBrancosFinais(pastaDestino).empty()) {
        erro_ = ZIP_ER_OPEN;
        return;
    }
    std::vector<Membro> membros(nomes_.size());
    for (std::size_t i = 0; i < nomes_.size(); ++i) {
        membros[i].nome = nomes_[i];
        membros[i].origem = v.caminhoNoTrabalho(nomes_[i]).string();
        membros[i].antesDeLer = &antesDeLer_;
    }
    trabalhador_ =
        std::thread([this, membros = std::move(membros)]() mutable { erro_ = grava(membros); });
}

CompactacaoAntecipada::~CompactacaoAntecipada() {
    cancelada_ = true;
    espera();
}

void CompactacaoAntecipada::espera() {
    if (trabalhador_.joinable()) trabalhador_.join();
}

int CompactacaoAntecipada::grava(std::vector<Membro>& membros) {
    temporario_.emplace(destino_);
    if (!temporario_->criado()) return ZIP_ER_OPEN;

    // Made before the archive, so that it outlives libzip's use of the members.
    std::optional<DeflateEmBlocos> deflate;
    int erro = 0;
    zip_t* zip = zip_open(temporario_->caminho().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) return erro ? erro : ZIP_ER_OPEN;
    zip_register_cancel_callback_with_state(zip, seCancelada, nullptr, &cancelada_);
    // The members stay where they are (the vector is not resized) until libzip is done with
    // them, at the close or the discard.
    for (Membro& m : membros) {
        m.arquivo = zip_source_file(zip, m.origem.c_str(), 0, -1);
        if (m.arquivo && grande(m.arquivo, compressao_.limiar)) {
            try {
                if (!deflate) deflate.emplace(compressao_.threads);
                m.emBlocos = &*deflate;
                m.tamanhoDoBloco = compressao_.tamanhoDoBloco;
            } catch (const std::exception&) {
                // Without threads of its own the file goes to libzip like a small one.
            }
        }
        zip_source_t* fonte = m.arquivo ? zip_source_function(zip, Membro::comando, &m) : nullptr;
        if (m.arquivo && !fonte) zip_source_free(m.arquivo);
        const zip_int64_t indice =
            fonte ? zip_file_add(zip, m.nome.c_str(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS)
                  : -1;
        if (fonte && indice < 0) zip_source_free(fonte);
        if (indice < 0) return descarta(zip, ZIP_ER_INTERNAL);
        // The fastest deflate level: a large mill's text files pack ten times faster than at the
        // highest level, for an archive about a fifth larger. A member deflated in blocks keeps
        // the default method, which makes libzip take the source's deflated bytes as they are.
        if (!m.emBlocos && zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice),
                                                    ZIP_CM_DEFLATE, nivelDoDeflate) < 0)
            return descarta(zip, ZIP_ER_INTERNAL);
    }
    if (zip_close(zip) != 0) return descarta(zip, ZIP_ER_WRITE);
    for (Membro& m : membros)
        digestos_.arquivos.push_back(std::move(m.lido));
    // The archive's digest for the receipt, here rather than after the checks, which it would
    // keep waiting.
    digestos_.compactado = store::sha256DoArquivo(temporario_->caminho());
    return 0;
}

std::optional<std::string> CompactacaoAntecipada::divergente(
    const contexto::TextosTomados& tomados) {
    espera();
    if (erro_ != 0) return std::nullopt;
    for (std::size_t i = 0; i < nomes_.size(); ++i) {
        const auto tomado = tomados.find(nomes_[i]);
        if (tomado == tomados.end() || digestos_.arquivos[i] != tomado->second) return nomes_[i];
    }
    return std::nullopt;
}

int CompactacaoAntecipada::conclui(const contexto::TextosTomados& tomados) {
    if (divergente(tomados)) return ZIP_ER_CHANGED;
    if (erro_ != 0) return erro_;
    RecibosAnteriores anteriores(destino_);
    if (!anteriores.afastados() || !temporario_->tornaDefinitivo(destino_)) return ZIP_ER_RENAME;
    anteriores.descarta();
    return 0;
}

std::string caminhoDoArquivoZip(std::string_view pastaDestino, const contexto::Validacao& v) {
    return cortado(std::string(store::semBrancosFinais(pastaDestino)) + "/" +
                   std::string(store::semBrancosFinais(v.NomeArquivoZIP)));
}

std::string listaDeInclusao(const contexto::Validacao& v) {
    std::string lista;
    for (const std::string& nome : nomesIncluidos(v)) {
        if (!lista.empty()) lista += '|';
        lista += nome;
    }
    return cortado(lista);
}

int CompactaArquivos(contexto::Validacao& v, CompactacaoAntecipada& compactacao) {
    v.ui.cursorEspera();
    const std::string lista = listaDeInclusao(v);
    v.mostraProcesso("Compactando dados, Aguarde...");

    const int erro = compactacao.conclui(v.textosTomados);
    if (erro == 0) {
        v.mostraProcesso("Preparando para copiar, Aguarde...");
        return 0;
    }
    v.ui.cursorSeta();
    v.ui.mensagem("",
                  "Compctação Falhou!|" + compactacao.destino() + "|" + lista +
                      "|Erro:" + std::to_string(erro),
                  contexto::Icone::Nenhum);
    return 1;
}

int CompactaArquivos(contexto::Validacao& v, std::string_view pastaDestino) {
    CompactacaoAntecipada compactacao(v, pastaDestino);
    return CompactaArquivos(v, compactacao);
}

}  // namespace run
