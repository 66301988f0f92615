// erros: the error list of the last validation run.
#include <iostream>

#include "cli/Comandos.h"
#include "cli/Listagem.h"

namespace cli {

namespace {

const char* const ajuda = R"(Uso: validador-cli erros [--formato texto|csv|json]

Mostra a lista de erros da última validação, na ordem do número da linha.
Saída: 0 mostrada, 2 lista ilegível ou incompleta (a última validação não conseguiu gravá-la
inteira, por exemplo com o disco cheio), 3 uso incorreto.
)";

struct Opcoes {
    std::optional<std::string> formato;
};

// Usage is settled before any data is read: a format that leFormato refuses returns through uso(),
// so nothing of the list is printed. Texto stands unless leFormato writes another value.
int executa(const std::filesystem::path& pasta, const Uso& uso, const Opcoes& o) {
    FormatoErros formato = FormatoErros::Texto;
    if (!leFormato(o.formato, &formato)) return uso();
    // Every non-zero result of imprimeErros is folded into SaidaFalha, so a new failure code added
    // there would not reach the shell by itself.
    return imprimeErros(pasta, formato, std::cout, std::cerr) == 0 ? SaidaOk : SaidaFalha;
}

}  // namespace

void registraErros(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "erros", ajuda, executa, PalavrasAMais::Ignoradas);
    opcao(c, "--formato", o.formato);
}

}  // namespace cli
