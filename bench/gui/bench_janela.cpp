// bench-janela ORIGEM: how the desktop program feels on a large mill. Prints the time from the
// start of main to the main window on screen, then validates the fortnight of mill 07 in ORIGEM
// from the validation window and prints the longest time the GUI thread's event loop went without
// a turn during the run (what a click in the main window could have had to wait), with the step
// the run was in when that wait ended.
//
// Run on demand by bench/janela, on the offscreen platform; never by ctest. Boxes are answered at
// once, as in the window tests.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "contexto/Validacao.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/shell/AreaJanelas.h"
#include "gui/shell/JanelaPrincipal.h"
#include "gui/validacao/PreparaValidacao_new2.h"
#include "run/Parametros.h"

int main(int argc, char** argv) {
    const auto inicio = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Uso: bench-janela ORIGEM\n", stderr);
        return 3;
    }
    QTemporaryDir trabalho;
    {
        contexto::InteracaoSilenciosa ui;
        contexto::Validacao v(trabalho.path().toStdString(), ui);
        run::AlteracaoParametros p;
        p.codigo = "07";
        p.unidade = "USINA GRANDE";
        p.cnpj = "11222333000181";
        p.validarD = 'S';
        if (run::GravaParametros(v, p) != 0) return 1;
    }
    gui::respostasDeTeste();
    gui::Sessao sessao(trabalho.path().toStdString());

    gui::JanelaPrincipal principal(sessao);
    principal.show();

    if (!QTest::qWaitForWindowExposed(&principal)) return 1;
    const auto mostrada = std::chrono::steady_clock::now();
    std::printf("janela principal mostrada em %.0f ms\n",
                std::chrono::duration<double, std::milli>(mostrada - inicio).count());

    const auto* area = qobject_cast<gui::AreaJanelas*>(principal.area());
    if (!QTest::qWaitFor([area] { return area->fundoPronto(); }, 30000)) return 1;
    std::printf("fundo desenhado em %.0f ms\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                    .count());

    principal.findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
    gui::PreparaValidacao_new2* janela = nullptr;
    for (QMdiSubWindow* sub : principal.area()->subWindowList())
        if (auto* j = qobject_cast<gui::PreparaValidacao_new2*>(sub->widget())) janela = j;
    if (!janela) return 1;
    janela->findChild<QSpinBox*>(QStringLiteral("entradaAno"))->setValue(2021);
    janela->findChild<QSpinBox*>(QStringLiteral("entradaMes"))->setValue(3);
    janela->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"))->setChecked(true);
    janela->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"))
        ->setText(QString::fromLocal8Bit(argv[1]));
    janela->findChild<QLineEdit*>(QStringLiteral("entradaPastaDestino"))->setText(trabalho.path());

    const auto* processo = janela->findChild<QLineEdit*>(QStringLiteral("textoProcesso"));
    QElapsedTimer relogio;
    qint64 ultimaVolta = 0;
    qint64 maiorIntervalo = 0;
    QString etapaDoMaior;
    int voltas = 0;
    // A precise 1 ms timer rather than a 0 ms one: spinning, the loop would take a core from the
    // run it measures.
    QTimer volta;
    volta.setTimerType(Qt::PreciseTimer);
    QObject::connect(&volta, &QTimer::timeout, [&] {
        const qint64 agora = relogio.nsecsElapsed();
        if (agora - ultimaVolta > maiorIntervalo) {
            maiorIntervalo = agora - ultimaVolta;
            etapaDoMaior = processo->text();
        }
        ultimaVolta = agora;
        ++voltas;
    });
    bool terminou = false;
    QObject::connect(janela, &gui::PreparaValidacao_new2::execucaoTerminada,
                     [&] { terminou = true; });
    relogio.start();
    volta.start(1);
    janela->findChild<QPushButton*>(QStringLiteral("botaoValidar"))->click();
    while (!terminou)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    volta.stop();
    std::printf("validação em %.2f s; %d voltas do laço de eventos; maior intervalo %.1f ms (%s)\n",
                static_cast<double>(relogio.elapsed()) / 1000.0, voltas,
                static_cast<double>(maiorIntervalo) / 1e6, qPrintable(etapaDoMaior));
    for (const contexto::Caixa& c : gui::caixasMostradas())
        std::printf("caixa: %s\n", c.titulo.c_str());
    return 0;
}
