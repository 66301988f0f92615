// The check of an archive against its receipt: every way a member or the archive can depart from
// what the receipt says, and the archives and receipts that cannot be read at all.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "apoio/Apoio.h"
#include "run/Recibo.h"
#include "run/VerificaCompactado.h"

namespace {

namespace fs = std::filesystem;
using run::EstadoItem;
using Membros = std::vector<std::pair<std::string, std::string>>;

// Writes the members, in their order, stored without compression so that a test can find their
// bytes in the archive.
void gravaZip(const fs::path& caminho, const Membros& membros) {
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : membros) {
        zip_source_t* s = zip_source_buffer(z, dados.data(), dados.size(), 0);
        const zip_int64_t i = zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << nome;
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

run::ArquivoDoRecibo arquivoDe(const std::string& nome, const std::string& dados) {
    return {nome, {dados.size(), store::sha256Hex(dados)}};
}

// The period's three files of mill "07", an archive in a folder of its own and its receipt.
class VerificaCompactadoTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria pasta;
    const fs::path zip = pasta / "0720321.ZIP";
    const Membros periodo = {{"0720321A.TXT", "linhas de A\r\n"},
                             {"0720321B.TXT", "linhas de B\r\n"},
                             {"0720321C.TXT", "linhas de C\r\n"}};

    // The receipt names `recibo`; the archive holds `membros`, and the receipt and the digest
    // file give the archive's digest as it is, so only the members can differ.
    void prepara(const Membros& membros, const Membros& recibo) {
        gravaZip(zip, membros);
        gravaRecibo(recibo);
    }
    void gravaRecibo(const Membros& recibo) {
        run::Recibo r;
        for (const auto& [nome, dados] : recibo)
            r.arquivos.arquivos.push_back(arquivoDe(nome, dados));
        r.arquivos.compactado = arquivoDe(zip.filename().string(), apoio::leArquivo(zip));
        apoio::escreveArquivo(run::caminhoDoRecibo(zip), run::textoDoRecibo(r));
        apoio::escreveArquivo(run::caminhoDoSha256(zip), run::linhaSha256(r.arquivos.compactado));
    }

    static std::map<std::string, EstadoItem> estados(const run::Verificacao& v) {
        std::map<std::string, EstadoItem> r;
        for (const run::ItemVerificado& i : v.itens)
            r[i.nome] = i.estado;
        return r;
    }
};

TEST_F(VerificaCompactadoTest, TheApprovedArchiveIsValid) {
    prepara(periodo, periodo);
    const run::Verificacao v = run::VerificaCompactado(zip);
    EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Valido);
    std::vector<std::string> nomes;
    for (const run::ItemVerificado& i : v.itens) {
        nomes.push_back(i.nome);
        EXPECT_EQ(i.estado, EstadoItem::Confere) << i.nome << ": " << i.detalhe;
        EXPECT_EQ(i.detalhe, "");
    }
    EXPECT_EQ(nomes, (std::vector<std::string>{"0720321A.TXT", "0720321B.TXT", "0720321C.TXT",
                                               "0720321.ZIP", "0720321.ZIP.sha256"}));
    EXPECT_STREQ(run::textoDoResultado(v.resultado), "ARQUIVO COMPACTADO VÁLIDO");
}

TEST_F(VerificaCompactadoTest, EachMemberThatDepartsFromTheReceiptIsNamed) {
    struct Caso {
        const char* nome;
        Membros membros;
        std::map<std::string, EstadoItem> esperados;  // the items that do not agree
        std::string detalhe;                          // of the first of them
    };
    const Caso casos[] = {
        {"mesmo tamanho, outros bytes",
         {periodo[0], {"0720321B.TXT", "linhas de X\r\n"}, periodo[2]},
         {{"0720321B.TXT", EstadoItem::Difere}},
         "SHA-256 difere do recibo"},
        {"outro tamanho",
         {periodo[0], periodo[1], {"0720321C.TXT", "C"}},
         {{"0720321C.TXT", EstadoItem::Difere}},
         "tem 1 bytes, o recibo diz 13"},
        {"membro ausente",
         {periodo[0], periodo[2]},
         {{"0720321B.TXT", EstadoItem::Ausente}},
         "consta do recibo e falta no arquivo compactado"},
        {"membro a mais",
         {periodo[0], periodo[1], periodo[2], {"0720321D.TXT", "D"}},
         {{"0720321D.TXT", EstadoItem::AMais}},
         "não consta do recibo"},
        {"nomes estranhos",
         {periodo[0],
          periodo[1],
          periodo[2],
          {"../fora-do-zip.TXT", "fora"},
          {"a/b", "pasta"},
          {"/etc/passwd", "absoluto"},
          {"C:x", "unidade"},
          {"a\\b", "pasta"},
          {"..", "acima"},
          {"x\ty\r\n", "controle"}},
         {{"../fora-do-zip.TXT", EstadoItem::Estranho},
          {"a/b", EstadoItem::Estranho},
          {"/etc/passwd", EstadoItem::Estranho},
          {"C:x", EstadoItem::Estranho},
          {"a\\b", EstadoItem::Estranho},
          {"..", EstadoItem::Estranho},
          {"x?y??", EstadoItem::Estranho}},
         "nome com pasta ou caminho: não é arquivo do período"},
        {"um arquivo do período dentro de uma pasta",
         {periodo[0], periodo[1], {"sub/0720321C.TXT", periodo[2].second}},
         {{"0720321C.TXT", EstadoItem::Ausente}, {"sub/0720321C.TXT", EstadoItem::Estranho}},
         "consta do recibo e falta no arquivo compactado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(c.membros, periodo);
        const run::Verificacao v = run::VerificaCompactado(zip);
        EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Difere);
        std::map<std::string, EstadoItem> divergentes;
        std::string detalhe;
        for (const run::ItemVerificado& i : v.itens) {
            if (i.estado == EstadoItem::Confere) continue;
            if (divergentes.empty()) detalhe = i.detalhe;
            divergentes[i.nome] = i.estado;
        }
        EXPECT_EQ(divergentes, c.esperados);
        EXPECT_EQ(detalhe, c.detalhe);
        // Nothing was extracted, least of all outside the folder.
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta.caminho()))
            nomes.push_back(e.path().filename().string());
        EXPECT_EQ(nomes.size(), 3u);
        EXPECT_FALSE(fs::exists(pasta.caminho().parent_path() / "fora-do-zip.TXT"));
    }
}

