// The presentation window, the debug window and the CPF/CNPJ test window, driven as a user would.

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "apoio/Apoio.h"
#include "gui/auxiliares/ImagemSvg.h"
#include "gui/auxiliares/ShowCliente.h"
#include "gui/auxiliares/WinValidarCPF.h"
#include "gui/auxiliares/WindowDebugger.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/shell/Teclado.h"

using namespace std::chrono_literals;

namespace {

// A working directory of its own and the Sessao over it.
struct Ambiente {
    // Declared before `sessao`, whose initialiser takes its path; destruction runs in reverse, so
    // the folder outlives the Sessao.
    QTemporaryDir pasta;
    gui::Sessao sessao{pasta.path().toStdString()};

    // The length is passed explicitly and the bytes are not converted, so a Latin-1 file reaches
    // the disk as written. The tests call it before creating the window that reads the settings.
    void escreveIni(const QByteArray& conteudo) const {
        apoio::escreveArquivo(sessao.arquivoIni(), {conteudo.constData(), size_t(conteudo.size())});
    }
};

// The visible labels' texts, top to bottom and left to right, as the user reads them.
QStringList textosLidos(const QWidget* janela) {
    // Positions are mapped to the window, because labels inside different containers have
    // coordinates that cannot be compared directly. Labels at (10, 40) and (90, 40) are ordered by
    // x, and one at (0, 50) follows both.
    QList<QLabel*> rotulos = janela->findChildren<QLabel*>();
    rotulos.removeIf([](const QLabel* r) { return !r->isVisible() || r->text().isEmpty(); });
    std::sort(rotulos.begin(), rotulos.end(), [janela](const QLabel* a, const QLabel* b) {
        const QPoint pa = a->mapTo(janela, QPoint(0, 0)), pb = b->mapTo(janela, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    QStringList textos;
    for (const QLabel* r : rotulos)
        textos << r->text();
    return textos;
}

// The control of type T in `janela` that reads `texto`.
template <typename T = QPushButton>
T* comTexto(const QWidget* janela, const QString& texto) {
    // The first exact match wins, and null means none. A mnemonic's ampersand is part of text(),
    // so it would have to be in `texto` too.
    for (T* c : janela->findChildren<T*>())
        if (c->text() == texto) return c;
    return nullptr;
}

QString texto(const std::string& s) {
    return QString::fromStdString(s);
}

// The ways the presentation window can be told to go: four mouse gestures, a direct call to
// `fecha`, and losing activation to another window.
enum class Fechamento {
    CliqueEsquerdo,
    CliqueDireito,
    CliqueDuplo,
    CliqueNoTexto,
    Pedido,
    Inativa
};

}  // namespace

// Qt needs the type registered, at global scope and ahead of its use, before it can be a test data
// column.
Q_DECLARE_METATYPE(Fechamento)

class AuxiliaresTest : public QObject {
    Q_OBJECT
  private slots:
    // As the program does at start-up: Enter moves on as Tab does.
    void initTestCase() { gui::instalaTeclado(); }
    // Qt Test calls this before each test function and each data row. The box counts below, such
    // as exactly one per row, depend on every run starting afresh.
    void init() { gui::respostasDeTeste(); }

    // Qt Test pairs a `_data` slot with the test of the same name by the suffix and runs that test
    // once per row, so the two must be renamed together.
    void ShowClienteMostraSistemaEdicaoContatoEVersao_data();
    void ShowClienteMostraSistemaEdicaoContatoEVersao();
    void ShowClienteAbreCentradaSobreAPrincipalOuNoLugarGuardado_data();
    void ShowClienteAbreCentradaSobreAPrincipalOuNoLugarGuardado();
    void ShowClienteFechaAoPrimeiroSinalDoUsuario_data();
    void ShowClienteFechaAoPrimeiroSinalDoUsuario();
    void ShowClienteFechaSozinhaQuandoOTempoAcaba();
    void LogoOcupaALarguraSemDeformar();

    void WindowDebuggerLigaODebugEOkFecha();

    void WinValidarCPFDizSeONumeroValeNumaCaixa_data();
    void WinValidarCPFDizSeONumeroValeNumaCaixa();
    void WinValidarCPFGuardaONumeroEntreAberturas();
    void WinValidarCPFEnterLevaAoValidar();
};

// Phone and e-mail fall back to their defaults separately: a file with only Telefone still shows
// the default e-mail. The second row also has spaces around the equals sign, which must not reach
// the label. In the Latin-1 row the literal is split after \xe9 because the following "c" would
// otherwise be read as another hexadecimal digit.
void AuxiliaresTest::ShowClienteMostraSistemaEdicaoContatoEVersao_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("telefone");
    QTest::addColumn<QString>("email");

    QTest::newRow("sem Zentra.INI")
        << QByteArray() << QString(gui::telefonePadrao) << QString(gui::emailPadrao);
    QTest::newRow("contatos da usina")
        << QByteArray(
               "[Main]\r\nXPos=0\r\n[ShowCliente]\r\nTelefone = Fone: (16) 3333-4444\r\n"
               "Email=cpd@usina.com.br\r\n")
        << "Fone: (16) 3333-4444"
        << "cpd@usina.com.br";
    QTest::newRow("só o telefone") << QByteArray("[ShowCliente]\r\nTelefone=Ramal 21\r\n")
                                   << "Ramal 21" << QString(gui::emailPadrao);
    // Written by hand on Windows, in its ANSI code page.
    QTest::newRow("Latin-1") << QByteArray(
                                    "[ShowCliente]\r\nTelefone=Suporte T\xe9"
                                    "cnico\r\n")
                             << "Suporte Técnico" << QString(gui::emailPadrao);
}

void AuxiliaresTest::ShowClienteMostraSistemaEdicaoContatoEVersao() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, telefone);
    QFETCH(QString, email);
    Ambiente a;
    if (!ini.isEmpty()) a.escreveIni(ini);
    // Longer than what is shown: the label is expected to read "2.16.3", the first six characters.
    a.sessao.VERSAO = "2.16.345-teste";

