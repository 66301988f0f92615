#include "cli/Exemplo.h"

#include <iostream>
#include <system_error>

#include "cli/ArquivosExemplo.h"
#include "cli/Comandos.h"
#include "cli/GeradorExemplo.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/PreparaValidacao.h"

namespace cli {

std::optional<std::string> problemaDasOpcoes(const OpcoesExemplo& o) {
    if (o.destino.empty()) return "Informe a pasta de destino (--destino)";
    if (o.ano < 1000 || o.ano > 9999 || o.mes < 1 || o.mes > 12 || (o.qz != 1 && o.qz != 2))
        return "Informe ANO (4 algarismos), MÊS (1 a 12) e QZ (1 ou 2)";
    if (o.fundos < 1 || o.fundos > maximoFundos) return "O número de fundos vai de 1 a 99.999";
    if (o.cargas < o.fundos || o.cargas > maximoCargas ||
        o.cargas / o.fundos > maximoCargasPorFundo) {
        return "As cargas vão de uma a 500 por fundo, até 10.000.000";
    }
    if (o.comErros && (o.fundos < minimoFundosComErros || o.cargas < minimoCargasComErros))
        return "Com erros, são necessários ao menos 11 fundos e 5 cargas";
    return std::nullopt;
}

int GeraExemplo(const std::filesystem::path& pastaTrabalho, const OpcoesExemplo& o,
                std::ostream& saida, std::ostream& erros) {
    contexto::InteracaoSilenciosa ui(&erros);
    contexto::Validacao periodo(pastaTrabalho, ui);
    periodo.ANO = o.ano;
    periodo.MES = o.mes;
    periodo.QZ = o.qz;
    run::PreparaValidacao prepara(periodo, store::DiaMesAno{1, o.mes, o.ano});
    if (!prepara.abre()) return 1;
    if (!run::codigoUsinaSeguro(periodo.par.reg.CODUSI.vista())) {
        erros << run::textoCodigoUsinaInvalido << '\n';
        return 1;
    }
    prepara.MontaNomesArquivos();
    try {
        std::error_code ec;
        std::filesystem::create_directories(o.destino, ec);
        if (ec)
            throw exemplo::Falha("Não foi possível criar " + o.destino.string() + ": " +
                                 ec.message());
        exemplo::geraQuinzena(o, periodo, saida, erros);
    } catch (const exemplo::Falha& f) {
        erros << f.what() << '\n';
        return 1;
    } catch (const std::exception& e) {  // a stream or a file-system call that gave up
        erros << "Falha ao gerar o exemplo: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

namespace {

const char* const ajudaExemplo =
    R"texto(Uso: validador-cli exemplo --destino PASTA --ano AAAA --mes MM --qz 1|2 [--cargas N]
                           [--fundos N] [--semente S] [--com-erros]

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
    std::optional<std::string> destino, ano, mes, qz, cargas, fundos, semente;
    bool comErros = false;
};

int executaExemplo(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& c) {
    OpcoesExemplo o;
    auto numero = [](const std::optional<std::string>& s, int padrao) {
        return s ? inteiro(*s).value_or(-1) : padrao;
    };
    if (c.destino) o.destino = *c.destino;
    o.ano = numero(c.ano, -1);
    o.mes = numero(c.mes, -1);
    o.qz = numero(c.qz, -1);
    o.cargas = numero(c.cargas, o.cargas);
    o.fundos = numero(c.fundos, o.fundos);
    const int semente = numero(c.semente, static_cast<int>(o.semente));
    o.semente = static_cast<std::uint64_t>(semente);
    o.comErros = c.comErros;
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
}

}  // namespace cli
