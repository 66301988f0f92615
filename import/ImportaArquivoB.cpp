/*
 * Turns the lines of text file B into records of EXPB. ImportaArquivoB re-creates the data file,
 * counts the lines, then goes through them again: ConverteLinhaB numbers a line and fills
 * v.expb.reg, and the callback adds that record or ends the pass with a tagged box. These steps
 * share the record buffer in v, so the conversion has to come before the add and the tag.
 */
#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "import/Conversoes.h"
#include "import/ImportaArquivos.h"
#include "import/Importacao.h"
#include "import/InspecaoLinha.h"
#include "import/Layouts.h"
#include "store/Codificacao.h"

namespace import {

namespace {

// The tag of a line that could not be added: its number, and its code and names as they stand.
std::string tagDaLinhaB(store::Long numero, std::string_view texto) {
    const Linha<TXB> linha(texto);
    return std::string(caixaDaLinhaB) + checks::zeros5(numero) +
           " |CODIGO:" + store::latin1ParaUtf8(linha.campo(TXB::CODFUN)) +
           " |NOME:" + store::latin1ParaUtf8(linha.campo(TXB::NOMEFOR)) +
           " |FUNDO:" + store::latin1ParaUtf8(linha.campo(TXB::NOMEFUN));
}

}  // namespace

store::EXPB fornecedorDaLinha(std::string_view texto, store::Long numero) {
    const Linha<TXB> linha(texto);
    store::EXPB r;
    r.CODFUN = numeroInteiro(linha.campo(TXB::CODFUN));
    r.NOMEFOR = linha.campo(TXB::NOMEFOR);
    r.NOMEFUN = linha.campo(TXB::NOMEFUN);
    r.CPF_CNPJ = linha.campo(TXB::CPF_CNPJ);
    r.UF = linha.campo(TXB::UF);
    r.MUNICIPIO = linha.campo(TXB::MUNICIPIO);
    r.TIPOFORNE = linha.campo(TXB::TIPOFORNE);
    r.AFC = linha.campo(TXB::AFC);
    r.SINDICATO = linha.campo(TXB::SINDICATO);
    r.MAIORATR = linha.campo(TXB::MAIORATR);
    r.LINHA = numero;
    return r;
}

void ConverteLinhaB(contexto::Validacao& v, std::string_view texto) {
    ++v.numeroLinha;
    v.expb.reg = fornecedorDaLinha(texto, static_cast<store::Long>(v.numeroLinha));
}

int ImportaArquivoB(contexto::Validacao& v) {
    // Declared before the text file, so it is destroyed after it; its destructor closes v.expb and
    // the window on each early return below.
    detalhe::Importacao importacao(v, "Importando Dados de B", {&v.expb});
    store::ArquivoTexto b(v.caminhoNoTrabalho(v.NomeArquivoB), TXB::tamanho);

    b.abre();
    if (const int codigo = checks::ChecaErroEm(v, "Abrindo:VXDATTXB")) return codigo;
    v.expb.cria();
    if (const int codigo = checks::ChecaErroEm(v, "Criando:VXDAT90B")) return codigo;
    v.expb.abre(store::modo::Padrao);
    if (const int codigo = checks::ChecaErroEm(v, "Abrindo:VXDAT90B")) return codigo;

    for (const int codigo : {b.stream(), v.expb.stream()})
        if (codigo != store::erro::Nenhum) return checks::ChecaErro(v);
    if (const int codigo = detalhe::contaLinhas(v, b)) return codigo;

    // Made only after the counting pass, so the digest covers the second reading alone and no byte
    // is counted twice.
    detalhe::LeituraTomada tomada(b);
    const int codigo = detalhe::percorreLinhas(v, b, [&](std::string_view texto) {
        ConverteLinhaB(v, texto);
        // A code that reads as 0 (blank or not a number, a blank line too) is no supplier.
        if (v.expb.reg.CODFUN != 0 && v.expb.adiciona() != store::erro::Nenhum)
            return checks::ChecaErroEm(v, tagDaLinhaB(v.expb.reg.LINHA, texto));
        detalhe::mostraProgressoDaLinha(v);
        return 0;
    });
    if (codigo) return codigo;
    // No digest comes back when the encoding judged at the open does not match the bytes read; the
    // import then goes on without recording the text.
    if (auto bytes = tomada.bytes()) v.tomaTexto(v.NomeArquivoB, std::move(*bytes));

    importacao.fechaProgresso();
    b.flush();
    b.fecha();
    v.expb.flush();
    if (const int falha = checks::ChecaErro(v)) return falha;
    v.expb.constroi();
    if (const int falha = checks::ChecaErro(v)) return falha;
    v.expb.fecha();
    return checks::ChecaErro(v);
}

}  // namespace import