TEST_F(VerificaCompactadoTest, ABrokenCrcIsFoundByReadingTheMember) {
    gravaZip(zip, periodo);
    std::string bytes = apoio::leArquivo(zip);
    const auto onde = bytes.find("linhas de B");
    ASSERT_NE(onde, std::string::npos);
    bytes[onde] = 'L';
    apoio::escreveArquivo(zip, bytes);
    gravaRecibo(periodo);
    const run::Verificacao v = run::VerificaCompactado(zip);
    EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Difere);
    EXPECT_EQ(estados(v).at("0720321B.TXT"), EstadoItem::Corrompido);
    EXPECT_EQ(v.itens[1].detalhe, "CRC não confere");
    EXPECT_EQ(estados(v).at("0720321A.TXT"), EstadoItem::Confere);
}

TEST_F(VerificaCompactadoTest, TheArchiveItselfAgainstTheReceiptAndTheDigestFile) {
    const fs::path sha256 = run::caminhoDoSha256(zip);
    struct Caso {
        const char* nome;
        std::function<void()> altera;
        EstadoItem doZip, doSha256;
    };
    const Caso casos[] = {
        // The same members in another order: another archive.
        {"arquivo refeito",
         [&] {
             gravaZip(zip, {periodo[2], periodo[1], periodo[0]});
         },
         EstadoItem::Difere, EstadoItem::Difere},
        {"sha256 ausente", [&] { fs::remove(sha256); }, EstadoItem::Confere, EstadoItem::Ausente},
        {"sha256 de outro arquivo",
         [&] { apoio::escreveArquivo(sha256, std::string(64, '0') + "  0720321.ZIP\n"); },
         EstadoItem::Confere, EstadoItem::Difere},
        {"sha256 fora do formato", [&] { apoio::escreveArquivo(sha256, "lixo\n"); },
         EstadoItem::Confere, EstadoItem::Difere},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(periodo, periodo);
        c.altera();
        const run::Verificacao v = run::VerificaCompactado(zip);
        EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Difere);
        EXPECT_EQ(estados(v).at("0720321.ZIP"), c.doZip);
        EXPECT_EQ(estados(v).at("0720321.ZIP.sha256"), c.doSha256);
        EXPECT_EQ(estados(v).at("0720321A.TXT"), EstadoItem::Confere);
    }
}

TEST_F(VerificaCompactadoTest, WhatCannotBeReadIsIllegible) {
    struct Caso {
        const char* nome;
        std::function<void()> altera;
        std::string motivo;
    };
    const Caso casos[] = {
        {"arquivo truncado",
         [&] {
             const std::string bytes = apoio::leArquivo(zip);
             apoio::escreveArquivo(zip, bytes.substr(0, bytes.size() / 2));
         },
         "Arquivo compactado truncado ou danificado ("},
        {"arquivo vazio", [&] { apoio::escreveArquivo(zip, ""); },
         "Arquivo compactado truncado ou danificado ("},
        {"arquivo ausente", [&] { fs::remove(zip); },
         "Arquivo compactado não encontrado: " + zip.string()},
        {"uma pasta no lugar do arquivo",
         [&] {
             fs::remove(zip);
             fs::create_directory(zip);
         },
         "Arquivo compactado não encontrado: " + zip.string()},
        {"recibo ausente", [&] { fs::remove(run::caminhoDoRecibo(zip)); },
         "Recibo não encontrado: " + run::caminhoDoRecibo(zip).string()},
        {"recibo fora do formato",
         [&] { apoio::escreveArquivo(run::caminhoDoRecibo(zip), "RECIBO\nARQUIVO x\n"); },
         "Recibo fora do formato: " + run::caminhoDoRecibo(zip).string()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(zip);
        prepara(periodo, periodo);
        c.altera();
        const run::Verificacao v = run::VerificaCompactado(zip);
        EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Ilegivel);
        EXPECT_EQ(v.motivo.rfind(c.motivo, 0), 0u) << v.motivo;
        EXPECT_TRUE(v.itens.empty());
    }
}

}  // namespace
