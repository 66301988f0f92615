#include "run/CompactaArquivos.h"

#include <zip.h>

#include <atomic>
#include <filesystem>
#include <vector>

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

struct CompactacaoAntecipada::Membro {
    std::string nome;    // the bare name in the archive
    std::string origem;  // the copy in the working directory
};

DigestosDoCompactado digestosDe(const std::vector<std::filesystem::path>& arquivos,
                                const std::filesystem::path& compactado) {
    DigestosDoCompactado d;
    for (const std::filesystem::path& a : arquivos)
        d.arquivos.push_back(store::sha256DoArquivo(a));
    d.compactado = store::sha256DoArquivo(compactado);
    return d;
}

CompactacaoAntecipada::CompactacaoAntecipada(const contexto::Validacao& v,
                                             std::string_view pastaDestino)
    : destino_(caminhoDoArquivoZip(pastaDestino, v)) {
    // An empty folder would put the archive at the file-system root, never what is meant here.
    if (store::semBrancosFinais(pastaDestino).empty()) {
        erro_ = ZIP_ER_OPEN;
        return;
    }
    std::vector<Membro> membros;
    for (std::string& nome : nomesIncluidos(v))
        membros.push_back({nome, v.caminhoNoTrabalho(nome).string()});
    trabalhador_ = std::thread([this, membros = std::move(membros)] { erro_ = grava(membros); });
}

CompactacaoAntecipada::~CompactacaoAntecipada() {
    cancelada_ = true;
    espera();
}

void CompactacaoAntecipada::espera() {
    if (trabalhador_.joinable()) trabalhador_.join();
}

int CompactacaoAntecipada::grava(const std::vector<Membro>& membros) {
    temporario_.emplace(destino_);
    if (!temporario_->criado()) return ZIP_ER_OPEN;

    int erro = 0;
    zip_t* zip = zip_open(temporario_->caminho().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) return erro ? erro : ZIP_ER_OPEN;
    zip_register_cancel_callback_with_state(zip, seCancelada, nullptr, &cancelada_);
    for (const Membro& m : membros) {
        zip_source_t* fonte = zip_source_file(zip, m.origem.c_str(), 0, -1);
        const zip_int64_t indice =
            fonte ? zip_file_add(zip, m.nome.c_str(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS)
                  : -1;
        if (fonte && indice < 0) zip_source_free(fonte);
        // The fastest deflate level: a large mill's text files pack ten times faster than at the
        // highest level, for an archive about a fifth larger.
        if (indice < 0 ||
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 1) < 0)
            return descarta(zip, ZIP_ER_INTERNAL);
    }
    if (zip_close(zip) != 0) return descarta(zip, ZIP_ER_WRITE);
    // The receipt's digests, here rather than after the checks, which they would keep waiting.
    std::vector<std::filesystem::path> origens;
    for (const Membro& m : membros)
        origens.emplace_back(m.origem);
    digestos_ = digestosDe(origens, temporario_->caminho());
    return 0;
}

int CompactacaoAntecipada::conclui() {
    espera();
    if (erro_ != 0) return erro_;
    return temporario_->tornaDefinitivo(destino_) ? 0 : ZIP_ER_RENAME;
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

    const int erro = compactacao.conclui();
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
