// What lives as long as the desktop program: the working directory, the version, the debug
// switch, the period last chosen, the mill label, the number of the CPF test window, the field
// history of the forms and the one printer the reports share.
//
// Thread safety: a Sessao belongs to the GUI thread, except `debug`, which any thread may read. A
// validation run on a worker thread gets copies of the values it needs, never the object.
#pragma once

#include <QPrinter>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "store/Registros.h"
#include "store/Tipos.h"

namespace gui {

class Sessao {
  public:
    // `pastaTrabalho` must exist.
    explicit Sessao(std::filesystem::path pastaTrabalho);

    const std::filesystem::path pastaTrabalho;
    std::filesystem::path arquivoIni() const { return pastaTrabalho / "Zentra.INI"; }

    // GLO:VERSAO, set when the main window opens.
    QString VERSAO;
    // Only ever goes from false to true (the debug window sets it).
    std::atomic<bool> debug{false};

    // The period of the validation window, kept from one opening to the next (0 = not chosen).
    int ANO = 0;
    int MES = 0;
    int QZ = 0;
    // GLO:NOMEUSINA, the mill label of the last validation window opened.
    std::string NOMEUSINA;
    // GLO:CPF, the number of the CPF/CNPJ test window.
    QString CPF;

    // The last record each form saved since the program started (its field history); empty
    // until the first save.
    std::optional<store::PAR> historicoUpdateVXDAT900;
    std::optional<store::EXPCC> historicoUpdateVXDAT9CC;

    // "Today" for the defaults of the period; tests set it.
    std::function<store::DiaMesAno()> hoje;

    // The printer of the reports, set up from "Configurar a impressora ...".
    QPrinter& impressora();

  private:
    std::unique_ptr<QPrinter> impressora_;
};

// The edition of the CONSECANA method the program follows.
QString TipoCalculo();

}  // namespace gui
