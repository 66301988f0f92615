#include "consecana/Formulas.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace consecana {

namespace {

constexpr double potenciasDeDez[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The rounding on the digits of the 15-digit decimal, for any value.
double arredondaPelosDigitos(double valor, int casas) {
    // 14 places in scientific form give exactly 15 significant digits: d.dddddddddddddde±XX.
    // to_chars and from_chars are exact like printf and strtod, without the locale's cost.
    char texto[40];
    *std::to_chars(texto, texto + sizeof texto - 1, valor, std::chars_format::scientific, 14).ptr =
        '\0';

    const char* p = texto;
    const bool negativo = *p == '-';
    if (negativo) ++p;
    std::int64_t mantissa = 0;  // the 15 digits as an integer, below 10^15
    for (; *p != 'e'; ++p) {
        if (*p != '.') mantissa = mantissa * 10 + (*p - '0');
    }
    const int expoente = std::atoi(p + 1);

    // The decimal is mantissa x 10^(expoente - 14). Rounded to `casas` places it becomes
    // inteiro x 10^escala.
    std::int64_t inteiro = mantissa;
    int escala = expoente - 14;
    const int descartados = -(escala + casas);  // digits to the right of the rounding place
    if (descartados > 0) {
        if (descartados > 15) {
            inteiro = 0;  // below 0.1 of the last kept place
        } else {
            std::int64_t divisor = 1;
            for (int i = 0; i < descartados; ++i)
                divisor *= 10;
            inteiro = mantissa / divisor;
            if ((mantissa % divisor) * 2 >= divisor) ++inteiro;  // half away from zero
        }
        escala = -casas;
    }
    if (inteiro == 0) return 0.0;

    // from_chars gives the double nearest to the exact decimal.
    char decimal[48];
    const auto digitos = std::to_chars(decimal, decimal + 24, negativo ? -inteiro : inteiro);
    decimal[digitos.ptr - decimal] = 'e';
    const auto fim = std::to_chars(digitos.ptr + 1, decimal + sizeof decimal, escala);
    double resultado = 0;
    std::from_chars(decimal, fim.ptr, resultado);
    return resultado;
}

}  // namespace

double arredonda(double valor, int casas) {
    if (!std::isfinite(valor)) return valor;
    // Most values are far from a half of the last place kept. The 15-digit decimal is within
    // 5e-15 of the double, relatively, and the scaled double within 2^-53 of its exact product:
    // when the scaled value is farther than 1e-13 of itself from the half, the decimal rounds to
    // the same integer, and the integer over the power of ten is the double nearest to it, with
    // no text on the way (which costs a load's whole conversion).
    if (casas >= 0 && casas < static_cast<int>(std::size(potenciasDeDez))) {
        const double escalado = std::fabs(valor) * potenciasDeDez[casas];
        if (escalado < 1e15) {
            const double piso = std::floor(escalado);
            const double fracao = escalado - piso;  // exact below 2^53
            if (std::fabs(fracao - 0.5) > 1e-13 * escalado) {
                const double inteiro = fracao > 0.5 ? piso + 1 : piso;
                if (inteiro == 0) return 0.0;
                const double resultado = inteiro / potenciasDeDez[casas];
                return valor < 0 ? -resultado : resultado;
            }
        }
    }
    return arredondaPelosDigitos(valor, casas);
}

double CalculaPolCaldo(int T, double B, double L) {
    if (B <= 0) return 0;
    if (L <= 0) return arredonda(0.65 * B, 2);
    // k = 1 + 0.000255 x (T - 20) exactly: an integer count of millionths, then one division,
    // which gives the double nearest to the exact decimal.
    const std::int64_t milionesimos = 1000000 + 255 * (static_cast<std::int64_t>(T) - 20);
    const double k = static_cast<double>(milionesimos) / 1000000.0;
    const double a = L * k;
    const double b = 0.2605 - 0.0009882 * B;
    return arredonda(a * b, 2);
}

double CalculaPZA(double S, double B) {
    if (B <= 0) return 0;
    return arredonda((S * 100) / B, 2);
}

double CalculaFibra(double PBU) {
    if (PBU <= 0) return 0;
    return arredonda(0.0919 * PBU + 0.379, 2);
}

double CalculaCoeficienteC(double F) {
    return arredonda(1.0313 - 0.00575 * F, 6);
}

double CalculaFDEP(double PZA) {
    if (82.28 <= PZA && PZA <= 84.28) return 1;
    return arredonda(PZA / 83.28, 4);
}

double CalculaPC(double PZA, double F, double S) {
    const double c = CalculaCoeficienteC(F);
    const double f = CalculaFDEP(PZA);
    return arredonda(((1 - F / 100) * S) * c * f, 4);
}

double CalculaAR(double F, double PZA) {
    const double c = CalculaCoeficienteC(F);
    if (F <= 0) return 0;
    const double a = 6.9539 - 0.0688 * PZA;
    return arredonda(((1 - 0.01 * F) * a) * c, 4);
}

double CalculaATR(double F, double S, double B) {
    const double p = CalculaPZA(S, B);
    const double pc = CalculaPC(p, F, S);
    const double ar = CalculaAR(F, p);
    return arredonda(9.36814 * pc + 8.9 * ar, 4);
}

}  // namespace consecana
