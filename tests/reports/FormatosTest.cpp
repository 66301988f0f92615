/*
 * Checks the text that the report formatters give for numbers, REAL values, dates and strings,
 * with one table row for each format and edge case. `Formata` visits the input and picks the
 * formatter by the input's type, not by the format, so a mismatched pair still reaches a formatter
 * and must come out empty. A `Numero` is an integer with its count of decimals: 12345 with 3
 * stands for 12.345.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

#include "reports/Formatos.h"

using reports::Apresentacao;
using reports::Formato;
using reports::Numero;

namespace {

// A REAL field, converted at the decimals of the format it is shown in.
struct Real {
    // Wrapped in a type of its own so that a double has its own alternative in `Entrada` and its
    // own overload in `Formata`.
    double valor;
};

using Entrada = std::variant<Numero, Real, store::Data, std::string_view>;

// Holds the presentation by reference, which is enough because the visitor is built and used
// within a single `std::visit` expression.
struct Formata {
    const Apresentacao& apresentacao;
    std::string operator()(Numero n) const { return reports::formataNumero(apresentacao, n); }
    // Halves are judged on the decimal value a person reads, not on the binary one: 2.675 is held
    // as slightly less than that, yet must show "2.68". A NaN shows as 0, and minus infinity stops
    // at the negative of `maior`.
    std::string operator()(Real r) const {
        return reports::formataNumero(apresentacao,
                                      reports::deReal(r.valor, reports::casasDe(apresentacao)));
    }
    std::string operator()(store::Data d) const { return reports::formataData(apresentacao, d); }
    // The input is Latin-1 and the result UTF-8, and the width counts characters, not bytes. The
    // cut comes before the trailing blanks are dropped: "S\xC3O PAULO" at width 4 leaves "SÃO "
    // and then "SÃO". Leading blanks stay.
    std::string operator()(std::string_view t) const {
        return reports::formataTexto(apresentacao, t);
    }
};

// The two ends of the 64-bit range. The negative of `menor` does not fit in the type, so the rows
// using it check that sign and rounding are handled without overflow.
constexpr std::int64_t maior = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t menor = std::numeric_limits<std::int64_t>::min();

}  // namespace

TEST(Formatos, EachFormatShowsItsValue) {
    struct Caso {
        const char* nome;
        Apresentacao apresentacao;
        // A string literal in a row is held as a `string_view`, so a text input ends at its first
        // zero byte.
        Entrada entrada;
        const char* esperado;
    };
    // Filled with zeros to 8 places, the sign taking one of them: -1234 gives "-0001234". A ninth
    // digit is kept, not cut.
    const Apresentacao codigo{Formato::Codigo};
    // The second member, the width, does not cut a number: 1234567 at width 5 still shows in full
    // as "1 234 567". A text, in contrast, is cut at it. This format groups thousands with a
    // blank, `Inteiro` and `Decimal` with a comma, `InteiroPontos` and `Toneladas` with a point.
    const Apresentacao linha{Formato::Linha, 5};
    const Apresentacao int5{Formato::Inteiro, 5};
    const Apresentacao int7Pontos{Formato::InteiroPontos, 7};
    const Apresentacao int15Pontos{Formato::InteiroPontos, 15};
    // A number with more decimals than the format rounds half away from zero: 12.345 gives
    // "12.35", -12.345 gives "-12.35" and 12.344 gives "12.34".
    const Apresentacao dec52{Formato::Decimal, 5, 2};
    const Apresentacao dec51{Formato::Decimal, 5, 1};
    // Missing decimals are filled with zeros, so 12.5 shows as "12.5000". The row with `maior`
    // needs this done without scaling the 64-bit value, since `maior` times 10,000 would overflow.
    const Apresentacao dec74{Formato::Decimal, 7, 4};
    const Apresentacao dec113{Formato::Decimal, 11, 3};
    // Three decimals after a comma, even when the presentation gives no count of them: 1234 shows
    // as "1.234,000", and 12345 with 4 decimals, 1.2345, rounds to "1,235".
    const Apresentacao toneladas{Formato::Toneladas, 18, 3};
    // The year keeps its last two digits, so 2000 shows as "00". An empty date gives an empty
    // string in all three date formats.
    const Apresentacao curta{Formato::DataCurta};
    const Apresentacao longa{Formato::DataLonga};
    const Apresentacao longaZeros{Formato::DataLongaZeros};
    // Characters keep their places in the mask, leading blanks included, and whatever follows the
    // fourteenth is dropped. The mask ends with the last character that is not blank, so "12345"
    // gives "12.345" with no point after it, and a blank field gives nothing.
    const Apresentacao cnpj{Formato::MascaraCnpj};
    // The day and the month have one digit each, so the row tells "5/3/2017" from the zero-filled
    // "05/03/2017".
    const store::Data marco5 = store::dataDe(5, 3, 2017);

    // Numbers worked through the rounding rows: 12345500 with 3 decimals is 12345.5 and shows as
    // "12,346"; -1500 with 3 is -1.5 and gives "-2", while -1499 gives "-1". A value that rounds
    // to zero must lose its sign, so -400 with 3 decimals shows "0", not "-0". With 18 decimals
    // `maior` is about 9.22 and gives "9". The last three rows pair an input with a format of
    // another kind.
    const Caso casos[] = {
        {"code", codigo, Numero{1234}, "00001234"},
        {"code zero", codigo, Numero{0}, "00000000"},
        {"code of 8 digits", codigo, Numero{12345678}, "12345678"},
        {"code too wide", codigo, Numero{123456789}, "123456789"},
        {"code negative", codigo, Numero{-1234}, "-0001234"},
        {"code of a decimal rounds", codigo, Numero{12500, 3}, "00000013"},

        {"line", linha, Numero{1234}, "1 234"},
        {"line below a thousand", linha, Numero{999}, "999"},
        {"line zero", linha, Numero{0}, "0"},
        {"line too wide", linha, Numero{1234567}, "1 234 567"},
        {"line negative", linha, Numero{-1234}, "-1 234"},

        {"int", int5, Numero{12345}, "12,345"},
        {"int zero", int5, Numero{0}, "0"},
        {"int too wide", int5, Numero{1234567}, "1,234,567"},
        {"int negative", int5, Numero{-12345}, "-12,345"},
        {"int of a decimal rounds", int5, Numero{12345500, 3}, "12,346"},

        {"int points", int7Pontos, Numero{1234567}, "1.234.567"},
        {"int points zero", int7Pontos, Numero{0}, "0"},
        {"int points too wide", int7Pontos, Numero{123456789}, "123.456.789"},
        {"int points negative", int7Pontos, Numero{-1234567}, "-1.234.567"},
        {"int points of an integer sum drops nothing", int15Pontos, Numero{123456789012},
         "123.456.789.012"},
        {"int points of DECIMAL(15,3) rounds half up", int15Pontos,
         reports::deDecimal(store::Decimal<15, 3>::deUnidades(1234567500)), "1.234.568"},
        {"int points of DECIMAL(15,3) below the half", int15Pontos, Numero{1234567499, 3},
         "1.234.567"},
        {"int points of DECIMAL(15,2)", int15Pontos, Numero{123456750, 2}, "1.234.568"},
        {"int points negative half away from zero", int15Pontos, Numero{-1500, 3}, "-2"},
        {"int points negative below the half", int15Pontos, Numero{-1499, 3}, "-1"},
        {"int points small negative loses its sign", int15Pontos, Numero{-400, 3}, "0"},
        {"int points most negative", int15Pontos, Numero{menor}, "-9.223.372.036.854.775.808"},
        {"int points most negative rounded", int15Pontos, Numero{menor, 3},
         "-9.223.372.036.854.776"},
        {"int points largest rounded", int15Pontos, Numero{maior, 18}, "9"},

        {"dec", dec113, Numero{1234567, 3}, "1,234.567"},
        {"dec zero", dec52, Numero{0, 2}, "0.00"},
        {"dec below one", dec52, Numero{5, 2}, "0.05"},
        {"dec negative below one", dec52, Numero{-5, 2}, "-0.05"},
        {"dec negative", dec113, Numero{-1234567, 3}, "-1,234.567"},
        {"dec too wide", dec113, Numero{12345678901234, 3}, "12,345,678,901.234"},
        {"dec of an integer", dec74, Numero{12}, "12.0000"},
        {"dec of fewer decimals", dec74, Numero{125, 1}, "12.5000"},
        {"dec of more decimals rounds half up", dec52, Numero{12345, 3}, "12.35"},
        {"dec of more decimals negative", dec52, Numero{-12345, 3}, "-12.35"},
        {"dec of more decimals below the half", dec52, Numero{12344, 3}, "12.34"},
        {"dec gains places without overflow", dec74, Numero{maior},
         "9,223,372,036,854,775,807.0000"},
        {"dec without decimals", Apresentacao{Formato::Decimal, 5, 0}, Numero{1234}, "1,234"},

        {"tonnes", toneladas, Numero{1234567890, 3}, "1.234.567,890"},
        {"tonnes zero", toneladas, Numero{0, 3}, "0,000"},
        {"tonnes below one", toneladas, Numero{7, 3}, "0,007"},
        {"tonnes negative", toneladas, Numero{-1234567890, 3}, "-1.234.567,890"},
        {"tonnes too wide", Apresentacao{Formato::Toneladas, 15, 3}, Numero{123456789012345, 3},
         "123.456.789.012,345"},
        {"tonnes of an integer", toneladas, Numero{1234}, "1.234,000"},
        {"tonnes of four decimals rounds", toneladas, Numero{12345, 4}, "1,235"},
        {"tonnes decimals do not depend on casas", Apresentacao{Formato::Toneladas, 18},
         Numero{1500, 3}, "1,500"},

        {"real as a person reads 18.15", dec52, Real{18.15}, "18.15"},
        {"real 18.25", dec52, Real{18.25}, "18.25"},
        {"real 0.125 rounds half up", dec52, Real{0.125}, "0.13"},
        {"real 2.675 rounds as read", dec52, Real{2.675}, "2.68"},
        {"real 1.005 rounds as read", dec52, Real{1.005}, "1.01"},
        {"real negative half away from zero", dec52, Real{-0.125}, "-0.13"},
        {"real negative 2.675", dec52, Real{-2.675}, "-2.68"},
        {"real below the half", dec52, Real{2.674999}, "2.67"},
        {"real negative zero", dec52, Real{-0.0}, "0.00"},
        {"real rounding to zero loses its sign", dec52, Real{-0.001}, "0.00"},
        {"real one decimal", dec51, Real{12.35}, "12.4"},
        {"real integer gains decimals", dec74, Real{7}, "7.0000"},
        {"real at an integer format", int7Pontos, Real{1234567.5}, "1.234.568"},
        {"real tiny", dec74, Real{1e-300}, "0.0000"},
        {"real not a number", int7Pontos, Real{std::nan("")}, "0"},
        {"real infinite", int15Pontos, Real{-INFINITY}, "-9.223.372.036.854.775.807"},

        {"short date", curta, marco5, "05/03/17"},
        {"short date of two digits", curta, store::dataDe(31, 12, 2009), "31/12/09"},
        {"short date of year 2000", curta, store::dataDe(1, 1, 2000), "01/01/00"},
        {"short date empty", curta, store::Data{}, ""},
        {"long date", longa, marco5, "5/3/2017"},
        {"long date of two digits", longa, store::dataDe(25, 12, 2017), "25/12/2017"},
        {"long date empty", longa, store::Data{}, ""},
        {"long date zero-filled", longaZeros, marco5, "05/03/2017"},
        {"long date zero-filled empty", longaZeros, store::Data{}, ""},

        {"text", Apresentacao{Formato::Texto, 30}, "SILVA & FILHOS LTDA           ",
         "SILVA & FILHOS LTDA"},
        {"text shorter than its width", Apresentacao{Formato::Texto, 30}, "ABC", "ABC"},
        {"text cut at its width", Apresentacao{Formato::Texto, 7}, "ABCDEFGHIJ", "ABCDEFG"},
        {"text accented cut by characters", Apresentacao{Formato::Texto, 7}, "JOS\xC9 ANT\xD4NIO",
         "JOSÉ AN"},
        {"text of accents only", Apresentacao{Formato::Texto, 3}, "\xC7\xC7\xC7\xC7\xC7\xC7",
         "ÇÇÇ"},
        {"text blank left by the cut dropped", Apresentacao{Formato::Texto, 4}, "S\xC3O PAULO",
         "SÃO"},
        {"text leading blanks kept", Apresentacao{Formato::Texto, 5}, "  AB  ", "  AB"},
        {"text all blanks", Apresentacao{Formato::Texto, 7}, "       ", ""},
        {"text without a width", Apresentacao{Formato::Texto}, "ALGODOAL  ", "ALGODOAL"},

        {"CNPJ", cnpj, "12345678000195", "12.345.678/0001-95"},
        {"CNPJ all zeros", cnpj, "00000000000000", "00.000.000/0000-00"},
        {"CNPJ blank", cnpj, "              ", ""},
        {"CNPJ short", cnpj, "1234567       ", "12.345.67"},
        {"CNPJ short at a separator", cnpj, "12345         ", "12.345"},
        {"CNPJ blanks kept as stored", cnpj, "  345678000195", "  .345.678/0001-95"},
        {"CNPJ beyond 14 characters", cnpj, "12345678000195XX", "12.345.678/0001-95"},

        {"number in a text format", Apresentacao{Formato::Texto, 5}, Numero{12}, ""},
        {"date in a number format", codigo, marco5, ""},
        {"text in a date format", curta, "05/03/17", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // `esperado` is compared by content, since the other side is a `std::string`; accented
        // results are therefore matched as UTF-8 bytes.
        EXPECT_EQ(std::visit(Formata{c.apresentacao}, c.entrada), c.esperado);
    }
}
