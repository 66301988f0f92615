// A fortnight of text files that passes every check of the validation run, for the tests that
// drive whole runs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "import/ApoioImportacao.h"
#include "import/Layouts.h"

namespace apoio {

// The text files of the fortnight 1 to 15 October 2021 of mill "US" (file names beginning with
// `periodo`): `cargas` loads of 8 to 60 t spread over the days and over `fundos` type-1 suppliers
// with valid CPFs and CNPJs, one load in ten unanalysed, and in C each code's fortnight record
// with the tonnes of its loads. Approved by the checks; lines end with CR LF.
struct Quinzena {
    static constexpr const char* periodo = "US11021";
    static constexpr const char* ano = "2021";
    static constexpr const char* mes = "10";
    static constexpr const char* qz = "1";

    std::string a, b, c;

    std::string nomeA() const { return std::string(periodo) + "A.TXT"; }
    std::string nomeB() const { return std::string(periodo) + "B.TXT"; }
    std::string nomeC() const { return std::string(periodo) + "C.TXT"; }

    void escreve(const std::filesystem::path& pasta) const {
        escreveArquivo(pasta / nomeA(), a);
        escreveArquivo(pasta / nomeB(), b);
        escreveArquivo(pasta / nomeC(), c);
    }
};

// Tonnes with their three places, from kilograms: 25500 gives "25.500".
inline std::string toneladas(std::int64_t kg) {
    const std::string milesimos = std::to_string(1000 + kg % 1000);
    return std::to_string(kg / 1000) + "." + milesimos.substr(1);
}

inline Quinzena quinzenaAprovada(int cargas, int fundos) {
    using import::TXA;
    using import::TXB;
    using import::TXC;
    static const char* const documentos[] = {"11144477735", "11222333000181", "52998224725",
                                             "11444777000161", "39053344705"};
    static const char* const placas[] = {"ABC1234", "XYZ9876", "DEF5A67"};

    struct Soma {
        std::int64_t fornecido = 0, analisado = 0;
        int cargas = 0, analisadas = 0;
    };
    std::vector<Soma> somas(fundos);
    Quinzena q;
    q.a.reserve(static_cast<std::size_t>(cargas) * (TXA::tamanho + 2));
    for (int i = 0; i < cargas; ++i) {
        const int fundo = i % fundos;
        const int peso = 8000 + (i * 7919) % 52001;
        const bool analisada = i % 10 != 9;
        char data[9];
        std::snprintf(data, sizeof data, "%02d102021", 1 + i % 15);
        const std::string codigo = std::to_string(101 + fundo);
        const std::string certificado = std::to_string(1 + i);
        const std::string pesoLiquido = std::to_string(peso);
        const std::string clarificante(1, static_cast<char>('0' + i % 10));
        q.a += analisada ? linhaDe<TXA>({{TXA::CODFUN, codigo},
                                         {TXA::NCERT, certificado},
                                         {TXA::PLACA, placas[i % 3]},
                                         {TXA::DATAP1, data},
                                         {TXA::PESOLIQ, pesoLiquido},
                                         {TXA::BRIX, "21.53"},
                                         {TXA::LSAC, "85.20"},
                                         {TXA::TEMP, "28"},
                                         {TXA::PBU, "150.2"},
                                         {TXA::CLARIFICANTE, clarificante}})
                         : linhaDe<TXA>({{TXA::CODFUN, codigo},
                                         {TXA::NCERT, certificado},
                                         {TXA::PLACA, placas[i % 3]},
                                         {TXA::DATAP1, data},
                                         {TXA::PESOLIQ, pesoLiquido}});
        q.a += "\r\n";
        Soma& s = somas[fundo];
        s.fornecido += peso;
        ++s.cargas;
        if (analisada) {
            s.analisado += peso;
            ++s.analisadas;
        }
    }
    for (int f = 0; f < fundos; ++f) {
        const std::string codigo = std::to_string(101 + f);
        const std::string fornecedor = "FORNECEDOR " + codigo;
        const std::string fundo = "SITIO " + codigo;
        q.b += linhaDe<TXB>({{TXB::CODFUN, codigo},
                             {TXB::NOMEFOR, fornecedor},
                             {TXB::NOMEFUN, fundo},
                             {TXB::CPF_CNPJ, documentos[f % 5]},
                             {TXB::UF, "SP"},
                             {TXB::MUNICIPIO, "PIRACICABA"},
                             {TXB::TIPOFORNE, "1"},
                             {TXB::AFC, "S"},
                             {TXB::SINDICATO, "N"},
                             {TXB::MAIORATR, "N"}}) +
               "\r\n";
        const Soma& s = somas[f];
        q.c += linhaDe<TXC>({{TXC::CODFUN, codigo},
                             {TXC::TIPO, "2"},
                             {TXC::DATA, "15102021"},
                             {TXC::TONFOR, toneladas(s.fornecido)},
                             {TXC::TONANA, toneladas(s.analisado)},
                             {TXC::CARFOR, std::to_string(s.cargas)},
                             {TXC::CARANA, std::to_string(s.analisadas)}}) +
               "\r\n";
    }
    return q;
}

// Replaces field `campo` of line `linha` (1-based) of a text file of fixed-width CR LF lines.
template <class L>
void alteraCampo(std::string& arquivo, int linha, const import::CampoLayout& campo,
                 std::string_view texto) {
    const std::size_t inicio = static_cast<std::size_t>(linha - 1) * (L::tamanho + 2);
    arquivo.replace(inicio + campo.coluna - 1, campo.largura,
                    std::string(texto) + std::string(campo.largura - texto.size(), ' '));
}

}  // namespace apoio
