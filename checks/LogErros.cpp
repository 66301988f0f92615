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
    // A list that lost a line is not whole whatever follows (a full disk refuses every line after
    // the first, and may have taken the lines before it): the failure is shown once, and the
    // lines after it are counted but not written.
    if (!v.falhaDaLista.ok()) return 0;
    v.err.limpa();
    v.err.reg.NUMERO = v.TotalLinhas;
    const std::string latin1 = store::utf8ParaLatin1(texto);
    v.err.reg.TIPODEERRO = std::string_view(latin1).substr(0, tamanhoComposicao);
    v.err.anexa();
    if (ChecaErro(v) == 0) return 0;
    v.falhaDaLista = store::ultimoStatus();
    if (v.ui.perguntaParar("Erro gravando arquivo de erros")) {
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
    v.falhaDaLista = {};
    auto falhou = [&](std::string_view tag) {
        const int codigo = ChecaErroEm(v, tag);
        if (codigo != 0) v.falhaDaLista = store::ultimoStatus();
        return codigo;
    };
    // Until its last line is committed, so that a list cut short (by a file the checks cannot
    // open, a refused write, a killed run) is never read as the run's list.
    v.err.marcaIncompleto();
    if (const int codigo = falhou("ERR")) return codigo;
    const std::pair<store::ArquivoDadosBase*, const char*> arquivos[] = {
        {&v.expa, "90A"}, {&v.expb, "90B"}, {&v.expc, "90C"}, {&v.expd, "90D"}};
    for (const auto& [arquivo, tag] : arquivos) {
        arquivo->abre(store::modo::Padrao);
        if (const int codigo = falhou(tag)) return codigo;
    }
    v.expcc.abre(store::modo::Padrao);
    if (const int codigo = falhou("9CC")) return codigo;
    v.expcc.constroi();
    v.err.abre(store::modo::Padrao);
    if (const int codigo = falhou("ERR")) return codigo;
    v.err.stream();
    return 0;
}

void FechaArquivosValidacao(contexto::Validacao& v) {
    v.expa.fecha();
    v.expb.fecha();
    v.expc.fecha();
    v.expd.fecha();
    v.expcc.fecha();
    if (v.err.aberto() && v.falhaDaLista.ok() &&
        (v.err.flush() != 0 || v.err.constroi() != 0 || v.err.fecha() != 0 ||
         v.err.desmarcaIncompleto() != 0)) {
        ChecaErro(v);
        v.falhaDaLista = store::ultimoStatus();
    }
    if (!v.err.marcado()) return;  // no list begun, or a whole one
    // A list that is not whole is nobody's list, but the room it takes of a full disk is wanted by
    // the rest of the run (its record, its settings): it goes, and its mark stays, let go, for the
    // readers.
    v.err.fecha();
    v.err.remove();
    v.err.soltaMarca();
}

}  // namespace checks
