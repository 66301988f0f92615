/*
 * Shows the stored validation runs, or what changed between two of them, as text, CSV or JSON. The
 * command handler turns the raw option strings into checked options and refuses misuse before the
 * history is opened. The printing function then opens the history, loads either a list or two
 * runs, and hands them to a writer that switches on the format. Runs are fully loaded and checked
 * before a writer is called, so a failure leaves only an error message and no partial output.
 */
#include "cli/Historico.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "cli/Listagem.h"

namespace cli {

namespace {

using run::Execucao;

std::string periodo(const Execucao& e) {
    return run::textoDoPeriodo(e.ANO, e.MES, e.QZ);
}

std::string desfecho(const Execucao& e) {
    return run::textoDoDesfecho(e.desfecho, e.passo);
}

// Used for the list and for both ends of a difference, so a key changed here changes both outputs.
// The ordered type keeps the keys in the order they are assigned.
nlohmann::ordered_json json(const Execucao& e) {
    nlohmann::ordered_json j;
    j["id"] = e.id;
    j["periodo"] = periodo(e);
    j["codigo_usina"] = e.codigoUsina;
    j["inicio"] = run::textoIso8601(e.inicio);
    // A run without an end time gets a JSON null; the CSV list leaves that field empty. The
    // explicit conversion gives both branches of the conditional a common type.
    j["fim"] = e.fim ? nlohmann::ordered_json(run::textoIso8601(*e.fim)) : nullptr;
    j["desfecho"] = run::codigoDoDesfecho(e.desfecho);
    j["passo"] = e.passo;
    j["n"] = e.N;
    j["p"] = e.P;
    j["ton_fornecida"] = e.tonFornecida;
    j["ton_analisada"] = e.tonAnalisada;
    j["carga_fornecida"] = e.cargaFornecida;
    j["carga_analisada"] = e.cargaAnalisada;
    j["pasta_origem"] = e.pastaOrigem;
    j["pasta_destino"] = e.pastaDestino;
    return j;
}

// The switch has no default, so a format added to the enum prints nothing until it gets a case
// here.
void lista(const std::vector<Execucao>& execucoes, FormatoHistorico formato, std::ostream& saida) {
    switch (formato) {
        case FormatoHistorico::Texto:
            // Only the text format says that the list is empty; CSV then consists of its header
            // line alone.
            if (execucoes.empty()) saida << "Não há validações no histórico.\n";
            for (const Execucao& e : execucoes)
                saida << e.id << '\t' << periodo(e) << '\t' << run::textoDataHora(e.inicio) << '\t'
                      << desfecho(e) << "\tN=" << e.N << "\tP=" << e.P << '\n';
            break;
        case FormatoHistorico::Csv:
            saida << "ID,PERIODO,CODIGO_USINA,INICIO,FIM,DESFECHO,PASSO,N,P,TON_FORNECIDA,"
                     "TON_ANALISADA,CARGA_FORNECIDA,CARGA_ANALISADA,PASTA_ORIGEM,PASTA_DESTINO\n";
            // The column order must match the header above. Ids, dates, outcome codes, N and P are
            // written bare, the other values through csvTexto.
            for (const Execucao& e : execucoes)
                saida << e.id << ',' << periodo(e) << ',' << csvTexto(e.codigoUsina) << ','
                      << run::textoIso8601(e.inicio) << ','
                      << (e.fim ? run::textoIso8601(*e.fim) : std::string()) << ','
                      << run::codigoDoDesfecho(e.desfecho) << ',' << csvTexto(e.passo) << ',' << e.N
                      << ',' << e.P << ',' << csvTexto(e.tonFornecida) << ','
                      << csvTexto(e.tonAnalisada) << ',' << csvTexto(e.cargaFornecida) << ','
                      << csvTexto(e.cargaAnalisada) << ',' << csvTexto(e.pastaOrigem) << ','
                      << csvTexto(e.pastaDestino) << '\n';
            break;
        case FormatoHistorico::Json: {
            // Starts as an explicit array because a default-constructed value is null: with no
            // runs the output is [] and not null.
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (const Execucao& e : execucoes)
                j.push_back(json(e));
            escreveJson(j, saida);
            break;
        }
    }
}

// Points into the vectors of a run::Diferenca without owning them, so it must not outlive that
// object.
struct Grupo {
    const char* titulo;  // as the text output names it
    const char* codigo;  // as CSV and JSON name it
    const std::vector<std::string>* achados;
};

void diferenca(const Execucao& antes, const Execucao& depois, const run::Diferenca& d,
               FormatoHistorico formato, std::ostream& saida) {
    // This order is the order of the groups in the text and CSV outputs.
    const Grupo grupos[] = {{"Corrigidos", "corrigido", &d.corrigidos},
                            {"Novos", "novo", &d.novos},
                            {"Ainda presentes", "persistente", &d.persistentes}};
    switch (formato) {
        case FormatoHistorico::Texto:
            // Loops over addresses so that comparing the pointer with &antes picks the label.
            for (const Execucao* e : {&antes, &depois})
                saida << (e == &antes ? "De:  " : "Para: ") << "validação " << e->id << ", "
                      << periodo(*e) << ", " << run::textoDataHora(e->inicio) << ", "
                      << desfecho(*e) << '\n';
            for (const Grupo& g : grupos) {
                // The heading is written even for an empty group, for example "Novos: 0".
                saida << '\n' << g.titulo << ": " << g.achados->size() << '\n';
                for (const std::string& a : *g.achados)
                    saida << "  " << a << '\n';
            }
            break;
        case FormatoHistorico::Csv:
            saida << "SITUACAO,ACHADO\n";
            for (const Grupo& g : grupos)
                for (const std::string& a : *g.achados)
                    saida << g.codigo << ',' << csvTexto(a) << '\n';
            break;
        case FormatoHistorico::Json: {
            // The keys are spelled out in the plural and do not come from the table of groups, so
            // a new group must be added here as well.
            nlohmann::ordered_json j;
            j["antes"] = json(antes);
            j["depois"] = json(depois);
            j["corrigidos"] = d.corrigidos;
            j["novos"] = d.novos;
            j["persistentes"] = d.persistentes;
            escreveJson(j, saida);
            break;
        }
    }
}

// Returns the error code itself, so a caller can report and leave in one statement.
int falha(const run::Historico& h, std::ostream& erros) {
    erros << "Erro: " << h.status().texto << " (" << h.status().codigo << ")\n";
    return 2;
}

}  // namespace

int imprimeHistorico(const std::filesystem::path& pasta, const OpcoesHistorico& opcoes,
                     std::ostream& saida, std::ostream& erros) {
    run::Historico h(pasta);
    if (h.abre() != 0) return falha(h, erros);
    if (!opcoes.diferenca) {
        std::vector<Execucao> execucoes;
        if (h.lista(opcoes.periodo, &execucoes) != 0) return falha(h, erros);
        lista(execucoes, opcoes.formato, saida);
        return 0;
    }
    // From here on opcoes.periodo is not consulted; the two ids alone choose the runs.
    const auto [primeira, segunda] = *opcoes.diferenca;
    Execucao antes, depois;
    // The smaller id is taken as the older run: 7 and 3 load 3 into antes and 7 into depois.
    // Swapping them would turn fixed findings into new ones.
    if (h.detalhe(std::min(primeira, segunda), &antes) != 0) return falha(h, erros);
    if (h.detalhe(std::max(primeira, segunda), &depois) != 0) return falha(h, erros);
    // Needs both runs loaded, and must come before the writer so that a refused pair prints
    // nothing on saida.
    if (!run::mesmaQuinzena(antes, depois)) {
        erros << "As validações " << antes.id << " (" << periodo(antes) << ", usina "
              << antes.codigoUsina << ") e " << depois.id << " (" << periodo(depois) << ", usina "
              << depois.codigoUsina << ") não são da mesma quinzena\n";
        return 2;
    }
    diferenca(antes, depois, run::diferenca(antes, depois), opcoes.formato, saida);
    return 0;
}

namespace {

const char* const ajudaHistorico =
    R"(Uso: validador-cli historico [--periodo AAAA-MM-Q] [--diferenca ID1 ID2]
                             [--formato texto|csv|json]

Mostra as validações guardadas no histórico da pasta de trabalho (HISTORICO.db), da mais
nova à mais antiga: número, período, início, resultado, N e P. Toda validação entra no
histórico, qualquer que seja o resultado; ele guarda as últimas 500 (chave MAXIMO da seção
[Historico] de Zentra.INI).
  --periodo    só as validações da quinzena indicada (2021-10-1: outubro de 2021, 1ª quinzena)
  --diferenca  compara duas validações da mesma quinzena: os achados corrigidos, os novos e os
               que continuam, mesmo que tenham mudado de linha no arquivo
  --formato    texto (padrão), csv ou json
Saída: 0 mostrado, 2 histórico ilegível, validação inexistente ou de outra quinzena,
3 uso incorreto.
)";

// Holds the options as typed; historico converts them, so a malformed value ends in uso() there.
struct OpcoesComando {
    std::optional<std::string> periodo, formato;
    std::vector<std::string> diferenca;
};

int historico(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o) {
    OpcoesHistorico opcoes;
    // Gives nullopt for text that is not an integer and for zero or negative numbers.
    auto numero = [](const std::string& s) -> std::optional<std::int64_t> {
        const auto n = inteiro(s);
        return n && *n > 0 ? std::optional<std::int64_t>(*n) : std::nullopt;
    };
    if (!o.diferenca.empty()) {
        // The parser also lets a single id through, and it is refused here.
        if (o.diferenca.size() != 2) return uso();
        const auto primeira = numero(o.diferenca[0]);
        const auto segunda = numero(o.diferenca[1]);
        // Two equal ids, as in "4 4", count as misuse, since a run is not compared with itself.
        if (!primeira || !segunda || *primeira == *segunda) return uso();
        opcoes.diferenca = {{*primeira, *segunda}};
    }
    // A malformed period is refused even when a difference is asked for, although it would not be
    // used then.
    if (o.periodo) {
        opcoes.periodo = run::lePeriodo(*o.periodo);
        if (!opcoes.periodo) return uso();
    }
    if (!leFormato(o.formato, &opcoes.formato)) return uso();
    // Misuse has already returned through uso(), so a nonzero result here means the history could
    // not be shown.
    return imprimeHistorico(pasta, opcoes, std::cout, std::cerr) == 0 ? SaidaOk : SaidaFalha;
}

}  // namespace

void registraHistorico(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "historico", ajudaHistorico, historico);
    opcao(c, "--periodo", o.periodo);
    // The second id is taken only when it is not an option: "--diferenca 1 --formato json" is
    // a difference without its second run.
    c.add_option("--diferenca", o.diferenca)->expected(1, 2)->allow_extra_args(false);
    opcao(c, "--formato", o.formato);
}

}  // namespace cli
