// "Acompanhamento da Safra": the approved fortnights of one harvest of the working folder, fund by
// fund, in one figure at a time; the charts of the marked fund and of the mill; the distribution
// of the funds in the marked fortnight; the season's warnings; and the import of earlier approved
// archives into the season.
//
// GUI thread. The season is read, and archives imported, on worker threads (Trabalhos); the
// window keeps the harvest it shows and rebuilds the table and the charts from it.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "gui/comum/Janelas.h"
#include "gui/comum/Trabalhos.h"
#include "run/Safra.h"

namespace Ui {
class JanelaSafra;
}

class QChart;
class QPagedPaintDevice;
class QPainter;

namespace gui {

class ModeloSafra;
class Sessao;
class TabelaLista;

class JanelaSafra : public QWidget {
    Q_OBJECT
  public:
    // `sessao` must outlive the window; `abreJanela` opens the line inspector beside it.
    JanelaSafra(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
    ~JanelaSafra() override;

    ModeloSafra& modelo() const { return *modelo_; }
    TabelaLista* tabela() const;
    // Whether a read or an import is under way (for tests and pictures).
    bool ocupada() const { return trabalhos_.ocupado(); }

    // Shows `safra` as if it had been read from the history, its warnings computed; for tests.
    void mostra(run::SafraLida safra);
    // Reads harvest `safra` of the working folder again (0: the newest).
    void carrega(int safra = 0);
    void defineFigura(run::Figura figura);

    // The charts as shown: the marked fund's, the mill's and the distribution. New charts, the
    // caller's.
    std::vector<QChart*> graficos() const;
    // The season warnings as listed.
    const std::vector<run::AvisoDaSafra>& avisos() const { return avisos_; }
    // Opens what warning `i` names: its line in the fortnight's text file, when that file is in
    // the working folder, else a box that says why not.
    void abreAviso(int i);

    // Writes the table as CSV to `destino`; the charts of the current tab as PNG, or all three as
    // PDF, by the ending of `destino`. False, after a box that says why, when it failed.
    bool exportaTabela(const QString& destino);
    bool salvaGraficos(const QString& destino);

    QSize sizeHint() const override;

  signals:
    // A read of the season was shown (or its failure told).
    void carregada();
    // An import ended and its results are listed.
    void importacaoTerminada();

  private:
    void aoEscolherSafra();
    void aoEscolherPrimeiroMes();
    void importa();
    void mostraImportacao(const std::vector<run::CompactadoLido>& lidos,
                          const std::vector<QString>& gravacoes);
    // The warnings' list, once per season read; the table and the charts, at every change of
    // figure too.
    void mostraAvisos();
    // `soFigura`: the season is the one the table holds, only the figure changed.
    void montaTabela(bool soFigura = false);
    void atualizaGraficos();
    void desenhaPaginas(QPagedPaintDevice& pagina, QPainter& pintor) const;
    void imprime();
    // The fund of the marked row (an index of the table's funds), -1 for none or the mill.
    int fundoMarcado() const;
    bool usinaMarcada() const;
    // The fortnight the distribution is drawn for: the marked column's, else the last stored.
    std::optional<std::size_t> quinzenaMarcada() const;

    Sessao& sessao_;
    AbreJanela abreJanela_;
    std::unique_ptr<Ui::JanelaSafra> ui_;
    ModeloSafra* modelo_;
    run::SafraLida safra_;
    std::vector<run::AvisoDaSafra> avisos_;
    bool montando_ = false;  // montaTabela is marking the cell it restores
    Trabalhos trabalhos_;    // last: see Trabalhos.h
};

}  // namespace gui
