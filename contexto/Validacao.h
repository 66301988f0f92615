// The values of a validation run that every stage reads and writes: the period and its file
// names, the mill label, the switches, the progress values, the counters of the imports and of
// the error log, the record buffers of the seven data files, and what one stage hands the next
// of what it read.
//
// One Validacao belongs to the thread that runs the stages. Stages open the data files they need
// at their start and close them at their end; nothing stays open between stages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "contexto/Interacao.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"
#include "store/Sha256.h"

namespace consecana {
class SomasPorDia;
}

namespace contexto {

// The size and digest of text files' bytes, by name.
using TextosTomados = std::map<std::string, store::HashArquivo, std::less<>>;

class Validacao {
  public:
    // `pastaTrabalho`: where the data files and the copied text files live. `ui` must outlive
    // this object.
    Validacao(std::filesystem::path pastaTrabalho, Interacao& ui);
    Validacao(const Validacao&) = delete;
    Validacao& operator=(const Validacao&) = delete;

    const std::filesystem::path pastaTrabalho;
    Interacao& ui;

    // The period (program-wide in the desktop program: kept from one opening of the validation
    // window to the next).
    int ANO = 0;
    int MES = 0;
    int QZ = 0;
    store::Data InicioQuinzena;
    store::Data FimQuinzena;
    std::string NomeArquivoA, NomeArquivoB, NomeArquivoC, NomeArquivoD, NomeArquivoZIP;

    std::string NOMEUSINA;  // the mill label, at most 19 characters (UTF-8)
    bool ValidaArquivoD = false;
    char ChecaClarificante = 'S';  // "N" in either case turns the clarifier check off

    // Progress: the step message and the percentage of the open progress window.
    std::string NOMEPROCESSO;
    double PERCENT = 0;
    double PERCENT2 = 0;

    // Sets the step message (cut to 60 characters) and shows it.
    void mostraProcesso(std::string_view texto);
    // Sets both percentages and shows them.
    void mostraPercentual(double percentual);

    // Line number and line total of the imports, shared by the imports of A, B and C.
    std::uint32_t numeroLinha = 0;
    std::int32_t totalLinhas = 0;
    // Progress counter and total of the image and the checks; AtualizaProgresso counts one more
    // record and shows counter / total (0 when the total is 0).
    std::int32_t contadorProgresso = 0;
    std::int32_t totalProgresso = 0;
    void iniciaProgresso(std::int64_t total);
    void AtualizaProgresso();

    // The day sums of the loads that the import of A stored in this run, for the image of C,
    // which takes them; null when there are none to take.
    std::shared_ptr<consecana::SomasPorDia> somasDasCargas;
    // The loads that the import of A stored and that fail a field check (checks::CargaComAchados),
    // in physical order, for the field checks of A, which take them; null when the import kept
    // none to take (as when there were too many to keep).
    std::shared_ptr<const std::vector<store::EXPA>> cargasComAchados;
    // Set by the image of C when it found the code of every load of EXPA in EXPB, for the checks,
    // which take it: the integrity of A with B then has nothing to report.
    bool codigosDeAEmB = false;
    // The fortnight records (type "2") of C per code, as the import of C stored them: their tonnes
    // supplied and their number, for the cane balance of the checks, which take them; null when
    // the import stored no record of C.
    struct CanaDeC {
        store::Decimal<13, 3> toneladas;
        std::int64_t registros = 0;
    };
    std::shared_ptr<const std::unordered_map<store::Long, CanaDeC>> canaDeC;

    // The bytes of the period's text files as the run took them, by name: A, B and C as their
    // imports read the lines they stored, D as the copy wrote it. The archive may hold these
    // bytes and no others (run/CompactaArquivos.h). The copy empties it at the start of a run.
    TextosTomados textosTomados;
    // Records the bytes taken of the text file `nome`, then calls ganchos.aoTomarTexto.
    void tomaTexto(std::string_view nome, store::HashArquivo bytes);

    // Seams for the tests, empty in the programs, each given a text file's name: aoTomarTexto
    // runs on the run's thread once tomaTexto recorded the file; antesDeCompactar on the
    // archive's worker thread, just before it reads the file (the archive copies the function
    // when it is made).
    struct Ganchos {
        std::function<void(std::string_view nome)> aoTomarTexto;
        std::function<void(std::string_view nome)> antesDeCompactar;
    };
    Ganchos ganchos;

    // The values of the summary lines of a run without findings as the checks wrote them, without
    // their blanks ("9.531,627", "300"), for the run's history; empty when the checks wrote no
    // summary. Cleared at the start of a run and by the checks' start.
    struct Resumo {
        std::string tonFornecida, tonAnalisada, cargaFornecida, cargaAnalisada;
    };
    Resumo resumo;

    // Counters of the error log: lines written and error lines written in this run.
    std::int32_t TotalLinhas = 0;
    std::int32_t TotalErros = 0;
    // Why this run's error list is not whole (the first failed open of the checks' files, or
    // write of the error file); Nenhum while it is. Cleared by the checks' start.
    store::Status falhaDaLista;

    // The first data file whose failure the stages reported (checks::ChecaErro) as SQLite finding
    // its content damaged (store::Status::arquivoDanificado); empty while there is none. The run
    // stops at the end of the stage that reported it.
    std::string arquivoDanificado;

    // The data files with their record buffers.
    store::ArquivoDados<store::PAR> par;
    store::ArquivoDados<store::EXPA> expa;
    store::ArquivoDados<store::EXPB> expb;
    store::ArquivoDados<store::EXPC> expc;
    store::ArquivoDados<store::EXPD> expd;
    store::ArquivoDados<store::EXPCC> expcc;
    store::ArquivoDados<store::ERR> err;

    // Closes every data file (ending pending batches).
    void fechaTodos();

    // The path in the working directory of one of the period's text files.
    std::filesystem::path caminhoNoTrabalho(std::string_view nome) const {
        return pastaTrabalho / nome;
    }
};

}  // namespace contexto
