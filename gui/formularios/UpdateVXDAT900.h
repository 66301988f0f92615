// The parameters form: the mill's code, names and CNPJ, and whether file D belongs to the runs.
//
// Opened by the parameters list with an insert or change request; the delete request opens no
// window (`exclui`). The form holds its own connection to the parameters file from its opening to
// its end. Its field history (Ctrl+' in each entry) is the Sessao's copy of the last record it
// saved. GUI thread only; the Sessao must outlive the form.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "gui/comum/Pedido.h"
#include "gui/formularios/FormularioRegistro.h"
#include "store/ArquivoDados.h"

namespace Ui {
class UpdateVXDAT900;
}

namespace gui {

class Sessao;

class UpdateVXDAT900 : public FormularioRegistro {
    Q_OBJECT
  public:
    // Inclusao: an empty record; Alteracao: the parameters record at `rowid`. A file or record
    // that cannot be read is reported once the window is placed, and the form ends cancelled.
    UpdateVXDAT900(Sessao& sessao, Pedido pedido, std::int64_t rowid = 0, QWidget* pai = nullptr);
    ~UpdateVXDAT900() override;

    // Deletes the record at `rowid` without opening the window (the list asked the
    // confirmation). True when deleted; a failure is shown with the storage message.
    static bool exclui(Sessao& sessao, std::int64_t rowid, QWidget* pai);

    // The designed size, which the MDI area gives the window.
    QSize sizeHint() const override;

  protected:
    bool alterado() const override;
    bool grava() override;
    QWidget* primeiraEntrada() const override;
    void fechaArquivo() override;

  private:
    void mostra(const store::PAR& registro);
    // The record as the entries hold it: the one read with the shown fields replaced.
    store::PAR registroDaTela() const;
    // The acceptance of the code and CNPJ entries: false, after the box and with the focus back
    // in the entry, when refused. The CNPJ entry then shows the 14 digits tested.
    bool aceitaCodigo();
    bool aceitaCnpj();
    void defineClarificante(char valor);

    Sessao& sessao_;
    Pedido pedido_;
    std::int64_t rowid_;
    std::unique_ptr<Ui::UpdateVXDAT900> ui_;
    store::ArquivoDados<store::PAR> arquivo_;
    store::PAR lido_;
    store::PAR inicial_;       // as the entries showed it at opening
    char clarificante_ = 'S';  // LOC:CLARIFICANTE
    char clarificanteInicial_ = 'S';
    // The entries' texts last accepted or refused, so leaving an entry unchanged asks nothing.
    QString codigoVerificado_;
    QString cnpjVerificado_;
};

}  // namespace gui
