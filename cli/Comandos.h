// The commands of validador-cli, one file each: each adds its subcommand, its options, its help
// and what it does to the command line.
#pragma once

#include "cli/LinhaDeComando.h"

namespace cli {

void registraParametros(LinhaDeComando& linha);
void registraValidar(LinhaDeComando& linha);
void registraErros(LinhaDeComando& linha);
void registraListar(LinhaDeComando& linha);
void registraLinha(LinhaDeComando& linha);
void registraRelatorio(LinhaDeComando& linha);
void registraConferencia(LinhaDeComando& linha);
void registraHistorico(LinhaDeComando& linha);
void registraCpf(LinhaDeComando& linha);
void registraExemplo(LinhaDeComando& linha);
void registraVerificar(LinhaDeComando& linha);
void registraSafra(LinhaDeComando& linha);

}  // namespace cli
