// The lists exported for a spreadsheet: every list to XLSX and back with typed cells, the CSV
// fields by kind of column, texts that look like formulas or numbers in both formats, sheets
// beyond a spreadsheet's rows, and a cancel or a failure that leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "apoio/LeitorXlsx.h"
#include "reports/Listas.h"
#include "run/ExportaLista.h"

namespace {

namespace fs = std::filesystem;
using apoio::CelulaXlsx;
using apoio::nomesEm;
using apoio::PlanilhaXlsx;
using run::FormatoExportacao;
using Tipo = CelulaXlsx::Tipo;

// A cell as the test expects it; no type: no cell at all.
struct Esperada {
    // Left unset, it asks for the absence of a cell, which is not the same as an empty text or a
    // zero.
    std::optional<Tipo> tipo;
    std::string texto;
    double numero = 0;
    std::string formato = "General";
};

Esperada texto(std::string t) {
    return {Tipo::Texto, std::move(t)};
}
// Text under the format @, which makes a spreadsheet keep the cell as text, so that the zeros of
// 00000101 or 01234567890 survive an edit.
Esperada identificador(std::string t) {
    return {Tipo::Texto, std::move(t), 0, "@"};
}
Esperada numero(double n, std::string formato) {
    return {Tipo::Numero, {}, n, std::move(formato)};
}
// The date is turned into a spreadsheet's day number and kept in numero, so confereLinha compares
// it by the same branch as a number.
Esperada data(int dia, int mes, int ano, std::string formato) {
    return {Tipo::Data, {}, apoio::diaNaPlanilha(store::dataDe(dia, mes, ano)), std::move(formato)};
}
const Esperada vazia{};

// Counts the bytes that do not continue a UTF-8 character, those whose top two bits are not 10:
// Código has 7 bytes but 6 characters. The input must be valid UTF-8.
std::size_t caracteres(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Checks one row from column 0 on, then the column just past the expected ones. It returns void
// because ASSERT_NE leaves the function: a missing cell ends the check of the row there.
void confereLinha(const PlanilhaXlsx& p, int linha, const std::vector<Esperada>& esperadas) {
    for (std::size_t k = 0; k < esperadas.size(); ++k) {
        SCOPED_TRACE("linha " + std::to_string(linha) + ", coluna " + std::to_string(k));
        const CelulaXlsx* c = p.celula(linha, static_cast<int>(k));
        const Esperada& e = esperadas[k];
        if (!e.tipo) {
            // The message is evaluated only when the expectation fails, and then c is not null.
            EXPECT_EQ(c, nullptr) << c->texto;
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->tipo, *e.tipo);
        EXPECT_EQ(c->formato, e.formato);
        EXPECT_EQ(c->formula, "");  // never a formula from the data
        // Dates and numbers are compared exactly, so the file must carry enough digits to give the
        // same double back.
        if (*e.tipo == Tipo::Texto)
            EXPECT_EQ(c->texto, e.texto);
        else
            EXPECT_EQ(c->numero, e.numero);
    }
    EXPECT_EQ(p.celula(linha, static_cast<int>(esperadas.size())), nullptr) << "coluna a mais";
}

// The titles in the frozen header, under a row of the groups when there are merged ranges; each
// column at least as wide as its title.
void confereCabecalho(const PlanilhaXlsx& p, const std::vector<std::string>& titulos,
                      const std::vector<std::string>& mesclagens) {
    // With groups the titles move to row 1 and two rows are frozen; without them they stand in row
    // 0 and one row is frozen.
    const int linhaDosTitulos = mesclagens.empty() ? 0 : 1;
    EXPECT_EQ(p.linhasCongeladas, linhaDosTitulos + 1);
    std::vector<Esperada> esperadas;
    for (const std::string& t : titulos)
        esperadas.push_back(texto(t));
    confereLinha(p, linhaDosTitulos, esperadas);
    EXPECT_EQ(p.mesclagens, mesclagens);
    for (std::size_t k = 0; k < titulos.size(); ++k) {
        SCOPED_TRACE(titulos[k]);
        ASSERT_TRUE(p.larguras.count(static_cast<int>(k)));
        // Measured in characters, because bytes would ask too much width of the accented titles.
        EXPECT_GE(p.larguras.at(static_cast<int>(k)), static_cast<double>(caracteres(titulos[k])));
    }
}

const std::atomic<bool> semCancelar{false};
const auto semProgresso = [](std::int64_t, std::int64_t) {};

// The list of file `prefixo` exported in its first order.
int exporta(const fs::path& pasta, const char* prefixo, FormatoExportacao formato,
            const fs::path& destino, std::string* erro) {
    reports::ColunasLista lista;
    // An EXPECT, since ASSERT cannot be used in a function that returns a value; a prefix that is
    // not found is recorded as a failure and the call goes on.
    EXPECT_TRUE(reports::colunasDoArquivo(prefixo, &lista));
    return run::exportaLista(pasta, lista.colunas, reports::definicaoDe(lista, 0), formato, destino,
                             semProgresso, semCancelar, erro);
}

PlanilhaXlsx exportaELe(const fs::path& pasta, const char* prefixo) {
    std::string erro;
    const fs::path destino = pasta / "lista.xlsx";
    EXPECT_EQ(exporta(pasta, prefixo, FormatoExportacao::Xlsx, destino, &erro), 0) << erro;
    const std::vector<PlanilhaXlsx> planilhas = apoio::leXlsx(destino);
    EXPECT_EQ(planilhas.size(), 1u);
    // With no sheet at all an empty one is returned, so the caller's checks fail instead of
    // reading past the vector.
    return planilhas.empty() ? PlanilhaXlsx() : planilhas[0];
}

// Two funds of file B, their texts in Latin-1.
void gravaFornecedores(const fs::path& pasta) {
    // The names are written in Latin-1, where C9 is É and C3 is Ã; the expected cells hold them in
    // UTF-8, so the lists that show them also prove the conversion. Code 101 is the one the
    // records of the other files refer to.
    store::EXPB b = apoio::registroDeFornecedor(101, "01234567890", "JOS\xC9 DA SILVA", "FAZENDA");
    b.UF = "SP";
    b.MUNICIPIO = "S\xC3O PAULO";
    b.TIPOFORNE = "1";
    b.AFC = "S";
    b.SINDICATO = "N";
    b.MAIORATR = "S";
    b.LINHA = 1;
    ASSERT_EQ(apoio::gravaRegistros<store::EXPB>(pasta, {b}), 0);
}

// One list from data to sheet: grava fills an empty folder, and the rest is what the sheet must
// show, titles and merged ranges first and then the data rows in the list's order.
struct CasoLista {
    const char* prefixo;
    std::function<void(const fs::path&)> grava;
    std::vector<std::string> titulos;
    std::vector<std::string> mesclagens;
    std::vector<std::vector<Esperada>> linhas;
};

std::vector<CasoLista> casosDasListas() {
    const std::string dec2 = "#,##0.00", inteiro = "#,##0", ton = "#,##0.000";
    std::vector<CasoLista> casos;

    // The CNPJ is stored as bare digits and shown with its mask: 11222333000181 becomes
    // 11.222.333/0001-81. It is an identifier, so the cell is text.
    casos.push_back({"PAR",
                     [](const fs::path& p) {
                         store::PAR r;
                         r.CODUSI = "07";
                         r.NOMEUSINA = "USINA S\xC3O JOS\xC9";
                         r.USI_EMPRESA = "USINA S.A.";
                         r.CGCUSINA = "11222333000181";
                         r.EMAILESC = "S";
                         ASSERT_EQ(apoio::gravaRegistros<store::PAR>(p, {r}), 0);
                     },
                     {"Código", "Empresa", "Razão Social", "CNPJ", "Clarificante/Apaga TXT"},
                     {"A1:C1"},
                     {{identificador("07"), texto("USINA SÃO JOSÉ"), texto("USINA S.A."),
                       identificador("11.222.333/0001-81"), identificador("S")}}});

    // Loads take the name of their fund from file B through the code. The records are written with
    // certificate 128519 first and come out after certificate 7, as the order is by certificate
    // and not by line or by writing.
    casos.push_back({"EXPA",
                     [](const fs::path& p) {
                         gravaFornecedores(p);
                         store::EXPA a;
                         a.NCERT = 128519;
                         a.CODFUN = 101;
                         a.PLACA = "ABC1234";
                         a.DATAP1 = store::dataDe(5, 3, 2021);
                         a.PESOLIQ = 1234567;
                         // The real values are rounded to the decimals of their format before they
                         // are written: 18.245 becomes 18.25 and 140.25 becomes 140.3. The
                         // expected cells hold the rounded numbers, not raw ones that only look
                         // rounded.
                         a.BRIX = 18.245;
                         a.LSAC = 80.5;
                         a.TEMP = 27;
                         a.PBU = 140.25;
                         a.CLARIFICANTE = "S";
                         a.LINHA = 4;
                         // Tells missing from zero: the absent date, plate and name leave no cell,
                         // while the numbers left at zero are written as 0.
                         store::EXPA semNome;  // a code that B lacks, no date, no plate, zeros
                         semNome.NCERT = 7;
                         semNome.CODFUN = 999;
                         semNome.LINHA = 5;
                         ASSERT_EQ(apoio::gravaRegistros<store::EXPA>(p, {a, semNome}), 0);
                     },
                     {"LINHA", "Nº de Cert.", "Código", "Nome do Fornecedor", "Fundo Agrícola",
                      "Placa", "Data", "Peso Liq.", "Brix", "L Sac", "Temp", "PBU", "Clarif"},
                     {"F1:H1", "I1:M1"},
                     // In the list's first order, by certificate.
                     {{numero(5, "0"), identificador("00000007"), identificador("00000999"), vazia,
                       vazia, vazia, vazia, numero(0, inteiro), numero(0, dec2), numero(0, dec2),
                       numero(0, inteiro), numero(0, "#,##0.0"), vazia},
                      {numero(4, "0"), identificador("00128519"), identificador("00000101"),
                       texto("JOSÉ DA SILVA"), texto("FAZENDA"), identificador("ABC1234"),
                       data(5, 3, 2021, "d/m/yyyy"), numero(1234567, inteiro), numero(18.25, dec2),
                       numero(80.5, dec2), numero(27, inteiro), numero(140.3, "#,##0.0"),
                       identificador("S")}}});

    // E1:G1 covers the columns with indices 4 to 6, from CPF / CNPJ to Município. Here the CPF
    // keeps its leading zero and gets no mask.
    casos.push_back(
        {"EXPB",
         gravaFornecedores,
         {"LINHA", "Código", "Nome do Fornecedor", "Fundo Agricola", "CPF / CNPJ", "UF",
          "Município", "Tipo", "AFC", "Sindicato", "Maior ATR do  Mês"},
         {"E1:G1"},
         {{numero(1, "0"), identificador("00000101"), texto("JOSÉ DA SILVA"), texto("FAZENDA"),
           identificador("01234567890"), identificador("SP"), texto("SÃO PAULO"),
           identificador("1"), identificador("S"), identificador("N"), identificador("S")}}});

    casos.push_back(
        {"EXPC",
         [](const fs::path& p) {
             gravaFornecedores(p);
             store::EXPC c = apoio::quinzenaDeFundo<store::EXPC>(101, 1234567);
             // Decimals are set in units of the last place: -5 with three decimals is -0.005, and
             // the 1234567 above is 1234.567.
             c.TONANA = store::Decimal<15, 3>::deUnidades(-5);
             c.LINHA = 3;
             ASSERT_EQ(apoio::gravaRegistros<store::EXPC>(p, {c}), 0);
         },
         {"LINHA", "Código", "Nome do Fornecedor", "Fundo Agrícola", "TP", "Data", "Ton Forne",
          "Ton  Anali", "Car For", "Car Ana", "Brix", "Pol", "Pza", "Fibra", "PC", "AR", "ATR"},
         {"G1:H1", "I1:J1"},
         {{numero(3, "0"), identificador("00000101"), texto("JOSÉ DA SILVA"), texto("FAZENDA"),
           identificador("2"), data(15, 10, 2021, "dd/mm/yy"), numero(1234.567, ton),
           numero(-0.005, ton), numero(3, inteiro), numero(3, inteiro), numero(21.5, dec2),
           numero(18.2, dec2), numero(84.65, dec2), numero(12.79, dec2),
           numero(15.4526, "#,##0.0000"), numero(0.9438, "#,##0.0000"),
           numero(153.1619, "#,##0.0000")}}});

    {
        // The widest list, with 31 columns: four single ones, seven pairs of Mês and Safra, Tp
        // Pag, and six more pairs. Each pair lies under one merged range, so there are 13 of them,
        // and Tp Pag in column S has none.
        CasoLista d{"EXPD",
                    [](const fs::path& p) {
                        gravaFornecedores(p);
                        store::EXPD r;
                        r.CODFUN = 101;
                        // Four decimals here, so 12345 units are 1.2345; the other fields have
                        // three or two, so 2500 is 2.5 and -1234 is -12.34.
                        r.VALREFATR = store::Decimal<7, 4>::deUnidades(12345);
                        r.TONATRMES = store::Decimal<15, 3>::deUnidades(1234567);
                        r.TONATRSAF = store::Decimal<11, 3>::deUnidades(2500);
                        r.VALPGMES = store::Decimal<13, 2>::deUnidades(-1234);
                        r.RECSAFPIS = store::Decimal<7, 2>::deUnidades(7);
                        r.TIPOPAGTO = "1";
                        r.SINDICATOSAFRA = store::Decimal<7, 2>::deUnidades(9999999);
                        ASSERT_EQ(apoio::gravaRegistros<store::EXPD>(p, {r}), 0);
                    },
                    {"Código", "Nome do Fornecedor", "Fundo Agrícola", "ATR Ref."},
                    {"E1:F1", "G1:H1", "I1:J1", "K1:L1", "M1:N1", "O1:P1", "Q1:R1", "T1:U1",
                     "V1:W1", "X1:Y1", "Z1:AA1", "AB1:AC1", "AD1:AE1"},
                    {{identificador("00000101"), texto("JOSÉ DA SILVA"), texto("FAZENDA"),
                      numero(1.2345, "#,##0.0000"), numero(1234.567, ton), numero(2.5, ton),
                      numero(-12.34, dec2), numero(0, dec2)}}};
        // The space before one Mês is part of the title and is compared too, so the sheet must
        // keep it.
        for (const char* mes : {"Mês", "Safra", "Mês", "Safra", " Mês", "Safra", "Mês", "Safra",
                                "Mês", "Safra", "Mês", "Safra", "Mês", "Safra"})
            d.titulos.push_back(mes);
        d.titulos.push_back("Tp Pag");
        for (int i = 0; i < 6; ++i) {
            d.titulos.push_back("Mês");
            d.titulos.push_back("Safra");
        }
        // A reference into d, so the row must be complete before d is moved into the list of cases
        // at the end.
        std::vector<Esperada>& linha = d.linhas[0];
        linha.push_back(numero(0, dec2));  // PIS of the month
        linha.push_back(numero(0.07, dec2));
        // The row held 8 cells before the two just added. The zeros go on to index 17, the last of
        // the seven pairs, so that the payment type lands at 18.
        while (linha.size() < 18)
            linha.push_back(numero(0, dec2));
        linha.push_back(identificador("1"));
        while (linha.size() < 30)
            linha.push_back(numero(0, dec2));
        linha.push_back(numero(99999.99, dec2));
        casos.push_back(std::move(d));
    }

    // No merged ranges, so the titles stand in the first row. Error 1234 is written first and
    // listed last, and a text that begins like a formula stays plain text.
    casos.push_back({"ERR",
                     [](const fs::path& p) {
                         ASSERT_EQ(apoio::gravaRegistros<store::ERR>(
                                       p, {apoio::registroDeErro(1234, "SEGUNDA LINHA \xC9"),
                                           apoio::registroDeErro(1, "=1+1 CAMPO")}),
                                   0);
                     },
                     // The line field is in the list but not shown.
                     {"Numero", "Descrição do Erro"},
                     {},
                     {{numero(1, inteiro), texto("=1+1 CAMPO")},
                      {numero(1234, inteiro), texto("SEGUNDA LINHA É")}}});

    // The same kind of record as in EXPC but without the fund's name, so this case writes no
    // record of file B.
    casos.push_back(
        {"EXPCC",
         [](const fs::path& p) {
             ASSERT_EQ(apoio::gravaRegistros<store::EXPCC>(
                           p, {apoio::quinzenaDeFundo<store::EXPCC>(101, 1234567)}),
                       0);
         },
         {"Fundo", "TR", "Data", "Ton Fornecidas", "Ton Analisadas", "Car Forne", "Car Ana"},
         {},
         {{identificador("00000101"), identificador("2"), data(15, 10, 2021, "dd/mm/yy"),
           numero(1234.567, ton), numero(1234.567, ton), numero(3, inteiro), numero(3, inteiro)}}});
    return casos;
}

TEST(ExportaLista, EveryListRoundTripsThroughXlsxAsTypedCells) {
    for (const CasoLista& caso : casosDasListas()) {
        SCOPED_TRACE(caso.prefixo);
        apoio::PastaTemporaria pasta;
        caso.grava(pasta.caminho());
        const PlanilhaXlsx p = exportaELe(pasta.caminho(), caso.prefixo);
        reports::ColunasLista lista;
        ASSERT_TRUE(reports::colunasDoArquivo(caso.prefixo, &lista));
        EXPECT_EQ(p.nome, lista.esquema->descritor->nomeArquivo);
        confereCabecalho(p, caso.titulos, caso.mesclagens);
        // The first data row follows the frozen header, so its index equals the number of frozen
        // rows: 2 with groups, 1 without. The row count below includes the header as well.
        const int primeira = p.linhasCongeladas;
        EXPECT_EQ(p.linhas(), primeira + static_cast<int>(caso.linhas.size()));
        for (std::size_t i = 0; i < caso.linhas.size(); ++i)
            confereLinha(p, primeira + static_cast<int>(i), caso.linhas[i]);
    }
}

// The group's title lies in E1, the left cell of the merged range; D1 and H1, just outside the
// range, must have no cell in that row.
TEST(ExportaLista, GroupTitlesStandOverTheirColumnsInTheRowAboveTheTitles) {
    apoio::PastaTemporaria pasta;
    gravaFornecedores(pasta.caminho());
    const PlanilhaXlsx p = exportaELe(pasta.caminho(), "EXPB");
    EXPECT_EQ(p.celula(0, 3), nullptr);
    ASSERT_NE(p.celula(0, 4), nullptr);
    EXPECT_EQ(p.celula(0, 4)->texto, "Dados do Fundo Agrícola");
    EXPECT_EQ(p.celula(0, 7), nullptr);
}

TEST(ExportaLista, LongListGoesOnInFurtherSheetsEachUnderTheHeader) {
    apoio::PastaTemporaria pasta;
    std::vector<store::EXPB> fundos;
    // Code and line grow together, so the numbers read back from 1 to 7 show that no fund is lost,
    // repeated or moved at a change of sheet.
    for (store::Long i = 1; i <= 7; ++i) {
        fundos.push_back(apoio::registroDeFornecedor(i, "", "NOME", "FUNDO"));
        fundos.back().LINHA = i;
    }
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), fundos), 0);
    reports::ColunasLista lista = reports::colunasVXDAT90B();
    std::string erro;
    const fs::path destino = pasta / "b.xlsx";
    // Two header rows and three rows of funds a sheet.
    ASSERT_EQ(
        run::detalhe::exportaXlsx(pasta.caminho(), lista.colunas, reports::definicaoDe(lista, 0),
                                  destino, semProgresso, semCancelar, &erro, 5),
        0)
        << erro;
    // Five rows a sheet, two of them header, leave room for three funds: seven funds make sheets
    // of 3, 3 and 1.
    const std::vector<PlanilhaXlsx> planilhas = apoio::leXlsx(destino);
    ASSERT_EQ(planilhas.size(), 3u);
    const char* nomes[] = {"VXDAT90B", "VXDAT90B (2)", "VXDAT90B (3)"};
    store::Long linha = 1;
    for (std::size_t s = 0; s < planilhas.size(); ++s) {
        SCOPED_TRACE(nomes[s]);
        const PlanilhaXlsx& p = planilhas[s];
        EXPECT_EQ(p.nome, nomes[s]);
        EXPECT_EQ(p.linhasCongeladas, 2);
        EXPECT_EQ(p.mesclagens, std::vector<std::string>{"E1:G1"});
        ASSERT_NE(p.celula(1, 1), nullptr);
        EXPECT_EQ(p.celula(1, 1)->texto, "Código");
        EXPECT_EQ(p.linhas(), s < 2 ? 5 : 3);
        for (int r = 2; r < p.linhas(); ++r, ++linha) {
            ASSERT_NE(p.celula(r, 0), nullptr);
            EXPECT_EQ(p.celula(r, 0)->numero, static_cast<double>(linha));
        }
    }
    EXPECT_EQ(linha, 8);
}

