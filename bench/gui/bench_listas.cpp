// bench-listas TRABALHO: how the file-A list window feels on a large mill, over the data files
// of a validation already run in TRABALHO. Prints the time to its first rows on screen, to a
// change of tab, to Ctrl+End, the totals pass, and the program's peak memory with the window
// open.
//
// Run on demand by bench/listas, on the offscreen platform; never by ctest.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <QTest>
#include <cstdio>

#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/listas/ModeloLista.h"

namespace {

double ms(QElapsedTimer& t) {
    const double r = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    return r;
}

// Peak resident memory of the process, in MB.
long picoMB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : status.readAll().split('\n'))
        if (l.startsWith("VmHWM:")) return l.mid(6).trimmed().split(' ')[0].toLong() / 1024;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Uso: bench-listas TRABALHO\n", stderr);
        return 3;
    }
    gui::Sessao sessao(QString::fromLocal8Bit(argv[1]).toStdString());
    QElapsedTimer t;
    t.start();
    gui::BrowseVXDAT90A janela(sessao, [](QWidget*, const QString&) {});
    janela.resize(1100, 600);
    janela.show();
    if (!QTest::qWaitForWindowExposed(&janela)) return 1;
    QApplication::processEvents();
    std::printf("primeiras linhas na tela: %.0f ms (%d cargas)\n", ms(t),
                janela.modelo().rowCount());
    if (!QTest::qWaitFor([&] { return !janela.somando(); }, 60000)) return 1;
    std::printf("totais: %.0f ms depois delas (%s)\n", ms(t),
                qPrintable(janela.totais().join(QStringLiteral(" / "))));

    auto* abas = janela.findChild<QTabBar*>();
    abas->setCurrentIndex(1);
    QApplication::processEvents();
    std::printf("troca de aba: %.0f ms\n", ms(t));
    if (!QTest::qWaitFor([&] { return !janela.somando(); }, 60000)) return 1;
    t.restart();

    janela.tabela()->setFocus();
    QTest::keyClick(janela.tabela(), Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    std::printf("Ctrl+End: %.0f ms (linha %d)\n", ms(t), janela.linhaAtual() + 1);

    janela.aplicaFiltro();
    if (!QTest::qWaitFor([&] { return !janela.somando(); }, 60000)) return 1;
    std::printf("leitura de novo com os totais: %.0f ms\n", ms(t));
    std::printf("pico de memória: %ld MB\n", picoMB());
    return 0;
}
