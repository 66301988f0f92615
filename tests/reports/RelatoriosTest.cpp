/*
 * Builds two reports from record files in a temporary folder, the list of validation errors and
 * the list of suppliers, and checks the finished pages as data. `linhas` turns the placed texts of
 * a page back into lines to compare the content, while `procura` picks out one text to check its
 * place and font. Both builders return a status code, fill a `Relatorio` and accept a progress
 * callback that cancels the run by returning false. An empty or missing main file gives a page
 * saying so, not an error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "reports/ListaFornecedores.h"
#include "reports/Paginas.h"
#include "reports/RelatorioErros.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"
#include "store/Status.h"

using reports::Pagina;
using reports::Relatorio;

namespace {

// Returns void because `ASSERT_EQ` leaves the function it stands in, and that function alone:
// after a failure here the calling test goes on, already marked as failed. Calls with a braced
// list name `R` themselves, since it cannot be deduced from one.
template <class R>
void grava(const std::filesystem::path& pasta, const std::vector<R>& registros) {
    ASSERT_EQ(apoio::gravaRegistros(pasta, registros), 0);
}

const auto erro = &apoio::registroDeErro;
const auto fornecedor = &apoio::registroDeFornecedor;

// `gramas` counts thousandths of the unit of TONFOR: 1234567 is stored as 1234.567 and listed as
// "1.234,567".
store::EXPC media(store::Long codigo, char tipo, store::Data data, std::int64_t gramas,
                  store::Long cargas) {
    store::EXPC c;
    c.CODFUN = codigo;
    // The length is given because a lone char has no terminating zero for a view to stop at.
    c.TIPO = std::string_view(&tipo, 1);
    c.DATA = data;
    c.TONFOR = store::Decimal<15, 3>::deUnidades(gramas);
    c.CARFOR = cargas;
    return c;
}

// The texts of a page line by line: those with the same top, left to right, joined by "|".
std::vector<std::string> linhas(const Pagina& pagina) {
    // Sorts pointers, so the page itself keeps its order; the stable sort also leaves texts at the
    // same place in the order they were added.
    std::vector<const reports::Texto*> ordem;
    for (const auto& t : pagina.textos)
        ordem.push_back(&t);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](auto* a, auto* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
    std::vector<std::string> r;
    double y = -1;
    for (const auto* t : ordem) {
        // Tops are compared exactly, so a text set 1 mm lower is a line of its own. That is why
        // "Page 1", at 5, is expected apart from the title at 4. An empty text still adds its "|",
        // which shows a blank field in its column.
        if (r.empty() || t->y != y)
            r.push_back(t->texto);
        else
            r.back() += "|" + t->texto;
        y = t->y;
    }
    return r;
}

// Joins the pages into one list, so a test can compare details that run across page breaks without
// knowing where the breaks fall.
std::vector<std::string> todasAsLinhas(const Relatorio& r) {
    std::vector<std::string> todas;
    for (const Pagina& p : r.paginas)
        for (std::string& l : linhas(p))
            todas.push_back(std::move(l));
    return todas;
}

// Matches the whole text, not a part of it, and gives the first match in page order or null. The
// pointer leads into `pagina`, so it lasts as long as that page's texts are left unchanged.
const reports::Texto* procura(const Pagina& pagina, std::string_view texto) {
    for (const auto& t : pagina.textos)
        if (t.texto == texto) return &t;
    return nullptr;
}

// Nothing leaves the sheet's area below `limite` or overlaps the text just above it.
void confereQueCabe(const Relatorio& r, double limite) {
    for (std::size_t i = 0; i < r.paginas.size(); ++i)
        for (const auto& t : r.paginas[i].textos)
            EXPECT_LE(t.y + t.altura, limite) << "página " << i + 1 << ": " << t.texto;
}

const reports::OpcoesRelatorioErros opcoesErros{
    {5, 3, 2017}, "USINA EXEMPLO (01)", "Suporte: (11) 0000-0000"};

}  // namespace

TEST(RelatorioErros, ListsEveryLineInNumberOrderWithTheTextAsStored) {
    apoio::PastaTemporaria pasta;
    // Written as 1234, 1, 7 and expected as 1, 7, 1234, so the order must come from the number and
    // not from the writing. The byte E1 must come out as "á", and trailing blanks are dropped
    // while inner and leading ones stay.
    grava<store::ERR>(pasta.caminho(), {erro(1234, "(A):L-00012 =Peso inv\xe1lido      0   "),
                                        erro(1,
                                             "USINA EXEMPLO (01), VALIDANDO ARQUIVOS da QZ:   "
                                             "31/10/2021"),
                                        erro(7, "  recuado")});
    Relatorio r;
    ASSERT_EQ(reports::MontaRelatorioErros(pasta.caminho(), opcoesErros, &r), 0);
    ASSERT_EQ(r.paginas.size(), 1u);
    EXPECT_EQ(r.zoomInicial, reports::Zoom::Zoom100);
    const std::vector<std::string> l = linhas(r.paginas[0]);
    // The last line is the footer, so the three lines before it are the details.
    const std::vector<std::string> detalhe(l.end() - 4, l.end() - 1);
    EXPECT_EQ(detalhe, (std::vector<std::string>{
                           "1|USINA EXEMPLO (01), VALIDANDO ARQUIVOS da QZ:   31/10/2021",
                           "7|  recuado", "1,234|(A):L-00012 =Peso inválido      0"}));
    const reports::Texto* numero = procura(r.paginas[0], "1,234");
    ASSERT_NE(numero, nullptr);
    EXPECT_EQ(numero->alinhamento, reports::Alinhamento::Direita);
    EXPECT_EQ(numero->fonte.pontos, 8);
    EXPECT_EQ(numero->fonte.familia, "Arial");
}

TEST(RelatorioErros, EveryPageCarriesTheHeaderAndTheFooter) {
    apoio::PastaTemporaria pasta;
    // Enough errors to fill at least three pages, so there is a middle page with neither the first
    // nor the last detail.
    std::vector<store::ERR> erros;
    for (int i = 1; i <= 150; ++i)
        erros.push_back(erro(i, "linha " + std::to_string(i)));
    grava(pasta.caminho(), erros);
    Relatorio r;
    ASSERT_EQ(reports::MontaRelatorioErros(pasta.caminho(), opcoesErros, &r), 0);
    ASSERT_GE(r.paginas.size(), 3u);

    // Runs on across the pages without a reset, so a detail that is lost or repeated at a page
    // break shifts the numbers after it. The final count of 150 shows that none is missing at the
    // end.
    int detalhes = 0;
    for (std::size_t i = 0; i < r.paginas.size(); ++i) {
        SCOPED_TRACE("página " + std::to_string(i + 1));
        const std::vector<std::string> l = linhas(r.paginas[i]);
        // Three header lines, one detail and the footer are the least a page can hold here, and
        // the indexes below depend on it.
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(l[0], "USINA EXEMPLO (01)|Data :|05/03/2017");
        EXPECT_EQ(l[1], "Listagem dos Erros do Validador|Pág.:|" + std::to_string(i + 1));
        EXPECT_EQ(l[2], "Num|DESCRIÇÃO");
        EXPECT_EQ(l.back(), "Suporte: (11) 0000-0000");
        EXPECT_EQ(r.paginas[i].tracos.size(), 2u);
        const reports::Texto* contato = procura(r.paginas[i], "Suporte: (11) 0000-0000");
        ASSERT_NE(contato, nullptr);
        EXPECT_EQ(contato->alinhamento, reports::Alinhamento::Direita);
        EXPECT_EQ(contato->fonte.pontos, 9);
        // The details of a page continue the numbers of the page before and keep above its footer.
        for (std::size_t k = 3; k + 1 < l.size(); ++k) {
            ++detalhes;
            EXPECT_EQ(l[k], std::to_string(detalhes) + "|linha " + std::to_string(detalhes));
        }
        // The footer is left out by its address, as it cannot end above its own top.
        for (const auto& t : r.paginas[i].textos)
            if (&t != contato) {
                EXPECT_LE(t.y + t.altura, contato->y) << t.texto;
            }
    }
    EXPECT_EQ(detalhes, 150);
    confereQueCabe(r, r.altura);
}

TEST(RelatorioErros, TheMillLabelKeepsItsFirst49Characters) {
    apoio::PastaTemporaria pasta;
    reports::OpcoesRelatorioErros opcoes = opcoesErros;
    std::string esperado;
    // Alternates 25 one-byte and 24 two-byte characters: 49 characters but 73 bytes. A cut at 49
    // bytes would give a shorter text, and one that kept the "Ç" a longer one; `procura` would
    // find neither.
    for (int i = 0; i < 49; ++i)
        esperado += i % 2 ? "Á" : "b";
    opcoes.nomeUsina = esperado + "ÇX";
    Relatorio r;
    ASSERT_EQ(reports::MontaRelatorioErros(pasta.caminho(), opcoes, &r), 0);
    EXPECT_NE(procura(r.paginas.at(0), esperado), nullptr);
}

TEST(RelatorioErros, AnEmptyOrMissingFileGivesOnePageSayingSo) {
    // A file without records and no file at all must give the same page and the same result, 0.
    // The folder is new on each turn, so the second one really has no file.
    for (const bool existe : {true, false}) {
        SCOPED_TRACE(existe ? "vazio" : "ausente");
        apoio::PastaTemporaria pasta;
        if (existe) grava<store::ERR>(pasta.caminho(), {});
        Relatorio r;
        ASSERT_EQ(reports::MontaRelatorioErros(pasta.caminho(), opcoesErros, &r), 0);
        ASSERT_EQ(r.paginas.size(), 1u);
        EXPECT_EQ(
            linhas(r.paginas[0]),
            (std::vector<std::string>{"USINA EXEMPLO (01)|Data :|05/03/2017",
                                      "Listagem dos Erros do Validador|Pág.:|1", "Num|DESCRIÇÃO",
                                      "Nenhum erro na lista.", "Suporte: (11) 0000-0000"}));
    }
}

TEST(RelatorioErros, ProgressRunsToAHundredAndFalseCancels) {
    apoio::PastaTemporaria pasta;
    grava<store::ERR>(pasta.caminho(), {erro(1, "a"), erro(2, "b"), erro(3, "c"), erro(4, "d")});

    // One call for each of the four errors, with the share done so far, so the last call gives
    // exactly 100.
    std::vector<double> visto;
    Relatorio r;
    ASSERT_EQ(reports::MontaRelatorioErros(pasta.caminho(), opcoesErros, &r,
                                           [&](double p) {
                                               visto.push_back(p);
                                               return true;
                                           }),
              0);
    EXPECT_EQ(visto, (std::vector<double>{25, 50, 75, 100}));

    // The callback answers true once and then false. A count of 2 shows that the builder stops at
    // the first false, with two errors still to go. `r` holds the page of the run before, so the
    // empty page list shows that a cancelled run clears it.
    int chamadas = 0;
    EXPECT_EQ(reports::MontaRelatorioErros(pasta.caminho(), opcoesErros, &r,
                                           [&](double) { return ++chamadas < 2; }),
              store::erro::Interrompido);
    EXPECT_EQ(chamadas, 2);
    EXPECT_TRUE(r.paginas.empty());
}

namespace {

const store::Data dia16 = store::dataDe(16, 10, 2021);
const store::Data dia31 = store::dataDe(31, 10, 2021);

// Funds 1, 2 and 4 of one supplier (its name written two ways) around fund 3 of another; funds 5
// and 6 missing from file B; days and harvest totals that must stay out of the list and its totals.
void gravaFornecedores(const std::filesystem::path& pasta) {
    // Written out of code order, as are the records of C below, so the sorted list expected by the
    // tests cannot come from the order of writing.
    grava<store::EXPB>(pasta, {fornecedor(4, "11111111111", "ANA", "FAZENDA D"),
                               fornecedor(1, "11111111111", "ANA", "FAZENDA A"),
                               fornecedor(3, "22222222222", "BETO", "S\xcdTIO C"),
                               fornecedor(2, "11111111111", "ANA M", "FAZENDA B")});
    // Records of type '2' are the ones listed. Those of types '1' and '3' carry large values, such
    // as 999000 with 99 loads for fund 1, so that one let in by mistake would show in the totals.
    grava<store::EXPC>(pasta, {media(1, '1', dia16, 999000, 99), media(6, '2', dia31, 2, 2),
                               media(4, '2', dia31, 3000, 3), media(1, '2', dia31, 100000, 10),
                               media(3, '3', dia16, 777000, 77),
                               media(3, '2', dia31, 1234567, 1200), media(2, '2', dia31, 50500, 5),
                               media(5, '2', dia31, 1, 1), media(3, '1', dia16, 5000, 4)});
}

}  // namespace

TEST(ListaFornecedores, GroupsRunsOfOneCpfAndTotalsTheFortnightRecords) {
    apoio::PastaTemporaria pasta;
    gravaFornecedores(pasta.caminho());
    Relatorio r;
    // A group ends when the CPF changes from one row to the next, so supplier 11111111111 gets two
    // footers. Funds 1 and 2 give 10 + 5 = 15 loads and 100,000 + 50,500 = 150,500 tonnes, under
    // the name of the last row, "ANA M"; fund 4 comes after fund 3 and stands alone. Funds 5 and
    // 6, absent from B, share a blank CPF and form one group. The total counts 6 funds and 10 + 5
    // + 1200 + 3 + 1 + 2 = 1221 loads.
    ASSERT_EQ(reports::MontaListaFornecedores(pasta.caminho(), &r), 0);
    ASSERT_EQ(r.paginas.size(), 1u);
    EXPECT_EQ(r.zoomInicial, reports::Zoom::SemZoom);
    EXPECT_EQ(linhas(r.paginas[0]), (std::vector<std::string>{
                                        "LISTAGEM DOS FORNECEDORES|31/10/2021",
                                        "Page 1",
                                        "CNPJ|FORNECEDOR|Fundo Agrícola|CARGAS|CANAS TON",
                                        "00000001|FAZENDA A|10|100,000",
                                        "00000002|FAZENDA B|5|50,500",
                                        "11111111111|ANA M|2|15|150,500",
                                        "00000003|SÍTIO C|1.200|1.234,567",
                                        "22222222222|BETO|1|1.200|1.234,567",
                                        "00000004|FAZENDA D|3|3,000",
                                        "11111111111|ANA|1|3|3,000",
                                        "00000005||1|0,001",
                                        "00000006||2|0,002",
                                        "||2|3|0,003",
                                        "TOTAL GERAL|6|1.221|1.388,070",
                                    }));
}

TEST(ListaFornecedores, BandsSitAtTheirPlacesInThePrintableArea) {
    apoio::PastaTemporaria pasta;
    gravaFornecedores(pasta.caminho());
    Relatorio r;
    ASSERT_EQ(reports::MontaListaFornecedores(pasta.caminho(), &r), 0);
    // The expected tops follow from bands of 6 mm. Two details after 18 the first footer band
    // starts at 30, which puts its text at 31. Six details and four footers take 60 mm, so the
    // total band starts at 78 and its text stands at 79. Changing the height of a band moves every
    // place below it.
    const Pagina& p = r.paginas.at(0);
    struct Caso {
        const char* texto;
        double x, y, largura, pontos;
        reports::Alinhamento alinhamento;
        bool negrito;
    };
    using enum reports::Alinhamento;
    // Header at the top of the area (4, 4); first detail 14 mm below, footers 1 mm into a band.
    const Caso casos[] = {
        {"LISTAGEM DOS FORNECEDORES", 6, 4, 60, 10, Esquerda, true},
        {"31/10/2021", 107, 4, 27, 10, Direita, false},
        {"Page 1", 180, 5, 18, 8, Esquerda, false},
        {"CANAS TON", 178, 13, 23, 10, Direita, false},
        {"00000001", 65, 18, 17, 8, Esquerda, false},
        {"150,500", 177, 31, 24, 8, Direita, false},
        {"TOTAL GERAL", 6, 79, 30, 8, Direita, false},
        {"1.388,070", 170, 79, 31, 8, Direita, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        const reports::Texto* t = procura(p, c.texto);
        ASSERT_NE(t, nullptr);
        // Places are sums of doubles, so they are compared with the small tolerance of
        // `EXPECT_DOUBLE_EQ`.
        EXPECT_DOUBLE_EQ(t->x, c.x);
        EXPECT_DOUBLE_EQ(t->y, c.y);
        EXPECT_DOUBLE_EQ(t->largura, c.largura);
        EXPECT_EQ(t->fonte.pontos, c.pontos);
        EXPECT_EQ(t->fonte.familia, "Arial");
        EXPECT_EQ(t->alinhamento, c.alinhamento);
        EXPECT_EQ(t->fonte.negrito, c.negrito);
    }
    // Rules: under the header, under each of the 6 details, under each of the 4 supplier footers.
    ASSERT_EQ(p.tracos.size(), 11u);
    // Rules are kept in drawing order: index 0 is the header's, at 17, and index 1 the first
    // detail's, 5 mm below that detail's top at 18.
    EXPECT_DOUBLE_EQ(p.tracos[0].x1, 5);
    EXPECT_DOUBLE_EQ(p.tracos[0].x2, 203);
    EXPECT_DOUBLE_EQ(p.tracos[0].y1, 17);
    EXPECT_DOUBLE_EQ(p.tracos[1].x1, 66);
    EXPECT_DOUBLE_EQ(p.tracos[1].y1, 23);
}

TEST(ListaFornecedores, TheHeaderIsOnTheFirstPageOnly) {
    apoio::PastaTemporaria pasta;  // and no file B: every row has blank supplier fields
    std::vector<store::EXPC> c;
    // One more than a thousand, so that the counts in the group footer and in the grand total need
    // a thousands separator, which differs between the two.
    for (int codigo = 1; codigo <= 1001; ++codigo)
        c.push_back(media(codigo, '2', dia31, 1000, 1));
    grava(pasta.caminho(), c);
    Relatorio r;
    ASSERT_EQ(reports::MontaListaFornecedores(pasta.caminho(), &r), 0);
    ASSERT_GE(r.paginas.size(), 3u);

    EXPECT_NE(procura(r.paginas[0], "LISTAGEM DOS FORNECEDORES"), nullptr);
    EXPECT_NE(procura(r.paginas[0], "Page 1"), nullptr);
    for (std::size_t i = 1; i < r.paginas.size(); ++i) {
        SCOPED_TRACE("página " + std::to_string(i + 1));
        EXPECT_EQ(procura(r.paginas[i], "LISTAGEM DOS FORNECEDORES"), nullptr);
        EXPECT_EQ(procura(r.paginas[i], "CNPJ"), nullptr);
        // A later page starts at the top of the printable area.
        double topo = 1000;
        // Finds the highest text of the page; the starting value lies below any place on the
        // sheet, so a page without texts would fail the check.
        for (const auto& t : r.paginas[i].textos)
            topo = std::min(topo, t.y);
        EXPECT_DOUBLE_EQ(topo, 4);
    }
    // The limit is the foot of the printable area, 4 + 274 = 278, and not the height of the sheet
    // that the error list is held to.
    confereQueCabe(r, 4 + 274);

    // 1001 rows with blank CPF are one group: "int 5, comma" in its footer, points in the total;
    // the details run on across the pages.
    std::vector<std::string> esperadas = {"LISTAGEM DOS FORNECEDORES|31/10/2021", "Page 1",
                                          "CNPJ|FORNECEDOR|Fundo Agrícola|CARGAS|CANAS TON"};
    // Eight digits and the terminating zero; `snprintf` fills the code with zeros as the report
    // does.
    char codigo[9];
    for (int i = 1; i <= 1001; ++i) {
        std::snprintf(codigo, sizeof codigo, "%08d", i);
        esperadas.push_back(std::string(codigo) + "||1|1,000");
    }
    esperadas.push_back("||1,001|1.001|1.001,000");
    esperadas.push_back("TOTAL GERAL|1.001|1.001|1.001,000");
    EXPECT_EQ(todasAsLinhas(r), esperadas);
}

TEST(ListaFornecedores, NoFortnightRecordGivesOnePageSayingSo) {
    struct Caso {
        const char* nome;
        bool gravaC;
    };
    // Records that are all of types '1' and '3' must end as no file C does. The date in the title
    // line is then blank, although those records have one, so it is not taken from them.
    for (const Caso& caso : {Caso{"só dias e safra", true}, Caso{"sem arquivo C", false}}) {
        SCOPED_TRACE(caso.nome);
        apoio::PastaTemporaria pasta;
        if (caso.gravaC)
            grava<store::EXPC>(pasta.caminho(),
                               {media(1, '1', dia16, 1000, 1), media(1, '3', dia16, 1000, 1)});
        Relatorio r;
        ASSERT_EQ(reports::MontaListaFornecedores(pasta.caminho(), &r), 0);
        ASSERT_EQ(r.paginas.size(), 1u);
        EXPECT_EQ(linhas(r.paginas[0]),
                  (std::vector<std::string>{"LISTAGEM DOS FORNECEDORES|", "Page 1",
                                            "CNPJ|FORNECEDOR|Fundo Agrícola|CARGAS|CANAS TON",
                                            "Nenhum fornecedor a listar."}));
    }
}

TEST(ListaFornecedores, ProgressFollowsTheCodeAndFalseCancels) {
    apoio::PastaTemporaria pasta;
    gravaFornecedores(pasta.caminho());

    std::vector<double> visto;
    Relatorio r;
    ASSERT_EQ(reports::MontaListaFornecedores(pasta.caminho(), &r,
                                              [&](double p) {
                                                  visto.push_back(p);
                                                  return true;
                                              }),
              0);
    // Every record of C counts, fortnight or not: codes 1 1 2 3 3 3 4 5 6 over the range 1 to 6.
    EXPECT_EQ(visto, (std::vector<double>{0, 0, 20, 40, 40, 40, 60, 80, 100}));

    // The third of the nine calls answers false, and no fourth may follow. As `r` was filled by
    // the full run above, its empty page list shows that cancelling discards the earlier pages
    // too.
    int chamadas = 0;
    EXPECT_EQ(reports::MontaListaFornecedores(pasta.caminho(), &r,
                                              [&](double) { return ++chamadas < 3; }),
              store::erro::Interrompido);
    EXPECT_EQ(chamadas, 3);
    EXPECT_TRUE(r.paginas.empty());
}