    // An hour keeps the window's own timer from closing it in the middle of the checks. It has no
    // parent here, so the test deletes it at the end.
    auto* janela = new gui::ShowCliente(a.sessao, nullptr, 1h);
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela));

    // Listed in screen order, which is how `textosLidos` returns them, so a label that changes
    // place fails the test as surely as one that changes text.
    const QStringList esperados{"Sistema de Validação de Dados",
                                "CONSECANA",
                                "PE 2018/2021",
                                telefone,
                                email,
                                "Versão",
                                "2.16.3"};
    QCOMPARE(textosLidos(janela), esperados);
    delete janela;
}

// The second row has a position under another window's section, which must not be taken for this
// one's.
void AuxiliaresTest::ShowClienteAbreCentradaSobreAPrincipalOuNoLugarGuardado_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QPoint>("canto");  // (-1, -1): centred over the main window

    QTest::newRow("sem lugar guardado") << QByteArray() << QPoint(-1, -1);
    QTest::newRow("lugar de outra janela")
        << QByteArray("[WindowDebugger]\r\nXPos=10\r\nYPos=20\r\n") << QPoint(-1, -1);
    QTest::newRow("lugar guardado")
        << QByteArray("[ShowCliente]\r\nXPos=30\r\nYPos=40\r\n") << QPoint(30, 40);
}

void AuxiliaresTest::ShowClienteAbreCentradaSobreAPrincipalOuNoLugarGuardado() {
    QFETCH(QByteArray, ini);
    QFETCH(QPoint, canto);
    Ambiente a;
    if (!ini.isEmpty()) a.escreveIni(ini);
    QWidget principal;
    // Placed so that its centre, near (649, 499), is far from the stored corner (30, 40), and the
    // two outcomes cannot be confused.
    principal.setGeometry(200, 150, 900, 700);
    principal.show();

    auto* janela = new gui::ShowCliente(a.sessao, &principal, 1h);
    janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela));
    if (canto == QPoint(-1, -1)) {
        const QPoint desvio = janela->frameGeometry().center() - principal.frameGeometry().center();
        // Halving odd and even sizes can put the centres a pixel apart on each axis, so (1, 1)
        // passes and (2, 1) fails.
        QVERIFY2(desvio.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("desvio %1,%2").arg(desvio.x()).arg(desvio.y())));
    } else {
        // For a top-level window pos() is the corner of the frame, so the stored numbers are
        // compared with the frame and not with the contents.
        QCOMPARE(janela->pos(), canto);
    }
    delete janela;
}

