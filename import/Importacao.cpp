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

void Importacao::fechaProgresso() {
    if (!progressoAberto_) return;
    v_.ui.fechaProgresso();
    progressoAberto_ = false;
}

int contaLinhas(contexto::Validacao& v, store::ArquivoTexto& texto) {
    v.totalLinhas = 0;
    v.numeroLinha = 0;
    return percorreLinhas(v, texto, [&](std::string_view) {
        ++v.totalLinhas;
        return 0;
    });
}

}  // namespace detalhe

int PassoImportacao(contexto::Validacao& v) {
    if (ImportaArquivoA(v) != 0) return 1;
    if (ImportaArquivoB(v) != 0) return 2;
    if (ImportaArquivoC(v) != 0) return 3;
    return 0;
}

}  // namespace import
