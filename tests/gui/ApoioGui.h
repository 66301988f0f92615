// What the window tests share: working directories with the example mill's parameters and the
// example fortnight in a source folder.
#pragma once

#include <QList>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <memory>
#include <string_view>

#include "apoio/Apoio.h"
#include "gui/comum/Sessao.h"
#include "gui/shell/JanelaPrincipal.h"
#include "gui/validacao/PreparaValidacao_new2.h"
#include "run/PreparaValidacao.h"

namespace apoio_gui {

// A temporary folder holding `trabalho` (the working directory), `origem` (the example
// fortnight of mill 07, March 2021, fortnight 2) and an empty `destino`. With `comParametros`
// the working directory has the parameters record of mill 07, file D included.
struct PastaExemplo {
    explicit PastaExemplo(bool comParametros = true);

    apoio::PastaTemporaria pasta;
    const std::filesystem::path trabalho = pasta / "trabalho";
    const std::filesystem::path origem = pasta / "origem";
    const std::filesystem::path destino = pasta / "destino";

    // Replaces the first occurrence of `de` in the source file ending in `sufixo` ("B.TXT").
    void altera(std::string_view sufixo, std::string_view de, std::string_view para) const;

    // Validates the fortnight from `origem` into `destino` in the core, as the validation window
    // does, keeping both folders in "Zentra.INI". The approved archive's path (its receipt beside
    // it); empty when the run was not approved. REQUIRES: made with the parameters.
    std::filesystem::path validaAprovado() const;
    // A run of the core from `origem` to `destino` of March 2021, fortnight `qz`, every box
    // answered at once.
    run::Resultado valida(int qz = 2) const;
};

// The desktop program over a PastaExemplo: the folder is made at once, the main window by `abre`
// (so a test can prepare the working directory first, or open the program again over it).
struct ProgramaDeTeste {
    explicit ProgramaDeTeste(bool comParametros = true) : pasta(comParametros) {}

    PastaExemplo pasta;
    std::unique_ptr<gui::Sessao> sessao;
    std::unique_ptr<gui::JanelaPrincipal> principal;

    // A new Sessao whose today is `hoje`, and its main window on screen; false when the window
    // did not come on screen.
    bool abre(store::DiaMesAno hoje = {10, 4, 2021});
};

// Opens the validation window from the main window's button and fills it in as the user would:
// March 2021, fortnight 2, the two folders typed in. Nothing when it did not open.
gui::PreparaValidacao_new2* abreValidacaoPreenchida(gui::JanelaPrincipal& principal,
                                                    const std::filesystem::path& origem,
                                                    const std::filesystem::path& destino);
// Clicks "&Validar" and waits until the run is over (a Qt Test check: fails the test after 60 s).
void validaEEspera(gui::PreparaValidacao_new2* janela);

// Runs `f` on a thread of its own while this thread's event loop turns, as a run does (a Qt Test
// check: fails the test when the thread has not ended after 30 s).
template <class F>
void emOutraThread(F f) {
    std::unique_ptr<QThread> t(QThread::create(std::move(f)));
    t->start();
    QTRY_VERIFY_WITH_TIMEOUT(t->isFinished(), 30000);
}

// The width a column of `tabela` needs to show `texto` whole: what its item delegate asks for,
// with the grid line beside it.
int larguraPedida(const QTableView& tabela, const QString& texto);

// The windows of type `Janela` open in the main window's MDI area, oldest first.
template <class Janela>
QList<Janela*> janelasAbertas(const gui::JanelaPrincipal& principal) {
    QList<Janela*> r;
    for (QMdiSubWindow* sub : principal.area()->subWindowList())
        if (auto* j = qobject_cast<Janela*>(sub->widget())) r.append(j);
    return r;
}

}  // namespace apoio_gui
