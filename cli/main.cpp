// validador-cli: the validator without a display, for automation, batch re-validation and tests.
//
// Exit status: 0 approved (or the command did its job), 1 findings or not approved (or an invalid
// CPF/CNPJ, or an archive that differs from its receipt), 2 the run failed or was refused (or the
// archive or its receipt cannot be read), 3 wrong usage.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "checks/CpfCnpj.h"
#include "cli/Conferencia.h"
#include "cli/Exemplo.h"
#include "cli/Historico.h"
#include "cli/Linha.h"
#include "cli/Listagem.h"
#include "cli/Relatorio.h"
#include "cli/Verificar.h"
#include "run/ArquivoIni.h"
#include "run/CompactaArquivos.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"
#include "store/Codificacao.h"

namespace {

constexpr int SaidaOk = 0;
constexpr int SaidaAchados = 1;
constexpr int SaidaFalha = 2;
constexpr int SaidaUso = 3;

const char* const ajudaGeral =
    R"(Uso: validador-cli [--pasta-trabalho PASTA] COMANDO [OPÇÕES]

Valida os arquivos de exportação CONSECANA de uma quinzena, sem janela.
A pasta de trabalho (a atual, se não indicada) guarda os arquivos de dados e Zentra.INI.

Comandos:
  parametros   mostra ou altera os parâmetros da usina
  validar      valida uma quinzena e compacta o período aprovado
  erros        mostra a lista de erros da última validação
  listar       mostra um arquivo de dados
  linha        mostra uma linha de um arquivo texto, campo a campo, como a importação a lê
  relatorio    monta a lista de erros ou a listagem dos fornecedores, em texto ou PDF
  conferencia  compara as médias quinzenais de C com as recalculadas na imagem
  historico    mostra as validações feitas e a diferença entre duas da mesma quinzena
  cpf          testa os dígitos de um CPF ou CNPJ
  exemplo      gera os arquivos de uma quinzena de exemplo
  verificar    confere um arquivo compactado aprovado com o seu recibo

Use "validador-cli COMANDO --help" para as opções de cada comando.
Saída: 0 aprovado, 1 diferenças ou não aprovado, 2 falha ou recusa, 3 uso incorreto.
)";

