// Display formats of the list windows, the forms and the printed reports: the text a column,
// an entry or a report field shows for a value. Pure functions, safe on any thread.
//
// No text is padded to its width: the window or the report aligns it. The width of a format is
// the design width, the characters its column is sized for. A number wider than its format is
// shown whole, never cut and never replaced by symbols. Negative numbers carry a "-" just before
// their first digit (in the code format the leading zeros are digits: -1234 gives "-0001234").
//
// Input texts are the Latin-1 bytes of the record fields; every output is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/Tipos.h"

namespace reports {

enum class Formato {
    Texto,           // "text n": the field's first n characters, trailing blanks dropped
    Codigo,          // "code": 8 digits with leading zeros, 00001234
    Linha,           // "line": a blank between thousands, 1 234
    Inteiro,         // "int n": "," between thousands, 12,345
    InteiroPontos,   // "int n, points": "." between thousands, 1.234.567
    Decimal,         // "dec n.d": "," between thousands, "." before d decimals, 1,234.567
    Toneladas,       // "tonnes n": "." between thousands, "," before 3 decimals, 1.234.567,890
    DataCurta,       // "date dd/mm/yy": zero-filled, 05/03/17
    DataLonga,       // "date dd/mm/yyyy": day and month not zero-filled, 5/3/2017
    DataLongaZeros,  // the date entry of the image form: zero-filled, 05/03/2017
    MascaraCnpj,     // "CNPJ mask": 99.999.999/9999-99
};

// A format with its design width and, for Decimal only, its number of decimals: "text 30" is
// {Texto, 30}, "dec 5.2" is {Decimal, 5, 2}, "tonnes 18" is {Toneladas, 18} (always 3 decimals,
// `casas` is not read), "code" is {Codigo}.
struct Apresentacao {
    Formato formato = Formato::Texto;
    int largura = 0;
    int casas = 0;
};

// The format of each figure of the loads and of the quality averages, for every view that shows
// it: the lists of A, C and the image, the quality conference and its days, the command line's
// text. A tonnage is in the tonnes format in all of them but the columns of C's list, which keep
// their own; a count of loads is an integer with "," between thousands.
namespace formatos {
// A load of file A.
inline constexpr Apresentacao pesoLiquido{Formato::InteiroPontos, 6, 0};  // kilograms
inline constexpr Apresentacao brixDaCarga{Formato::Decimal, 5, 2};
inline constexpr Apresentacao leituraSacarimetrica{Formato::Decimal, 5, 2};
inline constexpr Apresentacao temperatura{Formato::Inteiro, 2, 0};
inline constexpr Apresentacao pbu{Formato::Decimal, 5, 1};
// The averages of C and of the image.
inline constexpr Apresentacao cargas{Formato::Inteiro, 5, 0};
inline constexpr Apresentacao toneladas{Formato::Toneladas, 18, 3};
inline constexpr Apresentacao brix{Formato::Decimal, 5, 2};
inline constexpr Apresentacao pol{Formato::Decimal, 5, 2};
inline constexpr Apresentacao pureza{Formato::Decimal, 5, 2};
inline constexpr Apresentacao fibra{Formato::Decimal, 5, 2};
inline constexpr Apresentacao pc{Formato::Decimal, 7, 4};
inline constexpr Apresentacao ar{Formato::Decimal, 7, 4};
inline constexpr Apresentacao atr{Formato::Decimal, 8, 4};
// Kilograms of ATR, such as the payment effect of an ATR difference: the tonnes format's marks.
inline constexpr Apresentacao quilosDeAtr{Formato::Toneladas, 18, 3};
}  // namespace formatos

// The format of the average named `campo`, one of CARFOR, CARANA, TONFOR, TONANA, BRIX, POL,
// PZA, FIBRA, PC, AR and ATR (the names of the records' fields), from the table above; for any
// other name the text format, which shows no number.
Apresentacao formatoDaMedia(std::string_view campo);

// An exact number: `unidades` counts 10^-escala. A LONG field is {v, 0}; a DECIMAL(d,p) field is
// {unidades(), p} (see deDecimal); a REAL field goes through deReal.
// REQUIRES: 0 <= escala <= 18.
struct Numero {
    std::int64_t unidades = 0;
    int escala = 0;
};

template <int D, int P>
constexpr Numero deDecimal(store::Decimal<D, P> valor) {
    return {valor.unidades(), P};
}

// The decimals a format shows: `casas` for Decimal, 3 for Toneladas, 0 for the others. A REAL
// value is converted at these decimals (deReal), so that it is rounded once only.
int casasDe(const Apresentacao& apresentacao);

// A REAL value as units of 10^-casas, read the way a person reads the double (its shortest
// decimal that converts back to the same double) and then rounded half away from zero: 18.15
// gives 1815 at 2 decimals although the nearest double lies below 18.15, and 2.675 gives 268.
// NaN gives 0; an infinity, or a value of more than about 9 * 10^17 units, gives the largest units
// of its sign. REQUIRES: 0 <= casas <= 18.
Numero deReal(double valor, int casas);

// A number in one of the formats Codigo, Linha, Inteiro, InteiroPontos, Decimal and Toneladas.
// A number with more decimals than its format shows is rounded half away from zero to them (a
// DECIMAL(15,3) shown as "int 15, points" loses its 3 decimals by rounding); one with fewer is
// shown with zeros added, exactly. Any other format gives "".
// REQUIRES: for Decimal, 0 <= casas <= 18.
std::string formataNumero(const Apresentacao& apresentacao, Numero numero);

// A REAL value in one of those formats, converted once at the decimals the format shows
// (formataNumero of deReal at casasDe).
std::string formataReal(const Apresentacao& apresentacao, double valor);

// A date in DataCurta, DataLonga or DataLongaZeros; the empty date gives "", and so does any
// other format. REQUIRES: d is empty or a date of the years 1 to 9999.
std::string formataData(const Apresentacao& apresentacao, store::Data d);

// A text field in Texto or MascaraCnpj; any other format gives "".
//
// Texto keeps the field's first `largura` characters (all of them when `largura` is 0 or less),
// leading blanks included, and drops the trailing blanks of what it kept.
//
// MascaraCnpj lays the mask over the field's first 14 characters as they are stored, after
// dropping its trailing blanks: digits are not checked and inner blanks stay, so what the field
// holds is what the user sees. A separator of the mask appears only before a character that is
// present, so a short field shows its characters through the start of the mask ("1234567" gives
// "12.345.67") and a field of blanks gives "".
std::string formataTexto(const Apresentacao& apresentacao, std::string_view latin1);

}  // namespace reports
