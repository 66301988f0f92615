/*
 * Reads decimal text into scaled integers and converts dates to day numbers and back. dataDe
 * checks the parts before diasCivis counts the days, diaMesAno undoes that count, and
 * ultimoDiaDoMes goes through both. The count uses years that start on 1 March, which puts the
 * leap day at the end of a year, where it shifts no other month.
 */
#include "store/Tipos.h"

#include <limits>

namespace store {

bool lerDecimal(std::string_view texto, int casas, std::int64_t* unidades, bool arredondar) {
    std::size_t i = 0;
    bool negativo = false;
    if (i < texto.size() && (texto[i] == '+' || texto[i] == '-')) negativo = texto[i++] == '-';

    // Up to this bound another digit fits, and the largest result, 9223372036854775719, still
    // leaves room for the rounding's ++valor.
    constexpr std::int64_t limite = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    std::int64_t valor = 0;
    const std::size_t inicioInteiro = i;
    while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') {
        if (valor > limite) return false;
        valor = valor * 10 + (texto[i++] - '0');
    }
    if (i == inicioInteiro) return false;

    int lidas = 0;
    bool arredondaParaCima = false;
    if (i < texto.size() && texto[i] == '.') {
        ++i;
        const std::size_t inicioFracao = i;
        while (i < texto.size() && texto[i] >= '0' && texto[i] <= '9') {
            if (lidas < casas) {
                if (valor > limite) return false;
                valor = valor * 10 + (texto[i] - '0');
                ++lidas;
            } else if (lidas == casas) {
                // Only the first digit past `casas` decides. With two places, "1.005" gives 101
                // and "1.0049" gives 100.
                arredondaParaCima = arredondar && texto[i] >= '5';
                ++lidas;  // later digits cannot change a half-away rounding decided here
            }
            ++i;
        }
        if (i == inicioFracao) return false;
    }
    if (i != texto.size()) return false;

    // Fills the missing places with zeros: "12.5" with three places goes from 125 to 12500.
    for (; lidas < casas; ++lidas) {
        if (valor > limite) return false;
        valor *= 10;
    }
    // Rounding comes before the sign, so "-0.5" with no places gives -1, away from zero.
    if (arredondaParaCima) ++valor;
    *unidades = negativo ? -valor : valor;
    return true;
}

namespace {

// Days from 1 January of year 1, counted so that that day is 1 (proleptic Gregorian calendar).
std::int32_t diasCivis(int ano, int mes, int dia) {
    const int a = ano - (mes <= 2 ? 1 : 0);
    const int era = a / 400;
    const int anoDaEra = a - era * 400;
    const int mesDesdeMarco = mes > 2 ? mes - 3 : mes + 9;
    // March to July have 153 days, a pattern that repeats every five months: 1 April gives (153 +
    // 2) / 5 = 31 days after 1 March.
    const int diaDoAno = (153 * mesDesdeMarco + 2) / 5 + dia - 1;
    const int diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
    // 306 days run from 1 March of year 0 to 1 January of year 1, which is day 1.
    return era * 146097 + diaDaEra - 306 + 1;
}

bool bissexto(int ano) {
    return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
}

}  // namespace

int diasDoMes(int mes, int ano) {
    static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && bissexto(ano) ? 29 : dias[mes - 1];
}

bool dataValida(int dia, int mes, int ano) {
    // The month is tested before diasDoMes uses it as an index.
    return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 &&
           dia <= diasDoMes(mes, ano);
}

Data dataDe(int dia, int mes, int ano) {
    if (!dataValida(dia, mes, ano)) return {};
    return {diasCivis(ano, mes, dia)};
}

DiaMesAno diaMesAno(Data d) {
    if (d.vazia()) return {};
    const int z = d.dia - 1 + 306;  // days since 1 March of year 0
    const int era = z / 146097;
    const int diaDaEra = z - era * 146097;
    // Takes the leap days out before dividing by 365: day 1460, the 29 February that ends the
    // fourth year, gives 1459 / 365 = 3, not 4.
    const int anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
    const int diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
    // Inverts the month formula of diasCivis: day 306 gives 1532 / 153 = 10, which is January.
    const int mesDesdeMarco = (5 * diaDoAno + 2) / 153;
    const int dia = diaDoAno - (153 * mesDesdeMarco + 2) / 5 + 1;
    const int mes = mesDesdeMarco < 10 ? mesDesdeMarco + 3 : mesDesdeMarco - 9;
    const int ano = anoDaEra + era * 400 + (mes <= 2 ? 1 : 0);
    return {dia, mes, ano};
}

Data ultimoDiaDoMes(Data d) {
    const DiaMesAno dma = diaMesAno(d);
    return dataDe(diasDoMes(dma.mes, dma.ano), dma.mes, dma.ano);
}

}  // namespace store
