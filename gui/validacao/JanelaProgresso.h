// The progress window of the stages, "Validação em Andamento": the step message and the
// percentage of the running stage. It has no buttons and cannot be closed by the user.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace gui {

class JanelaProgresso : public QWidget {
    Q_OBJECT
  public:
    explicit JanelaProgresso(QWidget* pai = nullptr);

    void mostraProcesso(const QString& nomeProcesso);
    void mostraPercentual(double percentual);
    // Closes the window for good (a plain close request is refused).
    void encerra();

    QString processo() const;
    int percentual() const;

  protected:
    void closeEvent(QCloseEvent* evento) override;

  private:
    QLabel* processo_;
    QProgressBar* barra_;
    QLabel* percentual_;
    bool encerrando_ = false;
};

}  // namespace gui
