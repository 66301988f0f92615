// validador-cli verificar: the archive of an approved run checked against its receipt, as it was
// made and after it was changed behind the program's back; and the approval that keeps when the
// receipt cannot be written.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"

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