// The list's column of expression `expressao`.
reports::ColunaLista colunaDe(const reports::ColunasLista& lista, const std::string& expressao) {
    for (const reports::ColunaLista& c : lista.colunas)
        if (c.expressao == expressao) return c;
    // An empty column is returned after the failure is recorded, since the caller builds its table
    // from the result and cannot be stopped here.
    ADD_FAILURE() << "sem coluna " << expressao;
    return {};
}

TEST(ExportaLista, CsvFieldOfEachKindOfColumn) {
    const reports::ColunasLista a = reports::colunasVXDAT90A(), b = reports::colunasVXDAT90B(),
                                c = reports::colunasVXDAT90C(), d = reports::colunasVXDAT90D(),
                                par = reports::colunasVXDAT900(), err = reports::colunasVXDATERR();
    struct Caso {
        const char* descricao;
        reports::ColunaLista coluna;
        // The value before formatting: decimals in units of the last place, dates as day numbers
        // with 0 for none, texts in Latin-1 with their trailing blanks, and monostate for a name
        // that B lacks.
        store::Valor valor;
        std::string campo;
    };
    // The lowest value has no positive counterpart, so a formatter that drops the sign by negating
    // it would overflow.
    const std::int64_t menor = std::numeric_limits<std::int64_t>::min();
    // Two layers of quoting meet in these fields. The plate AB"1 loses its trailing blanks,
    // becomes the formula ="AB""1" with the inner quote doubled, and is then quoted as a CSV field
    // with each quote doubled again: "=""AB""""1""". The quotes that the formula itself adds do
    // not call for the second layer, so a plain code stays ="00000101". A semicolon or a CR in the
    // text does call for it, a tab does not.
    const Caso casos[] = {
        // Identifiers: the formula of a text, their quotes doubled, quoted as CSV when they hold
        // what CSV quotes.
        {"certificado", colunaDe(a, "R.NCERT"), std::int64_t{128519}, "=\"00128519\""},
        {"código", colunaDe(a, "R.CODFUN"), std::int64_t{101}, "=\"00000101\""},
        {"CPF", colunaDe(b, "R.CPF_CNPJ"), std::string("01234567890   "), "=\"01234567890\""},
        {"CNPJ com máscara", colunaDe(par, "R.CGCUSINA"), std::string("11222333000181"),
         "=\"11.222.333/0001-81\""},
        {"placa com aspas", colunaDe(a, "R.PLACA"), std::string("AB\"1   "),
         "\"=\"\"AB\"\"\"\"1\"\"\""},
        {"placa com ;", colunaDe(a, "R.PLACA"), std::string("AB;1"), "\"=\"\"AB;1\"\"\""},
        {"placa em branco", colunaDe(a, "R.PLACA"), std::string("       "), ""},
        // Numbers plain, a REAL rounded once at its format's decimals.
        {"linha", colunaDe(a, "R.LINHA"), std::int64_t{1234567}, "1234567"},
        {"menor linha", colunaDe(a, "R.LINHA"), menor, "-9223372036854775808"},
        {"peso", colunaDe(a, "R.PESOLIQ"), std::int64_t{1234567}, "1234567"},
        {"brix", colunaDe(a, "R.BRIX"), 18.245, "18,25"},
        {"pbu", colunaDe(a, "R.PBU"), 140.25, "140,3"},
        {"toneladas negativas", colunaDe(c, "R.TONFOR"), std::int64_t{-5}, "-0,005"},
        {"valor pago", colunaDe(d, "R.VALPGMES"), std::int64_t{123456}, "1234,56"},
        {"número do erro", colunaDe(err, "R.NUMERO"), std::int64_t{1234}, "1234"},
        // Dates as the list shows them.
        {"data longa", colunaDe(a, "R.DATAP1"), std::int64_t{store::dataDe(5, 3, 2021).dia},
         "5/3/2021"},
        {"data curta", colunaDe(c, "R.DATA"), std::int64_t{store::dataDe(5, 3, 2021).dia},
         "05/03/21"},
        {"sem data", colunaDe(a, "R.DATAP1"), std::int64_t{0}, ""},
        // Texts: UTF-8, quoted when they hold what CSV quotes, the formula of a text when a
        // spreadsheet would read a formula or a signed number.
        {"nome", colunaDe(b, "R.NOMEFOR"), std::string("JOS\xC9"), "JOSÉ"},
        {"nome sem B", colunaDe(a, "B.NOMEFOR"), std::monostate{}, ""},
        {"aspas e ;", colunaDe(b, "R.NOMEFOR"), std::string("SEBASTI\xC3O \"TI\xC3O\"; PEREIRA"),
         "\"SEBASTIÃO \"\"TIÃO\"\"; PEREIRA\""},
        {"=", colunaDe(b, "R.NOMEFOR"), std::string("=1+1"), "=\"=1+1\""},
        {"+", colunaDe(b, "R.NOMEFOR"), std::string("+55"), "=\"+55\""},
        {"-", colunaDe(b, "R.NOMEFOR"), std::string("-2"), "=\"-2\""},
        {"@", colunaDe(b, "R.NOMEFOR"), std::string("@SUM(A1)"), "=\"@SUM(A1)\""},
        {"tab", colunaDe(b, "R.NOMEFOR"), std::string("\tX"), "=\"\tX\""},
        {"CR", colunaDe(b, "R.NOMEFOR"), std::string("\rX"), "\"=\"\"\rX\"\"\""},
        {"brancos e =", colunaDe(b, "R.NOMEFOR"), std::string("  =1"), "=\"  =1\""},
        {"- no meio", colunaDe(b, "R.NOMEFOR"), std::string("1-2"), "1-2"},
        {"= com aspas", colunaDe(b, "R.NOMEFOR"), std::string("=\"A\""),
         "\"=\"\"=\"\"\"\"A\"\"\"\"\"\"\""},
        {"erro", colunaDe(err, "R.TIPODEERRO"), std::string("-CAMPO"), "=\"-CAMPO\""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descricao);
        EXPECT_EQ(run::campoCsv(caso.coluna, caso.valor), caso.campo);
    }
}

