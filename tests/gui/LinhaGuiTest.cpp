// The line window over a file whose lines hold what the staff meet in practice (a short line, a
// tab in a number, a CR and a DOS mark inside a line, accents in UTF-8, a last line without an
// end), moving from line to line as a user does, and opened from a failed import's box.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "ApoioGui.h"
#include "gui/comum/Caixas.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/shell/JanelaPrincipal.h"
#include "gui/shell/Teclado.h"
#include "gui/validacao/InteracaoQt.h"
#include "import/Layouts.h"

using namespace gui;
using import::LayoutArquivo;
using import::TXA;
namespace fs = std::filesystem;

namespace {

// The first load of the example fortnight, with the fields given written over theirs.
std::string carga(
    std::initializer_list<std::pair<import::CampoLayout, std::string_view>> campos = {}) {
    std::string linha =
        apoio::leArquivo(fs::path(VALIDADOR_EXEMPLOS) / "0720321A.TXT").substr(0, TXA::tamanho);
    for (const auto& [campo, texto] : campos)
        linha.replace(campo.coluna - 1, campo.largura, texto);
    return linha;
}

// In UTF-8, so the reader transcodes the whole file; the columns are its characters.
std::string arquivoA() {
    return carga({}) + "\r\n" +                          // 1
           "0000010\n" +                                 // 2 short
           carga({{TXA::PESOLIQ, "25\t00"}}) + "\r\n" +  // 3 tab in a number
           carga({{TXA::PLACA,
                   "AB\rC\x1A"
                   "12"}}) +
           "\r\n" +                                                   // 4 CR and DOS mark inside
           carga({{TXA::PLACA, "\xC3\x87\xC3\x83O1234"}}) + "\r\n" +  // 5 "ÇÃO1234"
           "0000020";                                                 // 6 no end
}

QString textoDe(const QWidget& janela, const char* nome) {
    return janela.findChild<QLabel*>(QString::fromLatin1(nome))->text();
}

int linhaDoCampo(const QTableWidget& t, const QString& nome) {
    for (int i = 0; i < t.rowCount(); ++i)
        if (t.item(i, 0)->text() == nome) return i;
    return -1;
}

// Answers each real box as a user would, choosing "Ver Linha" where there is one, and notes what
// each box said and offered.
struct Usuario {
    struct Vista {
        QString texto;
        QStringList botoes;
    };
    std::vector<Vista> vistas;
    QTimer relogio;

    Usuario() {
        QObject::connect(&relogio, &QTimer::timeout, [this] {
            auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!caixa || !caixa->isVisible()) return;
            Vista v{caixa->text(), {}};
            QAbstractButton* escolha = caixa->button(QMessageBox::Ok);
            for (QAbstractButton* b : caixa->buttons()) {
                v.botoes << b->text();
                if (b->text() == QStringLiteral("&Ver Linha")) escolha = b;
            }
            vistas.push_back(v);
            escolha->click();
        });
        relogio.start(20);
    }
};

}  // namespace

class LinhaGuiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<apoio::PastaTemporaria> pasta;
    fs::path arquivo;

    std::unique_ptr<JanelaLinha> abre(std::size_t numero) {
        auto j = std::make_unique<JanelaLinha>(arquivo, LayoutArquivo::A, numero);
        j->show();
        QSignalSpy lida(j.get(), &JanelaLinha::linhaLida);
        if (!lida.wait(10000)) return nullptr;
        return j;
    }

  private slots:
    // As the program does at start-up: Enter moves on as Tab does.
    void initTestCase() { gui::instalaTeclado(); }
    void init() {
        pasta = std::make_unique<apoio::PastaTemporaria>();
        arquivo = *pasta / "0720321A.TXT";
        apoio::escreveArquivo(arquivo, arquivoA());
    }
    void cleanup() { pasta.reset(); }

    void mostraCadaLinhaComSeusSimbolos_data() {
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("tamanho");
        QTest::addColumn<QString>("fim");
        QTest::addColumn<QString>("codificacao");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("mostrado");  // from that column on
        const QString latin1 = QStringLiteral("Codificação: Latin-1 (arquivo lido como UTF-8)");
        const int placa = static_cast<int>(TXA::PLACA.coluna);
        QTest::newRow("completa") << 1 << "Tamanho: 54 de 54"
                                  << "Fim de linha: CR LF" << latin1 << placa << "SGI6H91";
        QTest::newRow("curta, em branco até a largura")
            << 2 << "Tamanho: 7 de 54"
            << "Fim de linha: LF" << latin1 << 6 << "10   ";
        QTest::newRow("tabulação")
            << 3 << "Tamanho: 54 de 54"
            << "Fim de linha: CR LF" << latin1 << static_cast<int>(TXA::PESOLIQ.coluna)
            << QStringLiteral("25\u219200");
        QTest::newRow("CR e marca do DOS no meio")
            << 4 << "Tamanho: 54 de 54"
            << "Fim de linha: CR LF" << latin1 << placa << QStringLiteral("AB\u240DC\u241A12");
        QTest::newRow("acentos em UTF-8, um caractere por coluna")
            << 5 << "Tamanho: 54 de 54"
            << "Fim de linha: CR LF"
            << "Codificação: UTF-8 (arquivo lido como UTF-8)" << placa << "ÇÃO1234";
        QTest::newRow("última sem fim") << 6 << "Tamanho: 7 de 54"
                                        << "Fim de linha: nenhum" << latin1 << 1 << "0000020 ";
    }

    void mostraCadaLinhaComSeusSimbolos() {
        QFETCH(int, numero);
        QFETCH(QString, tamanho);
        QFETCH(QString, fim);
        QFETCH(QString, codificacao);
        QFETCH(int, coluna);
        QFETCH(QString, mostrado);
        auto j = abre(static_cast<std::size_t>(numero));
        QVERIFY(j);
        QCOMPARE(j->windowTitle(), QStringLiteral("Linha do Arquivo"));
        QCOMPARE(textoDe(*j, "rotuloArquivo"), QStringLiteral("Arquivo: 0720321A.TXT"));
        QCOMPARE(textoDe(*j, "rotuloTotal"), QStringLiteral("de 6"));
        QCOMPARE(textoDe(*j, "rotuloTamanho"), tamanho);
        QCOMPARE(textoDe(*j, "rotuloFim"), fim);
        QCOMPARE(textoDe(*j, "rotuloCodificacao"), codificacao);
        // Every column of the layout has its cell, a short line's too.
        const QString celulas = j->visao()->celulas();
        QCOMPARE(celulas.size(), qsizetype{54});
        QCOMPARE(celulas.mid(coluna - 1, mostrado.size()), mostrado);
        QCOMPARE(j->visao()->colunasNumeradas(), (std::vector<std::size_t>{10, 20, 30, 40, 50}));
    }

    void marcaOCampoQueNaoConverte() {
        auto j = abre(3);
        QVERIFY(j);
        auto* t = j->findChild<QTableWidget*>(QStringLiteral("tabelaCampos"));
        QCOMPARE(t->rowCount(), static_cast<int>(TXA::campos.size()));
        QStringList cabecalhos;
        for (int c = 0; c < t->columnCount(); ++c)
            cabecalhos << t->horizontalHeaderItem(c)->text();
        QCOMPARE(cabecalhos,
                 (QStringList{"Campo", "Início", "Largura", "Texto", "Valor", "Aceito"}));
        const int peso = linhaDoCampo(*t, QStringLiteral("PESOLIQ"));
        const int brix = linhaDoCampo(*t, QStringLiteral("BRIX"));
        QCOMPARE(t->item(peso, 1)->text(), QString::number(TXA::PESOLIQ.coluna));
        QCOMPARE(t->item(peso, 2)->text(), QString::number(TXA::PESOLIQ.largura));
        QCOMPARE(t->item(peso, 3)->text(), QStringLiteral("25\u219200"));
        QCOMPARE(t->item(peso, 4)->text(), QStringLiteral("0"));
        QCOMPARE(t->item(peso, 5)->text(), QStringLiteral("Não"));
        QCOMPARE(t->item(peso, 5)->foreground().color(), VisaoLinha::corDaFalha());
        QCOMPARE(t->item(brix, 4)->text(), QStringLiteral("19.3"));
        QCOMPARE(t->item(brix, 5)->text(), QStringLiteral("Sim"));
        QVERIFY(t->item(brix, 5)->foreground().color() != VisaoLinha::corDaFalha());
        // The table names each field in the colour the line gives it.
        QCOMPARE(t->item(peso, 0)->background().color(), VisaoLinha::corDoCampo(peso));

        // On screen: the failing field outlined in red, the others not; each in its colour.
        const QImage imagem = j->visao()->grab().toImage();
        const qreal escala = imagem.devicePixelRatio();
        auto cor = [&](QPoint p) { return imagem.pixelColor((QPointF(p) * escala).toPoint()); };
        const QRect celulaPeso = j->visao()->celula(TXA::PESOLIQ.coluna + 1);
        const QRect celulaBrix = j->visao()->celula(TXA::BRIX.coluna + 1);
        QCOMPARE(cor({celulaPeso.center().x(), celulaPeso.top() + 1}), VisaoLinha::corDaFalha());
        QCOMPARE(cor({celulaBrix.center().x(), celulaBrix.top() + 1}),
                 VisaoLinha::corDoCampo(brix));
        QCOMPARE(cor({celulaPeso.center().x(), celulaPeso.bottom() + 3}), VisaoLinha::corDaFalha());
    }

    void rolaDeLinhaEmLinha() {
        auto j = abre(3);
        QVERIFY(j);
        auto* anterior = j->findChild<QPushButton*>(QStringLiteral("botaoAnterior"));
        auto* proxima = j->findChild<QPushButton*>(QStringLiteral("botaoProxima"));
        auto* entrada = j->findChild<QSpinBox*>(QStringLiteral("entradaLinha"));
        auto numero = [&] { return j->linha() ? j->linha()->numero : 0; };

        proxima->click();
        QTRY_COMPARE(numero(), std::size_t{4});
        anterior->click();
        anterior->click();
        QTRY_COMPARE(numero(), std::size_t{2});
        anterior->click();
        QTRY_COMPARE(numero(), std::size_t{1});
        QVERIFY(!anterior->isEnabled());

        // A number typed and Enter; the entry takes none past the last line.
        entrada->selectAll();
        QTest::keyClicks(entrada, QStringLiteral("5"));
        QTest::keyClick(entrada, Qt::Key_Return);
        QTRY_COMPARE(numero(), std::size_t{5});
        entrada->selectAll();
        QTest::keyClicks(entrada, QStringLiteral("99"));
        QTest::keyClick(entrada, Qt::Key_Return);
        QCOMPARE(entrada->value(), 5);
        proxima->click();
        QTRY_COMPARE(numero(), std::size_t{6});
        QVERIFY(!proxima->isEnabled());
        QVERIFY(anterior->isEnabled());
    }

    void linhaQueNaoExisteDizPorque() {
        auto j = std::make_unique<JanelaLinha>(arquivo, LayoutArquivo::A, 9);
        QSignalSpy lida(j.get(), &JanelaLinha::linhaLida);
        QVERIFY(lida.wait(10000));
        QVERIFY(!j->linha());
        QCOMPARE(textoDe(*j, "rotuloErro"),
                 QStringLiteral("Não há mais registros (0720321A.TXT: linha 9 de 6)"));
        QCOMPARE(j->findChild<QTableWidget*>(QStringLiteral("tabelaCampos"))->rowCount(), 0);
    }

    // The boxes of the three imports that name a line offer it, and only while someone listens.
    void caixasQueCitamUmaLinhaOferecemVerLinha() {
        QWidget janela;
        InteracaoQt ui(&janela);
        const char* textos[] = {
            "Adicionando CADASTRO B LINHA:00013 |CODIGO:00000201|Erro: Chave duplicada|40",
            "Adicionando (C) MEDIAS QUINZENAIS LINHA:00007 |CODIGO:00000101|Erro: disco|5",
            "VALIDAÇÃO FALHOU!|Conversão de Arquivos B"};
        // Each box is answered OK, whichever button the user took.
        auto mostraTodas = [&] {
            std::vector<contexto::Resposta> respostas;
            apoio_gui::emOutraThread([&] {
                for (const char* t : textos)
                    respostas.push_back(ui.mensagem("Erro grave", t, contexto::Icone::Pare));
            });
            return respostas == std::vector<contexto::Resposta>(3, contexto::Resposta::Ok);
        };
        {
            Usuario usuario;
            QVERIFY(mostraTodas());
            QCOMPARE(usuario.vistas.size(), std::size_t{3});
            for (const Usuario::Vista& v : usuario.vistas)
                QCOMPARE(v.botoes, QStringList{"OK"});
        }
        std::vector<import::LinhaCitada> pedidas;
        connect(&ui, &InteracaoQt::pedeLinha, this,
                [&](import::LinhaCitada l) { pedidas.push_back(l); });
        Usuario usuario;
        QVERIFY(mostraTodas());
        QCOMPARE(usuario.vistas.size(), std::size_t{3});
        QCOMPARE(usuario.vistas[0].texto, textoDaCaixa(textos[0]));  // the text as it was
        QCOMPARE(usuario.vistas[0].botoes.size(), 2);
        QCOMPARE(usuario.vistas[2].botoes, QStringList{"OK"});
        QCOMPARE(pedidas.size(), std::size_t{2});
        QCOMPARE(pedidas[0].layout, LayoutArquivo::B);
        QCOMPARE(pedidas[0].numero, std::size_t{13});
        QCOMPARE(pedidas[1].layout, LayoutArquivo::C);
        QCOMPARE(pedidas[1].numero, std::size_t{7});
    }

    // A repeated certificate stops the import of A at line 2; its box offers the line, which
    // opens in the main window, and the box says what it said before.
    void caixaDeUmaImportacaoQueParouAbreSuaLinha() {
        apoio_gui::ProgramaDeTeste programa;
        programa.pasta.altera("A.TXT", "0000060100128520", "0000060100128519");
        QVERIFY(programa.abre());

        Usuario usuario;
        PreparaValidacao_new2* j = apoio_gui::abreValidacaoPreenchida(
            *programa.principal, programa.pasta.origem, programa.pasta.destino);
        QVERIFY(j);
        apoio_gui::validaEEspera(j);

        const QString esperado =
            textoDaCaixa("ARQUIVO: A.TXT |LINHA:     2|CERTIFICADO:  128.519|FUNDO: 00000601");
        bool comBotao = false;
        for (const Usuario::Vista& v : usuario.vistas) {
            const bool citaLinha = v.texto == esperado;
            comBotao = comBotao || citaLinha;
            QCOMPARE(v.botoes.contains(QStringLiteral("&Ver Linha")), citaLinha);
        }
        QVERIFY2(comBotao, "the box of the repeated certificate was not shown");

        const auto janelas = apoio_gui::janelasAbertas<JanelaLinha>(*programa.principal);
        QCOMPARE(janelas.size(), 1);
        QCOMPARE(janelas[0]->arquivo(), programa.pasta.trabalho / "0720321A.TXT");
        QTRY_VERIFY(janelas[0]->linha().has_value());
        QCOMPARE(janelas[0]->linha()->numero, std::size_t{2});
        QCOMPARE(janelas[0]->linha()->campos[1].valor, std::string("128519"));
    }
};

QTEST_MAIN(LinhaGuiTest)
#include "LinhaGuiTest.moc"
