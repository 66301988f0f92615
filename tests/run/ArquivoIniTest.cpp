/*
 * Exercises the settings file through its whole cycle: load into memory, look up, change, write
 * back. Lookups and changes act on the loaded content, and the disk changes only when the write is
 * asked for. The tests compare the file byte for byte, since untouched lines must survive in their
 * place, and look at the folder for leftovers. Others cover failed loads and writes, memory on a
 * very large file, and the write that is skipped because nothing would change.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "apoio/Apoio.h"
#include "run/ArquivoIni.h"

namespace fs = std::filesystem;
using run::ArquivoIni;

namespace {

// Gives each test its own temporary folder and a settings path inside it. The file itself does not
// exist until a test writes it, which the missing-file case relies on.
class ArquivoIniTest : public ::testing::Test {
  protected:
    // Loads `conteudo` written as the settings file.
    ArquivoIni carregado(std::string_view conteudo) {
        apoio::escreveArquivo(arquivo_, conteudo);
        ArquivoIni ini(arquivo_);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(ini.carrega(), 0);
        return ini;
    }

    // The names in the folder, to see that no temporary file is left behind.
    std::vector<std::string> nomesNaPasta() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta_.caminho()))
            nomes.push_back(e.path().filename().string());
        return nomes;
    }

    // Must stay declared before the path, which is initialised from it; members are initialised in
    // declaration order.
    apoio::PastaTemporaria pasta_;
    fs::path arquivo_ = pasta_ / "Zentra.INI";
};

TEST_F(ArquivoIniTest, RewriteKeepsEveryUntouchedLineInItsPlace) {
    ArquivoIni ini = carregado(
        "; Ajustes do validador\n"
        "[Main]\n"
        "Maximize=No\n"
        "XPos = 10\r\n"
        "YPos=20\n"
        "\n"
        "# janela de outra versão\n"
        "[JanelaDesconhecida]\n"
        "Cor=azul\n"
        "linha sem sinal de igual\n"
        "[PreparaValidacao_new]\n"
        "PATH_VALIDA=C:\\dados\\entrada\n"
        "\n"
        "[Depois]\n"
        "x=1");

    // A changed line is written anew as name=value, so the blanks around the equals sign of "XPos
    // = 10" go.
    ini.define("Main", "XPos", "15");
    // A new key joins its existing section after the last filled line, before the blank line that
    // sets off [Depois].
    ini.define("PreparaValidacao_new", "PATH_DESTINO", "\\\\servidor\\zip");
    // A section the file lacks is appended at the end, after the last line has been given the line
    // end it was missing.
    ini.define("BrowseVXDAT90B", "Width", "546");
    ASSERT_EQ(ini.grava(), 0);

    EXPECT_EQ(apoio::leArquivo(arquivo_),
              "; Ajustes do validador\r\n"
              "[Main]\r\n"
              "Maximize=No\r\n"
              "XPos=15\r\n"
              "YPos=20\r\n"
              "\r\n"
              "# janela de outra versão\r\n"
              "[JanelaDesconhecida]\r\n"
              "Cor=azul\r\n"
              "linha sem sinal de igual\r\n"
              "[PreparaValidacao_new]\r\n"
              "PATH_VALIDA=C:\\dados\\entrada\r\n"
              "PATH_DESTINO=\\\\servidor\\zip\r\n"
              "\r\n"
              "[Depois]\r\n"
              "x=1\r\n"
              "[BrowseVXDAT90B]\r\n"
              "Width=546\r\n");

    ArquivoIni relido(arquivo_);
    ASSERT_EQ(relido.carrega(), 0);
    EXPECT_EQ(relido.valor("PreparaValidacao_new", "PATH_VALIDA"), "C:\\dados\\entrada");
    EXPECT_EQ(relido.valor("PreparaValidacao_new", "PATH_DESTINO"), "\\\\servidor\\zip");
    EXPECT_EQ(relido.valor("JanelaDesconhecida", "Cor"), "azul");
    EXPECT_EQ(relido.valor("Depois", "x"), "1");
    EXPECT_EQ(nomesNaPasta(), std::vector<std::string>{"Zentra.INI"});
}

TEST_F(ArquivoIniTest, NamesMatchIgnoringCaseAndBlanksAroundThem) {
    ArquivoIni ini = carregado(
        "[ preparavalidacao_NEW ]\r\n"
        "  path_valida =  C:\\Meus dados  \r\n"
        "PATH_DESTINO=D:\\saida;antiga #1\r\n"
        "PATH_VALIDA=segunda ocorrência\r\n");

    // Of two equal keys the first one counts. Blanks around a value are trimmed, those inside it
    // stay, and a semicolon or # within a value does not start a comment.
    EXPECT_EQ(ini.valor("PreparaValidacao_new", "PATH_VALIDA"), "C:\\Meus dados");
    EXPECT_EQ(ini.valor("PreparaValidacao_new", "PATH_DESTINO"), "D:\\saida;antiga #1");

    // The change goes to the first occurrence and keeps the key's spelling from the file, while
    // the new value loses its outer blanks. The section header and the second occurrence stay as
    // they were.
    ini.define("PREPARAVALIDACAO_new", "Path_Valida", "  E:\\novo ");
    EXPECT_EQ(ini.valor("PreparaValidacao_new", "PATH_VALIDA"), "E:\\novo");
    ASSERT_EQ(ini.grava(), 0);
    EXPECT_EQ(apoio::leArquivo(arquivo_),
              "[ preparavalidacao_NEW ]\r\n"
              "path_valida=E:\\novo\r\n"
              "PATH_DESTINO=D:\\saida;antiga #1\r\n"
              "PATH_VALIDA=segunda ocorrência\r\n");
}

TEST_F(ArquivoIniTest, MissingKeyLeavesTheCallersValueAsItWas) {
    // A line that starts with a semicolon is no key, whether asked for with or without the
    // semicolon. The third pair asks for a section that is absent.
    ArquivoIni ini = carregado("[Main]\nXPos=10\n;YPos=20\n");
    for (const auto& [secao, chave] : {std::pair{"Main", "YPos"}, std::pair{"Main", ";YPos"},
                                       std::pair{"PreparaValidacao_new", "PATH_VALIDA"}}) {
        SCOPED_TRACE(std::string(secao) + "/" + chave);
        std::string pasta = "anterior";
        if (const auto v = ini.valor(secao, chave)) pasta = *v;
        EXPECT_EQ(pasta, "anterior");
    }
}

TEST_F(ArquivoIniTest, MissingOrEmptyFileStartsEmptyAndTheFileComesWithTheFirstWrite) {
    for (const bool existe : {false, true}) {
        SCOPED_TRACE(existe ? "empty file" : "missing file");
        if (existe) apoio::escreveArquivo(arquivo_, "");
        ArquivoIni ini(arquivo_);
        EXPECT_EQ(ini.carrega(), 0);
        EXPECT_EQ(ini.valor("PreparaValidacao_new", "PATH_VALIDA"), std::nullopt);

        ini.define("PreparaValidacao_new", "PATH_VALIDA", "C:\\dados");
        ASSERT_EQ(ini.grava(), 0);
        EXPECT_EQ(apoio::leArquivo(arquivo_),
                  "[PreparaValidacao_new]\r\nPATH_VALIDA=C:\\dados\r\n");
        fs::remove(arquivo_);
    }
}

TEST_F(ArquivoIniTest, ByteOrderMarkIsNotPartOfTheFirstSectionAndIsKept) {
    ArquivoIni ini = carregado("\xEF\xBB\xBF[Main]\nXPos=10\n");
    EXPECT_EQ(ini.valor("Main", "XPos"), "10");
    // Nothing was defined, but the LF line ends become CRLF, so the file is written and the mark
    // must come out again in front.
    ASSERT_EQ(ini.grava(), 0);
    EXPECT_EQ(apoio::leArquivo(arquivo_), "\xEF\xBB\xBF[Main]\r\nXPos=10\r\n");
}

TEST_F(ArquivoIniTest, FailedWriteInAReadOnlyFolderLeavesTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root from writing";
    const std::string antigo = "[Main]\r\nXPos=10\r\n";
    ArquivoIni ini = carregado(antigo);
    ini.define("Main", "XPos", "99");
    // Without write permission on the folder no entry can be created or replaced in it, though its
    // files can still be read.
    fs::permissions(pasta_.caminho(), fs::perms::owner_read | fs::perms::owner_exec);

    // These checks are not fatal, so a failure still reaches the line that gives the permissions
    // back.
    EXPECT_EQ(ini.grava(), store::erro::AcessoNegado);
    EXPECT_EQ(ini.status().codigo, store::erro::AcessoNegado);
    EXPECT_NE(ini.status().texto.find("Zentra.INI"), std::string::npos);
    fs::permissions(pasta_.caminho(), fs::perms::owner_all);
    EXPECT_EQ(apoio::leArquivo(arquivo_), antigo);
    EXPECT_EQ(nomesNaPasta(), std::vector<std::string>{"Zentra.INI"});
}

TEST_F(ArquivoIniTest, FolderInPlaceOfTheFileFailsToLoadAndToBeReplaced) {
    fs::create_directory(arquivo_);
    // The entry inside shows afterwards that the folder was neither emptied nor replaced.
    apoio::escreveArquivo(arquivo_ / "dentro", "x");
    ArquivoIni ini(arquivo_);
    EXPECT_EQ(ini.carrega(), store::erro::ErroDeLeitura);

    ini.define("Main", "XPos", "10");
    EXPECT_NE(ini.grava(), 0);
    EXPECT_TRUE(fs::is_directory(arquivo_));
    EXPECT_EQ(apoio::leArquivo(arquivo_ / "dentro"), "x");
    EXPECT_EQ(nomesNaPasta(), std::vector<std::string>{"Zentra.INI"});
}

// The most memory the process has held so far, in bytes.
long picoDeMemoria() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    // Linux reports this peak in units of 1024 bytes. It never falls, so a difference between two
    // calls shows only growth beyond the earlier peak.
    return uso.ru_maxrss * 1024L;
}

TEST_F(ArquivoIniTest, MemoryStaysWithinAFewTimesTheFileEvenForAMillionSections) {
    constexpr int secoes = 1'000'000;
    {
        std::ofstream saida(arquivo_, std::ios::binary);
        char linha[32];
        for (int i = 0; i < secoes; ++i) {
            // The longest record takes 22 characters and the terminator, which fits the 32 bytes.
            // All of them together make 21,888,890 bytes, so the limit checked below is about 87.5
            // million.
            std::snprintf(linha, sizeof linha, "[S%07d]\r\nX=%d\r\n", i, i);
            saida << linha;
        }
    }
    const long tamanho = static_cast<long>(fs::file_size(arquivo_));
    // Taken after the file is generated, so that work is not charged to loading and writing.
    const long antes = picoDeMemoria();

    ArquivoIni ini(arquivo_);
    ASSERT_EQ(ini.carrega(), 0);
    EXPECT_EQ(ini.valor("s0999999", "x"), "999999");
    ini.define("S0999999", "Y", "1");
    ini.define("Nova", "Z", "2");
    ASSERT_EQ(ini.grava(), 0);

    EXPECT_LT(picoDeMemoria() - antes, 4 * tamanho);
    // S0999999 is the last section, so its new key and the new section both land at the end and
    // add exactly 18 bytes.
    EXPECT_EQ(static_cast<long>(fs::file_size(arquivo_)),
              tamanho + static_cast<long>(std::string("Y=1\r\n[Nova]\r\nZ=2\r\n").size()));
}

// A rewrite that would change no byte is not made (a rename over the file is a new file); one
// that changes anything, a value or only the line ends, is.
TEST_F(ArquivoIniTest, WritesOnlyWhenAByteWouldChange) {
    struct Caso {
        const char* nome;
        const char* conteudo;
        std::pair<const char*, const char*> definido;  // XPos, or nothing
        bool reescrito;
    };
    // In the second case the value is equal but the line has blanks around the equals sign.
    // Defining the same value must leave that line alone, or the file would be rewritten.
    const Caso casos[] = {
        {"lido e não mudado", "[Main]\r\nXPos=10\r\n", {nullptr, nullptr}, false},
        {"o mesmo valor", "[Main]\r\nXPos = 10\r\n", {"XPos", "10"}, false},
        {"outro valor", "[Main]\r\nXPos=10\r\n", {"XPos", "11"}, true},
        {"chave nova", "[Main]\r\nXPos=10\r\n", {"YPos", "10"}, true},
        {"fins de linha LF", "[Main]\nXPos=10\n", {nullptr, nullptr}, true},
        {"marca UTF-8", "\xEF\xBB\xBF[Main]\r\nXPos=10\r\n", {"XPos", "10"}, false},
    };
    // A file renamed over the old one has another inode number, because both exist at the moment
    // of the rename. An unchanged number therefore means no replacement.
    auto inode = [&] {
        struct stat s {};
        ::stat(arquivo_.c_str(), &s);
        return s.st_ino;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ArquivoIni ini = carregado(c.conteudo);
        const auto antes = inode();
        if (c.definido.first) ini.define("Main", c.definido.first, c.definido.second);
        ASSERT_EQ(ini.grava(), 0);
        EXPECT_EQ(inode() != antes, c.reescrito);
        if (!c.reescrito) {
            EXPECT_EQ(apoio::leArquivo(arquivo_), c.conteudo);
        }
        ArquivoIni relido(arquivo_);
        ASSERT_EQ(relido.carrega(), 0);
        // Only a case that sets XPos changes what is read back; the one that adds YPos must still
        // find 10.
        EXPECT_EQ(relido.valor("Main", "XPos").value_or(""),
                  c.definido.first && std::string_view(c.definido.first) == "XPos"
                      ? c.definido.second
                      : "10");
    }
}

}  // namespace
