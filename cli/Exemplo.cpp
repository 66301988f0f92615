/*
 * Turns command-line words into generated example data, either one fortnight's four files or a
 * season of validated archives. executaExemplo builds the options and lets problemaDasOpcoes
 * refuse them; GeraExemplo then opens the working folder's parameters, names the files and calls
 * geraQuinzena once or geraSafra for a run of fortnights. geraSafra carries one EstadoDaSafra from
 * turn to turn, which is what makes the totals of C and D continue. Failures below GeraExemplo
 * travel as exceptions and become a message and a return of 1 there.
 */
#include "cli/Exemplo.h"

#include <iostream>
#include <sstream>
#include <system_error>

#include "cli/ArquivosExemplo.h"
#include "cli/Comandos.h"
#include "cli/GeradorExemplo.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"
#include "run/Safra.h"
#include "store/Codificacao.h"

namespace cli {

// Returns the first problem found, and the order matters: later tests rely on the ranges the
// earlier ones established. The limits are written out as text in the messages, so a changed
// constant needs its message changed too.
std::optional<std::string> problemaDasOpcoes(const OpcoesExemplo& o) {
    if (o.destino.empty()) return "Informe a pasta de destino (--destino)";
    if (o.ano < 1000 || o.ano > 9999 || o.mes < 1 || o.mes > 12 || (o.qz != 1 && o.qz != 2))
        return "Informe ANO (4 algarismos), MÊS (1 a 12) e QZ (1 ou 2)";
    if (o.fundos < 1 || o.fundos > maximoFundos) return "O número de fundos vai de 1 a 99.999";
    // fundos is at least 1 by now, which keeps the division from dividing by zero. Demanding a
    // load per fund also keeps the generator's step, cargas / fundos, at 1 or more; it takes a
    // remainder by that step.
    if (o.cargas < o.fundos || o.cargas > maximoCargas ||
        o.cargas / o.fundos > maximoCargasPorFundo) {
        return "As cargas vão de uma a 500 por fundo, até 10.000.000";
    }
    // The generator plants its faults of B and C on the funds at places 0 to 10, hence eleven of
    // them.
    if (o.comErros && (o.fundos < minimoFundosComErros || o.cargas < minimoCargasComErros))
        return "Com erros, são necessários ao menos 11 fundos e 5 cargas";
    if (o.safra < 0 || o.safra > maximoQuinzenasDaSafra) return "A safra vai de 1 a 24 quinzenas";
    if (o.safra > 0 && o.comErros)
        return "As quinzenas da safra são aprovadas: --com-erros não vale com --safra";
    // Three funds because the planted season faults sit on different ones: place 0 for C, 1 for
    // D's harvest field and 2 for D's month field.
    if (o.comErrosSafra && (o.safra < minimoQuinzenasComErrosSafra || o.fundos < 3))
        return "Com erros da safra, são necessárias --safra de ao menos 6 quinzenas e 3 fundos";
    return std::nullopt;
}

namespace {

// The fortnight `n` fortnights after ano/mes/qz.
run::Periodo periodoSeguinte(int ano, int mes, int qz, int n) {
    // Counts fortnights from year 0, 24 to a year, so that adding n carries over months and years.
    // One after 2024/12/2: (24288 + 11) * 2 + 1 + 1 = 48600, which gives year 2025, month 1,
    // fortnight 1.
    const int indice = (ano * 12 + mes - 1) * 2 + qz - 1 + n;
    return {indice / 24, indice / 2 % 12 + 1, indice % 2 + 1};
}

// Where a season with planted inconsistencies has each: the fortnights by their place in it.
struct PlantioDaSafra {
    // Values of the loop index in geraSafra; -1 equals no index, so a season without planted
    // faults matches none of them.
    int safraC = -1, safraD = -1, mesD = -1, lacuna = -1;
};

// Six fortnights starting at a first one give safraC 1, safraD 1, lacuna 2, mesD 5; starting at a
// second one they give 1, 2, 3 and 2.
PlantioDaSafra plantioDaSafra(const OpcoesExemplo& o) {
    PlantioDaSafra p;
    if (!o.comErrosSafra) return p;
    auto qz = [&o](int i) { return periodoSeguinte(o.ano, o.mes, o.qz, i).QZ; };
    p.safraC = 1;
    // Always a month's second fortnight. The extra unit is then in the harvest total that the next
    // month starts from, so later fortnights follow on from it; planted in a first fortnight, it
    // would vanish in the second and break the sequence twice.
    p.safraD = qz(1) == 2 ? 1 : 2;
    // A first fortnight missing: its month still has the later one, which stands for it in D.
    p.lacuna = qz(2) == 1 ? 2 : 3;
    // The last second fortnight whose first one is there.
    for (int i = o.safra - 1; i > 0; --i) {
        // A fall within the month shows only when its first fortnight is archived, so the one
        // after the gap is passed over. Index 0 is left out because nothing in the season precedes
        // it.
        if (qz(i) == 2 && i - 1 != p.lacuna) {
            p.mesD = i;
            break;
        }
    }
    return p;
}

// The parameters record of `v` (as read) written into the working directory `pasta`.
void copiaParametros(const contexto::Validacao& v, const std::filesystem::path& pasta) {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao destino(pasta, ui);
    const store::PAR& p = v.par.reg;
    run::AlteracaoParametros a;
    a.codigo = store::latin1ParaUtf8(p.CODUSI.vista());
    a.unidade = store::latin1ParaUtf8(p.NOMEUSINA.semBrancosFinais());
    a.razaoSocial = store::latin1ParaUtf8(p.USI_EMPRESA.semBrancosFinais());
    a.cnpj = store::latin1ParaUtf8(p.CGCUSINA.semBrancosFinais());
    // Anything other than 'S' in the record is written as 'N'.
    a.validarD = p.EMAILESC[0] == 'S' ? 'S' : 'N';
    if (run::GravaParametros(destino, a) != 0)
        throw exemplo::Falha("Falha ao preparar a validação das quinzenas da safra");
}

// The season: each fortnight generated in a scratch source folder and validated in a scratch
// working directory, its archive written into o.destino.
void geraSafra(const std::filesystem::path& pastaTrabalho, const contexto::Validacao& periodo,
               const OpcoesExemplo& o, std::ostream& saida, std::ostream& erros) {
    // Lives outside the loop, so all the fortnights are validated in the same working directory,
    // one after another.
    const exemplo::PastaRascunho trabalho;
    copiaParametros(periodo, trabalho.caminho());
    // Read from the user's folder, since the scratch one has received only the parameters record.
    const int primeiroMes = run::primeiroMesDaSafra(pastaTrabalho);
    const PlantioDaSafra plantio = plantioDaSafra(o);
    exemplo::EstadoDaSafra estado;
    for (int i = 0; i < o.safra; ++i) {
        const run::Periodo p = periodoSeguinte(o.ano, o.mes, o.qz, i);
        const std::string texto = run::textoDoPeriodo(p.ANO, p.MES, p.QZ);
        estado.indice = i;
        // Must run before the generator adds this fortnight: position 0 of the harvest drops all
        // running totals, and a month's first fortnight moves the harvest totals to safraAnterior
        // and empties the month's. A season crossing into a new harvest therefore restarts its
        // totals midway.
        estado.iniciaQuinzena(run::posicaoNaSafra(p, primeiroMes) == 0, p.QZ == 1);
        estado.falhaSafraC = i == plantio.safraC;
        estado.falhaSafraD = i == plantio.safraD;
        estado.falhaMesD = i == plantio.mesD;

        contexto::InteracaoSilenciosa ui;
        contexto::Validacao v(trabalho.caminho(), ui);
        v.ANO = p.ANO;
        v.MES = p.MES;
        v.QZ = p.QZ;
        run::PreparaValidacao prepara(v, store::DiaMesAno{1, p.MES, p.ANO});
        if (!prepara.abre()) throw exemplo::Falha("Falha ao preparar a validação de " + texto);
        prepara.MontaNomesArquivos();
        // A new source folder each turn, so the four plain files never mix with another
        // fortnight's or reach o.destino.
        const exemplo::PastaRascunho origem;
        // The seed stays the same for every fortnight; the generator draws the funds from it and
        // then mixes in estado.indice, so funds repeat while loads differ.
        OpcoesExemplo daQuinzena = o;
        daQuinzena.destino = origem.caminho();
        daQuinzena.ano = p.ANO;
        daQuinzena.mes = p.MES;
        daQuinzena.qz = p.QZ;
        std::ostringstream arquivos;
        exemplo::geraQuinzena(daQuinzena, v, arquivos, erros, &estado);
        // The skip comes after generation on purpose: the missing fortnight has already been added
        // to the totals in estado, so the next ones continue as if it had existed and leave a true
        // gap.
        if (i == plantio.lacuna) {
            saida << "  " << texto << " ausente (lacuna plantada)\n";
            continue;
        }
        prepara.PASTADADOS = origem.caminho().string();
        prepara.PASTADESTINODADOS = o.destino.string();
        // The first fortnight not approved ends the season. The last message box kept by the
        // silent interaction, if there is one, supplies the reason.
        if (prepara.valida() != run::Resultado::Aprovado) {
            const std::string porque = ui.caixas().empty() ? "" : ": " + ui.caixas().back().texto;
            throw exemplo::Falha("A quinzena " + texto + " da safra não foi aprovada" + porque);
        }
        saida << "  " << texto << ' ' << v.NomeArquivoZIP << " aprovado";
        if (estado.falhaSafraC) saida << ", tipo 3 de C que não continua";
        if (estado.falhaSafraD) saida << ", campo da safra de D que não continua";
        if (estado.falhaMesD) saida << ", campo do mês de D que cai";
        saida << '\n';
    }
}

}  // namespace

int GeraExemplo(const std::filesystem::path& pastaTrabalho, const OpcoesExemplo& o,
                std::ostream& saida, std::ostream& erros) {
    contexto::InteracaoSilenciosa ui(&erros);
    contexto::Validacao periodo(pastaTrabalho, ui);
    periodo.ANO = o.ano;
    periodo.MES = o.mes;
    periodo.QZ = o.qz;
    run::PreparaValidacao prepara(periodo, store::DiaMesAno{1, o.mes, o.ano});
    if (!prepara.abre()) return 1;
    // The mill code goes into the file names, so it is checked before MontaNomesArquivos builds
    // them.
    if (!run::codigoUsinaSeguro(periodo.par.reg.CODUSI.vista())) {
        erros << run::textoCodigoUsinaInvalido << '\n';
        return 1;
    }
    prepara.MontaNomesArquivos();
    try {
        std::error_code ec;
        // The error_code form lets the failure name the folder in a Falha; a folder that already
        // exists is no error.
        std::filesystem::create_directories(o.destino, ec);
        if (ec)
            throw exemplo::Falha("Não foi possível criar " + o.destino.string() + ": " +
                                 ec.message());
        if (o.safra > 0) {
            saida << "Safra de " << o.safra << " quinzenas"
                  << (o.comErrosSafra ? ", com erros" : "") << ", gravada em " << o.destino.string()
                  << ":\n";
            geraSafra(pastaTrabalho, periodo, o, saida, erros);
        } else {
            exemplo::geraQuinzena(o, periodo, saida, erros);
        }
    } catch (const exemplo::Falha& f) {
        // A Falha already holds a complete message for the user; other exceptions get an
        // introduction below.
        erros << f.what() << '\n';
        return 1;
    } catch (const std::exception& e) {  // a stream or a file-system call that gave up
        erros << "Falha ao gerar o exemplo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

namespace {

// Defaults and limits are repeated here as plain text and must be kept in step with OpcoesExemplo
// and the constants beside it.
const char* const ajudaExemplo =
    R"texto(Uso: validador-cli exemplo --destino PASTA --ano AAAA --mes MM --qz 1|2 [--cargas N]
                           [--fundos N] [--semente S] [--com-erros]
                           [--safra N [--com-erros-safra]]

Grava na pasta de destino uma quinzena de exemplo, realista e coerente, com os nomes que a
validação espera para o código da usina dos parâmetros da pasta de trabalho:
  A  as cargas, espalhadas pelos dias da quinzena (algumas sem análise)
  B  os fornecedores e seus fundos, com CPF e CNPJ válidos
  C  as médias do dia, da quinzena e da safra de cada código; a da quinzena é a que a
     validação recalcula a partir de A
  D  os totais financeiros de cada código
A mesma semente grava os mesmos arquivos. Sem --com-erros a quinzena é aprovada.

  --cargas     cargas do arquivo A (padrão 300; ao menos uma e no máximo 500 por fundo,
               até 10.000.000)
  --fundos     fundos do arquivo B (padrão 12; até 99.999)
  --semente    semente do gerador (padrão 1)
  --safra      em vez dos quatro arquivos, uma safra de N quinzenas seguidas (até 24) a partir
               da indicada, dos mesmos fundos, com os totais da safra de C (tipo 3) e os campos
               do mês e da safra de D seguindo de uma quinzena à outra; cada quinzena é validada
               numa pasta de trabalho à parte e o seu arquivo compactado aprovado, com o recibo e
               o SHA-256, fica na pasta de destino, pronto para "safra importar"
  --com-erros-safra  planta na safra um caso de cada aviso da safra (exige --safra de ao
               menos 6 quinzenas e 3 fundos): um tipo 3 de C que não segue o anterior, um campo
               da safra de D que não segue o do mês anterior, um campo do mês de D que cai da
               1ª para a 2ª quinzena e uma quinzena ausente no meio
  --com-erros  planta um caso de cada achado que uma validação completa pode relatar
               (exige ao menos 11 fundos e 5 cargas):
                 (A) Certif. de pesagem inválido, Data inválida, Peso inválido,
                     Clarificante inválido
                 (B) Nome Fornecedor inválido, Nome Fundo inválido, UF inválido,
                     Município Inválido, Tipo de Fornecedor inválido, AFC (S/N) inválido,
                     e CPF/CNPJ inválido quatro vezes: um CNPJ de catorze zeros (valor zero e
                     dígito repetido), um CPF de onze uns (dígito repetido) e um CNPJ de dígito
                     verificador errado
                 (C) Sem Média Quinzenal, Ton Fornecida diverge
                 balanço: CANA DE FORNECEDOR e QUANTIDADE DE FORNECEDORES
               Não planta "Cod For/Fundo inválido" de (A) nem "nao existe em (B)": uma carga
               cujo código falta em B (o código 0 também) interrompe a validação na imagem de
               (C), antes das conferências. Nem "Código For/Fundo inválido" de (B): uma linha de
               B com código 0 não é importada.
)texto";

struct OpcoesComando {
    std::optional<std::string> destino, ano, mes, qz, cargas, fundos, semente, safra;
    bool comErros = false;
    bool comErrosSafra = false;
};

int executaExemplo(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& c) {
    OpcoesExemplo o;
    // An absent option takes the default and an unreadable one becomes -1, which the range tests
    // refuse: "--mes abc" gives -1, below 1.
    auto numero = [](const std::optional<std::string>& s, int padrao) {
        return s ? inteiro(*s).value_or(-1) : padrao;
    };
    if (c.destino) o.destino = *c.destino;
    o.ano = numero(c.ano, -1);
    o.mes = numero(c.mes, -1);
    o.qz = numero(c.qz, -1);
    o.cargas = numero(c.cargas, o.cargas);
    o.fundos = numero(c.fundos, o.fundos);
    // Held as a signed int until tested below; once converted to unsigned, -1 would look like a
    // valid large seed.
    const int semente = numero(c.semente, static_cast<int>(o.semente));
    o.semente = static_cast<std::uint64_t>(semente);
    o.comErros = c.comErros;
    o.safra = numero(c.safra, 0);
    // Inside the options 0 means no season, so a typed "--safra 0" is turned into -1 to be refused
    // instead of quietly producing a single fortnight.
    if (c.safra && o.safra == 0) o.safra = -1;
    o.comErrosSafra = c.comErrosSafra;
    // Tested ahead of the general check, which would complain about the number of fortnights
    // instead.
    if (o.comErrosSafra && o.safra == 0) return uso("--com-erros-safra vale só com --safra");
    // A problem in the options is reported first; the seed's message serves only when the seed
    // alone is wrong.
    if (const auto problema = problemaDasOpcoes(o); problema || semente < 0)
        return uso(problema.value_or("A semente é um número inteiro"));
    return GeraExemplo(pasta, o, std::cout, std::cerr) == 0 ? SaidaOk : SaidaFalha;
}

}  // namespace

void registraExemplo(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "exemplo", ajudaExemplo, executaExemplo, PalavrasAMais::Ignoradas);
    opcao(c, "--destino", o.destino);
    opcao(c, "--ano", o.ano);
    opcao(c, "--mes", o.mes);
    opcao(c, "--qz", o.qz);
    opcao(c, "--cargas", o.cargas);
    opcao(c, "--fundos", o.fundos);
    opcao(c, "--semente", o.semente);
    c.add_flag("--com-erros", o.comErros);
    opcao(c, "--safra", o.safra);
    c.add_flag("--com-erros-safra", o.comErrosSafra);
}

}  // namespace cli
