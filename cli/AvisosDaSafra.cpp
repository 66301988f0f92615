/*
 * Reads a season, derives its warnings and prints them as text, CSV or JSON, with an exit status
 * that tells whether there were any. Reading comes first and a failure ends the call before
 * anything is printed. The three formats walk the same list in the same order, and the small
 * helpers keep type codes and period texts equal in CSV and JSON.
 */
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "checks/Renderizacao.h"
#include "cli/LinhaDeComando.h"
#include "cli/Safra.h"
#include "run/ExportaLista.h"

namespace cli {

namespace {

const char* codigoDoTipo(run::TipoAviso t) {
    switch (t) {
        case run::TipoAviso::SafraC:
            return "safra_c";
        case run::TipoAviso::SafraD:
            return "safra_d";
        case run::TipoAviso::MesD:
            return "mes_d";
        case run::TipoAviso::MediaSafra:
            return "media_safra";
        // Leaves the switch for the shared return, so a value outside the enumeration also yields
        // a string.
        case run::TipoAviso::Lacuna:
            break;
    }
    return "lacuna";
}

std::string periodo(const run::Periodo& p) {
    return run::textoDoPeriodo(p.ANO, p.MES, p.QZ);
}

// Empty when the warning has no earlier period, which leaves the CSV column blank.
std::string anterior(const run::AvisoDaSafra& a) {
    return a.anterior ? periodo(*a.anterior) : std::string();
}

}  // namespace

int imprimeAvisosDaSafra(const std::filesystem::path& pasta, const OpcoesSafra& opcoes,
                         std::ostream& saida, std::ostream& erros) {
    run::SafraLida s;
    if (const int rc = leSafra(pasta, opcoes, &s, erros); rc != SaidaOk) return rc;
    const std::vector<run::AvisoDaSafra> avisos = run::avisosDaSafra(s);
    switch (opcoes.formato) {
        case FormatoSafra::Texto:
            // Only the text format says that there is nothing to report; CSV then holds just its
            // header and JSON an empty array.
            if (avisos.empty())
                saida << "Nada a apontar na safra " << s.safra << " (" << s.quinzenas.size()
                      << " quinzenas aprovadas).\n";
            for (const run::AvisoDaSafra& a : avisos)
                saida << a.texto << '\n';
            break;
        case FormatoSafra::Csv: {
            namespace csv = run::csv;
            std::string linha = csv::marcaDeOrdem;
            linha += "Tipo;Quinzena;Anterior;Código;Campo;Esperado;Declarado;Diferença;Linha;Aviso";
            linha += csv::fimDeLinha;
            for (const run::AvisoDaSafra& a : avisos) {
                linha += std::string(codigoDoTipo(a.tipo)) + ';' + periodo(a.periodo) + ';' +
                         anterior(a) + ';';
                // Code 0 leaves the column empty instead of showing "00000000"; the separator is
                // added either way, so the columns stay aligned.
                if (a.codigo != 0) csv::acrescentaIdentificador(linha, checks::zeros8(a.codigo));
                linha += ';' + a.campo;
                // The values are shown as the text has them, thousands marks and all.
                for (const std::string* v : {&a.esperado, &a.declarado, &a.diferenca}) {
                    linha += ';';
                    csv::acrescentaTexto(linha, *v);
                }
                linha += ';' + (a.linha ? std::to_string(a.linha) : std::string()) + ';';
                csv::acrescentaTexto(linha, a.texto);
                linha += csv::fimDeLinha;
            }
            saida << linha;
            break;
        }
        case FormatoSafra::Json: {
            nlohmann::ordered_json j = nlohmann::ordered_json::array();
            for (const run::AvisoDaSafra& a : avisos) {
                nlohmann::ordered_json item;
                item["tipo"] = codigoDoTipo(a.tipo);
                item["periodo"] = periodo(a.periodo);
                // Converting the first arm gives both arms one type, so a missing earlier period
                // becomes JSON null and not an empty string.
                item["anterior"] = a.anterior ? nlohmann::ordered_json(anterior(a)) : nullptr;
                item["codigo"] = a.codigo;
                item["campo"] = a.campo;
                item["esperado"] = a.esperado;
                item["declarado"] = a.declarado;
                item["diferenca"] = a.diferenca;
                item["linha"] = a.linha;
                item["texto"] = a.texto;
                j.push_back(std::move(item));
            }
            // With replace, bytes that are not valid UTF-8 come out as the replacement character;
            // the default handler would throw and lose the whole output.
            saida << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            break;
        }
    }
    return avisos.empty() ? SaidaOk : SaidaAchados;
}

}  // namespace cli
