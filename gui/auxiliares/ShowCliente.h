// The presentation window: the logo, the system's name, the edition of the method, how to reach
// the program's supplier and the version. It shows for a moment and goes away at the first sign of
// the user: a left or right click in it, the window losing activation, the main window's request
// (`fecha`), or else when its time is up.
//
// A top-level window with no frame, kept above its parent (the main window). It deletes itself when
// it closes, and goes with its parent if that goes first: hold it in a QPointer. Its place is kept
// in section "ShowCliente" of "Zentra.INI", beside the contact lines, keys "Telefone" and "Email":
// a key that is there is shown as it stands (blank included), a missing one by our default.
// GUI thread only.
#pragma once

#include <QWidget>
#include <chrono>
#include <memory>

namespace Ui {
class ShowCliente;
}

namespace gui {

class Sessao;

class ShowCliente : public QWidget {
    Q_OBJECT
  public:
    // Reads what it shows from `sessao` and the settings file now; keeps no reference to either.
    // `tempo` is counted from here. Centred over `pai`, or over the screen without one, unless a
    // place is saved.
    explicit ShowCliente(Sessao& sessao, QWidget* pai = nullptr,
                         std::chrono::milliseconds tempo = std::chrono::seconds(5));
    ~ShowCliente() override;

  public slots:
    void fecha();

  protected:
    void mousePressEvent(QMouseEvent* evento) override;
    void changeEvent(QEvent* evento) override;

  private:
    std::unique_ptr<Ui::ShowCliente> ui_;
};

// What the contact lines say when "Zentra.INI" does not set them.
inline constexpr char telefonePadrao[] = "Suporte: (00) 0000-0000";
inline constexpr char emailPadrao[] = "suporte@exemplo.com.br";

}  // namespace gui
