// The line inspector on the command line: which file it opens, its text and JSON output, and its
// exit statuses.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "import/Layouts.h"

namespace {

using import::TXA;

// The temporary directory is both the program's working directory option and the directory it is
// started in.
apoio::Execucao executa(const apoio::PastaTemporaria& pasta, std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), {"--pasta-trabalho", pasta.caminho().string()});
    return apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
}

// Builds one line of layout A, 54 characters long, with only the code and the Brix left to the
// caller: the code tells one file's content from another's, and the Brix decides whether the line
// converts.
std::string carga(std::string_view codigo, std::string_view brix) {
    return apoio::linhaDe<TXA>({{TXA::CODFUN, codigo},
                                {TXA::DATAP1, "01102021"},
                                {TXA::PESOLIQ, "25500"},
                                {TXA::BRIX, brix}});
}

// Line 1 converts, line 2 has a Brix with a comma, line 3 has no end.
void escreveCargas(const std::filesystem::path& arquivo, std::string_view codigo) {
    // The third line is the bare code: with "101" it has 3 characters of the 54 and no line
    // ending, and it still counts as a line.
    apoio::escreveArquivo(arquivo, carga(codigo, "21.53") + "\r\n" + carga(codigo, "1,5") + "\r\n" +
                                       std::string(codigo));
}

