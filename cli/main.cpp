// validador-cli: the validator without a display, for automation, batch re-validation and tests.
//
// Exit status: 0 approved (or the command did its job), 1 findings or not approved (or an invalid
// CPF/CNPJ, or an archive that differs from its receipt), 2 the run failed or was refused (or the
// archive or its receipt cannot be read), 3 wrong usage.

#include "cli/Comandos.h"

int main(int argc, char** argv) {
    cli::LinhaDeComando linha;
    cli::registraParametros(linha);
    cli::registraValidar(linha);
    cli::registraErros(linha);
    cli::registraListar(linha);
    cli::registraLinha(linha);
    cli::registraRelatorio(linha);
    cli::registraConferencia(linha);
    cli::registraHistorico(linha);
    cli::registraCpf(linha);
    cli::registraExemplo(linha);
    cli::registraVerificar(linha);
    cli::registraSafra(linha);
    return linha.executa(argc, argv);
}
