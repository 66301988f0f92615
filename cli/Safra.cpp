/*
 * Turns a season read from the history into a table of funds by fortnight, or into the season of
 * one fund, as text, CSV or JSON, and routes the words typed after the command. registraSafra
 * binds the options, safra checks and converts them, and then either imprimeSafra or an entry of
 * acoesDaSafra does the work. imprimeSafra calls leSafra first and writes only once it has
 * succeeded, so a failed read leaves the output empty and puts its reason on the error stream. All
 * formats share the helpers that bring a figure to its decimal places and that keep an absent
 * value distinct from zero.
 */
#include "cli/Safra.h"

#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "checks/Renderizacao.h"
#include "cli/Comandos.h"
#include "cli/Listagem.h"
#include "cli/SafraImportar.h"
#include "reports/Formatos.h"
#include "run/ExportaLista.h"

namespace cli {

namespace {

using run::Figura;

// The order here is the column order of one fund's text and CSV and the key order of its JSON,
// because ordered_json keeps insertion order. A figure added here appears in all three.
constexpr Figura todasAsFiguras[] = {
    Figura::Atr, Figura::Brix,   Figura::Pol,    Figura::Pureza, Figura::Fibra,     Figura::Pc,
    Figura::Ar,  Figura::TonFor, Figura::TonAna, Figura::Cargas, Figura::Analisadas};

std::string periodo(const run::QuinzenaDaSafra& q) {
    return run::textoDoPeriodo(q.periodo.ANO, q.periodo.MES, q.periodo.QZ);
}

// A figure at its places, as units.
reports::Numero numeroDa(Figura f, double valor) {
    return reports::deReal(valor, run::casasDaFigura(f));
}

// An absent value gives an empty cell, so a fund missing from a fortnight is not read as one with
// zero.
std::string texto(Figura f, const std::optional<double>& valor) {
    return valor ? run::textoDaFigura(f, *valor) : std::string();
}

// The separator is added even when there is no value, so each call makes exactly one cell. An
// absent value between two others leaves two separators in a row, and the later columns stay under
// their headings.
void acrescentaCsv(std::string& linha, Figura f, const std::optional<double>& valor) {
    linha += ';';
    if (valor) run::csv::acrescentaNumero(linha, numeroDa(f, *valor));
}

// Absent becomes null. The value goes through the same units as in the CSV, so both formats carry
// the same decimal places: 12345 units at scale 2 are divided by 100 and give 123.45. The casts
// keep that division from dropping the decimals.
nlohmann::ordered_json json(Figura f, const std::optional<double>& valor) {
    if (!valor) return nullptr;
    const reports::Numero n = numeroDa(f, *valor);
    // A figure without decimal places goes out as a JSON integer, not as a floating-point number.
    if (n.escala == 0) return n.unidades;
    return static_cast<double>(n.unidades) / static_cast<double>(store::potenciaDeDez(n.escala));
}

// The figures shown are those the image recomputed from the loads of A: the declared ones are
// what the season checks compare.
std::optional<double> valorDoFundo(const run::FundoDaQuinzena& f, Figura figura) {
    // A fund that is in the fortnight but has no recomputed figures gives no value, so its cell
    // looks the same as that of a fund absent from the fortnight.
    if (!f.recalculada) return std::nullopt;
    return run::valorDaFigura(*f.recalculada, figura);
}

// One row of the table: a fund, its names as it was last seen, its figure in each fortnight.
struct Linha {
    std::string fornecedor, cpfCnpj;
    // One slot per fortnight of the season, in the order of the season's list; a slot stays empty
    // where the fund does not appear.
    std::vector<std::optional<double>> valores;
};

// Turns the list of fortnights, each with its funds, into one row per fund, then writes the rows
// in the chosen format. The map gives the rows in ascending order of code, whatever the order of
// the funds within a fortnight.
void tabela(const run::SafraLida& s, Figura figura, FormatoSafra formato, std::ostream& saida) {
    std::map<std::int32_t, Linha> linhas;
    std::vector<std::optional<double>> usina;
    const std::size_t n = s.quinzenas.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (const run::FundoDaQuinzena& f : s.quinzenas[i].fundos) {
            Linha& l = linhas[f.codigo];
            // The row gets its full width the first time the fund is seen; later calls with the
            // same size change nothing. A fund found only in the third of four fortnights has
            // slots 0, 1 and 3 empty, and the indexing below stays in range.
            l.valores.resize(n);
            l.valores[i] = valorDoFundo(f, figura);
            l.fornecedor = f.fornecedor;
            l.cpfCnpj = f.cpfCnpj;
        }
        // Added once per fortnight, even for one without funds, so the mill's values line up with
        // the fortnight columns.
        usina.push_back(run::valorDaUsina(s.quinzenas[i], figura));
    }
    switch (formato) {
        case FormatoSafra::Texto: {
            // Only the text replaces an empty table with a sentence. CSV still writes its heading
            // and the mill row, and JSON its empty arrays, so a program reading them finds the
            // usual shape.
            if (n == 0) {
                saida << textoSemQuinzenas(s) << '\n';
                return;
            }
            saida << "Safra " << s.safra << ", " << run::tituloDaFigura(figura)
                  << " recalculado na imagem de C\n";
            saida << "CODIGO\tFORNECEDOR\tCPF/CNPJ";
            for (const run::QuinzenaDaSafra& q : s.quinzenas)
                saida << '\t' << periodo(q);
            saida << '\n';
            for (const auto& [codigo, l] : linhas) {
                saida << checks::zeros8(codigo) << '\t' << l.fornecedor << '\t' << l.cpfCnpj;
                for (const auto& v : l.valores)
                    saida << '\t' << texto(figura, v);
                saida << '\n';
            }
            // The label takes the code column and the two tabs leave name and CPF/CNPJ empty; each
            // value then brings its own tab and falls under its fortnight.
            saida << "USINA\t\t";
            for (const auto& v : usina)
                saida << '\t' << texto(figura, v);
            saida << '\n';
            return;
        }
        case FormatoSafra::Csv: {
            // The mark must stay ahead of the heading, at the very start of the output. The whole
            // CSV is gathered in this string and written at once.
            std::string linha = run::csv::marcaDeOrdem;
            linha += "Código;Fornecedor;CPF/CNPJ";
            for (const run::QuinzenaDaSafra& q : s.quinzenas)
                linha += ';' + periodo(q);
            linha += run::csv::fimDeLinha;
            for (const auto& [codigo, l] : linhas) {
                // The separators between the first three cells are added here, while acrescentaCsv
                // brings its own before each value. One more after the CPF/CNPJ would shift the
                // figures by a column.
                run::csv::acrescentaIdentificador(linha, checks::zeros8(codigo));
                linha += ';';
                run::csv::acrescentaTexto(linha, l.fornecedor);
                linha += ';';
                run::csv::acrescentaIdentificador(linha, l.cpfCnpj);
                for (const auto& v : l.valores)
                    acrescentaCsv(linha, figura, v);
                linha += run::csv::fimDeLinha;
            }
            // The same three leading cells as a fund's row, with code and CPF/CNPJ empty. Unlike
            // in the text table, the label sits in the name column.
            linha += ";Usina;";
            for (const auto& v : usina)
                acrescentaCsv(linha, figura, v);
            linha += run::csv::fimDeLinha;
            saida << linha;
            return;
        }
        case FormatoSafra::Json: {
            nlohmann::ordered_json j;
            j["safra"] = s.safra;
            j["primeiro_mes"] = s.primeiroMes;
            j["figura"] = run::nomeDaFigura(figura);
            // The arrays are created before their loops so that an empty season writes [] for
            // them; otherwise the key would be missing.
            j["quinzenas"] = nlohmann::ordered_json::array();
            for (const run::QuinzenaDaSafra& q : s.quinzenas)
                j["quinzenas"].push_back(periodo(q));
            j["fundos"] = nlohmann::ordered_json::array();
            for (const auto& [codigo, l] : linhas) {
                nlohmann::ordered_json f;
                f["codigo"] = codigo;
                f["fornecedor"] = l.fornecedor;
                f["cpf_cnpj"] = l.cpfCnpj;
                f["valores"] = nlohmann::ordered_json::array();
                // Nulls are pushed as well, so position i here belongs to position i of
                // "quinzenas".
                for (const auto& v : l.valores)
                    f["valores"].push_back(json(figura, v));
                j["fundos"].push_back(std::move(f));
            }
            j["usina"] = nlohmann::ordered_json::array();
            for (const auto& v : usina)
                j["usina"].push_back(json(figura, v));
            escreveJson(j, saida);
            return;
        }
    }
}

// Writes one row for each fortnight of the season, including those the fund is absent from, so
// that its gaps stay visible. The names in the heading are those of the latest fortnight in the
// list that has the fund.
int fundo(const run::SafraLida& s, std::int32_t codigo, FormatoSafra formato, std::ostream& saida,
          std::ostream& erros) {
    struct Quinzena {
        std::string periodo;
        // Points into the season passed by the caller, which must outlive this list; null when the
        // fund is not in the fortnight.
        const run::FundoDaQuinzena* fundo = nullptr;
    };
    std::vector<Quinzena> quinzenas;
    const run::FundoDaQuinzena* ultimo = nullptr;
    for (const run::QuinzenaDaSafra& q : s.quinzenas) {
        const run::FundoDaQuinzena* f = nullptr;
        // The search does not stop at the first match: if a code came twice in a fortnight the
        // last one would count, as it does in tabela, where the later fund overwrites the slot.
        for (const run::FundoDaQuinzena& g : q.fundos)
            if (g.codigo == codigo) f = &g;
        quinzenas.push_back({periodo(q), f});
        if (f) ultimo = f;
    }
    // Decided before anything is written, so a fund that is not found leaves the output empty. A
    // season without fortnights ends here too.
    if (!ultimo) {
        erros << "O fundo " << checks::zeros8(codigo) << " não está em nenhuma quinzena da safra "
              << s.safra << '\n';
        return SaidaFalha;
    }
    switch (formato) {
        case FormatoSafra::Texto:
            saida << "Safra " << s.safra << ", fundo " << checks::zeros8(codigo) << ", "
                  << ultimo->fornecedor << ", " << ultimo->cpfCnpj
                  << ", valores recalculados na imagem de C\nQUINZENA";
            for (Figura f : todasAsFiguras)
                saida << '\t' << run::tituloDaFigura(f);
            saida << '\n';
            for (const Quinzena& q : quinzenas) {
                saida << q.periodo;
                for (Figura f : todasAsFiguras)
                    saida << '\t' << (q.fundo ? texto(f, valorDoFundo(*q.fundo, f)) : "");
                saida << '\n';
            }
            break;
        case FormatoSafra::Csv: {
            std::string linha = run::csv::marcaDeOrdem;
            linha += "Quinzena";
            for (Figura f : todasAsFiguras)
                linha += ';' + std::string(run::tituloDaFigura(f));
            linha += run::csv::fimDeLinha;
            for (const Quinzena& q : quinzenas) {
                linha += q.periodo;
                // The period opens the row without a separator and each figure adds one cell. A
                // fortnight without the fund still gets its eleven empty cells.
                for (Figura f : todasAsFiguras)
                    acrescentaCsv(linha, f,
                                  q.fundo ? valorDoFundo(*q.fundo, f) : std::optional<double>());
                linha += run::csv::fimDeLinha;
            }
            saida << linha;
            break;
        }
        case FormatoSafra::Json: {
            nlohmann::ordered_json j;
            j["safra"] = s.safra;
            j["codigo"] = codigo;
            j["fornecedor"] = ultimo->fornecedor;
            j["cpf_cnpj"] = ultimo->cpfCnpj;
            j["quinzenas"] = nlohmann::ordered_json::array();
            for (const Quinzena& q : quinzenas) {
                nlohmann::ordered_json linha;
                linha["periodo"] = q.periodo;
                // Every key is written for every fortnight, with null where the fund is absent, so
                // a reader need not test for missing keys.
                for (Figura f : todasAsFiguras)
                    linha[run::nomeDaFigura(f)] =
                        q.fundo ? json(f, valorDoFundo(*q.fundo, f)) : nullptr;
                j["quinzenas"].push_back(std::move(linha));
            }
            escreveJson(j, saida);
            break;
        }
    }
    return SaidaOk;
}

}  // namespace

