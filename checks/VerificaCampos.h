// The field checks of files A and B, and the record-by-record pass every step of the checking
// stage makes over one data file.
//
// All functions run on the thread of the run that owns `v`, with the data files and the error file
// open (AbreArquivosValidacao) and the run counters in place; they write error lines through
// GravaErro and change no data.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "contexto/Validacao.h"
#include "store/ArquivoDados.h"

namespace checks {

// Positions `arquivo` at its first record in stored order and calls `porRegistro` with each
// record in the buffer. Returns 0 after the last record, or the code of the first read that
// failed (an empty file included), its status then the current one. Shows nothing.
int LeRegistros(store::ArquivoDadosBase& arquivo, const std::function<void()>& porRegistro);

// One step over `arquivo` in stored order: shows `mensagem` as the step message, starts the
// progress over `totalProgresso` records, positions at the first record and reads it, then calls
// `porRegistro` with each record in the buffer and advances the progress after it. When the first
// read fails (an empty file included) or a later one fails other than at the end, the failure is
// reported with ChecaErro, or ChecaErroEm(tag) when `tag` is not empty, and its code returned;
// otherwise returns 0 after the last record. `porRegistro` may use the buffers of other files
// but must not move `arquivo`.
int PercorreArquivo(contexto::Validacao& v, store::ArquivoDadosBase& arquivo,
                    std::string_view mensagem, std::int64_t totalProgresso, std::string_view tag,
                    const std::function<void()>& porRegistro);

// Writes one error line per failed condition of every record of file A: code, certificate,
// weighing date within InicioQuinzena..FimQuinzena, net weight and, unless ChecaClarificante is
// "N" or "n", the clarifier of a load with Brix above 0. Returns 0, or the code of a failed read.
// The records are those the import of A kept in v.cargasComAchados, which it takes, or else the
// records of EXPA.
int VerificaCamposA(contexto::Validacao& v);

// Whether load `carga` fails any condition of VerificaCamposA (with the period and the clarifier
// switch of `v`).
bool CargaComAchados(const contexto::Validacao& v, const store::EXPA& carga);

// Writes one error line per failed condition of every record of file B: code, names, CPF/CNPJ
// (zero, wrong check digits, one repeated digit), UF, municipality, supplier type and AFC. An
// alphanumeric CNPJ is tested only for its check digits. Returns 0, or the code of a failed read.
int VerificaCamposB(contexto::Validacao& v);

}  // namespace checks
