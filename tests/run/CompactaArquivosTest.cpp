#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "apoio/Apoio.h"
#include "run/CompactaArquivos.h"
#include "run/Recibo.h"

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
        escreveTextos();
    }

    // The four text files in the working directory, taken as a run would take them.
    void escreveTextos() {
        for (const auto* n : {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC, &v.NomeArquivoD})
            apoio::escreveArquivo(trabalho / *n, "conteudo de " + *n + "\r\n\xC7\x1A");
        v.textosTomados.clear();
        apoio::tomaTextos(v, {v.NomeArquivoA, v.NomeArquivoB, v.NomeArquivoC, v.NomeArquivoD});
    }

    // The same number of bytes, one of them changed.
    void reescreve(const std::string& nome) {
        apoio::escreveArquivo(trabalho / nome, "CONTEUDO de " + nome + "\r\n\xC7\x1A");
    }

    std::vector<std::string> nomesNoDestino() const {
        std::vector<std::string> nomes;
        for (const auto& e : std::filesystem::directory_iterator(destino.caminho()))
            nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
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

TEST_F(CompactaArquivosTest, OnlyTheBytesTheRunTookArePacked) {
    v.ValidaArquivoD = true;
    struct Caso {
        const char* nome;
        std::function<void()> muda;   // after the files were taken, before packing
        const std::string* alterado;  // the file the packing refuses, or none
    };
    const Caso casos[] = {
        {"reescrito depois de tomado", [&] { reescreve(v.NomeArquivoB); }, &v.NomeArquivoB},
        {"reescrito quando o ZIP vai lê-lo",
         [&] {
             v.ganchos.antesDeCompactar = [&](std::string_view nome) {
                 if (nome == v.NomeArquivoC) reescreve(v.NomeArquivoC);
             };
         },
         &v.NomeArquivoC},
        {"nunca tomado", [&] { v.textosTomados.erase(v.NomeArquivoD); }, &v.NomeArquivoD},
        {"esvaziado e tomado assim",
         [&] {
             apoio::escreveArquivo(trabalho / v.NomeArquivoA, "");
             apoio::tomaTextos(v, {v.NomeArquivoA});
         },
         nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::escreveArquivo(destino / "0720321.ZIP", "arquivo anterior");
        escreveTextos();
        v.ganchos = {};
        c.muda();
        {
            run::CompactacaoAntecipada compactacao(v, destino.caminho().string());
            const std::optional<std::string> divergente = compactacao.divergente(v.textosTomados);
            ASSERT_EQ(divergente.has_value(), c.alterado != nullptr);
            if (c.alterado) {
                EXPECT_EQ(*divergente, *c.alterado);
            }
            const std::size_t caixas = ui.caixas().size();
            EXPECT_EQ(run::CompactaArquivos(v, compactacao), c.alterado ? 1 : 0);
            if (c.alterado) {
                ASSERT_EQ(ui.caixas().size(), caixas + 1);
                EXPECT_TRUE(
                    ui.caixas().back().texto.ends_with("|Erro:" + std::to_string(ZIP_ER_CHANGED)));
            }
        }
        EXPECT_EQ(nomesNoDestino(), std::vector<std::string>{"0720321.ZIP"});
        if (c.alterado) {
            EXPECT_EQ(apoio::leArquivo(destino / "0720321.ZIP"), "arquivo anterior");
        } else {
            const auto conteudo = apoio::conteudoDoZip(destino / "0720321.ZIP");
            ASSERT_EQ(conteudo.size(), 4u);
            for (const auto& [nome, dados] : conteudo)
                EXPECT_EQ(store::sha256Hex(dados), v.textosTomados.at(nome).sha256) << nome;
        }
    }
}

TEST_F(CompactaArquivosTest, NewArchiveNeverStandsBesideTheEarlierReceipt) {
    const auto zip = destino / "0720321.ZIP";
    const auto recibo = run::caminhoDoRecibo(zip);
    const auto sha256 = run::caminhoDoSha256(zip);
    auto anteriores = [&] {
        apoio::escreveArquivo(recibo, "recibo anterior");
        apoio::escreveArquivo(sha256, "sha256 anterior");
    };

    // Renamed over the earlier archive: its receipt and digest file went first.
    apoio::escreveArquivo(zip, "arquivo anterior");
    anteriores();
    ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 0);
    EXPECT_EQ(nomesNoDestino(), std::vector<std::string>{"0720321.ZIP"});
    EXPECT_EQ(apoio::conteudoDoZip(zip).size(), 3u);

    // A rename that fails puts them back beside what was there.
    std::filesystem::remove(zip);
    std::filesystem::create_directory(zip);
    apoio::escreveArquivo(zip / "dentro", "");
    anteriores();
    EXPECT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 1);
    EXPECT_EQ(nomesNoDestino(), (std::vector<std::string>{"0720321.ZIP", "0720321.ZIP.sha256",
                                                          "0720321.recibo.txt"}));
    EXPECT_EQ(apoio::leArquivo(recibo), "recibo anterior");
    EXPECT_EQ(apoio::leArquivo(sha256), "sha256 anterior");
}

}  // namespace
