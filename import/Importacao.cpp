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
    // C is read and stored beside A and B, and shown in its turn; kept only if they succeed.
    detalhe::ImportacaoDeC c(v);
    for (int (*importa)(contexto::Validacao&) : {detalhe::ImportaCargas, ImportaArquivoB}) {
        if (importa(v) != 0) {
            c.descarta(v);
            v.concluiPendente();
            return importa == ImportaArquivoB ? 2 : 1;
        }
    }
    if (c.conclui(v) != 0) {
        v.concluiPendente();
        return 3;
    }
    return 0;
}

}  // namespace import
