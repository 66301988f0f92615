// The sums the image of file C makes of a day's or a code's loads, shared by everything that must
// recompute an average exactly as the image does.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "consecana/Formulas.h"
#include "store/Registros.h"

namespace consecana {

// The Pol of the juice of one load, as the quality sums take it; 0 when the load is not analysed.
inline double PolCaldoDe(const store::EXPA& carga) {
    return CalculaPolCaldo(carga.TEMP, carga.BRIX, carga.LSAC);
}

// The sums of one day or of one code. A load's weight is 32-bit, but the weights are added in
// 64 bits so that no number of loads can overflow a total.
struct Acumuladores {
    double Brix = 0;  // weighted sums, then averages
    double Pol = 0;
    double Pbu = 0;
    std::int64_t Peso = 0;           // kg of all loads
    std::int64_t PesoAnalisado = 0;  // kg of the analysed loads
    std::int32_t Cargas = 0;
    std::int32_t CargasAnalisadas = 0;

    // Adds one load; only an analysed one (Brix above 0) adds to the quality sums.
    void AcumulaCarga(const store::EXPA& carga) {
        const double peso = carga.PESOLIQ;
        if (carga.BRIX > 0) {
            Brix += carga.BRIX * peso;
            Pol += PolCaldoDe(carga) * peso;
            Pbu += carga.PBU * peso;
            PesoAnalisado += carga.PESOLIQ;
            ++CargasAnalisadas;
        }
        Peso += carga.PESOLIQ;
        ++Cargas;
    }

    // Turns the weighted sums into averages over `peso` kg.
    void calculaMedias(double peso) {
        Brix = arredonda(Brix / peso, 2);
        Pol = arredonda(Pol / peso, 2);
        Pbu = arredonda(Pbu / peso, 1);
    }
};

// The loads of a period summed per code and day as they come, in the order of adding: what the
// image needs of EXPA, gathered by the import of A while it reads the lines so that the image does
// not read the loads back. Memory grows with the codes and days, not with the loads.
class SomasPorDia {
  public:
    struct Dia {
        store::Long CODFUN = 0;
        store::Data DATA;
        Acumuladores somas;
    };

    void acumula(const store::EXPA& carga) {
        const std::uint64_t chave =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(carga.CODFUN)) << 32 |
            static_cast<std::uint32_t>(carga.DATAP1.dia);
        const auto [it, novo] = indice_.try_emplace(chave, dias_.size());
        if (novo) dias_.push_back({carga.CODFUN, carga.DATAP1, {}});
        dias_[it->second].somas.AcumulaCarga(carga);
        ++cargas_;
    }
    bool vazia() const { return dias_.empty(); }
    std::int64_t cargas() const { return cargas_; }
    // The days in code order, then date order: the order of EXPA's key on code and date.
    std::vector<Dia> emOrdem() &&;

  private:
    std::unordered_map<std::uint64_t, std::size_t> indice_;
    std::vector<Dia> dias_;
    std::int64_t cargas_ = 0;
};

}  // namespace consecana
