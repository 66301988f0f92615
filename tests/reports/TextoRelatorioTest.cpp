/*
 * Checks how a report turns into plain text. A page is read line by line, with a tab between the
 * texts of a line, and a whole report strings its pages together with form feeds. The first two
 * tests build pages by hand from positioned texts. The last one writes a record to a store, builds
 * the error list from it and compares the text of the result, so it covers storage, layout and
 * reading together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "reports/RelatorioErros.h"
#include "reports/TextoRelatorio.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"

using reports::Pagina;
using reports::Relatorio;

namespace {

// Builds one positioned text. The third and fourth values are the same for all of them, so cases
// differ only in position, string and alignment.
reports::Texto texto(double x, double y, std::string t,
                     reports::Alinhamento alinhamento = reports::Alinhamento::Esquerda) {
    return reports::Texto{x, y, 20, 5, std::move(t), {}, alinhamento};
}

}  // namespace

TEST(TextoRelatorio, ReadsEachPageLineByLineLeftToRight) {
    struct Caso {
        const char* nome;
        Pagina pagina;
        std::vector<std::string> linhas;
    };
    // Texts share a line only when their y is equal: 10 and 10.5 give two lines. An empty text
    // keeps its tab beside a filled one, but a line made only of empty texts is dropped.
    const std::vector<Caso> casos = {
        {"vazia", {}, {}},
        {"uma linha fora de ordem",
         {{texto(150, 10, "3"), texto(10, 10, "1"), texto(80, 10, "2")}, {}},
         {"1\t2\t3"}},
        {"linhas pela altura, não pela ordem da página",
         {{texto(10, 31, "detalhe"), texto(10, 10, "cabeçalho"), texto(10, 283, "rodapé")}, {}},
         {"cabeçalho", "detalhe", "rodapé"}},
        {"alinhada à direita conta pelo x da caixa",
         {{texto(25, 31, "texto"), texto(10, 31, "1,234", reports::Alinhamento::Direita)}, {}},
         {"1,234\ttexto"}},
        {"mesmo x fica na ordem da página",
         {{texto(10, 10, "a"), texto(10, 10, "b")}, {}},
         {"a\tb"}},
        {"texto vazio fica como campo vazio",
         {{texto(10, 10, ""), texto(30, 10, ""), texto(50, 10, "2"), texto(70, 10, "3")}, {}},
         {"\t\t2\t3"}},
        {"linha só de vazios sai",
         {{texto(10, 10, "a"), texto(10, 20, ""), texto(40, 20, ""), texto(10, 30, "b")}, {}},
         {"a", "b"}},
        {"brancos do texto ficam",
         {{texto(10, 10, "  recuado  "), texto(40, 10, "x")}, {}},
         {"  recuado  \tx"}},
        {"alturas quase iguais são linhas distintas",
         {{texto(10, 10, "a"), texto(20, 10.5, "b")}, {}},
         {"a", "b"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(reports::LinhasDaPagina(c.pagina), c.linhas);
    }
}

TEST(TextoRelatorio, GivesEveryPageAsItStandsWithAFormFeedBetween) {
    struct Caso {
        const char* nome;
        std::vector<Pagina> paginas;
        std::string texto;
    };
    const Pagina primeira{{texto(10, 10, "Título"), texto(150, 10, "1"), texto(10, 30, "um")}, {}};
    const Pagina segunda{{texto(10, 10, "Título"), texto(150, 10, "2"), texto(10, 30, "dois")}, {}};
    // Each line ends in a newline, and a form feed with its own newline stands between two pages.
    // A blank page adds no line, so two separators follow each other.
    const std::vector<Caso> casos = {
        {"sem páginas", {}, ""},
        {"uma página", {primeira}, "Título\t1\num\n"},
        {"duas páginas", {primeira, segunda}, "Título\t1\num\n\f\nTítulo\t2\ndois\n"},
        {"página em branco no meio",
         {primeira, Pagina{}, segunda},
         "Título\t1\num\n\f\n\f\nTítulo\t2\ndois\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Relatorio r;
        r.paginas = c.paginas;
        EXPECT_EQ(reports::TextoRelatorio(r), c.texto);
    }
}

TEST(TextoRelatorio, TheErrorListReadsAsItsPages) {
    apoio::PastaTemporaria pasta;
    {
        // The inner block ends the store's life before the report opens the same folder.
        store::ArquivoDados<store::ERR> err(pasta.caminho());
        ASSERT_EQ(err.cria(), 0);
        ASSERT_EQ(err.abre(), 0);
        err.reg.NUMERO = 1234;
        // The byte E1 is "á" in Latin-1, and the expected text below has it in UTF-8. The escape
        // ends at "l", which is no hex digit.
        err.reg.TIPODEERRO = std::string_view("(A):L-00012 =Peso inv\xe1lido");
        ASSERT_EQ(err.adiciona(), 0);
        ASSERT_EQ(err.fecha(), 0);
    }
    Relatorio r;
    ASSERT_EQ(reports::MontaRelatorioErros(pasta.caminho(),
                                           {{5, 3, 2017}, "USINA EXEMPLO (01)", "Suporte"}, &r),
              0);
    EXPECT_EQ(reports::TextoRelatorio(r),
              "USINA EXEMPLO (01)\tData :\t05/03/2017\n"
              "Listagem dos Erros do Validador\tPág.:\t1\n"
              "Num\tDESCRIÇÃO\n"
              "1,234\t(A):L-00012 =Peso inválido\n"
              "Suporte\n");
}
