// The season: the approved fortnights of one harvest, each with its funds' figures as C and D
// declared them and as the image recomputed them, kept in the history file beside the runs
// (EstruturaDoHistorico.h). The season follows a harvest across fortnights; nothing here enters
// the error list or the archive of a period.
//
// Amounts are kept as integers in their last place (thousandths of a tonne, cents), so the season
// sums are exact; the quality averages are the doubles the files carry at their places.
//
// Thread safety: a Safra object, like its connection, belongs to one thread; the functions on
// values are pure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Formatos.h"
#include "run/TextosDoHistorico.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace run {

inline constexpr const char* secaoSafra = "Safra";
inline constexpr const char* chavePrimeiroMes = "PrimeiroMes";
inline constexpr int primeiroMesPadrao = 4;  // April: the centre-south harvest

// The first month of the harvest from the "Zentra.INI" of `pastaTrabalho`: key "PrimeiroMes" of
// section "Safra", primeiroMesPadrao when missing or not a month.
int primeiroMesDaSafra(const std::filesystem::path& pastaTrabalho);
// Writes it; 0 or the code of the failure (status).
int definePrimeiroMesDaSafra(const std::filesystem::path& pastaTrabalho, int mes,
                             store::Status* status);

// The harvest a period belongs to, named by the year of its first month; and the position of a
// period in its harvest, 0 to 23.
int safraDoPeriodo(const Periodo& p, int primeiroMes);
int posicaoNaSafra(const Periodo& p, int primeiroMes);
// The period at `posicao` (0 to 23) of harvest `safra`.
Periodo periodoDaPosicao(int safra, int posicao, int primeiroMes);

// The figures of one record of C (type "2" or "3") or of the image.
struct Medias {
    std::int64_t tonFornecida = 0;  // thousandths of a tonne
    std::int64_t tonAnalisada = 0;
    std::int64_t cargasFornecidas = 0;
    std::int64_t cargasAnalisadas = 0;
    double brix = 0, pol = 0, pureza = 0, fibra = 0, pc = 0, ar = 0, atr = 0;
};

// D's month and harvest fields the season follows, in their last place (thousandths of a tonne of
// ATR, cents).
struct Financeiro {
    std::int64_t tonAtrMes = 0, tonAtrSafra = 0;
    std::int64_t valorPagoMes = 0, valorPagoSafra = 0;
    std::int64_t pisMes = 0, pisSafra = 0;
    std::int64_t cofinsMes = 0, cofinsSafra = 0;
    std::int64_t icmsMes = 0, icmsSafra = 0;
};

// One fund in one fortnight. The line numbers name the record in that fortnight's text file, for
// the line inspector; 0 when there is none.
struct FundoDaQuinzena {
    std::int32_t codigo = 0;
    std::string fornecedor;  // B's supplier name, UTF-8, without trailing blanks
    std::string cpfCnpj;
    std::optional<Medias> quinzenaDeclarada;  // C, type "2"
    std::optional<Medias> safraDeclarada;     // C, type "3"
    std::optional<Medias> recalculada;        // the image
    std::optional<Financeiro> financeiro;     // D, when D was validated
    std::int64_t linhaQuinzena = 0, linhaSafra = 0, linhaFinanceiro = 0;
};

// One approved fortnight of one mill, its funds in ascending code order.
struct QuinzenaDaSafra {
    Periodo periodo;
    std::string codigoUsina;
    std::int64_t aprovadaEm = 0;  // seconds since the epoch, of the approved run or the receipt
    std::string origem;           // the archive it was imported from; empty for a run
    bool comFinanceiro = false;   // D was part of the fortnight
    std::vector<FundoDaQuinzena> fundos;
};

// A harvest as stored: its fortnights in period order (missing ones are simply absent).
struct SafraLida {
    int safra = 0;
    int primeiroMes = primeiroMesPadrao;
    std::vector<QuinzenaDaSafra> quinzenas;
};