const std::map<std::string, const char*> ajudas = {
    {"parametros",
     R"(Uso: validador-cli parametros [--codigo CC] [--unidade NOME] [--razao-social NOME]
                              [--cnpj CNPJ] [--validar-d S|N]

Sem opções, mostra o registro de parâmetros. Com opções, cria ou altera o registro:
  --codigo        código reduzido da usina (2 caracteres: letras, algarismos ou brancos)
  --unidade       nome da unidade produtora
  --razao-social  razão social
  --cnpj          CNPJ da unidade (conferido; lido como número e completado com zeros)
  --validar-d     S para incluir o arquivo D na validação, N para deixá-lo de fora
)"},
    {"validar",
     R"(Uso: validador-cli validar --ano AAAA --mes MM --qz 1|2 [--origem PASTA] [--destino PASTA]

Valida a quinzena: copia os arquivos texto da pasta de origem, importa, recalcula a imagem
do arquivo C, confere e, sem diferenças, compacta o período na pasta de destino e grava ao
lado do arquivo compactado P.ZIP o seu recibo (P.recibo.txt) e o seu SHA-256 (P.ZIP.sha256).
As pastas omitidas vêm de Zentra.INI; as usadas são gravadas nele.
Mostra a mensagem do resultado e a lista de erros.
)"},
    {"erros", R"(Uso: validador-cli erros [--formato texto|csv|json]

Mostra a lista de erros da última validação, na ordem do número da linha.
Saída: 0 mostrada, 2 lista ilegível ou incompleta (a última validação não conseguiu gravá-la
inteira, por exemplo com o disco cheio), 3 uso incorreto.
)"},
    {"listar",
     R"(Uso: validador-cli listar ARQUIVO [--chave NOME] [--formato texto|csv|xlsx] [--saida ARQUIVO]

Mostra um arquivo de dados (PAR, EXPA, EXPB, EXPC, EXPD, EXPCC ou ERR) ou o exporta para uma
planilha:
  --chave    a ordem da chave indicada (por exemplo CP_NCERT); sem ela, em texto a ordem física
             e em csv e xlsx a primeira ordem da janela de consulta do arquivo
  --formato  texto (padrão): todos os campos de cada registro, separados por tabulações;
             csv ou xlsx: a exportação da janela de consulta do arquivo, com as suas colunas,
             títulos e formatos, como o botão de exportar da janela a grava
  --saida    o arquivo da exportação, gravado inteiro ou não gravado; sem ela, o csv sai na
             saída padrão (o xlsx a exige)
Saída: 0 mostrado ou exportado, 2 falha na leitura ou na gravação, 3 uso incorreto.
)"},
    {"relatorio",
     R"(Uso: validador-cli relatorio erros|fornecedores [--texto] [--pdf ARQUIVO]

Monta um relatório impresso a partir dos arquivos de dados da pasta de trabalho:
  erros         a lista de erros da última validação, com a data de hoje
  fornecedores  a listagem dos fornecedores: cargas e toneladas da quinzena por fundo
                agrícola, com o total de cada fornecedor e o total geral

  --texto  mostra as páginas em texto: uma linha por linha impressa, os campos separados por
           tabulação, uma quebra de página (form feed) antes de cada página seguinte; é o
           padrão sem --pdf
  --pdf    grava as páginas no arquivo PDF indicado
)"},
    {"conferencia",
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
)"},
    {"historico",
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
)"},
    {"linha",
     R"(Uso: validador-cli linha A|B|C|D NUMERO [--arquivo CAMINHO] [--formato texto|json]

Mostra a linha NUMERO (a primeira é 1) de um arquivo texto do período como a importação a lê:
os bytes, o tamanho diante do leiaute, o fim de linha (CR LF, LF ou nenhum), a codificação
(UTF-8 ou Latin-1) e cada campo do leiaute com coluna, largura, texto e valor convertido.
  --arquivo  o arquivo a ler; sem ele, o mais recente da pasta de trabalho cujo nome termina
             na letra e em .TXT (US11021A.TXT para A)
  --formato  texto (padrão) ou json
Saída: 0 todos os campos convertem, 1 um campo não converte, 2 arquivo ou linha ilegível,
3 uso incorreto.
)"},
    {"cpf", R"(Uso: validador-cli cpf NUMERO

Testa um CPF ou CNPJ como a janela de teste: "CPF/CNPJ OK" (saída 0) ou "CPF/CNPJ Inválido" (saída 1).
)"},
    {"verificar",
     R"(Uso: validador-cli verificar ARQUIVO.ZIP

Confere um arquivo compactado aprovado com o recibo gravado ao lado dele na validação
(P.recibo.txt) e com o seu SHA-256 (P.ZIP.sha256): a integridade do arquivo, lido aos poucos,
sem extrair nada; que ele traz exatamente os arquivos do período que o recibo lista, com o
tamanho e o SHA-256 de cada um; e o SHA-256 do próprio arquivo compactado. Um arquivo que o
ZIP declara com outro tamanho não é descompactado, e nenhum passa do tamanho do recibo. Um ZIP
de mais de 4 GiB ou de mais de 64 arquivos não é lido: nenhum período chega perto disso.
Mostra o estado de cada arquivo: confere, difere, ausente, a mais, estranho (um nome com pasta
ou caminho, que não é seguido, ou uma ligação simbólica ou pasta) ou corrompido.
Saída: 0 válido, 1 difere do recibo, 2 arquivo ou recibo ausente, ilegível ou grande demais,
3 uso incorreto.
)"},
    {"exemplo",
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
)texto"},
};

struct Argumentos {
    std::map<std::string, std::string> opcoes;
    std::vector<std::string> posicionais;
    bool ajuda = false;
};

