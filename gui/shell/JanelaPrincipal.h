// The main window: the application frame with its menus, its row of five buttons and the MDI
// area in which every other window of the program opens, as many at a time as the user likes.
//
// GUI thread. Closing it ends the program; while a validation run goes on it waits for the run's
// end (saying so) and closes then.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include "gui/ajuda/JanelaAjuda.h"
#include "gui/auxiliares/ShowCliente.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace gui {

class Sessao;

class JanelaPrincipal : public QMainWindow {
    Q_OBJECT
  public:
    explicit JanelaPrincipal(Sessao& sessao, QWidget* pai = nullptr);
    ~JanelaPrincipal() override;

    QMdiArea* area() const { return area_; }

    // Opens `conteudo` in a new MDI subwindow, which owns it and is deleted when closed. With a
    // `secaoLugar` its place is restored from and saved to that section of "Zentra.INI".
    QMdiSubWindow* abreJanela(QWidget* conteudo, const QString& secaoLugar = {});

    // What the menus and buttons open.
    void abreParametros();
    void abreListaErros();
    void abreListagemFornecedores();
    void abreValidacao();
    void abreHistorico();
    void abreSafra();
    void abreValidarCPF();
    void abreDebug();
    void abreConferencia();
    void abreApresentacao();
    void abreAjuda(JanelaAjuda::Pagina pagina);
    void configuraImpressora();
    // Asks for an archive and opens its check against its receipt.
    void verificaArquivoCompactado();

    // The presentation window opened with the main window, while it is open.
    ShowCliente* apresentacao() const { return apresentacaoInicial_; }

  protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

  private:
    void montaMenus();
    void montaBotoes();
    // A list window, its place kept when it keeps one.
    template <class Lista>
    Lista* abreLista();
    void mostraDebug();

    Sessao& sessao_;
    QMdiArea* area_;
    QLabel* rotuloDebug_;
    QPointer<ShowCliente> apresentacaoInicial_;
    bool apresentada_ = false;
    bool fecharAoTerminar_ = false;
};

}  // namespace gui
