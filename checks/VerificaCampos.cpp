/*
 * Tests the records of A and B field by field and writes an error line for each condition that
 * fails. LeRegistros moves a file, PercorreArquivo wraps it with the step message, progress and
 * failure report, and the record checks read the current buffer. The conditions of a load sit in
 * one template that hands each failure to a callback, so the check that writes lines and the
 * yes/no answer of CargaComAchados cannot drift apart. The order of the tests is the order of the
 * lines in the error file.
 */
#include "checks/VerificaCampos.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "checks/CpfCnpj.h"
#include "checks/LogErros.h"
#include "checks/Renderizacao.h"

namespace checks {

namespace {

// Writes the finding `texto` + `valor` of the record whose label is `rotulo`.
class Achados {
  public:
    // The label is built once per record and put before each of its findings.
    Achados(contexto::Validacao& v, std::string rotulo) : v_(v), rotulo_(std::move(rotulo)) {}
    void grava(std::string_view texto, const std::string& valor) {
        GravaErro(v_, LinhaDeErro, rotulo_ + std::string(texto) + valor);
    }

  private:
    contexto::Validacao& v_;
    std::string rotulo_;
};

// A plain range test also takes bytes of accented letters, which may be negative as char and would
// be undefined for std::isdigit.
constexpr bool ehDigito(char c) {
    return c >= '0' && c <= '9';
}

// Any value other than the two letters, a blank included, leaves the clarifier check on.
bool clarificanteLigado(const contexto::Validacao& v) {
    return v.ChecaClarificante != 'N' && v.ChecaClarificante != 'n';
}

// Calls `achado(texto, valor)` for each failed condition of load `a`, in the order of its lines.
template <class F>
void condicoesDaCarga(const contexto::Validacao& v, const store::EXPA& a, F&& achado) {
    // The conditions are independent: a load with CODFUN 0 and PESOLIQ 0 gives two findings, in
    // this order.
    if (a.CODFUN == 0) achado("Cod For/Fundo inválido ", zeros8(a.CODFUN));
    if (a.NCERT == 0) achado("Certif. de pesagem inválido ", zeros8(a.NCERT));
    // Both ends belong to the period, so a load dated exactly InicioQuinzena or FimQuinzena
    // passes.
    if (a.DATAP1 < v.InicioQuinzena || a.DATAP1 > v.FimQuinzena)
        achado("Data inválida ", data(a.DATAP1));
    if (a.PESOLIQ == 0) achado("Peso inválido ", inteiroVirgula6(a.PESOLIQ));
    // Only the first character is tested: a blank clarifier is a finding with Brix 18.5 but not
    // with Brix 0.
    if (clarificanteLigado(v) && !ehDigito(a.CLARIFICANTE[0]) && a.BRIX > 0.0)
        achado("Clarificante inválido ", comoArmazenado(a.CLARIFICANTE));
}

void verificaRegistroA(contexto::Validacao& v, const store::EXPA& a) {
    Achados achados(v, RotuloLinhaA(a.LINHA));
    condicoesDaCarga(v, a, [&](std::string_view texto, const std::string& valor) {
        achados.grava(texto, valor);
    });
}

void verificaCPFCNPJ(const store::Texto<14>& campo, Achados& achados) {
    constexpr std::string_view texto = "CPF/CNPJ inválido ";
    const std::string valorDaLinha = comoArmazenado(campo);
    if (formatoCNPJAlfanumerico(campo.vista())) {
        // Its letters would read as a zero or wrong number; only its own check digits count.
        if (!ValidaCNPJ(campo.semBrancosFinais())) achados.grava(texto, valorDaLinha);
        // Leaving here keeps an alphanumeric field away from the numeric tests below.
        return;
    }
    const std::uint64_t valor = valorInteiro(campo.vista());
    // The four tests do not exclude each other, so one field can write this same line more than
    // once.
    if (valor == 0) achados.grava(texto, valorDaLinha);
    if (!digitosDeVCorretos(valor)) achados.grava(texto, valorDaLinha);
    if (!CPFNaoRepetido(campo.vista())) achados.grava(texto, valorDaLinha);
    if (!CNPJNaoRepetido(campo.vista())) achados.grava(texto, valorDaLinha);
}

void verificaRegistroB(contexto::Validacao& v) {
    const store::EXPB& b = v.expb.reg;
    Achados achados(v, RotuloLinhaB(b.LINHA));
    if (b.CODFUN == 0) achados.grava("Código For/Fundo inválido ", zeros8(b.CODFUN));
    if (b.NOMEFOR.emBranco()) achados.grava("Nome Fornecedor inválido ", comoArmazenado(b.NOMEFOR));
    if (b.NOMEFUN.emBranco()) achados.grava("Nome Fundo inválido ", comoArmazenado(b.NOMEFUN));
    verificaCPFCNPJ(b.CPF_CNPJ, achados);
    if (b.UF.emBranco()) achados.grava("UF inválido ", comoArmazenado(b.UF));
    if (b.MUNICIPIO.emBranco()) achados.grava("Município Inválido ", comoArmazenado(b.MUNICIPIO));
    // The limits are characters, not numbers; a blank sorts below '1' and is therefore a finding
    // too.
    if (b.TIPOFORNE[0] < '1' || b.TIPOFORNE[0] > '4')
        achados.grava("Tipo de Fornecedor inválido ", comoArmazenado(b.TIPOFORNE));
    if (b.AFC[0] != 'S' && b.AFC[0] != 'N')
        achados.grava("AFC (S/N) inválido ", comoArmazenado(b.AFC));
}

}  // namespace

int LeRegistros(store::ArquivoDadosBase& arquivo, const std::function<void()>& porRegistro) {
    // The short circuit skips the read when positioning fails, so the status returned is that of
    // the call that failed.
    if (arquivo.posiciona() != 0 || arquivo.proximo() != 0) return arquivo.status().codigo;
    do {
        porRegistro();
    } while (arquivo.proximo() == 0);
    // Reaching the end counts as success only here, after at least one record was handled.
    const int codigo = arquivo.status().codigo;
    return codigo == store::erro::FimDosRegistros ? 0 : codigo;
}

int PercorreArquivo(contexto::Validacao& v, store::ArquivoDadosBase& arquivo,
                    std::string_view mensagem, std::int64_t totalProgresso, std::string_view tag,
                    const std::function<void()>& porRegistro) {
    v.mostraProcesso(mensagem);
    v.iniciaProgresso(totalProgresso);
    if (LeRegistros(arquivo, [&] {
            porRegistro();
            v.AtualizaProgresso();
        }) == 0)
        return 0;
    return tag.empty() ? ChecaErro(v) : ChecaErroEm(v, tag);
}

// Does not stop at the first failure: the remaining conditions are still evaluated and their
// values rendered, then dropped.
bool CargaComAchados(const contexto::Validacao& v, const store::EXPA& carga) {
    bool algum = false;
    condicoesDaCarga(v, carga, [&](std::string_view, const std::string&) { algum = true; });
    return algum;
}

int VerificaCamposA(contexto::Validacao& v) {
    constexpr std::string_view mensagem = "Verifica Campos Obrigatórios em (A)";
    // Moving the list out of v makes it serve one call; a later call reads the file. An empty list
    // still takes this branch and writes nothing, while a null pointer means no list was kept.
    if (const std::shared_ptr<const std::vector<store::EXPA>> cargas =
            std::move(v.cargasComAchados)) {
        v.cargasComAchados.reset();
        v.mostraProcesso(mensagem);
        v.iniciaProgresso(v.expa.registros());
        for (const store::EXPA& carga : *cargas)
            verificaRegistroA(v, carga);
        // The list holds only some of the records counted in the total, so the progress jumps to
        // its end: with 5000 records the counter is set to 4999 and the one update completes it.
        // The guard keeps an empty total from giving -1.
        if (v.totalProgresso > 0) {
            v.contadorProgresso = v.totalProgresso - 1;
            v.AtualizaProgresso();
        }
        return 0;
    }
    return PercorreArquivo(v, v.expa, mensagem, v.expa.registros(), {},
                           [&] { verificaRegistroA(v, v.expa.reg); });
}

int VerificaCamposB(contexto::Validacao& v) {
    return PercorreArquivo(v, v.expb, "Verifica Campos Obrigatórios em (B)", v.expb.registros(), {},
                           [&] { verificaRegistroB(v); });
}

}  // namespace checks
