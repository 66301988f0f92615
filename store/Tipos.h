// Value types of the data files: fixed-width text, exact decimals and day-numbered dates.
// All are plain values, safe to copy between threads.
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace store {

// A text without the blanks at its start, at its end, or at both ends.
constexpr std::string_view semBrancosIniciais(std::string_view s) {
    const auto inicio = s.find_first_not_of(' ');
    return inicio == std::string_view::npos ? std::string_view{} : s.substr(inicio);
}
constexpr std::string_view semBrancosFinais(std::string_view s) {
    const auto fim = s.find_last_not_of(' ');
    return fim == std::string_view::npos ? std::string_view{} : s.substr(0, fim + 1);
}
constexpr std::string_view semBrancos(std::string_view s) {
    return semBrancosFinais(semBrancosIniciais(s));
}

// STRING(N): exactly N bytes (Latin-1), padded on the right with blanks; an empty field is all
// blanks. Assigning a longer text keeps its first N bytes.
template <std::size_t N>
class Texto {
  public:
    static constexpr std::size_t tamanho = N;

    Texto() { bytes_.fill(' '); }
    Texto(std::string_view s) { define(s); }  // NOLINT: a text converts to a field freely
    Texto(const char* s) { define(s); }       // NOLINT
    Texto& operator=(std::string_view s) {
        define(s);
        return *this;
    }
    Texto& operator=(const char* s) { return *this = std::string_view(s); }

    void define(std::string_view s) {
        const std::size_t n = std::min(s.size(), N);
        std::copy_n(s.data(), n, bytes_.begin());
        std::fill(bytes_.begin() + n, bytes_.end(), ' ');
    }

    std::string_view vista() const { return {bytes_.data(), N}; }
    std::string_view semBrancosFinais() const { return store::semBrancosFinais(vista()); }
    bool emBranco() const { return semBrancosFinais().empty(); }
    char operator[](std::size_t i) const { return bytes_[i]; }
    char* dados() { return bytes_.data(); }
    const char* dados() const { return bytes_.data(); }

    bool operator==(const Texto&) const = default;
    auto operator<=>(const Texto&) const = default;

  private:
    std::array<char, N> bytes_;
};

// 10^n for 0 <= n <= 18, the scales of the exact decimals.
constexpr std::int64_t potenciaDeDez(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Reads text as an exact decimal number scaled by 10^casas: an optional sign, one or more digits,
// and optionally "." followed by one or more digits; nothing else (no blanks). Places beyond
// `casas` are rounded half away from zero, or cut toward zero when `arredondar` is false. Returns
// false, leaving *unidades alone, when the text has another form or the value does not fit in
// 64 bits.
bool lerDecimal(std::string_view texto, int casas, std::int64_t* unidades, bool arredondar = true);

// DECIMAL(D,P): an exact decimal of at most D digits, P of them after the point, held as an
// integer count of 10^-P units. Values of the same scale mix freely whatever their D; D only
// fixes the stored width of a record field.
template <int D, int P>
class Decimal {
    static_assert(D > 0 && D <= 18 && P >= 0 && P <= D);

  public:
    static constexpr int digitos = D;
    static constexpr int casas = P;
    static constexpr std::int64_t escala = potenciaDeDez(P);

    constexpr Decimal() = default;
    template <int D2>
    constexpr Decimal(Decimal<D2, P> outro) : unidades_(outro.unidades()) {}  // NOLINT

    static constexpr Decimal deUnidades(std::int64_t u) {
        Decimal d;
        d.unidades_ = u;
        return d;
    }
    static constexpr Decimal deInteiro(std::int64_t i) { return deUnidades(i * escala); }

    constexpr std::int64_t unidades() const { return unidades_; }
    double paraDouble() const {
        return static_cast<double>(unidades_) / static_cast<double>(escala);
    }

    // The decimal with all its places and "." as the point: 40.000, -0.500, 12.
    std::string texto() const {
        const bool negativo = unidades_ < 0;
        const std::uint64_t absoluto = negativo ? 0 - static_cast<std::uint64_t>(unidades_)
                                                : static_cast<std::uint64_t>(unidades_);
        std::string inteiro = std::to_string(absoluto / static_cast<std::uint64_t>(escala));
        std::string r = negativo ? "-" + inteiro : inteiro;
        if constexpr (P > 0) {
            std::string fracao = std::to_string(absoluto % static_cast<std::uint64_t>(escala));
            r += '.';
            r.append(P - fracao.size(), '0');
            r += fracao;
        }
        return r;
    }

    template <int D2>
    constexpr Decimal& operator+=(Decimal<D2, P> o) {
        unidades_ += o.unidades();
        return *this;
    }
    template <int D2>
    constexpr Decimal& operator-=(Decimal<D2, P> o) {
        unidades_ -= o.unidades();
        return *this;
    }
    template <int D2>
    friend constexpr Decimal operator+(Decimal a, Decimal<D2, P> b) {
        return a += b;
    }
    template <int D2>
    friend constexpr Decimal operator-(Decimal a, Decimal<D2, P> b) {
        return a -= b;
    }
    template <int D2>
    constexpr bool operator==(Decimal<D2, P> o) const {
        return unidades_ == o.unidades();
    }
    template <int D2>
    constexpr std::strong_ordering operator<=>(Decimal<D2, P> o) const {
        return unidades_ <=> o.unidades();
    }

  private:
    std::int64_t unidades_ = 0;
};

// A date as a day number: consecutive days differ by 1, 1 January of year 1 is day 1, and 0 means
// "no date". Only years 1 to 9999 are dates.
struct Data {
    std::int32_t dia = 0;

    constexpr bool vazia() const { return dia == 0; }
    constexpr bool operator==(const Data&) const = default;
    constexpr auto operator<=>(const Data&) const = default;
};

struct DiaMesAno {
    int dia = 0;
    int mes = 0;
    int ano = 0;
};

bool dataValida(int dia, int mes, int ano);
int diasDoMes(int mes, int ano);  // REQUIRES: 1 <= mes <= 12
// The date of dia/mes/ano, or the empty date when that is no calendar date.
Data dataDe(int dia, int mes, int ano);
// Day, month and year of a date; all zero for the empty date.
DiaMesAno diaMesAno(Data d);
// The last day of the month of d. REQUIRES: d is not empty.
Data ultimoDiaDoMes(Data d);

}  // namespace store
