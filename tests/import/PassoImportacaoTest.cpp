/*
 * Runs the import step over text files A, B and C and checks what it leaves behind: its return
 * code, the boxes and progress of the user interface, the stored records and the hashes in
 * `textosTomados`. The fixture writes one valid line to each file; a test then removes, repeats or
 * replaces content and runs either the whole step or a single import. A result of 0 means the run
 * reached its end, and a failed run must still close its progress, stores and descriptors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "ApoioImportacao.h"
#include "import/ImportaArquivos.h"

using namespace import;
using apoio::arquivoDe;
using apoio::linhaDe;
using apoio::registrosDe;

namespace {

// Repeating `linhaA` within file A is enough to make its load fail, which the refusal test relies
// on.
const std::string linhaA = linhaDe<TXA>({{TXA::CODFUN, "1"}, {TXA::NCERT, "1"}});
const std::string linhaB = linhaDe<TXB>({{TXB::CODFUN, "1"}, {TXB::NOMEFOR, "MARIA"}});
const std::string linhaC = linhaDe<TXC>({{TXC::CODFUN, "1"}, {TXC::TIPO, "2"}});

class PassoImportacaoTest : public apoio::ImportacaoTest {
  protected:
    // Rewrites all three files, so a loop that removed one of them starts its next turn from a
    // full set.
    void escreveTodos() {
        escreveA(arquivoDe({linhaA}));
        escreveB(arquivoDe({linhaB}));
        escreveC(arquivoDe({linhaC}));
    }
};

TEST_F(PassoImportacaoTest, ImportsTheThreeFilesInOrder) {
    escreveTodos();
    ASSERT_EQ(PassoImportacao(v), 0);
    EXPECT_EQ(ui.processos(),
              (std::vector<std::string>{"Importando Dados de A", "Importando Dados de B",
                                        "Importando Dados de C"}));
    EXPECT_EQ(registrosDe<store::EXPA>(pasta.caminho()).size(), 1u);
    EXPECT_EQ(registrosDe<store::EXPB>(pasta.caminho()).size(), 1u);
    EXPECT_EQ(registrosDe<store::EXPC>(pasta.caminho()).size(), 1u);
    EXPECT_TRUE(ui.caixas().empty());
}

TEST_F(PassoImportacaoTest, MissingFileStopsTheStepWithTheNumberOfItsFile) {
    struct Caso {
        // A pointer to member, so that one table can say which file to remove; `v.*c.nome` reads
        // the name from the case's own `v`.
        std::string contexto::Validacao::*nome;
        int resultado;
        const char* primeiraLinha;  // of the engine's box, before "Erro: "
    };
    // `resultado` is the place of the file in the step and also the number of processes started.
    // Without C, for instance, A and B are imported, C is announced third and the step returns 3.
    const Caso casos[] = {
        {&contexto::Validacao::NomeArquivoA, 1, ""},
        {&contexto::Validacao::NomeArquivoB, 2, "Abrindo:VXDATTXB|"},
        {&contexto::Validacao::NomeArquivoC, 3, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado);
        escreveTodos();
        // These two hide the fixture's `ui` and `v`, so the process and box counts start from zero
        // in each case. The file names are copied over because `escreveTodos` wrote the files
        // under the fixture's names.
        contexto::InteracaoSilenciosa ui;
        contexto::Validacao v(pasta.caminho(), ui);
        v.NomeArquivoA = this->v.NomeArquivoA;
        v.NomeArquivoB = this->v.NomeArquivoB;
        v.NomeArquivoC = this->v.NomeArquivoC;
        std::filesystem::remove(pasta / (v.*c.nome));
        const int antes = apoio::descritoresAbertos();

        EXPECT_EQ(PassoImportacao(v), c.resultado);

        // The step stops at the failing import: none runs after it.
        EXPECT_EQ(ui.processos().size(), static_cast<std::size_t>(c.resultado));
        ASSERT_EQ(ui.caixas().size(), 1u);
        EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
        EXPECT_EQ(ui.caixas()[0].icone, contexto::Icone::Pare);
        const std::string& texto = ui.caixas()[0].texto;
        // `rfind` from position 0 can match just at the start, so a result of 0 means that the
        // text begins with this prefix.
        EXPECT_EQ(texto.rfind(std::string(c.primeiraLinha) + "Erro: Arquivo não encontrado", 0), 0u)
            << texto;
        EXPECT_TRUE(texto.ends_with("|2")) << texto;
        EXPECT_EQ(ui.progressosAbertos(), 0);
        EXPECT_EQ(apoio::descritoresAbertos(), antes);
    }
}

TEST_F(PassoImportacaoTest, RefusedLoadOfAStopsTheStepBeforeB) {
    escreveTodos();
    // Replaces the valid file A with one holding the same line twice; B and C stay valid, so their
    // absence from the processes is due to A alone.
    escreveA(arquivoDe({linhaA, linhaA}));
    EXPECT_EQ(PassoImportacao(v), 1);
    EXPECT_EQ(ui.processos(), std::vector<std::string>{"Importando Dados de A"});
    // A file whose import failed is not taken.
    EXPECT_TRUE(v.textosTomados.empty());
}

TEST_F(PassoImportacaoTest, EachImportTakesTheBytesItStoredTheLinesOf) {
    escreveTodos();
    // Bytes no record keeps are the file's all the same: a line beyond its layout, an empty one.
    escreveB(arquivoDe({linhaB + "ALEM DO LAYOUT", ""}));
    ASSERT_EQ(PassoImportacao(v), 0);
    ASSERT_EQ(v.textosTomados.size(), 3u);
    for (const std::string* nome : {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC}) {
        SCOPED_TRACE(*nome);
        // Hashes the whole file on disk, which nothing has rewritten since the step, so the bytes
        // past the layout and the empty line count too.
        const auto arquivo = store::sha256DoArquivo(pasta / *nome);
        ASSERT_TRUE(arquivo);
        EXPECT_EQ(v.textosTomados.at(*nome), *arquivo);
    }
}

// Whatever the bytes of a text file, each import reads it to its end or stops with a code, and
// leaves nothing open.
TEST_F(PassoImportacaoTest, AnyBytesAreReadToTheEndOrRefusedWithACode) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 gerador(20211015);
    std::string aleatorio(256 * 1024, '\0');
    for (char& c : aleatorio)
        c = static_cast<char>(gerador());
    struct Caso {
        const char* nome;
        std::function<std::string(const std::string& linhaValida)> conteudo;
        bool importaTudo;       // runs to the end, storing `registros` records
        std::size_t registros;  // the bytes of a line beyond its layout are no field of it
    };
    // The line of 1,048,576 sevens is stored as a record, cut to its layout, and the valid line
    // after it makes two. Empty lines store none. The count given for random bytes is not read.
    const Caso casos[] = {
        {"bytes aleatórios", [&](const std::string&) { return aleatorio; }, false, 0},
        {"linha de um megabyte",
         [](const std::string& l) { return std::string(1 << 20, '7') + "\r\n" + l; }, true, 2},
        {"só fins de linha", [](const std::string&) { return std::string(100000, '\n'); }, true, 0},
    };
    // The lambdas capture nothing and so convert to plain function pointers, each fixing the
    // record type to count; that lets one loop drive all three imports.
    struct Importa {
        const char* arquivo;
        int (*importa)(contexto::Validacao&);
        std::string contexto::Validacao::*nome;
        const std::string* linha;
        std::size_t (*registros)(const std::filesystem::path&);
    };
    const Importa importacoes[] = {
        {"A", ImportaArquivoA, &contexto::Validacao::NomeArquivoA, &linhaA,
         [](const std::filesystem::path& p) { return registrosDe<store::EXPA>(p).size(); }},
        {"B", ImportaArquivoB, &contexto::Validacao::NomeArquivoB, &linhaB,
         [](const std::filesystem::path& p) { return registrosDe<store::EXPB>(p).size(); }},
        {"C", ImportaArquivoC, &contexto::Validacao::NomeArquivoC, &linhaC,
         [](const std::filesystem::path& p) { return registrosDe<store::EXPC>(p).size(); }},
    };
    for (const Importa& i : importacoes) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(i.arquivo) + ": " + c.nome);
            apoio::escreveArquivo(pasta / (v.*i.nome), c.conteudo(*i.linha));
            const int antes = apoio::descritoresAbertos();
            // The fixture's `ui` is shared by the nine runs, so boxes are compared with the count
            // before the run, not with zero.
            const std::size_t caixasAntes = ui.caixas().size();

            const int resultado = i.importa(v);

            if (c.importaTudo) {
                EXPECT_EQ(resultado, 0);
                EXPECT_EQ(ui.caixas().size(), caixasAntes);
                EXPECT_EQ(i.registros(pasta.caminho()), c.registros);
            } else {
                // A refusal is a storage code shown in a box; a run to the end shows none.
                EXPECT_EQ(ui.caixas().size() > caixasAntes, resultado != 0);
            }
            EXPECT_EQ(ui.progressosAbertos(), 0);
            // Must hold after a refusal as well, since the next turn imports through the same `v`.
            EXPECT_FALSE(v.expa.aberto() || v.expb.aberto() || v.expc.aberto());
            EXPECT_EQ(apoio::descritoresAbertos(), antes);
        }
    }
}

}  // namespace
