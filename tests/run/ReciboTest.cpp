// The receipt of an approved archive: written beside it by an approved run only, read back by
// `sha256sum -c` and by the archive's verification, and a failure to write it reported without
// undoing the approval.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio/QuinzenaAprovada.h"
#include "run/CompactaArquivos.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"
#include "run/QuinzenaNoNucleo.h"
#include "run/Recibo.h"
#include "run/VerificaCompactado.h"
#include "run/Versao.h"
#include "store/Codificacao.h"

namespace {

using apoio::contem;
using apoio::nomesEm;

namespace fs = std::filesystem;

// Each test starts from a fortnight of 40 loads and 4 funds held in memory by the base class.
// Nothing reaches the source folder until valida writes it.
class ReciboTest : public apoio::QuinzenaNoNucleo {
  protected:
    ReciboTest() : QuinzenaNoNucleo(40, 4, "USINA SÃO JOSÉ", "11222333000181") {}

    // These paths are built from destino, which belongs to the base class and so exists before
    // them. The name joins mill US, fortnight 1, month 10 and year 21.
    const fs::path zip = destino / "US11021.ZIP";
    const fs::path sha256 = destino / "US11021.ZIP.sha256";
    const fs::path recibo = destino / "US11021.recibo.txt";

    // The source files are written anew from memory on each call, so a test changes quinzena first
    // and then calls this. File C is removed after the writing, since writing would bring it back.
    run::Resultado valida(bool semC = false) {
        quinzena.escreve(origem.caminho());
        if (semC) fs::remove(origem / quinzena.nomeC());
        run::PreparaValidacao prepara(v, {1, 1, 2021});
        return validaDaOrigem(prepara);
    }

    // The error list's lines, in UTF-8.
    std::vector<std::string> listaDeErros() const {
        std::vector<std::string> linhas;
        // Records are read from the working folder's file, not from v. Trailing blanks of the
        // fixed-width field are cut and Latin-1 becomes UTF-8, so that the lines can be compared
        // with the receipt's text.
        for (const store::ERR& e : apoio::registrosDe<store::ERR>(trabalho.caminho()))
            linhas.push_back(store::latin1ParaUtf8(e.TIPODEERRO.semBrancosFinais()));
        return linhas;
    }