// Splits "--nome valor" pairs and positional words; false (with a message) on an option without
// its value or one the command does not know.
bool leArgumentos(const std::vector<std::string>& args, const std::vector<std::string>& conhecidas,
                  Argumentos* r) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            r->ajuda = true;
        } else if (a.rfind("--", 0) == 0) {
            const std::string nome = a.substr(2);
            bool conhecida = false;
            for (const auto& c : conhecidas)
                conhecida = conhecida || c == nome;
            if (!conhecida) {
                std::cerr << "Opção desconhecida: " << a << '\n';
                return false;
            }
            if (i + 1 >= args.size()) {
                std::cerr << "Falta o valor de " << a << '\n';
                return false;
            }
            r->opcoes[nome] = args[++i];
        } else {
            r->posicionais.push_back(a);
        }
    }
    return true;
}

std::optional<int> inteiro(const std::string& s) {
    if (s.empty() || s.size() > 9) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    return std::stoi(s);
}

store::DiaMesAno hoje() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
}

// The value of --formato of a command whose formats are texto, csv and json; false for another.
template <class Formato>
bool leFormato(const Argumentos& a, Formato* formato) {
    const auto it = a.opcoes.find("formato");
    if (it == a.opcoes.end() || it->second == "texto") return true;
    if (it->second == "csv") {
        *formato = Formato::Csv;
    } else if (it->second == "json") {
        *formato = Formato::Json;
    } else {
        return false;
    }
    return true;
}

int uso(const std::string& comando) {
    std::cerr << ajudas.at(comando);
    return SaidaUso;
}

int comandoParametros(const std::filesystem::path& pasta, const Argumentos& a) {
    contexto::InteracaoSilenciosa ui(&std::cerr);
    contexto::Validacao v(pasta, ui);
    if (a.opcoes.empty()) {
        const int codigo = run::LeParametros(v);
        if (codigo == store::erro::FimDosRegistros) {
            std::cout << "Não há registro de parâmetros.\n";
            return SaidaAchados;
        }
        if (codigo != 0) {
            std::cerr << "Erro: " << store::ultimoStatus().texto << " (" << codigo << ")\n";
            return SaidaFalha;
        }
        const store::PAR& p = v.par.reg;
        std::cout << "Código: " << store::latin1ParaUtf8(p.CODUSI.vista()) << '\n'
                  << "Unidade Produtora: " << store::latin1ParaUtf8(p.NOMEUSINA.semBrancosFinais())
                  << '\n'
                  << "Razão Social: " << store::latin1ParaUtf8(p.USI_EMPRESA.semBrancosFinais())
                  << '\n'
                  << "CNPJ: " << store::latin1ParaUtf8(p.CGCUSINA.semBrancosFinais()) << '\n'
                  << "Validar Arquivo D: " << (p.EMAILESC[0] == 'S' ? "Sim" : "Não") << '\n';
        return SaidaOk;
    }
    run::AlteracaoParametros alt;
    auto opcao = [&](const char* nome) -> std::optional<std::string> {
        auto it = a.opcoes.find(nome);
        return it == a.opcoes.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    alt.codigo = opcao("codigo");
    alt.unidade = opcao("unidade");
    alt.razaoSocial = opcao("razao-social");
    alt.cnpj = opcao("cnpj");
    if (auto d = opcao("validar-d")) {
        if (*d != "S" && *d != "N") return uso("parametros");
        alt.validarD = (*d)[0];
    }
    return run::GravaParametros(v, alt) == 0 ? SaidaOk : SaidaFalha;
}

int comandoValidar(const std::filesystem::path& pasta, const Argumentos& a) {
    auto numero = [&](const char* nome) {
        const auto it = a.opcoes.find(nome);
        return it == a.opcoes.end() ? -1 : inteiro(it->second).value_or(-1);
    };
    const int ano = numero("ano");
    const int mes = numero("mes");
    const int qz = numero("qz");
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || (qz != 1 && qz != 2)) return uso("validar");

    contexto::InteracaoSilenciosa ui(&std::cerr);
    contexto::Validacao v(pasta, ui);
    v.ANO = ano;
    v.MES = mes;
    v.QZ = qz;
    run::PreparaValidacao prepara(v, hoje());
    if (!prepara.abre()) return SaidaFalha;

    run::ArquivoIni ini(pasta / "Zentra.INI");
    if (ini.carrega() != 0) std::cerr << "Aviso: " << ini.status().texto << '\n';
    prepara.lePastas(ini);
    if (a.opcoes.count("origem")) prepara.PASTADADOS = a.opcoes.at("origem");
    if (a.opcoes.count("destino")) prepara.PASTADESTINODADOS = a.opcoes.at("destino");

    const run::Resultado r = prepara.valida();
    // Refused for another run in the working directory, it leaves everything as it was.
    if (prepara.pastaOcupada()) return SaidaFalha;
    // The run's outcome stands whatever became of its record.
    if (!prepara.statusHistorico().ok())
        std::cerr << "Aviso: histórico não gravado: " << prepara.statusHistorico().texto << '\n';
    prepara.gravaPastas(ini);
    if (ini.grava() != 0) std::cerr << "Aviso: " << ini.status().texto << '\n';

    if (r == run::Resultado::Recusado) return SaidaFalha;
    const contexto::Caixa& resultado = ui.caixas().back();
    std::cout << resultado.titulo << '\n';
    std::string texto = resultado.texto;
    for (char& c : texto)
        if (c == '|') c = '\n';
    std::cout << texto << "\n\n";
    if (r == run::Resultado::Aprovado)
        std::cout << "Arquivo compactado: "
                  << run::caminhoDoArquivoZip(prepara.PASTADESTINODADOS, v) << "\n\n";
    cli::imprimeErros(pasta, cli::FormatoErros::Texto, std::cout, std::cerr);
    return r == run::Resultado::Aprovado ? SaidaOk : SaidaAchados;
}

