/*
 * Checks with tables of text fields how numbers and dates are read. Each number row holds the
 * whole-number, double and decimal readings of one field side by side, and each date row the day
 * expected. A field that does not read gives zero or an empty date. The double is also compared
 * with strtod over a sweep of values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "import/Conversoes.h"

using namespace import;

namespace {

using Toneladas = store::Decimal<15, 3>;
using Estreito = store::Decimal<4, 3>;

// The three readings are judged apart. "99999999999" is 0 as a whole number but good as a double
// and a decimal. The whole number cuts " 2.9 " to 2, while the decimal rounds: 1.2345 gives 1235
// thousandths and -0.0005 gives -1.
TEST(Conversoes, NumbersReadOnlyWhenTheWholeFieldIsANumber) {
    struct Caso {
        std::string_view campo;
        store::Long inteiro;
        double real;
        std::int64_t milesimos;  // into a 3-place decimal
    };
    const Caso casos[] = {
        {"     ", 0, 0, 0},
        {"", 0, 0, 0},
        {"12A4", 0, 0, 0},
        {"1,5", 0, 0, 0},
        {"1.2.3", 0, 0, 0},
        {"1 2", 0, 0, 0},
        {"1.", 0, 0, 0},
        {".5", 0, 0, 0},
        {"1e5", 0, 0, 0},
        {"-", 0, 0, 0},
        {"-3", -3, -3, -3000},
        {"+7", 7, 7, 7000},
        {"21.53", 21, 21.53, 21530},
        {"02153", 2153, 2153, 2153000},
        {"45230", 45230, 45230, 45230000},
        {"   25", 25, 25, 25000},
        {" 2.9 ", 2, 2.9, 2900},
        {"-2.9", -2, -2.9, -2900},
        {"1234.5", 1234, 1234.5, 1234500},
        {"1.2345", 1, 1.2345, 1235},
        {"1.2344", 1, 1.2344, 1234},
        {"-0.0005", 0, -0.0005, -1},
        {"99999999", 99999999, 99999999, 99999999000},
        {"99999999999", 0, 99999999999, 99999999999000},  // beyond 32 bits
        {"0.1000000000000000000000001", 0, 0.1, 100},
        {"123456789012345678.5", 0, 123456789012345678.5, 0},  // beyond 15 digits
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("\"") + std::string(c.campo) + "\"");
        EXPECT_EQ(numeroInteiro(c.campo), c.inteiro);
        EXPECT_EQ(numeroReal(c.campo), c.real);
        EXPECT_EQ(numeroDecimal<Toneladas>(c.campo).unidades(), c.milesimos);
    }
    // A value with more digits than its decimal field holds is no value for it.
    EXPECT_EQ(numeroDecimal<Estreito>("12.5").unidades(), 0);
    // With 4 digits, 3 of them decimal, 9.999 just fits as 9999, while 12.5 would need 12500.
    EXPECT_EQ(numeroDecimal<Estreito>("9.999").unidades(), 9999);
}

TEST(Conversoes, RealIsTheDoubleNearestToTheText) {
    char texto[16];
    for (int casas = 0; casas <= 4; ++casas) {
        for (int i = -99999; i <= 99999; i += 7) {
            const int n = std::abs(i);
            int p = 1;
            for (int k = 0; k < casas; ++k)
                p *= 10;
            // The sign is written apart because a quotient of 0 would lose it. The padding keeps
            // the zeros of the fraction: 5 with two places is 0.05.
            if (casas == 0)
                std::snprintf(texto, sizeof texto, "%d", i);
            else
                std::snprintf(texto, sizeof texto, "%s%d.%0*d", i < 0 ? "-" : "", n / p, casas,
                              n % p);
            ASSERT_EQ(numeroReal(texto), std::strtod(texto, nullptr)) << texto;
        }
    }
}

// A date must fill all eight positions with digits and exist in the calendar: 29022024 passes,
// 29022021 does not.
TEST(Conversoes, DatesAreEightDigitsOfACalendarDay) {
    struct Caso {
        std::string_view campo;
        store::Data esperado;
    };
    const Caso casos[] = {
        {"15102021", store::dataDe(15, 10, 2021)},
        {"29022024", store::dataDe(29, 2, 2024)},
        {"01010001", store::dataDe(1, 1, 1)},
        {"31022021", {}},
        {"29022021", {}},
        {"01132021", {}},
        {"32012021", {}},
        {"00012021", {}},
        {"01010000", {}},
        {"        ", {}},
        {" 1102021", {}},
        {"1510202 ", {}},
        {"15-10-21", {}},
        {"1510202", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string("\"") + std::string(c.campo) + "\"");
        EXPECT_EQ(dataDDMMAAAA(c.campo), c.esperado);
    }
}

}  // namespace
