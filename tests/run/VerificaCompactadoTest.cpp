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
#include "apoio/ZipManual.h"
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
    // ZIP_TRUNCATE drops what an earlier case left at this path, so one path serves a whole table
    // of cases.
    zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& [nome, dados] : membros) {
        // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees
        // it and reads it at zip_close. The members must therefore outlive the close, which the
        // reference parameter ensures here.
        zip_source_t* s = zip_source_buffer(z, dados.data(), dados.size(), 0);
        const zip_int64_t i = zip_file_add(z, nome.c_str(), s, ZIP_FL_ENC_UTF_8);
        // A negative index means the member was not added. The check also makes the cast to
        // unsigned below valid.
        ASSERT_GE(i, 0) << nome;
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    // The archive is written at this point, so nothing may read the file earlier. A failed
    // assertion leaves this helper but does not stop the test that called it.
    ASSERT_EQ(zip_close(z), 0);
}

run::ArquivoDoRecibo arquivoDe(const std::string& nome, const std::string& dados) {
    return {nome, {dados.size(), store::sha256Hex(dados)}};
}

// The period's three files of mill "07", an archive in a folder of its own and its receipt.
class VerificaCompactadoTest : public ::testing::Test {
  protected:
    // Must stay declared before `zip`, whose initializer builds its path from this folder.
    apoio::PastaTemporaria pasta;
    const fs::path zip = pasta / "0720321.ZIP";
    // Each text is 13 bytes long, 11 characters and the line end, which is where the 13 in the
    // expected details comes from.
    const Membros periodo = {{"0720321A.TXT", "linhas de A\r\n"},
                             {"0720321B.TXT", "linhas de B\r\n"},
                             {"0720321C.TXT", "linhas de C\r\n"}};

    // The receipt names `recibo`; the archive holds `membros`, and the receipt and the digest
    // file give the archive's digest as it is, so only the members can differ.
    void prepara(const Membros& membros, const Membros& recibo) {
        // The archive goes first because gravaRecibo reads it back from disk to compute its
        // digest.
        gravaZip(zip, membros);
        gravaRecibo(recibo);
    }
    // Describes the archive as it stands on disk now, but takes the members from `recibo`. A test
    // that alters the archive and then calls this gets a receipt that agrees on the archive's
    // digest and can still disagree on a member.
    void gravaRecibo(const Membros& recibo) {
        run::Recibo r;
        for (const auto& [nome, dados] : recibo)
            r.arquivos.arquivos.push_back(arquivoDe(nome, dados));
        r.arquivos.compactado = arquivoDe(zip.filename().string(), apoio::leArquivo(zip));
        apoio::escreveArquivo(run::caminhoDoRecibo(zip), run::textoDoRecibo(r));
        apoio::escreveArquivo(run::caminhoDoSha256(zip), run::linhaSha256(r.arquivos.compactado));
    }

    // Keyed by name, so two items with the same name would show as one, with the state of the
    // later.
    static std::map<std::string, EstadoItem> estados(const run::Verificacao& v) {
        std::map<std::string, EstadoItem> r;
        for (const run::ItemVerificado& i : v.itens)
            r[i.nome] = i.estado;
        return r;
    }

    // The items that do not agree, and the detail of the first of them.
    struct Divergencias {
        std::map<std::string, EstadoItem> estados;
        std::string detalhe;
    };
    static Divergencias divergencias(const run::Verificacao& v) {
        Divergencias r;
        for (const run::ItemVerificado& i : v.itens) {
            if (i.estado == EstadoItem::Confere) continue;
            // Tested before the insertion below, so the detail kept is that of the first
            // disagreeing item in the order of the check's list, not in the map's alphabetical
            // order.
            if (r.estados.empty()) r.detalhe = i.detalhe;
            r.estados[i.nome] = i.estado;
        }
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
    // The order is part of what is checked: the members, then the archive, then its digest file.
    // The CRC test relies on it when it takes item 1 as file B.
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
        const Divergencias d = divergencias(v);
        EXPECT_EQ(d.estados, c.esperados);
        EXPECT_EQ(d.detalhe, c.detalhe);
        // Nothing was extracted, least of all outside the folder.
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta.caminho()))
            nomes.push_back(e.path().filename().string());
        // The three are the archive, its receipt and its digest file.
        EXPECT_EQ(nomes.size(), 3u);
        // The count above cannot see this one: "../fora-do-zip.TXT" would land in the parent of
        // the temporary folder.
        EXPECT_FALSE(fs::exists(pasta.caminho().parent_path() / "fora-do-zip.TXT"));
    }
}

