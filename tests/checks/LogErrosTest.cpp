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
    apoio::PastaTemporaria pasta;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{pasta.caminho(), ui};

    void SetUp() override {
        for (store::ArquivoDadosBase* f : std::initializer_list<store::ArquivoDadosBase*>{
                 &v.expa, &v.expb, &v.expc, &v.expd, &v.expcc, &v.err})
            ASSERT_EQ(f->cria(), 0);
    }
};

TEST_F(LogErrosTest, HeaderLineNamesTheMillAndTheFortnightsLastDay) {
    v.NOMEUSINA = " USINA EXEMPLO (01)";
    v.FimQuinzena = store::dataDe(31, 10, 2021);
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    GravaCabecalho(v);
    GravaErro(v, LinhaDeErro, RotuloLinhaA(12) + "Peso inválido      0");
    FechaArquivosValidacao(v);
    EXPECT_EQ(linhasDoErro(pasta.caminho()),
              (std::vector<Linha>{{1, "USINA EXEMPLO (01), VALIDANDO ARQUIVOS da QZ:   31/10/2021"},
                                  {2, "(A):L-00012 =Peso inválido      0"}}));
    EXPECT_EQ(v.TotalLinhas, 2);
    EXPECT_EQ(v.TotalErros, 1);
    EXPECT_TRUE(ui.caixas().empty());
}

TEST_F(LogErrosTest, LabelsOfTheThreeForms) {
    EXPECT_EQ(RotuloLinhaA(12), "(A):L-00012 =");
    EXPECT_EQ(RotuloLinhaB(7), "(B):L-00007 =");
    EXPECT_EQ(RotuloLinhaC(12345), "(C):L-00012345 =");
}

TEST_F(LogErrosTest, FailedAppendKeepsItsNumberAndTheRunGoesOn) {
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    GravaErro(v, LinhaDeErro, "primeira");
    v.err.fecha();  // the next append cannot be written
    GravaErro(v, LinhaDeErro, "perdida");
    ASSERT_EQ(ui.caixas().size(), 2u);
    EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
    EXPECT_EQ(ui.caixas()[0].icone, contexto::Icone::Pare);
    EXPECT_EQ(ui.caixas()[1].texto, "Erro gravando arquivo de erros");
    ASSERT_EQ(v.err.abre(), 0);
    v.err.stream();
    GravaErro(v, LinhaDeErro, "terceira");
    FechaArquivosValidacao(v);
    EXPECT_EQ(linhasDoErro(pasta.caminho()),
              (std::vector<Linha>{{1, "primeira"}, {3, "terceira"}}));
    EXPECT_EQ(v.TotalErros, 3);
}

TEST_F(LogErrosTest, EndingAtTheStopPromptClosesEveryFile) {
    ASSERT_EQ(AbreArquivosValidacao(v), 0);
    v.err.fecha();
    ui.pararAoPerguntar = true;
    struct Encerrado {};
    ui.aoEncerrar = [] { throw Encerrado{}; };
    EXPECT_THROW(GravaErro(v, LinhaDeErro, "x"), Encerrado);
    EXPECT_FALSE(v.expa.aberto());
    EXPECT_FALSE(v.expcc.aberto());
}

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