std::string textoSemQuinzenas(const run::SafraLida& s) {
    // Year 0 is the sign, set by leSafra, that no season could be chosen; a named season without
    // fortnights keeps its year and gets the other sentence.
    if (s.safra == 0) return "Não há quinzenas aprovadas no histórico.";
    return "Não há quinzenas aprovadas na safra " + std::to_string(s.safra) + ".";
}

// The history must open before anything is asked of it. A season named in the options is read as
// it is; without one, the first of the list is taken, which is the newest.
int leSafra(const std::filesystem::path& pasta, const OpcoesSafra& opcoes, run::SafraLida* saida,
            std::ostream& erros) {
    run::Safra safra(pasta);
    // The status is read when the lambda is called, not when it is defined, so the message belongs
    // to the step that has just failed.
    auto falha = [&] {
        erros << "Erro: " << safra.status().texto << " (" << safra.status().codigo << ")\n";
        return SaidaFalha;
    };
    if (safra.abre() != 0) return falha();
    int ano = 0;
    if (opcoes.safra) {
        ano = *opcoes.safra;
    } else {
        std::vector<int> safras;
        if (safra.safras(&safras) != 0) return falha();
        // An empty history is not a failure: the result is reset, gets only its first month and
        // returns as success. The test must come before front(), which is undefined on an empty
        // vector.
        if (safras.empty()) {
            *saida = {};
            saida->primeiroMes = run::primeiroMesDaSafra(pasta);
            return SaidaOk;
        }
        ano = safras.front();
    }
    if (safra.le(ano, saida) != 0) return falha();
    return SaidaOk;
}