TEST(ExportaLista, PlantedNamesOfBAreTextsInBothFormats) {
    apoio::PastaTemporaria pasta;
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), apoio::fornecedoresComNomesPlantados()), 0);

    std::string erro;
    ASSERT_EQ(exporta(pasta.caminho(), "EXPB", FormatoExportacao::Csv, pasta / "b.csv", &erro), 0)
        << erro;
    // A CSV has one header row, so a group's title goes before the column's, joined by a hyphen.
    // The first three bytes are the UTF-8 mark, from which spreadsheets tell the encoding. Empty
    // fields keep their separators: each record has ten semicolons outside quotes for its eleven
    // columns.
    const std::string csv =
        "\xEF\xBB\xBFLINHA;Código;Nome do Fornecedor;Fundo Agricola;"
        "Dados do Fundo Agrícola - CPF / CNPJ;Dados do Fundo Agrícola - UF;"
        "Dados do Fundo Agrícola - Município;Tipo;AFC;Sindicato;Maior ATR do  Mês\r\n"
        "1;=\"00000101\";\"SEBASTIÃO \"\"TIÃO\"\"; PEREIRA\";=\"=1+1\";=\"01234567890\";;"
        "=\"@SUM(A1)\";;;;\r\n"
        "2;=\"00000202\";=\"-2\";=\" =1+1\";=\"11222333000181\";=\"SP\";=\"+55\";;;;\r\n"
        "3;=\"00000303\";=\"\t+1\";\"=\"\"\r=1+1\"\"\";;;;;;;\r\n";
    EXPECT_EQ(apoio::leArquivo(pasta / "b.csv"), csv);

    // The same bytes to a stream.
    std::ostringstream fluxo;
    reports::ColunasLista lista = reports::colunasVXDAT90B();
    ASSERT_EQ(run::exportaCsv(pasta.caminho(), lista.colunas, reports::definicaoDe(lista, 0), fluxo,
                              semProgresso, semCancelar, &erro),
              0)
        << erro;
    EXPECT_EQ(fluxo.str(), csv);

    const PlanilhaXlsx p = exportaELe(pasta.caminho(), "EXPB");
    // Row 2 is the first under the two header rows. A typed text cell needs no formula around it,
    // so the names appear here bare, with the tab, the CR and the leading blank kept.
    confereLinha(p, 2,
                 {numero(1, "0"), identificador("00000101"), texto("SEBASTIÃO \"TIÃO\"; PEREIRA"),
                  texto("=1+1"), identificador("01234567890"), vazia, texto("@SUM(A1)"), vazia,
                  vazia, vazia, vazia});
    confereLinha(p, 3,
                 {numero(2, "0"), identificador("00000202"), texto("-2"), texto(" =1+1"),
                  identificador("11222333000181"), identificador("SP"), texto("+55"), vazia, vazia,
                  vazia, vazia});
    confereLinha(p, 4,
                 {numero(3, "0"), identificador("00000303"), texto("\t+1"), texto("\r=1+1"), vazia,
                  vazia, vazia, vazia, vazia, vazia, vazia});
}

