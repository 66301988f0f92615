// "Validação de CPF/CNPJ": the user types a CPF or CNPJ and "Validar" tells in a box whether its
// check digits are right; the window stays open for the next number, "Cancelar" closes it.
//
// The entry is GLO:CPF: it shows the Sessao's value at opening and writes every change back, so
// the number is there again when the window is next opened. GUI thread only; the main window puts
// it in an MDI subwindow and keeps its place.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class WinValidarCPF;
}

namespace gui {

class Sessao;

class WinValidarCPF : public QWidget {
    Q_OBJECT
  public:
    // `sessao` must outlive the window.
    explicit WinValidarCPF(Sessao& sessao, QWidget* pai = nullptr);
    ~WinValidarCPF() override;

    // Wide enough for the caption in the MDI subwindow's title bar.
    QSize sizeHint() const override;

  private:
    void valida();

    Sessao& sessao_;
    std::unique_ptr<Ui::WinValidarCPF> ui_;
};

}  // namespace gui
