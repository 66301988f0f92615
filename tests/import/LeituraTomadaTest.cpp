// The bytes an import's pass takes of its text file: those the pass read, and only when the
// reader judged their encoding, at the open, from the same bytes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "apoio/Apoio.h"
#include "import/Importacao.h"
#include "store/ArquivoTexto.h"

namespace {

TEST(LeituraTomada, IsWhatThePassReadWhenTheOpenJudgedTheSameEncoding) {
    struct Caso {
        const char* nome;
        std::string naAbertura;  // the file when the reader opens it
        std::string naLeitura;   // the same file, rewritten in place, when the pass reads it
        bool tomada;
    };
    const Caso casos[] = {
        {"sem mudança", "JOSE\r\nMARIA\r\n", "JOSE\r\nMARIA\r\n", true},
        {"outros bytes de Latin-1", "JOS\xC9\r\n", "JO\xC3\xC9\r\n", true},
        {"ASCII que virou UTF-8", "JOSE\r\n", "JOS\xC3\x89\r\n", false},
        {"UTF-8 que virou Latin-1", "JOS\xC3\x89\r\n", "JOS\xC9\r\n", false},
    };
    apoio::PastaTemporaria pasta;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::escreveArquivo(pasta / "A.TXT", c.naAbertura);
        store::ArquivoTexto texto(pasta / "A.TXT", 10);
        ASSERT_EQ(texto.abre(), 0);
        apoio::escreveArquivo(pasta / "A.TXT", c.naLeitura);
        import::detalhe::LeituraTomada tomada(texto);
        ASSERT_FALSE(
            import::detalhe::leLinhas(texto, [](std::string_view) { return 0; }).falhaDeLeitura);
        const std::optional<store::HashArquivo> bytes = tomada.bytes();
        ASSERT_EQ(bytes.has_value(), c.tomada);
        if (c.tomada) {
            EXPECT_EQ(bytes->tamanho, c.naLeitura.size());
            EXPECT_EQ(bytes->sha256, store::sha256Hex(c.naLeitura));
        }
    }
}

}  // namespace