TEST(ExportaLista, CancelStopsAndLeavesNoFileAndAnOlderOneAsItWas) {
    apoio::PastaTemporaria pasta;
    // Enough loads for progress to be reported before the end; the test fails if the first report
    // comes only with the last row.
    std::vector<store::EXPA> cargas(10000);
    for (std::size_t i = 0; i < cargas.size(); ++i) {
        cargas[i].NCERT = static_cast<store::Long>(i + 1);
        cargas[i].LINHA = static_cast<store::Long>(i + 1);
    }
    ASSERT_EQ(apoio::gravaRegistros(pasta.caminho(), cargas), 0);
    // The list of A takes names from B, so B is there too, though empty.
    ASSERT_EQ(apoio::gravaRegistros<store::EXPB>(pasta.caminho(), {}), 0);
    const std::vector<std::string> antes = nomesEm(pasta.caminho());
    reports::ColunasLista lista = reports::colunasVXDAT90A();
    for (const FormatoExportacao formato : {FormatoExportacao::Csv, FormatoExportacao::Xlsx}) {
        for (const bool existia : {false, true}) {
            SCOPED_TRACE(std::string(formato == FormatoExportacao::Csv ? "csv" : "xlsx") +
                         (existia ? ", sobre um arquivo antigo" : ""));
            const fs::path destino = pasta / "a.exportado";
            if (existia) apoio::escreveArquivo(destino, "antigo");
            std::atomic<bool> cancelar{false};
            std::int64_t feitas = 0;
            std::string erro;
            const int rc = run::exportaLista(
                pasta.caminho(), lista.colunas, reports::definicaoDe(lista, 0), formato, destino,
                [&](std::int64_t n, std::int64_t total) {
                    EXPECT_EQ(total, 10000);
                    feitas = n;
                    // Set from inside the first report, so the export has to notice it while it
                    // runs and return Interrompido.
                    cancelar = true;
                },
                cancelar, &erro);
            EXPECT_EQ(rc, store::erro::Interrompido);
            EXPECT_GT(feitas, 0);
            EXPECT_LT(feitas, 10000);
            // The older file must survive untouched; it is then removed so that the folder can be
            // compared with antes, which has neither a finished nor a half-written export.
            if (existia) {
                EXPECT_EQ(apoio::leArquivo(destino), "antigo");
                fs::remove(destino);
            }
            EXPECT_EQ(nomesEm(pasta.caminho()), antes);
        }
    }
}

