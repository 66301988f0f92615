/*
 * Pins down the value types records are made of: fixed-width text, decimals kept as whole units of
 * their last place, and dates kept as a day count. The tests check conversions in both directions
 * and the edges where input is cut, rounded or refused. An impossible date becomes an empty one,
 * while refused decimal text is told by the return value.
 */
#include <gtest/gtest.h>

#include "store/Tipos.h"

using namespace store;

TEST(Texto, PadsWithBlanksAndCutsAtItsWidth) {
    Texto<5> t("ab");
    EXPECT_EQ(t.vista(), "ab   ");
    EXPECT_EQ(t.semBrancosFinais(), "ab");
    t.define("abcdefg");
    EXPECT_EQ(t.vista(), "abcde");
    EXPECT_TRUE(Texto<3>().emBranco());
    // Blanks at the start are content and stay; those at the end are padding.
    EXPECT_EQ(Texto<4>(" x").semBrancosFinais(), " x");
}

TEST(Decimal, ReadsTextExactlyAndRoundsHalfAwayFromZero) {
    struct Caso {
        const char* texto;
        bool aceito;
        std::int64_t unidades;
    };
    // Units are thousandths, as three places are asked for: "1234.5" gives 1234500, and "0.0005",
    // half a unit, rounds to 1. A point needs a digit on both sides, and twenty nines exceed 64
    // bits.
    const Caso casos[] = {
        {"1234.5", true, 1234500},
        {"0.0005", true, 1},
        {"-0.0005", true, -1},
        {"0.0004999", true, 0},
        {"12", true, 12000},
        {"+7.25", true, 7250},
        {"12A4", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"", false, 0},
        {".5", false, 0},
        {"5.", false, 0},
        {" 5", false, 0},
        {"-", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        std::int64_t u = 0;
        EXPECT_EQ(lerDecimal(c.texto, 3, &u), c.aceito);
        if (c.aceito) {
            EXPECT_EQ(u, c.unidades);
        }
    }
    std::int64_t u = 0;
    // With false as the last argument the extra places are cut: -12.99 gives -12, where rounding
    // would give -13.
    ASSERT_TRUE(lerDecimal("-12.99", 0, &u, false));
    EXPECT_EQ(u, -12);
}

TEST(Decimal, ArithmeticComparesAndPrintsAllPlaces) {
    using T = Decimal<15, 3>;
    // The sum has 13 digits and its terms 15, but both have three places, so units add directly:
    // 40000 + 1 is 40.001.
    Decimal<13, 3> soma;
    soma += T::deUnidades(40000);
    soma += T::deUnidades(1);
    EXPECT_EQ(soma.texto(), "40.001");
    EXPECT_NE(soma, T::deInteiro(40));
    EXPECT_GT(soma, T::deInteiro(40));
    EXPECT_EQ(T::deUnidades(-500).texto(), "-0.500");
    // The inner parentheses keep the macro from splitting its argument at the template's comma.
    EXPECT_EQ((Decimal<7, 0>::deInteiro(12)).texto(), "12");
    EXPECT_DOUBLE_EQ(T::deUnidades(1234500).paraDouble(), 1234.5);
}

TEST(Data, ConvertsToAndFromDayMonthYear) {
    EXPECT_EQ(dataDe(1, 1, 1).dia, 1);
    // Two days apart because 2024 has a 29 February; one day in 2023.
    EXPECT_EQ(dataDe(1, 3, 2024).dia - dataDe(28, 2, 2024).dia, 2);
    EXPECT_EQ(dataDe(1, 3, 2023).dia - dataDe(28, 2, 2023).dia, 1);
    for (Data d :
         {dataDe(31, 12, 2021), dataDe(29, 2, 2000), dataDe(1, 1, 1), dataDe(31, 12, 9999)}) {
        const DiaMesAno dma = diaMesAno(d);
        EXPECT_EQ(dataDe(dma.dia, dma.mes, dma.ano), d);
    }
    const DiaMesAno dma = diaMesAno(dataDe(15, 10, 2021));
    EXPECT_EQ(dma.dia, 15);
    EXPECT_EQ(dma.mes, 10);
    EXPECT_EQ(dma.ano, 2021);
    // An empty date gives year 0, which no valid date has.
    EXPECT_EQ(diaMesAno(Data{}).ano, 0);
}

TEST(Data, RejectsImpossibleDates) {
    EXPECT_TRUE(dataDe(31, 2, 2021).vazia());
    // 1900 divides by 100 but not by 400, so it is no leap year, unlike 2000 above.
    EXPECT_TRUE(dataDe(29, 2, 1900).vazia());
    EXPECT_FALSE(dataDe(29, 2, 2024).vazia());
    EXPECT_TRUE(dataDe(32, 1, 2021).vazia());
    EXPECT_TRUE(dataDe(1, 13, 2021).vazia());
    EXPECT_TRUE(dataDe(0, 1, 2021).vazia());
    EXPECT_TRUE(dataDe(1, 1, 0).vazia());
}

TEST(Data, LastDayOfTheMonth) {
    EXPECT_EQ(ultimoDiaDoMes(dataDe(16, 12, 2021)), dataDe(31, 12, 2021));
    EXPECT_EQ(ultimoDiaDoMes(dataDe(16, 2, 2024)), dataDe(29, 2, 2024));
    EXPECT_EQ(ultimoDiaDoMes(dataDe(1, 2, 2023)), dataDe(28, 2, 2023));
    EXPECT_EQ(ultimoDiaDoMes(dataDe(16, 4, 2021)), dataDe(30, 4, 2021));
}
