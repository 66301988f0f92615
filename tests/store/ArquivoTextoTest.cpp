/*
 * Writes files to a temporary folder and reads them back through ArquivoTexto, checking how bytes
 * become lines cut at the width given to the constructor, when UTF-8 is turned into Latin-1, and
 * which codes failures give. A pass starts at abre or posiciona and goes on through proximo until
 * it returns FimDosRegistros; the line and its blank flag are taken after each proximo that
 * returns 0. The helper linhas runs a pass for several of the tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "store/ArquivoTexto.h"

using namespace store;

namespace {

// Runs from the reader's present place to the end, so a second call needs posiciona first. Each
// line is copied into its own string before the next proximo.
std::vector<std::string> linhas(ArquivoTexto& t) {
    std::vector<std::string> r;
    while (t.proximo() == 0)
        r.emplace_back(t.linha());
    // The loop stops at any non-zero code; this tells the plain end from a failed read, which
    // would otherwise look like a shorter file.
    EXPECT_EQ(t.status().codigo, erro::FimDosRegistros);
    return r;
}

// Each line as the reader gives it, and whether it is blank in its whole length.
TEST(ArquivoTexto, SplitsLinesAsAnEditorShowsThemAndTellsTheBlankOnes) {
    struct Caso {
        const char* nome;
        std::string conteudo;
        std::vector<std::string> esperado;
        std::vector<bool> emBranco;
    };
    // As wide as the reader opened below, so whatever a case appends to it falls from the ninth
    // byte on, beyond what linha gives.
    const std::string largura(8, ' ');
    const std::string muitos(3 << 20, ' ');  // over many reads of the buffer
    // The part beyond the width is dropped from the line but still counts for emBranco: eight
    // spaces, three more and an x give eight spaces and false. A CR goes with the LF right after
    // it, even as the ninth byte, while the first CR of "\r\r\n" is data. 0x1A is a mark only at
    // the end of the file, and a CR left alone after the last LF adds no line.
    const Caso casos[] = {
        {"vazio", "", {}, {}},
        {"LF", "ab\ncd\n", {"ab", "cd"}, {false, false}},
        {"CRLF", "ab\r\ncd\r\n", {"ab", "cd"}, {false, false}},
        {"ultima sem fim", "ab\r\ncd", {"ab", "cd"}, {false, false}},
        {"marca de fim DOS", "ab\r\ncd\r\n\x1A", {"ab", "cd"}, {false, false}},
        {"marca colada", "ab\r\ncd\x1A", {"ab", "cd"}, {false, false}},
        {"so fins de linha", "\n\r\n\n", {"", "", ""}, {true, true, true}},
        {"CR isolado fica", "a\rb\n", {"a\rb"}, {false}},
        {"linha vazia no meio", "a\n\nb\n", {"a", "", "b"}, {false, true, false}},
        {"mais longa que o layout", "0123456789ABC\nxy\n", {"01234567", "xy"}, {false, false}},
        {"0x1A no meio e dado", "a\x1A\n  \x1A\n", {"a\x1A", "  \x1A"}, {false, false}},
        {"só brancos", "   \r\n   ", {"   ", "   "}, {true, true}},
        {"brancos além do layout", largura + largura + "\r\n", {largura}, {true}},
        {"CR isolado além do layout", largura + "\r2883935962\r\n", {largura}, {false}},
        {"dado além do layout", largura + "   x\n", {largura}, {false}},
        {"CR logo depois do layout",
         largura + "\r\n" + largura + "x\r\n" + largura + "\r\r\n",
         {largura, largura, largura},
         {true, false, false}},
        {"tabulação não é branco", "\t\n", {"\t"}, {false}},
        {"CR e marca de fim DOS", largura + largura + "\r\x1A", {largura}, {true}},
        {"CR depois da última", "ab\n\r", {"ab"}, {false}},
        {"CR e marca depois da última", "ab\n\r\x1A", {"ab"}, {false}},
        {"só a marca de fim DOS", "\x1A", {}, {}},
        {"linha enorme", muitos + "\r\n" + muitos + "\rx\n", {largura, largura}, {true, false}},
        {"UTF-8",
         "\xC3\x89\n" + largura + "    \n" + largura + "\r\xC3\x89\n",
         {"\xC9", largura, largura},
         {false, true, false}},
    };
    apoio::PastaTemporaria pasta;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::escreveArquivo(pasta / "A.TXT", c.conteudo);
        ArquivoTexto t(pasta / "A.TXT", 8);
        ASSERT_EQ(t.abre(), 0);
        std::vector<std::string> lidas;
        std::vector<bool> emBranco;
        // The loop is written out instead of calling linhas because emBranco speaks of the current
        // line and must be read before the next proximo.
        while (t.proximo() == 0) {
            lidas.emplace_back(t.linha());
            emBranco.push_back(t.emBranco());
        }
        EXPECT_EQ(t.status().codigo, erro::FimDosRegistros);
        EXPECT_EQ(lidas, c.esperado);
        EXPECT_EQ(emBranco, c.emBranco);
        EXPECT_EQ(t.proximo(), erro::FimDosRegistros);  // stays at the end
        // The count over the bytes gives as many lines.
        std::int64_t total = -1;
        // Called with the pass already at its end, so the count must not depend on the reader's
        // place. Starting total at -1 makes a count that was never stored fail even for an empty
        // file.
        EXPECT_EQ(t.contaLinhas(&total), 0);
        EXPECT_EQ(total, static_cast<std::int64_t>(c.esperado.size()));
    }
}

TEST(ArquivoTexto, SecondPassSeesTheSameLines) {
    apoio::PastaTemporaria pasta;
    std::string conteudo;
    // Gives 118890 bytes, more than one block of 64 KiB, with LF after even numbers and CRLF after
    // odd ones.
    for (int i = 0; i < 20000; ++i)
        conteudo += std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    apoio::escreveArquivo(pasta / "A.TXT", conteudo);
    ArquivoTexto t(pasta / "A.TXT", 54);
    ASSERT_EQ(t.abre(), 0);
    // Must not use up any line: the pass that follows still has to give all 20000.
    ASSERT_EQ(t.stream(), 0);
    const auto primeira = linhas(t);
    ASSERT_EQ(t.posiciona(), 0);
    EXPECT_EQ(linhas(t), primeira);
    ASSERT_EQ(primeira.size(), 20000u);
    EXPECT_EQ(primeira[12345], "12345");
    EXPECT_EQ(t.flush(), 0);
}

TEST(ArquivoTexto, HugeLineIsCutWithoutKeepingIt) {
    apoio::PastaTemporaria pasta;
    // The second line proves that the rest of the first, over three million bytes, was skipped up
    // to its CRLF and not handed out as further lines.
    apoio::escreveArquivo(pasta / "A.TXT", std::string(3 << 20, 'x') + "\r\nfim\n");
    ArquivoTexto t(pasta / "A.TXT", 54);
    ASSERT_EQ(t.abre(), 0);
    EXPECT_EQ(linhas(t), (std::vector<std::string>{std::string(54, 'x'), "fim"}));
}

TEST(ArquivoTexto, Utf8FileIsReadAsLatin1SoColumnsStayInPlace) {
    apoio::PastaTemporaria pasta;
    // Each accented letter takes two bytes here and one in Latin-1, so the first bar stands at
    // offset 17 in this file and at 14 once converted. The three-byte character of the second line
    // has no place in Latin-1 and becomes a single question mark.
    apoio::escreveArquivo(pasta / "utf8.txt",
                          "JOS\xC3\x89 CONCEI\xC3\x87\xC3\x83O|X\n\xE2\x82\xAC|Y\n");
    apoio::escreveArquivo(pasta / "latin1.txt", "JOS\xC9 CONCEI\xC7\xC3O|X\n?|Y\n");
    ArquivoTexto u(pasta / "utf8.txt", 113);
    ArquivoTexto l(pasta / "latin1.txt", 113);
    ASSERT_EQ(u.abre(), 0);
    ASSERT_EQ(l.abre(), 0);
    // The encoding is already settled when abre returns, before any line is asked for.
    EXPECT_TRUE(u.transcodifica());
    EXPECT_FALSE(l.transcodifica());
    EXPECT_EQ(linhas(u), linhas(l));
}

TEST(ArquivoTexto, Utf8CharacterCutByTheFirstBlockStillMakesTheFileUtf8) {
    apoio::PastaTemporaria pasta;
    // The reader judges the file in blocks of 64 KiB: the pair's first byte ends the first one.
    std::string conteudo;
    // Stops at 65530 bytes, the last multiple of 10 that fits. Five b's then bring the text to
    // 65535, so \xC3 is byte 65536, the last of the first block, and \x89 opens the second.
    while (conteudo.size() + 10 <= 65535)
        conteudo += "aaaaaaaaa\n";
    conteudo += std::string(65535 - conteudo.size(), 'b') + "\xC3\x89\n";
    apoio::escreveArquivo(pasta / "A.TXT", conteudo);
    ArquivoTexto t(pasta / "A.TXT", 10);
    ASSERT_EQ(t.abre(), 0);
    // This pair is the only text beyond ASCII, so the answer depends on carrying the unfinished
    // sequence over to the next block.
    EXPECT_TRUE(t.transcodifica());
    EXPECT_EQ(linhas(t).back(), "bbbbb\xC9");
}

TEST(ArquivoTexto, ObserverGetsEveryByteOfAPassOnceInOrder) {
    apoio::PastaTemporaria pasta;
    // Several blocks, lines beyond the width and a DOS end-of-file mark: bytes that no line keeps.
    std::string conteudo;
    for (int i = 0; i < 30000; ++i)
        conteudo += std::to_string(i) + std::string(static_cast<std::size_t>(i % 17), 'x') + "\r\n";
    conteudo += "\x1A";
    apoio::escreveArquivo(pasta / "A.TXT", conteudo);
    ArquivoTexto t(pasta / "A.TXT", 8);
    std::string vistos;
    // Blocks are appended as they come, so one that is skipped, repeated or out of order makes
    // vistos differ from conteudo.
    t.observaLeitura([&](std::string_view bloco) { vistos += bloco; });
    // The open reads the file to judge its encoding: not a pass.
    ASSERT_EQ(t.abre(), 0);
    EXPECT_TRUE(vistos.empty());
    // The lines are not needed; the call only drives the pass to its end, so that the last block
    // is delivered too.
    linhas(t);
    EXPECT_EQ(vistos, conteudo);

    // Cleared because the observer goes on appending: it stays in place across posiciona and must
    // see the whole file again.
    vistos.clear();
    ASSERT_EQ(t.posiciona(), 0);
    linhas(t);
    EXPECT_EQ(vistos, conteudo);

    vistos.clear();
    // A null observer turns the watching off, and the next pass must run without calling the old
    // one.
    t.observaLeitura(nullptr);
    ASSERT_EQ(t.posiciona(), 0);
    linhas(t);
    EXPECT_TRUE(vistos.empty());
}

TEST(ArquivoTexto, BytesThatAreNotUtf8AreKeptAsTheyStand) {
    apoio::PastaTemporaria pasta;
    // A Latin-1 file that happens to hold one valid UTF-8 pair and one invalid byte elsewhere.
    const std::string conteudo = "\xC3\x89\n\xE9t\xE9\n";
    apoio::escreveArquivo(pasta / "B.TXT", conteudo);
    ArquivoTexto t(pasta / "B.TXT", 10);
    ASSERT_EQ(t.abre(), 0);
    // One invalid byte decides for the whole file: \xE9 followed by t is no UTF-8 sequence, so the
    // valid pair on the first line also stays as two bytes.
    EXPECT_FALSE(t.transcodifica());
    EXPECT_EQ(linhas(t), (std::vector<std::string>{"\xC3\x89", "\xE9t\xE9"}));
}

TEST(ArquivoTexto, MissingFileGives2AndOperationsOnAClosedFileFail) {
    apoio::PastaTemporaria pasta;
    ArquivoTexto t(pasta / "nada.TXT", 10);
    EXPECT_EQ(t.abre(), erro::ArquivoNaoEncontrado);
    EXPECT_EQ(ultimoStatus().codigo, 2);
    // A failed abre leaves the reader closed, and proximo says so instead of reporting the end of
    // the records.
    EXPECT_EQ(t.proximo(), erro::ArquivoNaoAberto);
    // The path exists but is a folder, which gives a code different from that of a missing file.
    ArquivoTexto pastaComoArquivo(pasta.caminho(), 10);
    EXPECT_EQ(pastaComoArquivo.abre(), erro::AcessoNegado);
}

TEST(ArquivoTexto, RandomBytesEndWithoutLooping) {
    apoio::PastaTemporaria pasta;
    std::string lixo;
    unsigned x = 12345;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps without error, and the fixed start gives the same bytes on
        // every run. The byte is taken from bit 16 up because the low bits of such a generator
        // repeat in short cycles.
        x = x * 1103515245 + 12345;
        lixo.push_back(static_cast<char>(x >> 16));
    }
    apoio::escreveArquivo(pasta / "C.TXT", lixo);
    ArquivoTexto t(pasta / "C.TXT", 97);
    ASSERT_EQ(t.abre(), 0);
    std::size_t n = 0;
    // Ends only if each proximo moves forward whatever the bytes are; a reader stuck in one place
    // would hang here.
    while (t.proximo() == 0) {
        ASSERT_LE(t.linha().size(), 97u);
        ++n;
    }
    EXPECT_GT(n, 0u);
}

}  // namespace
