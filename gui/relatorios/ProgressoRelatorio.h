// The building of the two printed reports: a small progress window with a cancel button while a
// worker thread makes the pages, then the preview beside the other windows. Cancelling (the
// button, or closing the window, which waits for the reading to stop) opens nothing; a storage
// failure is shown in the box every stage shows.
//
// GUI thread. The worker gets copies of the values it needs, never the Sessao.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "gui/comum/Janelas.h"
#include "gui/comum/Trabalhos.h"
#include "reports/Paginas.h"

class QPushButton;

namespace Ui {
class ProgressoRelatorio;
}

namespace gui {

class Sessao;

class ProgressoRelatorio : public QWidget {
    Q_OBJECT
  public:
    // Makes the pages into *saida, calling `progresso` with a percentage as it reads and giving
    // up when it returns false; returns 0 or the engine's code. Runs on the worker thread.
    using Montagem =
        std::function<int(const std::function<bool(double)>& progresso, reports::Relatorio* saida)>;
    // On the GUI thread, with the finished pages.
    using AoTerminar = std::function<void(reports::Relatorio)>;

    // Starts `montagem` at once. `titulo` and `textoCancelar` are the window's caption and its
    // button's text.
    ProgressoRelatorio(const QString& titulo, const QString& textoCancelar, Montagem montagem,
                       AoTerminar aoTerminar, QWidget* pai = nullptr);
    // Gives the build up and waits for its thread.
    ~ProgressoRelatorio() override;

    QPushButton* botaoCancelar() const;
    int percentual() const;
    // Until the worker has returned and its outcome is handled.
    bool montando() const;
    void cancela();

  signals:
    // Once per build, as the window closes: 0 with the preview asked for,
    // store::erro::Interrompido when cancelled, else the engine's code.
    void terminou(int codigo);

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    struct Montado;
    void termina(Montado montado);

    AoTerminar aoTerminar_;
    std::unique_ptr<Ui::ProgressoRelatorio> ui_;
    bool cancelado_ = false;
    bool terminado_ = false;
    Tarefa tarefa_;
    Trabalhos trabalhos_;  // last: see Trabalhos.h
};

// The error list of the last run (BrowseVXDATERR's "&Imprimir"): progress window "Progresso..."
// with "Cancelar", its place in section "LISTERROS:COMPLETO"; the report date is sessao.hoje(),
// the footer's contact line the key "Contato" of that section ("Validador CONSECANA" when
// missing). Returns the progress window.
ProgressoRelatorio* imprimeListaErros(Sessao& sessao, const AbreJanela& abre);

// The supplier list (the main window's printer button): progress window "Progress..." with
// "Cancel", its place in section "LiistarFrnecedores". Returns the progress window.
ProgressoRelatorio* LiistarFrnecedores(Sessao& sessao, const AbreJanela& abre);

// The text of the period the working folder's data came from: the name of its newest copied
// text file ending in `letra` + ".TXT" without that ending; empty when there is none.
QString periodoDosDados(const Sessao& sessao, char letra);

}  // namespace gui
