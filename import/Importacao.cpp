/*
 * Runs the import step and holds pieces the imports share: a scope that closes window and files,
 * an observer that digests the bytes of a pass, and the counting pass. PassoImportacao starts C on
 * its worker first, runs A and B on the calling thread, then either discards C or shows its
 * outcome.
 */
#include "import/Importacao.h"

#include "import/ImportaArquivos.h"

namespace import {

namespace detalhe {

Importacao::Importacao(contexto::Validacao& v, std::string_view processo,
                       std::initializer_list<store::ArquivoDadosBase*> arquivos)
    : v_(v), arquivos_(arquivos) {
    v_.ui.abreProgresso();
    v_.mostraProcesso(processo);
}

Importacao::~Importacao() {
    for (store::ArquivoDadosBase* arquivo : arquivos_)
        arquivo->fecha();
    fechaProgresso();
}

// The flag lets an import close the window early and the destructor call this again without
// closing it twice.
void Importacao::fechaProgresso() {
    if (!progressoAberto_) return;
    v_.ui.fechaProgresso();
    progressoAberto_ = false;
}

LeituraTomada::LeituraTomada(store::ArquivoTexto& texto) : texto_(texto) {
    texto_.observaLeitura([this](std::string_view bloco) {
        sha256_.atualiza(bloco);
        utf8_.consome(reinterpret_cast<const unsigned char*>(bloco.data()), bloco.size());
        tamanho_ += bloco.size();
    });
}

LeituraTomada::~LeituraTomada() {
    texto_.observaLeitura(nullptr);
}

std::optional<store::HashArquivo> LeituraTomada::bytes() {
    // Detached first, so a later read of the text cannot add to the digest or the size.
    texto_.observaLeitura(nullptr);
    if (utf8_.utf8() != texto_.transcodifica()) return std::nullopt;
    return store::HashArquivo{tamanho_, sha256_.hex()};
}

int contaLinhas(contexto::Validacao& v, store::ArquivoTexto& texto) {
    v.totalLinhas = 0;
    // Both numbers are cleared before the count, so a failed one leaves 0 and not the figures of
    // an earlier file.
    v.numeroLinha = 0;
    std::int64_t total = 0;
    if (texto.contaLinhas(&total) != store::erro::Nenhum) return checks::ChecaErro(v);
    v.totalLinhas = static_cast<std::int32_t>(total);
    return 0;
}

}  // namespace detalhe

int PassoImportacao(contexto::Validacao& v) {
    // C is read and stored beside A and B, and shown in its turn; kept only if they succeed.
    detalhe::ImportacaoDeC c(v);
    for (int (*importa)(contexto::Validacao&) : {ImportaArquivoA, ImportaArquivoB}) {
        if (importa(v) != 0) {
            c.descarta(v);
            return importa == ImportaArquivoB ? 2 : 1;
        }
    }
    return c.conclui(v) != 0 ? 3 : 0;
}

}  // namespace import
