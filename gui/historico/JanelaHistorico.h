// "Histórico de Validações": the runs recorded in the working directory's history, newest first,
// with their period, start, outcome and N. Choosing one shows its error lines and the text files
// it read with their sizes and SHA-256; choosing two of the same fortnight shows the findings
// fixed, new and still there from the older to the newer.
//
// GUI thread. Every read of the history goes to a worker thread with its own connection, and the
// window shows the last result asked for; closing it gives up reads under way.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "gui/comum/Trabalhos.h"

namespace Ui {
class JanelaHistorico;
}

namespace gui {

class Sessao;
class ModeloTextos;

class JanelaHistorico : public QWidget {
    Q_OBJECT
  public:
    // `sessao` must outlive the window.
    explicit JanelaHistorico(Sessao& sessao, QWidget* pai = nullptr);
    ~JanelaHistorico() override;

    // Reads the runs anew ("Atualizar").
    void atualiza();
    // Whether a read is under way (for tests and pictures).
    bool lendo() const { return trabalhos_.ocupado(); }

    // Wide enough for the runs and the files read, every column at its widest value; the texts of
    // a run's lines and findings take what is left.
    QSize sizeHint() const override;

  private:
    // Runs `leitura` on a worker thread; the function it returns runs back on the GUI thread.
    void le(std::function<std::function<void()>()> leitura);
    void aoEscolher();
    void limpaDetalhe();

    Sessao& sessao_;
    std::unique_ptr<Ui::JanelaHistorico> ui_;
    ModeloTextos* execucoes_;
    ModeloTextos* linhas_;
    ModeloTextos* arquivos_;
    ModeloTextos* diferenca_;
    std::vector<std::int64_t> ids_;  // the run of each row of the list
    int pedido_ = 0;                 // the last choice asked for; older answers are dropped
    Trabalhos trabalhos_;            // last: see Trabalhos.h
};

}  // namespace gui
