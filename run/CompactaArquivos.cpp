#include "run/CompactaArquivos.h"

#include <zip.h>

#include <filesystem>

#include "run/ArquivoTemporario.h"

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

// Writes the archive at `destino` through a temporary file beside it; 0 or a libzip error code.
int gravaArquivo(const contexto::Validacao& v, const std::filesystem::path& destino) {
    ArquivoTemporario temporario(destino);
    if (!temporario.criado()) return ZIP_ER_OPEN;

    int erro = 0;
    zip_t* zip = zip_open(temporario.caminho().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!zip) return erro ? erro : ZIP_ER_OPEN;
    for (const std::string& nome : nomesIncluidos(v)) {
        const std::string origem = v.caminhoNoTrabalho(nome).string();
        zip_source_t* fonte = zip_source_file(zip, origem.c_str(), 0, -1);
        const zip_int64_t indice =
            fonte ? zip_file_add(zip, nome.c_str(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS)
                  : -1;
        if (fonte && indice < 0) zip_source_free(fonte);
        // The fastest deflate level: a large mill's text files pack ten times faster than at the
        // highest level, for an archive about a fifth larger.
        if (indice < 0 ||
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(indice), ZIP_CM_DEFLATE, 1) < 0)
            return descarta(zip, ZIP_ER_INTERNAL);
    }
    if (zip_close(zip) != 0) return descarta(zip, ZIP_ER_WRITE);
    return temporario.tornaDefinitivo(destino) ? 0 : ZIP_ER_RENAME;
}

}  // namespace

std::vector<std::string> nomesIncluidos(const contexto::Validacao& v) {
    std::vector<std::string> nomes;
    for (const std::string* n : {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC})
        nomes.emplace_back(store::semBrancosFinais(*n));
    if (v.ValidaArquivoD) nomes.emplace_back(store::semBrancosFinais(v.NomeArquivoD));
    return nomes;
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

int CompactaArquivos(contexto::Validacao& v, std::string_view pastaDestino) {
    v.ui.cursorEspera();
    const std::string lista = listaDeInclusao(v);
    const std::string caminho = caminhoDoArquivoZip(pastaDestino, v);
    v.mostraProcesso("Compactando dados, Aguarde...");

    // An empty folder would put the archive at the file-system root, never what is meant here.
    const int erro =
        store::semBrancosFinais(pastaDestino).empty() ? ZIP_ER_OPEN : gravaArquivo(v, caminho);
    if (erro == 0) {
        v.mostraProcesso("Preparando para copiar, Aguarde...");
        return 0;
    }
    v.ui.cursorSeta();
    v.ui.mensagem("",
                  "Compctação Falhou!|" + caminho + "|" + lista + "|Erro:" + std::to_string(erro),
                  contexto::Icone::Nenhum);
    return 1;
}

}  // namespace run