// A fund code takes precedence over the figure: fundo shows all the figures, so opcoes.figura has
// no effect then.
int imprimeSafra(const std::filesystem::path& pasta, const OpcoesSafra& opcoes, std::ostream& saida,
                 std::ostream& erros) {
    run::SafraLida s;
    if (const int rc = leSafra(pasta, opcoes, &s, erros); rc != SaidaOk) return rc;
    if (opcoes.codigo) return fundo(s, *opcoes.codigo, opcoes.formato, saida, erros);
    tabela(s, opcoes.figura, opcoes.formato, saida);
    return SaidaOk;
}

namespace {

const char* const ajudaSafra =
    R"(Uso: validador-cli safra [--safra AAAA] [--figura FIGURA] [--codigo N]
                        [--formato texto|csv|json]
     validador-cli safra avisos [--safra AAAA] [--formato texto|csv|json]
     validador-cli safra importar PASTA

Acompanha a safra: as quinzenas aprovadas que o histórico da pasta de trabalho (HISTORICO.db)
guarda, uma por validação aprovada, com os números de cada fundo. A safra tem o nome do ano do
seu primeiro mês (chave PrimeiroMes da seção [Safra] de Zentra.INI; abril quando ausente).

Sem palavra depois de "safra": a tabela dos fundos (código, fornecedor e CPF/CNPJ) por quinzena,
com a figura escolhida em cada quinzena e, na última linha, o valor da usina (as médias de
qualidade ponderadas pelas toneladas analisadas; toneladas e cargas somadas). Os valores são os
recalculados na imagem de C a partir das cargas de A, não os declarados em C.
  --safra    a safra (padrão: a mais nova do histórico)
  --figura   atr (padrão), brix, pol, pureza, fibra, pc, ar, tonfor (toneladas fornecidas),
             tonana (toneladas analisadas), cargas ou analisadas (parcela analisada, em %)
  --codigo   a safra de um fundo só: uma linha por quinzena, com todas as figuras
  --formato  texto (padrão), csv (";", vírgula decimal, como a exportação das listas) ou json

avisos: confere a safra de uma quinzena à seguinte, sem mudar nada do que foi aprovado. Em C, os
totais da safra (tipo 3) de toneladas e cargas fornecidas e analisadas são os da quinzena
anterior mais os da quinzena (tipo 2), e na primeira quinzena da safra iguais aos da quinzena;
as médias de qualidade do tipo 3 são mostradas ao lado da média dos tipo 2 da safra ponderada
pelas toneladas analisadas, quando diferem nas casas de C. Em D, os campos da safra de um mês
são os do mês anterior mais os do mês (a 2ª quinzena vale pelo mês), e os campos do mês não
caem da 1ª para a 2ª quinzena. Uma quinzena ausente no meio da safra é apontada, e nada é
conferido através dela.
importar: traz para a safra as quinzenas dos arquivos compactados aprovados da PASTA (todo
P.ZIP, com o seu recibo P.recibo.txt e o seu SHA-256 P.ZIP.sha256 ao lado). Cada arquivo é
conferido com o recibo e o SHA-256 como em "verificar", na memória, sem extrair nada; a quinzena
é então recalculada dos seus próprios arquivos A, B e C (e D, quando o traz) e guardada no
histórico. Um arquivo que não confere, de outra usina que a dos parâmetros ou ilegível é
recusado, com o motivo; de uma quinzena já guardada fica a aprovada por último. Mostra cada
arquivo: importado, substituído, mantido (já há uma versão mais nova) ou recusado e o motivo;
o andamento sai na saída de erros.
Saída: 0 mostrado (avisos: nada a apontar; importar: todos importados), 1 há avisos (importar:
algum recusado), 2 histórico ilegível ou fundo fora da safra (importar: pasta ou parâmetros
ilegíveis, histórico que não pode ser gravado), 3 uso incorreto.
)";

