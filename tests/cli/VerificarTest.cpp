// validador-cli verificar: the archive of an approved run checked against its receipt, as it was
// made and after it was changed behind the program's back; hostile archives, ended in bounded
// memory; and the approval that keeps when the receipt cannot be written.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "apoio/ZipManual.h"
#include "cli/ApoioCli.h"
#include "run/Recibo.h"
#include "run/VerificaCompactado.h"

namespace {

using apoio::contem;
using apoio::descreve;

namespace fs = std::filesystem;
using apoio::Execucao;

// Changes an archive in place through libzip, as another program would.
void alteraZip(const fs::path& arquivo, const std::function<void(zip_t*)>& mudanca) {
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), 0, &erro);
    ASSERT_NE(z, nullptr);
    mudanca(z);
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}

void adiciona(zip_t* z, const char* nome, const char* dados) {
    zip_source_t* s = zip_source_buffer(z, dados, std::char_traits<char>::length(dados), 0);
    ASSERT_GE(zip_file_add(z, nome, s, ZIP_FL_OVERWRITE), 0) << nome;
}

class VerificarTest : public apoio::QuinzenaNaLinhaDeComando {
  protected:
    const fs::path zip = arquivoZip();

    Execucao valida() const { return cli(validar(destino)); }
    Execucao verifica() const { return cli({"verificar", zip.string()}); }
};

TEST_F(VerificarTest, TheArchiveAsApprovedIsValid) {
    const Execucao validacao = valida();
    ASSERT_EQ(validacao.status, 0) << descreve(validacao);
    const Execucao e = verifica();
    EXPECT_EQ(e.status, 0) << descreve(e);
    EXPECT_EQ(e.saida, "ARQUIVO COMPACTADO VÁLIDO\nArquivo compactado: " + zip.string() +
                           "\nRecibo: " + (destino / "US11021.recibo.txt").string() +
                           "\n\n"
                           "US11021A.TXT        confere\n"
                           "US11021B.TXT        confere\n"
                           "US11021C.TXT        confere\n"
                           "US11021.ZIP         confere\n"
                           "US11021.ZIP.sha256  confere\n");
    // A path relative to the folder the program runs in.
    const Execucao relativo = apoio::executa(apoio::cli({"verificar", "US11021.ZIP"}), destino);
    EXPECT_EQ(relativo.status, 0) << descreve(relativo);
}