void AuxiliaresTest::ShowClienteFechaAoPrimeiroSinalDoUsuario_data() {
    QTest::addColumn<Fechamento>("como");
    QTest::newRow("clique esquerdo") << Fechamento::CliqueEsquerdo;
    QTest::newRow("clique direito") << Fechamento::CliqueDireito;
    QTest::newRow("clique duplo") << Fechamento::CliqueDuplo;
    QTest::newRow("clique sobre um texto") << Fechamento::CliqueNoTexto;
    QTest::newRow("pedido da principal") << Fechamento::Pedido;
    QTest::newRow("outra janela ativada") << Fechamento::Inativa;
}

// Each row uses one way of closing and then expects two stages: the window is hidden first and
// deleted afterwards. The QPointer makes both observable, as it turns null once the window has
// deleted itself.
void AuxiliaresTest::ShowClienteFechaAoPrimeiroSinalDoUsuario() {
    QFETCH(Fechamento, como);
    Ambiente a;
    QWidget principal;
    principal.setGeometry(100, 100, 800, 600);
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));

    // The one-hour limit rules out the timer as the reason for closing.
    QPointer<gui::ShowCliente> janela = new gui::ShowCliente(a.sessao, &principal, 1h);
    janela->show();
    janela->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(janela));
    // Being shown and made active is no reason to go.
    QCoreApplication::processEvents();
    QVERIFY(janela && janela->isVisible());

    switch (como) {
        case Fechamento::CliqueEsquerdo:
            QTest::mouseClick(janela, Qt::LeftButton);
            break;
        case Fechamento::CliqueDireito:
            // A point near the corner, so the right click is tried away from the centre where the
            // other clicks land.
            QTest::mouseClick(janela, Qt::RightButton, {}, QPoint(5, 5));
            break;
        case Fechamento::CliqueDuplo:
            QTest::mouseDClick(janela, Qt::LeftButton);
            break;
        // The event goes to the label first, so this row shows that a child widget does not
        // swallow the click.
        case Fechamento::CliqueNoTexto: {
            auto* rotulo = comTexto<QLabel>(janela, "CONSECANA");
            QVERIFY(rotulo);
            QTest::mouseClick(rotulo, Qt::LeftButton);
            break;
        }
        case Fechamento::Pedido:
            janela->fecha();
            break;
        case Fechamento::Inativa:
            principal.activateWindow();
            // Activation changes arrive through the event loop, so this case has to wait, whereas
            // the others must have hidden the window by the time the call returns.
            QTRY_VERIFY(!janela || !janela->isVisible());
            break;
    }
    QVERIFY(!janela || !janela->isVisible());
    // Deletion may be left to the event loop, hence the retry instead of an immediate check.
    QTRY_VERIFY(janela.isNull());
}

// There is no wait for the window to be exposed: with 50 ms to live it could be gone before such a
// wait saw it.
void AuxiliaresTest::ShowClienteFechaSozinhaQuandoOTempoAcaba() {
    Ambiente a;
    QPointer<gui::ShowCliente> janela = new gui::ShowCliente(a.sessao, nullptr, 50ms);
    janela->show();
    QTRY_VERIFY(janela.isNull());
}

