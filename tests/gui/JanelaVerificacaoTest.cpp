// "Verificar Arquivo Compactado..." of the main window's "&Arquivo" menu: the file dialog, opened
// in the destination folder the validation window keeps, and the window that lists each file of
// the archive with its state.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "ApoioGui.h"
#include "gui/auxiliares/JanelaVerificacao.h"
#include "gui/comum/Caixas.h"
#include "gui/shell/JanelaPrincipal.h"
#include "run/Recibo.h"

using namespace gui;
namespace fs = std::filesystem;

class JanelaVerificacaoTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio_gui::ProgramaDeTeste> programa;
    // The approved archive that init() makes anew for each test.
    fs::path zip;
    // Where the last file dialog opened, noted by the timer in verificaPeloMenu() and empty if no
    // dialog came.
    QString pastaDoDialogo;

    // Chooses the menu item and answers its file dialog with `arquivo` (cancels it when empty);
    // the window opened for it, or null.
    JanelaVerificacao* verificaPeloMenu(const QString& arquivo) {
        pastaDoDialogo.clear();
        // trigger() does not return while the modal dialog is open, so the answer is arranged
        // beforehand: the timer goes on firing inside the dialog's own event loop.
        auto* espera = new QTimer(this);
        connect(espera, &QTimer::timeout, this, [this, espera, arquivo] {
            auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // Not up yet, or another modal window is in front: try again at the next tick.
            if (!dialogo) return;
            // Deleted later because this code runs within the timer's own signal. It is stopped
            // before the dialog is answered, so a further tick cannot answer twice.
            espera->deleteLater();
            espera->stop();
            // Read before a name is typed, so it is the folder the dialog opened in.
            pastaDoDialogo = dialogo->directory().absolutePath();
            // Typed, as a user would: the dialog's list may not have read the folder yet.
            dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(arquivo);
            // accept() is protected in QFileDialog but public in QDialog; being virtual, it still
            // runs the file dialog's version. With an empty name nothing is accepted, the dialog
            // stays visible and the reject() below cancels it.
            if (!arquivo.isEmpty())
                static_cast<QDialog*>(dialogo)->accept();  // QFileDialog hides it
            // A dialog that refused the name would wait for ever: the test fails instead.
            if (dialogo->isVisible()) dialogo->reject();
        });
        espera->start(10);
        // Earlier windows may still be open, as in the second test, so a new one is recognised by
        // the list growing and not by one being there.
        const auto antes = apoio_gui::janelasAbertas<JanelaVerificacao>(*programa->principal);
        programa->principal->findChild<QAction*>(QStringLiteral("acaoVerificarCompactado"))
            ->trigger();
        const auto depois = apoio_gui::janelasAbertas<JanelaVerificacao>(*programa->principal);
        return depois.size() > antes.size() ? depois.last() : nullptr;
    }

    // Each row as "name|state|detail".
    static QStringList linhas(const JanelaVerificacao* janela) {
        QStringList r;
        const auto* lista = janela->findChild<QTreeWidget*>(QStringLiteral("listaItens"));
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = lista->topLevelItem(i);
            // An empty detail leaves the closing bar, as in "0720321A.TXT|confere|".
            r << item->text(0) + "|" + item->text(1) + "|" + item->text(2);
        }
        return r;
    }
    static QString texto(const JanelaVerificacao* janela, const char* rotulo) {
        return janela->findChild<QLabel*>(QString::fromLatin1(rotulo))->text();
    }

  private slots:
    void init() {
        respostasDeTeste();
        programa = std::make_unique<apoio_gui::ProgramaDeTeste>();
        QVERIFY(programa->abre());
        // Needs the open program. If no archive results, init() fails and Qt Test skips the test
        // function instead of running it on an empty path.
        zip = programa->pasta.validaAprovado();
        QVERIFY(!zip.empty());
    }
    void cleanup() { programa.reset(); }

    void oArquivoAprovadoConfereEmCadaArquivo() {
        JanelaVerificacao* janela = verificaPeloMenu(QString::fromStdString(zip.string()));
        QCOMPARE(pastaDoDialogo, QString::fromStdString(programa->pasta.destino.string()));
        QVERIFY(janela);
        // The check goes on after the window opens, so the labels and rows are read once it has
        // ended.
        QTRY_VERIFY(!janela->verificando());
        QCOMPARE(texto(janela, "rotuloResultado"), QStringLiteral("ARQUIVO COMPACTADO VÁLIDO"));
        QVERIFY(texto(janela, "rotuloArquivo").endsWith(QStringLiteral("0720321.ZIP")));
        QVERIFY(!janela->findChild<QLabel*>(QStringLiteral("rotuloMotivo"))->isVisible());
        // Compared whole, so the order counts too: the four text files, then the archive itself
        // and its .sha256 file.
        QCOMPARE(linhas(janela),
                 (QStringList{"0720321A.TXT|confere|", "0720321B.TXT|confere|",
                              "0720321C.TXT|confere|", "0720321D.TXT|confere|",
                              "0720321.ZIP|confere|", "0720321.ZIP.sha256|confere|"}));
        QVERIFY(caixasMostradas().empty());
        janela->findChild<QPushButton*>(QStringLiteral("botaoFechar"))->click();
        // Waited for, as the closed window may leave the area only when later events are handled.
        QTRY_VERIFY(apoio_gui::janelasAbertas<JanelaVerificacao>(*programa->principal).isEmpty());
    }

    void oQueDifereOuNaoSeLeAparece() {
        // Another member's bytes in the receipt, then no receipt at all.
        const fs::path recibo = run::caminhoDoRecibo(zip);
        std::string conteudo = apoio::leArquivo(recibo);
        // The space after the name makes the whole name match.
        const auto linhaB = conteudo.find("ARQUIVO 0720321B.TXT ");
        QVERIFY(linhaB != std::string::npos);
        // The last character before that line's end is changed in place: '0' becomes '1' and
        // anything else becomes '0', so the result differs whatever stood there, and the line
        // keeps its length.
        char& ultimo = conteudo[conteudo.find('\n', linhaB) - 1];
        ultimo = ultimo == '0' ? '1' : '0';
        apoio::escreveArquivo(recibo, conteudo);
        JanelaVerificacao* difere = verificaPeloMenu(QString::fromStdString(zip.string()));
        QVERIFY(difere);
        QTRY_VERIFY(!difere->verificando());
        QCOMPARE(texto(difere, "rotuloResultado"),
                 QStringLiteral("ARQUIVO COMPACTADO DIFERE DO RECIBO"));
        // Looks for the altered member's row alone; the states of the others are not fixed here.
        QVERIFY(linhas(difere).contains(
            QStringLiteral("0720321B.TXT|difere|SHA-256 difere do recibo")));

        // The archive is left as it was, so the missing receipt alone accounts for the new result.
        fs::remove(recibo);
        JanelaVerificacao* ilegivel = verificaPeloMenu(QString::fromStdString(zip.string()));
        QVERIFY(ilegivel);
        QTRY_VERIFY(!ilegivel->verificando());
        QCOMPARE(texto(ilegivel, "rotuloResultado"), QStringLiteral("ARQUIVO COMPACTADO ILEGÍVEL"));
        QCOMPARE(texto(ilegivel, "rotuloMotivo"), QStringLiteral("Recibo não encontrado: ") +
                                                      QString::fromStdString(recibo.string()));
        QVERIFY(ilegivel->findChild<QLabel*>(QStringLiteral("rotuloMotivo"))->isVisible());
        // Without a receipt there is nothing to compare with, so no file gets a row, and the
        // reason label, hidden on success, is shown instead.
        QVERIFY(linhas(ilegivel).isEmpty());
    }

    // The empty name makes the helper cancel the dialog; null means that the number of windows did
    // not grow.
    void dialogoCanceladoNaoAbreJanela() { QCOMPARE(verificaPeloMenu({}), nullptr); }
};

QTEST_MAIN(JanelaVerificacaoTest)
#include "JanelaVerificacaoTest.moc"