TEST(LinhaCli, ShowsTheFieldsAndExitsByWhetherTheyConvert) {
    apoio::PastaTemporaria pasta;
    escreveCargas(pasta / "US11021A.TXT", "101");
    struct Caso {
        std::vector<std::string> argumentos;
        int status;
        std::vector<std::string> trechos;  // each expected in the output
    } casos[] = {
        {{"linha", "A", "1"},
         0,
         {"US11021A.TXT", "Linha: 1 de 3", "Tamanho: 54 de 54", "Fim de linha: CR LF",
          "Codificação: Latin-1", "DATAP1", "[01102021]  01/10/2021", "[21.53]  21.53"}},
        {{"linha", "a", "2", "--formato", "texto"}, 1, {"[1,5  ]  0  não converte"}},
        {{"linha", "A", "3"}, 0, {"Tamanho: 3 de 54", "Fim de linha: nenhum", "[101     ]  101"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.argumentos[1] + " " + caso.argumentos[2]);
        const apoio::Execucao e = executa(pasta, caso.argumentos);
        EXPECT_EQ(e.status, caso.status) << e.erros;
        // Each excerpt is sought on its own, so neither their order nor the text between them is
        // checked.
        for (const std::string& t : caso.trechos)
            EXPECT_NE(e.saida.find(t), std::string::npos) << t << "\n" << e.saida;
    }
}

TEST(LinhaCli, JsonHoldsTheSameTable) {
    apoio::PastaTemporaria pasta;
    escreveCargas(pasta / "US11021A.TXT", "101");
    const apoio::Execucao e = executa(pasta, {"linha", "A", "2", "--formato", "json"});
    ASSERT_EQ(e.status, 1) << e.erros;
    const nlohmann::json j = nlohmann::json::parse(e.saida);
    EXPECT_EQ(j["linha"], 2);
    EXPECT_EQ(j["linhas"], 3);
    EXPECT_EQ(j["tamanho"], 54);
    EXPECT_EQ(j["fimDeLinha"], "CR LF");
    EXPECT_EQ(j["aceita"], false);
    // Fatal on a mismatch, because the loop below indexes the JSON array by the layout's
    // positions.
    ASSERT_EQ(j["campos"].size(), TXA::campos.size());
    for (std::size_t i = 0; i < TXA::campos.size(); ++i) {
        SCOPED_TRACE(TXA::campos[i].nome);
        const nlohmann::json& c = j["campos"][i];
        EXPECT_EQ(c["nome"], std::string(TXA::campos[i].nome));
        EXPECT_EQ(c["coluna"], TXA::campos[i].coluna);
        EXPECT_EQ(c["largura"], TXA::campos[i].largura);
        // The comma in "1,5" spoils the Brix alone; the fields that carga leaves out must still be
        // accepted.
        EXPECT_EQ(c["aceito"], TXA::campos[i].nome != "BRIX");
    }
    // Position 5 is the Brix, whose text keeps the padding to its width of 5.
    EXPECT_EQ(j["campos"][5]["texto"], "1,5  ");
}

TEST(LinhaCli, OpensTheNewestFileOfTheLayoutOrTheOneNamed) {
    apoio::PastaTemporaria pasta;
    escreveCargas(pasta / "US11021A.TXT", "101");
    escreveCargas(pasta / "US21021A.TXT", "202");
    // Sets the time explicitly instead of relying on the order of writing, which may leave equal
    // times: US11021A.TXT, though written first, becomes one hour newer than US21021A.TXT.
    std::filesystem::last_write_time(
        pasta / "US11021A.TXT",
        std::filesystem::last_write_time(pasta / "US21021A.TXT") + std::chrono::hours(1));
    escreveCargas(pasta / "outro.txt", "303");

    const apoio::Execucao novo = executa(pasta, {"linha", "A", "3"});
    EXPECT_EQ(novo.status, 0) << novo.erros;
    EXPECT_NE(novo.saida.find("US11021A.TXT"), std::string::npos) << novo.saida;

    const apoio::Execucao indicado =
        executa(pasta, {"linha", "A", "3", "--arquivo", (pasta / "outro.txt").string()});
    EXPECT_EQ(indicado.status, 0) << indicado.erros;
    // The code 303 occurs only in outro.txt, so finding it proves that --arquivo overrode the
    // choice by date.
    EXPECT_NE(indicado.saida.find("[303     ]  303"), std::string::npos) << indicado.saida;
}

// Status 2 is for a proper command whose file or line cannot be read, 3 for arguments that are not
// accepted.
TEST(LinhaCli, UnreadableFilesAndWrongUsage) {
    apoio::PastaTemporaria pasta;
    escreveCargas(pasta / "US11021A.TXT", "101");
    struct Caso {
        std::vector<std::string> argumentos;
        int status;
    } casos[] = {
        {{"linha", "A", "4"}, 2},                                 // past the end
        {{"linha", "B", "1"}, 2},                                 // no B file
        {{"linha", "A", "1", "--arquivo", "nao-existe.TXT"}, 2},  // missing file
        {{"linha", "E", "1"}, 3},
        {{"linha", "A", "0"}, 3},
        {{"linha", "A", "x"}, 3},
        {{"linha", "A"}, 3},
        {{"linha", "A", "1", "--formato", "csv"}, 3},
        {{"linha", "A", "1", "--chave", "X"}, 3},
    };
    for (const Caso& caso : casos) {
        std::string nome;
        for (const std::string& a : caso.argumentos)
            nome += a + " ";
        SCOPED_TRACE(nome);
        const apoio::Execucao e = executa(pasta, caso.argumentos);
        EXPECT_EQ(e.status, caso.status) << e.saida << e.erros;
        EXPECT_FALSE(e.erros.empty());
        // An empty standard output is required only of the read failures; for wrong usage just the
        // status and a message on the error output are checked.
        if (caso.status == 2) {
            EXPECT_TRUE(e.saida.empty()) << e.saida;
        }
    }
}

TEST(LinhaCli, IsListedInTheGeneralHelp) {
    apoio::PastaTemporaria pasta;
    const apoio::Execucao e = executa(pasta, {"--help"});
    EXPECT_EQ(e.status, 0);
    // The line break, the indent and the padding after the name match the entry in the list of
    // commands, not a mention of the word elsewhere in the help.
    EXPECT_NE(e.saida.find("\n  linha        "), std::string::npos) << e.saida;
    const apoio::Execucao ajuda = executa(pasta, {"linha", "--help"});
    EXPECT_EQ(ajuda.status, 0);
    EXPECT_NE(ajuda.saida.find("--arquivo"), std::string::npos);
}

}  // namespace