// Takes one widget through three loads: a file that does not exist, a good one and a broken one.
// Pixels are read from a grab of the widget, so what is checked is the painting and not just the
// return values.
void AuxiliaresTest::LogoOcupaALarguraSemDeformar() {
    Ambiente a;
    const auto arquivo = a.sessao.pastaTrabalho / "faixa.svg";
    apoio::escreveArquivo(arquivo,
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"10\" "
                          "viewBox=\"0 0 40 10\"><rect width=\"40\" height=\"10\" "
                          "fill=\"#ff0000\"/></svg>");
    gui::ImagemSvg logo;
    logo.resize(200, 200);
    // A known white background makes every pixel the image leaves uncovered recognisable.
    logo.setAutoFillBackground(true);
    logo.setPalette(QPalette(Qt::white));

    QVERIFY(!logo.carrega(QString::fromStdString((a.sessao.pastaTrabalho / "falta.svg").string())));
    QVERIFY(!logo.temImagem());
    QCOMPARE(logo.grab().toImage().pixelColor(100, 100), QColor(Qt::white));

    QVERIFY(logo.carrega(QString::fromStdString(arquivo.string())));
    const QImage imagem = logo.grab().toImage();
    // Four times as wide as tall: 200 by 50, in the middle of the square.
    QCOMPARE(imagem.pixelColor(2, 100), QColor(Qt::red));
    // At 200 by 50 the band covers y from 75 to about 125. The red samples lie near both side
    // edges at y 100, while 60 and 140 fall above and below it; a stretched image would turn those
    // two red.
    QCOMPARE(imagem.pixelColor(197, 100), QColor(Qt::red));
    QCOMPARE(imagem.pixelColor(100, 60), QColor(Qt::white));
    QCOMPARE(imagem.pixelColor(100, 140), QColor(Qt::white));

    apoio::escreveArquivo(arquivo, "não é SVG");
    // Must be set before the load that triggers the warning. The test also fails if the expected
    // warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Cannot read file"));
    QVERIFY(!logo.carrega(QString::fromStdString(arquivo.string())));
    // This point was red after the good load, so white shows that a failed load drops the earlier
    // image.
    QCOMPARE(logo.grab().toImage().pixelColor(100, 100), QColor(Qt::white));
}

void AuxiliaresTest::WindowDebuggerLigaODebugEOkFecha() {
    // Declared before the area, so the area and the windows in it are destroyed while their Sessao
    // still exists. Both rounds share this Sessao, and its `debug` is not reset between them.
    Ambiente a;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    for (int vez = 0; vez < 2; ++vez) {
        QPointer<QMdiSubWindow> sub = area.addSubWindow(new gui::WindowDebugger(a.sessao));
        // Makes closing delete the subwindow, so that the QPointer turning null proves OK closed
        // it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Set on opening, before the user does anything; a second window leaves it on.
        QVERIFY(a.sessao.debug);
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(sub));
        QCOMPARE(textosLidos(sub->widget()), QStringList{"Debug Ativado!"});

        auto* ok = comTexto(sub->widget(), "OK");
        QVERIFY(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        QTRY_VERIFY(sub.isNull());
        QVERIFY(a.sessao.debug);
    }
}

// Short numbers count as if padded with zeros: 1234552 is 00001234552, whose weighted sums 50 and
// 75 leave 6 and 9 modulo 11, giving check digits 5 and 2. Eleven equal digits need a rule of
// their own, because 11111111111 satisfies that arithmetic: sums 54 and 65 both leave 10, giving 1
// and 1. Punctuated numbers are refused, while blanks and letters alone are accepted.
void AuxiliaresTest::WinValidarCPFDizSeONumeroValeNumaCaixa_data() {
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<bool>("vale");

    QTest::newRow("CPF") << "52998224725" << true;
    QTest::newRow("CNPJ") << "11222333000181" << true;
    QTest::newRow("CPF sem os zeros à esquerda") << "1234552" << true;
    QTest::newRow("CPF com o último dígito trocado") << "52998224726" << false;
    QTest::newRow("CNPJ com o último dígito trocado") << "11222333000182" << false;
    QTest::newRow("onze dígitos iguais") << "11111111111" << false;
    QTest::newRow("onze zeros") << "00000000000" << false;
    QTest::newRow("catorze dígitos iguais") << "22222222222222" << false;
    QTest::newRow("CPF com pontos e traço") << "529.982.247-25" << false;
    QTest::newRow("CNPJ com pontos, barra e traço") << "11.222.333/0001-81" << false;
    QTest::newRow("em branco") << "" << true;
    QTest::newRow("só brancos") << "   " << true;
    QTest::newRow("letras") << "abc" << true;
}

