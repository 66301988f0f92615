// The parameters form and the image form, driven as a user would, over data files built in a
// working folder of each test's own.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <utility>
#include <vector>

#include "apoio/Apoio.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "gui/formularios/Entradas.h"
#include "gui/formularios/UpdateVXDAT900.h"
#include "gui/formularios/UpdateVXDAT9CC.h"
#include "gui/shell/Teclado.h"
#include "run/PreparaValidacao.h"
#include "store/ArquivoDados.h"

namespace fs = std::filesystem;

namespace {

// Every test declares one of these before its form, so the session is destroyed after the form
// that was given it.
struct Ambiente {
    // The order of the two members matters: they are initialised as declared, and `sessao` needs
    // the path of a folder that already exists. On the way out the session goes first and the
    // folder last.
    apoio::PastaTemporaria pasta;
    gui::Sessao sessao{pasta.caminho()};
};

// The records of a data file in physical order, with their rowids; none when it is missing.
template <class R>
std::vector<std::pair<std::int64_t, R>> registros(const fs::path& pasta) {
    std::vector<std::pair<std::int64_t, R>> r;
    store::ArquivoDados<R> arquivo(pasta);
    // Any failure to open gives the same empty list as a missing file, so a test that expects
    // records compares the size, or uses at(), before it relies on an element.
    if (arquivo.abre(store::modo::SoLeitura) != 0) return r;
    arquivo.posiciona();
    // The loop stops at the first status other than 0, whether that is the end of the file or a
    // read error.
    while (arquivo.proximo() == 0)
        r.emplace_back(arquivo.rowid(), arquivo.reg);
    arquivo.fecha();
    return r;
}

// A data file holding `conteudo`; the rowids of its records.
template <class R>
std::vector<std::int64_t> grava(const fs::path& pasta, const std::vector<R>& conteudo) {
    // The statuses of these calls are not looked at; a file that could not be built shows up as
    // too few rowids. R cannot be deduced from a braced list, so callers passing one name the
    // type, as in grava<store::PAR>(pasta, {r}), while a call with a vector variable may leave it
    // out.
    store::ArquivoDados<R> arquivo(pasta);
    arquivo.cria();
    arquivo.abre();
    for (const R& r : conteudo) {
        // `reg` is the buffer that adiciona() writes from, so it has to be filled before each
        // call.
        arquivo.reg = r;
        arquivo.adiciona();
    }
    // Closed before registros() opens the same file through another object.
    arquivo.fecha();
    // The rowids are read back in physical order, and the tests take rowids[i] as that of
    // conteudo[i]. This holds as long as records are added in sequence to a new file.
    std::vector<std::int64_t> rowids;
    for (const auto& [rowid, r] : registros<R>(pasta))
        rowids.push_back(rowid);
    return rowids;
}

// A plant's record with the three fields the tests vary as arguments. CODMICT and MUNICIPIO are
// filled although no test types into them, so that a save that lost them would show in
// mesmosCampos().
store::PAR parametros(std::string_view codigo, std::string_view cnpj, std::string_view emailesc) {
    store::PAR r;
    r.CODUSI = codigo;
    r.CODMICT = 71;
    r.NOMEUSINA = "USINA S\xC3O JOS\xC9";  // Latin-1, as stored
    // A hexadecimal escape takes in every hexadecimal digit after it. Here O and the blank end it;
    // a name with a letter from A to F, or a digit, right after the escape would need its literal
    // split in two.
    r.USI_EMPRESA = "USINA S\xC3O JOS\xC9 S/A";
    r.CGCUSINA = cnpj;
    r.MUNICIPIO = "SERT\xC3OZINHO";
    r.EMAILESC = emailesc;
    return r;
}

// `tonfor` is in thousandths of a tonne, the unit of a decimal with three places: 800 is 0,800 and
// 1'234'567 is 1.234,567.
store::EXPCC imagem(store::Long codfun, std::string_view tipo, store::Data data,
                    std::int64_t tonfor) {
    store::EXPCC r;
    r.CODFUN = codfun;
    r.TIPO = tipo;
    r.DATA = data;
    r.TONFOR = store::Decimal<15, 3>::deUnidades(tonfor);
    r.TONANA = store::Decimal<15, 3>::deUnidades(1'000'000);
    // Both counts are above 999 so that the thousands separator of their entries can be seen; the
    // form shows them as 1,234 and 1.200.
    r.CARFOR = 1234;
    r.CARANA = 1200;
    // From here on the values are all different and none is zero, so a save that cleared or
    // swapped any of these fields would be noticed when the records are compared.
    r.BRIX = 21.5;
    r.POL = 18.25;
    r.PZA = 84.9;
    r.FIBRA = 12.1;
    r.PC = 15.1234;
    r.AR = 0.6543;
    r.FDEP = 0.9;
    r.ATR = 140.5678;
    return r;
}

// Takes the full N bytes of the field, blanks at the end included, so a comparison also checks how
// the field was padded.
template <std::size_t N>
QByteArray bytes(const store::Texto<N>& campo) {
    return QByteArray(campo.dados(), N);
}

// Pads to the width of a field: brancos("S", 50) is the S and 49 blanks. A start already as long
// as `tamanho` comes back as it is, without being cut.
QByteArray brancos(QByteArray inicio, int tamanho) {
    return inicio + QByteArray(tamanho - inicio.size(), ' ');
}

// Reads the string as UTF-8, which suits the texts of the message boxes. Record fields are Latin-1
// and are compared as bytes instead; through here their accented letters would be spoilt.
QString texto(const std::string& s) {
    return QString::fromStdString(s);
}

// Looks a control up by its object name at any depth below `janela`, so those names are a contract
// between the forms and these tests.
template <class T = QLineEdit>
T* controle(const QWidget* janela, const char* nome) {
    T* c = janela->findChild<T*>(nome);
    // Callers use the pointer at once, so a wrong name stops the whole program here with the name
    // in the message, instead of crashing later on a null pointer.
    if (!c) qFatal("sem o controle %s", nome);
    return c;
}

// Replaces what the entry holds by `digitado`, typed.
void digita(QLineEdit* entrada, const QString& digitado) {
    // Typing goes through key events so that masks, filters and limits of the entry act on each
    // character. Select and Delete come first because the new text may be empty, which then leaves
    // the entry blank. The window has to be active for the focus to take effect.
    entrada->setFocus();
    entrada->selectAll();
    QTest::keyClick(entrada, Qt::Key_Delete);
    QTest::keyClicks(entrada, digitado);
}

// The click is delivered before this returns, so the answer of the form and the boxes it showed
// can be checked on the next line; only the closing of the window has to be waited for.
void clica(const QWidget* janela, const char* botao) {
    QTest::mouseClick(controle<QPushButton>(janela, botao), Qt::LeftButton);
}

// Ctrl+apostrophe acts on the entry that has the focus, one field at a time, which is why the
// entry is focused first and the tests call this once for each field.
void teclaHistorico(QWidget* entrada) {
    entrada->setFocus();
    QTest::keyClick(entrada, Qt::Key_Apostrophe, Qt::ControlModifier);
}

// A form in an MDI subwindow, as the main window opens it, and what it answered.
template <class F>
struct Aberto {
    // Passes its arguments on to the constructor of the form. The spy is connected before anything
    // is shown, so an answer given as soon as the form opens, as when its record is missing, is
    // still recorded.
    template <class... A>
    explicit Aberto(A&&... argumentos) {
        auto* f = new F(std::forward<A>(argumentos)...);
        janela = f;
        terminou = std::make_unique<QSignalSpy>(f, &F::terminou);
        // The subwindow becomes the parent of the form and owns it from here on; nothing else in
        // this struct deletes it.
        QMdiSubWindow* sub = area.addSubWindow(f);
        // Closing the subwindow deletes it together with the form, so `janela` is a QPointer,
        // which turns null by itself.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.resize(900, 700);
        area.show();
        sub->show();
        f->setFocus();
    }

