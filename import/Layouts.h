// The fixed-width layouts of the four export text files, each written down here once as a table
// of its fields (first column, width, name), and the cut of a line into those fields.
//
// Columns are 1-based character positions; every field is text until an import converts it
// (Conversoes.h). A line shorter than its layout leaves the fields beyond its end blank; the bytes
// of a longer line beyond the layout are not part of any field.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace import {

struct CampoLayout {
    std::size_t coluna;  // first column, 1-based
    std::size_t largura;
    std::string_view nome;
};

// True when the fields follow one another from column 1 without gap or overlap and end exactly at
// the line length.
template <std::size_t N>
constexpr bool cobreALinha(const std::array<CampoLayout, N>& campos, std::size_t tamanho) {
    std::size_t proxima = 1;
    for (const CampoLayout& c : campos) {
        if (c.coluna != proxima || c.largura == 0) return false;
        proxima += c.largura;
    }
    return proxima == tamanho + 1;
}

// File A.TXT: one line per weighed load.
struct TXA {
    static constexpr std::size_t tamanho = 54;
    // clang-format off
    //                           field   {first column, width, name}
    static constexpr CampoLayout CODFUN      {   1,  8, "CODFUN"};
    static constexpr CampoLayout NCERT       {   9,  8, "NCERT"};
    static constexpr CampoLayout PLACA       {  17,  7, "PLACA"};
    static constexpr CampoLayout DATAP1      {  24,  8, "DATAP1"};
    static constexpr CampoLayout PESOLIQ     {  32,  5, "PESOLIQ"};
    static constexpr CampoLayout BRIX        {  37,  5, "BRIX"};
    static constexpr CampoLayout LSAC        {  42,  5, "LSAC"};
    static constexpr CampoLayout TEMP        {  47,  2, "TEMP"};
    static constexpr CampoLayout PBU         {  49,  5, "PBU"};
    static constexpr CampoLayout CLARIFICANTE{  54,  1, "CLARIFICANTE"};
    // clang-format on

    static constexpr std::array campos{CODFUN, NCERT, PLACA, DATAP1, PESOLIQ,
                                       BRIX,   LSAC,  TEMP,  PBU,    CLARIFICANTE};
};

// File B.TXT: one line per supplier/fund code.
struct TXB {
    static constexpr std::size_t tamanho = 113;
    // clang-format off
    //                           field   {first column, width, name}
    static constexpr CampoLayout CODFUN   {   1,  8, "CODFUN"};
    static constexpr CampoLayout NOMEFOR  {   9, 30, "NOMEFOR"};
    static constexpr CampoLayout NOMEFUN  {  39, 30, "NOMEFUN"};
    static constexpr CampoLayout CPF_CNPJ {  69, 14, "CPF_CNPJ"};
    static constexpr CampoLayout UF       {  83,  2, "UF"};
    static constexpr CampoLayout MUNICIPIO{  85, 25, "MUNICIPIO"};
    static constexpr CampoLayout TIPOFORNE{ 110,  1, "TIPOFORNE"};
    static constexpr CampoLayout AFC      { 111,  1, "AFC"};
    static constexpr CampoLayout SINDICATO{ 112,  1, "SINDICATO"};
    static constexpr CampoLayout MAIORATR { 113,  1, "MAIORATR"};
    // clang-format on

    static constexpr std::array campos{CODFUN,    NOMEFOR,   NOMEFUN, CPF_CNPJ,  UF,
                                       MUNICIPIO, TIPOFORNE, AFC,     SINDICATO, MAIORATR};
};

