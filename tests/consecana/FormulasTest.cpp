/*
 * Checks the formulas of cane quality and the decimal rounding beneath them. The formulas are held
 * to a table of reference values, where one result feeds the next as it does for a supplier. The
 * rounding is held first to a few chosen halves, then to a second implementation, arredondaAMao,
 * that works on printed digits and must agree in every bit over a large generated set. The two
 * must stay independent, or a shared mistake would pass.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "consecana/Formulas.h"

using namespace consecana;

// The reference values of the method, one row each.
TEST(Formulas, GiveTheReferenceValuesOfTheMethod) {
    struct Caso {
        const char* nome;
        double obtido;
        double esperado;
    };
    // Beside ordinary readings the rows hold the limits: Brix of 0 or less gives pol 0 whatever
    // the reading; a reading of 0 or less gives 0.65 x Brix whatever the temperature (0.65 x 21.50
    // = 13.975, so 13.98); FDEP is 1 from 82.28 to 84.28 with both ends included, and already
    // 1.0121 at 84.29. Results are rounded, and the rounded value goes into the next formula:
    // fibre is 12.79, not 12.7855, when it reaches the coefficient.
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
        // This comparison tolerates a few steps of the double's last bit. Exact bits are the
        // business of the rounding test further down.
        EXPECT_DOUBLE_EQ(c.obtido, c.esperado);
    }
}

TEST(Arredonda, RoundsTheFifteenDigitDecimalHalfAwayFromZero) {
    // 0.65 x 21.5 is 13.975 on paper but slightly less as a double, and rounding the double itself
    // would give 13.97. Taken to 15 significant digits first, it is the half again and goes up.
    EXPECT_DOUBLE_EQ(arredonda(0.65 * 21.5, 2), 13.98);           // double just below 13.975
    EXPECT_DOUBLE_EQ(arredonda(0.0919 * 140 + 0.379, 2), 13.25);  // double just below 13.245
    EXPECT_DOUBLE_EQ(arredonda(-0.65 * 21.5, 2), -13.98);
    EXPECT_DOUBLE_EQ(arredonda(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(arredonda(84.65, 2), 84.65);
    EXPECT_DOUBLE_EQ(arredonda(0.1 + 0.2, 4), 0.3);
    EXPECT_DOUBLE_EQ(arredonda(0, 4), 0);
    // A small negative that rounds to nothing must give plain zero. The comparisons above cannot
    // see this, since -0.0 equals 0.0.
    EXPECT_FALSE(std::signbit(arredonda(-0.001, 2)));
}

// The rounding as a person does it, written apart: printf's 15 significant digits, rounded half
// away from zero on the digits, read back by strtod.
double arredondaAMao(double valor, int casas) {
    char texto[64];
    // One digit before the point and 14 after it make the 15 significant digits. The sign is set
    // aside here and put back at the end, which makes the halves go away from zero on both sides.
    std::snprintf(texto, sizeof texto, "%.14e", std::fabs(valor));
    const char* e = std::strchr(texto, 'e');
    // For 13.975 at two places the text is 1.39750000000000e+01, so this is 1 - 14 + 2 = -11:
    // eleven of the fifteen digits lie beyond the places kept.
    const int deslocamento = std::atoi(e + 1) - 14 + casas;  // the digits times 10^this
    double resultado = 0;
    if (deslocamento >= 0) {
        // Reading the text back, and not returning valor, drops whatever the double held beyond 15
        // digits.
        resultado = std::strtod(texto, nullptr);  // no digit beyond the places
    } else if (deslocamento >= -18) {
        // Continuing the example: mantissa 139750000000000 over divisor 10^11 is 1397, and the
        // remainder is exactly half, so 1398 is read back as "1398e-2", or 13.98. The limit of -18
        // keeps the divisor within 64 bits. Below it the answer is 0 in any case, as fifteen
        // digits stay under 10^15.
        std::int64_t mantissa = 0;
        for (const char* p = texto; p != e; ++p)
            if (*p != '.') mantissa = mantissa * 10 + (*p - '0');
        std::int64_t divisor = 1;
        for (int i = 0; i < -deslocamento; ++i)
            divisor *= 10;
        const std::int64_t inteiro =
            mantissa / divisor + ((mantissa % divisor) * 2 >= divisor ? 1 : 0);
        const std::string decimal = std::to_string(inteiro) + "e-" + std::to_string(casas);
        resultado = std::strtod(decimal.c_str(), nullptr);
    }
    // Turns every zero result into positive zero before the sign is put back.
    if (resultado == 0) return 0.0;
    return valor < 0 ? -resultado : resultado;
}

// Products of the formulas' kind, halves of the last place and the doubles a few steps either
// side of them, and values of every size: each rounded exactly as by hand, bit for bit.
TEST(Arredonda, AgreesBitForBitWithTheRoundingByHand) {
    // A fixed seed, so that a failure comes back on the next run with the same standard library.
    std::mt19937_64 gerador(20261219);
    std::vector<std::pair<double, int>> casos;  // value, places
    std::uniform_int_distribution<int> leitura(0, 99999);
    for (int i = 0; i < 20000; ++i) {
        const double b = leitura(gerador) / 100.0, l = leitura(gerador) / 100.0;
        for (const int casas : {2, 4, 6}) {
            // The pol formula without its rounding, for temperatures from 0 to 59; the next two
            // are fibre and purity. Adding 0.01 to the divisor keeps it off zero.
            casos.emplace_back(l * (1 + 0.000255 * (i % 60 - 20)) * (0.2605 - 0.0009882 * b),
                               casas);
            casos.emplace_back(0.0919 * b + 0.379, casas);
            casos.emplace_back(b * 100 / (l + 0.01), casas);
        }
    }
    std::uniform_int_distribution<std::int64_t> inteiros(0, 9'999'999);
    for (int casas = 0; casas <= 6; ++casas) {
        for (int i = 0; i < 5000; ++i) {
            // Half a unit of the last place: 1234567.5 divided twice by 10 is 12345.675, to be
            // rounded at two places. Repeated division may miss the nearest double, which the
            // steps to either side make up for.
            double meio = static_cast<double>(inteiros(gerador)) + 0.5;
            for (int c = 0; c < casas; ++c)
                meio /= 10;
            double acima = meio, abaixo = meio;
            for (int passo = 0; passo < 4; ++passo) {
                casos.emplace_back(acima, casas);
                casos.emplace_back(abaixo, casas);
                acima = std::nextafter(acima, 1e300);
                abaixo = std::nextafter(abaixo, -1e300);
            }
        }
    }
    std::uniform_real_distribution<double> expoente(-12, 17);
    for (int i = 0; i < 20000; ++i)
        for (int casas = 0; casas <= 8; ++casas)
            casos.emplace_back(std::pow(10.0, expoente(gerador)), casas);
    // Extremes: the smallest double above zero, the largest integer of fifteen digits, and sizes
    // where every digit or none is kept.
    for (const double v : {0.0, 0.5, 1.5, 2.5, 1e-300, 4.9e-324, 999999999999999.0, 1e300})
        for (int casas = 0; casas <= 15; ++casas)
            casos.emplace_back(v, casas);

    int diferentes = 0;
    for (const auto& [v, casas] : casos) {
        for (const double x : {v, -v}) {
            const double obtido = arredonda(x, casas), esperado = arredondaAMao(x, casas);
            // Comparing bytes tells -0.0 from 0.0 and allows no tolerance. Every mismatch is
            // counted, but only the first five are printed.
            if (std::memcmp(&obtido, &esperado, sizeof obtido) != 0 && ++diferentes <= 5)
                ADD_FAILURE() << std::hexfloat << x << " a " << casas << " casas: " << obtido
                              << " em vez de " << esperado;
        }
    }
    EXPECT_EQ(diferentes, 0);
}
