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
        const ssize_t t = ::readlink(i->path().c_str(), alvo, sizeof alvo - 1);
        if (t <= 0) continue;
        const std::string caminho(alvo, static_cast<std::size_t>(t));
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

TEST(DescarteAdiado, FileReplacedWholeLetsTheOldContentGoAfterwards) {
    apoio::PastaTemporaria pasta;
    store::ArquivoDados<store::EXPA> a(pasta.caminho());
    ASSERT_EQ(a.cria(), 0);
    ASSERT_EQ(a.abre(), 0);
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
