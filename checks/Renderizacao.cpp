/*
 * Turns integers, fixed-point amounts and dates into the text of error lines. Numbers are first
 * split into sign and unsigned magnitude, then take one of two paths: zero filling, or grouping
 * with optional decimals. Both share one left-padding helper, which never shortens a text.
 */
#include "checks/Renderizacao.h"

#include <cstdio>
#include <utility>

namespace checks {

namespace {

struct Partes {
    bool negativo;
    std::uint64_t absoluto;
};

// The magnitude of the most negative value does not fit in int64, hence the unsigned one.
Partes separa(std::int64_t valor) {
    const bool negativo = valor < 0;
    // Converting before subtracting keeps the negation in unsigned arithmetic, where it wraps by
    // definition; negating the most negative int64 directly would overflow.
    return {negativo,
            negativo ? 0 - static_cast<std::uint64_t>(valor) : static_cast<std::uint64_t>(valor)};
}

std::string alinhaDireita(std::string texto, int largura, char enchimento) {
    // Also keeps the unsigned subtraction below from wrapping when the text is already wider.
    if (static_cast<int>(texto.size()) < largura)
        texto.insert(0, largura - texto.size(), enchimento);
    return texto;
}

std::string comZeros(std::int64_t valor, int largura) {
    const Partes p = separa(valor);
    // The sign uses one place of the width: -12 in 5 pads "12" to "0012", then gains "-".
    const std::string digitos =
        alinhaDireita(std::to_string(p.absoluto), p.negativo ? largura - 1 : largura, '0');
    return p.negativo ? "-" + digitos : digitos;
}

// Every grouped rendering goes through here: thousands separated by `milhar`, then `casas`
// decimals after a ",".
std::string agrupado(std::int64_t unidades, int casas, char milhar, int largura) {
    const Partes p = separa(unidades);
    std::uint64_t escala = 1;
    for (int i = 0; i < casas; ++i)
        escala *= 10;

    const std::string inteiro = std::to_string(p.absoluto / escala);
    // Taken from the whole value, so -500 units with 3 places keep their sign: "-0,500".
    std::string texto = p.negativo ? "-" : "";
    for (std::size_t i = 0; i < inteiro.size(); ++i) {
        // A separator goes where a multiple of three digits remains: "1234" gets it before the
        // "2".
        if (i > 0 && (inteiro.size() - i) % 3 == 0) texto += milhar;
        texto += inteiro[i];
    }
    // The remainder loses its leading zeros: 1005 units with 3 places leave 5, padded to "005".
    if (casas > 0) texto += ',' + alinhaDireita(std::to_string(p.absoluto % escala), casas, '0');
    return alinhaDireita(std::move(texto), largura, ' ');
}

}  // namespace

std::string zeros5(std::int64_t valor) {
    return comZeros(valor, 5);
}
std::string zeros8(std::int64_t valor) {
    return comZeros(valor, 8);
}

std::string inteiroVirgula6(std::int64_t valor) {
    return agrupado(valor, 0, ',', 6);
}

std::string inteiroPonto(std::int64_t valor, int largura) {
    return agrupado(valor, 0, '.', largura);
}

std::string decimalPonto(std::int64_t unidades, int casas, int largura) {
    return agrupado(unidades, casas, '.', largura);
}

std::string decimal10(store::Decimal<18, 3> valor) {
    return decimalPonto(valor.unidades(), 3, 10);
}
std::string decimal12(store::Decimal<18, 3> valor) {
    return decimalPonto(valor.unidades(), 3, 12);
}
std::string decimal6Uma(store::Decimal<18, 1> valor) {
    return decimalPonto(valor.unidades(), 1, 6);
}

std::string data(store::Data d) {
    const store::DiaMesAno dma = store::diaMesAno(d);
    // Ten characters and the terminator fit; snprintf would cut anything longer than the buffer.
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", dma.dia, dma.mes, dma.ano);
    return texto;
}

}  // namespace checks
