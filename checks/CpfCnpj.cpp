/*
 * Checks CPF and CNPJ numbers given as text or as an integer. Text is padded or cut to its fixed
 * width, both check digits are recomputed from weighted sums, and a mismatch is still accepted
 * when the text reads as the number zero. A CNPJ with letters takes a stricter path, without
 * padding or that exception. Repeated-digit numbers are refused by separate tests, which the
 * validators do not call; only CPFCNPJValidoNaJanela combines them. The functions keep no state
 * between calls.
 */
#include "checks/CpfCnpj.h"

#include <array>
#include <cstddef>
#include <string>

#include "store/Tipos.h"

namespace checks {

namespace {

constexpr bool ehDigito(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool ehLetraMaiuscula(char c) {
    return c >= 'A' && c <= 'Z';
}

// A digit counts as its value, any other character as 0.
int valorDoCaractere(char c) {
    return ehDigito(c) ? c - '0' : 0;
}

// Alphanumeric CNPJ: every character is valued at its code minus 48.
int valorAlfanumerico(char c) {
    return static_cast<unsigned char>(c) - 48;
}

// Step 1 of both tests: zeros on the left up to n characters, or the first n characters.
std::string preenchido(std::string_view texto, std::size_t n) {
    if (texto.size() < n) {
        std::string s(n - texto.size(), '0');
        s.append(texto);
        return s;
    }
    return std::string(texto.substr(0, n));
}

// Step 3: r = (sum × 10) mod 11, and 10 becomes 0.
int digitoDe(int soma) {
    const int r = (soma * 10) % 11;
    return r == 10 ? 0 : r;
}

// The check digits of a CPF (positions 1..9 of s) or a CNPJ (positions 1..12), compared with the
// two characters that follow the base.
template <std::size_t Base, typename Valor>
bool digitosConferem(std::string_view s, const std::array<int, Base>& pesos1,
                     const std::array<int, Base>& pesos2, Valor valor) {
    // s must hold at least Base + 2 characters. Example, CPF 11144477735: the first sum is 162,
    // giving digit 3; the second is 198 + 3 × 2 = 204, giving 5, and the text does end in 35.
    int soma1 = 0;
    int soma2 = 0;
    for (std::size_t j = 0; j < Base; ++j) {
        const int v = valor(s[j]);
        soma1 += v * pesos1[j];
        soma2 += v * pesos2[j];
    }
    const int d1 = digitoDe(soma1);
    // The second sum takes the first digit as computed, with weight 2, not as written in the text.
    const int d2 = digitoDe(soma2 + d1 * 2);
    return s[Base] == static_cast<char>('0' + d1) && s[Base + 1] == static_cast<char>('0' + d2);
}

constexpr std::array<int, 9> pesosCPF1{10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr std::array<int, 9> pesosCPF2{11, 10, 9, 8, 7, 6, 5, 4, 3};
constexpr std::array<int, 12> pesosCNPJ1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};  // "543298765432"
constexpr std::array<int, 12> pesosCNPJ2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};  // "654329876543"

bool digitoRepetido(std::string_view texto, std::size_t vezes) {
    const std::string_view t = store::semBrancos(texto);
    // The length test comes first, so t[0] is not read from an empty text.
    if (t.size() != vezes || !ehDigito(t[0])) return false;
    return t.find_first_not_of(t[0]) == std::string_view::npos;
}

std::string comZerosAEsquerda(std::uint64_t v, std::size_t largura) {
    std::string s = std::to_string(v);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

}  // namespace

// Reads a leading number and ignores what follows: "-000" and "0.0" are zero, "0.5" is not, while
// ".5", letters or an empty text count as zero for lack of an integer part.
bool valorNumericoZero(std::string_view texto) {
    std::string_view t = store::semBrancosIniciais(texto);
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    // The integer part must have at least one digit; otherwise the text reads as 0.
    std::size_t i = 0;
    bool algumNaoZero = false;
    for (; i < t.size() && ehDigito(t[i]); ++i)
        algumNaoZero = algumNaoZero || t[i] != '0';
    if (i == 0) return true;
    if (i + 1 < t.size() && t[i] == '.' && ehDigito(t[i + 1])) {
        for (++i; i < t.size() && ehDigito(t[i]); ++i)
            algumNaoZero = algumNaoZero || t[i] != '0';
    }
    return !algumNaoZero;
}

bool ValidaCPF(std::string_view texto) {
    const std::string s = preenchido(texto, 11);
    if (digitosConferem(s, pesosCPF1, pesosCPF2, valorDoCaractere)) return true;
    return valorNumericoZero(texto);
}

bool ValidaCNPJ(std::string_view texto) {
    // This must come before the numeric path, which would value letters as 0. The format test also
    // guarantees the 14 characters that digitosConferem reads.
    if (formatoCNPJAlfanumerico(texto)) {
        return digitosConferem(store::semBrancos(texto), pesosCNPJ1, pesosCNPJ2, valorAlfanumerico);
    }
    const std::string s = preenchido(texto, 14);
    if (digitosConferem(s, pesosCNPJ1, pesosCNPJ2, valorDoCaractere)) return true;
    return valorNumericoZero(texto);
}

bool CPFNaoRepetido(std::string_view texto) {
    return !digitoRepetido(texto, 11);
}

bool CNPJNaoRepetido(std::string_view texto) {
    return !digitoRepetido(texto, 14);
}

bool formatoCNPJAlfanumerico(std::string_view texto) {
    const std::string_view t = store::semBrancos(texto);
    if (t.size() != 14) return false;
    bool temLetra = false;
    for (std::size_t j = 0; j < 12; ++j) {
        if (ehLetraMaiuscula(t[j])) {
            temLetra = true;
        } else if (!ehDigito(t[j])) {
            return false;
        }
    }
    // At least one letter is required, so an all-digit CNPJ goes to the numeric path.
    return temLetra && ehDigito(t[12]) && ehDigito(t[13]);
}

std::uint64_t valorInteiro(std::string_view texto) {
    std::string_view t = store::semBrancosIniciais(texto);
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < t.size() && ehDigito(t[i]); ++i) {
        const auto d = static_cast<std::uint64_t>(t[i] - '0');
        // Tests before multiplying, so v cannot wrap: a number above the maximum is returned as
        // the maximum. The sign is dropped and reading stops at the first non-digit, so "-12.5"
        // gives 12.
        if (v > (valorInteiroMaximo - d) / 10) return valorInteiroMaximo;
        v = v * 10 + d;
    }
    return v;
}

bool digitosDeVCorretos(std::uint64_t v) {
    if (ValidaCNPJ(comZerosAEsquerda(v, 14))) return true;
    // An integer has lost its leading zeros, hence the padding. Without the 11-digit limit,
    // ValidaCPF would test just the first 11 digits of a longer number.
    return v <= 99'999'999'999ULL && ValidaCPF(comZerosAEsquerda(v, 11));
}

bool CPFCNPJValidoNaJanela(std::string_view entrada) {
    const std::string_view t = store::semBrancosFinais(entrada);
    if (formatoCNPJAlfanumerico(entrada)) return ValidaCNPJ(t);
    if (!ValidaCNPJ(t) && !ValidaCPF(t)) return false;
    // Both lengths are tested because either validator may have accepted the entry. Eleven zeros
    // pass ValidaCPF but are refused here.
    return CPFNaoRepetido(entrada) && CNPJNaoRepetido(entrada);
}

}  // namespace checks