// File C.TXT: quality averages per code, record type and date.
struct TXC {
    static constexpr std::size_t tamanho = 97;
    // clang-format off
    //                           field   {first column, width, name}
    static constexpr CampoLayout CODFUN{   1,  8, "CODFUN"};
    static constexpr CampoLayout TIPO  {   9,  1, "TIPO"};  // "1" day, "2" month, "3" harvest
    static constexpr CampoLayout DATA  {  10,  8, "DATA"};
    static constexpr CampoLayout TONFOR{  18, 11, "TONFOR"};
    static constexpr CampoLayout TONANA{  29, 11, "TONANA"};
    static constexpr CampoLayout CARFOR{  40,  5, "CARFOR"};
    static constexpr CampoLayout CARANA{  45,  5, "CARANA"};
    static constexpr CampoLayout BRIX  {  50,  5, "BRIX"};
    static constexpr CampoLayout POL   {  55,  5, "POL"};
    static constexpr CampoLayout PZA   {  60,  5, "PZA"};
    static constexpr CampoLayout FIBRA {  65,  5, "FIBRA"};
    static constexpr CampoLayout PC    {  70,  7, "PC"};
    static constexpr CampoLayout AR    {  77,  7, "AR"};
    static constexpr CampoLayout FDEP  {  84,  6, "FDEP"};
    static constexpr CampoLayout ATR   {  90,  8, "ATR"};
    // clang-format on

    static constexpr std::array campos{CODFUN, TIPO, DATA,  TONFOR, TONANA, CARFOR, CARANA, BRIX,
                                       POL,    PZA,  FIBRA, PC,     AR,     FDEP,   ATR};
};

// File D.TXT: financial totals per code. Never read by the system (the run only copies and packs
// the file); kept so that the format set is complete. MES fields hold the month's value, SAFRA and
// SAF fields the harvest's to date.
struct TXD {
    static constexpr std::size_t tamanho = 280;

    // clang-format off
    static constexpr std::array<CampoLayout, 29> campos{{
        // {first column, width, name}
        {   1,  8, "CODFUN"},
        {   9,  7, "VALREFATR"},
        {  16, 10, "TONATRFORMES"},
        {  26, 10, "TONATRFORSAF"},
        {  36, 12, "VALORPAGOMES"},
        {  48, 12, "VALORPAGOSAF"},
        {  60, 10, "PISMES"},
        {  70, 10, "PISSAFRA"},
        {  80, 10, "COFINSMES"},
        {  90, 10, "COFINSSAFRA"},
        { 100, 10, "ICMSMES"},
        { 110, 10, "ICMSSAFRA"},
        { 120, 10, "SEGURIDADEMES"},
        { 130, 10, "SEGURIDADESAFRA"},
        { 140, 10, "ART36MES"},
        { 150, 10, "ART36SAFRA"},
        { 160, 10, "ART64MES"},
        { 170, 10, "ART64SAFRA"},
        { 180, 10, "ASSISTECMES"},
        { 190, 10, "ASSISTECSAFRA"},
        { 200, 10, "AFCMES"},
        { 210, 10, "AFCSAFRA"},
        { 220, 10, "ASPLAMEDMES"},
        { 230, 10, "ASPLAMEDSAFRA"},
        { 240, 10, "SINDICATOMES"},
        { 250, 10, "SINDICATOSAFRA"},
        { 260, 10, "TAXA1MES"},
        { 270, 10, "TAXA1SAFRA"},
        { 280,  1, "TIPODEPAGAMENTO"},
    }};
    // clang-format on
};

static_assert(cobreALinha(TXA::campos, TXA::tamanho));
static_assert(cobreALinha(TXB::campos, TXB::tamanho));
static_assert(cobreALinha(TXC::campos, TXC::tamanho));
static_assert(cobreALinha(TXD::campos, TXD::tamanho));

// One line of layout L, blank-filled to the layout's length, so that every field has its full
// width. Holds a copy: the line it was made from need not outlive it.
template <class L>
class Linha {
  public:
    explicit Linha(std::string_view linha) {
        const std::size_t n = std::min(linha.size(), L::tamanho);
        std::copy_n(linha.data(), n, bytes_.begin());
        std::fill(bytes_.begin() + n, bytes_.end(), ' ');
    }

    // The characters of field `c` as they stand. REQUIRES: `c` is a field of L.
    std::string_view campo(const CampoLayout& c) const {
        return {bytes_.data() + c.coluna - 1, c.largura};
    }

  private:
    std::array<char, L::tamanho> bytes_;
};

}  // namespace import
