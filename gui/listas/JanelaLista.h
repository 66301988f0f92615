// The list window of the program: one data file shown through its description (columns, sort
// orders as tabs, filter bar, totals), with quick locate, the keys of its buttons and a totals
// pass on a worker thread. The seven list windows are this window over seven descriptions;
// those with actions add their buttons.
//
// GUI thread. The window reads its file when it opens and whenever it is read again; it never
// holds a file open for writing.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "gui/comum/Janelas.h"
#include "gui/comum/Trabalhos.h"
#include "gui/listas/DescricaoLista.h"

class QAbstractButton;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabBar;
class QVBoxLayout;

namespace gui {

class ModeloLista;
class Sessao;
class TabelaLista;

class JanelaLista : public QWidget {
    Q_OBJECT
  public:
    JanelaLista(Sessao& sessao, DescricaoLista descricao, AbreJanela abreJanela,
                QWidget* pai = nullptr);
    ~JanelaLista() override;

    const DescricaoLista& descricao() const { return descricao_; }
    ModeloLista& modelo() const { return *modelo_; }
    TabelaLista* tabela() const { return tabela_; }
    // The totals as shown, in the order of the description.
    QStringList totais() const;
    bool somando() const;

    // Reads the list again from the start of the current order with the applied filter, and
    // runs the totals pass.
    void releia();
    // Takes over the values typed into the filter bar, then reads the list again.
    void aplicaFiltro();
    // Reads the list again as releia does, then highlights the row that was highlighted, found
    // by the order's first field (the same position in the file's physical order), when it is
    // still there. The window calls it itself once a run has put new files in place.
    void releiaNoMesmoLugar();
    // The highlighted row, -1 when none.
    int linhaAtual() const;
    void selecionaLinha(int linha);

    // Asks where to export in Qt's save dialog, which offers XLSX and CSV, the format last chosen
    // in any list first; the name gets the chosen format's ending. Empty when cancelled.
    QString escolheDestino();
    // Writes what the list shows to `destino`, as XLSX when it ends in ".xlsx", else as CSV, on a
    // worker thread, with a progress bar in the window; says how it went in a box. Meanwhile the
    // export button, "Cancelar e&xportação", stops it, and nothing is written.
    void exporta(const QString& destino);

    QSize sizeHint() const override;

  signals:
    void exportacaoTerminada(int codigo);
    // A totals pass ended and its values are shown (or, after a read failure, kept).
    void totaisCalculados();

  protected:
    // For the windows with actions: a button in the row at the bottom, left of "&Sair".
    QPushButton* adicionaBotao(const QString& texto, const QString& dica);
    // Ins, Del and Ctrl+Enter or a double click press these, when set.
    void defineBotoesDeTeclas(QAbstractButton* incluir, QAbstractButton* excluir,
                              QAbstractButton* alterar);
    Sessao& sessao_;
    AbreJanela abreJanela_;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void montaAbas(QVBoxLayout* layout);
    void montaTabela(QVBoxLayout* layout);
    void montaFiltroETotais(QVBoxLayout* layout);
    // Still to be placed: beside the filter or under it, by the width it needs.
    QHBoxLayout* montaTotais();
    void montaBotoes(QVBoxLayout* layout);
    void vigiaArquivos();
    void montaFiltro(QHBoxLayout* barra);
    QWidget* criaControle(const ControleFiltro& c);
    QGroupBox* criaOpcoes(const ControleFiltro& c);
    void somaTotais(const std::string& filtro, const std::vector<store::Valor>& parametros);
    void mostraFalha();
    store::DefinicaoConsulta definicao() const;

    DescricaoLista descricao_;
    ModeloLista* modelo_;
    TabelaLista* tabela_;
    QTabBar* abas_ = nullptr;
    std::vector<QWidget*> controlesFiltro_;
    ValoresFiltro aplicados_;
    std::vector<QLabel*> totais_;
    std::string filtroAplicado_;
    std::vector<store::Valor> parametrosAplicados_;
    QHBoxLayout* botoes_;
    QProgressBar* barraExportacao_;
    QPushButton* exportar_;
    Tarefa exportacao_;
    QPushButton* sair_ = nullptr;
    QAbstractButton* incluir_ = nullptr;
    QAbstractButton* excluir_ = nullptr;
    QAbstractButton* alterar_ = nullptr;
    Tarefa soma_;
    Trabalhos trabalhos_;  // last: see Trabalhos.h
};

}  // namespace gui
