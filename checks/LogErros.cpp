#include "checks/LogErros.h"

#include "checks/Renderizacao.h"

namespace checks {

namespace {
constexpr std::size_t tamanhoComposicao = 99;

std::string textoDoErro(const store::Status& s) {
    return "Erro: " + s.texto + "|" + std::to_string(s.codigo);
}
}  // namespace

namespace {
void anotaDanificado(contexto::Validacao& v, const store::Status& s) {
    if (v.arquivoDanificado.empty()) v.arquivoDanificado = s.arquivoDanificado;
}
}  // namespace

int ChecaErro(contexto::Validacao& v) {
    const store::Status s = store::ultimoStatus();
    if (s.ok()) return 0;
    anotaDanificado(v, s);
    v.ui.cursorSeta();
    v.ui.mensagem("Erro grave", textoDoErro(s), contexto::Icone::Pare);
    return s.codigo;
}

int ChecaErroEm(contexto::Validacao& v, std::string_view tag) {
    const store::Status s = store::ultimoStatus();
    if (s.ok()) return 0;
    anotaDanificado(v, s);
    v.ui.cursorSeta();
    v.ui.mensagem("Erro grave", std::string(tag) + "|" + textoDoErro(s), contexto::Icone::Pare);
    return s.codigo;
}

int GravaErro(contexto::Validacao& v, int tipo, std::string_view texto) {
    ++v.TotalLinhas;
    if (tipo == LinhaDeErro) ++v.TotalErros;
    v.err.limpa();
    v.err.reg.NUMERO = v.TotalLinhas;
    const std::string latin1 = store::utf8ParaLatin1(texto);
    v.err.reg.TIPODEERRO = std::string_view(latin1).substr(0, tamanhoComposicao);
    v.err.anexa();
    if (ChecaErro(v) != 0 && v.ui.perguntaParar("Erro gravando arquivo de erros")) {
        v.fechaTodos();
        v.ui.encerraPrograma();
    }
    return 0;
}

std::string RotuloLinhaA(store::Long linha) {
    return "(A):L-" + zeros5(linha) + " =";
}
std::string RotuloLinhaB(store::Long linha) {
    return "(B):L-" + zeros5(linha) + " =";
}
std::string RotuloLinhaC(store::Long codfun) {
    return "(C):L-" + zeros8(codfun) + " =";
}

void GravaCabecalho(contexto::Validacao& v) {
    GravaErro(v, LinhaInformativa,
              std::string(store::semBrancos(v.NOMEUSINA)) +
                  ", VALIDANDO ARQUIVOS da QZ:   " + data(v.FimQuinzena));
}

int AbreArquivosValidacao(contexto::Validacao& v) {
    const std::pair<store::ArquivoDadosBase*, const char*> arquivos[] = {
        {&v.expa, "90A"}, {&v.expb, "90B"}, {&v.expc, "90C"}, {&v.expd, "90D"}};
    for (const auto& [arquivo, tag] : arquivos) {
        arquivo->abre(store::modo::Padrao);
        if (const int codigo = ChecaErroEm(v, tag)) return codigo;
    }
    v.expcc.abre(store::modo::Padrao);
    if (const int codigo = ChecaErroEm(v, "9CC")) return codigo;
    v.expcc.constroi();
    v.err.abre(store::modo::Padrao);
    if (const int codigo = ChecaErroEm(v, "ERR")) return codigo;
    v.err.stream();
    return 0;
}

void FechaArquivosValidacao(contexto::Validacao& v) {
    v.expa.fecha();
    v.expb.fecha();
    v.expc.fecha();
    v.expd.fecha();
    v.expcc.fecha();
    if (v.err.aberto()) {
        v.err.flush();
        v.err.constroi();
        v.err.fecha();
    }
}

}  // namespace checks
