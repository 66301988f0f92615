// The days of one fund of the quality conference: each day's averages as C declares them (its
// day records) beside those computed from the fund's loads of A with the image's formulas, the
// difference marked; under them, the loads of the highlighted day with the Pol of their juice,
// and the day as computed from those loads. Days are shown only: the fortnight records alone
// decide the conference.
//
// GUI thread. The days are read on a worker thread, with its own read-only connections, when the
// window opens; the window waits for it when it closes.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "consecana/Conferencia.h"
#include "gui/comum/Trabalhos.h"

class QLabel;
class QStandardItemModel;

namespace Ui {
class JanelaDiasFundo;
}

namespace gui {

class ModeloConferencia;
class Sessao;
class TabelaLista;

class JanelaDiasFundo : public QWidget {
    Q_OBJECT
  public:
    // `fundo`: the fund's row of the conference, for its fortnight's verdict.
    JanelaDiasFundo(Sessao& sessao, consecana::ConferenciaFundo fundo, QWidget* pai = nullptr);
    ~JanelaDiasFundo() override;

    bool lendo() const { return lendo_; }
    // The days read, in ascending date: the rows of tabelaDias.
    const std::vector<consecana::DiaConferido>& dias() const { return dias_; }
    TabelaLista* tabelaDias() const;
    TabelaLista* tabelaCargas() const;
    // The values of the day computed from its loads, as shown under them, in field order.
    QStringList valoresCalculados() const;

    QSize sizeHint() const override;

  signals:
    // The days were read and are shown: 0, or the storage code of the failure.
    void diasLidos(int codigo);

  private:
    void mostra(int codigo, const std::string& erro, std::vector<consecana::DiaConferido> dias);
    void mostraDia(int dia);

    std::unique_ptr<Ui::JanelaDiasFundo> ui_;
    const consecana::ConferenciaFundo fundo_;
    ModeloConferencia* modeloDias_;
    QStandardItemModel* modeloCargas_;
    std::vector<QLabel*> calculados_;
    std::vector<consecana::DiaConferido> dias_;
    bool lendo_ = false;
    Trabalhos trabalhos_;
};

}  // namespace gui