// The figures the season view and the command line show.
enum class Figura { Atr, Brix, Pol, Pureza, Fibra, Pc, Ar, TonFor, TonAna, Cargas, Analisadas };
// The command line's names ("atr", "brix", ... "analisadas") and the window's ("ATR", "Brix",
// "Pol", "Pureza", "Fibra", "PC", "AR", "Toneladas Fornecidas", "Toneladas Analisadas", "Cargas",
// "Parcela Analisada (%)"), and back from the command line's.
const char* nomeDaFigura(Figura f);
const char* tituloDaFigura(Figura f);
std::optional<Figura> figuraDoNome(std::string_view nome);
// How the figure is shown: its format in the lists' terms (for the export), the decimal places it
// is shown with, and a value as the season's window and the command line's text show it, "."
// between thousands and "," before those places, rounded once (reports::deReal): 1234.56785 of ATR
// gives "1.234,5679", 1234.5 tonnes "1.234,500".
reports::Apresentacao formatoDaFigura(Figura f);
int casasDaFigura(Figura f);
std::string textoDaFigura(Figura f, double valor);
// The figure of `m`: the quality averages as they are, tonnes as tonnes, the analysed share as
// 100 x analysed / supplied tonnes (none when nothing was supplied).
std::optional<double> valorDaFigura(const Medias& m, Figura f);
// Whether `f` is a quality average (ATR to AR) rather than a tonnage, a count or the share.
bool figuraDeQualidade(Figura f);

// The figures of several records together: tonnes and loads summed, the quality averages weighted
// by the tonnes analysed (the tonnes their laboratory figures were measured on), 0 when nothing
// was analysed.
Medias mediaPonderada(const std::vector<Medias>& partes);
// The same, a part at a time: media() after the parts added in some order is mediaPonderada of
// them in that order, to the last bit.
class SomaPonderada {
  public:
    void soma(const Medias& m);
    Medias media() const;

  private:
    Medias soma_;  // the quality figures times the tonnes analysed
};
// The mill's value of `f` in fortnight `q`: the mediaPonderada of its funds' recomputed figures
// (`recalculada`); none for a quality average when nothing was analysed, and as valorDaFigura.
std::optional<double> valorDaUsina(const QuinzenaDaSafra& q, Figura f);
// The same in two steps, for several figures of one fortnight: the mill's figures, and a figure
// of them.
Medias mediaDaUsina(const QuinzenaDaSafra& q);
std::optional<double> valorDaUsina(const Medias& usina, Figura f);

// The season checks, advisory. For consecutive approved fortnights of the harvest and each fund,
// the additive fields of C's type-3 record continue from the previous fortnight's type-3 plus this
// one's type-2 (the first fortnight's type-3 equals its type-2); D's harvest fields continue from
// the previous month's plus this month's month fields (the later fortnight of a month stands for
// the month; a month's fields never fall from its first fortnight to its second); the type-3
// quality averages beside the tonnage-weighted average of the season's type-2 records; and a
// fortnight missing from the middle of the season, across which nothing is checked.
enum class TipoAviso { SafraC, SafraD, MesD, MediaSafra, Lacuna };
struct AvisoDaSafra {
    TipoAviso tipo = TipoAviso::SafraC;
    Periodo periodo;                  // the fortnight the warning is about
    std::optional<Periodo> anterior;  // the one it is compared with
    std::int32_t codigo = 0;          // 0 for a gap
    std::string campo;                // "TONFOR", "TONATRSAF", ...
    std::string esperado, declarado;  // as shown, at their places
    std::string diferenca;            // declared minus expected, as shown
    std::int64_t linha = 0;           // the C or D line in `periodo`'s files, 0 for none
    std::string texto;                // the whole warning in one line, in Portuguese
};
std::vector<AvisoDaSafra> avisosDaSafra(const SafraLida& safra);

