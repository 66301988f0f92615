// Renderings of numbers and dates inside error lines and message texts. Pure functions, safe on
// any thread.
//
// Every rendering has a fixed width that counts every character (sign, separators and decimal
// comma included); numbers are right-aligned and filled on the left with blanks, or with zeros
// where the name says so. A value wider than its rendering is shown in full, never cut.
//
// Negative numbers carry a "-" just before their first digit: "  -1.234" in 8, and in the
// zero-filled forms "-0012" in 5 (the zeros go between the sign and the digits).
#pragma once

#include <cstdint>
#include <string>

#include "store/Tipos.h"

namespace checks {

// Exactly 5 or 8 digits with leading zeros, no separators: 12 gives "00012"; 1234 gives
// "00001234".
std::string zeros5(std::int64_t valor);
std::string zeros8(std::int64_t valor);

// Width 6, "," between thousands: 0 gives "     0", 45230 gives "45,230".
std::string inteiroVirgula6(std::int64_t valor);

// Width `largura`, "." between thousands: 1234 in 10 gives "     1.234".
std::string inteiroPonto(std::int64_t valor, int largura);

// Width `largura`, "." between thousands and "," before the `casas` decimals of a value held as
// a count of 10^-casas units: 1234500 units with 3 places in 10 give " 1.234,500".
// REQUIRES: 0 <= casas <= 18.
std::string decimalPonto(std::int64_t unidades, int casas, int largura);

// decimalPonto at the widths of the error lines. Any Decimal of the same number of places
// converts to the parameter, whatever its digit count.
std::string decimal10(store::Decimal<18, 3> valor);    // 1234.5 gives " 1.234,500"
std::string decimal12(store::Decimal<18, 3> valor);    // 12345.678 gives "  12.345,678"
std::string decimal6Uma(store::Decimal<18, 1> valor);  // 95.3 gives "  95,3"

// Day/month/year as DD/MM/YYYY: "15/10/2021"; the empty date gives "00/00/0000".
std::string data(store::Data d);

}  // namespace checks
