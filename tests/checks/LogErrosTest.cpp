/*
 * Runs the validation's error list from opening to closing and reads back what reached the disk.
 * Most tests share a fixture that creates the six data files in a temporary folder and gives the
 * run a silent interaction, which keeps the message boxes for inspection. Lines go in between
 * AbreArquivosValidacao and FechaArquivosValidacao, and are read through a second file object only
 * after the close. The failure tests break one step on purpose and check the boxes shown, the
 * counters and which files stay open.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "apoio/Apoio.h"
#include "checks/LogErros.h"

using namespace checks;

namespace {

struct Linha {
    store::Long numero;
    std::string texto;
    bool operator==(const Linha&) const = default;
};

// Walks the key CP_NUMERO, so the lines come in number order. The stored text is Latin-1 padded
// with blanks: it is trimmed and converted to UTF-8 to match the literals here. A list that cannot
// be opened gives an empty vector.
std::vector<Linha> linhasDoErro(const std::filesystem::path& pasta) {
    store::ArquivoDados<store::ERR> err(pasta);
    std::vector<Linha> r;
    if (err.abre() != 0) return r;
    err.posicionaChave(store::ERR::CP_NUMERO);
    while (err.proximo() == 0) {
        EXPECT_EQ(err.reg.LINHA, 0);
        r.push_back({err.reg.NUMERO, store::latin1ParaUtf8(err.reg.TIPODEERRO.semBrancosFinais())});
    }
    return r;
}

class LogErrosTest : public ::testing::Test {
  protected:
    // `v` is built from `pasta` and `ui`, so both must be declared before it.
    apoio::PastaTemporaria pasta;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{pasta.caminho(), ui};

    // AbreArquivosValidacao does not create a missing file, so all six must exist before a test
    // opens them.
    void SetUp() override {
        for (store::ArquivoDadosBase* f : std::initializer_list<store::ArquivoDadosBase*>{
                 &v.expa, &v.expb, &v.expc, &v.expd, &v.expcc, &v.err})
            ASSERT_EQ(f->cria(), 0);
    }
};

TEST_F(LogErrosTest, HeaderLineNamesTheMillAndTheFortnightsLastDay) {
    // The leading blank must be gone from the header line.
    v.NOMEUSINA = " USINA EXEMPLO (01)";
    v.FimQuinzena = store::dataDe(31, 10, 2021);
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    GravaCabecalho(v);
    GravaErro(v, LinhaDeErro, RotuloLinhaA(12) + "Peso inválido      0");
    FechaArquivosValidacao(v);
    EXPECT_EQ(linhasDoErro(pasta.caminho()),
              (std::vector<Linha>{{1, "USINA EXEMPLO (01), VALIDANDO ARQUIVOS da QZ:   31/10/2021"},
                                  {2, "(A):L-00012 =Peso inválido      0"}}));
    // The header counts as a line but not as an error: 2 lines, 1 error.
    EXPECT_EQ(v.TotalLinhas, 2);
    EXPECT_EQ(v.TotalErros, 1);
    EXPECT_TRUE(ui.caixas().empty());
}

TEST_F(LogErrosTest, LabelsOfTheThreeForms) {
    EXPECT_EQ(RotuloLinhaA(12), "(A):L-00012 =");
    EXPECT_EQ(RotuloLinhaB(7), "(B):L-00007 =");
    // The form for C pads to eight digits where A and B pad to five.
    EXPECT_EQ(RotuloLinhaC(12345), "(C):L-00012345 =");
}

// A list that lost a line is not the run's list: the failure is shown once, with the stop prompt,
// the run goes on counting, and no reader is given what was written for the whole.
TEST_F(LogErrosTest, FailedAppendIsShownOnceAndTheListIsNeverReadAsWhole) {
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    GravaErro(v, LinhaDeErro, "primeira");
    v.err.fecha();  // the next append cannot be written
    GravaErro(v, LinhaDeErro, "perdida");
    GravaErro(v, LinhaInformativa, "seguinte");
    // Both boxes belong to the second call: the cause, then the stop prompt. The third call adds
    // none.
    ASSERT_EQ(ui.caixas().size(), 2u);
    EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
    EXPECT_EQ(ui.caixas()[0].icone, contexto::Icone::Pare);
    EXPECT_EQ(ui.caixas()[1].texto, "Erro gravando arquivo de erros");
    EXPECT_EQ(v.TotalLinhas, 3);
    // The lost line still counts; the informative one raises only TotalLinhas.
    EXPECT_EQ(v.TotalErros, 2);
    EXPECT_EQ(v.falhaDaLista.codigo, store::erro::ArquivoNaoAberto);
    FechaArquivosValidacao(v);
    EXPECT_EQ(ui.caixas().size(), 2u);
    store::ArquivoDados<store::ERR> leitor(pasta.caminho());
    EXPECT_EQ(leitor.abre(store::modo::SoLeitura), store::erro::ArquivoIncompleto);
}

// The lines wait in the batch until the close: a disk that refuses them then fails the list
// there, with the disk named, and leaves nothing to be read for it.
TEST(LogErrosDiscoCheio, RefusedCloseOfTheListShowsItsCauseAndLeavesNoListToRead) {
    const apoio::DiscoPequeno disco(2 << 20);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(disco.caminho(), ui);
    for (store::ArquivoDadosBase* f : std::initializer_list<store::ArquivoDadosBase*>{
             &v.expa, &v.expb, &v.expc, &v.expd, &v.expcc, &v.err})
        ASSERT_EQ(f->cria(), 0);
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    // Filled only after the files are created and opened, so that the refusal can only fall on the
    // lines.
    disco.enche();
    for (int i = 1; i <= 5000; ++i)
        GravaErro(v, LinhaDeErro, RotuloLinhaA(i) + "Peso inválido      0");
    // An append refused before the close would mean the batch had been written early, and the test
    // would no longer exercise the close.
    ASSERT_TRUE(ui.caixas().empty()) << "recusada antes do fechamento: " << ui.caixas()[0].texto;
    FechaArquivosValidacao(v);
    // Space is freed before the list is opened again, so the refusal below comes from the state of
    // the list and not from a full disk.
    disco.esvazia();

    ASSERT_EQ(ui.caixas().size(), 1u);
    EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
    EXPECT_TRUE(apoio::contem(ui.caixas()[0].texto,
                              "Erro: Disco cheio (VXDATERR, gravando lote: não há espaço no disco "
                              "da pasta " +
                                  disco.caminho().string() + ")|80"))
        << ui.caixas()[0].texto;
    EXPECT_EQ(v.falhaDaLista.codigo, store::erro::DiscoCheio);
    EXPECT_FALSE(v.err.aberto());
    store::ArquivoDados<store::ERR> leitor(disco.caminho());
    EXPECT_EQ(leitor.abre(store::modo::SoLeitura), store::erro::ArquivoIncompleto);
}

TEST_F(LogErrosTest, EndingAtTheStopPromptClosesEveryFile) {
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    v.err.fecha();
    ui.pararAoPerguntar = true;
    struct Encerrado {};
    // Throwing takes the place of ending the run, so the test regains control and can look at the
    // files.
    ui.aoEncerrar = [] { throw Encerrado{}; };
    EXPECT_THROW(GravaErro(v, LinhaDeErro, "x"), Encerrado);
    EXPECT_FALSE(v.expa.aberto());
    EXPECT_FALSE(v.expcc.aberto());
}

// The 98 x's and the é make 99 characters but 100 bytes in UTF-8. The cut must count characters,
// or it would split the é.
TEST_F(LogErrosTest, LongCompositionIsCutAt99Characters) {
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    GravaErro(v, LinhaInformativa, std::string(98, 'x') + "éZZZ");
    FechaArquivosValidacao(v);
    EXPECT_EQ(linhasDoErro(pasta.caminho())[0].texto, std::string(98, 'x') + "é");
}

TEST_F(LogErrosTest, FailedOpenNamesTheFileByItsTagAndOpensNoMore) {
    std::filesystem::remove(v.expb.caminho());
    EXPECT_EQ(AbreArquivosValidacao(v), store::erro::ArquivoNaoEncontrado);
    ASSERT_EQ(ui.caixas().size(), 1u);
    EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
    EXPECT_EQ(ui.caixas()[0].texto.substr(0, 16), "90B|Erro: Arquiv");
    EXPECT_EQ(ui.caixas()[0].texto.substr(ui.caixas()[0].texto.rfind('|')), "|2");
    // Files open in order and stop at the first failure: A stays open, C is not reached. Closing
    // after such a partial open must still close A.
    EXPECT_TRUE(v.expa.aberto());
    EXPECT_FALSE(v.expc.aberto());
    FechaArquivosValidacao(v);
    EXPECT_FALSE(v.expa.aberto());
}

TEST_F(LogErrosTest, ChecaErroIsSilentAfterASuccess) {
    ASSERT_EQ(v.expa.abre(), 0);
    EXPECT_EQ(ChecaErro(v), 0);
    EXPECT_EQ(ChecaErroEm(v, "90A"), 0);
    EXPECT_TRUE(ui.caixas().empty());
}

}  // namespace
