/*
 * Compares the fortnight averages declared in file C with those of the image and prints the result
 * as text, CSV or JSON. The command handler turns option texts into OpcoesConferencia, and
 * imprimeConferencia then runs the comparison, picks the funds to show, works out the exit status
 * and calls one printer. The printers only read: they get pointers into the comparison result,
 * which must outlive them. Text shows numbers in the presentation formats, while CSV and JSON use
 * plain decimals. The days of a single fund are an extra view and do not affect the status.
 */
#include "cli/Conferencia.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/Comandos.h"
#include "consecana/Conferencia.h"
#include "reports/Formatos.h"

namespace cli {

namespace {

using consecana::ConferenciaFundo;

// Pads with zeros to eight digits: 12345 gives "00012345". The buffer also holds the longest int,
// eleven characters with its sign.
std::string codigo8(store::Long codigo) {
    char b[16];
    std::snprintf(b, sizeof b, "%08d", static_cast<int>(codigo));
    return b;
}

// The one-sided cases are tested first, so such a fund gets its own word whatever diverge()
// answers.
const char* situacao(const ConferenciaFundo& f) {
    if (!f.naImagem) return "so_em_c";
    if (!f.emC) return "so_na_imagem";
    return f.diverge() ? "diverge" : "igual";
}

// Grams as kilograms with three places: -400 gives "-0.400".
std::string efeitoKg(const ConferenciaFundo& f) {
    return consecana::textoDecimal(f.efeitoAtrGramas, 3);
}

// One field's line of the text: its name, C's value, the other side's and their difference, as
// the desktop program shows them (the csv and json keep the machine's decimals).
void textoCampo(const consecana::CampoConferido& c, const char* recuo, std::ostream& saida) {
    // The field's name selects the format, and all three values share it, so they line up in
    // precision.
    const reports::Apresentacao formato = reports::formatoDaMedia(c.nome);
    saida << recuo << (c.igual() ? "  " : "* ") << c.nome;
    // The values are whole units at c.casas decimal places: with 2 places, 1452 stands for 14.52.
    for (const std::int64_t unidades : {c.declarado, c.recalculado, c.diferenca()})
        saida << '\t' << reports::formataNumero(formato, {unidades, c.casas});
    saida << '\n';
}

void texto(const std::vector<const ConferenciaFundo*>& fundos, std::ostream& saida) {
    for (const ConferenciaFundo* f : fundos) {
        saida << "Fundo " << codigo8(f->CODFUN);
        // A fund on one side only gets a single line: the continue skips the ATR effect and the
        // field table, which need both sides.
        if (!f->naImagem) {
            saida << ": só no arquivo C, sem cargas em A\n";
            continue;
        }
        if (!f->emC) {
            saida << ": só na imagem, sem média quinzenal em C\n";
            continue;
        }
        // The effect is held in grams, so three decimal places show it in kilograms: 1500 is 1.5
        // kg.
        saida << (f->diverge() ? ": diverge" : ": confere") << ", efeito do ATR "
              << reports::formataNumero(reports::formatos::quilosDeAtr, {f->efeitoAtrGramas, 3})
              << " kg\n";
        saida << "  Campo\tC\tImagem\tDiferença\n";
        for (const auto& c : f->campos)
            textoCampo(c, "", saida);
    }
}

std::string dataTexto(store::Data d) {
    const store::DiaMesAno dma = store::diaMesAno(d);
    char b[16];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", dma.dia, dma.mes, dma.ano);
    return b;
}

// A REAL of a load at the places its field of A is written with.
std::string real(double valor, int casas) {
    // Goes through whole units, so 14.5 at 2 places becomes 1450 and prints as "14.50", free of a
    // double's stray digits.
    return consecana::textoDecimal(reports::deReal(valor, casas).unidades, casas);
}

void textoCargas(const std::vector<consecana::CargaConferida>& cargas, std::ostream& saida) {
    namespace formatos = reports::formatos;
    saida << "    Certificado\tData\tPeso\tBrix\tLsac\tTemp\tPBU\tPol do caldo\n";
    // The order of the values must follow the heading above, since only tabs tie them to their
    // columns. The Pol of the juice comes beside the load, not from a field of it.
    for (const auto& [a, polCaldo] : cargas)
        saida << "    " << codigo8(a.NCERT) << '\t' << dataTexto(a.DATAP1) << '\t'
              << reports::formataNumero(formatos::pesoLiquido, {a.PESOLIQ, 0}) << '\t'
              << reports::formataReal(formatos::brixDaCarga, a.BRIX) << '\t'
              << reports::formataReal(formatos::leituraSacarimetrica, a.LSAC) << '\t'
              << reports::formataNumero(formatos::temperatura, {a.TEMP, 0}) << '\t'
              << reports::formataReal(formatos::pbu, a.PBU) << '\t'
              << reports::formataReal(formatos::pol, polCaldo) << '\n';
}

void textoDias(const std::vector<consecana::DiaConferido>& dias, std::ostream& saida) {
    saida << "Dias (não entram na conferência):\n";
    for (const auto& d : dias) {
        // Unlike a fund, a day found on one side does not end here: whatever fields and loads it
        // carries are still printed below its line.
        saida << "  Dia " << dataTexto(d.DATA);
        if (!d.temCarga)
            saida << ": só no arquivo C, sem cargas em A\n";
        else if (!d.emC)
            saida << ": só em A, sem média do dia em C\n";
        else
            saida << '\n';
        for (const auto& c : d.campos)
            textoCampo(c, "  ", saida);
        if (!d.cargas.empty()) textoCargas(d.cargas, saida);
    }
}

// Whole-number fields stay JSON numbers; the REAL ones become strings with a fixed number of
// places, so 18.5 Brix is "18.50".
nlohmann::ordered_json jsonCargas(const std::vector<consecana::CargaConferida>& cargas) {
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (const auto& [a, polCaldo] : cargas)
        lista.push_back({{"ncert", a.NCERT},
                         {"data", dataTexto(a.DATAP1)},
                         {"pesoliq", a.PESOLIQ},
                         {"brix", real(a.BRIX, 2)},
                         {"lsac", real(a.LSAC, 2)},
                         {"temp", a.TEMP},
                         {"pbu", real(a.PBU, 1)},
                         {"pol_caldo", real(polCaldo, 2)}});
    return lista;
}

// Used for both funds and days, which gives their fields the same shape. Starting from array()
// makes an empty list print as [] and not null.
nlohmann::ordered_json jsonCampos(const std::vector<consecana::CampoConferido>& lista) {
    nlohmann::ordered_json campos = nlohmann::ordered_json::array();
    for (const auto& c : lista)
        campos.push_back({{"campo", c.nome},
                          {"c", consecana::textoDecimal(c.declarado, c.casas)},
                          {"imagem", consecana::textoDecimal(c.recalculado, c.casas)},
                          {"diferenca", consecana::textoDecimal(c.diferenca(), c.casas)},
                          {"igual", c.igual()}});
    return campos;
}

void csv(const std::vector<const ConferenciaFundo*>& fundos, std::ostream& saida) {
    saida << "CODFUN,SITUACAO,EFEITO_ATR_KG,CAMPO,C,IMAGEM,DIFERENCA\n";
    for (const ConferenciaFundo* f : fundos) {
        // Ends with a comma, so both kinds of row below continue at the third column.
        const std::string inicio = codigo8(f->CODFUN) + ',' + situacao(*f) + ',';
        // A fund without fields still gets a row: the prefix has two commas and four more follow,
        // which makes the seven columns of the heading with the last five empty.
        if (f->campos.empty()) {
            saida << inicio << ",,,,\n";
            continue;
        }
        // One row per field, repeating the fund's code, situation and effect, so each row can be
        // read alone.
        for (const auto& c : f->campos)
            saida << inicio << efeitoKg(*f) << ',' << c.nome << ','
                  << consecana::textoDecimal(c.declarado, c.casas) << ','
                  << consecana::textoDecimal(c.recalculado, c.casas) << ','
                  << consecana::textoDecimal(c.diferenca(), c.casas) << '\n';
    }
}

void json(const std::vector<const ConferenciaFundo*>& fundos, bool diferenca,
          const std::vector<consecana::DiaConferido>* dias, std::ostream& saida) {
    // Values as strings, so a reader gets the exact decimals and not a double's approximation.
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    for (const ConferenciaFundo* f : fundos) {
        nlohmann::ordered_json j;
        j["codfun"] = f->CODFUN;
        j["situacao"] = situacao(*f);
        // Null marks a fund without both sides, which keeps it apart from a real effect of
        // "0.000".
        j["efeito_atr_kg"] = f->dosDoisLados() ? nlohmann::ordered_json(efeitoKg(*f)) : nullptr;
        j["campos"] = jsonCampos(f->campos);
        lista.push_back(j);
    }
    nlohmann::ordered_json r;
    r["diferenca"] = diferenca;
    r["fundos"] = lista;
    // A null pointer leaves the "dias" key out, while an empty list still writes it as [].
    if (dias) {
        nlohmann::ordered_json porDia = nlohmann::ordered_json::array();
        for (const auto& d : *dias)
            porDia.push_back({{"data", dataTexto(d.DATA)},
                              {"em_c", d.emC},
                              {"em_a", d.temCarga},
                              {"campos", jsonCampos(d.campos)},
                              {"cargas", jsonCargas(d.cargas)}});
        r["dias"] = porDia;
    }
    saida << r.dump(2) << '\n';
}

}  // namespace

int imprimeConferencia(const std::filesystem::path& pasta, const OpcoesConferencia& opcoes,
                       std::ostream& saida, std::ostream& erros) {
    const consecana::Conferencia r = consecana::ConfereQualidade(pasta);
    // The comparison has to succeed before anything is printed, so status 2 here comes with an
    // empty output.
    if (r.codigo != 0) {
        erros << "Erro: " << r.erro << " (" << r.codigo << ")\n";
        return 2;
    }
    // Holds pointers into r.fundos, so r must not change while they are in use. The order of
    // r.fundos is kept.
    std::vector<const ConferenciaFundo*> mostrados;
    for (const ConferenciaFundo& f : r.fundos) {
        if (opcoes.codigo ? f.CODFUN == *opcoes.codigo : opcoes.todos || f.diverge())
            mostrados.push_back(&f);
    }
    // With a code, the answer concerns that fund alone: true if it was not found, otherwise
    // whatever its diverge() gives, even when other funds differ. Without one, it covers the whole
    // comparison and not just the funds shown.
    bool diferenca = opcoes.codigo ? mostrados.empty() : r.temDiferenca();
    for (const ConferenciaFundo* f : mostrados)
        diferenca = diferenca || f->diverge();
    // The days of one fund, shown beside it; they do not change the exit status.
    std::vector<consecana::DiaConferido> dias;
    // The CSV has no place for days, so they are not computed for it. Doing this before printing
    // means a failure leaves no partial output.
    if (opcoes.codigo && opcoes.formato != FormatoConferencia::Csv) {
        std::string erro;
        if (const int codigo = consecana::DetalhaDias(pasta, *opcoes.codigo, &dias, &erro)) {
            erros << "Erro: " << erro << " (" << codigo << ")\n";
            return 2;
        }
    }
    // Goes to the error stream, so CSV and JSON on the output stay parseable; the call goes on and
    // ends with status 1.
    if (opcoes.codigo && mostrados.empty())
        erros << "Fundo " << codigo8(*opcoes.codigo) << " não está no arquivo C nem na imagem\n";

    switch (opcoes.formato) {
        case FormatoConferencia::Texto:
            texto(mostrados, saida);
            if (opcoes.codigo && !dias.empty()) textoDias(dias, saida);
            // Not printed for a single code, where the sentence would speak of funds that were not
            // asked about.
            if (!opcoes.codigo && !diferenca)
                saida << "Todas as médias quinzenais de C conferem com a imagem.\n";
            break;
        case FormatoConferencia::Csv:
            csv(mostrados, saida);
            break;
        case FormatoConferencia::Json:
            // Passes null without a code, which is how json tells "not requested" from "no days".
            json(mostrados, diferenca, opcoes.codigo ? &dias : nullptr, saida);
            break;
    }
    return diferenca ? 1 : 0;
}

namespace {

// The statuses 0, 1 and 2 described here are the returns of imprimeConferencia, so the two must
// change together.
const char* const ajudaConferencia =
    R"(Uso: validador-cli conferencia [--codigo N] [--todos] [--formato texto|csv|json]

Compara, campo a campo, a média quinzenal (tipo 2) que o arquivo C declara para cada fundo com
a da imagem recalculada das cargas de A na última validação: cargas, toneladas, Brix, Pol,
Pureza, Fibra, PC, AR e ATR, nas casas decimais de cada campo. Mostra os fundos com diferença,
do maior efeito do ATR no pagamento (diferença em kg por tonelada x toneladas fornecidas) ao
menor, e os que estão só em C ou só na imagem:
  --codigo  mostra só o fundo indicado, com ou sem diferença, e, em texto e json, seus dias
            recalculados das cargas de A ao lado das médias do dia de C, com as cargas de
            cada dia e o Pol do caldo de cada uma (só para ver: os dias não entram na
            conferência)
  --todos   mostra também os fundos que conferem
  --formato texto (padrão), csv ou json
Saída: 0 tudo confere, 1 há diferença ou fundo de um lado só, 2 falha na leitura, 3 uso incorreto.
)";

// The values stay as text until the handler parses them, and an absent option stays distinct from
// an empty or zero one.
struct OpcoesComando {
    std::optional<std::string> codigo, formato;
    bool todos = false;
};

int conferencia(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o) {
    OpcoesConferencia opcoes;
    opcoes.todos = o.todos;
    if (o.codigo) {
        // A code that does not parse ends in the usage reply before any file is read.
        const auto codigo = inteiro(*o.codigo);
        if (!codigo) return uso();
        opcoes.codigo = *codigo;
    }
    if (!leFormato(o.formato, &opcoes.formato)) return uso();
    return imprimeConferencia(pasta, opcoes, std::cout, std::cerr);
}

}  // namespace

void registraConferencia(LinhaDeComando& linha) {
    // Parsing fills the fields of o after this function has returned, so they must live in storage
    // kept beyond this call. The option names must match the help text.
    auto [c, o] = declara(linha, "conferencia", ajudaConferencia, conferencia);
    opcao(c, "--codigo", o.codigo);
    c.add_flag("--todos", o.todos);
    opcao(c, "--formato", o.formato);
}

}  // namespace cli
