// validador: the desktop program.
//
// Exit status: 0 after the main window closed, 2 when the working directory cannot be used, 3 for
// wrong arguments.

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "gui/comum/Sessao.h"
#include "gui/shell/Aplicacao.h"
#include "gui/shell/JanelaPrincipal.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("validador"));
    // No display name: Qt would add it to every caption. The program is named by its desktop
    // entry and window class.
    QApplication::setDesktopFileName(QStringLiteral("validador"));
    if (!gui::carregaTraducoesDoQt())
        std::fputs(
            "validador: traduções do Qt não encontradas; os diálogos do Qt ficam em inglês\n",
            stderr);

    QString erro;
    bool uso = false;
    const auto pasta = gui::pastaDeTrabalho(QApplication::arguments(), &erro, &uso);
    if (!pasta) {
        std::fprintf(stderr, "validador: %s\n", qPrintable(erro));
        if (uso) {
            std::fputs("Uso: validador [--pasta-trabalho PASTA]\n", stderr);
            return 3;
        }
        QMessageBox::critical(nullptr, QStringLiteral("Validador"), erro);
        return 2;
    }

    [[maybe_unused]] const gui::ArrastoDeJanelas arrasto;
    gui::Sessao sessao(*pasta);
    gui::JanelaPrincipal janela(sessao);
    janela.show();
    return QApplication::exec();
}