    // The first box of that caption from box number `desde` on.
    const contexto::Caixa* caixa(const std::string& titulo, std::size_t desde = 0) const {
        // The result points into the interface's own list, so it should be used before another run
        // adds boxes. It is null when no box has the caption. Giving the count taken before a run
        // as `desde` leaves out the boxes of earlier runs.
        for (std::size_t i = desde; i < ui.caixas().size(); ++i)
            if (ui.caixas()[i].titulo == titulo) return &ui.caixas()[i];
        return nullptr;
    }
};

TEST_F(ReciboTest, ApprovedRunLeavesADigestFileForSha256sumAndAReceiptOfTheRun) {
    ASSERT_EQ(valida(), run::Resultado::Aprovado);
    EXPECT_EQ(
        nomesEm(destino.caminho()),
        (std::vector<std::string>{"US11021.ZIP", "US11021.ZIP.sha256", "US11021.recibo.txt"}));
    // A file first written under a private temporary name can keep permissions for its owner
    // alone. Both files must be readable by other users too, who are the ones to check the
    // archive.
    for (const fs::path& p : {sha256, recibo})
        EXPECT_NE(fs::status(p).permissions() & fs::perms::others_read, fs::perms::none) << p;

    // The digest file names the archive without a folder, so the command has to run from inside
    // the destination. --strict makes a badly formed line count as a failure instead of a warning.
    const std::string comando = "cd '" + destino.caminho().string() +
                                "' && sha256sum -c --strict --quiet US11021.ZIP.sha256";
    EXPECT_EQ(std::system(comando.c_str()), 0);
    const std::string linha = apoio::leArquivo(sha256);
    EXPECT_EQ(linha, store::sha256DoArquivo(zip)->sha256 + "  US11021.ZIP\n");

    const std::string texto = apoio::leArquivo(recibo);
    // The line breaks around each text make it match a whole line, so that a longer value or a
    // label in the middle of a line does not pass.
    for (const std::string& esperado :
         {std::string("\nCódigo da usina: US\n"), std::string("\nNome da usina: USINA SÃO JOSÉ\n"),
          std::string("\nCNPJ: 11222333000181\n"),
          std::string("\nPeríodo: 1ª quinzena, de 01/10/2021 a 15/10/2021\n"),
          "\nVersão do programa: " + std::string(run::versaoDoPrograma()) + "\n"})
        EXPECT_TRUE(contem(texto, esperado)) << esperado << "\n" << texto;
    EXPECT_NE(std::string(run::versaoDoPrograma()), "");
    EXPECT_TRUE(contem(texto, "\nData e hora da validação: ")) << texto;
    // The summary is the error list's, line for line, after its header.
    const std::vector<std::string> erros = listaDeErros();
    // One header and five summary lines. The loop below starts at 1 to leave the header out, and
    // the two blanks put before each line are part of the receipt's format.
    ASSERT_EQ(erros.size(), 6u);
    std::string resumo;
    for (std::size_t i = 1; i < erros.size(); ++i)
        resumo += "  " + erros[i] + "\n";
    EXPECT_TRUE(contem(texto, "Resumo da validação:\n" + resumo)) << texto;
    // The 40 is the number of loads the fixture was built with, which ties the summary to this
    // run's data.
    EXPECT_TRUE(contem(resumo, "CARGA FORNECIDA..........        40\n")) << resumo;

    const auto arquivos = run::leArquivosDoRecibo(texto);
    ASSERT_TRUE(arquivos);
    ASSERT_EQ(arquivos->arquivos.size(), 3u);
    for (const run::ArquivoDoRecibo& a : arquivos->arquivos) {
        SCOPED_TRACE(a.nome);
        // Digests are recomputed from the source folder rather than from the working copies, so
        // the receipt is shown to describe the files the user supplied. There are three because
        // the fixture turns file D off.
        const auto fonte = store::sha256DoArquivo(origem / a.nome);
        ASSERT_TRUE(fonte);
        EXPECT_EQ(a.hash.tamanho, fonte->tamanho);
        EXPECT_EQ(a.hash.sha256, fonte->sha256);
    }
    EXPECT_EQ(arquivos->arquivos[0].nome, "US11021A.TXT");
    EXPECT_EQ(arquivos->compactado.nome, "US11021.ZIP");
    EXPECT_EQ(arquivos->compactado.hash.tamanho, fs::file_size(zip));
    EXPECT_EQ(run::VerificaCompactado(zip).resultado, run::ResultadoVerificacao::Valido);
    EXPECT_EQ(caixa("RECIBO NÃO GRAVADO"), nullptr);
}

TEST_F(ReciboTest, NoReceiptWithoutApproval) {
    // A blank state of the first supplier is a finding; a missing file C refuses the run.
    std::string semUF = quinzena.b;
    // Column numbers start at 1 and string positions at 0, hence the subtraction. The same number
    // of blanks is put in, so the fixed-width fields after it keep their columns.
    semUF.replace(import::TXB::UF.coluna - 1, import::TXB::UF.largura,
                  std::string(import::TXB::UF.largura, ' '));
    struct Caso {
        const char* nome;
        std::string b;
        bool semC;
        run::Resultado resultado;
    };
    const Caso casos[] = {
        {"com diferenças", semUF, false, run::Resultado::ComErros},
        {"recusada", quinzena.b, true, run::Resultado::Recusado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Set in both cases: the second one needs the good file B back, or its refusal could not
        // be put down to the missing C alone.
        quinzena.b = c.b;
        EXPECT_EQ(valida(c.semC), c.resultado);
        // Not just the receipt is absent: neither case leaves an archive in the destination.
        EXPECT_TRUE(nomesEm(destino.caminho()).empty());
    }
}

TEST_F(ReciboTest, ReceiptThatCannotBeWrittenIsReportedAndTheRunStaysApproved) {
    // A folder in the way of one file: the rename over it fails, even for root.
    for (const fs::path& bloqueado : {recibo, sha256}) {
        SCOPED_TRACE(bloqueado.filename().string());
        // Clears what the previous pass produced, because create_directory needs the name to be
        // free. Removing a path that does not exist is not an error, so the first pass goes
        // through as well.
        for (const fs::path& p : {zip, recibo, sha256})
            fs::remove(p);
        fs::create_directory(bloqueado);
        // Both passes show a box with the same caption. Searching from this count on finds the one
        // of this pass.
        const std::size_t antes = ui.caixas().size();
        EXPECT_EQ(valida(), run::Resultado::Aprovado);
        const contexto::Caixa* falha = caixa("RECIBO NÃO GRAVADO", antes);
        ASSERT_NE(falha, nullptr);
        EXPECT_EQ(falha->texto,
                  "O arquivo compactado foi gerado, mas não foi possível gravar:|" +
                      bloqueado.string() +
                      "|A validação continua aprovada; valide de novo para ter o recibo.");
        EXPECT_EQ(falha->icone, contexto::Icone::Exclamacao);
        EXPECT_EQ(ui.caixas().back().titulo, "VALIDAÇÃO APROVADA");
        EXPECT_TRUE(fs::is_directory(bloqueado));
        // The two files fail independently: with the receipt blocked the digest file is still
        // written, and the other way round.
        EXPECT_TRUE(fs::is_regular_file(bloqueado == recibo ? sha256 : recibo));
        // No temporary file is left behind.
        EXPECT_EQ(nomesEm(destino.caminho()).size(), 3u);
        // fs::remove takes away a folder only if it is empty, so this also depends on the run
        // having put nothing inside.
        fs::remove(bloqueado);
    }
}

TEST_F(ReciboTest, AReceiptThatCannotBeMadeTakesTheEarlierOneAway) {
    // Packed without a run: there is no error list to take the summary from.
    v.NomeArquivoA = quinzena.nomeA();
    v.NomeArquivoB = quinzena.nomeB();
    v.NomeArquivoC = quinzena.nomeC();
    v.NomeArquivoZIP = "US11021.ZIP";
    // Written straight into the working folder, where a run would have copied them, because
    // packing reads from there and no run precedes it here.
    quinzena.escreve(trabalho.caminho());
    apoio::tomaTextos(v, run::nomesIncluidos(v));
    ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 0);
    apoio::escreveArquivo(recibo, "recibo de outro arquivo");
    apoio::escreveArquivo(sha256, "sha256 de outro arquivo");
    // Without an error list the receipt cannot be made. The two older files are removed rather
    // than kept, since beside the new archive they would vouch for different contents.
    EXPECT_EQ(run::GravaRecibo(v, destino.caminho().string()), 1);
    EXPECT_EQ(nomesEm(destino.caminho()), (std::vector<std::string>{"US11021.ZIP"}));
    ASSERT_EQ(ui.caixas().size(), 1u);
    EXPECT_TRUE(contem(ui.caixas()[0].texto, "|" + sha256.string() + "|" + recibo.string() + "|"));
}

TEST(TextoDoRecibo, FilesReadBackWholeWithBlanksInTheirNames) {
    run::Recibo r;
    r.codigoUsina = "1";
    r.qz = 2;
    r.inicio = store::dataDe(16, 2, 2024);
    r.fim = store::dataDe(29, 2, 2024);
    r.resumo = {"ARQUIVO X 1 " + std::string(64, 'a'), "TON FORNECIDA............ 1,000"};
    const std::string h1(64, '1'), h2(64, 'f');
    // One name begins with a blank and the other has one inside, as a one-digit code gives when
    // padded to two places on either side. The sizes cover an empty file and, for the archive
    // below, a number beyond 32 bits.
    r.arquivos.arquivos = {{" 120224A.TXT", {12, h1}}, {"1 20224B.TXT", {0, h2}}};
    r.arquivos.compactado = {"1 20224.ZIP", {123456789012, h1}};
    r.momento = 1709218800;  // 29/02/2024 15:00:00 UTC
    const char* const fuso = std::getenv("TZ");
    // The value is copied before setenv is called, because the pointer returned by getenv may no
    // longer be good after the environment changes.
    const std::string fusoAntes = fuso ? fuso : "";
    // The receipt prints local time, so the zone is fixed while the text is made. It is put back
    // afterwards for the other tests of the process; a variable that was not set is unset again,
    // since an empty TZ is not the same as none.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string texto = run::textoDoRecibo(r);
    if (fuso)
        setenv("TZ", fusoAntes.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_TRUE(contem(texto, "\nData e hora da validação: 29/02/2024 15:00:00\n")) << texto;
    EXPECT_TRUE(contem(texto, "\nPeríodo: 2ª quinzena, de 16/02/2024 a 29/02/2024\n")) << texto;
    EXPECT_TRUE(contem(texto, "\nARQUIVO  120224A.TXT 12 " + h1 + "\n")) << texto;
    EXPECT_TRUE(contem(texto, "\nCOMPACTADO 1 20224.ZIP 123456789012 " + h1 + "\n")) << texto;

    // A summary line never reads as a file, and CR LF line ends (an editor's) read the same.
    for (const std::string& t : {texto, [&] {
                                     std::string crlf;
                                     for (char c : texto)
                                         crlf +=
                                             c == '\n' ? std::string("\r\n") : std::string(1, c);
                                     return crlf;
                                 }()}) {
        const auto lido = run::leArquivosDoRecibo(t);
        ASSERT_TRUE(lido);
        // The first summary line was given the exact shape of a file line, with a name, a size and
        // 64 hexadecimal digits. Finding two files and not three shows that it was passed over.
        ASSERT_EQ(lido->arquivos.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(lido->arquivos[i].nome, r.arquivos.arquivos[i].nome);
            EXPECT_EQ(lido->arquivos[i].hash.tamanho, r.arquivos.arquivos[i].hash.tamanho);
            EXPECT_EQ(lido->arquivos[i].hash.sha256, r.arquivos.arquivos[i].hash.sha256);
        }
        EXPECT_EQ(lido->compactado.nome, "1 20224.ZIP");
        EXPECT_EQ(lido->compactado.hash.tamanho, 123456789012u);
    }
}

TEST(TextoDoRecibo, MalformedReceiptsAreNotRead) {
    const std::string h(64, 'a');
    const std::string zip = "COMPACTADO P.ZIP 10 " + h + "\n";
    const std::string a = "ARQUIVO PA.TXT 5 " + h + "\n";
    EXPECT_TRUE(run::leArquivosDoRecibo(a + zip));
    // Upper-case digits are accepted and read back in lower case, so later comparisons can be
    // plain string equality.
    EXPECT_EQ(run::leArquivosDoRecibo("ARQUIVO PA.TXT 5 " + std::string(64, 'A') + "\n" + zip)
                  ->arquivos[0]
                  .hash.sha256,
              h);
    // In order: nothing at all, no archive, no files, two archives, a repeated file, a digest of
    // 63 digits, one of 64 with a letter outside hexadecimal, a negative size, a size with a
    // letter, an empty size, no name, an empty name, and a size of 23 digits that does not fit in
    // 64 bits.
    const std::string casos[] = {
        "",
        a,
        zip,
        a + zip + zip,
        a + a + zip,
        "ARQUIVO PA.TXT 5 " + h.substr(1) + "\n" + zip,
        "ARQUIVO PA.TXT 5 " + h.substr(1) + "g\n" + zip,
        "ARQUIVO PA.TXT -5 " + h + "\n" + zip,
        "ARQUIVO PA.TXT 5a " + h + "\n" + zip,
        "ARQUIVO PA.TXT  " + h + "\n" + zip,
        "ARQUIVO 5 " + h + "\n" + zip,
        "ARQUIVO  5 " + h + "\n" + zip,
        a + "COMPACTADO P.ZIP 99999999999999999999999 " + h + "\n",
    };
    for (const std::string& c : casos) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(run::leArquivosDoRecibo(c));
    }
}

TEST(TextoDoRecibo, DigestLineAsSha256sumWritesIt) {
    const std::string h(64, 'c');
    EXPECT_EQ(run::linhaSha256({"P.ZIP", {1, h}}), h + "  P.ZIP\n");
    EXPECT_EQ(run::leLinhaSha256(h + "  P.ZIP\n"), h);
    // The asterisk is sha256sum's mark for binary mode and takes the place of the second blank.
    // The next case shows that upper case and a missing line end are accepted too.
    EXPECT_EQ(run::leLinhaSha256(h + " *P.ZIP\n"), h);
    EXPECT_EQ(run::leLinhaSha256(std::string(64, 'C') + "  P.ZIP"), h);
    // The third case has 63 digits and three blanks, so its name starts in the same column as in a
    // good line. The digits themselves have to be checked, not just where the name begins.
    for (const std::string& errado : {h + " P.ZIP\n", h + "  ", h.substr(1) + "   P.ZIP\n",
                                      std::string(64, 'x') + "  P.ZIP\n", std::string()}) {
        SCOPED_TRACE(errado);
        EXPECT_FALSE(run::leLinhaSha256(errado));
    }
}

TEST(CaminhosDoRecibo, BesideTheArchive) {
    // The receipt takes the place of the archive's extension, while the digest file adds its own
    // after the full name.
    EXPECT_EQ(run::caminhoDoRecibo("/d/US11021.ZIP"), fs::path("/d/US11021.recibo.txt"));
    EXPECT_EQ(run::caminhoDoSha256("/d/US11021.ZIP"), fs::path("/d/US11021.ZIP.sha256"));
}

}  // namespace
