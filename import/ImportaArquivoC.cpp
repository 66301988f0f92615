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

// The fund name of each code as file B registers it, blanks when B has none (or cannot be read),
// looked up again only when the code changes, since the lines of a code come together.
class NomesDosFundos {
  public:
    explicit NomesDosFundos(const std::filesystem::path& pasta) : cadastro_(pasta) {
        cadastro_.abre(store::modo::SoLeitura | store::modo::NegaNada);
    }

    const store::Texto<30>& nomeDe(store::Long codfun) {
        if (!consultado_ || codfun != codigo_) {
            consultado_ = true;
            codigo_ = codfun;
            cadastro_.limpa();
            cadastro_.reg.CODFUN = codfun;
            nome_ = cadastro_.aberto() &&
                            cadastro_.busca(store::EXPB::CP_CODFOR_CODFUN) == store::erro::Nenhum
                        ? cadastro_.reg.NOMEFUN
                        : store::Texto<30>{};
        }
        return nome_;
    }

  private:
    store::ArquivoDados<store::EXPB> cadastro_;
    bool consultado_ = false;
    store::Long codigo_ = 0;
    store::Texto<30> nome_;
};

// The tag of a line that could not be appended: its number, its code and date as they stand, and
// the fund name of its code.
std::string tagDaLinhaC(store::Long numero, std::string_view texto,
                        const store::Texto<30>& nomeFundo) {
    const Linha<TXC> linha(texto);
    return std::string(caixaDaLinhaC) + checks::zeros5(numero) +
           " |CODIGO:" + store::latin1ParaUtf8(linha.campo(TXC::CODFUN)) +
           " |DATA:" + store::latin1ParaUtf8(linha.campo(TXC::DATA)) +
           " |FUNDO:" + checks::comoArmazenado(nomeFundo);
}

}  // namespace

void ConverteLinhaC(contexto::Validacao& v, std::string_view texto) {
    const Linha<TXC> linha(texto);
    v.expc.limpa();
    ++v.numeroLinha;
    store::EXPC& r = v.expc.reg;
    r.CODFUN = numeroInteiro(linha.campo(TXC::CODFUN));
    r.TIPO = linha.campo(TXC::TIPO);
    // The fortnight's total is dated the period's last day, where the image of C looks for it.
    r.DATA = r.TIPO == "2" ? v.FimQuinzena : dataDDMMAAAA(linha.campo(TXC::DATA));
    r.TONFOR = numeroDecimal<decltype(r.TONFOR)>(linha.campo(TXC::TONFOR));
    r.TONANA = numeroDecimal<decltype(r.TONANA)>(linha.campo(TXC::TONANA));
    r.CARFOR = numeroInteiro(linha.campo(TXC::CARFOR));
    r.CARANA = numeroInteiro(linha.campo(TXC::CARANA));
    r.BRIX = numeroReal(linha.campo(TXC::BRIX));
    r.POL = numeroReal(linha.campo(TXC::POL));
    r.PZA = numeroReal(linha.campo(TXC::PZA));
    r.FIBRA = numeroReal(linha.campo(TXC::FIBRA));
    r.PC = numeroReal(linha.campo(TXC::PC));
    r.AR = numeroReal(linha.campo(TXC::AR));
    r.FDEP = numeroReal(linha.campo(TXC::FDEP));
    r.ATR = numeroReal(linha.campo(TXC::ATR));
    r.LINHA = static_cast<store::Long>(v.numeroLinha);
}

int ImportaArquivoC(contexto::Validacao& v) {
    detalhe::Importacao importacao(v, "Importando Dados de C", {&v.expc});
    NomesDosFundos fundos(v.pastaTrabalho);
    store::ArquivoTexto c(v.caminhoNoTrabalho(v.NomeArquivoC), TXC::tamanho);

    c.abre();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    v.expc.cria();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    v.expc.abre(store::modo::Padrao);
    if (const int codigo = checks::ChecaErro(v)) return codigo;

    for (const int codigo : {c.stream(), v.expc.stream()})
        if (codigo != store::erro::Nenhum) return checks::ChecaErro(v);
    if (const int codigo = detalhe::contaLinhas(v, c)) return codigo;

    const int codigo = detalhe::percorreLinhas(v, c, [&](std::string_view texto) {
        ConverteLinhaC(v, texto);
        if (!Linha<TXC>(texto).emBranco()) {
            // Looked up before the append, whose status the box must report.
            const store::Texto<30>& nomeFundo = fundos.nomeDe(v.expc.reg.CODFUN);
            if (v.expc.anexa() != store::erro::Nenhum)
                return checks::ChecaErroEm(v, tagDaLinhaC(v.expc.reg.LINHA, texto, nomeFundo));
        }
        detalhe::mostraProgressoDaLinha(v);
        return 0;
    });
    if (codigo) return codigo;

    c.flush();
    v.expc.flush();
    if (const int falha = checks::ChecaErro(v)) {
        v.ui.mensagem("", " ERROS INDEXANDO C", contexto::Icone::Nenhum);
        return falha;
    }
    c.fecha();
    v.expc.constroi();
    if (const int falha = checks::ChecaErro(v)) return falha;
    v.expc.fecha();
    if (const int falha = checks::ChecaErro(v)) return falha;
    importacao.fechaProgresso();
    return 0;
}

}  // namespace import
