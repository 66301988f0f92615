// Error codes and texts of the storage engine and the text-file reader.
//
// Every storage operation leaves a status, readable right after it from the object it ran on and
// from `ultimoStatus()`, which holds the status of the last operation run on the calling thread
// (the message routines read it there, as they are called right after an operation).
#pragma once

#include <filesystem>
#include <string>

namespace store {

namespace erro {
inline constexpr int Nenhum = 0;
inline constexpr int ArquivoNaoEncontrado = 2;  // tested by callers
inline constexpr int AcessoNegado = 5;
inline constexpr int SemMemoria = 8;
inline constexpr int FimDosRegistros = 33;  // tested by callers
inline constexpr int RegistroNaoEncontrado = 35;
inline constexpr int ArquivoNaoAberto = 37;
inline constexpr int ChaveDuplicada = 40;  // tested by callers
inline constexpr int SemRegistroCorrente = 41;
inline constexpr int ArquivoEmUso = 52;
inline constexpr int ArquivoBloqueado = 53;
inline constexpr int DiscoCheio = 80;
inline constexpr int ArquivoInvalido = 88;
inline constexpr int ErroDeLeitura = 89;
inline constexpr int ErroDeEntradaSaida = 90;
inline constexpr int Interrompido = 91;       // a read given up on request
inline constexpr int ArquivoIncompleto = 92;  // a file whose writing did not end (marcaIncompleto)
}  // namespace erro

// The engine's own text for a code ("Chave duplicada" for 40); a code outside the table gets a
// generic text carrying the number.
std::string textoDoErro(int codigo);

// The engine's code for an operating system's error number (errno): DiscoCheio for a full disk
// or quota, AcessoNegado for a refused permission or a read-only disk, ArquivoNaoEncontrado for
// a missing file, ErroDeEntradaSaida for the rest.
int codigoDoSistema(int numero);

// Whether this process may not write in `pasta`: its permissions refuse it, or its disk is
// mounted read-only.
bool pastaSomenteLeitura(const std::filesystem::path& pasta);

// What a failure with `codigo` of an operation in `pasta` means for the user, when the code
// alone does not say it: "não há espaço no disco da pasta P" for DiscoCheio, "a pasta P é
// somente para leitura" for AcessoNegado in a folder this process may not write; else empty.
std::string causaNaPasta(int codigo, const std::filesystem::path& pasta);
// The cause of a system call's failure with error `numero` in `pasta`: causaNaPasta's words for
// its code, else the system's own text.
std::string causaDoSistema(int numero, const std::filesystem::path& pasta);

struct Status {
    int codigo = erro::Nenhum;
    std::string texto;
    // When SQLite reported the content of a data file damaged: that file's name on disk
    // ("VXDAT9CC.db"), the code then being ArquivoInvalido; empty for every other outcome.
    std::string arquivoDanificado;

    bool ok() const { return codigo == erro::Nenhum; }
};

// Status of the last storage or text-file operation run on this thread.
const Status& ultimoStatus();

// Makes `s` the status of the last operation again: for a caller that must close a file after a
// failure and still report the failure.
void restauraStatus(const Status& s);

// Records `codigo` as the outcome of the operation just run, with the table's text followed by
// `detalhe` in parentheses when there is one; returns `codigo`.
int registraStatus(Status* proprio, int codigo, const std::string& detalhe = {});

// As registraStatus with ArquivoInvalido, for the data file `arquivo` found damaged.
int registraDanificado(Status* proprio, const std::string& arquivo, const std::string& detalhe);

}  // namespace store
