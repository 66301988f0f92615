/*
 * Renders numbers, dates and Latin-1 texts as the strings a report shows, as an Apresentacao asks.
 * Numbers travel as scaled integers (a Numero is `unidades` with `escala` decimals), and a double
 * is first brought to that form by deReal, so both kinds share formataNumero. Grouping is done
 * once, with full stops for thousands, and other styles swap the separators afterwards. A format
 * that does not suit the kind of value gives an empty string.
 */
#include "reports/Formatos.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>
#include <utility>

#include "checks/Renderizacao.h"
#include "store/Codificacao.h"
#include "store/Tipos.h"

namespace reports {

namespace {

// Rounds half away from zero while dropping `digitos` decimal places. Works on the magnitude so
// that the most negative value needs no special case; the result always fits again.
std::int64_t semCasas(std::int64_t unidades, int digitos) {
    const bool negativo = unidades < 0;
    // Negating in unsigned arithmetic is defined even for the most negative value, whose magnitude
    // no int64 can hold.
    const std::uint64_t absoluto =
        negativo ? 0 - static_cast<std::uint64_t>(unidades) : static_cast<std::uint64_t>(unidades);
    const auto divisor = static_cast<std::uint64_t>(store::potenciaDeDez(digitos));
    std::uint64_t quociente = absoluto / divisor;
    // Dropping one place from -2155 leaves 215 with remainder 5; twice 5 reaches the divisor 10,
    // so the result is -216.
    if (2 * (absoluto % divisor) >= divisor) ++quociente;
    const auto r = static_cast<std::int64_t>(quociente);
    return negativo ? -r : r;
}

std::int64_t inteiro(Numero n) {
    return n.escala > 0 ? semCasas(n.unidades, n.escala) : n.unidades;
}

// The number at `casas` decimals, "." between thousands and "," before the decimals, as the
// error lines render it. Missing decimals are appended as zeros rather than multiplied in, so no
// value can overflow on its way to more places.
std::string agrupado(Numero n, int casas) {
    // Surplus decimals are rounded away before the text is made: 21535 at scale 3 shown with 2
    // places becomes 2154 at scale 2, so "21,54".
    if (n.escala > casas) n = {semCasas(n.unidades, n.escala - casas), casas};
    std::string texto = checks::decimalPonto(n.unidades, n.escala, 0);
    if (casas > n.escala) {
        // A whole number has no decimal comma yet: 5 at scale 0 with 3 places becomes "5,000",
        // while "123,4" only gains "00".
        if (n.escala == 0) texto += ',';
        texto.append(casas - n.escala, '0');
    }
    return texto;
}

// The other groupings are that one with its two separators exchanged.
std::string trocaSeparadores(std::string texto, char milhar, char decimal) {
    // One pass decides on each original character, so a full swap works: "1.234,56" becomes
    // "1,234.56". Two replacements in a row would turn both separators into the same one.
    for (char& c : texto) {
        if (c == '.')
            c = milhar;
        else if (c == ',')
            c = decimal;
    }
    return texto;
}

}  // namespace

int casasDe(const Apresentacao& apresentacao) {
    switch (apresentacao.formato) {
        case Formato::Decimal:
            return apresentacao.casas;
        case Formato::Toneladas:
            return 3;
        default:
            return 0;
    }
}

Apresentacao formatoDaMedia(std::string_view campo) {
    static constexpr std::pair<std::string_view, Apresentacao> medias[] = {
        {"CARFOR", formatos::cargas},
        {"CARANA", formatos::cargas},
        {"TONFOR", formatos::toneladas},
        {"TONANA", formatos::toneladas},
        {"BRIX", formatos::brix},
        {"POL", formatos::pol},
        {"PZA", formatos::pureza},
        {"FIBRA", formatos::fibra},
        {"PC", formatos::pc},
        {"AR", formatos::ar},
        {"ATR", formatos::atr}};
    // The name must match exactly, case included; a field not in the table, such as FDEP, gets a
    // default Apresentacao.
    for (const auto& [nome, formato] : medias)
        if (nome == campo) return formato;
    return {};
}

Numero deReal(double valor, int casas) {
    if (std::isnan(valor)) return {0, casas};
    constexpr std::int64_t maior = std::numeric_limits<std::int64_t>::max();
    // The negative limit is -maior, not the type's minimum, so both ends have the same magnitude.
    const Numero saturado{std::signbit(valor) ? -maior : maior, casas};
    if (std::isinf(valor)) return saturado;

    // Shortest fixed notation that reads back as the same double: the digits a person sees.
    char texto[400];
    // The longest fixed texts of a double, those of the tiniest values, stay under 330 characters,
    // so the buffer holds them all.
    const auto [fim, erro] =
        std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed);
    if (erro != std::errc{}) return saturado;
    Numero n{0, casas};
    // A text that lerDecimal refuses ends at the limit with the sign of `valor`, not as an error.
    if (!store::lerDecimal(std::string_view(texto, fim - texto), casas, &n.unidades))
        return saturado;
    return n;
}

