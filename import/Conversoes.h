// The conversions of the imports from a text field (Layouts.h) to a record field. Pure functions,
// safe on any thread.
//
// Numbers: the field with the blanks at both of its ends removed must read wholly as a decimal
// number, that is an optional sign, digits, and optionally "." followed by digits ("21.53",
// "-3", "+7"). A blank field, or any other text ("12A4", "1,5", "1.2.3", "1 2"), gives 0, and so
// does a number too large for the field. Each field is read as written, with no implied decimal
// places. Texts are copied by assigning the field to the record's text (store::Texto keeps its
// width).
#pragma once

#include <cstdint>
#include <string_view>

#include "store/Registros.h"
#include "store/Tipos.h"

namespace import {

// Into a 32-bit field: decimals are cut toward zero ("2.9" gives 2, "-2.9" gives -2).
store::Long numeroInteiro(std::string_view campo);

// Into a REAL field: the double nearest to the number.
store::Real numeroReal(std::string_view campo);

// The units of 10^-casas of the number, decimals beyond `casas` rounded half away from zero
// ("1.2345" with 3 places gives 1235); 0 when the field is no number or the value needs more
// than `digitos` digits.
std::int64_t unidadesDecimais(std::string_view campo, int digitos, int casas);

// Into a DECIMAL(D,P) field, as unidadesDecimais: "1234.5" gives 1234.500.
template <class Dec>
Dec numeroDecimal(std::string_view campo) {
    return Dec::deUnidades(unidadesDecimais(campo, Dec::digitos, Dec::casas));
}

// A date written DDMMYYYY: eight digits naming a calendar date, else the empty date (blank
// fields, blanks or other characters among the digits, 31022021, month 13).
store::Data dataDDMMAAAA(std::string_view campo);

}  // namespace import