    // Keyboard focus and QApplication::focusWidget() mean nothing until the window is active, so
    // tests that type or check the focus verify this first.
    bool ativo() {
        area.activateWindow();
        return QTest::qWaitForWindowActive(&area);
    }
    // True both when the form is hidden and still waiting to be deleted and when it is already
    // gone. The null test has to come first. Deletion waits for the event loop, hence the
    // QTRY_VERIFY around most calls.
    bool fechado() const { return janela.isNull() || !janela->isVisible(); }
    // One value for each emission of `terminou`: true after a save, false when the form ended
    // without one, and an empty list while it is still open. Tests compare the whole list, so a
    // form that answered twice would fail too. The spy keeps its record after the form is deleted.
    QList<bool> respostas() const {
        QList<bool> r;
        for (const QList<QVariant>& sinal : *terminou)
            r << sinal.at(0).toBool();
        return r;
    }

    // Declared first and therefore destroyed last: the spy is gone by the time the area deletes a
    // form that was left open.
    QMdiArea area;
    QPointer<F> janela;
    std::unique_ptr<QSignalSpy> terminou;
};

using FormParametros = Aberto<gui::UpdateVXDAT900>;
using FormImagem = Aberto<gui::UpdateVXDAT9CC>;

// Taken from the run's own constant, so the form is held to the same wording as the validation and
// a change of the text needs no change here.
const QByteArray textoCodigoInvalido = run::textoCodigoUsinaInvalido;

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row, with its own folder
// and form each time.
class FormulariosTest : public QObject {
    Q_OBJECT
  private slots:
    // As the program does at start-up: Enter moves on as Tab does.
    void initTestCase() { gui::instalaTeclado(); }
    // Runs before every test and every row. The tests count caixasMostradas() from zero, so the
    // boxes and answers of the previous one must not carry over; a test that expects a question
    // sets its answers afterwards.
    void init() { gui::respostasDeTeste(); }

    void InclusaoComecaEmSimEGravaSSeguidoDeBrancos();
    void AlteracaoMostraORegistroEAOpcaoDoArquivoD_data();
    void AlteracaoMostraORegistroEAOpcaoDoArquivoD();
    void CnpjComDigitoErradoNaoEhGravado();
    void CnpjEhTestadoEGravadoComOsZerosAEsquerda_data();
    void CnpjEhTestadoEGravadoComOsZerosAEsquerda();
    void CodigoQueNaoServeEmNomeDeArquivoEhRecusado_data();
    void CodigoQueNaoServeEmNomeDeArquivoEhRecusado();
    void SairLogoAoAbrirFechaSemPerguntar_data();
    void SairLogoAoAbrirFechaSemPerguntar();
    void SairDepoisDeAlterarPerguntaSeGrava_data();
    void SairDepoisDeAlterarPerguntaSeGrava();
    void RegistroQueJaNaoExisteEhAvisadoEOFormularioTermina();
    void ParametrosCtrlApostrofoPoeDeVoltaOUltimoGravado();
    void ExclusaoApagaORegistroPedido();

