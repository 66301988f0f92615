// The quality conference: the fortnight records (type "2") that file C declares, set field by
// field beside the image's records recomputed from the loads of file A.
//
// Reads EXPC and EXPCC only, opened read-only, so it may run while nothing else writes them;
// keeps no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/Registros.h"

namespace consecana {

// One field of one fund: both values as exact decimals, counted in units of 10^-casas. `casas`
// is the number of places the field is kept with (the places of C's text layout, which are
// those the image rounds to), so two values are equal exactly when their units are.
struct CampoConferido {
    const char* nome;  // the field name of the records: "ATR"
    int casas;
    std::int64_t declarado;    // file C
    std::int64_t recalculado;  // the image
    std::int64_t diferenca() const { return declarado - recalculado; }
    bool igual() const { return declarado == recalculado; }
};

// A value in units of 10^-casas as text with "." as the point: (-1234, 2) gives "-12.34".
std::string textoDecimal(std::int64_t unidades, int casas);

// One field of one side alone, as CampoConferido counts it.
struct ValorCampo {
    const char* nome;
    int casas;
    std::int64_t unidades;
};

// CARFOR, CARANA, TONFOR, TONANA, BRIX, POL, PZA, FIBRA, PC, AR, ATR of `medias`, in this order, at
// the places each is kept with.
std::vector<ValorCampo> ValoresDe(const store::MediasQualidade& medias);

struct ConferenciaFundo {
    store::Long CODFUN = 0;
    bool emC = false;       // C has a fortnight record for the fund
    bool naImagem = false;  // the image has a record for the fund
    // CARFOR, CARANA, TONFOR, TONANA, BRIX, POL, PZA, FIBRA, PC, AR, ATR, in this order; empty
    // when the fund is on one side only.
    std::vector<CampoConferido> campos;
    // The payment effect of the ATR difference: (declared - recomputed ATR, kg per tonne) x the
    // tonnes supplied as weighed (the image's TONFOR), in grams of ATR, rounded half away from
    // zero. 0 when the fund is on one side only.
    std::int64_t efeitoAtrGramas = 0;

    bool dosDoisLados() const { return emC && naImagem; }
    // True when the fund is on one side only or some field differs.
    bool diverge() const;
};

struct Conferencia {
    // 0 when both files were read; otherwise the storage code of the failed operation, with its
    // text in `erro`, and `fundos` empty.
    int codigo = 0;
    std::string erro;
    // Every fund of either side. First the funds with a field difference, by the size of their
    // ATR payment effect (largest first), then those on one side only, then the matching ones;
    // ties by ascending code.
    std::vector<ConferenciaFundo> fundos;

    // True when some fortnight record differs or a fund is on one side only.
    bool temDiferenca() const;
};

// Confers the fortnight records of EXPC with EXPCC in the data folder `pasta`. Records of C of
// other types are not looked at; when C has several fortnight records for one fund the first in
// physical order counts, as the checks' keyed lookup finds it.
Conferencia ConfereQualidade(const std::filesystem::path& pasta);

// One load of file A as a day's averages take it.
struct CargaConferida {
    store::EXPA carga;
    // The Pol of the juice from the load's temperature, Brix and saccharimeter reading, with the
    // image's formula and rounding (2 places); 0 for a load not analysed (Brix 0).
    double polCaldo = 0;
};

// One day of one fund, for a look into a fortnight: C's day record (type "1") beside the day as
// computed from the fund's loads of that date with the image's formulas and roundings (the
// day's averages over its analysed loads). Shown only: days never decide the conference.
struct DiaConferido {
    store::Data DATA;
    bool emC = false;       // C has a day record for the date (the first one counts)
    bool temCarga = false;  // file A has loads of the fund on the date
    // As ConferenciaFundo::campos; empty when the day is on one side only.
    std::vector<CampoConferido> campos;
    // Each side alone, in the order of `campos`: C's day record (empty unless emC) and the day
    // computed from the loads (empty unless temCarga).
    std::vector<ValorCampo> declarados;
    std::vector<ValorCampo> calculados;
    // The loads of A that make the day, in the order of A; empty unless temCarga.
    std::vector<CargaConferida> cargas;
};

// The days of fund `codigo` from EXPA and EXPC in `pasta`, both read-only, in ascending date,
// each with its loads. Returns 0, or the storage code of the failed operation with its text in
// `*erro`.
int DetalhaDias(const std::filesystem::path& pasta, store::Long codigo,
                std::vector<DiaConferido>* dias, std::string* erro);

}  // namespace consecana
