// The seven records of the data files: their fields in stored order, their keys, file names and
// structure versions. This is the one place where these layouts are written down.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <vector>

#include "store/Tipos.h"

namespace store {

using Long = std::int32_t;  // LONG: signed 32-bit
using Real = double;        // REAL: IEEE 754 double

// One field of record R: its name and where it lives in the record buffer.
template <class R, class T>
struct Campo {
    using Tipo = T;
    std::string_view nome;
    T R::*membro;
};

template <class R, class T>
constexpr Campo<R, T> campo(std::string_view nome, T R::*membro) {
    return {nome, membro};
}

// Stored width of each field type, in bytes, as the record lengths count them.
template <class T>
struct Largura;
template <>
struct Largura<Long> {
    static constexpr int valor = 4;
};
template <>
struct Largura<Real> {
    static constexpr int valor = 8;
};
template <>
struct Largura<Data> {
    static constexpr int valor = 4;
};
template <std::size_t N>
struct Largura<Texto<N>> {
    static constexpr int valor = static_cast<int>(N);
};
template <int D, int P>
struct Largura<Decimal<D, P>> {
    static constexpr int valor = D / 2 + 1;  // packed decimal: two digits per byte and the sign
};

template <class R>
constexpr int larguraDoRegistro() {
    return std::apply(
        [](auto... campos) { return (Largura<typename decltype(campos)::Tipo>::valor + ... + 0); },
        R::campos());
}

// A key: its name (without the record prefix), its components in order, and whether it is unique.
struct Chave {
    std::string_view nome;
    std::vector<std::string_view> componentes;
    bool unica = false;
};

struct Descritor {
    std::string_view prefixo;      // "EXPA"
    std::string_view nomeArquivo;  // "VXDAT90A", without extension
    int versao = 0;                // structure version
    int tamanho = 0;               // record length in bytes
    // A file whose structure version differs is migrated keeping its records when true (the
    // parameters); otherwise it holds only the last run and is re-created empty.
    bool preservaRegistros = false;
    // Replaced whole by each run, by a new file put in its place, and edited by no form: what a
    // run writes to it in place stays in its log, never folded into it, since the next run drops
    // both.
    bool substituidoInteiro = false;
};

// Parameters of the mill; the system uses the first record only.
struct PAR {
    Texto<2> CODUSI;
    Long CODMICT = 0;
    Long CODSINDAC = 0;
    Texto<30> NOMEUSINA;
    Texto<50> USI_EMPRESA;
    Texto<14> CGCUSINA;
    Texto<50> ENDERFAB;
    Texto<30> COMPLEMENTO;
    Texto<25> MUNICIPIO;
    Texto<2> UF;
    Texto<14> FONEFAB;
    Texto<50> EMAILFAB;
    Texto<14> FONEESC;
    Texto<50> EMAILESC;  // its first character "S" puts file D into the run

    static constexpr Descritor descritor{"PAR", "VXDAT900", 2, 339, true};
    static constexpr auto campos() {
        return std::make_tuple(
            campo("CODUSI", &PAR::CODUSI), campo("CODMICT", &PAR::CODMICT),
            campo("CODSINDAC", &PAR::CODSINDAC), campo("NOMEUSINA", &PAR::NOMEUSINA),
            campo("USI_EMPRESA", &PAR::USI_EMPRESA), campo("CGCUSINA", &PAR::CGCUSINA),
            campo("ENDERFAB", &PAR::ENDERFAB), campo("COMPLEMENTO", &PAR::COMPLEMENTO),
            campo("MUNICIPIO", &PAR::MUNICIPIO), campo("UF", &PAR::UF),
            campo("FONEFAB", &PAR::FONEFAB), campo("EMAILFAB", &PAR::EMAILFAB),
            campo("FONEESC", &PAR::FONEESC), campo("EMAILESC", &PAR::EMAILESC));
    }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c;
        return c;
    }
};

// File A: one record per weighed load.
struct EXPA {
    Long CODFUN = 0;
    Long NCERT = 0;
    Texto<7> PLACA;
    Data DATAP1;
    Long PESOLIQ = 0;  // kg
    Real BRIX = 0;
    Real LSAC = 0;
    Long TEMP = 0;
    Real PBU = 0;
    Texto<1> CLARIFICANTE;
    Long LINHA = 0;

    static constexpr int CP_NCERT = 0;
    static constexpr int CS_CODFOR_CODFUN_DATA = 1;
    static constexpr int CS_LINHA = 2;

    static constexpr Descritor descritor{"EXPA", "VXDAT90A", 3, 56, false, true};
    static constexpr auto campos() {
        return std::make_tuple(campo("CODFUN", &EXPA::CODFUN), campo("NCERT", &EXPA::NCERT),
                               campo("PLACA", &EXPA::PLACA), campo("DATAP1", &EXPA::DATAP1),
                               campo("PESOLIQ", &EXPA::PESOLIQ), campo("BRIX", &EXPA::BRIX),
                               campo("LSAC", &EXPA::LSAC), campo("TEMP", &EXPA::TEMP),
                               campo("PBU", &EXPA::PBU), campo("CLARIFICANTE", &EXPA::CLARIFICANTE),
                               campo("LINHA", &EXPA::LINHA));
    }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c = {{"CP_NCERT", {"NCERT"}, true},
                                             {"CS_CODFOR_CODFUN_DATA", {"CODFUN", "DATAP1"}},
                                             {"CS_LINHA", {"LINHA"}}};
        return c;
    }
};