int comandoErros(const std::filesystem::path& pasta, const Argumentos& a) {
    cli::FormatoErros formato = cli::FormatoErros::Texto;
    if (!leFormato(a, &formato)) return uso("erros");
    return cli::imprimeErros(pasta, formato, std::cout, std::cerr) == 0 ? SaidaOk : SaidaFalha;
}

int comandoListar(const std::filesystem::path& pasta, const Argumentos& a) {
    if (a.posicionais.size() != 1) return uso("listar");
    std::optional<std::string> chave;
    if (a.opcoes.count("chave")) chave = a.opcoes.at("chave");
    std::optional<std::filesystem::path> saida;
    if (a.opcoes.count("saida")) {
        saida = a.opcoes.at("saida");
        if (saida->empty()) return uso("listar");
    }
    const auto formato = a.opcoes.find("formato");
    const std::string nome = formato == a.opcoes.end() ? "texto" : formato->second;
    int r = 0;
    if (nome == "texto") {
        if (saida) {
            std::cerr << "A opção --saida vale só para os formatos csv e xlsx.\n\n";
            return uso("listar");
        }
        r = cli::imprimeArquivo(pasta, a.posicionais[0], chave, std::cout, std::cerr);
    } else if (nome == "csv" || nome == "xlsx") {
        if (nome == "xlsx" && !saida) {
            std::cerr << "O formato xlsx exige --saida ARQUIVO.\n\n";
            return uso("listar");
        }
        r = cli::exportaArquivo(
            pasta, a.posicionais[0], chave,
            nome == "csv" ? run::FormatoExportacao::Csv : run::FormatoExportacao::Xlsx, saida,
            std::cout, std::cerr);
    } else {
        return uso("listar");
    }
    return r == 0 ? SaidaOk : r == 3 ? SaidaUso : SaidaFalha;
}