TEST(ExportaLista, UnwritableDestinationOrUnreadableFileLeavesNothing) {
    for (const FormatoExportacao formato : {FormatoExportacao::Csv, FormatoExportacao::Xlsx}) {
        SCOPED_TRACE(formato == FormatoExportacao::Csv ? "csv" : "xlsx");
        apoio::PastaTemporaria pasta;
        gravaFornecedores(pasta.caminho());
        const std::vector<std::string> antes = nomesEm(pasta.caminho());

        std::string erro;
        // The folder of the destination does not exist. The error must name it, and the export
        // must not create it.
        const fs::path semPasta = pasta / "nao-ha" / "b.exportado";
        EXPECT_EQ(exporta(pasta.caminho(), "EXPB", formato, semPasta, &erro),
                  store::erro::ErroDeEntradaSaida);
        EXPECT_EQ(erro, "Não foi possível criar o arquivo " + semPasta.string() + ": a pasta " +
                            (pasta / "nao-ha").string() + " não existe");
        EXPECT_FALSE(fs::exists(pasta / "nao-ha"));
        EXPECT_EQ(nomesEm(pasta.caminho()), antes);

        // A data file that is no database: the engine's code and text, and no file.
        for (const std::string& nome : antes)
            fs::remove(pasta / nome);
        // Stands under the name of the data file that the list reads, in a folder that exists, so
        // this time the failure comes from the data and not from the destination.
        apoio::escreveArquivo(pasta / "VXDAT90B.db", std::string(4096, 'x'));
        erro.clear();
        const int rc = exporta(pasta.caminho(), "EXPB", formato, pasta / "b.exportado", &erro);
        EXPECT_NE(rc, 0);
        // Has to differ from the code of a failed destination, so a caller can tell the two apart.
        EXPECT_NE(rc, store::erro::ErroDeEntradaSaida);
        EXPECT_FALSE(erro.empty());
        EXPECT_EQ(nomesEm(pasta.caminho()), std::vector<std::string>{"VXDAT90B.db"});
    }
}

}  // namespace
