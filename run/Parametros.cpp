/*
 * Reads and changes the mill's parameters record through `v.par`, using the first record the file
 * yields. Each function opens and closes the file itself, and the record read stays in `v.par.reg`
 * for the caller. A change is checked in full before the file is opened, so a refused one leaves
 * it untouched.
 */
#include "run/Parametros.h"

#include "checks/CpfCnpj.h"
#include "checks/LogErros.h"
#include "run/PreparaValidacao.h"
#include "store/Codificacao.h"

namespace run {

std::optional<std::string> normalizaCNPJUsina(std::string_view cnpj) {
    const std::string_view aparado = store::semBrancos(cnpj);
    if (checks::formatoCNPJAlfanumerico(aparado)) {
        if (!checks::ValidaCNPJ(aparado)) return std::nullopt;
        return std::string(aparado);
    }
    std::string digitos = std::to_string(checks::valorInteiro(cnpj));
    // The number has lost its leading zeros: 1234567 becomes 00000001234567 before its check
    // digits are tested.
    if (digitos.size() < 14) digitos.insert(0, 14 - digitos.size(), '0');
    if (!checks::ValidaCNPJ(digitos)) return std::nullopt;
    return digitos;
}

int LeParametros(contexto::Validacao& v) {
    int codigo = v.par.abreOuCria(store::modo::Padrao);
    // Reading needs no right to write: a folder that refuses it is read as it stands, where a
    // missing file holds no record.
    if (codigo == store::erro::AcessoNegado && store::pastaSomenteLeitura(v.pastaTrabalho)) {
        codigo = v.par.abre(store::modo::SoLeitura | store::modo::NegaNada);
        // A missing file becomes the same code as an empty one, so callers have a single "no
        // record" case; registering it also makes it the last status.
        if (codigo == store::erro::ArquivoNaoEncontrado)
            codigo = store::registraStatus(nullptr, store::erro::FimDosRegistros);
    }
    if (codigo == 0) codigo = v.par.posiciona();
    if (codigo == 0) codigo = v.par.proximo();
    // Closing may replace the last status, so it is saved before and put back after for the
    // caller's message.
    const store::Status falha = store::ultimoStatus();
    v.par.fecha();
    store::restauraStatus(falha);
    return codigo;
}

int GravaParametros(contexto::Validacao& v, const AlteracaoParametros& alteracao) {
    if (alteracao.codigo && !codigoUsinaSeguro(*alteracao.codigo)) {
        v.ui.mensagem("ERRO", textoCodigoUsinaInvalido, contexto::Icone::Exclamacao);
        return 1;
    }
    std::optional<std::string> cnpj;
    if (alteracao.cnpj) {
        cnpj = normalizaCNPJUsina(*alteracao.cnpj);
        if (!cnpj) {
            v.ui.mensagem("ERRO", "CNPJ está Errado!", contexto::Icone::Nenhum);
            return 1;
        }
    }

    if (v.par.abreOuCria(store::modo::Padrao) != 0) return checks::ChecaErro(v);
    v.par.posiciona();
    const bool existe = v.par.proximo() == 0;
    // Clears the buffer, so that fields not given in a first record do not carry over leftovers.
    if (!existe) v.par.limpa();
    store::PAR& r = v.par.reg;
    if (alteracao.codigo) r.CODUSI = store::utf8ParaLatin1(*alteracao.codigo);
    if (alteracao.unidade) r.NOMEUSINA = store::utf8ParaLatin1(*alteracao.unidade);
    if (alteracao.razaoSocial) r.USI_EMPRESA = store::utf8ParaLatin1(*alteracao.razaoSocial);
    if (cnpj) r.CGCUSINA = *cnpj;
    if (alteracao.validarD) r.EMAILESC = std::string(1, *alteracao.validarD);
    const int resultado = existe ? v.par.altera() : v.par.adiciona();
    // The error box comes before the close, while the last status is still that of the write.
    const int codigo = resultado == 0 ? 0 : checks::ChecaErro(v);
    v.par.fecha();
    return codigo;
}

}  // namespace run
