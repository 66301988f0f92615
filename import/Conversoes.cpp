/*
 * Turns text fields of an import line into record values, leaving the judgement of a number's form
 * to store::lerDecimal and giving 0 or an empty date for whatever is refused, so a caller cannot
 * tell a bad field from a true zero.
 */
#include "import/Conversoes.h"

#include <charconv>
#include <limits>

namespace import {

namespace {}  // namespace

store::Long numeroInteiro(std::string_view campo) {
    std::int64_t valor = 0;
    if (!store::lerDecimal(store::semBrancos(campo), 0, &valor, false)) return 0;
    // Checked before the cast, which would otherwise wrap: "3000000000" gives 0, not a negative
    // number.
    if (valor < std::numeric_limits<store::Long>::min() ||
        valor > std::numeric_limits<store::Long>::max())
        return 0;
    return static_cast<store::Long>(valor);
}

store::Real numeroReal(std::string_view campo) {
    std::string_view texto = store::semBrancos(campo);
    const auto ponto = texto.find('.');
    const int casas =
        ponto == std::string_view::npos ? 0 : static_cast<int>(texto.size() - ponto - 1);
    // An integer below 2^53 and a power of ten up to 10^22 are exact doubles, and so their quotient
    // is the double nearest to the number.
    static constexpr double potencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                           1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::int64_t limiteExato = std::int64_t{1} << 53;
    std::int64_t unidades = 0;
    // The test of casas comes first because it also bounds the index into potencias; "21.53" is
    // read as 2153 units and divided by 1e2.
    if (casas <= 22 && store::lerDecimal(texto, casas, &unidades, false) &&
        unidades > -limiteExato && unidades < limiteExato)
        return static_cast<double>(unidades) / potencias[casas];
    // Longer numbers: lerDecimal judges the form, which from_chars alone would take more loosely
    // ("1.", "1e5", "inf").
    if (!store::lerDecimal(texto, 0, &unidades, false)) return 0;
    // from_chars takes a leading minus but not a plus.
    if (texto.front() == '+') texto.remove_prefix(1);
    store::Real valor = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return valor;
}

// The limit is applied after rounding: with 5 digits and 3 places, "99.9996" becomes 100000 units
// and gives 0. digitos may be at most 18, or limite overflows.
std::int64_t unidadesDecimais(std::string_view campo, int digitos, int casas) {
    std::int64_t unidades = 0;
    if (!store::lerDecimal(store::semBrancos(campo), casas, &unidades, true)) return 0;
    std::int64_t limite = 1;
    for (int i = 0; i < digitos; ++i)
        limite *= 10;
    return unidades > -limite && unidades < limite ? unidades : 0;
}

store::Data dataDDMMAAAA(std::string_view campo) {
    // Blanks are not trimmed here, as each digit's position decides its meaning.
    if (campo.size() != 8) return {};
    int digitos[8];
    for (int i = 0; i < 8; ++i) {
        if (campo[i] < '0' || campo[i] > '9') return {};
        digitos[i] = campo[i] - '0';
    }
    return store::dataDe(digitos[0] * 10 + digitos[1], digitos[2] * 10 + digitos[3],
                         ((digitos[4] * 10 + digitos[5]) * 10 + digitos[6]) * 10 + digitos[7]);
}

}  // namespace import