// File B: one record per supplier/fund code.
struct EXPB {
    Long CODFUN = 0;
    Texto<30> NOMEFOR;
    Texto<30> NOMEFUN;
    Texto<14> CPF_CNPJ;
    Texto<2> UF;
    Texto<25> MUNICIPIO;
    Texto<1> TIPOFORNE;
    Texto<1> AFC;
    Texto<1> SINDICATO;
    Texto<1> MAIORATR;
    Long LINHA = 0;

    static constexpr int CP_CODFOR_CODFUN = 0;
    static constexpr int CE_FORNEC = 1;
    static constexpr int CS_LINHA = 2;

    static constexpr Descritor descritor{"EXPB", "VXDAT90B", 4, 113, false, true};
    static constexpr auto campos() {
        return std::make_tuple(campo("CODFUN", &EXPB::CODFUN), campo("NOMEFOR", &EXPB::NOMEFOR),
                               campo("NOMEFUN", &EXPB::NOMEFUN), campo("CPF_CNPJ", &EXPB::CPF_CNPJ),
                               campo("UF", &EXPB::UF), campo("MUNICIPIO", &EXPB::MUNICIPIO),
                               campo("TIPOFORNE", &EXPB::TIPOFORNE), campo("AFC", &EXPB::AFC),
                               campo("SINDICATO", &EXPB::SINDICATO),
                               campo("MAIORATR", &EXPB::MAIORATR), campo("LINHA", &EXPB::LINHA));
    }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c = {{"CP_CODFOR_CODFUN", {"CODFUN"}, true},
                                             {"CE_FORNEC", {"NOMEFOR", "CPF_CNPJ"}},
                                             {"CS_LINHA", {"LINHA"}}};
        return c;
    }
};

// Quality averages of a code, type and date: the fields file C and its recomputed image share.
struct MediasQualidade {
    Long CODFUN = 0;
    Texto<1> TIPO;  // "1" day, "2" fortnight, "3" harvest
    Data DATA;
    Decimal<15, 3> TONFOR;
    Decimal<15, 3> TONANA;
    Long CARFOR = 0;
    Long CARANA = 0;
    Real BRIX = 0;
    Real POL = 0;
    Real PZA = 0;
    Real FIBRA = 0;
    Real PC = 0;
    Real AR = 0;
    Real FDEP = 0;
    Real ATR = 0;

    template <class R>
    static constexpr auto camposMedias() {
        return std::make_tuple(
            campo<R, Long>("CODFUN", &R::CODFUN), campo<R, Texto<1>>("TIPO", &R::TIPO),
            campo<R, Data>("DATA", &R::DATA), campo<R, Decimal<15, 3>>("TONFOR", &R::TONFOR),
            campo<R, Decimal<15, 3>>("TONANA", &R::TONANA), campo<R, Long>("CARFOR", &R::CARFOR),
            campo<R, Long>("CARANA", &R::CARANA), campo<R, Real>("BRIX", &R::BRIX),
            campo<R, Real>("POL", &R::POL), campo<R, Real>("PZA", &R::PZA),
            campo<R, Real>("FIBRA", &R::FIBRA), campo<R, Real>("PC", &R::PC),
            campo<R, Real>("AR", &R::AR), campo<R, Real>("FDEP", &R::FDEP),
            campo<R, Real>("ATR", &R::ATR));
    }
};

// File C: one record per line of C.TXT (no unique key).
struct EXPC : MediasQualidade {
    Long LINHA = 0;

    static constexpr int CP_CODFOR_CODFUN_TIPO_DATA = 0;
    static constexpr int CS_FOR_FUN = 1;
    static constexpr int CS_LINHA = 2;

    static constexpr Descritor descritor{"EXPC", "VXDAT90C", 3, 101, false, true};
    static constexpr auto campos() {
        return std::tuple_cat(camposMedias<EXPC>(),
                              std::make_tuple(campo<EXPC, Long>("LINHA", &EXPC::LINHA)));
    }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c = {
            {"CP_CODFOR_CODFUN_TIPO_DATA", {"CODFUN", "TIPO", "DATA"}},
            {"CS_FOR_FUN", {"CODFUN"}},
            {"CS_LINHA", {"LINHA"}}};
        return c;
    }
};

// The image of file C, recomputed from the loads of file A: one record per code.
struct EXPCC : MediasQualidade {
    static constexpr int CP_CODFOR_CODFUN_TIPO_DATA = 0;

    static constexpr Descritor descritor{"EXPCC", "VXDAT9CC", 3, 97};
    static constexpr auto campos() { return camposMedias<EXPCC>(); }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c = {
            {"CP_CODFOR_CODFUN_TIPO_DATA", {"CODFUN", "TIPO", "DATA"}, true}};
        return c;
    }
};