// Members that only a hand-made archive holds: what the directory says of a member is weighed
// against the receipt before a byte of it is inflated, no member is inflated past the receipt's
// size, and one that is not a regular file is foreign whatever its bytes.
TEST_F(VerificaCompactadoTest, MembersAreJudgedByTheDirectoryBeforeTheirBytes) {
    const apoio::MembroManual a = apoio::guardado(periodo[0].first, periodo[0].second);
    const apoio::MembroManual b = apoio::guardado(periodo[1].first, periodo[1].second);
    const apoio::MembroManual c = apoio::guardado(periodo[2].first, periodo[2].second);
    // Declares 65536 bytes and carries data that cannot be inflated. The fill keeps the length of
    // the compressed data, and a first byte of 0xFF announces deflate's reserved block type, so an
    // attempt to inflate it would fail at once. The expected answer is a difference in size, which
    // shows that the data were not touched.
    const auto danificado = [&] {
        apoio::MembroManual m = apoio::zerosDeflados(c.nome, 1 << 16, 1 << 16);
        m.dados.assign(m.dados.size(), '\xFF');
        return m;
    }();
    struct Caso {
        const char* nome;
        std::vector<apoio::MembroManual> membros;
        std::map<std::string, EstadoItem> esperados;
        std::string detalhe;
    };
    // In zerosDeflados the first number is what the data inflate to and the second what the
    // directory declares. With 65536 against 13, the directory matches the receipt and the excess
    // appears during inflation, so the member is corrupt. With 12 against 13, inflation ends early
    // and the size really read, 12, is reported as a difference. The octal modes are Unix file
    // types: 0120777 a symbolic link, 040755 a directory, 010644 a FIFO. The last case shows that
    // the file type outranks absence from the receipt: an extra link is Estranho, not AMais.
    const Caso casos[] = {
        // Were its data inflated, they would be found damaged.
        {"outro tamanho declarado, dados danificados",
         {a, b, danificado},
         {{"0720321C.TXT", EstadoItem::Difere}},
         "tem 65536 bytes, o recibo diz 13"},
        {"declara o tamanho do recibo e infla além dele",
         {a, b, apoio::zerosDeflados(c.nome, 1 << 16, 13)},
         {{"0720321C.TXT", EstadoItem::Corrompido}},
         "passa dos 13 bytes declarados"},
        {"declara o tamanho do recibo e infla menos",
         {a, b, apoio::zerosDeflados(c.nome, 12, 13)},
         {{"0720321C.TXT", EstadoItem::Difere}},
         "tem 12 bytes, o recibo diz 13"},
        {"ligação simbólica com os bytes do recibo",
         {a, b, apoio::comModo(c, 0120777)},
         {{"0720321C.TXT", EstadoItem::Estranho}},
         "ligação simbólica: não é arquivo do período"},
        {"pasta com o nome de um arquivo do recibo",
         {a, apoio::comModo(b, 040755), c},
         {{"0720321B.TXT", EstadoItem::Estranho}},
         "pasta: não é arquivo do período"},
        {"arquivo especial com os bytes do recibo",
         {apoio::comModo(a, 010644), b, c},
         {{"0720321A.TXT", EstadoItem::Estranho}},
         "arquivo especial: não é arquivo do período"},
        {"ligação simbólica a mais",
         {a, b, c, apoio::comModo(apoio::guardado("0720321D.TXT", "/etc/passwd"), 0120777)},
         {{"0720321D.TXT", EstadoItem::Estranho}},
         "ligação simbólica: não é arquivo do período"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        apoio::gravaZipManual(zip, k.membros);
        // Written after the archive so that its digest agrees and the altered member is the one
        // item left to differ.
        gravaRecibo(periodo);
        const run::Verificacao v = run::VerificaCompactado(zip);
        EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Difere);
        const Divergencias d = divergencias(v);
        EXPECT_EQ(d.estados, k.esperados);
        EXPECT_EQ(d.detalhe, k.detalhe);
    }
}