    void ImagemMudaSoAsToneladasDaqueleRegistro();
    void ImagemComChaveDeOutroRegistroEhRecusadaEFica();
    void ImagemDataEmBrancoEDataImpossivel();
    void ImagemCtrlApostrofoPoeDeVoltaOUltimoGravado();
    void ImagemRefeitaPorUmaValidacaoNaoRecebeAGravacao();
    void EntradaNumeroLeEMostraNoFormato_data();
    void EntradaNumeroLeEMostraNoFormato();
};

// Adds a record to a folder where no test data was written and follows it from the typed keys to
// the bytes in the file and to the copy kept in the session.
void FormulariosTest::InclusaoComecaEmSimEGravaSSeguidoDeBrancos() {
    Ambiente a;
    FormParametros f(a.sessao, gui::Pedido::Inclusao);
    QVERIFY(f.ativo());
    QCOMPARE(f.janela->windowTitle(), QStringLiteral("Inclusão de Dados de Parâmetros"));
    QVERIFY(controle<QRadioButton>(f.janela, "opcaoSim")->isChecked());
    QVERIFY(!controle<QRadioButton>(f.janela, "opcaoNao")->isChecked());
    // The focus starts in the first entry.
    QCOMPARE(QApplication::focusWidget(), controle(f.janela, "entradaCodigo"));

    digita(controle(f.janela, "entradaCodigo"), "07");
    digita(controle(f.janela, "entradaUnidade"), "USINA SÃO JOSÉ");
    digita(controle(f.janela, "entradaRazaoSocial"), "USINA SÃO JOSÉ S/A");
    digita(controle(f.janela, "entradaCnpj"), "11222333000181");
    // Fourteen plain digits were typed; the points, bar and hyphen come from the entry and are not
    // part of what is saved, as the check of CGCUSINA below shows.
    QCOMPARE(controle(f.janela, "entradaCnpj")->displayText(), "11.222.333/0001-81");
    clica(f.janela, "botaoGravar");

    // The answer is there as soon as the click returns, while the window may still be closing.
    QCOMPARE(f.respostas(), QList<bool>{true});
    QTRY_VERIFY(f.fechado());
    QVERIFY(gui::caixasMostradas().empty());
    const auto gravados = registros<store::PAR>(a.sessao.pastaTrabalho);
    QCOMPARE(gravados.size(), size_t(1));
    // A reference into `gravados`, which must live as long as it is used.
    const store::PAR& r = gravados[0].second;
    QCOMPARE(bytes(r.CODUSI), "07");
    // The typed Ã and É are one Latin-1 byte each in the file, so the name takes 14 bytes and 16
    // blanks fill the field of 30.
    QCOMPARE(bytes(r.NOMEUSINA), brancos("USINA S\xC3O JOS\xC9", 30));
    QCOMPARE(bytes(r.USI_EMPRESA), brancos("USINA S\xC3O JOS\xC9 S/A", 50));
    QCOMPARE(bytes(r.CGCUSINA), "11222333000181");
    QCOMPARE(bytes(r.EMAILESC), brancos("S", 50));
    // The session keeps a copy of the last record saved. It outlives the form and is what
    // Ctrl+apostrophe puts back in a form opened later.
    QVERIFY(a.sessao.historicoUpdateVXDAT900);
    QVERIFY(gui::mesmosCampos(*a.sessao.historicoUpdateVXDAT900, r));
}

void FormulariosTest::AlteracaoMostraORegistroEAOpcaoDoArquivoD_data() {
    // Content of the field as stored before the form opens.
    QTest::addColumn<QByteArray>("emailesc");
    QTest::addColumn<QString>("marcada");  // the option shown checked; empty: none
    QTest::addColumn<QByteArray>("gravado");

    // Option D lives in EMAILESC. When an option is checked, saving writes its letter and blanks
    // over the whole field, so in the next row the text after the S disappears; when none is
    // checked, the field is written back with what it had.
    QTest::newRow("N") << QByteArray("N") << "opcaoNao" << brancos("N", 50);
    QTest::newRow("S com o resto do campo")
        << QByteArray("Sxyz@usina.com.br") << "opcaoSim" << brancos("S", 50);
    // Neither answer: it stays what it was, D left out of the runs.
    QTest::newRow("outra letra") << QByteArray("x") << "" << brancos("x", 50);
    QTest::newRow("em branco") << QByteArray() << "" << brancos("", 50);
}

// Opens an existing record and saves it without touching anything, so every difference in the file
// comes from the form itself.
void FormulariosTest::AlteracaoMostraORegistroEAOpcaoDoArquivoD() {
    QFETCH(QByteArray, emailesc);
    QFETCH(QString, marcada);
    QFETCH(QByteArray, gravado);
    Ambiente a;
    const store::PAR antes = parametros("07", "11222333000181", emailesc.toStdString());
    const auto rowids = grava<store::PAR>(a.sessao.pastaTrabalho, {antes});

    FormParametros f(a.sessao, gui::Pedido::Alteracao, rowids[0]);
    QVERIFY(f.ativo());
    QCOMPARE(f.janela->windowTitle(), QStringLiteral("Alteração de Dados de Parâmetros"));
    QCOMPARE(controle(f.janela, "entradaCodigo")->text(), "07");
    QCOMPARE(controle(f.janela, "entradaUnidade")->text(), QStringLiteral("USINA SÃO JOSÉ"));
    QCOMPARE(controle(f.janela, "entradaRazaoSocial")->text(),
             QStringLiteral("USINA SÃO JOSÉ S/A"));
    QCOMPARE(controle(f.janela, "entradaCnpj")->displayText(), "11.222.333/0001-81");
    // Both buttons are checked in every row. In the rows without an option neither name matches,
    // so both must be unchecked, which a test of the checked one alone would miss.
    for (const char* opcao : {"opcaoSim", "opcaoNao"})
        QCOMPARE(controle<QRadioButton>(f.janela, opcao)->isChecked(), marcada == opcao);

    clica(f.janela, "botaoGravar");
    QCOMPARE(f.respostas(), QList<bool>{true});
    const auto gravados = registros<store::PAR>(a.sessao.pastaTrabalho);
    QCOMPARE(gravados.size(), size_t(1));
    // The record is rewritten in place: still one record, at the same rowid.
    QCOMPARE(gravados[0].first, rowids[0]);
    QCOMPARE(bytes(gravados[0].second.EMAILESC), gravado);
    // The fields the form does not show are written back as they were.
    store::PAR esperado = antes;
    // The view takes all 50 bytes, with the blanks, and the expected record differs from the
    // original in this field alone.
    esperado.EMAILESC = std::string_view(gravado.constData(), size_t(gravado.size()));
    QVERIFY(gui::mesmosCampos(gravados[0].second, esperado));
}

// The same wrong number is refused twice, once on leaving the entry and once on saving, and the
// form then accepts the corrected one without being reopened.
void FormulariosTest::CnpjComDigitoErradoNaoEhGravado() {
    Ambiente a;
    FormParametros f(a.sessao, gui::Pedido::Inclusao);
    QVERIFY(f.ativo());
    digita(controle(f.janela, "entradaCodigo"), "07");
    QLineEdit* cnpj = controle(f.janela, "entradaCnpj");
    // The digits for 112223330001 are 81. The first weighted sum is 102, which leaves 3 modulo 11,
    // and 11 - 3 = 8; the second is 120, which leaves 10, and 11 - 10 = 1. With 82 the last digit
    // is wrong.
    digita(cnpj, "11222333000182");

    // Leaving the entry accepts it (Enter moves on, as Tab does).
    QTest::keyClick(cnpj, Qt::Key_Return);
    // Leaving the entry may show its box only once the event loop has run, so this one is waited
    // for.
    QTRY_COMPARE(gui::caixasMostradas().size(), size_t(1));
    // A copy, since the list of boxes grows with the next click.
    const contexto::Caixa caixa = gui::caixasMostradas().front();
    QCOMPARE(texto(caixa.titulo), "ERRO");
    QCOMPARE(texto(caixa.texto), QStringLiteral("CNPJ está Errado!"));
    QCOMPARE(caixa.botoes, contexto::Botoes::Ok);
    // Return would have moved to the next control; the refusal brings the focus back.
    QCOMPARE(QApplication::focusWidget(), cnpj);

    // Saving tests the number again rather than trusting the test made on leaving, hence a second
    // box with the same text.
    clica(f.janela, "botaoGravar");
    QCOMPARE(gui::caixasMostradas().size(), size_t(2));
    QCOMPARE(texto(gui::caixasMostradas().back().texto), QStringLiteral("CNPJ está Errado!"));
    QCOMPARE(QApplication::focusWidget(), cnpj);
    QVERIFY(f.respostas().isEmpty());
    QVERIFY(!f.fechado());
    // Nothing may have reached either the file or the history, or Ctrl+apostrophe would offer a
    // record that was refused.
    QVERIFY(registros<store::PAR>(a.sessao.pastaTrabalho).empty());
    QVERIFY(!a.sessao.historicoUpdateVXDAT900);

    digita(cnpj, "11222333000181");
    clica(f.janela, "botaoGravar");
    // Still two: the corrected number brought no further box.
    QCOMPARE(gui::caixasMostradas().size(), size_t(2));
    QCOMPARE(f.respostas(), QList<bool>{true});
    const auto gravados = registros<store::PAR>(a.sessao.pastaTrabalho);
    QCOMPARE(gravados.size(), size_t(1));
    QCOMPARE(bytes(gravados[0].second.CGCUSINA), "11222333000181");
}

// Numbers stored without their leading zeros are completed to 14 positions before being tested:
// 4567890000179 has 13 digits and is tested, shown and saved as 04567890000179.
void FormulariosTest::CnpjEhTestadoEGravadoComOsZerosAEsquerda_data() {
    QTest::addColumn<QByteArray>("guardado");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<QByteArray>("gravado");

    QTest::newRow("com os 14 dígitos")
        << QByteArray("04567890000179") << "04.567.890/0001-79" << QByteArray("04567890000179");
    QTest::newRow("sem o zero à esquerda")
        << QByteArray("4567890000179") << "04.567.890/0001-79" << QByteArray("04567890000179");
    // The blanks on the left are dropped and zeros take their place: 12 digits and two blanks
    // become 00456789000190.
    QTest::newRow("sem dois zeros, com brancos à esquerda")
        << QByteArray("  456789000190") << "00.456.789/0001-90" << QByteArray("00456789000190");
    // Its value is 0, whose check digits are 00.
    QTest::newRow("em branco") << QByteArray() << "__.___.___/____-__"
                               << QByteArray("00000000000000");
    // In an alphanumeric CNPJ a letter counts as its ASCII code less 48, so A is 17. The two
    // weighted sums are 459 and 424, which leave 8 and 6 modulo 11 and give the check digits 3 and
    // 5.
    QTest::newRow("alfanumérico") << QByteArray("12ABC34501DE35") << "12.ABC.345/01DE-35"
                                  << QByteArray("12ABC34501DE35");
}

void FormulariosTest::CnpjEhTestadoEGravadoComOsZerosAEsquerda() {
    QFETCH(QByteArray, guardado);
    QFETCH(QString, mostrado);
    QFETCH(QByteArray, gravado);
    Ambiente a;
    const auto rowids =
        grava<store::PAR>(a.sessao.pastaTrabalho, {parametros("07", guardado.toStdString(), "S")});

    FormParametros f(a.sessao, gui::Pedido::Alteracao, rowids[0]);
    QVERIFY(f.ativo());
    QCOMPARE(controle(f.janela, "entradaCnpj")->displayText(), mostrado);
    // Saved without typing, so the zeros in the file come from the form and not from a key.
    clica(f.janela, "botaoGravar");

    QVERIFY(gui::caixasMostradas().empty());
    QCOMPARE(f.respostas(), QList<bool>{true});
    // at() throws if the record is missing, where [0] on an empty list would be undefined.
    QCOMPARE(bytes(registros<store::PAR>(a.sessao.pastaTrabalho).at(0).second.CGCUSINA), gravado);
}

void FormulariosTest::CodigoQueNaoServeEmNomeDeArquivoEhRecusado_data() {
    QTest::addColumn<QString>("codigo");
    // A bar would split a path and two points name the parent folder; the accented letter and the
    // asterisk are refused in the same way, with the same text.
    QTest::newRow("barra") << "0/";
    QTest::newRow("pontos") << "..";
    QTest::newRow("letra acentuada") << "Ç7";
    QTest::newRow("asterisco") << "7*";
}

void FormulariosTest::CodigoQueNaoServeEmNomeDeArquivoEhRecusado() {
    QFETCH(QString, codigo);
    Ambiente a;
    FormParametros f(a.sessao, gui::Pedido::Inclusao);
    QVERIFY(f.ativo());
    // A valid CNPJ is typed first, so the single box counted below can only be about the code.
    digita(controle(f.janela, "entradaCnpj"), "11222333000181");
    digita(controle(f.janela, "entradaCodigo"), codigo);
    clica(f.janela, "botaoGravar");

    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    const contexto::Caixa caixa = gui::caixasMostradas().front();
    QCOMPARE(texto(caixa.titulo), "ERRO");
    QCOMPARE(QByteArray::fromStdString(caixa.texto), textoCodigoInvalido);
    // The focus goes to the entry at fault, although the last control used was the button.
    QCOMPARE(QApplication::focusWidget(), controle(f.janela, "entradaCodigo"));
    QVERIFY(f.respostas().isEmpty());
    QVERIFY(registros<store::PAR>(a.sessao.pastaTrabalho).empty());
}

void FormulariosTest::SairLogoAoAbrirFechaSemPerguntar_data() {
    QTest::addColumn<QString>("formulario");
    QTest::newRow("parâmetros, inclusão") << "inclusão";
    // Its CNPJ shows the leading zero it lacks: that is no change of the user's.
    QTest::newRow("parâmetros, alteração") << "alteração";
    QTest::newRow("imagem") << "imagem";
}

// Leaves each form untouched and checks that no question was asked, that the answer is false and
// that both files keep their records.
void FormulariosTest::SairLogoAoAbrirFechaSemPerguntar() {
    QFETCH(QString, formulario);
    Ambiente a;
    // Stored with 13 digits on purpose. The form shows 14, so a check for changes that compared
    // the entry with the raw field would take this for an edit and ask.
    const auto par =
        grava<store::PAR>(a.sessao.pastaTrabalho, {parametros("07", "4567890000179", "N")});
    const auto cc =
        grava<store::EXPCC>(a.sessao.pastaTrabalho, {imagem(1234, "2", store::Data{}, 5'000)});
    const auto antesPar = registros<store::PAR>(a.sessao.pastaTrabalho);
    const auto antesCc = registros<store::EXPCC>(a.sessao.pastaTrabalho);

    // Kept outside the branches because each form lives only inside its own.
    QList<bool> respostas;
    if (formulario == "imagem") {
        FormImagem f(a.sessao, cc[0]);
        QVERIFY(f.ativo());
        clica(f.janela, "botaoSair");
        QTRY_VERIFY(f.fechado());
        respostas = f.respostas();
    } else {
        // The rowid is passed for an inclusion as well; the single unchanged record found at the
        // end shows that it was not touched.
        FormParametros f(a.sessao,
                         formulario == "inclusão" ? gui::Pedido::Inclusao : gui::Pedido::Alteracao,
                         par[0]);
        QVERIFY(f.ativo());
        clica(f.janela, "botaoCancelar");
        QTRY_VERIFY(f.fechado());
        respostas = f.respostas();
    }
    QCOMPARE(respostas, QList<bool>{false});
    QVERIFY(gui::caixasMostradas().empty());
    const auto depoisPar = registros<store::PAR>(a.sessao.pastaTrabalho);
    QCOMPARE(depoisPar.size(), size_t(1));
    // Comparing with the record as read before also proves that the missing zero was not quietly
    // written to the file.
    QVERIFY(gui::mesmosCampos(depoisPar[0].second, antesPar[0].second));
    QVERIFY(gui::mesmosCampos(registros<store::EXPCC>(a.sessao.pastaTrabalho)[0].second,
                              antesCc[0].second));
}

// What the user changes before leaving; CnpjErrado is an edit that cannot be saved.
enum class Mudanca { Unidade, OpcaoD, CnpjErrado };
// The two ways out, the form's own button or closing the subwindow, which must ask the same
// question.
enum class Saida { Botao, FechaJanela };

// These let Qt Test carry the types in its data columns. The macro specialises a Qt template and
// so has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Mudanca)
Q_DECLARE_METATYPE(Saida)
Q_DECLARE_METATYPE(contexto::Resposta)

void FormulariosTest::SairDepoisDeAlterarPerguntaSeGrava_data() {
    using contexto::Resposta;
    QTest::addColumn<Mudanca>("mudanca");
    QTest::addColumn<Saida>("saida");
    // The answer given to the question about saving.
    QTest::addColumn<Resposta>("resposta");
    QTest::addColumn<int>("caixas");           // boxes shown in all
    QTest::addColumn<QList<bool>>("termino");  // what the form answered
    QTest::addColumn<QByteArray>("unidade");   // NOMEUSINA afterwards, trailing blanks cut
    QTest::addColumn<QByteArray>("emailesc");

    const QByteArray antiga("USINA S\xC3O JOS\xC9");
    // Yes saves and ends with true, No ends with false, and Cancel gives no answer at all and
    // keeps the form open. An `emailesc` of plain S and one padded to 50 mean the same, since the
    // test pads the value before comparing.
    QTest::newRow("Sim grava") << Mudanca::Unidade << Saida::Botao << Resposta::Sim << 1
                               << QList<bool>{true} << QByteArray("USINA NOVA") << brancos("S", 50);
    QTest::newRow("Não fecha sem gravar") << Mudanca::Unidade << Saida::Botao << Resposta::Nao << 1
                                          << QList<bool>{false} << antiga << QByteArray("S");
    QTest::newRow("Cancelar fica") << Mudanca::Unidade << Saida::Botao << Resposta::Cancelar << 1
                                   << QList<bool>{} << antiga << QByteArray("S");
    QTest::newRow("fechar a janela pergunta também")
        << Mudanca::Unidade << Saida::FechaJanela << Resposta::Nao << 1 << QList<bool>{false}
        << antiga << QByteArray("S");
    QTest::newRow("fechar a janela e Cancelar fica")
        << Mudanca::Unidade << Saida::FechaJanela << Resposta::Cancelar << 1 << QList<bool>{}
        << antiga << QByteArray("S");
    // Two boxes: the question first, then the refusal of the number. A Yes that cannot be carried
    // out leaves the form open and the file as it was.
    QTest::newRow("Sim passa pelo teste do CNPJ")
        << Mudanca::CnpjErrado << Saida::Botao << Resposta::Sim << 2 << QList<bool>{} << antiga
        << QByteArray("S");
    // Changing the option alone, with no entry edited, must count as a change too.
    QTest::newRow("só a opção do arquivo D")
        << Mudanca::OpcaoD << Saida::Botao << Resposta::Sim << 1 << QList<bool>{true} << antiga
        << brancos("N", 50);
}

void FormulariosTest::SairDepoisDeAlterarPerguntaSeGrava() {
    QFETCH(Mudanca, mudanca);
    QFETCH(Saida, saida);
    QFETCH(contexto::Resposta, resposta);
    QFETCH(int, caixas);
    QFETCH(QList<bool>, termino);
    QFETCH(QByteArray, unidade);
    QFETCH(QByteArray, emailesc);
    Ambiente a;
    const auto rowids =
        grava<store::PAR>(a.sessao.pastaTrabalho, {parametros("07", "11222333000181", "S")});
    // Set before the form opens. There is one answer, for the question; in the CnpjErrado row the
    // second box comes without one of its own.
    gui::respostasDeTeste({resposta});

    FormParametros f(a.sessao, gui::Pedido::Alteracao, rowids[0]);
    QVERIFY(f.ativo());
    switch (mudanca) {
        case Mudanca::Unidade:
            digita(controle(f.janela, "entradaUnidade"), "USINA NOVA");
            break;
        case Mudanca::OpcaoD:
            QTest::mouseClick(controle<QRadioButton>(f.janela, "opcaoNao"), Qt::LeftButton);
            break;
        case Mudanca::CnpjErrado:
            digita(controle(f.janela, "entradaCnpj"), "11222333000182");
            break;
    }
    // The parent of the form is its QMdiSubWindow, so close() sends the close event the way the
    // window's own button would.
    if (saida == Saida::Botao)
        clica(f.janela, "botaoCancelar");
    else
        f.janela->parentWidget()->close();

    QCOMPARE(int(gui::caixasMostradas().size()), caixas);
    // The question is the first box in every row, also where the CNPJ error follows it.
    const contexto::Caixa pergunta = gui::caixasMostradas().front();
    QCOMPARE(texto(pergunta.titulo), "Gravar Registro");
    QCOMPARE(texto(pergunta.texto), QStringLiteral("Deseja salvar as alterações neste registro?"));
    QCOMPARE(pergunta.botoes, contexto::Botoes::SimNaoCancelar);
    QCOMPARE(f.respostas(), termino);
    // A form that stays must put the user somewhere useful: at the CNPJ when that was refused,
    // otherwise back at the first entry.
    if (termino.isEmpty()) {
        QVERIFY(!f.fechado());
        const char* foco = mudanca == Mudanca::CnpjErrado ? "entradaCnpj" : "entradaCodigo";
        QCOMPARE(QApplication::focusWidget(), controle(f.janela, foco));
    } else {
        QTRY_VERIFY(f.fechado());
    }
    const store::PAR r = registros<store::PAR>(a.sessao.pastaTrabalho).at(0).second;
    // Cuts the blanks at the end but keeps the raw Latin-1 bytes, to compare with the escaped
    // literals of the table.
    QCOMPARE(QByteArray(r.NOMEUSINA.vista().data(), r.NOMEUSINA.semBrancosFinais().size()),
             unidade);
    // A value that already has 50 bytes gets no more blanks here.
    QCOMPARE(bytes(r.EMAILESC), brancos(emailesc, 50));
}

// The form is asked for a rowid just past the only record. It shows one error and ends by itself
// with false, so nothing is clicked and the window is not waited for to become active.
void FormulariosTest::RegistroQueJaNaoExisteEhAvisadoEOFormularioTermina() {
    Ambiente a;
    const auto rowids =
        grava<store::PAR>(a.sessao.pastaTrabalho, {parametros("07", "11222333000181", "S")});
    FormParametros f(a.sessao, gui::Pedido::Alteracao, rowids[0] + 1);
    QTRY_VERIFY(f.fechado());
    QCOMPARE(f.respostas(), QList<bool>{false});
    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    QCOMPARE(texto(gui::caixasMostradas()[0].titulo), "Erro grave");
    QCOMPARE(texto(gui::caixasMostradas()[0].texto),
             QStringLiteral("Erro: Registro não encontrado|35"));
    QCOMPARE(gui::caixasMostradas()[0].icone, contexto::Icone::Pare);
}

// Three forms share one session: the first finds no history, the second saves a record and so
// creates it, and the third, opened over another record, takes it back field by field.
void FormulariosTest::ParametrosCtrlApostrofoPoeDeVoltaOUltimoGravado() {
    Ambiente a;
    const auto rowids = grava<store::PAR>(a.sessao.pastaTrabalho, {parametros("09", "", "S")});
    const char* const entradas[] = {"entradaCodigo", "entradaUnidade", "entradaRazaoSocial",
                                    "entradaCnpj"};
    {
        // Nothing saved yet: there is nothing to put back.
        FormParametros f(a.sessao, gui::Pedido::Alteracao, rowids[0]);
        QVERIFY(f.ativo());
        // With nothing saved in this session the key must leave the entry as it was, not blank it.
        teclaHistorico(controle(f.janela, "entradaUnidade"));
        QCOMPARE(controle(f.janela, "entradaUnidade")->text(), QStringLiteral("USINA SÃO JOSÉ"));
        clica(f.janela, "botaoCancelar");
    }
    {
        FormParametros f(a.sessao, gui::Pedido::Inclusao);
        QVERIFY(f.ativo());
        digita(controle(f.janela, "entradaCodigo"), "07");
        digita(controle(f.janela, "entradaUnidade"), "USINA ÚLTIMA");
        digita(controle(f.janela, "entradaRazaoSocial"), "ÚLTIMA S/A");
        // Typed without the leading zero. It comes back below as 04.567.890/0001-79, so the
        // history holds the record as saved and not the keys as typed.
        digita(controle(f.janela, "entradaCnpj"), "4567890000179");
        clica(f.janela, "botaoGravar");
        QCOMPARE(f.respostas(), QList<bool>{true});
    }
    FormParametros f(a.sessao, gui::Pedido::Alteracao, rowids[0]);
    QVERIFY(f.ativo());
    // Each entry first gets another value, so that a restored one can be told from one left alone.
    // The key follows at once, before the focus leaves: an 11 left in the CNPJ would be refused
    // with a box, and the last check expects none.
    for (const char* nome : entradas) {
        digita(controle(f.janela, nome), "11");
        teclaHistorico(controle(f.janela, nome));
    }
    QCOMPARE(controle(f.janela, "entradaCodigo")->text(), "07");
    QCOMPARE(controle(f.janela, "entradaUnidade")->text(), QStringLiteral("USINA ÚLTIMA"));
    QCOMPARE(controle(f.janela, "entradaRazaoSocial")->text(), QStringLiteral("ÚLTIMA S/A"));
    QCOMPARE(controle(f.janela, "entradaCnpj")->displayText(), "04.567.890/0001-79");
    QVERIFY(gui::caixasMostradas().empty());
}

// Deletion needs no form, only the session, the rowid and a parent widget. The second of two
// records is deleted, so the wrong one going would show in the code that remains.
void FormulariosTest::ExclusaoApagaORegistroPedido() {
    Ambiente a;
    const auto rowids = grava<store::PAR>(
        a.sessao.pastaTrabalho,
        {parametros("07", "11222333000181", "S"), parametros("08", "04567890000179", "N")});
    QWidget pai;

    QVERIFY(gui::UpdateVXDAT900::exclui(a.sessao, rowids[1], &pai));
    QVERIFY(gui::caixasMostradas().empty());
    const auto restantes = registros<store::PAR>(a.sessao.pastaTrabalho);
    QCOMPARE(restantes.size(), size_t(1));
    QCOMPARE(bytes(restantes[0].second.CODUSI), "07");

    // The same rowid again: the record is gone, so the call returns false, shows one error and
    // leaves the other record in place.
    QVERIFY(!gui::UpdateVXDAT900::exclui(a.sessao, rowids[1], &pai));
    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    QCOMPARE(texto(gui::caixasMostradas()[0].titulo), "Erro grave");
    QCOMPARE(texto(gui::caixasMostradas()[0].texto),
             QStringLiteral("Erro: Registro não encontrado|35"));
    QCOMPARE(registros<store::PAR>(a.sessao.pastaTrabalho).size(), size_t(1));
}

void FormulariosTest::ImagemMudaSoAsToneladasDaqueleRegistro() {
    Ambiente a;
    // The third record, without a date, holds the sum of the other two: 800 + 1'234'567 =
    // 1'235'367. The form must not recompute it. After the edit the parts add up to 2'346'478 and
    // the total still has to be 1'235'367.
    const std::vector<store::EXPCC> antes = {
        imagem(1234, "1", store::dataDe(4, 3, 2021), 800),
        imagem(1234, "1", store::dataDe(5, 3, 2021), 1'234'567),
        imagem(1234, "2", store::Data{}, 1'235'367)};
    const auto rowids = grava(a.sessao.pastaTrabalho, antes);

    // The middle record, so that a write in the wrong place would hit a neighbour on either side.
    FormImagem f(a.sessao, rowids[1]);
    QVERIFY(f.ativo());
    QCOMPARE(f.janela->windowTitle(), "Changing a VXDAT9CC Record");
    QCOMPARE(controle(f.janela, "entradaFundo")->text(), "00001234");
    QCOMPARE(controle(f.janela, "entradaTipo")->text(), "1");
    QCOMPARE(controle(f.janela, "entradaData")->text(), "05/03/2021");
    QCOMPARE(controle(f.janela, "entradaToneladasFornecidas")->text(), "1.234,567");
    QCOMPARE(controle(f.janela, "entradaToneladasAnalisadas")->text(), "1.000,000");
    // The two counts use different thousands separators, a comma here and a point in the next one;
    // this is what the form is expected to show.
    QCOMPARE(controle(f.janela, "entradaCargasFornecidas")->text(), "1,234");
    QCOMPARE(controle(f.janela, "entradaCargasAnalisadas")->text(), "1.200");

    // Typed without the thousands point; the comma separates the decimals, so this is 2'345'678
    // thousandths.
    digita(controle(f.janela, "entradaToneladasFornecidas"), "2345,678");
    clica(f.janela, "botaoOk");
    QVERIFY(gui::caixasMostradas().empty());
    QCOMPARE(f.respostas(), QList<bool>{true});
    QTRY_VERIFY(f.fechado());

    std::vector<store::EXPCC> esperados = antes;
    esperados[1].TONFOR = store::Decimal<15, 3>::deUnidades(2'345'678);
    const auto depois = registros<store::EXPCC>(a.sessao.pastaTrabalho);
    QCOMPARE(depois.size(), esperados.size());
    // Compares position, rowid and every record, not just the edited one, and names the index of
    // the record that differs.
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        QCOMPARE(depois[i].first, rowids[i]);
        QVERIFY2(gui::mesmosCampos(depois[i].second, esperados[i]), qPrintable(QString::number(i)));
    }
}

// Fund, type and date of the second record are changed to those of the first. The write is
// refused, the file stays as it was and the form stays open with the edit.
void FormulariosTest::ImagemComChaveDeOutroRegistroEhRecusadaEFica() {
    Ambiente a;
    const std::vector<store::EXPCC> antes = {imagem(1234, "1", store::dataDe(4, 3, 2021), 800),
                                             imagem(5678, "2", store::Data{}, 900)};
    const auto rowids = grava(a.sessao.pastaTrabalho, antes);
    // In the order the boxes appear: Ok for the error, then No to the question asked on leaving.
    gui::respostasDeTeste({contexto::Resposta::Ok, contexto::Resposta::Nao});

    FormImagem f(a.sessao, rowids[1]);
    QVERIFY(f.ativo());
    digita(controle(f.janela, "entradaFundo"), "1234");
    digita(controle(f.janela, "entradaTipo"), "1");
    // Only the digits are typed; they stand for 04/03/2021, the date of the first record.
    digita(controle(f.janela, "entradaData"), "04032021");
    clica(f.janela, "botaoOk");

    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    QCOMPARE(texto(gui::caixasMostradas()[0].titulo), "Erro grave");
    QCOMPARE(texto(gui::caixasMostradas()[0].texto), "Erro: Chave duplicada|40");
    QCOMPARE(gui::caixasMostradas()[0].icone, contexto::Icone::Pare);
    QVERIFY(!f.fechado());
    QVERIFY(f.respostas().isEmpty());
    const auto depois = registros<store::EXPCC>(a.sessao.pastaTrabalho);
    QCOMPARE(depois.size(), antes.size());
    for (std::size_t i = 0; i < antes.size(); ++i)
        QVERIFY(gui::mesmosCampos(depois[i].second, antes[i]));

    // The change is still there to be left.
    clica(f.janela, "botaoSair");
    // The refused edit still counts as unsaved, so leaving asks about it.
    QCOMPARE(gui::caixasMostradas().size(), size_t(2));
    QCOMPARE(texto(gui::caixasMostradas()[1].titulo), "Gravar Registro");
    QCOMPARE(f.respostas(), QList<bool>{false});
    QTRY_VERIFY(f.fechado());
}

void FormulariosTest::ImagemDataEmBrancoEDataImpossivel() {
    Ambiente a;
    const auto rowids = grava<store::EXPCC>(a.sessao.pastaTrabalho,
                                            {imagem(1234, "1", store::dataDe(5, 3, 2021), 800)});
    FormImagem f(a.sessao, rowids[0]);
    QVERIFY(f.ativo());
    QLineEdit* data = controle(f.janela, "entradaData");

    // The 31st of February has the right form but does not exist.
    digita(data, "31022021");
    clica(f.janela, "botaoOk");
    // An impossible date is refused without a box: there is no answer, the focus goes back to the
    // date and the file keeps the old one.
    QVERIFY(f.respostas().isEmpty());
    QCOMPARE(QApplication::focusWidget(), data);
    QVERIFY(gui::caixasMostradas().empty());
    QCOMPARE(registros<store::EXPCC>(a.sessao.pastaTrabalho)[0].second.DATA,
             store::dataDe(5, 3, 2021));

    // A record without a date: a total of the fortnight or of the harvest.
    digita(data, "");
    // The same form goes on after the refusal. Type 2 goes with the blank date, as in the other
    // undated records of these tests.
    digita(controle(f.janela, "entradaTipo"), "2");
    clica(f.janela, "botaoOk");
    QCOMPARE(f.respostas(), QList<bool>{true});
    const store::EXPCC r = registros<store::EXPCC>(a.sessao.pastaTrabalho)[0].second;
    QVERIFY(r.DATA.vazia());
    QCOMPARE(bytes(r.TIPO), "2");
}

// Saves one record with all seven entries changed, then opens the other one and asks for each
// field back. The second record differs from the saved values in all seven, so nothing needs to be
// typed over first.
void FormulariosTest::ImagemCtrlApostrofoPoeDeVoltaOUltimoGravado() {
    Ambiente a;
    const auto rowids = grava<store::EXPCC>(
        a.sessao.pastaTrabalho,
        {imagem(1234, "1", store::dataDe(5, 3, 2021), 800), imagem(5678, "2", store::Data{}, 900)});
    {
        FormImagem f(a.sessao, rowids[0]);
        QVERIFY(f.ativo());
        digita(controle(f.janela, "entradaFundo"), "4321");
        digita(controle(f.janela, "entradaTipo"), "3");
        digita(controle(f.janela, "entradaData"), "06032021");
        // Fewer decimals than the field has; the value comes back as 12,500, formatted from the
        // saved record.
        digita(controle(f.janela, "entradaToneladasFornecidas"), "12,5");
        digita(controle(f.janela, "entradaToneladasAnalisadas"), "10,25");
        digita(controle(f.janela, "entradaCargasFornecidas"), "7");
        digita(controle(f.janela, "entradaCargasAnalisadas"), "6");
        clica(f.janela, "botaoOk");
        QCOMPARE(f.respostas(), QList<bool>{true});
    }
    const QStringList esperados{"00004321", "3", "06/03/2021", "12,500", "10,250", "7", "6"};
    const char* const entradas[] = {"entradaFundo",
                                    "entradaTipo",
                                    "entradaData",
                                    "entradaToneladasFornecidas",
                                    "entradaToneladasAnalisadas",
                                    "entradaCargasFornecidas",
                                    "entradaCargasAnalisadas"};
    FormImagem f(a.sessao, rowids[1]);
    QVERIFY(f.ativo());
    QStringList restaurados;
    for (const char* nome : entradas) {
        teclaHistorico(controle(f.janela, nome));
        restaurados << controle(f.janela, nome)->text();
    }
    // Compared as one list, so a failure tells which entry was not restored.
    QCOMPARE(restaurados, esperados);
}

// A run puts a new image in the place of the one the form opened while the form waits for the
// user; the new file has a record at the same rowid, another fund's.
void FormulariosTest::ImagemRefeitaPorUmaValidacaoNaoRecebeAGravacao() {
    Ambiente a;
    const auto rowids = grava<store::EXPCC>(a.sessao.pastaTrabalho,
                                            {imagem(1234, "1", store::dataDe(5, 3, 2021), 800)});
    // Ok for the error on saving, No to the question on leaving.
    gui::respostasDeTeste({contexto::Resposta::Ok, contexto::Resposta::Nao});
    FormImagem f(a.sessao, rowids[0]);
    QVERIFY(f.ativo());

    const store::EXPCC daValidacao = imagem(5678, "2", store::Data{}, 900);
    {
        // The braces end the life of this object, and the file is closed, before the form tries to
        // save. The statuses are checked here because the test proves nothing if the file was not
        // really replaced.
        store::ArquivoDados<store::EXPCC> nova(a.sessao.pastaTrabalho);
        QCOMPARE(nova.recria(), 0);
        QCOMPARE(nova.abre(), 0);
        nova.reg = daValidacao;
        QCOMPARE(nova.adiciona(), 0);
        QCOMPARE(nova.fecha(), 0);
    }
    digita(controle(f.janela, "entradaToneladasFornecidas"), "2345,678");
    clica(f.janela, "botaoOk");
    QCOMPARE(gui::caixasMostradas().size(), size_t(1));
    QCOMPARE(texto(gui::caixasMostradas()[0].titulo), "Erro grave");
    // Only the start and the end of the text are compared; what stands between the brackets is
    // left free.
    QVERIFY(texto(gui::caixasMostradas()[0].texto).startsWith("Erro: Registro não encontrado ("));
    QVERIFY(texto(gui::caixasMostradas()[0].texto).endsWith("|35"));
    QVERIFY(!f.fechado());
    const auto depois = registros<store::EXPCC>(a.sessao.pastaTrabalho);
    QCOMPARE(depois.size(), size_t(1));
    // The rowid is the same as in the old file, so the rowid alone could not have told the form
    // that its record was gone. The new record must be intact, without the tonnage typed for the
    // other fund.
    QCOMPARE(depois[0].first, rowids[0]);
    QVERIFY(gui::mesmosCampos(depois[0].second, daValidacao));
    clica(f.janela, "botaoSair");
    QCOMPARE(f.respostas(), QList<bool>{false});
    QTRY_VERIFY(f.fechado());

    // Opened again, the form works over the new file.
    FormImagem outro(a.sessao, rowids[0]);
    // The same session and rowid now work, so the refusal belonged to the form that was open
    // during the change and leaves nothing behind.
    QVERIFY(outro.ativo());
    QCOMPARE(controle(outro.janela, "entradaFundo")->text(), "00005678");
    digita(controle(outro.janela, "entradaToneladasFornecidas"), "2345,678");
    clica(outro.janela, "botaoOk");
    QCOMPARE(outro.respostas(), QList<bool>{true});
    // The extra brackets keep the comma of Decimal<15, 3> from being read as the separator of the
    // macro's arguments.
    QCOMPARE(registros<store::EXPCC>(a.sessao.pastaTrabalho)[0].second.TONFOR,
             (store::Decimal<15, 3>::deUnidades(2'345'678)));
}

void FormulariosTest::EntradaNumeroLeEMostraNoFormato_data() {
    // Number of decimal places. Both the limit and the expected value are counted in units of the
    // last place: with 3 places, 1.234,5 is 1'234'500 units.
    QTest::addColumn<int>("casas");
    // Least number of digits shown, filled with zeros on the left; it does not limit what can be
    // typed.
    QTest::addColumn<int>("digitos");
    QTest::addColumn<QString>("separador");
    QTest::addColumn<qint64>("limite");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<qint64>("unidades");
    QTest::addColumn<QString>("mostrado");  // after leaving the entry

    // Fifteen nines, the largest value of a decimal of 15 digits, 3 of them after the comma.
    const qint64 toneladas = 999'999'999'999'999;
    // The largest signed 32-bit integer.
    const qint64 longo = 2'147'483'647;
    QTest::newRow("toneladas com o ponto digitado")
        << 3 << 0 << "." << toneladas << "1.234,5" << qint64(1'234'500) << "1.234,500";
    QTest::newRow("toneladas sem o ponto")
        << 3 << 0 << "." << toneladas << "1234567,89" << qint64(1'234'567'890) << "1.234.567,890";
    QTest::newRow("toneladas além das 11 posições do desenho")
        << 3 << 0 << "." << toneladas << "123456789012,345" << qint64(123'456'789'012'345)
        << "123.456.789.012,345";
    // Thirteen nines are typed. Twelve of them make 999'999'999'999'000 units, within the limit;
    // the thirteenth would pass it and is refused, leaving the rest as it was.
    QTest::newRow("toneladas além do campo não entram")
        << 3 << 0 << "." << toneladas << "9999999999999" << qint64(999'999'999'999'000)
        << "999.999.999.999,000";
    // The extra digit is not taken and nothing is rounded: the result is 1,234 and not 1,235.
    QTest::newRow("a quarta casa não entra")
        << 3 << 0 << "." << toneladas << "1,2345" << qint64(1'234) << "1,234";
    QTest::newRow("toneladas negativas")
        << 3 << 0 << "." << toneladas << "-12,5" << qint64(-12'500) << "-12,500";
    QTest::newRow("em branco") << 3 << 0 << "." << toneladas << "" << qint64(0) << "0,000";
    // A sign with no digits reads as zero, and the sign is gone once the entry is left.
    QTest::newRow("só o sinal") << 3 << 0 << "." << toneladas << "-" << qint64(0) << "0,000";
    QTest::newRow("cargas com vírgula")
        << 0 << 0 << "," << longo << "1234567" << qint64(1'234'567) << "1,234,567";
    QTest::newRow("cargas com ponto")
        << 0 << 0 << "." << longo << "12.345" << qint64(12'345) << "12.345";
    // The point is ignored but the digits after it still count, so 12.345 gives 12345 and not 12.
    QTest::newRow("ponto onde o milhar é vírgula não entra")
        << 0 << 0 << "," << longo << "12.345" << qint64(12'345) << "12,345";
    QTest::newRow("código com zeros")
        << 0 << 8 << "" << longo << "1234" << qint64(1'234) << "00001234";
    // Nine nines fit below the limit and a tenth would not. The result has nine digits although
    // the format asks for eight, since that width is a minimum.
    QTest::newRow("código além do LONG não entra")
        << 0 << 8 << "" << longo << "99999999999" << qint64(999'999'999) << "999999999";
}

// Tries the entry by itself, without a form, under the settings of each row.
void FormulariosTest::EntradaNumeroLeEMostraNoFormato() {
    QFETCH(int, casas);
    QFETCH(int, digitos);
    QFETCH(QString, separador);
    QFETCH(qint64, limite);
    QFETCH(QString, digitado);
    QFETCH(qint64, unidades);
    QFETCH(QString, mostrado);
    QWidget janela;
    // Owned by `janela`, which deletes both entries when the test ends.
    auto* entrada = new gui::EntradaNumero(&janela);
    // Somewhere for the focus to go, since the entry writes its text in the final format when it
    // is left.
    auto* outra = new QLineEdit(&janela);
    outra->move(0, 40);
    entrada->defineCasas(casas);
    entrada->defineDigitos(digitos);
    entrada->defineSeparadorMilhar(separador);
    entrada->defineLimite(limite);
    janela.show();
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));

    digita(entrada, digitado);
    // Checked while the entry still has the focus and again after it is left: formatting may
    // change the text but not the value.
    QCOMPARE(qint64(entrada->unidades()), unidades);
    outra->setFocus();
    QCOMPARE(entrada->text(), mostrado);
    QCOMPARE(qint64(entrada->unidades()), unidades);
}

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is declared in
// a .cpp, so the generated moc code has to be included after it.
QTEST_MAIN(FormulariosTest)
#include "FormulariosTest.moc"
