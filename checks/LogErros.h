// The error file of a validation run and the message routines every stage calls right after a
// storage operation.
//
// Lines are composed in UTF-8 and stored in Latin-1, at most 99 characters (a longer composition
// is cut). All functions run on the thread of the run that owns `v`.
#pragma once

#include <string>
#include <string_view>

#include "contexto/Validacao.h"
#include "store/Codificacao.h"
#include "store/Registros.h"

namespace checks {

inline constexpr int LinhaInformativa = 0;  // header and summary lines
inline constexpr int LinhaDeErro = 1;       // one finding

// The characters of a text field as stored, trailing blanks included, in UTF-8 for composing.
template <std::size_t N>
std::string comoArmazenado(const store::Texto<N>& campo) {
    return store::latin1ParaUtf8(campo.vista());
}

// Reports the outcome of the storage operation just run (store::ultimoStatus()): nothing and 0 on
// success; otherwise the box "Erro grave" (stop sign, OK) with "Erro: " + text, a line break and
// the code, then the code. A damaged data file is noted in v.arquivoDanificado.
int ChecaErro(contexto::Validacao& v);
// As ChecaErro, with `tag` as the first line of the box.
int ChecaErroEm(contexto::Validacao& v, std::string_view tag);

// Appends one line of kind LinhaInformativa or LinhaDeErro to the error file, numbered by
// `TotalLinhas` after its increment (the counters move before the write and stay moved if it
// fails). A failed append makes the list not whole (v.falhaDaLista), shows ChecaErro's box and
// then the stop prompt "Erro gravando arquivo de erros": ending closes every file and ends the
// program; going on continues the run, whose later lines are counted but no longer written nor
// their failures shown. REQUIRES: the error file is open (AbreArquivosValidacao). Returns 0.
int GravaErro(contexto::Validacao& v, int tipo, std::string_view texto);

// The record label that begins a finding, without its trailing blank: "(A):L-00012 =" for line
// 12 of file A, "(B):L-00007 =" for line 7 of file B, and "(C):L-00012345 =" for the image record
// of code 12345 (the image has no line numbers, so its label carries the code).
std::string RotuloLinhaA(store::Long linha);
std::string RotuloLinhaB(store::Long linha);
std::string RotuloLinhaC(store::Long codfun);

// Line 1 of a run: the mill label without blanks at either end, ", VALIDANDO ARQUIVOS da QZ:   "
// and the fortnight's last day.
void GravaCabecalho(contexto::Validacao& v);

// Clears v.falhaDaLista, marks the error file incomplete (store::ArquivoDadosBase::marcaIncompleto)
// and opens files A, B, C, D and the image (building the image's keys) and the error file (in
// buffered append mode), each step followed by ChecaErroEm with its tag ("ERR", "90A", "90B",
// "90C", "90D", "9CC", "ERR"). Returns 0, or the code of the first failure, kept in
// v.falhaDaLista (later files stay closed).
int AbreArquivosValidacao(contexto::Validacao& v);
// Closes them all. The error file, when its list is whole so far, gets its buffered lines
// written, its key on NUMERO built, then closed and its mark of incomplete removed, each checked:
// a failure shows ChecaErro's box and makes the list not whole (v.falhaDaLista). A list that is
// not whole is removed and its mark let go, so that no reader takes what was written of it for
// the run's list. Closing a file that is not open does nothing.
void FechaArquivosValidacao(contexto::Validacao& v);

}  // namespace checks