std::string formataNumero(const Apresentacao& apresentacao, Numero numero) {
    // 123456 at scale 2 rounds to 1235 and gives "1 235" as Linha, "1,235" as Inteiro and "1.235"
    // as InteiroPontos.
    switch (apresentacao.formato) {
        case Formato::Codigo:
            return checks::zeros8(inteiro(numero));
        case Formato::Linha:
            return trocaSeparadores(agrupado(numero, 0), ' ', ',');
        case Formato::Inteiro:
            return trocaSeparadores(agrupado(numero, 0), ',', '.');
        case Formato::InteiroPontos:
            return agrupado(numero, 0);
        case Formato::Decimal:
            return trocaSeparadores(agrupado(numero, casasDe(apresentacao)), ',', '.');
        case Formato::Toneladas:
            return agrupado(numero, casasDe(apresentacao));
        default:
            return {};
    }
}

std::string formataReal(const Apresentacao& apresentacao, double valor) {
    // Converting at the very number of places the format shows leaves agrupado nothing to round or
    // pad.
    return formataNumero(apresentacao, deReal(valor, casasDe(apresentacao)));
}

std::string formataData(const Apresentacao& apresentacao, store::Data d) {
    // Tested before the date is split into parts, so an empty date prints as nothing in every
    // format.
    if (d.vazia()) return {};
    const store::DiaMesAno dma = store::diaMesAno(d);
    char texto[48];
    switch (apresentacao.formato) {
        case Formato::DataCurta:
            // 5 October 2021 gives "05/10/21" here and "5/10/2021" as DataLonga.
            std::snprintf(texto, sizeof texto, "%02d/%02d/%02d", dma.dia, dma.mes, dma.ano % 100);
            return texto;
        case Formato::DataLonga:
            std::snprintf(texto, sizeof texto, "%d/%d/%04d", dma.dia, dma.mes, dma.ano);
            return texto;
        case Formato::DataLongaZeros:
            return checks::data(d);
        default:
            return {};
    }
}

std::string formataTexto(const Apresentacao& apresentacao, std::string_view latin1) {
    switch (apresentacao.formato) {
        case Formato::Texto: {
            // Latin-1 has one byte per character, so the cut counts characters.
            if (apresentacao.largura > 0 && latin1.size() > std::size_t(apresentacao.largura))
                latin1 = latin1.substr(0, apresentacao.largura);
            // Trimming after the cut also drops blanks that the cut left at the end; conversion
            // comes last because a UTF-8 character may take several bytes.
            return store::latin1ParaUtf8(store::semBrancosFinais(latin1));
        }
        case Formato::MascaraCnpj: {
            constexpr std::string_view mascara = "99.999.999/9999-99";
            const std::string_view campo = store::semBrancosFinais(latin1.substr(0, 14));
            std::string texto;
            std::size_t i = 0;
            for (const char m : mascara) {
                // Stopping before the next mask character keeps a short field from ending in a
                // separator: "12345" gives "12.345", and a blank field gives nothing. The mask has
                // 14 nines, the most `campo` can hold.
                if (i == campo.size()) break;
                texto += m == '9' ? campo[i++] : m;
            }
            return store::latin1ParaUtf8(texto);
        }
        default:
            return {};
    }
}

}  // namespace reports
