// The CONSECANA quality formulas and the decimal rounding they end with.
// Pure functions: no state, no side effects, safe from any thread.
#pragma once

namespace consecana {

// Rounds `valor` to `casas` decimal places the way a person checking by hand does: the double is
// taken as the decimal number it prints as with 15 significant digits, that decimal is rounded
// half away from zero to `casas` places exactly (on its digits, never by scaling the double), and
// the double nearest to the rounded decimal is returned. So 0.65 x 21.5 (stored just below
// 13.975) gives 13.98. Negative values round symmetrically; a result of zero is +0.0. NaN and
// infinities come back unchanged.
double arredonda(double valor, int casas);

// Pol of the juice S of one load from the saccharimeter reading: T temperature (°C), B Brix,
// L reading. 0 when B <= 0; 0.65 x B when L <= 0; otherwise L x k x (0.2605 - 0.0009882 x B)
// with k = 1 + 0.000255 x (T - 20). 2 places.
double CalculaPolCaldo(int T, double B, double L);

// Purity of the juice: (S x 100) / B, 0 when B <= 0. 2 places.
double CalculaPZA(double S, double B);

// Fibre of the cane from the wet press cake: 0.0919 x PBU + 0.379, 0 when PBU <= 0. 2 places.
double CalculaFibra(double PBU);

// Transformation coefficient: 1.0313 - 0.00575 x F, no guard. 6 places.
double CalculaCoeficienteC(double F);

// Purity factor: 1 when 82.28 <= PZA <= 84.28, otherwise PZA / 83.28. 4 places.
double CalculaFDEP(double PZA);

// Pol of the cane: ((1 - F / 100) x S) x C(F) x FDEP(PZA), no guard. 4 places.
double CalculaPC(double PZA, double F, double S);

// Reducing sugars of the cane: ((1 - 0.01 x F) x (6.9539 - 0.0688 x PZA)) x C(F), 0 when
// F <= 0. 4 places.
double CalculaAR(double F, double PZA);

// Total recoverable sugar: 9.36814 x PC + 8.9 x AR, with its own purity PZA(S, B) and the PC and
// AR of that purity and F. 4 places.
double CalculaATR(double F, double S, double B);

}  // namespace consecana
