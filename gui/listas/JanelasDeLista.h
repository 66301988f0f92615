// The seven list windows of the program, each the list window over its description; those with
// actions add them: the parameters list its insert, change and delete, the image list its change,
// the error list its printing and the window of the text-file line a finding names.
//
// GUI thread. A window that opens a form waits for it (takes no input) until the form ends, and
// then reads its list again.
#pragma once

#include <optional>

#include "gui/listas/JanelaLista.h"
#include "import/InspecaoLinha.h"

namespace gui {

class BrowseVXDAT900 : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDAT900(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);

    QPushButton* botaoIncluir() const { return incluir_; }

  private:
    void abreFormulario(bool inclusao);
    void exclui();

    QPushButton* incluir_;
};

class BrowseVXDAT90A : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDAT90A(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
};

class BrowseVXDAT90B : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDAT90B(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
};

class BrowseVXDAT90C : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDAT90C(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
};

class BrowseVXDAT90D : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDAT90D(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
};

class BrowseVXDATERR : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDATERR(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);

    // The line of A, B or C that the error line `linha` names ("(A):L-00012 =..."); empty when it
    // names none. A label of C carries a code, not a line: it names the line of C holding that
    // code's fortnight record, the record the finding compares.
    std::optional<import::LinhaCitada> linhaCitada(int linha) const;

  private:
    void mostraLinhaCitada();
};

class BrowseVXDAT9CC : public JanelaLista {
    Q_OBJECT
  public:
    BrowseVXDAT9CC(Sessao& sessao, AbreJanela abreJanela, QWidget* pai = nullptr);
};

}  // namespace gui