TEST_F(VerificaCompactadoTest, ABrokenCrcIsFoundByReadingTheMember) {
    gravaZip(zip, periodo);
    std::string bytes = apoio::leArquivo(zip);
    // The text can be searched for because gravaZip stores members uncompressed.
    const auto onde = bytes.find("linhas de B");
    ASSERT_NE(onde, std::string::npos);
    // One letter changes case and the length stays the same, so sizes and offsets still hold while
    // the CRC recorded in the archive no longer fits the data.
    bytes[onde] = 'L';
    apoio::escreveArquivo(zip, bytes);
    // Takes the digest of the altered archive but the original bytes of B. B now fails both its
    // CRC and the receipt's SHA-256, and the state expected below is the CRC's, Corrompido rather
    // than Difere.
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
        // The states expected for the archive and for its digest file, in that order.
        EstadoItem doZip, doSha256;
    };
    // Each change is made after the receipt and the digest file were written, and neither is
    // refreshed. A rebuilt archive therefore departs from both, while a change to the digest file
    // alone leaves the archive agreeing with its receipt. Sixty-four zeros make a well-formed line
    // with the wrong digest, as opposed to the malformed "lixo". A missing digest file is enough
    // to make the whole result Difere.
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
        // Sparse: not read whole.
        {"sha256 de 100 GB", [&] { fs::resize_file(sha256, 100'000'000'000); }, EstadoItem::Confere,
         EstadoItem::Difere},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        prepara(periodo, periodo);
        c.altera();
        const run::Verificacao v = run::VerificaCompactado(zip);
        EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Difere);
        EXPECT_EQ(estados(v).at("0720321.ZIP"), c.doZip);
        EXPECT_EQ(estados(v).at("0720321.ZIP.sha256"), c.doSha256);
        // Holds for the reordered archive too: members are matched to the receipt by name, not by
        // position.
        EXPECT_EQ(estados(v).at("0720321A.TXT"), EstadoItem::Confere);
    }
}

TEST_F(VerificaCompactadoTest, WhatCannotBeReadIsIllegible) {
    struct Caso {
        const char* nome;
        std::function<void()> altera;
        // The start of the expected message. Some cases stop at an open parenthesis, leaving the
        // rest of the text unchecked.
        std::string motivo;
    };
    const Caso casos[] = {
        {"arquivo truncado",
         [&] {
             // Read in full before the file is overwritten. Half of the bytes is not enough to
             // open it, since a ZIP's central directory stands at the end.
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
             // The file has to go first, or the directory could not be created under the same
             // name.
             fs::remove(zip);
             fs::create_directory(zip);
         },
         "Arquivo compactado não encontrado: " + zip.string()},
        {"recibo ausente", [&] { fs::remove(run::caminhoDoRecibo(zip)); },
         "Recibo não encontrado: " + run::caminhoDoRecibo(zip).string()},
        {"recibo fora do formato",
         [&] { apoio::escreveArquivo(run::caminhoDoRecibo(zip), "RECIBO\nARQUIVO x\n"); },
         "Recibo fora do formato: " + run::caminhoDoRecibo(zip).string()},
        // The sparse files below are refused without being read.
        {"arquivo um byte acima do limite",
         [&] { fs::resize_file(zip, run::maiorCompactadoLido + 1); },
         "Arquivo compactado grande demais para ser de um período (4294967297 bytes): " +
             zip.string()},
        {"recibo de 100 GB", [&] { fs::resize_file(run::caminhoDoRecibo(zip), 100'000'000'000); },
         "Recibo grande demais para ser de um período: " + run::caminhoDoRecibo(zip).string()},
        {"recibo de arquivos que somam mais que o limite",
         [&] {
             // Each of the three files claims half the limit, 2147483648 bytes, and would pass
             // alone; the sum, 6442450944, is over the limit of 4294967296. The sizes exist in the
             // receipt alone, so the refusal must come from adding up what it declares.
             run::Recibo r;
             for (const auto& [nome, dados] : periodo)
                 r.arquivos.arquivos.push_back(
                     {nome, {run::maiorCompactadoLido / 2, std::string(64, '0')}});
             r.arquivos.compactado = arquivoDe(zip.filename().string(), "");
             apoio::escreveArquivo(run::caminhoDoRecibo(zip), run::textoDoRecibo(r));
         },
         "Recibo de arquivos grandes demais para um período (6442450944 bytes): " +
             run::caminhoDoRecibo(zip).string()},
        {"diretório de membros demais",
         [&] {
             // Sixty-five empty members with distinct names, "0" to "64": the number of entries is
             // what gets refused, not their size. The receipt still lists the three files of the
             // period, yet the result is illegible rather than a list of differences.
             Membros muitos;
             for (int i = 0; i < 65; ++i)
                 muitos.push_back({std::to_string(i), ""});
             gravaZip(zip, muitos);
         },
         "Arquivo compactado com diretório grande demais para ser de um período (65 arquivos, "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // One case leaves a directory at this path, which gravaZip could not replace with an
        // archive. remove_all clears a file or a directory and accepts a path that does not exist,
        // as after the missing-archive case.
        fs::remove_all(zip);
        prepara(periodo, periodo);
        c.altera();
        const run::Verificacao v = run::VerificaCompactado(zip);
        EXPECT_EQ(v.resultado, run::ResultadoVerificacao::Ilegivel);
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test.
        EXPECT_EQ(v.motivo.rfind(c.motivo, 0), 0u) << v.motivo;
        // An illegible result carries its reason and no items, even when the archive itself is
        // intact and just the receipt is at fault.
        EXPECT_TRUE(v.itens.empty());
    }
}

}  // namespace
