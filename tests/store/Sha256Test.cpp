/*
 * Checks the SHA-256 digests of strings, of files and of a copy made while hashing. Published
 * vectors anchor store::sha256Hex, which then serves as the reference for the two file functions,
 * so a failure in the first test puts the others in doubt.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "apoio/Apoio.h"
#include "store/Sha256.h"

namespace {

TEST(Sha256, VetoresConhecidos) {
    struct Caso {
        std::string entrada;
        const char* esperado;
    };
    const Caso casos[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(store::sha256Hex(c.entrada), c.esperado);

    // The digest must not depend on how the input is cut: "a" then "bc" gives that of "abc", the
    // second case.
    store::Sha256 emPartes;
    emPartes.atualiza("a");
    emPartes.atualiza("bc");
    EXPECT_EQ(emPartes.hex(), casos[1].esperado);
}

TEST(Sha256, ArquivoEmBlocosETamanho) {
    apoio::PastaTemporaria pasta;
    const auto caminho = pasta.caminho() / "grande.txt";
    // Larger than one read block, so the digest spans several.
    const std::string conteudo(200000, 'x');
    apoio::escreveArquivo(caminho, conteudo);
    const auto h = store::sha256DoArquivo(caminho);
    // Stops here on an empty result, since the next lines dereference it.
    ASSERT_TRUE(h);
    EXPECT_EQ(h->tamanho, conteudo.size());
    EXPECT_EQ(h->sha256, store::sha256Hex(conteudo));

    EXPECT_FALSE(store::sha256DoArquivo(pasta.caminho() / "falta.txt"));
}

TEST(Sha256, CopyTellsTheBytesItCopied) {
    apoio::PastaTemporaria pasta;
    // 150004 bytes, ending in a line break, a byte above 0x7F and 0x1A, which a copy in text mode
    // or one that stops at an end mark could change or drop.
    const std::string conteudo = std::string(150000, 'd') + "\r\n\xC7\x1A";
    apoio::escreveArquivo(pasta / "origem.txt", conteudo);
    // Mode 0640, set explicitly so that the comparison of permissions below does not rest on the
    // umask alone.
    std::filesystem::permissions(pasta / "origem.txt", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write |
                                                           std::filesystem::perms::group_read);
    // An earlier, longer file in the way is replaced whole.
    apoio::escreveArquivo(pasta / "copia.txt", std::string(300000, 'z'));
    std::error_code ec;
    const auto h = store::copiaComSha256(pasta / "origem.txt", pasta / "copia.txt", ec);
    ASSERT_TRUE(h) << ec.message();
    EXPECT_EQ(h->tamanho, conteudo.size());
    EXPECT_EQ(h->sha256, store::sha256Hex(conteudo));
    EXPECT_EQ(apoio::leArquivo(pasta / "copia.txt"), conteudo);
    // The mode of the source, as std::filesystem::copy_file gives it.
    EXPECT_EQ(std::filesystem::status(pasta / "copia.txt").permissions(),
              std::filesystem::status(pasta / "origem.txt").permissions());

    // A missing source fails with the system's code, as a copy reports it.
    EXPECT_FALSE(store::copiaComSha256(pasta / "falta.txt", pasta / "copia.txt", ec));
    EXPECT_EQ(ec.value(), ENOENT);
    // Here the source exists and the folder of the destination does not, which the system also
    // reports as ENOENT.
    EXPECT_FALSE(store::copiaComSha256(pasta / "origem.txt", pasta / "nao-ha" / "copia.txt", ec));
    EXPECT_EQ(ec.value(), ENOENT);
}

}  // namespace
