/*
 * Checks the tools that lead from a failed import back to the text behind it. InspetorDeLinhas
 * indexes a file, finds a line by number and cuts it into the fields of a layout, giving for each
 * its text, its value and whether it was accepted. linhaDaCaixa takes layout and line number out
 * of a box's text, and linhaDaQuinzenaEmC finds the line of a code's TIPO 2 record after an import
 * of C. Their line numbers must agree with those of the import, so blank lines count.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "apoio/Apoio.h"
#include "import/ApoioImportacao.h"
#include "import/ImportaArquivos.h"
#include "import/InspecaoLinha.h"
#include "import/Layouts.h"
#include "store/Status.h"

namespace {

using apoio::linhaDe;
using import::CodificacaoDaLinha;
using import::FimDeLinha;
using import::LayoutArquivo;
using import::TXA;
using import::TXB;

// A load without faults: every field filled here is accepted and the line has the full 54
// characters.
std::string cargaValida() {
    return linhaDe<TXA>({{TXA::CODFUN, "101"},
                         {TXA::NCERT, "7"},
                         {TXA::PLACA, "ABC1234"},
                         {TXA::DATAP1, "01102021"},
                         {TXA::PESOLIQ, "25500"},
                         {TXA::BRIX, "21.53"},
                         {TXA::TEMP, "28"}});
}

// Loads in Latin-1: every kind of line end, short and faulty lines, a DOS mark after the last.
std::string arquivoA() {
    return cargaValida() + "\r\n" +                                                  // 1
           "101\n" +                                                                 // 2
           linhaDe<TXA>({{TXA::CODFUN, "101"}, {TXA::PESOLIQ, "25\t00"}}) +          // 3
           "\r\n" + linhaDe<TXA>({{TXA::BRIX, "1,5"}, {TXA::DATAP1, "31022021"}}) +  // 4
           "\r\n" + "\r\n" +                                                         // 5, empty
           "202";                                                                    // 6, no end
}

// Suppliers whose names carry accents, in UTF-8 or in Latin-1.
std::string arquivoB(bool utf8) {
    // The name has 13 characters but 14 bytes in UTF-8. It is put in place of 13 blanks of the
    // finished line, from index 8, so the columns behind it are right only when counted in
    // characters.
    const std::string jose = utf8 ? "JOS\xC3\x89 DA SILVA" : "JOS\xC9 DA SILVA";
    return linhaDe<TXB>({{TXB::CODFUN, "101"}, {TXB::NOMEFOR, "X"}, {TXB::UF, "SP"}}) + "\r\n" +
           linhaDe<TXB>({{TXB::CODFUN, "102"}, {TXB::UF, "SP"}}).replace(8, 13, jose) + "\r\n" +
           "\x1A";
}

struct Caso {
    const char* nome;
    const char* arquivo;  // "A", "B-utf8", "B-latin1"
    LayoutArquivo layout;
    std::size_t linha;
    FimDeLinha fim;
    std::size_t tamanho;
    CodificacaoDaLinha codificacao;
    const char* campo;
    const char* texto;
    const char* valor;
    bool aceito;
    bool todosAceitos;
};

// Blank fields are accepted and read as zero, as PESOLIQ shows in the short line; a field with
// unusable text is refused but still shows the value it turns into, 0 or an empty date. Texts keep
// their padding, so 101 comes back with five blanks. Both variants of B expect UTF-8 here,
// whatever the file holds.
const Caso casos[] = {
    {"linha completa", "A", LayoutArquivo::A, 1, FimDeLinha::CrLf, 54, CodificacaoDaLinha::Latin1,
     "DATAP1", "01102021", "01/10/2021", true, true},
    {"numero real", "A", LayoutArquivo::A, 1, FimDeLinha::CrLf, 54, CodificacaoDaLinha::Latin1,
     "BRIX", "21.53", "21.53", true, true},
    {"linha curta", "A", LayoutArquivo::A, 2, FimDeLinha::Lf, 3, CodificacaoDaLinha::Latin1,
     "CODFUN", "101     ", "101", true, true},
    {"campos alem da linha curta", "A", LayoutArquivo::A, 2, FimDeLinha::Lf, 3,
     CodificacaoDaLinha::Latin1, "PESOLIQ", "     ", "0", true, true},
    {"tabulacao no numero", "A", LayoutArquivo::A, 3, FimDeLinha::CrLf, 54,
     CodificacaoDaLinha::Latin1, "PESOLIQ", "25\t00", "0", false, false},
    {"virgula decimal", "A", LayoutArquivo::A, 4, FimDeLinha::CrLf, 54, CodificacaoDaLinha::Latin1,
     "BRIX", "1,5  ", "0", false, false},
    {"data fora do calendario", "A", LayoutArquivo::A, 4, FimDeLinha::CrLf, 54,
     CodificacaoDaLinha::Latin1, "DATAP1", "31022021", "", false, false},
    {"linha vazia", "A", LayoutArquivo::A, 5, FimDeLinha::CrLf, 0, CodificacaoDaLinha::Latin1,
     "PLACA", "       ", "       ", true, true},
    {"ultima linha sem fim", "A", LayoutArquivo::A, 6, FimDeLinha::Nenhum, 3,
     CodificacaoDaLinha::Latin1, "CODFUN", "202     ", "202", true, true},
    {"acento em UTF-8", "B-utf8", LayoutArquivo::B, 2, FimDeLinha::CrLf, 113,
     CodificacaoDaLinha::Utf8, "NOMEFOR", "JOS\xC3\x89 DA SILVA                 ",
     "JOS\xC3\x89 DA SILVA                 ", true, true},
    {"UTF-8 mantem as colunas seguintes", "B-utf8", LayoutArquivo::B, 2, FimDeLinha::CrLf, 113,
     CodificacaoDaLinha::Utf8, "UF", "SP", "SP", true, true},
    {"acento em Latin-1", "B-latin1", LayoutArquivo::B, 2, FimDeLinha::CrLf, 113,
     CodificacaoDaLinha::Latin1, "NOMEFOR", "JOS\xC3\x89 DA SILVA                 ",
     "JOS\xC3\x89 DA SILVA                 ", true, true},
};

TEST(InspecaoLinha, CutsEachLineAsTheImportDoes) {
    apoio::PastaTemporaria pasta;
    apoio::escreveArquivo(pasta / "A", arquivoA());
    apoio::escreveArquivo(pasta / "B-utf8", arquivoB(true));
    apoio::escreveArquivo(pasta / "B-latin1", arquivoB(false));
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        import::InspetorDeLinhas inspetor(pasta / caso.arquivo);
        import::LinhaInspecionada linha;
        ASSERT_EQ(inspetor.inspeciona(caso.layout, caso.linha, &linha), store::erro::Nenhum)
            << inspetor.status().texto;
        EXPECT_EQ(linha.numero, caso.linha);
        EXPECT_EQ(linha.fim, caso.fim);
        EXPECT_EQ(linha.tamanho, caso.tamanho);
        EXPECT_EQ(linha.tamanhoDoLayout, import::tamanhoDoLayout(caso.layout));
        EXPECT_EQ(linha.codificacao, caso.codificacao);
        // Only the file in UTF-8 is converted before cutting; a Latin-1 file is used as it is.
        EXPECT_EQ(linha.arquivoTranscodificado, std::string(caso.arquivo) == "B-utf8");
        EXPECT_EQ(linha.todosAceitos(), caso.todosAceitos);
        // Without this flag a misspelt field name would skip every check in the loop and the case
        // would pass.
        bool achou = false;
        for (const import::CampoInspecionado& c : linha.campos) {
            if (c.nome != caso.campo) continue;
            achou = true;
            EXPECT_EQ(c.texto, caso.texto);
            EXPECT_EQ(c.valor, caso.valor);
            EXPECT_EQ(c.aceito, caso.aceito);
            // The text is in UTF-8 and the width counts columns, so an accent makes the text
            // longer: 31 bytes for the 30 columns of NOMEFOR.
            EXPECT_EQ(c.texto.size() >= c.largura, true);
        }
        EXPECT_TRUE(achou);
    }
}

TEST(InspecaoLinha, KeepsTheRawBytesWithoutTheLineEnd) {
    apoio::PastaTemporaria pasta;
    apoio::escreveArquivo(pasta / "B", arquivoB(true));
    import::InspetorDeLinhas inspetor(pasta / "B");
    import::LinhaInspecionada linha;
    ASSERT_EQ(inspetor.inspeciona(LayoutArquivo::B, 2, &linha), store::erro::Nenhum);
    EXPECT_EQ(linha.bytes.size(), TXB::tamanho + 1);  // É takes two bytes
    // Six bytes here and five characters in the columns below are the same stretch of the name, up
    // to the blank after it.
    EXPECT_EQ(linha.bytes.substr(8, 6), "JOS\xC3\x89 ");
    // The columns are the transcoded characters the fields were cut from.
    EXPECT_EQ(linha.colunas().size(), TXB::tamanho);
    EXPECT_EQ(linha.colunas().substr(8, 5), "JOS\xC9 ");
    ASSERT_EQ(linha.campos.size(), TXB::campos.size());
    // Columns are counted from 1, so the field at index 8 of the line is reported at column 9.
    EXPECT_EQ(linha.campos[0].coluna, 1u);
    EXPECT_EQ(linha.campos[1].coluna, 9u);
    EXPECT_EQ(linha.campos[1].largura, 30u);
}

TEST(InspecaoLinha, ReportsLinesAndFilesThatCannotBeRead) {
    apoio::PastaTemporaria pasta;
    apoio::escreveArquivo(pasta / "A", arquivoA());
    apoio::escreveArquivo(pasta / "B", arquivoB(false));  // the DOS mark is no line
    struct Falha {
        const char* arquivo;
        std::size_t linha;
        int codigo;
    } falhas[] = {
        {"A", 7, store::erro::FimDosRegistros},
        {"A", 0, store::erro::FimDosRegistros},
        {"B", 3, store::erro::FimDosRegistros},
        {"nao-existe", 1, store::erro::ArquivoNaoEncontrado},
    };
    // A has six lines and B two, so 7 and 3 lie just past the end, and 0 is refused because
    // numbering starts at 1. B is asked with layout A too, which makes no difference for a line
    // that does not exist. The returned code and the one in status() must agree.
    for (const Falha& f : falhas) {
        SCOPED_TRACE(std::string(f.arquivo) + ":" + std::to_string(f.linha));
        import::InspetorDeLinhas inspetor(pasta / f.arquivo);
        import::LinhaInspecionada linha;
        EXPECT_EQ(inspetor.inspeciona(LayoutArquivo::A, f.linha, &linha), f.codigo);
        EXPECT_EQ(inspetor.status().codigo, f.codigo);
    }
}

TEST(InspecaoLinha, IndexesTheFileAgainOnlyWhenItChanges) {
    apoio::PastaTemporaria pasta;
    apoio::escreveArquivo(pasta / "A", arquivoA());
    import::InspetorDeLinhas inspetor(pasta / "A");
    import::LinhaInspecionada linha;
    ASSERT_EQ(inspetor.inspeciona(LayoutArquivo::A, 6, &linha), store::erro::Nenhum);
    ASSERT_EQ(inspetor.inspeciona(LayoutArquivo::A, 1, &linha), store::erro::Nenhum);
    EXPECT_EQ(inspetor.indexacoes(), 1);
    EXPECT_EQ(inspetor.linhas(), 6u);

    apoio::escreveArquivo(pasta / "A", cargaValida() + "\n" + "303\n");
    ASSERT_EQ(inspetor.inspeciona(LayoutArquivo::A, 2, &linha), store::erro::Nenhum);
    EXPECT_EQ(inspetor.indexacoes(), 2);
    EXPECT_EQ(inspetor.linhas(), 2u);
    EXPECT_EQ(linha.campos[0].valor, "303");
    EXPECT_EQ(inspetor.inspeciona(LayoutArquivo::A, 3, &linha), store::erro::FimDosRegistros);
}

TEST(InspecaoLinha, IndexesAFileReadInManyBlocks) {
    // More than a megabyte of loads, each line numbered in its NCERT, with its lines lengthening
    // halfway, so that lines cross the ends of the blocks read and the first block's lines do
    // not foretell the rest.
    constexpr std::size_t cargas = 30000;
    std::string conteudo;
    // With 54 characters and CRLF, the first 15000 lines take 56 bytes each and the rest 116,
    // about 2.58 million bytes in all. A line count estimated from the first block would therefore
    // be far too high.
    for (std::size_t i = 1; i <= cargas; ++i)
        conteudo += linhaDe<TXA>({{TXA::NCERT, std::to_string(i)}}) +
                    (i > cargas / 2 ? std::string(60, ' ') : "") + "\r\n";
    apoio::PastaTemporaria pasta;
    apoio::escreveArquivo(pasta / "A", conteudo);
    import::InspetorDeLinhas inspetor(pasta / "A");
    import::LinhaInspecionada linha;
    for (std::size_t i = 1; i <= cargas; ++i) {
        // Assertions stop at the first wrong line; one slip in the index would otherwise be
        // reported for thousands of lines after it.
        ASSERT_EQ(inspetor.inspeciona(LayoutArquivo::A, i, &linha), store::erro::Nenhum) << i;
        ASSERT_EQ(linha.campos[1].valor, std::to_string(i));
        ASSERT_EQ(linha.fim, FimDeLinha::CrLf) << i;
        ASSERT_EQ(linha.tamanho, i > cargas / 2 ? TXA::tamanho + 60 : TXA::tamanho) << i;
    }
    EXPECT_EQ(inspetor.linhas(), cargas);
    EXPECT_EQ(inspetor.indexacoes(), 1);
}

TEST(InspecaoLinha, FindsTheLineThatAFailedImportsBoxNames) {
    struct Caixa {
        const char* texto;
        std::optional<LayoutArquivo> layout;
        std::size_t numero;
    } caixas[] = {
        {"ARQUIVO: A.TXT |LINHA:    12|CERTIFICADO:    4.567|FUNDO: 00001234", LayoutArquivo::A,
         12},
        {"ARQUIVO: A.TXT |LINHA:1.234.567|CERTIFICADO:        0|FUNDO: 00000006", LayoutArquivo::A,
         1234567},
        {"Adicionando CADASTRO B LINHA:00003 |CODIGO:    1234 |NOME:X|Erro: 40", LayoutArquivo::B,
         3},
        {"Adicionando (C) MEDIAS QUINZENAIS LINHA:00017 |CODIGO:00000101 |DATA:01102021",
         LayoutArquivo::C, 17},
        // Boxes that name no line, or a line that cannot be.
        {"Existe Numero de Certificado de PesagemDuplicado!", std::nullopt, 0},
        {"Abrindo:VXDATTXB|Erro: arquivo", std::nullopt, 0},
        {"ARQUIVO: A.TXT |LINHA:      |CERTIFICADO:", std::nullopt, 0},
        {"Adicionando CADASTRO B LINHA:00000 |CODIGO:", std::nullopt, 0},
        {"Erro grave|ARQUIVO: A.TXT |LINHA:    12|", std::nullopt, 0},
    };
    for (const Caixa& c : caixas) {
        SCOPED_TRACE(c.texto);
        const auto citada = import::linhaDaCaixa(c.texto);
        ASSERT_EQ(citada.has_value(), c.layout.has_value());
        if (!citada) continue;
        EXPECT_EQ(citada->layout, *c.layout);
        EXPECT_EQ(citada->numero, c.numero);
    }
}

class LinhaDaQuinzenaEmCTest : public apoio::ImportacaoTest {};

TEST_F(LinhaDaQuinzenaEmCTest, IsTheLineOfTheCodesFortnightRecordAsImported) {
    using import::TXC;
    auto media = [](std::string_view codfun, std::string_view tipo) {
        return linhaDe<TXC>({{TXC::CODFUN, codfun}, {TXC::TIPO, tipo}, {TXC::DATA, "01102021"}});
    };
    escreveC(apoio::arquivoDe({media("00000001", "1"),  // 1: a day of code 1
                               media("00000002", "2"),  // 2
                               "   ",                   // 3: no record
                               media("00000001", "2"),  // 4
                               media("00000001", "3")}));
    ASSERT_EQ(import::ImportaArquivoC(v), 0);
    EXPECT_EQ(import::linhaDaQuinzenaEmC(pasta.caminho(), 1), std::optional<std::size_t>(4));
    EXPECT_EQ(import::linhaDaQuinzenaEmC(pasta.caminho(), 2), std::optional<std::size_t>(2));
    // A code without a record and a folder that does not exist both give no line rather than an
    // error.
    EXPECT_EQ(import::linhaDaQuinzenaEmC(pasta.caminho(), 3), std::nullopt);
    EXPECT_EQ(import::linhaDaQuinzenaEmC(pasta / "nenhuma", 1), std::nullopt);
}

}  // namespace
