#include "cli/LinhaDeComando.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <system_error>

namespace cli {

namespace {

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
  safra        mostra as quinzenas aprovadas da safra, fundo a fundo, e confere a safra

Use "validador-cli COMANDO --help" para as opções de cada comando.
Saída: 0 aprovado, 1 diferenças ou não aprovado, 2 falha ou recusa, 3 uso incorreto.
)";

enum class Falha { Nenhuma, FaltaValor, Outra };

}  // namespace

int Uso::operator()() const {
    std::cerr << ajuda_;
    return SaidaUso;
}

int Uso::operator()(std::string_view mensagem) const {
    std::cerr << mensagem << "\n\n";
    return (*this)();
}

LinhaDeComando::LinhaDeComando() {
    // Help and wrong usage are answered by executa with the program's texts; without CLI11's
    // help flag the subcommands get none of their own either.
    app_.set_help_flag();
    app_.add_flag("-h,--help", ajuda_);
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    opcao(app_, "--pasta-trabalho", pasta_);
    // The first word that is not a command makes the rest unread: it is an unknown command.
    app_.prefix_command();
    // Past the command, a word that names another command is a word of the command.
    app_.require_subcommand(0, 1);
}

CLI::App& LinhaDeComando::comando(const std::string& nome, const char* ajuda, Acao acao,
                                  PalavrasAMais palavras) {
    CLI::App* app = app_.add_subcommand(nome);
    Comando& c = comandos_.emplace_back(Comando{app, Uso(ajuda), std::move(acao), palavras});
    app->add_flag("-h,--help", c.ajudaPedida);
    // Unknown options and extra words are kept, to be answered in the order of today's
    // messages, not CLI11's.
    app->prefix_command(false);
    app->allow_extras();
    return *app;
}

int LinhaDeComando::executa(int argc, char** argv) {
    Falha falha = Falha::Nenhuma;
    try {
        app_.parse(argc, argv);
    } catch (const CLI::ArgumentMismatch&) {
        falha = Falha::FaltaValor;
    } catch (const CLI::ParseError&) {
        falha = Falha::Outra;
    }
    const auto escolhido = std::find_if(comandos_.begin(), comandos_.end(),
                                        [](const Comando& c) { return c.app->parsed(); });
    if (escolhido == comandos_.end() && falha != Falha::Nenhuma) {  // --pasta-trabalho alone
        std::cerr << ajudaGeral;
        return SaidaUso;
    }

    std::error_code erroPasta;
    const std::filesystem::path pasta =
        pasta_ ? std::filesystem::path(*pasta_) : std::filesystem::current_path(erroPasta);
    if (std::error_code ec; pasta.empty() || !std::filesystem::is_directory(pasta, ec)) {
        std::cerr << "Pasta de trabalho inexistente: " << pasta.string() << '\n';
        return SaidaFalha;
    }
    if (ajuda_) {
        std::cout << ajudaGeral;
        return SaidaOk;
    }
    if (const auto resto = app_.remaining(); !resto.empty()) {
        std::cerr << "Comando desconhecido: " << resto.front() << "\n\n" << ajudaGeral;
        return SaidaUso;
    }
    if (escolhido == comandos_.end()) {
        std::cerr << ajudaGeral;
        return SaidaUso;
    }

    const Comando& c = *escolhido;
    // An option's value is taken whatever it looks like, so a value can go missing only at the
    // end of the words, after any unknown option.
    const auto palavras = c.app->remaining();
    const auto desconhecida =
        std::find_if(palavras.begin(), palavras.end(),
                     [](const std::string& p) { return p.rfind("--", 0) == 0; });
    if (desconhecida != palavras.end()) {
        std::cerr << "Opção desconhecida: " << *desconhecida << '\n';
        return c.uso();
    }
    if (falha == Falha::FaltaValor) {
        std::cerr << "Falta o valor de " << argv[argc - 1] << '\n';
        return c.uso();
    }
    if (falha == Falha::Outra) return c.uso();
    if (c.ajudaPedida) {
        std::cout << c.uso.ajuda();
        return SaidaOk;
    }
    if (!palavras.empty() && c.palavras == PalavrasAMais::Recusadas) return c.uso();
    return c.acao(pasta, c.uso);
}

void opcao(CLI::App& comando, const std::string& nome, std::optional<std::string>& valor) {
    comando.add_option_function<std::string>(nome, [&valor](const std::string& v) { valor = v; });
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

}  // namespace cli