// Types into the entry and clicks the button as a user would, then reads the outcome from the
// recorded boxes instead of from the screen.
void AuxiliaresTest::WinValidarCPFDizSeONumeroValeNumaCaixa() {
    QFETCH(QString, digitado);
    QFETCH(bool, vale);
    Ambiente a;
    gui::WinValidarCPF janela(a.sessao);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    auto* entrada = janela.findChild<QLineEdit*>();
    QVERIFY(entrada);
    QTest::keyClicks(entrada, digitado);
    QTest::mouseClick(comTexto(&janela, "Validar"), Qt::LeftButton);

    // Checked before front(), which needs a non-empty list; it also rules out a second box for the
    // same click.
    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    const contexto::Caixa& caixa = gui::caixasMostradas().front();
    if (vale) {
        QCOMPARE(texto(caixa.titulo), "OK");
        QCOMPARE(texto(caixa.texto), "CPF/CNPJ OK");
        QCOMPARE(caixa.icone, contexto::Icone::Exclamacao);
    } else {
        QCOMPARE(texto(caixa.titulo), "Atenção");
        QCOMPARE(texto(caixa.texto), "CPF/CNPJ Inválido");
        QCOMPARE(caixa.icone, contexto::Icone::Pare);
    }
    QCOMPARE(caixa.botoes, contexto::Botoes::Ok);
    // The answer does not close the window, so another number can be tried.
    QVERIFY(janela.isVisible());
}

// The number lives in `sessao.CPF`, not in the window, which is why it survives the first window's
// deletion and fills in the second.
void AuxiliaresTest::WinValidarCPFGuardaONumeroEntreAberturas() {
    Ambiente a;
    QMdiArea area;
    area.resize(800, 600);
    area.show();

    QPointer<QMdiSubWindow> sub = area.addSubWindow(new gui::WinValidarCPF(a.sessao));
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    auto* entrada = sub->widget()->findChild<QLineEdit*>();
    // Eighteen digits are typed and the first fourteen, the length of a CNPJ, are kept. The Sessao
    // has them at once, before either button is pressed.
    QTest::keyClicks(entrada, "112223330001819999");
    QCOMPARE(entrada->text(), "11222333000181");
    QCOMPARE(a.sessao.CPF, "11222333000181");
    QTest::mouseClick(comTexto(sub->widget(), "Cancelar"), Qt::LeftButton);
    QTRY_VERIFY(sub.isNull());
    // Cancelling shows no box, and it does not undo what was typed, as the next window proves.
    QVERIFY(gui::caixasMostradas().empty());

    sub = area.addSubWindow(new gui::WinValidarCPF(a.sessao));
    sub->show();
    entrada = sub->widget()->findChild<QLineEdit*>();
    QCOMPARE(entrada->text(), "11222333000181");
    QTest::mouseClick(comTexto(sub->widget(), "Validar"), Qt::LeftButton);
    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    QCOMPARE(texto(gui::caixasMostradas().back().texto), "CPF/CNPJ OK");

    // Erasing it is kept too.
    entrada->selectAll();
    QTest::keyClick(entrada, Qt::Key_Delete);
    QCOMPARE(a.sessao.CPF, "");
}

// Enter has two roles here: in the entry it only moves the focus, and on the button it presses it.
// It relies on `instalaTeclado` having run in initTestCase. The number is an invalid one, so the
// final text can only come from a check that really ran.
void AuxiliaresTest::WinValidarCPFEnterLevaAoValidar() {
    Ambiente a;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    QMdiSubWindow* sub = area.addSubWindow(new gui::WinValidarCPF(a.sessao));
    sub->show();
    // As the main window does: the focus goes to the window, and so to its entry.
    sub->widget()->setFocus();
    // Until its window is active, focusWidget() does not report the entry, and the comparison
    // below would fail.
    QVERIFY(QTest::qWaitForWindowActive(&area));
    auto* entrada = sub->widget()->findChild<QLineEdit*>();
    QCOMPARE(QApplication::focusWidget(), entrada);

    QTest::keyClicks(entrada, "52998224726");
    QTest::keyClick(entrada, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), comTexto(sub->widget(), "Validar"));
    // Shows that the first Enter did not also start the check.
    QVERIFY(gui::caixasMostradas().empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(gui::caixasMostradas().size(), size_t(1));
    QCOMPARE(texto(gui::caixasMostradas().front().texto), "CPF/CNPJ Inválido");
}

// Supplies main() with a QApplication, which widgets require. The moc output is included after it
// because the test class is declared in a source file and not in a header.
QTEST_MAIN(AuxiliaresTest)
#include "AuxiliaresTest.moc"