// The season part of the history of a working directory.
class Safra {
  public:
    explicit Safra(std::filesystem::path pastaTrabalho);
    ~Safra();
    Safra(const Safra&) = delete;
    Safra& operator=(const Safra&) = delete;

    // Opens the history read-only (a missing history is an empty season). 0 or the code of the
    // failure (status()).
    int abre();
    // The harvests that hold a fortnight, newest first.
    int safras(std::vector<int>* saida);
    // One harvest, whole.
    int le(int safra, SafraLida* saida);

    const store::Status& status() const { return status_; }

  private:
    std::filesystem::path pasta_;
    store::Conexao db_;
    store::Status status_;
};

// What storing a fortnight did: added it, put it in the place of one approved earlier, or kept the
// stored one, approved at the same moment or later.
enum class Gravacao { Nova, Substituida, Mantida };
// As both front ends list it: "importado", "substituído", "mantido (já há uma igual ou mais
// nova)".
const char* textoDaGravacao(Gravacao g);

// The funds of a fortnight put aside one at a time, as they are assembled, in a temporary table
// of a connection to the history: nothing of the history's file is written or locked until
// gravaQuinzenaNaConexao copies them there, and what the table holds stays out of memory (in a
// file of the system's own). The table stays until the connection closes or another object
// starts it again: dropping it would only read it all once more. The run's recorder assembles
// its fortnight so while the run packs its archive, and keeps it only if the run ends approved.
// Thread safety: as its connection's.
class FundosGuardados {
  public:
    // REQUIRES: `db` is open for writing on a history of this structure (abreParaGravar) and
    // outlives this object.
    explicit FundosGuardados(store::Conexao& db) : db_(db) {}
    FundosGuardados(const FundosGuardados&) = delete;
    FundosGuardados& operator=(const FundosGuardados&) = delete;

    // Creates the table, empty, in place of one left by an earlier object: the SQLite result.
    int inicia();
    // Adds `f`, after those of lower codes: the SQLite result. REQUIRES: `inicia` gave Ok.
    int guarda(const FundoDaQuinzena& f);

  private:
    friend int gravaQuinzenaNaConexao(store::Conexao&, const QuinzenaDaSafra&,
                                      const FundosGuardados*, Gravacao*);
    store::Conexao& db_;
    store::Comando insere_;
};

// Stores `q` in the history of `pastaTrabalho`, in one transaction, replacing a stored fortnight of
// the same mill and period only when `q` was approved later; `*gravacao` says which. 0 or the code
// of the failure (status).
int gravaQuinzena(const std::filesystem::path& pastaTrabalho, const QuinzenaDaSafra& q,
                  Gravacao* gravacao, store::Status* status);
// The same within a write transaction the caller holds on a history open for writing
// (abreParaGravar), for the run's recorder, which commits it with the run's own record: its funds
// those `guardados` put aside on `db` when given, in place of q.fundos. The SQLite result; on a
// failure the caller rolls back what this wrote.
int gravaQuinzenaNaConexao(store::Conexao& db, const QuinzenaDaSafra& q,
                           const FundosGuardados* guardados, Gravacao* gravacao);

// An approved archive read for the season: checked against its receipt and digest in memory (as
// `verificar` does, nothing extracted), then its fortnight recomputed by the core from its own A,
// B and C (and D when it holds one).
struct CompactadoLido {
    std::filesystem::path arquivo;
    std::optional<QuinzenaDaSafra> quinzena;  // none when refused
    std::string motivo;                       // why refused, in Portuguese
};
// Reads every archive "*.ZIP" of `pasta` (whatever the case of the ending), on worker threads,
// and gives them in the order of their names. An archive of a mill other than `codigoUsina` is
// refused. `progresso`, when given, is called (from one thread at a time) with the archives done
// and their total.
std::vector<CompactadoLido> leCompactados(const std::filesystem::path& pasta,
                                          std::string_view codigoUsina,
                                          const std::function<void(int, int)>& progresso = {});

}  // namespace run
