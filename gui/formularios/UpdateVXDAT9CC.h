// The image form: corrects one record of the recomputed image of file C (fund code, type, date,
// tonnages and loads); its quality averages stay as they are. It checks nothing itself: the
// unique key of the image refuses a code, type and date another record already has.
//
// Opened by the image list with the change request only. The form holds its own connection to
// the image file from its opening to its end. Its field history (Ctrl+' in each entry) is the
// Sessao's copy of the last record it saved. GUI thread only; the Sessao must outlive the form.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "gui/formularios/FormularioRegistro.h"
#include "store/ArquivoDados.h"

namespace Ui {
class UpdateVXDAT9CC;
}

namespace gui {

class Sessao;

class UpdateVXDAT9CC : public FormularioRegistro {
    Q_OBJECT
  public:
    // The image record at `rowid`. A file or record that cannot be read is reported once the
    // window is placed, and the form ends cancelled.
    UpdateVXDAT9CC(Sessao& sessao, std::int64_t rowid, QWidget* pai = nullptr);
    ~UpdateVXDAT9CC() override;

    // The designed size, which the MDI area gives the window.
    QSize sizeHint() const override;

  protected:
    bool alterado() const override;
    bool grava() override;
    QWidget* primeiraEntrada() const override;
    void fechaArquivo() override;

  private:
    void mostra(const store::EXPCC& registro);
    // The record as the entries hold it: the one read with the shown fields replaced. A date
    // entry that holds no calendar date leaves the date read.
    store::EXPCC registroDaTela() const;

    Sessao& sessao_;
    std::int64_t rowid_;
    std::unique_ptr<Ui::UpdateVXDAT9CC> ui_;
    store::ArquivoDados<store::EXPCC> arquivo_;
    store::EXPCC lido_;
    store::EXPCC inicial_;  // as the entries showed it at opening
};

}  // namespace gui
