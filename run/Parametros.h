// The mill's parameters record: reading it and writing it with the rules of the parameters form.
#pragma once

#include <optional>
#include <string>

#include "contexto/Validacao.h"

namespace run {

// What to change in the parameters record; a field left empty keeps its value. Texts are UTF-8.
struct AlteracaoParametros {
    std::optional<std::string> codigo;       // PAR:CODUSI
    std::optional<std::string> unidade;      // PAR:NOMEUSINA
    std::optional<std::string> razaoSocial;  // PAR:USI_EMPRESA
    std::optional<std::string> cnpj;         // PAR:CGCUSINA
    std::optional<char> validarD;            // the first character of PAR:EMAILESC
};

// The mill's CNPJ as the form accepts it: read as a number and written back as 14 digits with
// leading zeros (an alphanumeric CNPJ is kept as typed); nullopt when its check digits are wrong.
std::optional<std::string> normalizaCNPJUsina(std::string_view cnpj);

// Creates the first parameters record, or changes it, with the form's checks: a code that is not
// safe for file names (box "ERRO" with textoCodigoUsinaInvalido) or a wrong CNPJ (box "ERRO",
// "CNPJ está Errado!") writes nothing. The file-D answer is stored as the one character followed
// by blanks, replacing the whole field. Returns 0 when written, 1 when refused, or the storage
// error code (after the "Erro grave" box).
int GravaParametros(contexto::Validacao& v, const AlteracaoParametros& alteracao);

// Reads the first parameters record into v.par.reg, creating a missing file (and bringing one of
// an older structure up to date) where the working directory may be written; 0, or the code (33
// when there is none), whose status stays in store::ultimoStatus() for the message routines.
int LeParametros(contexto::Validacao& v);

}  // namespace run
