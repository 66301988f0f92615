// cpf: the check digits of a CPF or CNPJ, as the test window tries them.
#include <iostream>

#include "checks/CpfCnpj.h"
#include "cli/Comandos.h"
#include "store/Codificacao.h"

namespace cli {

namespace {

const char* const ajuda = R"(Uso: validador-cli cpf NUMERO

Testa um CPF ou CNPJ como a janela de teste: "CPF/CNPJ OK" (saída 0) ou "CPF/CNPJ Inválido" (saída 1).
)";

struct Opcoes {
    std::optional<std::string> numero;
};

int executa(const std::filesystem::path&, const Uso&, const Opcoes& o) {
    if (checks::CPFCNPJValidoNaJanela(store::utf8ParaLatin1(o.numero.value_or("")))) {
        std::cout << checks::textoCPFCNPJOK << '\n';
        return SaidaOk;
    }
    std::cout << checks::textoCPFCNPJInvalido << '\n';
    return SaidaAchados;
}

}  // namespace

void registraCpf(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "cpf", ajuda, executa);
    opcao(c, "numero", o.numero);
}

}  // namespace cli
