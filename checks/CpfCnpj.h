// CPF and CNPJ check-digit tests, the numeric readings the tests and the field checks of file B
// use, the B5 rule, and the decision rule of the test window
// `WinValidarCPF`, shared by the desktop window and the command line.
//
// Everything here is a pure function of its arguments: no state, safe to call from any thread.
// A "blank" is the space character ' '. Texts are bytes (Latin-1); only the ASCII digits '0'-'9'
// count as digits.
//
// Alphanumeric CNPJs, issued since July 2026, whose first 12 characters are digits or
// upper-case letters A-Z and whose last 2 are numeric check digits computed with the CNPJ weights,
// each character valued at its character code minus 48 ("0"-"9" keep their values, "A" is 17).
// Only texts of that exact shape (formatoCNPJAlfanumerico) are tested by that rule; every other
// text is tested by the numeric rule alone.
#pragma once

#include <cstdint>
#include <string_view>

namespace checks {

// True when "the number the text reads as" is 0. That number is, after leading blanks,
// the longest leading part of the form [sign] digits ["." digits]; a text that does not begin with
// such a part (empty, blank, letters, a lone sign, ".5") reads as 0. What follows the part does not
// matter, so "123.456.789-09" reads as 123.456 (not 0) and "0.000.000/0000-00" reads as 0.
bool valorNumericoZero(std::string_view texto);

// ValidaCPF. `texto` is the CPF without trailing blanks. It is zero-filled on the left
// to 11 characters when shorter, cut to its first 11 characters otherwise; a non-digit counts 0.
// True when the two computed check digits equal characters 10 and 11, or else when the text's
// numeric value is 0 (so "" and a text of letters pass).
bool ValidaCPF(std::string_view texto);

// ValidaCNPJ, the same over 14 characters with the CNPJ weights. For an
// alphanumeric-shaped text (formatoCNPJAlfanumerico) the result is only whether its check digits
// are right by the alphanumeric rule: the zero-value rule does not apply to it.
bool ValidaCNPJ(std::string_view texto);

// False when `texto`, with leading and trailing blanks removed, is one digit written 11 times
// (CPFNaoRepetido) or 14 times (CNPJNaoRepetido); true otherwise. A repeated digit padded to
// another length is not caught.
bool CPFNaoRepetido(std::string_view texto);
bool CNPJNaoRepetido(std::string_view texto);

// True when `texto`, with leading and trailing blanks removed, has exactly 14 characters: the first
// 12 digits or upper-case letters A-Z with at least one letter, the last 2 digits. A text of 14
// digits is not alphanumeric-shaped (it is an ordinary CNPJ); lower-case letters do not qualify.
bool formatoCNPJAlfanumerico(std::string_view texto);

// The largest value valorInteiro returns: 19 nines.
inline constexpr std::uint64_t valorInteiroMaximo = 9'999'999'999'999'999'999ULL;

// The numeric value v of a field of file B: after leading blanks, an optional sign and
// the leading digits, read as a whole number; whatever follows the digits (a ".", a blank, a
// letter) is ignored. 0 for a blank text or one that does not begin with digits. The sign is
// accepted and dropped: the result is the magnitude ("-5" gives 5). Leading zeros do not count as
// digits; a number of more than 19 significant digits gives valorInteiroMaximo, so the result is
// defined for any text and never wraps around.
std::uint64_t valorInteiro(std::string_view texto);

// The B5 rule: true when ValidaCNPJ of v written as 14 digits with leading zeros is
// true (a v of more than 14 digits is written in full and ValidaCNPJ takes its first 14), or when
// v has at most 11 digits and ValidaCPF of v written as 11 digits with leading zeros is true.
// B5 holds (an error) when this is false. v = 0 passes (B4 reports it).
bool digitosDeVCorretos(std::uint64_t v);

// The texts the test window shows (UTF-8, as every message text of the program's sources).
inline constexpr std::string_view textoCPFCNPJOK = "CPF/CNPJ OK";
inline constexpr std::string_view textoCPFCNPJInvalido = "CPF/CNPJ Inválido";

// The test window's decision on "Validar", `entrada` being the entry's text (`GLO:CPF`,
// up to 14 characters, possibly blank-padded). With t = entrada without trailing blanks, false
// (invalid) when neither ValidaCNPJ(t) nor ValidaCPF(t) is true, or CPFNaoRepetido(entrada) or
// CNPJNaoRepetido(entrada) is false; true otherwise. For an alphanumeric-shaped entry the answer
// is ValidaCNPJ(t) alone. A blank entry is valid.
bool CPFCNPJValidoNaJanela(std::string_view entrada);

}  // namespace checks