// File D: financial totals per code (never filled by a run).
struct EXPD {
    Long CODFUN = 0;
    Decimal<7, 4> VALREFATR;
    Decimal<15, 3> TONATRMES;
    Decimal<11, 3> TONATRSAF;
    Decimal<13, 2> VALPGMES;
    Decimal<13, 2> VALPGSAF;
    Decimal<7, 2> RECMESPIS, RECSAFPIS, RECMESCOFINS, RECSAFCOFINS, RECMESICMS, RECSAFICMS,
        RECMESSEG, RECSAFSEG, RECMESTAXA1, RECSAFTAXA1;
    Texto<1> TIPOPAGTO;
    Decimal<7, 2> ART36MES, ART36SAFRA, ART64MES, ART64SAFRA, ASSISTECMES, ASSISTECSAFRA, AFCMES,
        AFCSAFRA, ASPLAMEDMES, ASPLAMEDSAFRA, SINDICATOMES, SINDICATOSAFRA;
    Long LINHA = 0;

    static constexpr int CP_CODFOR_CODFUN = 0;
    static constexpr int CS_LINHA = 1;

    static constexpr Descritor descritor{"EXPD", "VXDAT90D", 3, 129, false, true};
    static constexpr auto campos() {
        using R = EXPD;
        return std::make_tuple(
            campo("CODFUN", &R::CODFUN), campo("VALREFATR", &R::VALREFATR),
            campo("TONATRMES", &R::TONATRMES), campo("TONATRSAF", &R::TONATRSAF),
            campo("VALPGMES", &R::VALPGMES), campo("VALPGSAF", &R::VALPGSAF),
            campo("RECMESPIS", &R::RECMESPIS), campo("RECSAFPIS", &R::RECSAFPIS),
            campo("RECMESCOFINS", &R::RECMESCOFINS), campo("RECSAFCOFINS", &R::RECSAFCOFINS),
            campo("RECMESICMS", &R::RECMESICMS), campo("RECSAFICMS", &R::RECSAFICMS),
            campo("RECMESSEG", &R::RECMESSEG), campo("RECSAFSEG", &R::RECSAFSEG),
            campo("RECMESTAXA1", &R::RECMESTAXA1), campo("RECSAFTAXA1", &R::RECSAFTAXA1),
            campo("TIPOPAGTO", &R::TIPOPAGTO), campo("ART36MES", &R::ART36MES),
            campo("ART36SAFRA", &R::ART36SAFRA), campo("ART64MES", &R::ART64MES),
            campo("ART64SAFRA", &R::ART64SAFRA), campo("ASSISTECMES", &R::ASSISTECMES),
            campo("ASSISTECSAFRA", &R::ASSISTECSAFRA), campo("AFCMES", &R::AFCMES),
            campo("AFCSAFRA", &R::AFCSAFRA), campo("ASPLAMEDMES", &R::ASPLAMEDMES),
            campo("ASPLAMEDSAFRA", &R::ASPLAMEDSAFRA), campo("SINDICATOMES", &R::SINDICATOMES),
            campo("SINDICATOSAFRA", &R::SINDICATOSAFRA), campo("LINHA", &R::LINHA));
    }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c = {{"CP_CODFOR_CODFUN", {"CODFUN"}, true},
                                             {"CS_LINHA", {"LINHA"}}};
        return c;
    }
};

// The error list of the last validation: numbered text lines.
struct ERR {
    Long NUMERO = 0;
    Long LINHA = 0;
    Texto<100> TIPODEERRO;

    static constexpr int CP_NUMERO = 0;  // "Numero sequencial do Erro"

    static constexpr Descritor descritor{"ERR", "VXDATERR", 2, 108, false, true};
    static constexpr auto campos() {
        return std::make_tuple(campo("NUMERO", &ERR::NUMERO), campo("LINHA", &ERR::LINHA),
                               campo("TIPODEERRO", &ERR::TIPODEERRO));
    }
    static const std::vector<Chave>& chaves() {
        static const std::vector<Chave> c = {{"CP_NUMERO", {"NUMERO"}, true}};
        return c;
    }
};

// The seven data files in the order they are registered at start-up.
inline constexpr std::array<const Descritor*, 7> arquivosRegistrados = {
    &PAR::descritor,  &EXPA::descritor,  &EXPB::descritor, &EXPC::descritor,
    &EXPD::descritor, &EXPCC::descritor, &ERR::descritor};

static_assert(larguraDoRegistro<PAR>() == PAR::descritor.tamanho);
static_assert(larguraDoRegistro<EXPA>() == EXPA::descritor.tamanho);
static_assert(larguraDoRegistro<EXPB>() == EXPB::descritor.tamanho);
static_assert(larguraDoRegistro<EXPC>() == EXPC::descritor.tamanho);
static_assert(larguraDoRegistro<EXPD>() == EXPD::descritor.tamanho);
static_assert(larguraDoRegistro<ERR>() == ERR::descritor.tamanho);
static_assert(larguraDoRegistro<EXPCC>() == EXPCC::descritor.tamanho);

}  // namespace store