int comandoExemplo(const std::filesystem::path& pasta, const Argumentos& a, bool comErros) {
    cli::OpcoesExemplo o;
    auto numero = [&](const char* nome, int padrao) {
        const auto it = a.opcoes.find(nome);
        return it == a.opcoes.end() ? padrao : inteiro(it->second).value_or(-1);
    };
    if (a.opcoes.count("destino")) o.destino = a.opcoes.at("destino");
    o.ano = numero("ano", -1);
    o.mes = numero("mes", -1);
    o.qz = numero("qz", -1);
    o.cargas = numero("cargas", o.cargas);
    o.fundos = numero("fundos", o.fundos);
    const int semente = numero("semente", static_cast<int>(o.semente));
    o.semente = static_cast<std::uint64_t>(semente);
    o.comErros = comErros;
    if (const auto problema = cli::problemaDasOpcoes(o); problema || semente < 0) {
        std::cerr << problema.value_or("A semente é um número inteiro") << "\n\n";
        return uso("exemplo");
    }
    return cli::GeraExemplo(pasta, o, std::cout, std::cerr) == 0 ? SaidaOk : SaidaFalha;
}

int comandoRelatorio(const std::filesystem::path& pasta, const Argumentos& a, bool texto) {
    if (a.posicionais.size() != 1) return uso("relatorio");
    cli::OpcoesRelatorio o;
    if (a.posicionais[0] == "erros") {
        o.tipo = cli::TipoRelatorio::Erros;
    } else if (a.posicionais[0] == "fornecedores") {
        o.tipo = cli::TipoRelatorio::Fornecedores;
    } else {
        return uso("relatorio");
    }
    o.data = hoje();
    if (a.opcoes.count("pdf")) o.pdf = a.opcoes.at("pdf");
    if (o.pdf && o.pdf->empty()) return uso("relatorio");
    o.texto = texto || !o.pdf;
    const int r = cli::emiteRelatorio(pasta, o, std::cout, std::cerr);
    return r == 0 ? SaidaOk : r == 3 ? SaidaUso : SaidaFalha;
}

int comandoConferencia(const std::filesystem::path& pasta, const Argumentos& a, bool todos) {
    if (!a.posicionais.empty()) return uso("conferencia");
    cli::OpcoesConferencia o;
    o.todos = todos;
    if (a.opcoes.count("codigo")) {
        const auto codigo = inteiro(a.opcoes.at("codigo"));
        if (!codigo) return uso("conferencia");
        o.codigo = *codigo;
    }
    if (!leFormato(a, &o.formato)) return uso("conferencia");
    return cli::imprimeConferencia(pasta, o, std::cout, std::cerr);
}

int comandoHistorico(const std::filesystem::path& pasta, const Argumentos& a) {
    cli::OpcoesHistorico o;
    auto numero = [](const std::string& s) -> std::optional<std::int64_t> {
        const auto n = inteiro(s);
        return n && *n > 0 ? std::optional<std::int64_t>(*n) : std::nullopt;
    };
    // "--diferenca ID1 ID2": the second number is left as a positional word.
    if (a.opcoes.count("diferenca")) {
        if (a.posicionais.size() != 1) return uso("historico");
        const auto primeira = numero(a.opcoes.at("diferenca"));
        const auto segunda = numero(a.posicionais[0]);
        if (!primeira || !segunda || *primeira == *segunda) return uso("historico");
        o.diferenca = {{*primeira, *segunda}};
    } else if (!a.posicionais.empty()) {
        return uso("historico");
    }
    if (a.opcoes.count("periodo")) {
        o.periodo = run::lePeriodo(a.opcoes.at("periodo"));
        if (!o.periodo) return uso("historico");
    }
    if (!leFormato(a, &o.formato)) return uso("historico");
    return cli::imprimeHistorico(pasta, o, std::cout, std::cerr) == 0 ? SaidaOk : SaidaFalha;
}

int comandoLinha(const std::filesystem::path& pasta, const Argumentos& a) {
    if (a.posicionais.size() != 2 || a.posicionais[0].size() != 1) return uso("linha");
    cli::OpcoesLinha o;
    const auto layout = import::layoutDaLetra(a.posicionais[0][0]);
    const auto numero = inteiro(a.posicionais[1]);
    if (!layout || !numero || *numero < 1) return uso("linha");
    o.layout = *layout;
    o.numero = static_cast<std::size_t>(*numero);
    if (a.opcoes.count("arquivo")) {
        o.arquivo = a.opcoes.at("arquivo");
        if (o.arquivo->empty()) return uso("linha");
    }
    if (a.opcoes.count("formato")) {
        const std::string& f = a.opcoes.at("formato");
        if (f == "json") {
            o.formato = cli::FormatoLinha::Json;
        } else if (f != "texto") {
            return uso("linha");
        }
    }
    const int r = cli::imprimeLinha(pasta, o, std::cout, std::cerr);
    return r == 0 ? SaidaOk : r == 1 ? SaidaAchados : SaidaFalha;
}

