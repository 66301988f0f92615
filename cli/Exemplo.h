// The example fortnight: a generated export of one period (files A to D), realistic and
// internally consistent, for demonstrations, tests and benchmarks.
//
// The files carry the names a validation run of the working directory expects (the period text
// made from the mill code of its parameters record). File C's fortnight records are what the run
// recomputes from A, since they are taken from the run's own image of C, computed over the
// generated A and B in a scratch working directory; its day records are the same image taken day
// by day.
//
// The same options and seed give the same bytes on any machine. Only the funds are kept in
// memory; the loads are written as they are drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace cli {

struct OpcoesExemplo {
    std::filesystem::path destino;  // folder of the four files; created when missing
    int ano = 0;                    // 1000 to 9999
    int mes = 0;                    // 1 to 12
    int qz = 0;                     // 1 or 2
    int cargas = 300;               // loads of A, at least one per fund
    int fundos = 12;                // funds of B
    std::uint64_t semente = 1;
    // One planted instance of each finding a full validation run can report (the list is in the
    // help of the command); without it the period is approved.
    bool comErros = false;
    // A season instead: `safra` consecutive fortnights from the period above, of the same funds,
    // C's type "3" and D's month and harvest fields continuing from one to the next, each
    // validated and approved into its archive in o.destino. 0 for the period's four files alone.
    int safra = 0;
    // In the season, one inconsistency of each kind the season checks report, on the first funds:
    // a type "3" of C that does not continue, a harvest field of D that does not continue, a
    // month field of D that falls from the month's first fortnight to its second, and a missing
    // fortnight in the middle.
    bool comErrosSafra = false;
};

inline constexpr int maximoCargas = 10'000'000;
inline constexpr int maximoFundos = 99'999;
inline constexpr int maximoCargasPorFundo = 500;  // keeps every total within its column
inline constexpr int minimoFundosComErros = 11;
inline constexpr int minimoCargasComErros = 5;
inline constexpr int maximoQuinzenasDaSafra = 24;
inline constexpr int minimoQuinzenasComErrosSafra = 6;

// Why the options cannot make a period (a Portuguese text), or nullopt when they can.
std::optional<std::string> problemaDasOpcoes(const OpcoesExemplo& o);

// Writes the period into o.destino, replacing files of the same names; each file appears whole
// or not at all. With o.safra, writes the season's archives, receipts and digests there instead,
// each fortnight validated in a scratch working directory holding the parameters of
// `pastaTrabalho`, whose own data files and history stay untouched. Reads the parameters record of
// `pastaTrabalho` as a validation run does and writes none of its data files (the averages are
// computed in a scratch directory of the system's temporary folder, removed at the end). Reports
// the files written on `saida`.
//
// REQUIRES: problemaDasOpcoes(o) is nullopt.
// Returns 0 when the four files (or every archive of the season) were written; 1 otherwise, after
// its message on `erros` (no parameters record, an unsafe mill code, a folder that cannot be
// written).
int GeraExemplo(const std::filesystem::path& pastaTrabalho, const OpcoesExemplo& o,
                std::ostream& saida, std::ostream& erros);

}  // namespace cli
