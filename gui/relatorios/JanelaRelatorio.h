// The preview of a printed report: its pages one at a time at the zoom chosen from the list,
// page navigation, printing on the program's printer and saving as a PDF file. It owns the pages
// and drops them when it closes.
//
// GUI thread.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "reports/Paginas.h"

namespace Ui {
class JanelaRelatorio;
}

namespace gui {

class Sessao;
class FolhaRelatorio;

class JanelaRelatorio : public QWidget {
    Q_OBJECT
  public:
    // `titulo`: the caption; `nomePdf`: the file name "Salvar PDF" proposes, in the working folder.
    // REQUIRES: `relatorio` has at least one page.
    JanelaRelatorio(Sessao& sessao, reports::Relatorio relatorio, const QString& titulo,
                    const QString& nomePdf, QWidget* pai = nullptr);
    ~JanelaRelatorio() override;

    const reports::Relatorio& relatorio() const { return relatorio_; }
    const QString& nomePdf() const { return nomePdf_; }
    // The page shown, 0-based.
    int pagina() const { return pagina_; }
    void mostraPagina(int pagina);
    reports::Zoom zoom() const;
    void defineZoom(reports::Zoom zoom);
    // What the zoom gives now: pixels of the screen per millimetre of the sheet.
    double pixelsPorMm() const;

    // "Imprimir": the print dialog over the program's printer, then the pages chosen there.
    void imprime();
    // "Salvar PDF": asks for the file, proposing nomePdf(), and writes it; says so on failure.
    void salvaPdf();

    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* evento) override;

  private:
    void atualiza();

    Sessao& sessao_;
    reports::Relatorio relatorio_;
    QString nomePdf_;
    int pagina_ = 0;
    std::unique_ptr<Ui::JanelaRelatorio> ui_;  // the zoom list in the order of reports::Zoom
    FolhaRelatorio* folha_ = nullptr;
};

}  // namespace gui