int comandoVerificar(const Argumentos& a) {
    if (a.posicionais.size() != 1 || a.posicionais[0].empty()) return uso("verificar");
    return cli::imprimeVerificacao(a.posicionais[0], std::cout, std::cerr);
}

int comandoCpf(const Argumentos& a) {
    if (a.posicionais.size() > 1) return uso("cpf");
    const std::string numero =
        store::utf8ParaLatin1(a.posicionais.empty() ? std::string() : a.posicionais[0]);
    if (checks::CPFCNPJValidoNaJanela(numero)) {
        std::cout << checks::textoCPFCNPJOK << '\n';
        return SaidaOk;
    }
    std::cout << checks::textoCPFCNPJInvalido << '\n';
    return SaidaAchados;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code erroPasta;
    std::filesystem::path pasta = std::filesystem::current_path(erroPasta);
    if (!args.empty() && args[0] == "--pasta-trabalho") {
        if (args.size() < 2) {
            std::cerr << ajudaGeral;
            return SaidaUso;
        }
        pasta = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (std::error_code ec; pasta.empty() || !std::filesystem::is_directory(pasta, ec)) {
        std::cerr << "Pasta de trabalho inexistente: " << pasta.string() << '\n';
        return SaidaFalha;
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << ajudaGeral;
        return args.empty() ? SaidaUso : SaidaOk;
    }
    const std::string comando = args[0];
    args.erase(args.begin());
    // The options without a value.
    const bool comErros = comando == "exemplo" && std::erase(args, "--com-erros") > 0;
    const bool texto = comando == "relatorio" && std::erase(args, "--texto") > 0;
    const bool todos = comando == "conferencia" && std::erase(args, "--todos") > 0;

    static const std::map<std::string, std::vector<std::string>> opcoes = {
        {"parametros", {"codigo", "unidade", "razao-social", "cnpj", "validar-d"}},
        {"validar", {"ano", "mes", "qz", "origem", "destino"}},
        {"erros", {"formato"}},
        {"listar", {"chave", "formato", "saida"}},
        {"linha", {"arquivo", "formato"}},
        {"relatorio", {"pdf"}},
        {"conferencia", {"codigo", "formato"}},
        {"historico", {"periodo", "diferenca", "formato"}},
        {"cpf", {}},
        {"exemplo", {"destino", "ano", "mes", "qz", "cargas", "fundos", "semente"}},
        {"verificar", {}},
    };
    const auto it = opcoes.find(comando);
    if (it == opcoes.end()) {
        std::cerr << "Comando desconhecido: " << comando << "\n\n" << ajudaGeral;
        return SaidaUso;
    }
    Argumentos a;
    if (!leArgumentos(args, it->second, &a)) {
        std::cerr << ajudas.at(comando);
        return SaidaUso;
    }
    if (a.ajuda) {
        std::cout << ajudas.at(comando);
        return SaidaOk;
    }
    if (comando == "parametros") return comandoParametros(pasta, a);
    if (comando == "validar") return comandoValidar(pasta, a);
    if (comando == "erros") return comandoErros(pasta, a);
    if (comando == "listar") return comandoListar(pasta, a);
    if (comando == "linha") return comandoLinha(pasta, a);
    if (comando == "exemplo") return comandoExemplo(pasta, a, comErros);
    if (comando == "relatorio") return comandoRelatorio(pasta, a, texto);
    if (comando == "conferencia") return comandoConferencia(pasta, a, todos);
    if (comando == "verificar") return comandoVerificar(a);
    if (comando == "historico") return comandoHistorico(pasta, a);
    return comandoCpf(a);
}
