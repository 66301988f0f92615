// Whole runs of the command-line program on a disk that refuses them: an error list the disk
// cannot take, which must fail the run and never be shown as its list afterwards, and a working
// directory on a read-only disk, which must still be read and must say why it is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"

namespace {

namespace fs = std::filesystem;
using apoio::contem;
using apoio::descreve;
using apoio::Execucao;

class ArmazenamentoTest : public apoio::QuinzenaNaLinhaDeComando {
  protected:
    // validador-cli over working directory `pasta`.
    Execucao cliEm(const fs::path& pasta, std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.string()});
        return apoio::executa(apoio::cli(std::move(argumentos)), raiz.caminho());
    }

    // The fixture's parameters record, in working directory `pasta`.
    void parametrosEm(const fs::path& pasta) const {
        const Execucao e = cliEm(pasta, {"parametros", "--codigo", "US", "--unidade", "USINA TESTE",
                                         "--cnpj", "11222333000181", "--validar-d", "N"});
        ASSERT_EQ(e.status, 0) << descreve(e);
    }
};

std::size_t linhas(const std::string& texto) {
    return static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '\n'));
}

// Every load with three findings, so that the error list takes more than the rest of the run: on
// a disk with room for the rest, the list is refused alone, when the run commits it at the end of
// the checks.
TEST_F(ArmazenamentoTest, ErrorListTheDiskRefusesFailsTheRunAndIsNeverShownAsItsList) {
    const apoio::DiscoPequeno disco(4 << 20);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    const fs::path pasta = disco.caminho();
    ASSERT_NO_FATAL_FAILURE(parametrosEm(pasta));
    using import::TXA;
    apoio::Quinzena grande = apoio::quinzenaAprovada(10000, 50);
    for (int linha = 1; linha <= 10000; ++linha) {
        apoio::alteraCampo<TXA>(grande.a, linha, TXA::DATAP1, "30092021");
        apoio::alteraCampo<TXA>(grande.a, linha, TXA::PESOLIQ, "0");
        apoio::alteraCampo<TXA>(grande.a, linha, TXA::CLARIFICANTE, "X");
    }
    grande.escreve(origem);

    const Execucao recusada = cliEm(pasta, validar(destino));
    EXPECT_EQ(recusada.status, 2) << descreve(recusada);
    EXPECT_TRUE(contem(recusada.erros, "Erro grave [pare]\n   Erro: Disco cheio (VXDATERR, "))
        << descreve(recusada);
    EXPECT_TRUE(contem(recusada.erros, "não há espaço no disco da pasta " + pasta.string()))
        << descreve(recusada);
    EXPECT_TRUE(contem(recusada.erros, "VALIDAÇÃO FALHOU!\n   Gravação da Lista de Erros"))
        << descreve(recusada);
    EXPECT_FALSE(contem(recusada.saida + recusada.erros, "Diferenças")) << descreve(recusada);

    // With room again: the list that was cut short is refused, never shown empty or in part.
    ASSERT_TRUE(disco.redimensiona(32 << 20));
    const Execucao erros = cliEm(pasta, {"erros"});
    EXPECT_EQ(erros.status, 2) << descreve(erros);
    EXPECT_TRUE(erros.saida.empty()) << descreve(erros);
    EXPECT_TRUE(contem(erros.erros, "Arquivo incompleto")) << descreve(erros);
    const Execucao relatorio = cliEm(pasta, {"relatorio", "erros", "--texto"});
    EXPECT_EQ(relatorio.status, 2) << descreve(relatorio);
    EXPECT_FALSE(contem(relatorio.saida, "Nenhum erro na lista.")) << descreve(relatorio);
    EXPECT_TRUE(contem(relatorio.erros, "Arquivo incompleto")) << descreve(relatorio);
    const Execucao historico = cliEm(pasta, {"historico", "--formato", "csv"});
    EXPECT_EQ(historico.status, 0) << descreve(historico);
    EXPECT_TRUE(contem(historico.saida, ",recusada,\"Gravação da Lista de Erros\",0,0,"))
        << descreve(historico);

    const Execucao seguinte = cliEm(pasta, validar(destino));
    EXPECT_EQ(seguinte.status, 1) << descreve(seguinte);
    EXPECT_TRUE(contem(seguinte.saida, "  29.051 Diferenças!")) << descreve(seguinte);
    const Execucao lista = cliEm(pasta, {"erros"});
    EXPECT_EQ(lista.status, 0) << descreve(lista);
    EXPECT_EQ(linhas(lista.saida), 1u + 29051u);
}

// The working directory after a run, its disk then mounted read-only: the parameters file last
// written (no side files of its log), the run's files with theirs.
TEST_F(ArmazenamentoTest, ReadOnlyWorkingDirectoryIsReadAndItsWritesSayWhyNot) {
    const apoio::DiscoPequeno disco(16 << 20);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    const fs::path pasta = disco.caminho();
    ASSERT_NO_FATAL_FAILURE(parametrosEm(pasta));
    const Execucao aprovada = cliEm(pasta, validar(destino));
    ASSERT_EQ(aprovada.status, 0) << descreve(aprovada);
    ASSERT_EQ(cliEm(pasta, {"parametros", "--unidade", "USINA LEITURA"}).status, 0);
    ASSERT_FALSE(fs::exists(pasta / "VXDAT900.db-wal"));
    ASSERT_TRUE(disco.somenteLeitura(true));

    struct Leitura {
        std::vector<std::string> argumentos;
        int status;
        const char* mostra;
    };
    const Leitura leituras[] = {
        {{"parametros"}, 0, "Unidade Produtora: USINA LEITURA"},
        {{"listar", "PAR"}, 0, "USINA LEITURA"},
        // The fixture's C declares no quality averages, which the image has.
        {{"conferencia"}, 1, "Fundo 00000101: diverge"},
        {{"erros"}, 0, "NÃO HÁ ERROS NOS ARQUIVOS"},
        {{"relatorio", "erros", "--texto"}, 0, "NÃO HÁ ERROS NOS ARQUIVOS"},
        {{"historico"}, 0, "Aprovada"},
    };
    for (const Leitura& l : leituras) {
        SCOPED_TRACE(l.argumentos[0]);
        const Execucao e = cliEm(pasta, l.argumentos);
        EXPECT_EQ(e.status, l.status) << descreve(e);
        EXPECT_TRUE(contem(e.saida, l.mostra)) << descreve(e);
    }

    const std::string somenteLeitura = "a pasta " + pasta.string() + " é somente para leitura";
    const Execucao gravacao = cliEm(pasta, {"parametros", "--unidade", "OUTRA"});
    EXPECT_EQ(gravacao.status, 2) << descreve(gravacao);
    EXPECT_TRUE(contem(gravacao.erros, somenteLeitura)) << descreve(gravacao);
    const Execucao validacao = cliEm(pasta, validar(destino));
    EXPECT_EQ(validacao.status, 2) << descreve(validacao);
    EXPECT_TRUE(contem(validacao.erros, "ERRO DE CÓPIA")) << descreve(validacao);
    EXPECT_TRUE(contem(validacao.erros, somenteLeitura)) << descreve(validacao);
    ASSERT_TRUE(disco.somenteLeitura(false));
    EXPECT_TRUE(contem(cliEm(pasta, {"parametros"}).saida, "USINA LEITURA"));
}

}  // namespace
