// The archive of an approved run holds the bytes the run validated: a working copy changed
// between the run's reading of it and the archive's fails the run and leaves no archive of it,
// while the source folder may change at any time after the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "run/Historico.h"
#include "run/QuinzenaNoNucleo.h"
#include "run/Recibo.h"

namespace {

namespace fs = std::filesystem;

class TextosValidadosTest : public apoio::QuinzenaNoNucleo {
  protected:
    TextosValidadosTest() : QuinzenaNoNucleo(40, 4, "USINA") {}

    const std::string nomeD = std::string(apoio::Quinzena::periodo) + "D.TXT";
    const std::string textoD = "00000101 TOTAIS DO FUNDO\r\n";

    void SetUp() override {
        QuinzenaNoNucleo::SetUp();
        // File D belongs to the run: it is copied and packed without being imported.
        run::AlteracaoParametros p;
        p.codigo = "US";
        p.unidade = "USINA";
        p.validarD = 'S';
        ASSERT_EQ(run::GravaParametros(v, p), 0);
    }

    // The period's text files, by name, as the source folder holds them.
    std::map<std::string, std::string> textos() const {
        return {{quinzena.nomeA(), quinzena.a},
                {quinzena.nomeB(), quinzena.b},
                {quinzena.nomeC(), quinzena.c},
                {nomeD, textoD}};
    }
    std::vector<std::string> nomes() const {
        std::vector<std::string> r;
        for (const auto& [nome, bytes] : textos())
            r.push_back(nome);
        return r;
    }

    const fs::path zip = destino / (std::string(apoio::Quinzena::periodo) + ".ZIP");

    run::Resultado valida() {
        quinzena.escreve(origem.caminho());
        apoio::escreveArquivo(origem / nomeD, textoD);
        run::PreparaValidacao prepara(v, {1, 1, 2021});
        return validaDaOrigem(prepara);
    }

    // Every file of a folder with its bytes.
    static std::map<std::string, std::string> conteudoDe(const fs::path& pasta) {
        std::map<std::string, std::string> r;
        for (const auto& e : fs::directory_iterator(pasta))
            r[e.path().filename().string()] = apoio::leArquivo(e.path());
        return r;
    }

    // The same number of bytes, one of them changed.
    static void reescreve(const fs::path& arquivo) {
        std::string bytes = apoio::leArquivo(arquivo);
        bytes[bytes.size() / 2] ^= 0x20;
        apoio::escreveArquivo(arquivo, bytes);
    }
};

TEST_F(TextosValidadosTest, WorkingCopyChangedAfterTheRunReadItFailsTheRun) {
    ASSERT_EQ(valida(), run::Resultado::Aprovado);
    const auto aprovado = conteudoDe(destino.caminho());
    ASSERT_EQ(aprovado.size(), 3u);
    for (const std::string& nome : nomes()) {
        SCOPED_TRACE(nome);
        // The archive reads the file only once the run has read it and it was changed.
        std::promise<void> reescrito;
        std::shared_future<void> pronto = reescrito.get_future().share();
        v.ganchos.aoTomarTexto = [&](std::string_view tomado) {
            if (tomado != nome) return;
            reescreve(trabalho / nome);
            reescrito.set_value();
        };
        v.ganchos.antesDeCompactar = [&nome, pronto](std::string_view lido) {
            if (lido == nome) pronto.wait();
        };

        EXPECT_EQ(valida(), run::Resultado::Recusado);
        v.ganchos = {};
        const std::string passo = "Arquivo " + nome + " alterado durante a validação";
        const contexto::Caixa& caixa = ui.caixas().back();
        EXPECT_EQ(caixa.titulo, "Erro");
        EXPECT_EQ(caixa.texto, "VALIDAÇÃO FALHOU!|" + passo);
        EXPECT_EQ(caixa.icone, contexto::Icone::Pare);
        // The earlier approval stands whole: no archive, receipt or temporary file of this run.
        EXPECT_EQ(conteudoDe(destino.caminho()), aprovado);

        run::Historico historico(trabalho.caminho());
        ASSERT_EQ(historico.abre(), 0);
        std::vector<run::Execucao> execucoes;
        ASSERT_EQ(historico.lista(std::nullopt, &execucoes), 0);
        ASSERT_FALSE(execucoes.empty());
        EXPECT_EQ(execucoes[0].desfecho, run::Desfecho::Recusada);
        EXPECT_EQ(execucoes[0].passo, passo);
    }
}

TEST_F(TextosValidadosTest, SourceFolderChangedDuringTheRunLeavesTheCopiesInTheArchive) {
    std::vector<std::string> tomados, compactados;
    v.ganchos.aoTomarTexto = [&](std::string_view nome) {
        tomados.emplace_back(nome);
        apoio::escreveArquivo(origem / nome, "reescrito na origem depois da leitura\r\n");
    };
    v.ganchos.antesDeCompactar = [&](std::string_view nome) {
        compactados.emplace_back(nome);
        apoio::escreveArquivo(origem / nome, "reescrito na origem durante a compactação\r\n");
    };
    ASSERT_EQ(valida(), run::Resultado::Aprovado);
    std::sort(tomados.begin(), tomados.end());
    EXPECT_EQ(tomados, nomes());
    EXPECT_EQ(compactados, nomes());

    const std::map<std::string, std::string> copiados = textos();
    EXPECT_EQ(apoio::conteudoDoZip(zip), copiados);
    const auto recibo = run::leArquivosDoRecibo(apoio::leArquivo(run::caminhoDoRecibo(zip)));
    ASSERT_TRUE(recibo);
    ASSERT_EQ(recibo->arquivos.size(), 4u);
    for (const run::ArquivoDoRecibo& a : recibo->arquivos) {
        SCOPED_TRACE(a.nome);
        EXPECT_EQ(a.hash.tamanho, copiados.at(a.nome).size());
        EXPECT_EQ(a.hash.sha256, store::sha256Hex(copiados.at(a.nome)));
    }
}

TEST_F(TextosValidadosTest, SourceFolderThatIsTheWorkingDirectoryIsPackedAsRead) {
    // Nothing is copied: D is taken where it stands.
    quinzena.escreve(trabalho.caminho());
    apoio::escreveArquivo(trabalho / nomeD, textoD);
    run::PreparaValidacao prepara(v, {1, 1, 2021});
    ASSERT_TRUE(prepara.abre());
    v.ANO = 2021;
    v.MES = 10;
    v.QZ = 1;
    prepara.PASTADADOS = trabalho.caminho().string();
    prepara.PASTADESTINODADOS = destino.caminho().string();
    ASSERT_EQ(prepara.valida(), run::Resultado::Aprovado);
    EXPECT_EQ(apoio::conteudoDoZip(zip), textos());
}

}  // namespace
