// "Ativar Debug": switches the debug mode on for the rest of the program's life and says so. The
// switch is set when the window is made; "OK" only closes it.
//
// GUI thread only. The main window puts it in an MDI subwindow and keeps its place.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class WindowDebugger;
}

namespace gui {

class Sessao;

class WindowDebugger : public QWidget {
    Q_OBJECT
  public:
    // Keeps no reference to `sessao`.
    explicit WindowDebugger(Sessao& sessao, QWidget* pai = nullptr);
    ~WindowDebugger() override;

    // 185 by 92 dialog units: the size the MDI subwindow opens at.
    QSize sizeHint() const override;

  private:
    std::unique_ptr<Ui::WindowDebugger> ui_;
};

}  // namespace gui
