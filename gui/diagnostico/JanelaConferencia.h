// "Conferência de Qualidade": one row per fund with the fortnight averages that file C declares
// beside those the validator recomputed from the loads of A (the image), field by field with
// their difference, ranked by the payment effect of the ATR difference; the funds on one side
// only included. Rows with a difference are marked; every column sorts, numbers as numbers.
// Opening a row (double click, Enter, "Dias do Fundo") shows the fund's days and loads in a
// window of their own.
//
// GUI thread. The conference runs on a worker thread, with its own read-only connections, when
// the window opens and on "Atualizar"; the window waits for it when it closes.
#pragma once

#include <QWidget>
#include <memory>

#include "consecana/Conferencia.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Trabalhos.h"

class QSortFilterProxyModel;

namespace Ui {
class JanelaConferencia;
}

namespace gui {

class ModeloConferencia;
class Sessao;
class TabelaLista;

class JanelaConferencia : public QWidget {
    Q_OBJECT
  public:
    // `abreJanela` opens the windows of the days beside this one.
    JanelaConferencia(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
    ~JanelaConferencia() override;

    // Confers again with what the data files hold now, unless a conference is under way.
    void confere();
    bool conferindo() const { return conferindo_; }
    // The last conference shown.
    const consecana::Conferencia& conferencia() const { return conferencia_; }
    TabelaLista* tabela() const;
    // The fund of row `linha` of the table as shown (sorted); nullptr when there is none.
    const consecana::ConferenciaFundo* fundoDaLinha(int linha) const;
    // Opens the days of the fund in the highlighted row.
    void abreDias();

    QSize sizeHint() const override;

  signals:
    // A conference ended and is shown: 0, or the storage code of its failure.
    void conferenciaTerminada(int codigo);

  private:
    void mostra(consecana::Conferencia conferencia);

    Sessao& sessao_;
    AbreJanela abreJanela_;
    std::unique_ptr<Ui::JanelaConferencia> ui_;
    ModeloConferencia* modelo_;
    QSortFilterProxyModel* ordem_;
    consecana::Conferencia conferencia_;
    bool conferindo_ = false;
    Trabalhos trabalhos_;
};

// Opens the window beside the others, its place kept.
void abreConferencia(Sessao& sessao, const AbreJanela& abreJanela);

}  // namespace gui
