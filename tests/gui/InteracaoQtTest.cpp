// The Qt Interacao called from a worker thread, as the stages call it: boxes answered on the GUI
// thread and their answers brought back, the progress window fed by queued calls, and a window
// that goes away while a run still talks to it.
#include <QLabel>
#include <QThread>
#include <QtTest>
#include <memory>
#include <string>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/validacao/InteracaoQt.h"
#include "gui/validacao/JanelaProgresso.h"

using namespace gui;
using contexto::Botoes;
using contexto::Icone;
using contexto::Resposta;

namespace {

// An InteracaoQt over a window, with the step messages it signalled.
struct ComMensagens {
    QWidget janela;
    InteracaoQt ui{&janela};
    QStringList processos;
    ComMensagens() {
        respostasDeTeste();
        QObject::connect(&ui, &InteracaoQt::processoMostrado,
                         [this](const QString& p) { processos << p; });
    }
};

}  // namespace

class InteracaoQtTest : public QObject {
    Q_OBJECT

  private slots:
    void caixasDaThreadDaExecucaoVoltamComAResposta() {
        QWidget janela;
        InteracaoQt ui(&janela);
        Resposta primeira = Resposta::Ok;
        bool parar = false;
        Qt::HANDLE threadDaCaixa = nullptr;
        respostasDeTeste({Resposta::Nao, Resposta::Sim}, [&](const contexto::Caixa&) {
            threadDaCaixa = QThread::currentThreadId();
        });
        apoio_gui::emOutraThread([&] {
            primeira =
                ui.mensagem("Pergunta", "Linha 1|Linha 2", Icone::Interrogacao, Botoes::SimNao);
            parar = ui.perguntaParar("Erro gravando arquivo de erros");
        });
        QCOMPARE(primeira, Resposta::Nao);
        QVERIFY(parar);
        QCOMPARE(threadDaCaixa, QThread::currentThreadId());  // shown on the GUI thread
        QCOMPARE(caixasMostradas().size(), std::size_t{2});
        QCOMPARE(caixasMostradas()[0].titulo, std::string("Pergunta"));
        QCOMPARE(caixasMostradas()[0].icone, Icone::Interrogacao);
        QVERIFY(QString::fromStdString(caixasMostradas()[1].texto)
                    .startsWith("Erro gravando arquivo de erros|"));
        QCOMPARE(caixasMostradas()[1].botoes, Botoes::SimNao);
        QCOMPARE(textoDaCaixa("Linha 1|Linha 2"), QStringLiteral("Linha 1\nLinha 2"));
    }

    void progressoDeCadaRegistroChegaAJanela() {
        ComMensagens comMensagens;
        InteracaoQt& ui = comMensagens.ui;
        const QStringList& processos = comMensagens.processos;
        apoio_gui::emOutraThread([&] {
            ui.abreProgresso();
            ui.mostraProcesso("Importando Dados de A");
            for (int i = 1; i <= 200000; ++i)
                ui.mostraPercentual(i * 100.0 / 200000);
        });
        QTRY_VERIFY(ui.janelaProgresso() && ui.janelaProgresso()->percentual() == 100);
        QCOMPARE(ui.janelaProgresso()->windowTitle(), QStringLiteral("Validação em Andamento"));
        QCOMPARE(ui.janelaProgresso()->processo(), QStringLiteral("Importando Dados de A"));
        QCOMPARE(processos, QStringList{"Importando Dados de A"});
        QPointer<JanelaProgresso> progresso = ui.janelaProgresso();
        apoio_gui::emOutraThread([&] { ui.fechaProgresso(); });
        QTRY_VERIFY(!progresso);
    }

    // Messages in a row reach the window as the last of them; one sent after another call is never
    // merged into a message before that call.
    void mensagensSeguidasChegamComoAUltima() {
        ComMensagens m;
        apoio_gui::emOutraThread([&m] {
            m.ui.abreProgresso();
            m.ui.mostraProcesso("Copiando");
            m.ui.fechaProgresso();
            m.ui.abreProgresso();
            for (int i = 1; i <= 5000; ++i)
                m.ui.mostraProcesso("Fundo " + std::to_string(i));
        });
        QTRY_VERIFY(!m.processos.isEmpty() && m.processos.back() == QStringLiteral("Fundo 5000"));
        QCOMPARE(m.processos.first(), QStringLiteral("Copiando"));
        QCOMPARE(m.ui.janelaProgresso()->processo(), QStringLiteral("Fundo 5000"));
    }

    // A window destroyed during its run answers the run's calls itself, unseen, so that neither
    // side waits for the other.
    void desligadaNaoMostraNadaENaoPrendeAExecucao() {
        respostasDeTeste({Resposta::Nao});
        QWidget janela;
        auto ui = std::make_unique<InteracaoQt>(&janela);
        QSemaphore chamou;
        Resposta resposta = Resposta::Nao;
        std::unique_ptr<QThread> t(QThread::create([&] {
            chamou.release();
            resposta = ui->mensagem("Fim", "texto", Icone::Exclamacao);
            ui->mostraPercentual(100);
            ui->perguntaParar("pare?");
        }));
        t->start();
        chamou.acquire();
        ui->desliga();
        while (!t->wait(QDeadlineTimer(20)))
            QCoreApplication::sendPostedEvents(ui.get());
        QCOMPARE(resposta, Resposta::Ok);
        QVERIFY(caixasMostradas().empty());
        QVERIFY(!ui->janelaProgresso());
    }
};

QTEST_MAIN(InteracaoQtTest)
#include "InteracaoQtTest.moc"
