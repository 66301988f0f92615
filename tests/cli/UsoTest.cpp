// What the command line shows for its help and for each wrong usage, against files recorded from
// an earlier build: the exit status, the output and the errors, byte for byte. A new way of
// reading the words of the command line must leave all of it as it is.
//
// With VALIDADOR_GRAVA_REFERENCIA=1 in the environment the files are written instead of compared.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"

namespace {

namespace fs = std::filesystem;

// An aggregate filled by position in `casos`, so the order of its fields matters. An entry with
// only a name and words takes the default of the last field and runs with the folder option added.
struct Caso {
    // Also the name of the reference file, `nome` + ".txt", and the label shown when the case
    // fails. It must be unique and fit for a file name: two cases with one name would share one
    // recorded outcome.
    const char* nome;
    // One element per word, without the program's name, so an empty list is a run with no
    // arguments at all.
    std::vector<std::string> argumentos;
    // The words go as they stand, run from the working directory, instead of after
    // "--pasta-trabalho" and its folder.
    bool semPasta = false;
};

// The table holds only the words; what each case should give is in its recorded file, so a new
// entry needs a file recorded for it and a renamed one needs its file renamed. Near twins pin down
// which rule wins when two apply, such as a bad month with and without `--help`, or an unknown
// option before an option lacking its value. Entries ending in `true` either leave the folder
// option out or bring their own, where "." is the case's working directory and "nada" a name
// looked up inside it.
const std::vector<Caso> casos = {
    // The program's own words, before any command.
    {"sem-argumentos", {}, true},
    {"ajuda-geral", {"--help"}, true},
    {"ajuda-geral-curta", {"-h"}, true},
    {"ajuda-geral-antes-do-comando", {"--help", "validar"}, true},
    {"pasta-sem-valor", {"--pasta-trabalho"}, true},
    {"pasta-inexistente", {"--pasta-trabalho", "nada", "cpf"}, true},
    {"pasta-inexistente-com-ajuda", {"--pasta-trabalho", "nada", "--help"}, true},
    {"pasta-vazia", {"--pasta-trabalho", "", "cpf"}, true},
    {"ajuda-geral-com-pasta", {"--pasta-trabalho", ".", "--help"}, true},
    {"so-a-pasta", {"--pasta-trabalho", "."}, true},
    {"comando-desconhecido", {"inexistente"}},
    {"comando-desconhecido-antes-de-um-comando", {"inexistente", "validar", "--ano"}},
    {"opcao-no-lugar-do-comando", {"--versao"}},
    {"opcao-no-lugar-do-comando-antes-de-um-comando", {"--versao", "cpf"}},
    // The help of each command.
    {"ajuda-parametros", {"parametros", "--help"}},
    {"ajuda-validar", {"validar", "--help"}},
    {"ajuda-erros", {"erros", "--help"}},
    {"ajuda-listar", {"listar", "--help"}},
    {"ajuda-linha", {"linha", "--help"}},
    {"ajuda-relatorio", {"relatorio", "--help"}},
    {"ajuda-conferencia", {"conferencia", "--help"}},
    {"ajuda-historico", {"historico", "--help"}},
    {"ajuda-cpf", {"cpf", "--help"}},
    {"ajuda-exemplo", {"exemplo", "--help"}},
    {"ajuda-verificar", {"verificar", "--help"}},
    {"ajuda-safra", {"safra", "--help"}},
    {"ajuda-safra-avisos", {"safra", "avisos", "--help"}},
    {"ajuda-curta", {"cpf", "-h"}},
    {"ajuda-depois-das-opcoes", {"validar", "--ano", "2021", "--help"}},
    {"ajuda-com-valor-invalido", {"validar", "--mes", "13", "--help"}},
    {"ajuda-com-palavra-a-mais", {"listar", "EXPA", "EXPB", "--help"}},
    {"ajuda-de-comando-com-nome-de-comando", {"relatorio", "erros", "--help"}},
    // Options the command does not know, or without their value.
    {"opcao-desconhecida", {"validar", "--nada"}},
    {"opcao-desconhecida-depois-da-ajuda", {"validar", "--help", "--nada"}},
    {"opcao-de-outro-comando", {"validar", "--todos"}},
    {"opcao-do-programa-depois-do-comando", {"cpf", "--pasta-trabalho", "."}},
    {"opcao-desconhecida-antes-de-faltar-valor", {"erros", "--nada", "--formato"}},
    {"falta-valor", {"validar", "--ano"}},
    {"falta-valor-depois-da-ajuda", {"erros", "--help", "--formato"}},
    {"valor-com-cara-de-opcao", {"erros", "--formato", "--help"}},
    {"opcao-repetida-vale-a-ultima", {"erros", "--formato", "xml", "--formato", "csv"}},
    // Values and words each command refuses or ignores.
    {"validar-mes-invalido", {"validar", "--ano", "2021", "--mes", "13", "--qz", "1"}},
    {"validar-quinzena-invalida", {"validar", "--ano", "2021", "--mes", "3", "--qz", "3"}},
    {"validar-ano-nao-numerico", {"validar", "--ano", "dois", "--mes", "3", "--qz", "1"}},
    {"validar-sem-ano", {"validar", "--mes", "3", "--qz", "1"}},
    {"validar-ignora-palavra-a-mais",
     {"validar", "a-mais", "--ano", "2021", "--mes", "3", "--qz", "2"}},
    {"erros-formato-invalido", {"erros", "--formato", "xml"}},
    {"erros-ignora-palavra-a-mais", {"erros", "a-mais"}},
    {"parametros-validar-d-invalido", {"parametros", "--validar-d", "talvez"}},
    {"parametros-ignora-palavra-a-mais", {"parametros", "a-mais"}},
    {"listar-sem-arquivo", {"listar"}},
    {"listar-dois-arquivos", {"listar", "EXPA", "EXPB"}},
    {"listar-arquivo-desconhecido", {"listar", "XYZ"}},
    {"listar-arquivo-com-nome-de-comando", {"listar", "erros"}},
    {"listar-xlsx-sem-saida", {"listar", "EXPA", "--formato", "xlsx"}},
    {"listar-texto-com-saida", {"listar", "EXPA", "--saida", "x.txt"}},
    {"listar-saida-vazia", {"listar", "EXPA", "--formato", "csv", "--saida", ""}},
    {"listar-formato-invalido", {"listar", "EXPA", "--formato", "pdf"}},
    {"linha-sem-numero", {"linha", "A"}},
    {"linha-letra-invalida", {"linha", "E", "1"}},
    {"linha-numero-zero", {"linha", "A", "0"}},
    {"linha-numero-negativo", {"linha", "A", "-1"}},
    {"linha-palavra-a-mais", {"linha", "A", "1", "2"}},
    {"linha-formato-invalido", {"linha", "A", "1", "--formato", "csv"}},
    {"linha-arquivo-vazio", {"linha", "A", "1", "--arquivo", ""}},
    {"relatorio-sem-tipo", {"relatorio"}},
    {"relatorio-tipo-invalido", {"relatorio", "outro"}},
    {"relatorio-dois-tipos", {"relatorio", "erros", "fornecedores"}},
    {"relatorio-pdf-vazio", {"relatorio", "erros", "--pdf", ""}},
    {"relatorio-texto-em-outro-comando", {"erros", "--texto"}},
    {"conferencia-palavra-a-mais", {"conferencia", "x"}},
    {"conferencia-codigo-invalido", {"conferencia", "--codigo", "x"}},
    {"conferencia-formato-invalido", {"conferencia", "--formato", "xml"}},
    {"conferencia-falta-valor-depois-de-todos", {"conferencia", "--todos", "--codigo"}},
    {"historico-diferenca-sem-id", {"historico", "--diferenca"}},
    {"historico-diferenca-com-um-id", {"historico", "--diferenca", "1"}},
    {"historico-diferenca-com-opcao-no-segundo-id",
     {"historico", "--diferenca", "1", "--formato", "json"}},
    {"historico-diferenca-com-ids-iguais", {"historico", "--diferenca", "1", "1"}},
    {"historico-diferenca-com-id-zero", {"historico", "--diferenca", "0", "2"}},
    {"historico-diferenca-com-tres-ids", {"historico", "--diferenca", "1", "2", "3"}},
    {"historico-diferenca-sem-historico", {"historico", "--diferenca", "1", "2"}},
    {"historico-palavra-a-mais", {"historico", "x"}},
    {"historico-periodo-invalido", {"historico", "--periodo", "2021-13-1"}},
    {"historico-formato-invalido", {"historico", "--formato", "xml"}},
    {"cpf-sem-numero", {"cpf"}},
    {"cpf-dois-numeros", {"cpf", "1", "2"}},
    {"verificar-sem-arquivo", {"verificar"}},
    {"verificar-arquivo-vazio", {"verificar", ""}},
    {"verificar-dois-arquivos", {"verificar", "a.ZIP", "b.ZIP"}},
    {"safra-acao-desconhecida", {"safra", "tabela"}},
    {"safra-palavra-a-mais", {"safra", "avisos", "x"}},
    {"safra-ano-invalido", {"safra", "--safra", "26"}},
    {"safra-figura-invalida", {"safra", "--figura", "ATR"}},
    {"safra-codigo-invalido", {"safra", "--codigo", "-1"}},
    {"safra-formato-invalido", {"safra", "--formato", "xlsx"}},
    {"safra-avisos-com-figura", {"safra", "avisos", "--figura", "atr"}},
    {"safra-avisos-com-codigo", {"safra", "avisos", "--codigo", "101"}},
    {"safra-sem-historico", {"safra"}},
    {"safra-avisos-sem-historico", {"safra", "avisos"}},
    {"exemplo-sem-destino", {"exemplo", "--ano", "2021", "--mes", "3", "--qz", "2"}},
    {"exemplo-sem-periodo", {"exemplo", "--destino", "d"}},
    {"exemplo-semente-invalida",
     {"exemplo", "--destino", "d", "--ano", "2021", "--mes", "3", "--qz", "2", "--semente", "x"}},
    {"exemplo-sem-cargas",
     {"exemplo", "--destino", "d", "--ano", "2021", "--mes", "3", "--qz", "2", "--cargas", "0"}},
    {"exemplo-com-erros-e-poucos-fundos",
     {"exemplo", "--destino", "d", "--ano", "2021", "--mes", "3", "--qz", "2", "--com-erros",
      "--fundos", "5"}},
    {"exemplo-sem-parametros",
     {"exemplo", "--destino", "d", "--ano", "2021", "--mes", "3", "--qz", "2", "a-mais"}},
};

// The outcome of one case in a fresh working directory, written as "<pasta>".
std::string resultadoDe(const Caso& c) {
    // One folder per case keeps the outcomes independent of the table's order: the cases without a
    // history or without parameters would change if an earlier case's files were still there.
    apoio::PastaTemporaria pasta;
    // The table is const and shared by the whole run, so the folder option is added to a copy,
    // which is then moved into the call.
    std::vector<std::string> argumentos = c.argumentos;
    // The option belongs to the program and has to come before the command; after it, it is a
    // wrong usage with a case of its own. {"cpf", "-h"} thus runs as `--pasta-trabalho`, the
    // folder, `cpf`, `-h`.
    if (!c.semPasta)
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.caminho().string()});
    // The folder is also passed to `executa` as the place to run from, so relative names resolve
    // there even in the cases that get no folder option.
    const apoio::Execucao e = apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
    // Joins status, signal and both streams into one text, so a single comparison covers them all.
    // No line break is added after either stream, which keeps a lost final one visible: an output
    // of "x" without it gives "x== erros". Changing these headings makes every recorded file
    // differ.
    const std::string r = "== status " + std::to_string(e.status) + " sinal " +
                          std::to_string(e.sinal) + "\n== saída\n" + e.saida + "== erros\n" +
                          e.erros;
    // The temporary folder's path is not the same from run to run, and messages may quote it.
    // Replacing it after the parts are joined covers the output and the errors in one pass.
    return apoio::troca(r, pasta.caminho().string(), "<pasta>");
}

TEST(UsoTest, HelpAndEachWrongUsageMatchTheirRecordedOutcome) {
    // All cases share one test, and the check inside does not stop the loop, so one run reports
    // every case that differs.
    for (const Caso& c : casos) {
        // The check below is the same line for every case; without this trace a failure would not
        // say which one it was. The trace ends with each pass of the loop.
        SCOPED_TRACE(c.nome);
        // Obtained before the reference is looked up, because `referencia` takes it as well, as
        // the text to store when the files are being recorded.
        const std::string obtido = resultadoDe(c);
        // VALIDADOR_REFERENCIA must be defined by the build as the root of the reference files.
        // The name is made a std::string first because two C strings cannot be joined with +.
        const auto esperado = apoio::referencia(
            fs::path(VALIDADOR_REFERENCIA) / "uso" / (std::string(c.nome) + ".txt"), obtido);
        // Without a recorded text there is nothing to compare, and reading through `esperado`
        // would be invalid, so the check is skipped.
        if (esperado) {
            // The recorded text goes first, as the expected side; for texts of several lines
            // GoogleTest also prints the lines that differ.
            EXPECT_EQ(*esperado, obtido);
        }
    }
}

}  // namespace
