#include <gtest/gtest.h>

#include "apoio/Apoio.h"
#include "run/CompactaArquivos.h"

namespace {

class CompactaArquivosTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria trabalho;
    apoio::PastaTemporaria destino;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{trabalho.caminho(), ui};

    void SetUp() override {
        v.NomeArquivoA = "0720321A.TXT";
        v.NomeArquivoB = "0720321B.TXT";
        v.NomeArquivoC = "0720321C.TXT";
        v.NomeArquivoD = "0720321D.TXT";
        v.NomeArquivoZIP = "0720321.ZIP";
        for (const auto* n : {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC, &v.NomeArquivoD})
            apoio::escreveArquivo(trabalho / *n, "conteudo de " + *n + "\r\n\xC7\x1A");
    }
};

TEST_F(CompactaArquivosTest, ArchiveHoldsTheBareNamesWithTheSourceBytes) {
    for (bool comD : {false, true}) {
        SCOPED_TRACE(comD);
        v.ValidaArquivoD = comD;
        ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string() + "   "), 0);
        const auto conteudo = apoio::conteudoDoZip(destino / "0720321.ZIP");
        ASSERT_EQ(conteudo.size(), comD ? 4u : 3u);
        for (const auto& [nome, dados] : conteudo)
            EXPECT_EQ(dados, apoio::leArquivo(trabalho / nome));
        EXPECT_EQ(v.NOMEPROCESSO, "Preparando para copiar, Aguarde...");
    }
    EXPECT_EQ(run::listaDeInclusao(v), "0720321A.TXT|0720321B.TXT|0720321C.TXT|0720321D.TXT");
    // Readable by the others who submit it, not private like the temporary file it came from.
    EXPECT_NE(std::filesystem::status(destino / "0720321.ZIP").permissions() &
                  std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    EXPECT_TRUE(ui.caixas().empty());
    // Nothing but the archive is left in the destination.
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(destino.caminho()))
        ++arquivos;
    EXPECT_EQ(arquivos, 1);
}

TEST_F(CompactaArquivosTest, FailureLeavesTheOlderArchiveAndNoPartialOne) {
    apoio::escreveArquivo(destino / "0720321.ZIP", "arquivo anterior");
    std::filesystem::remove(trabalho / v.NomeArquivoC);
    EXPECT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 1);
    EXPECT_EQ(apoio::leArquivo(destino / "0720321.ZIP"), "arquivo anterior");
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(destino.caminho()))
        ++arquivos;
    EXPECT_EQ(arquivos, 1);
    ASSERT_EQ(ui.caixas().size(), 1u);
    const contexto::Caixa& c = ui.caixas()[0];
    EXPECT_EQ(c.titulo, "");
    EXPECT_EQ(c.icone, contexto::Icone::Nenhum);
    EXPECT_EQ(c.texto.rfind("Compctação Falhou!|" + (destino / "0720321.ZIP").string() +
                                "|0720321A.TXT|0720321B.TXT|0720321C.TXT|Erro:",
                            0),
              0u);
}

TEST_F(CompactaArquivosTest, MissingOrEmptyDestinationFailsWithTheBox) {
    for (std::string pasta :
         {(destino / "nao-existe").string(), std::string(), std::string("   ")}) {
        SCOPED_TRACE(pasta);
        EXPECT_EQ(run::CompactaArquivos(v, pasta), 1);
        ASSERT_FALSE(ui.caixas().empty());
        EXPECT_EQ(ui.caixas().back().texto.rfind("Compctação Falhou!|", 0), 0u);
    }
    EXPECT_EQ(run::caminhoDoArquivoZip("", v), "/0720321.ZIP");
    EXPECT_FALSE(std::filesystem::exists("/0720321.ZIP"));
}

TEST_F(CompactaArquivosTest, SuccessReplacesAnOlderArchiveWhole) {
    apoio::escreveArquivo(destino / "0720321.ZIP", "arquivo anterior");
    ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 0);
    EXPECT_EQ(apoio::conteudoDoZip(destino / "0720321.ZIP").size(), 3u);
}

}  // namespace
