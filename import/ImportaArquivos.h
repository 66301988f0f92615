// The imports of the export text files A, B and C into the data files EXPA, EXPB and EXPC, and
// the import step of a validation run that runs them in that order.
//
// Each import reads its text file from v.caminhoNoTrabalho(v.NomeArquivoA) (B, C alike), opens
// its own progress window ("Importando Dados de A", ...) and closes it before it returns,
// re-creates its data file, and reads the file twice: once to count the lines into
// v.totalLinhas, once to convert and store them, numbering them in v.numeroLinha (the first line
// is 1; the number becomes the record's LINHA) and showing the percentage after every line.
// A line that is empty or holds nothing but blanks in its whole length, past the layout's width
// too (store::ArquivoTexto::emBranco), adds no record and shows nothing (in B: a line whose code
// reads as 0); its number is used up all the same, so LINHA stays the line a text editor shows.
// Any other line is a record, however blank the columns of its layout.
// An import that succeeds records the size and digest of the bytes its second pass read, taken
// as it read them, in v.textosTomados (Validacao::tomaTexto): the bytes its records come from.
//
// Failures are shown in message boxes at once (ChecaErro, ChecaErroEm) and end the import with
// the storage code of the operation that failed; nothing is written into the error file. Whatever
// way an import returns, the data and text files it opened are closed (the records added before
// a failure are kept), so a next run can re-create them.
//
// All functions run on the thread that owns `v`; the data files they use must not be open in `v`
// when they are called.
#pragma once

#include <string_view>

#include "contexto/Validacao.h"

namespace import {

// A.TXT into EXPA, one record per line, refusing a repeated certificate number (EXPA:NCERT) at
// its line: the ChecaErro box, then "ERRO GRAVE" naming the line, the certificate and the code,
// and the result 40. Also re-creates EXPB and adds to it a record holding only the code of each
// load whose code it lacks (the import of B re-creates EXPB again). EXPA is put in place whole,
// with its keys, at the end; a write refused on the way fails the import with ChecaErro's box,
// EXPA left empty.
int ImportaArquivoA(contexto::Validacao& v);

// B.TXT into EXPB, one record per line whose code is not 0, refusing a repeated code at its line
// (the box tagged "Adicionando CADASTRO B LINHA:..."; result 40).
int ImportaArquivoB(contexto::Validacao& v);

// C.TXT into EXPC, one record per line, repeated keys kept; a record of type "2" is dated
// v.FimQuinzena, whatever its text date. Reads EXPB (as imported) for the fund name that a
// failure's tag shows.
int ImportaArquivoC(contexto::Validacao& v);

// The run's import step: A, B, then C, stopping at the first failure. Returns 0, or 1, 2, 3 for
// the file whose import failed. C is read and stored on a thread of its own meanwhile, its boxes
// shown in its turn. Nothing is left open.
int PassoImportacao(contexto::Validacao& v);

// The conversion of one line of the import of B: adds 1 to v.numeroLinha, clears the record
// buffer (v.expb.reg) and fills it from `linha` and the line number. A line shorter than its
// layout leaves the later fields blank; bytes beyond the layout are ignored.
void ConverteLinhaB(contexto::Validacao& v, std::string_view linha);

// The record the imports make of one line of A, B or C numbered `numero` (its LINHA), for a
// reader of the files apart from a run: C's fortnight record (type "2") dated `fimQuinzena`.
// Pure, safe on any thread.
store::EXPA cargaDaLinha(std::string_view linha, store::Long numero);
store::EXPB fornecedorDaLinha(std::string_view linha, store::Long numero);
store::EXPC mediaDaLinha(std::string_view linha, store::Long numero, store::Data fimQuinzena);

}  // namespace import