// The words as typed, before conversion. Being optional, they tell an option left out from one
// that repeats the default: "avisos --figura atr" is refused although atr is the default figure.
struct OpcoesComando {
    std::optional<std::string> safra, figura, codigo, formato;
    // The word after "safra" that names what it does, and the word after that one.
    std::optional<std::string> acao, argumento;
};

// What "safra" does when its first word is `palavra`, its options and words checked first.
struct AcaoDaSafra {
    const char* palavra;
    // An action gets the typed options to see which were given, and the converted ones to work
    // with.
    int (*executa)(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o,
                   const OpcoesSafra& opcoes);
};

// Accepts only the season and the format; a second word, a figure or a fund code is answered with
// the usage.
int avisos(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o,
           const OpcoesSafra& opcoes) {
    if (o.argumento || o.figura || o.codigo) return uso();
    return imprimeAvisosDaSafra(pasta, opcoes, std::cout, std::cerr);
}

// Here `pasta` is the working directory whose history is written, and the argument is the folder
// that is read. The folder is required, and every option is refused because none applies to an
// import.
int importar(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o,
             const OpcoesSafra&) {
    if (!o.argumento || o.argumento->empty() || o.safra || o.figura || o.codigo || o.formato)
        return uso();
    return importaCompactados(pasta, *o.argumento, std::cout, std::cerr);
}

