/*
 * Checks the text that numbers and dates are rendered as, character by character, padding
 * included. One table pairs each call with its expected string, and a single loop runs them all; a
 * second test passes decimals of other digit counts to the same functions. In both, the width is a
 * minimum: shorter results are filled on the left, longer ones come out whole.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "checks/Renderizacao.h"

using namespace checks;
using store::Decimal;

namespace {

// `unidades` are thousandths: d3(1234500) is 1234.500.
Decimal<18, 3> d3(std::int64_t unidades) {
    return Decimal<18, 3>::deUnidades(unidades);
}

}  // namespace

TEST(Renderizacao, RendersEachValueAtItsWidth) {
    // Each call is wrapped in a function, so renderers with different parameters fit one table and
    // run inside the loop, where a failure carries the row's name.
    struct Caso {
        const char* nome;
        std::function<std::string()> renderiza;
        const char* esperado;
    };
    // Its magnitude, 9223372036854775808, is one more than the type can hold, so a renderer that
    // simply negated the value would overflow.
    const std::int64_t menor = std::numeric_limits<std::int64_t>::min();
    // Signs and separators take up width too. 1234567 in 8 becomes "1.234.567", nine characters,
    // and overruns; 123456 becomes "123.456", seven, and gets one blank. With zero filling the
    // sign comes first and uses a place: -12 in five is "-0012". Minus 500 thousandths must keep
    // its sign although its whole part is 0. inteiroVirgula6 groups thousands with a comma, the
    // others that group use a point. An empty date renders as zeros, not blanks.
    const Caso casos[] = {
        {"zeros5 12", [] { return zeros5(12); }, "00012"},
        {"zeros5 0", [] { return zeros5(0); }, "00000"},
        {"zeros5 99999", [] { return zeros5(99999); }, "99999"},
        {"zeros5 beyond its width", [] { return zeros5(123456); }, "123456"},
        {"zeros5 negative", [] { return zeros5(-12); }, "-0012"},
        {"zeros8 1234", [] { return zeros8(1234); }, "00001234"},
        {"zeros8 12345", [] { return zeros8(12345); }, "00012345"},
        {"zeros8 beyond its width", [] { return zeros8(123456789); }, "123456789"},
        {"zeros8 negative", [] { return zeros8(-1234); }, "-0001234"},

        {"inteiroVirgula6 0", [] { return inteiroVirgula6(0); }, "     0"},
        {"inteiroVirgula6 999", [] { return inteiroVirgula6(999); }, "   999"},
        {"inteiroVirgula6 1000", [] { return inteiroVirgula6(1000); }, " 1,000"},
        {"inteiroVirgula6 45230", [] { return inteiroVirgula6(45230); }, "45,230"},
        {"inteiroVirgula6 beyond its width", [] { return inteiroVirgula6(1234567); }, "1,234,567"},
        {"inteiroVirgula6 negative", [] { return inteiroVirgula6(-4523); }, "-4,523"},

        {"inteiroPonto 1234 in 12", [] { return inteiroPonto(1234, 12); }, "       1.234"},
        {"inteiroPonto 1234 in 10", [] { return inteiroPonto(1234, 10); }, "     1.234"},
        {"inteiroPonto 0 in 10", [] { return inteiroPonto(0, 10); }, "         0"},
        {"inteiroPonto result count", [] { return inteiroPonto(1234567, 8); }, "1.234.567"},
        {"inteiroPonto result count fits", [] { return inteiroPonto(123456, 8); }, " 123.456"},
        {"inteiroPonto box line", [] { return inteiroPonto(12, 6); }, "    12"},
        {"inteiroPonto box certificate", [] { return inteiroPonto(4567, 9); }, "    4.567"},
        {"inteiroPonto certificate of 8 digits", [] { return inteiroPonto(12345678, 9); },
         "12.345.678"},
        {"inteiroPonto negative", [] { return inteiroPonto(-1234, 8); }, "  -1.234"},
        {"inteiroPonto negative below a thousand", [] { return inteiroPonto(-123, 6); }, "  -123"},
        {"inteiroPonto most negative", [=] { return inteiroPonto(menor, 1); },
         "-9.223.372.036.854.775.808"},

        {"decimal10 1234.5", [] { return decimal10(d3(1234500)); }, " 1.234,500"},
        {"decimal10 0", [] { return decimal10(d3(0)); }, "     0,000"},
        {"decimal10 thousandths", [] { return decimal10(d3(7)); }, "     0,007"},
        {"decimal10 beyond its width", [] { return decimal10(d3(1234567890)); }, "1.234.567,890"},
        {"decimal10 negative", [] { return decimal10(d3(-1234500)); }, "-1.234,500"},
        {"decimal10 negative below one", [] { return decimal10(d3(-500)); }, "    -0,500"},
        {"decimal12 12345.678", [] { return decimal12(d3(12345678)); }, "  12.345,678"},
        {"decimal12 0", [] { return decimal12(d3(0)); }, "       0,000"},
        {"decimal6Uma 95.3", [] { return decimal6Uma(Decimal<18, 1>::deUnidades(953)); }, "  95,3"},
        {"decimal6Uma 100", [] { return decimal6Uma(Decimal<18, 1>::deUnidades(1000)); }, " 100,0"},
        {"decimal6Uma 0", [] { return decimal6Uma(Decimal<18, 1>()); }, "   0,0"},
        {"decimal6Uma thousands", [] { return decimal6Uma(Decimal<18, 1>::deUnidades(12345)); },
         "1.234,5"},
        {"decimalPonto without places", [] { return decimalPonto(1234, 0, 6); }, " 1.234"},

        {"data", [] { return data(store::dataDe(15, 10, 2021)); }, "15/10/2021"},
        {"data first day", [] { return data(store::dataDe(1, 2, 2024)); }, "01/02/2024"},
        {"data of a small year", [] { return data(store::dataDe(31, 12, 7)); }, "31/12/0007"},
        {"data empty", [] { return data(store::Data{}); }, "00/00/0000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A failed row does not stop the loop, so one run reports every wrong rendering.
        EXPECT_EQ(c.renderiza(), c.esperado);
    }
}

// Only the digit count of the type varies here; the number of decimal places stays the one each
// function renders.
TEST(Renderizacao, DecimalsOfAnyDigitCountRenderAlike) {
    const Decimal<11, 3> toneladas = Decimal<11, 3>::deUnidades(1234500);
    // 1234500 uses all seven digits of this type, yet it must render as the wider type does.
    const Decimal<7, 3> pequeno = Decimal<7, 3>::deUnidades(1234500);
    EXPECT_EQ(decimal10(toneladas), " 1.234,500");
    // "1.234,500" has nine characters, so it gets three blanks here and one in decimal10.
    EXPECT_EQ(decimal12(pequeno), "   1.234,500");
    EXPECT_EQ(decimal6Uma(Decimal<4, 1>::deUnidades(953)), "  95,3");
}
