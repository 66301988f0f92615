// The validation run of one fortnight, from the period and the two folders to the result
// message: the core of the validation window, driven by the desktop program and the command line
// alike.
//
// A PreparaValidacao belongs to the thread that runs the stages. The period values live in the
// Validacao it is given and are kept from one opening to the next while that object lives.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "contexto/Validacao.h"
#include "run/ArquivoIni.h"
#include "store/Status.h"
#include "store/Tipos.h"

namespace run {

// The outcome of "&Validar".
enum class Resultado {
    Recusado,     // a check or a stage failed before the checks: the run stopped with its box
    ComErros,     // the checks found N differences ("ERRO NA VALIDAÇÃO")
    NaoAprovado,  // nothing found, but packing failed ("VALIDAÇÃO NÃO APROVADA")
    Aprovado,     // nothing found and the archive made ("VALIDAÇÃO APROVADA")
};

// The step a run names after "VALIDAÇÃO FALHOU!" when the checks could not give it its whole error
// list (checks::ListaIncompleta): the list is then not the run's, and the run failed.
inline constexpr const char* textoListaIncompleta = "Gravação da Lista de Erros";

// The settings section and keys of the two folders.
inline constexpr const char* secaoPastas = "PreparaValidacao_new";
inline constexpr const char* chavePastaOrigem = "PATH_VALIDA";
inline constexpr const char* chavePastaDestino = "PATH_DESTINO";

// The two folders in the settings; a missing key leaves its folder as it was.
void lePastas(const ArquivoIni& ini, std::string& origem, std::string& destino);
void gravaPastas(ArquivoIni& ini, std::string_view origem, std::string_view destino);

// True when a mill code may begin the names of the period's files: letters, digits and blanks
// only, so that no name can leave the working directory.
bool codigoUsinaSeguro(std::string_view codigo);
inline constexpr const char* textoCodigoUsinaInvalido =
    "Código da Usina inválido nos Parâmetros: use apenas letras, algarismos e brancos";

// The names of the period's text files a run copies and reads: A, B, C and, when file D belongs
// to the run, D. REQUIRES: the names are made (MontaNomesArquivos).
std::vector<std::string> textosDoPeriodo(const contexto::Validacao& v);

// The last day of the month of `d`. REQUIRES: d is not empty.
store::Data UltimoDiaDoMes(store::Data d);

// What the box of a data file that SQLite found damaged says after its first line: the file at
// `arquivo`, and that removing it is safe when it is one each run rebuilds (`refeito`), or, for the
// parameters, which no run rebuilds and the program never removes, how to bring them back.
std::string textoArquivoDanificado(const std::filesystem::path& arquivo, bool refeito);

// The stages at whose start a run calls PreparaValidacao::aoIniciarEtapa.
enum class Etapa { Imagem, Conferencias };

class PreparaValidacao {
  public:
    // `hoje` fills in the year and month of a period not chosen yet.
    PreparaValidacao(contexto::Validacao& v, store::DiaMesAno hoje);

    // Opening the window: the period defaults, the first parameters record (or the box "Vá em
    // Parâmetros e Inclua os Dados" and false; or, when it cannot be read, the storage failure's
    // box, followed by the damaged file's when SQLite found the parameters damaged, and false),
    // the mill label, the file-D switch and the clarifier switch.
    bool abre();
    // After a refused `abre`: whether the parameters file held no record (rather than failing).
    bool semParametros() const { return semParametros_; }

    // The folders, read from and written to the settings.
    std::string PASTADADOS;
    std::string PASTADESTINODADOS;
    void lePastas(const ArquivoIni& ini) { run::lePastas(ini, PASTADADOS, PASTADESTINODADOS); }
    void gravaPastas(ArquivoIni& ini) const {
        run::gravaPastas(ini, PASTADADOS, PASTADESTINODADOS);
    }

    std::string LOC_NOMEUSINA;  // the mill label shown
    std::string LOC_VALIDAD;    // "Validar D" or "Não Validar D"

    // "&Validar": one whole run with every box, holding the working directory's lock
    // (TravaValidacao) from before it touches any file until every file it opened is closed.
    // When another run holds the lock, only the box "Validação em Andamento" is shown and the
    // run is refused (Recusado, pastaOcupada()) having changed nothing, not even the history. A
    // data file that SQLite reports damaged stops the run at the end of the stage that met it,
    // with the box "VALIDAÇÃO FALHOU!" naming the file (textoArquivoDanificado). After it, `N`
    // holds the count of the checks and `P` the result of packing (meaningful for ComErros,
    // NaoAprovado and Aprovado).
    Resultado valida();
    int N = 0;
    int P = 0;
    // After a refused `valida`: whether another run held the working directory.
    bool pastaOcupada() const { return pastaOcupada_; }
    // A seam for tests: called on the run's thread as each stage of Etapa begins, the lock held.
    std::function<void(Etapa)> aoIniciarEtapa;
    // After `valida`: why the run could not be recorded in the history (run/Historico.h), or
    // Nenhum. The run's outcome does not depend on it.
    const store::Status& statusHistorico() const { return statusHistorico_; }

    // The steps of the run, exposed for the front ends and tests.
    // Puts an empty file in the place of each data file but the parameters, never opening the
    // old one. The loads' file is replaced on a thread of its own while the texts are copied: the
    // future waits for it.
    [[nodiscard]] std::future<void> RecriaArquivos();
    void MontaNomesArquivos();
    int CopiaArquivosOrigem();

  private:
    // The run itself, the lock held.
    Resultado executa();
    // textoArquivoDanificado of the file noted in v_.arquivoDanificado.
    std::string textoDoArquivoDanificado() const;

    contexto::Validacao& v_;
    store::DiaMesAno hoje_;
    std::string codigoUsina_;  // PAR:CODUSI, two characters as stored
    bool semParametros_ = false;
    bool pastaOcupada_ = false;
    store::Status statusHistorico_;
};

}  // namespace run
