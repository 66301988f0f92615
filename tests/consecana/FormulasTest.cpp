#include <gtest/gtest.h>

#include <cmath>

#include "consecana/Formulas.h"

using namespace consecana;

// The reference values of the method, one row each.
TEST(Formulas, GiveTheReferenceValuesOfTheMethod) {
    struct Caso {
        const char* nome;
        double obtido;
        double esperado;
    };
    const Caso casos[] = {
        {"PolCaldo(25, 20.00, 60.00)", CalculaPolCaldo(25, 20.00, 60.00), 14.46},
        {"PolCaldo(18, 21.50, 68.30)", CalculaPolCaldo(18, 21.50, 68.30), 16.33},
        {"PolCaldo(25, 0, 60.00)", CalculaPolCaldo(25, 0, 60.00), 0},
        {"PolCaldo(-40, 0, -1)", CalculaPolCaldo(-40, 0, -1), 0},
        {"PolCaldo(25, -3, 60.00)", CalculaPolCaldo(25, -3, 60.00), 0},
        {"PolCaldo(18, 21.50, 0)", CalculaPolCaldo(18, 21.50, 0), 13.98},
        {"PolCaldo(90, 21.50, -2)", CalculaPolCaldo(90, 21.50, -2), 13.98},
        {"PZA(18.20, 21.50)", CalculaPZA(18.20, 21.50), 84.65},
        {"PZA(18.20, 0)", CalculaPZA(18.20, 0), 0},
        {"Fibra(135.0)", CalculaFibra(135.0), 12.79},
        {"Fibra(0)", CalculaFibra(0), 0},
        {"Fibra(-5)", CalculaFibra(-5), 0},
        {"Fibra(140)", CalculaFibra(140), 13.25},
        {"C(12.79)", CalculaCoeficienteC(12.79), 0.957758},
        {"C(0)", CalculaCoeficienteC(0), 1.0313},
        {"FDEP(82.28)", CalculaFDEP(82.28), 1},
        {"FDEP(84.28)", CalculaFDEP(84.28), 1},
        {"FDEP(83.0)", CalculaFDEP(83.0), 1},
        {"FDEP(80.0)", CalculaFDEP(80.0), 0.9606},
        {"FDEP(84.29)", CalculaFDEP(84.29), 1.0121},
        {"FDEP(85.0)", CalculaFDEP(85.0), 1.0207},
        {"FDEP(84.65)", CalculaFDEP(84.65), 1.0165},
        // Supplier with Bm 21.50, Sm 18.20, PBUm 135.0 (fibre 12.79, purity 84.65).
        {"supplier PZA", CalculaPZA(18.20, 21.50), 84.65},
        {"supplier FIBRA", CalculaFibra(135.0), 12.79},
        {"supplier C", CalculaCoeficienteC(CalculaFibra(135.0)), 0.957758},
        {"supplier FDEP", CalculaFDEP(CalculaPZA(18.20, 21.50)), 1.0165},
        {"supplier PC", CalculaPC(84.65, 12.79, 18.20), 15.4526},
        {"supplier AR", CalculaAR(12.79, 84.65), 0.9438},
        {"supplier ATR", CalculaATR(12.79, 18.20, 21.50), 153.1619},
        // Supplier without analysed loads: Bm = Sm = PBUm = 0.
        {"unanalysed PZA", CalculaPZA(0, 0), 0},
        {"unanalysed FIBRA", CalculaFibra(0), 0},
        {"unanalysed PC", CalculaPC(0, 0, 0), 0},
        {"unanalysed AR", CalculaAR(0, 0), 0},
        {"unanalysed FDEP", CalculaFDEP(0), 0},
        {"unanalysed ATR", CalculaATR(0, 0, 0), 0},
        // No fibre: AR is 0 for any purity, PC is S x 1.0313 x FDEP rounded.
        {"AR(0, 84.65)", CalculaAR(0, 84.65), 0},
        {"AR(0, 70.00)", CalculaAR(0, 70.00), 0},
        {"PC(84.65, 0, 18.20)", CalculaPC(84.65, 0, 18.20), 19.0794},  // 19.07935939
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_DOUBLE_EQ(c.obtido, c.esperado);
    }
}

TEST(Arredonda, RoundsTheFifteenDigitDecimalHalfAwayFromZero) {
    EXPECT_DOUBLE_EQ(arredonda(0.65 * 21.5, 2), 13.98);           // double just below 13.975
    EXPECT_DOUBLE_EQ(arredonda(0.0919 * 140 + 0.379, 2), 13.25);  // double just below 13.245
    EXPECT_DOUBLE_EQ(arredonda(-0.65 * 21.5, 2), -13.98);
    EXPECT_DOUBLE_EQ(arredonda(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(arredonda(84.65, 2), 84.65);
    EXPECT_DOUBLE_EQ(arredonda(0.1 + 0.2, 4), 0.3);
    EXPECT_DOUBLE_EQ(arredonda(0, 4), 0);
    EXPECT_FALSE(std::signbit(arredonda(-0.001, 2)));
}
