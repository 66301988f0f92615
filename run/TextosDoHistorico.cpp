/*
 * Turns a run's outcome, period and times into text, and reads the first two back. The reverse
 * lookup of an outcome compares against the function that produces the stored codes, so the two
 * directions share one set of strings; the displayed wording is separate. Both time texts go
 * through one formatter, given a time zone and a pattern.
 */
#include "run/TextosDoHistorico.h"

#include <cstdio>
#include <ctime>

namespace run {

namespace {

// Searched by desfechoDoCodigo: an outcome added to the enumeration but not here would be read
// back as Interrompida.
constexpr Desfecho desfechos[] = {Desfecho::EmAndamento, Desfecho::Aprovada,
                                  Desfecho::ComAchados,  Desfecho::NaoAprovada,
                                  Desfecho::Recusada,    Desfecho::Interrompida};

std::string textoDoTempo(std::int64_t segundos, bool utc, const char* formato) {
    const auto t = static_cast<std::time_t>(segundos);
    std::tm tm{};
    if (utc) {
        gmtime_r(&t, &tm);
    } else {
        localtime_r(&t, &tm);
    }
    // The two patterns in use give 19 and 20 characters for a four-digit year, so the text and its
    // terminator fit.
    char b[32];
    std::strftime(b, sizeof b, formato, &tm);
    return b;
}

}  // namespace

const char* codigoDoDesfecho(Desfecho d) {
    switch (d) {
        case Desfecho::EmAndamento:
            return "em_andamento";
        case Desfecho::Aprovada:
            return "aprovada";
        case Desfecho::ComAchados:
            return "com_achados";
        case Desfecho::NaoAprovada:
            return "nao_aprovada";
        case Desfecho::Recusada:
            return "recusada";
        case Desfecho::Interrompida:
            // Leaving the switch here lets a value outside the enumeration end with the same code.
            break;
    }
    return "interrompida";
}

Desfecho desfechoDoCodigo(std::string_view codigo) {
    for (Desfecho d : desfechos)
        if (codigo == codigoDoDesfecho(d)) return d;
    return Desfecho::Interrompida;
}

std::string textoDoDesfecho(Desfecho d, std::string_view passo) {
    switch (d) {
        case Desfecho::EmAndamento:
            return "Em andamento";
        case Desfecho::Aprovada:
            return "Aprovada";
        case Desfecho::ComAchados:
            return "Com achados";
        case Desfecho::NaoAprovada:
            return "Não aprovada";
        case Desfecho::Recusada:
            return passo.empty() ? "Recusada" : "Recusada: " + std::string(passo);
        case Desfecho::Interrompida:
            break;
    }
    return "Interrompida";
}

std::string textoDoPeriodo(int ano, int mes, int qz) {
    char b[32];
    std::snprintf(b, sizeof b, "%04d-%02d-%d", ano, mes, qz);
    return b;
}

std::optional<Periodo> lePeriodo(std::string_view texto) {
    auto digitos = [&](std::size_t inicio, std::size_t n) {
        int v = 0;
        for (std::size_t i = inicio; i < inicio + n; ++i) {
            if (texto[i] < '0' || texto[i] > '9') return -1;
            v = v * 10 + (texto[i] - '0');
        }
        return v;
    };
    // Checked first because digitos indexes without testing bounds. "2021-10-1" has 9 characters
    // and splits into 2021, 10 and 1.
    if (texto.size() != 9 || texto[4] != '-' || texto[7] != '-') return std::nullopt;
    const Periodo p{digitos(0, 4), digitos(5, 2), digitos(8, 1)};
    // A non-digit made its field -1, which these ranges refuse along with year 0 and month 13.
    if (p.ANO < 1 || p.MES < 1 || p.MES > 12 || (p.QZ != 1 && p.QZ != 2)) return std::nullopt;
    return p;
}

std::string textoDataHora(std::int64_t segundos) {
    return textoDoTempo(segundos, false, "%d/%m/%Y %H:%M:%S");
}

std::string textoIso8601(std::int64_t segundos) {
    return textoDoTempo(segundos, true, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace run
