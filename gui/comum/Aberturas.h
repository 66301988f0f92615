// The windows of one family that another family opens: a list window opening a record form, the
// line inspector, the quality conference or a printed report. The frame fills the table in when
// the program starts (gui/shell/LigaFamilias.cpp), so that no family includes another.
//
// GUI thread only, once the program has started (the table is filled during static
// initialisation).
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "gui/comum/Janelas.h"
#include "gui/comum/Pedido.h"
#include "import/InspecaoLinha.h"

class QWidget;

namespace gui {

class Sessao;

struct Aberturas {
    // Opens a record form through `abre` for `pedido` on the record at `rowid` (0 for an
    // inclusion); `aoTerminar` gets, as the form ends, whether it was saved.
    using AbreFormulario =
        std::function<void(Sessao& sessao, Pedido pedido, std::int64_t rowid,
                           const AbreJanela& abre, std::function<void(bool)> aoTerminar)>;

    // The parameters record (UpdateVXDAT900) and the record of the calculated averages
    // (UpdateVXDAT9CC, changes only).
    AbreFormulario formularioParametros;
    AbreFormulario formularioMedias;
    // Deletes the parameters record at `rowid`, saying why not in a box over `pai`; false when
    // it was not deleted.
    std::function<bool(Sessao& sessao, std::int64_t rowid, QWidget* pai)> excluiParametros;
    // "Linha do Arquivo" on line `citada` of the newest file of its layout in `pasta`; false,
    // opening nothing, when the folder has no such file.
    std::function<bool(const AbreJanela& abre, const std::filesystem::path& pasta,
                       import::LinhaCitada citada)>
        linhaDoArquivo;
    // "Linha do Arquivo" on line `citada` of the text file `arquivo`, which must exist.
    std::function<void(const AbreJanela& abre, const std::filesystem::path& arquivo,
                       import::LinhaCitada citada)>
        linhaDoTexto;
    // "Conferência de Qualidade".
    std::function<void(Sessao& sessao, const AbreJanela& abre)> conferencia;
    // The printed error list of the last run, its progress window first.
    std::function<void(Sessao& sessao, const AbreJanela& abre)> listaDeErros;
};

// The program's one table.
Aberturas& aberturas();

}  // namespace gui
