// The one helper for a window's long work: progress and result on the GUI thread, a job asked to
// stop by its flag or its interrupt, and nothing delivered once the window is gone; then every
// window with work of its own destroyed while that work runs.
#include <QApplication>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "ApoioGui.h"
#include "gui/auxiliares/JanelaVerificacao.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Trabalhos.h"
#include "gui/diagnostico/JanelaConferencia.h"
#include "gui/diagnostico/JanelaDiasFundo.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/historico/JanelaHistorico.h"
#include "gui/listas/JanelasDeLista.h"
#include "gui/relatorios/ProgressoRelatorio.h"
#include "gui/shell/AreaJanelas.h"
#include "store/Status.h"

using namespace gui;

namespace {

bool naThreadDaJanela() {
    return QThread::currentThread() == qApp->thread();
}

// A job that runs until it is asked to stop, by its flag or (`porInterrupcao`) by its interrupt
// alone, and records that it ended.
struct TrabalhoQueEspera {
    std::atomic<bool> interrompido{false};
    std::atomic<bool> comecou{false};
    std::atomic<bool> terminou{false};
    bool porInterrupcao = false;

    int operator()(const Andamento& andamento) {
        comecou = true;
        while (!(porInterrupcao ? interrompido.load() : andamento.cancelado()))
            QThread::msleep(1);
        terminou = true;
        return 7;
    }
};

}  // namespace

class TrabalhosTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::PastaExemplo> pasta;
    std::unique_ptr<Sessao> sessao;

    static AbreJanela abre() {
        return [](QWidget* conteudo, const QString&) { conteudo->deleteLater(); };
    }

    // Destroys `janela` at once: none of its jobs is left running.
    template <class Janela>
    static void destroi(const char* nome, Janela* janela) {
        delete janela;
        QVERIFY2(Trabalhos::emCursoNoPrograma() == 0, nome);
    }
    // As destroi; then, with the event loop turned, `sinal` of its end was never sent.
    template <class Janela, class Sinal>
    static void destroi(const char* nome, Janela* janela, Sinal sinal) {
        QSignalSpy fim(janela, sinal);
        destroi(nome, janela);
        QTest::qWait(50);
        QVERIFY2(fim.count() == 0, nome);
    }

  private slots:
    void init() {
        pasta = std::make_unique<apoio_gui::PastaExemplo>();
        sessao = std::make_unique<Sessao>(pasta->trabalho);
    }

    void progressoEResultadoChegamNaThreadDaJanelaEmOrdem() {
        Trabalhos trabalhos;
        std::vector<int> informados;
        std::vector<int> entregues;
        bool foraDaJanela = false;
        Tarefa t = trabalhos.inicia(
            [](const Andamento& andamento) {
                for (int i = 1; i <= 100; ++i)
                    andamento.informa(i);
                return 42;
            },
            [&](int r) {
                foraDaJanela = foraDaJanela || !naThreadDaJanela();
                entregues.push_back(r);
            },
            {.aoInformar = [&](int v) {
                foraDaJanela = foraDaJanela || !naThreadDaJanela();
                // Nothing comes after the result.
                QVERIFY(entregues.empty());
                informados.push_back(v);
            }});
        QVERIFY(t.emAndamento());
        QVERIFY(trabalhos.ocupado());
        QTRY_COMPARE(entregues, std::vector<int>{42});
        QVERIFY(!t.emAndamento());
        QVERIFY(!trabalhos.ocupado());
        QVERIFY(!foraDaJanela);
        // Merged as the GUI thread takes them, but in order and ending at the last.
        QVERIFY(!informados.empty());
        QVERIFY(std::is_sorted(informados.begin(), informados.end()));
        QCOMPARE(informados.back(), 100);
        QCOMPARE(Trabalhos::emCursoNoPrograma(), 0);
    }

    void trabalhoSemAndamentoTambemEntrega() {
        Trabalhos trabalhos;
        QString entregue;
        trabalhos.inicia([] { return QStringLiteral("pronto"); },
                         [&](const QString& r) { entregue = r; });
        QTRY_COMPARE(entregue, QStringLiteral("pronto"));
    }

    // Asked to stop, the job ends; pedeParada still hands over its result, cancela and encerra
    // drop it. A job that polls no flag ends by its interrupt.
    void pararUmTrabalho_data() {
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("porInterrupcao");
        QTest::addColumn<bool>("entregue");
        for (const bool interrupcao : {false, true}) {
            const char* modo = interrupcao ? " pela interrupção" : " pela bandeira";
            QTest::addRow("pedeParada%s", modo) << "pedeParada" << interrupcao << true;
            QTest::addRow("cancela%s", modo) << "cancela" << interrupcao << false;
            QTest::addRow("encerra%s", modo) << "encerra" << interrupcao << false;
        }
    }
    void pararUmTrabalho() {
        QFETCH(QString, como);
        QFETCH(bool, porInterrupcao);
        QFETCH(bool, entregue);
        auto trabalho = std::make_shared<TrabalhoQueEspera>();
        trabalho->porInterrupcao = porInterrupcao;
        Trabalhos trabalhos;
        int entregas = 0;
        Tarefa t = trabalhos.inicia([trabalho](const Andamento& a) { return (*trabalho)(a); },
                                    [&](int r) {
                                        QCOMPARE(r, 7);
                                        ++entregas;
                                    },
                                    {.interrompe = [trabalho] { trabalho->interrompido = true; }});
        QTRY_VERIFY(trabalho->comecou.load());
        QTest::qWait(20);
        QVERIFY(!trabalho->terminou);

        if (como == "pedeParada") t.pedeParada();
        if (como == "cancela") t.cancela();
        if (como == "encerra") {
            trabalhos.encerra();
            // Waited for: over before encerra returns.
            QVERIFY(trabalho->terminou);
            QVERIFY(!t.emAndamento());
        }
        QTRY_VERIFY(trabalho->terminou.load());
        QTRY_VERIFY(!trabalhos.ocupado());
        QTest::qWait(20);
        QCOMPARE(entregas, entregue ? 1 : 0);
        QVERIFY(!t.emAndamento());
        QCOMPARE(Trabalhos::emCursoNoPrograma(), 0);
    }

    // The owner goes while the job runs, and while the job's end and progress are already queued
    // to it: the job is waited for, and neither its progress nor its result ever arrives.
    void nadaChegaDepoisDoDono_data() {
        QTest::addColumn<bool>("jaTerminado");
        QTest::newRow("em curso") << false;
        QTest::newRow("fim na fila") << true;
    }
    void nadaChegaDepoisDoDono() {
        QFETCH(bool, jaTerminado);
        auto trabalho = std::make_shared<TrabalhoQueEspera>();
        auto chamadas = std::make_shared<int>(0);
        auto dono = std::make_unique<Trabalhos>();
        dono->inicia(
            [trabalho, jaTerminado](const Andamento& a) {
                a.informa(1);
                if (jaTerminado) {
                    trabalho->terminou = true;
                    return 0;
                }
                return (*trabalho)(a);
            },
            [chamadas](int) { ++*chamadas; }, {.aoInformar = [chamadas](int) { ++*chamadas; }});
        // No event is handled meanwhile: what the job posts stays queued.
        while (!(jaTerminado ? trabalho->terminou.load() : trabalho->comecou.load()))
            QThread::msleep(1);
        if (jaTerminado) QThread::msleep(20);
        dono.reset();
        QVERIFY(trabalho->terminou);
        QCOMPARE(Trabalhos::emCursoNoPrograma(), 0);
        QTest::qWait(50);
        QCOMPARE(*chamadas, 0);
    }

    // Every window whose work goes to a worker thread, destroyed at once with its work under
    // way: none of its jobs outlives it and none of its ends is delivered.
    void cadaJanelaDestruidaDuranteSeuTrabalho() {
        destroi("verificação",
                new JanelaVerificacao(QString::fromStdString((pasta->pasta / "x.ZIP").string())),
                &JanelaVerificacao::verificado);
        destroi("conferência", new JanelaConferencia(*sessao, abre()),
                &JanelaConferencia::conferenciaTerminada);
        destroi("dias do fundo", new JanelaDiasFundo(*sessao, {}), &JanelaDiasFundo::diasLidos);
        destroi("linha do arquivo",
                new JanelaLinha(pasta->origem / "0720321A.TXT", import::LayoutArquivo::A, 1),
                &JanelaLinha::linhaLida);
        destroi("histórico", new JanelaHistorico(*sessao));
        destroi("lista", new BrowseVXDAT90A(*sessao, abre()), &JanelaLista::totaisCalculados);
        destroi("área das janelas", new AreaJanelas, &AreaJanelas::fundoDesenhado);
    }

    // A report's build that reads until it is told to stop: destroying its window stops and
    // waits for it, and the preview is never asked for.
    void relatorioDestruidoDuranteAMontagem() {
        auto lendo = std::make_shared<std::atomic<bool>>(false);
        auto terminou = std::make_shared<std::atomic<bool>>(false);
        bool previa = false;
        auto* janela = new ProgressoRelatorio(
            QStringLiteral("Progresso..."), QStringLiteral("Cancelar"),
            [lendo, terminou](const auto& progresso, reports::Relatorio*) {
                *lendo = true;
                while (progresso(50))
                    QThread::msleep(1);
                *terminou = true;
                return store::erro::Interrompido;
            },
            [&previa](reports::Relatorio) { previa = true; });
        QTRY_VERIFY(lendo->load());
        QSignalSpy terminouSinal(janela, &ProgressoRelatorio::terminou);
        delete janela;
        QVERIFY(terminou->load());
        QCOMPARE(Trabalhos::emCursoNoPrograma(), 0);
        QTest::qWait(50);
        QVERIFY(!previa);
        QCOMPARE(terminouSinal.count(), 0);
    }
};

QTEST_MAIN(TrabalhosTest)
#include "TrabalhosTest.moc"
