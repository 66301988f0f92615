/*
 * Checks that a file removed or replaced while it is held loses its name at once and its open
 * descriptor later. Each test takes a file away in a temporary folder, waits in
 * store::esperaDescartes and then counts the nameless files still open through /proc/self/fd. The
 * wait has to precede that last count, since the end of a holder's scope alone does not promise
 * that the release is done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "apoio/Apoio.h"
#include "store/ArquivoDados.h"
#include "store/DescarteAdiado.h"

namespace {

// The files under `pasta` this process holds open though their names are gone.
int retidosSemNome(const std::filesystem::path& pasta) {
    int n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator i("/proc/self/fd", ec), fim; !ec && i != fim;
         i.increment(ec)) {
        char alvo[4096];
        // readlink writes no terminating null, so the string is built from the length it returns.
        const ssize_t t = ::readlink(i->path().c_str(), alvo, sizeof alvo - 1);
        if (t <= 0) continue;
        const std::string caminho(alvo, static_cast<std::size_t>(t));
        // Linux adds " (deleted)" to the link target of a descriptor whose file was unlinked.
        if (caminho.rfind(pasta.string(), 0) == 0 &&
            caminho.find(" (deleted)") != std::string::npos)
            ++n;
    }
    return n;
}

TEST(DescarteAdiado, FileOutlivesItsNameUntilReleasedOnItsThread) {
    apoio::PastaTemporaria pasta;
    const auto caminho = pasta.caminho() / "grande.txt";
    apoio::escreveArquivo(caminho, std::string(100000, 'x'));
    {
        store::DescarteAdiado d;
        d.retem(caminho);
        d.retem(pasta.caminho() / "falta.txt");  // nothing to hold
        std::filesystem::remove(caminho);
        EXPECT_FALSE(std::filesystem::exists(caminho));
        EXPECT_EQ(retidosSemNome(pasta.caminho()), 1);
    }
    store::esperaDescartes();
    EXPECT_EQ(retidosSemNome(pasta.caminho()), 0);
}

TEST(DescarteAdiado, ReplacementPutsTheNewFileInPlaceWithOrWithoutAnOldOne) {
    for (const bool haAntigo : {true, false}) {
        SCOPED_TRACE(haAntigo ? "sobre um arquivo" : "sem arquivo no lugar");
        apoio::PastaTemporaria pasta;
        const auto novo = pasta.caminho() / "a.db.novo";
        const auto destino = pasta.caminho() / "a.db";
        apoio::escreveArquivo(novo, "novo");
        // 14 bytes against the 4 of "novo", so content written over the old file without cutting
        // it would show.
        if (haAntigo) apoio::escreveArquivo(destino, "antigo e maior");
        {
            store::DescarteAdiado anterior;
            // Held before the replacement, because afterwards the name leads to the new file. In
            // the second round there is nothing here to hold.
            anterior.retem(destino);
            std::error_code ec;
            store::substituiArquivo(novo, destino, ec);
            EXPECT_FALSE(ec) << ec.message();
        }
        EXPECT_EQ(apoio::leArquivo(destino), "novo");
        EXPECT_FALSE(std::filesystem::exists(novo));
        store::esperaDescartes();
        EXPECT_EQ(retidosSemNome(pasta.caminho()), 0);
    }
    // Nothing to put in place: the failure, and the file in place untouched.
    apoio::PastaTemporaria pasta;
    apoio::escreveArquivo(pasta.caminho() / "a.db", "antigo");
    std::error_code ec;
    store::substituiArquivo(pasta.caminho() / "falta", pasta.caminho() / "a.db", ec);
    EXPECT_TRUE(ec);
    EXPECT_EQ(apoio::leArquivo(pasta.caminho() / "a.db"), "antigo");
}

TEST(DescarteAdiado, FileReplacedWholeLetsTheOldContentGoAfterwards) {
    apoio::PastaTemporaria pasta;
    store::ArquivoDados<store::EXPA> a(pasta.caminho());
    ASSERT_EQ(a.cria(), 0);
    ASSERT_EQ(a.abre(), 0);
    // One record, so that the count of 0 at the end proves the content was replaced.
    a.reg.NCERT = 1;
    ASSERT_EQ(a.adiciona(), 0);
    ASSERT_EQ(a.fecha(), 0);
    ASSERT_EQ(a.recria(), 0) << a.status().texto;
    store::esperaDescartes();
    // Neither the old file nor its log is held once freed, and the new one stands in its place.
    EXPECT_EQ(retidosSemNome(pasta.caminho()), 0);
    ASSERT_EQ(a.abre(), 0);
    EXPECT_EQ(a.registros(), 0);
}

}  // namespace
