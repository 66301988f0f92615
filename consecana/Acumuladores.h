// The sums the image of file C makes of a day's or a code's loads, shared by everything that must
// recompute an average exactly as the image does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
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
        acumula(carga.BRIX, PolCaldoDe(carga), carga.PBU, carga.PESOLIQ);
    }
    // The same from the load's Brix, Pol of the juice, Pbu and weight.
    void acumula(double brix, double pol, double pbu, store::Long pesoLiquido) {
        const double peso = static_cast<double>(pesoLiquido);
        if (brix > 0) {
            Brix += brix * peso;
            Pol += pol * peso;
            Pbu += pbu * peso;
            PesoAnalisado += pesoLiquido;
            ++CargasAnalisadas;
        }
        Peso += pesoLiquido;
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
// not read the loads back. The memory is bounded whatever the number of codes: up to
// `maximoNaMemoria` days are summed in memory, in a table of their own; the loads of any further
// day go to a temporary file in `pasta`, unnamed (nothing stays behind a killed process), summed
// there after, in passes of as many days, each pass's days written out in key order and merged
// when read back. Every day is summed in one place from its first load to its last, so the sums
// are those of adding every load in order, whatever the bound.
//
// Thread safety: one object belongs to one thread at a time.
class SomasPorDia {
  public:
    struct Dia {
        store::Long CODFUN = 0;
        store::Data DATA;
        Acumuladores somas;
    };
    // What the image reads of the days: in code order, then date order (the order of EXPA's key
    // on code and date), a few codes at a time.
    class Leitura;

    // Days summed in memory at most: some 17 MB of table and index.
    static constexpr std::size_t diasNaMemoria = std::size_t{1} << 18;

    explicit SomasPorDia(std::filesystem::path pasta, std::size_t maximoNaMemoria = diasNaMemoria);
    SomasPorDia(SomasPorDia&&) noexcept;
    SomasPorDia& operator=(SomasPorDia&&) noexcept;
    ~SomasPorDia();

    void acumula(const store::EXPA& carga) {
        acumula({carga.CODFUN, carga.DATAP1.dia, carga.BRIX, PolCaldoDe(carga), carga.PBU,
                 carga.PESOLIQ});
    }
    bool vazia() const { return cargas_ == 0; }
    std::int64_t cargas() const { return cargas_; }
    // The system's error number of a failed write of the temporary file (0 when none failed):
    // the sums then lack loads and must not be used. Sums the loads still pending first.
    int erro() {
        somaPendentes();
        return erro_;
    }
    // Hands the days over to be read in key order; the object is left empty.
    Leitura emOrdem() &&;

  private:
    // A load as its day's sums take it: what goes to the temporary file.
    struct Parcela {
        store::Long CODFUN;
        std::int32_t dia;
        double brix, pol, pbu;
        store::Long peso;
    };
    struct Excedentes;  // the temporary files

    // Takes `p` into the pipeline of the loads pending, summing the oldest of them.
    void acumula(const Parcela& p);
    void soma(const Parcela& p);
    void somaPendentes();
    // The place of the day of `p` in the table; nullptr when it is not there and there is no room.
    Dia* diaDe(const Parcela& p);
    void aumentaIndice();
    void limpaTabela();
    // Sorts the table's days into key order, as a run of the days' file.
    void ordenaTabela();
    // Writes the table, in key order, to the days' file as one run, and empties it.
    void descarregaTabela();
    // Sums the loads put aside, a table at a time, until none are left.
    void somaExcedentes();

    std::filesystem::path pasta_;
    std::size_t maximo_;
    std::vector<Dia> dias_;
    std::vector<std::uint32_t> indice_;  // open addressing: place in dias_ + 1, 0 when free
    std::int64_t cargas_ = 0;
    // A load's day is found two loads after it arrives: its index place is fetched from memory
    // when it comes, its day's place one load later, and both are in the cache when it is summed.
    std::array<Parcela, 2> pendentes_{};
    std::size_t quantosPendentes_ = 0;
    std::unique_ptr<Excedentes> excedentes_;
    int erro_ = 0;
};

class SomasPorDia::Leitura {
  public:
    Leitura(Leitura&&) noexcept;
    ~Leitura();
    // Replaces `dias` with the days of the next codes, whole, in key order: those of one code
    // at least and of more while there are fewer than `quantos`. False once every day was read,
    // or when the temporary file could not be read (`erro` then tells why).
    bool proximos(std::vector<Dia>& dias, std::size_t quantos);
    // The system's error number of a failure to write or read the temporary files; 0 when none.
    int erro() const;

  private:
    friend class SomasPorDia;
    struct Corrida;
    Leitura(std::vector<Dia> memoria, std::unique_ptr<Excedentes> excedentes, int erro);
    // The run whose next day is the smallest, its part read; nullptr at the end or on a failure.
    Corrida* menor();

    std::vector<Dia> memoria_;  // the last run, in memory
    std::unique_ptr<Excedentes> excedentes_;
    std::vector<Corrida> corridas_;
    int erro_ = 0;
};

}  // namespace consecana