TEST_F(VerificarTest, AChangedArchiveSaysWhichMemberDiffers) {
    struct Caso {
        const char* nome;
        std::function<void(zip_t*)> mudanca;
        std::vector<std::string> linhas;
    };
    const Caso casos[] = {
        {"membro alterado",
         [](zip_t* z) { adiciona(z, "US11021B.TXT", "outro cadastro\r\n"); },
         {"US11021B.TXT        difere: tem 16 bytes, o recibo diz "}},
        {"membro removido",
         [](zip_t* z) {
             zip_delete(z, static_cast<zip_uint64_t>(zip_name_locate(z, "US11021C.TXT", 0)));
         },
         {"US11021C.TXT        ausente: consta do recibo e falta no arquivo compactado"}},
        {"membros estranhos",
         [](zip_t* z) {
             adiciona(z, "../x", "fora");
             adiciona(z, "a/b", "dentro de uma pasta");
         },
         {"../x                estranho: nome com pasta ou caminho",
          "a/b                 estranho: nome com pasta ou caminho"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Execucao validacao = valida();
        ASSERT_EQ(validacao.status, 0) << descreve(validacao);
        alteraZip(zip, c.mudanca);
        const Execucao e = verifica();
        EXPECT_EQ(e.status, 1) << descreve(e);
        EXPECT_EQ(e.saida.rfind("ARQUIVO COMPACTADO DIFERE DO RECIBO\n", 0), 0u) << e.saida;
        for (const std::string& linha : c.linhas)
            EXPECT_TRUE(contem(e.saida, "\n" + linha)) << linha << "\n" << e.saida;
        EXPECT_TRUE(contem(e.saida, "\nUS11021A.TXT        confere\n")) << e.saida;
        EXPECT_TRUE(contem(e.saida, "\nUS11021.ZIP         difere: ")) << e.saida;
    }
}

TEST_F(VerificarTest, WhatCannotBeReadExitsWith2) {
    const Execucao validacao = valida();
    ASSERT_EQ(validacao.status, 0) << descreve(validacao);
    const std::string bytes = apoio::leArquivo(zip);
    apoio::escreveArquivo(zip, bytes.substr(0, bytes.size() - 10));
    Execucao e = verifica();
    EXPECT_EQ(e.status, 2) << descreve(e);
    EXPECT_EQ(e.saida, "");
    EXPECT_EQ(
        e.erros.rfind("ARQUIVO COMPACTADO ILEGÍVEL\nArquivo compactado truncado ou danificado", 0),
        0u)
        << e.erros;

    apoio::escreveArquivo(zip, bytes);
    EXPECT_EQ(verifica().status, 0);
    fs::remove(destino / "US11021.recibo.txt");
    e = verifica();
    EXPECT_EQ(e.status, 2) << descreve(e);
    EXPECT_TRUE(contem(e.erros, "Recibo não encontrado: ")) << e.erros;

    EXPECT_EQ(cli({"verificar", (destino / "nada.ZIP").string()}).status, 2);
    EXPECT_EQ(cli({"verificar"}).status, 3);
    EXPECT_EQ(cli({"verificar", "a.ZIP", "b.ZIP"}).status, 3);
    EXPECT_EQ(cli({"verificar", "--help"}).status, 0);
}

// Under AddressSanitizer a process's peak holds its shadow memory and the freed memory it keeps
// in quarantine, and a child forked from this test starts with all of the test's: there the
// figure tells nothing of the program, and only the statuses are checked.
#ifdef __SANITIZE_ADDRESS__
constexpr bool picoDaMemoriaConta = false;
#else
constexpr bool picoDaMemoriaConta = true;
#endif

// The largest peak of resident memory among the child processes waited for so far, in MB.
long picoDosFilhosMb() {
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    return uso.ru_maxrss / 1024;
}

// Archives that no approved run makes, each beside a receipt and a digest file that name it: the
// receipt's members as given, the archive's size and digest true. The huge ones are sparse
// files, or gigabytes deflated into a few megabytes. Each ends with its status and reason in a
// few tens of MB, what validador-cli takes for any small archive (about 20 MB) and a margin.
TEST(VerificarHostilTest, EachHostileArchiveEndsWithItsStatusInBoundedMemory) {
    namespace fs = std::filesystem;
    constexpr long maiorPicoMb = 48;
    constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
    const std::string bytesDeA(16'800, 'A');
    const run::ArquivoDoRecibo a{"US11021A.TXT", {bytesDeA.size(), store::sha256Hex(bytesDeA)}};
    struct Caso {
        const char* nome;
        std::function<void(const fs::path& zip)> grava;
        std::vector<run::ArquivoDoRecibo> recibo;
        int status;
        std::string linha;  // of the output, or of the errors when the status is 2
    };
    auto esparso = [](std::uint64_t tamanho) {
        return [tamanho](const fs::path& zip) { fs::resize_file(zip, tamanho); };
    };
    // The archive of the one member `membro` makes, made when its case runs.
    auto soCom = [](std::function<apoio::MembroManual()> membro) {
        return [membro](const fs::path& zip) { apoio::gravaZipManual(zip, {membro()}); };
    };
    const Caso casos[] = {
        {"100 GB",
         esparso(100'000'000'000),
         {a},
         2,
         "Arquivo compactado grande demais para ser de um período (100000000000 bytes): "},
        {"um byte acima do limite",
         esparso(run::maiorCompactadoLido + 1),
         {a},
         2,
         "Arquivo compactado grande demais para ser de um período (4294967297 bytes): "},
        {"1 GiB guardado",
         soCom([&] { return apoio::zerosGuardados(a.nome, GiB); }),
         {{a.nome, {GiB, apoio::sha256DeZeros(GiB)}}},
         0,
         "ARQUIVO COMPACTADO VÁLIDO\n"},
        {"bomba de 2 GiB",
         soCom([&] { return apoio::zerosDeflados(a.nome, 2 * GiB, 2 * GiB); }),
         {a},
         1,
         "US11021A.TXT        difere: tem 2147483648 bytes, o recibo diz 16800\n"},
        {"bomba de 2 GiB que declara os 16.800 bytes do recibo",
         soCom([&] { return apoio::zerosDeflados(a.nome, 2 * GiB, 16'800); }),
         {a},
         1,
         "US11021A.TXT        corrompido: passa dos 16800 bytes declarados\n"},
        {"bomba de 4 GiB",
         soCom([&] { return apoio::zerosDeflados(a.nome, 4 * GiB, 4 * GiB); }),
         {a},
         1,
         "US11021A.TXT        difere: tem 4294967296 bytes, o recibo diz 16800\n"},
        {"ligação simbólica com os bytes do recibo",
         soCom([&] { return apoio::comModo(apoio::guardado(a.nome, bytesDeA), 0120777); }),
         {a},
         1,
         "US11021A.TXT        estranho: ligação simbólica: não é arquivo do período\n"},
        {"500.000 membros",
         [](const fs::path& zip) {
             std::vector<apoio::MembroManual> membros;
             char nome[16];
             for (int i = 0; i < 500'000; ++i) {
                 std::snprintf(nome, sizeof nome, "%07d", i);
                 membros.push_back(apoio::guardado(nome, ""));
             }
             apoio::gravaZipManual(zip, membros);
         },
         {a},
         2,
         "Arquivo compactado com diretório grande demais para ser de um período (500000 "
         "arquivos, "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::PastaTemporaria pasta;
        const fs::path zip = pasta / "US11021.ZIP";
        apoio::escreveArquivo(zip, "");
        c.grava(zip);
        run::Recibo r;
        r.arquivos.arquivos = c.recibo;
        // An archive above the limit is never read: no digest of it is taken here either.
        r.arquivos.compactado = {zip.filename().string(),
                                 {fs::file_size(zip), std::string(64, '0')}};
        if (fs::file_size(zip) <= run::maiorCompactadoLido)
            r.arquivos.compactado.hash = *store::sha256DoArquivo(zip);
        apoio::escreveArquivo(run::caminhoDoRecibo(zip), run::textoDoRecibo(r));
        apoio::escreveArquivo(run::caminhoDoSha256(zip), run::linhaSha256(r.arquivos.compactado));

        // A child's peak counts the pages it shares with this process before it starts the
        // program: what writing the archive left in this process's heap goes back first.
        malloc_trim(0);
        const long antes = picoDosFilhosMb();
        const Execucao e = apoio::executa(apoio::cli({"verificar", zip.string()}), pasta.caminho());
        EXPECT_EQ(e.status, c.status) << descreve(e);
        EXPECT_TRUE(contem(c.status == 2 ? e.erros : e.saida, c.linha)) << descreve(e);
        // The children's figure is the largest peak of any of them: when it grew, it is this
        // run's.
        const long pico = picoDosFilhosMb();
        if (picoDaMemoriaConta && pico > antes) {
            EXPECT_LE(pico, maiorPicoMb);
        }
    }
}

TEST_F(VerificarTest, AReceiptInTheWayIsReportedAndTheRunStaysApproved) {
    fs::create_directory(destino / "US11021.recibo.txt");
    const Execucao e = valida();
    EXPECT_EQ(e.status, 0) << descreve(e);
    EXPECT_EQ(e.saida.rfind("VALIDAÇÃO APROVADA\n", 0), 0u) << e.saida;
    EXPECT_TRUE(contem(e.erros, "RECIBO NÃO GRAVADO")) << e.erros;
    EXPECT_TRUE(fs::is_regular_file(zip));
    EXPECT_TRUE(fs::is_regular_file(destino / "US11021.ZIP.sha256"));
    EXPECT_EQ(verifica().status, 2);
}

}  // namespace