constexpr AcaoDaSafra acoesDaSafra[] = {
    {"avisos", avisos},
    {"importar", importar},
};

// The options are converted before the action word is looked at, so a bad value is refused
// whatever the word. Without a word the table or the fund is printed; a word not in acoesDaSafra
// is a usage error that names it.
int safra(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o) {
    OpcoesSafra opcoes;
    if (o.safra) {
        const auto ano = inteiro(*o.safra);
        // The length is tested as well as the number: 25 is a valid integer but not a four-digit
        // year.
        if (!ano || o.safra->size() != 4) return uso();
        opcoes.safra = *ano;
    }
    if (o.figura) {
        const auto figura = run::figuraDoNome(*o.figura);
        if (!figura) return uso();
        opcoes.figura = *figura;
    }
    if (o.codigo) {
        const auto codigo = inteiro(*o.codigo);
        // Codes are shown with eight digits, so 99999999 is the largest accepted and 100000000 is
        // refused.
        if (!codigo || *codigo > 99'999'999) return uso();
        opcoes.codigo = *codigo;
    }
    if (!leFormato(o.formato, &opcoes.formato)) return uso();
    if (!o.acao) return imprimeSafra(pasta, opcoes, std::cout, std::cerr);
    for (const AcaoDaSafra& a : acoesDaSafra)
        if (*o.acao == a.palavra) return a.executa(pasta, uso, o, opcoes);
    return uso("Ação desconhecida: " + *o.acao);
}

}  // namespace

void registraSafra(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "safra", ajudaSafra, safra);
    opcao(c, "--safra", o.safra);
    opcao(c, "--figura", o.figura);
    opcao(c, "--codigo", o.codigo);
    opcao(c, "--formato", o.formato);
    // The two names without dashes take their words by position: first the action, then its
    // argument.
    opcao(c, "acao", o.acao);
    opcao(c, "argumento", o.argumento);
}

}  // namespace cli
