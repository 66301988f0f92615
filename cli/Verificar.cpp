/*
 * Prints the result of checking an approved archive against its receipt, one aligned line per
 * file. The check itself is done by run::VerificaCompactado; this code decides which stream gets
 * the text and turns the result into the exit code. The command requires the archive's name and
 * passes it on as typed.
 */
#include "cli/Verificar.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "cli/Comandos.h"
#include "run/Recibo.h"
#include "run/VerificaCompactado.h"

namespace cli {

int imprimeVerificacao(const std::filesystem::path& arquivoZip, std::ostream& saida,
                       std::ostream& erros) {
    const run::Verificacao v = run::VerificaCompactado(arquivoZip);
    // With nothing readable there are no states to list, so the result and its reason go to the
    // error stream and the normal output stays empty.
    if (v.resultado == run::ResultadoVerificacao::Ilegivel) {
        erros << run::textoDoResultado(v.resultado) << '\n' << v.motivo << '\n';
        // The enumerator's number is the exit code promised in the help (0 valid, 1 differs, 2
        // unreadable), so renumbering the enum would change what scripts receive.
        return static_cast<int>(v.resultado);
    }
    saida << run::textoDoResultado(v.resultado) << '\n'
          << "Arquivo compactado: " << arquivoZip.string() << '\n'
          << "Recibo: " << run::caminhoDoRecibo(arquivoZip).string() << "\n\n";
    // A first pass finds the longest name so that the states line up. With names of 5 and 9
    // characters the width is 9, the padding is 6 and 2, and both states start after 11
    // characters. The subtraction below cannot wrap, since no name is longer than this width.
    std::size_t largura = 0;
    for (const run::ItemVerificado& item : v.itens)
        largura = std::max(largura, item.nome.size());
    for (const run::ItemVerificado& item : v.itens) {
        std::string linha = item.nome + std::string(largura + 2 - item.nome.size(), ' ');
        linha += run::textoDoEstado(item.estado);
        if (!item.detalhe.empty()) linha += ": " + item.detalhe;
        saida << linha << '\n';
    }
    return static_cast<int>(v.resultado);
}

namespace {

const char* const ajudaVerificar =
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
)";

struct OpcoesComando {
    std::optional<std::string> arquivo;
};

// The working directory is not used: the check needs only the archive and what lies beside it.
int verificar(const std::filesystem::path&, const Uso& uso, const OpcoesComando& o) {
    if (!o.arquivo || o.arquivo->empty()) return uso();
    return imprimeVerificacao(*o.arquivo, std::cout, std::cerr);
}

}  // namespace

void registraVerificar(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "verificar", ajudaVerificar, verificar);
    opcao(c, "arquivo", o.arquivo);
}

}  // namespace cli
