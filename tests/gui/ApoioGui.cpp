/*
 * Builds the disposable folders the window tests work over and takes the example fortnight through
 * validation, either straight in the core or through the real window. PastaExemplo comes first,
 * since the core runs and the program opened by `abre` all use its folders on disk. Whatever a
 * core run leaves in `trabalho` is therefore there for a Sessao opened afterwards. The free
 * functions act on windows already created: one fills in the validation form, another presses its
 * button and waits.
 */
#include "ApoioGui.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <stdexcept>
#include <string>

#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/ArquivoIni.h"
#include "run/CompactaArquivos.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"

namespace apoio_gui {

namespace fs = std::filesystem;

// The folders have to exist before the copies, since copy_file does not create them; it also
// throws when an example is absent, so no test starts with half a fortnight.
PastaExemplo::PastaExemplo(bool comParametros) {
    fs::create_directories(trabalho);
    fs::create_directories(destino);
    fs::create_directories(origem);
    for (const char* letra : {"A", "B", "C", "D"}) {
        const std::string nome = std::string("0720321") + letra + ".TXT";
        fs::copy_file(fs::path(VALIDADOR_EXEMPLOS) / nome, origem / nome);
    }
    if (!comParametros) return;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(trabalho, ui);
    run::AlteracaoParametros p;
    p.codigo = "07";
    p.unidade = "USINA EXEMPLO";
    p.razaoSocial = "USINA EXEMPLO S/A";
    p.cnpj = "11222333000181";
    p.validarD = 'S';
    // A failed write throws, so no test runs over a directory lacking the record it asked for.
    if (run::GravaParametros(v, p) != 0) throw std::runtime_error("parâmetros não gravados");
}

// Only the disk changes, hence const. `de` and `para` may differ in length, and the rest of the
// file shifts accordingly.
void PastaExemplo::altera(std::string_view sufixo, std::string_view de,
                          std::string_view para) const {
    const fs::path arquivo = origem / ("0720321" + std::string(sufixo));
    std::string conteudo = apoio::leArquivo(arquivo);
    const auto onde = conteudo.find(de);
    // Without this, a test could pass over a file that was never altered.
    if (onde == std::string::npos) throw std::runtime_error("texto não encontrado");
    conteudo.replace(onde, de.size(), para);
    apoio::escreveArquivo(arquivo, conteudo);
}

fs::path PastaExemplo::validaAprovado() const {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(trabalho, ui);
    run::PreparaValidacao prepara(v, {10, 4, 2021});
    if (!prepara.abre()) return {};
    v.MES = 3;
    v.QZ = 2;
    prepara.PASTADADOS = origem.string();
    prepara.PASTADESTINODADOS = destino.string();
    if (prepara.valida() != run::Resultado::Aprovado) return {};
    // Reached only after approval. A failure to load or write the settings also gives an empty
    // path, even though the archive was approved.
    run::ArquivoIni ini(trabalho / "Zentra.INI");
    if (ini.carrega() != 0) return {};
    prepara.gravaPastas(ini);
    if (ini.grava() != 0) return {};
    return run::caminhoDoArquivoZip(prepara.PASTADESTINODADOS, v);
}

// Recusado is also the answer when the preparation does not open, not just when the data are
// refused.
run::Resultado PastaExemplo::valida(int qz) const {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(trabalho, ui);
    v.ANO = 2021;
    v.MES = 3;
    v.QZ = qz;
    run::PreparaValidacao p(v, {10, 4, 2021});
    if (!p.abre()) return run::Resultado::Recusado;
    p.PASTADADOS = origem.string();
    p.PASTADESTINODADOS = destino.string();
    return p.valida();
}

bool ProgramaDeTeste::abre(store::DiaMesAno hoje) {
    // The old window refers to the old Sessao, so it must go before that Sessao is replaced.
    principal.reset();
    sessao = std::make_unique<gui::Sessao>(pasta.trabalho);
    sessao->hoje = [hoje] { return hoje; };
    principal = std::make_unique<gui::JanelaPrincipal>(*sessao);
    principal->show();
    return QTest::qWaitForWindowExposed(principal.get());
}

gui::PreparaValidacao_new2* abreValidacaoPreenchida(gui::JanelaPrincipal& principal,
                                                    const fs::path& origem,
                                                    const fs::path& destino) {
    principal.findChild<QPushButton*>(QStringLiteral("botaoValidarDados"))->click();
    const auto janelas = janelasAbertas<gui::PreparaValidacao_new2>(principal);
    if (janelas.size() != 1) return nullptr;
    gui::PreparaValidacao_new2* j = janelas[0];
    j->findChild<QSpinBox*>(QStringLiteral("entradaAno"))->setValue(2021);
    j->findChild<QSpinBox*>(QStringLiteral("entradaMes"))->setValue(3);
    j->findChild<QRadioButton*>(QStringLiteral("opcaoQz2"))->setChecked(true);
    auto* origemEntrada = j->findChild<QLineEdit*>(QStringLiteral("entradaPastaOrigem"));
    // The field may already hold a folder, and keyClicks would add to it instead of replacing it.
    origemEntrada->clear();
    QTest::keyClicks(origemEntrada, QString::fromStdString(origem.string()));
    auto* destinoEntrada = j->findChild<QLineEdit*>(QStringLiteral("entradaPastaDestino"));
    destinoEntrada->clear();
    QTest::keyClicks(destinoEntrada, QString::fromStdString(destino.string()));
    return j;
}

// A throwaway one-cell model lets the table's own delegate do the measuring, with the table's
// font. A hint of 80 gives 81 when the grid is shown.
int larguraPedida(const QTableView& tabela, const QString& texto) {
    QStandardItemModel modelo(1, 1);
    modelo.setData(modelo.index(0, 0), texto);
    QStyleOptionViewItem opcao;
    opcao.initFrom(tabela.viewport());
    opcao.font = tabela.font();
    opcao.fontMetrics = tabela.fontMetrics();
    opcao.widget = &tabela;
    return tabela.itemDelegate()->sizeHint(opcao, modelo.index(0, 0)).width() +
           (tabela.showGrid() ? 1 : 0);
}

void validaEEspera(gui::PreparaValidacao_new2* j) {
    // The window may be deleted while events are processed; the QPointer then turns null, which
    // counts as finished.
    QPointer<gui::PreparaValidacao_new2> janela(j);
    QTest::mouseClick(j->findChild<QPushButton*>(QStringLiteral("botaoValidar")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!janela || !janela->emAndamento(), 60000);
}

}  // namespace apoio_gui
