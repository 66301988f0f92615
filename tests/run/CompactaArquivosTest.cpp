/*
 * Packs small text files into a ZIP in a temporary destination folder, then checks both the
 * archive and what is left beside it. The fixture writes the texts and records them as taken. A
 * test then changes a file, a setting or the destination, runs the packing, and reads the result
 * back as members, raw bytes or a directory listing. Raw bytes are parsed by hand, so that an
 * archive deflated in blocks can be set against one written by libzip alone. Taken records and
 * hooks live in the shared validation state, which the tests prepare before the packing object is
 * built.
 */
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <future>
#include <limits>
#include <optional>

#include "apoio/Apoio.h"
#include "run/CompactaArquivos.h"
#include "run/Recibo.h"

namespace {

// Files above 3000 bytes deflated in blocks of 1000 on three threads: small enough for several
// blocks in a test.
const run::CompressaoEmBlocos emBlocos{3000, 1000, 3};
// Every file deflated by libzip alone.
const run::CompressaoEmBlocos soLibzip{std::numeric_limits<std::uint64_t>::max(), 1000, 1};

// The unsigned casts keep a byte of 0x80 or more from sign-extending over the other half: bytes 34
// 12 give 0x1234. Reading past the end makes at() throw rather than return garbage.
std::uint16_t le16(const std::string& s, std::size_t i) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s.at(i)) |
                                      static_cast<unsigned char>(s.at(i + 1)) << 8);
}
std::uint32_t le32(const std::string& s, std::size_t i) {
    return le16(s, i) | static_cast<std::uint32_t>(le16(s, i + 2)) << 16;
}

// A member as the archive's bytes hold it: its central and local headers with the deflated size
// (and, in the central one, the local header's offset) blanked, and its deflated bytes.
struct MembroCru {
    std::string central, local, dados;
};
// The members of an archive without Zip64 records nor a comment, in the central directory's
// order.
std::vector<MembroCru> membrosCrus(const std::string& zip) {
    // With no archive comment the end record is the last 22 bytes, so it is found without a
    // search. It gives the number of members at 10 and the start of the central directory at 16.
    const std::size_t fim = zip.size() - 22;
    std::vector<MembroCru> membros(le16(zip, fim + 10));
    std::size_t c = le32(zip, fim + 16);
    for (MembroCru& m : membros) {
        const std::size_t tamanhoCentral =
            46u + le16(zip, c + 28) + le16(zip, c + 30) + le16(zip, c + 32);
        const std::size_t deflatados = le32(zip, c + 20);
        const std::size_t l = le32(zip, c + 42);
        // The blanked fields are those that rightly differ between two compressors: the size at
        // 20, and the offset at 42, which moves for the members that follow one of another size.
        m.central = zip.substr(c, tamanhoCentral).replace(20, 4, 4, '\0').replace(42, 4, 4, '\0');
        // The local header has its own extra field length, which need not equal the central one,
        // so the start of the data is worked out from it.
        const std::size_t tamanhoLocal = 30u + le16(zip, l + 26) + le16(zip, l + 28);
        m.local = zip.substr(l, tamanhoLocal).replace(18, 4, 4, '\0');
        m.dados = zip.substr(l + tamanhoLocal, deflatados);
        c += tamanhoCentral;
    }
    return membros;
}

// Members are built in order of declaration, so the working folder and the silent interface must
// stay above v, whose initializer uses both.
class CompactaArquivosTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria trabalho;
    apoio::PastaTemporaria destino;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{trabalho.caminho(), ui};

    // D gets a name and a file too, but stays out of the archive until a test sets ValidaArquivoD;
    // with the state left here an archive holds three members.
    void SetUp() override {
        v.NomeArquivoA = "0720321A.TXT";
        v.NomeArquivoB = "0720321B.TXT";
        v.NomeArquivoC = "0720321C.TXT";
        v.NomeArquivoD = "0720321D.TXT";
        v.NomeArquivoZIP = "0720321.ZIP";
        escreveTextos();
    }

    // The four text files in the working directory, taken as a run would take them.
    void escreveTextos() {
        // Each text holds its own name, so swapped members would show, and ends in CR LF, 0xC7 and
        // 0x1A, so a text conversion on the way would show too.
        for (const auto* n : {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC, &v.NomeArquivoD})
            apoio::escreveArquivo(trabalho / *n, "conteudo de " + *n + "\r\n\xC7\x1A");
        // Clearing first drops the records an earlier case left or altered, so each case starts
        // from exactly these four.
        v.textosTomados.clear();
        apoio::tomaTextos(v, {v.NomeArquivoA, v.NomeArquivoB, v.NomeArquivoC, v.NomeArquivoD});
    }

    // The same number of bytes, one of them changed.
    void reescreve(const std::string& nome) {
        apoio::escreveArquivo(trabalho / nome, "CONTEUDO de " + nome + "\r\n\xC7\x1A");
    }

    // Lists every entry, whatever its name, so a leftover temporary file shows up. The iterator's
    // order is unspecified, hence the sort.
    std::vector<std::string> nomesNoDestino() const {
        std::vector<std::string> nomes;
        for (const auto& e : std::filesystem::directory_iterator(destino.caminho()))
            nomes.push_back(e.path().filename().string());
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    // Each file the run did not take as it is refused, the others packed as taken.
    void todosOsCasosDeBytesTomados(const run::CompressaoEmBlocos& compressao);
};

TEST_F(CompactaArquivosTest, ArchiveHoldsTheBareNamesWithTheSourceBytes) {
    // The second pass packs over the archive the first one left, and D joins only when its flag is
    // set: three members, then four.
    for (bool comD : {false, true}) {
        SCOPED_TRACE(comD);
        v.ValidaArquivoD = comD;
        // The blanks after the folder must be dropped, or the archive would not be found under
        // destino below.
        ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string() + "   "), 0);
        const auto conteudo = apoio::conteudoDoZip(destino / "0720321.ZIP");
        ASSERT_EQ(conteudo.size(), comD ? 4u : 3u);
        for (const auto& [nome, dados] : conteudo)
            EXPECT_EQ(dados, apoio::leArquivo(trabalho / nome));
        EXPECT_EQ(v.NOMEPROCESSO, "Preparando para copiar, Aguarde...");
    }
    EXPECT_EQ(run::listaDeInclusao(v), "0720321A.TXT|0720321B.TXT|0720321C.TXT|0720321D.TXT");
    // Readable by the others who submit it, not private like the temporary file it came from.
    EXPECT_NE(std::filesystem::status(destino / "0720321.ZIP").permissions() &
                  std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    EXPECT_TRUE(ui.caixas().empty());
    // Nothing but the archive is left in the destination.
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(destino.caminho()))
        ++arquivos;
    EXPECT_EQ(arquivos, 1);
}

TEST_F(CompactaArquivosTest, FailureLeavesTheOlderArchiveAndNoPartialOne) {
    apoio::escreveArquivo(destino / "0720321.ZIP", "arquivo anterior");
    std::filesystem::remove(trabalho / v.NomeArquivoC);
    EXPECT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 1);
    EXPECT_EQ(apoio::leArquivo(destino / "0720321.ZIP"), "arquivo anterior");
    int arquivos = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(destino.caminho()))
        ++arquivos;
    EXPECT_EQ(arquivos, 1);
    ASSERT_EQ(ui.caixas().size(), 1u);
    const contexto::Caixa& c = ui.caixas()[0];
    EXPECT_EQ(c.titulo, "");
    EXPECT_EQ(c.icone, contexto::Icone::Nenhum);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test. D
    // is not among the names because its flag is unset.
    EXPECT_EQ(c.texto.rfind("Compctação Falhou!|" + (destino / "0720321.ZIP").string() +
                                "|0720321A.TXT|0720321B.TXT|0720321C.TXT|Erro:",
                            0),
              0u);
}

TEST_F(CompactaArquivosTest, MissingOrEmptyDestinationFailsWithTheBox) {
    for (std::string pasta :
         {(destino / "nao-existe").string(), std::string(), std::string("   ")}) {
        SCOPED_TRACE(pasta);
        EXPECT_EQ(run::CompactaArquivos(v, pasta), 1);
        ASSERT_FALSE(ui.caixas().empty());
        EXPECT_EQ(ui.caixas().back().texto.rfind("Compctação Falhou!|", 0), 0u);
    }
    // An empty folder gives a path in the root of the file system, which a process with rights
    // there could write, so the test also checks that nothing appeared.
    EXPECT_EQ(run::caminhoDoArquivoZip("", v), "/0720321.ZIP");
    EXPECT_FALSE(std::filesystem::exists("/0720321.ZIP"));
}

TEST_F(CompactaArquivosTest, SuccessReplacesAnOlderArchiveWhole) {
    apoio::escreveArquivo(destino / "0720321.ZIP", "arquivo anterior");
    ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 0);
    EXPECT_EQ(apoio::conteudoDoZip(destino / "0720321.ZIP").size(), 3u);
}

TEST_F(CompactaArquivosTest, LargeMembersDeflatedInBlocksReadBackWhole) {
    struct Caso {
        const char* nome;
        std::string conteudo;  // of A; B and C stay small
        bool emBlocos;         // A above the threshold
    };
    // The sizes sit around the threshold of 3000 and the block of 1000: 3000 bytes are not above
    // it, 3001 make three full blocks and one of a single byte, and 5000 end exactly on a border.
    // In the first case runs of one letter cross the borders at 1000, 2000 and 3000.
    const Caso casos[] = {
        {"repetições que cruzam as bordas dos blocos",
         std::string(1500, 'a') + std::string(2500, 'b') + std::string(999, 'c') + "\r\n\x1A",
         true},
        {"bytes incompressíveis", apoio::aleatorios(7000, 11), true},
        {"no limiar", std::string(3000, 'x'), false},
        {"um byte acima do limiar", apoio::aleatorios(3001, 5), true},
        {"múltiplo do bloco", std::string(2000, 'y') + apoio::aleatorios(3000, 9), true},
        {"vazio", "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        escreveTextos();
        apoio::escreveArquivo(trabalho / v.NomeArquivoA, c.conteudo);
        // A was rewritten after escreveTextos recorded it, so it must be taken again or the
        // packing would refuse it as changed.
        apoio::tomaTextos(v, {v.NomeArquivoA});
        const auto zip = destino / "0720321.ZIP";

        // The same files by libzip alone, for their headers and small members' bytes.
        {
            run::CompactacaoAntecipada compactacao(v, destino.caminho().string(), soLibzip);
            ASSERT_EQ(run::CompactaArquivos(v, compactacao), 0);
        }
        // Read before the second packing, which writes over the same path.
        const std::vector<MembroCru> daLibzip = membrosCrus(apoio::leArquivo(zip));

        run::CompactacaoAntecipada compactacao(v, destino.caminho().string(), emBlocos);
        ASSERT_EQ(run::CompactaArquivos(v, compactacao), 0);
        EXPECT_TRUE(ui.caixas().empty());
        const std::vector<std::string> nomes = run::nomesIncluidos(v);
        const run::DigestosDoCompactado& digestos = compactacao.digestos();
        ASSERT_EQ(digestos.arquivos.size(), nomes.size());
        for (std::size_t i = 0; i < nomes.size(); ++i)
            EXPECT_EQ(digestos.arquivos[i], store::sha256DoArquivo(trabalho / nomes[i]))
                << nomes[i];
        EXPECT_EQ(digestos.compactado, store::sha256DoArquivo(zip));

        // libzip's own consistency check, the bytes, and the CRC and sizes the headers declare.
        const auto conteudo = apoio::conteudoDoZip(zip);
        ASSERT_EQ(conteudo.size(), 3u);
        for (const auto& [nome, dados] : conteudo)
            EXPECT_EQ(dados, apoio::leArquivo(trabalho / nome)) << nome;
        int erro = 0;
        zip_t* arquivo = zip_open(zip.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
        ASSERT_NE(arquivo, nullptr) << erro;
        zip_stat_t st;
        ASSERT_EQ(zip_stat(arquivo, v.NomeArquivoA.c_str(), 0, &st), 0);
        EXPECT_EQ(st.size, c.conteudo.size());
        EXPECT_EQ(st.crc, crc32(0, reinterpret_cast<const Bytef*>(c.conteudo.data()),
                                static_cast<uInt>(c.conteudo.size())));
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
        zip_close(arquivo);

        // Headers as libzip writes them but the deflated size; the other members' bytes as well.
        const std::vector<MembroCru> membros = membrosCrus(apoio::leArquivo(zip));
        ASSERT_EQ(membros.size(), daLibzip.size());
        for (std::size_t i = 0; i < membros.size(); ++i) {
            SCOPED_TRACE(nomes[i]);
            EXPECT_EQ(membros[i].central, daLibzip[i].central);
            EXPECT_EQ(membros[i].local, daLibzip[i].local);
            // A is the first member. Deflated in blocks, its bytes may rightly differ from
            // libzip's; at or below the threshold they may not.
            if (i != 0 || !c.emBlocos) {
                EXPECT_EQ(membros[i].dados, daLibzip[i].dados);
            }
        }
    }
}

TEST_F(CompactaArquivosTest, WritingInBlocksCancelledLeavesNothing) {
    apoio::escreveArquivo(trabalho / v.NomeArquivoA, apoio::aleatorios(300000, 1));
    apoio::tomaTextos(v, {v.NomeArquivoA});
    // Declared before the packing object, so it outlives the hook that refers to it. set_value
    // throws on a second call, so the hook must come to A just once.
    std::promise<void> lendo;
    v.ganchos.antesDeCompactar = [&](std::string_view nome) {
        if (nome == v.NomeArquivoA) lendo.set_value();
    };
    {
        // 300000 random bytes make 300 blocks. The object goes out of scope right after the
        // reading of A was announced, without CompactaArquivos being called, and nothing of the
        // unfinished archive may outlast it.
        run::CompactacaoAntecipada compactacao(v, destino.caminho().string(), emBlocos);
        lendo.get_future().wait();
    }
    EXPECT_TRUE(nomesNoDestino().empty());
}

TEST_F(CompactaArquivosTest, OnlyTheBytesTheRunTookArePacked) {
    // Each text has 28 bytes, so with a threshold of 10 and blocks of 8 the same cases also run in
    // blocks, of 8, 8, 8 and 4 bytes.
    for (const run::CompressaoEmBlocos& compressao :
         {run::CompressaoEmBlocos::padrao(), run::CompressaoEmBlocos{10, 8, 2}}) {
        SCOPED_TRACE(compressao.limiar);
        todosOsCasosDeBytesTomados(compressao);
    }
}

void CompactaArquivosTest::todosOsCasosDeBytesTomados(const run::CompressaoEmBlocos& compressao) {
    v.ValidaArquivoD = true;
    struct Caso {
        const char* nome;
        std::function<void()> muda;   // after the files were taken, before packing
        const std::string* alterado;  // the file the packing refuses, or none
    };
    // Three cases must be refused: a rewrite before the packing starts, one at the moment it comes
    // to the file, and a file with no taken record. The emptied file was taken after its change,
    // so it is accepted.
    const Caso casos[] = {
        {"reescrito depois de tomado", [&] { reescreve(v.NomeArquivoB); }, &v.NomeArquivoB},
        {"reescrito quando o ZIP vai lê-lo",
         [&] {
             v.ganchos.antesDeCompactar = [&](std::string_view nome) {
                 if (nome == v.NomeArquivoC) reescreve(v.NomeArquivoC);
             };
         },
         &v.NomeArquivoC},
        {"nunca tomado", [&] { v.textosTomados.erase(v.NomeArquivoD); }, &v.NomeArquivoD},
        {"esvaziado e tomado assim",
         [&] {
             apoio::escreveArquivo(trabalho / v.NomeArquivoA, "");
             apoio::tomaTextos(v, {v.NomeArquivoA});
         },
         nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::escreveArquivo(destino / "0720321.ZIP", "arquivo anterior");
        escreveTextos();
        v.ganchos = {};
        c.muda();
        {
            run::CompactacaoAntecipada compactacao(v, destino.caminho().string(), compressao);
            const std::optional<std::string> divergente = compactacao.divergente(v.textosTomados);
            ASSERT_EQ(divergente.has_value(), c.alterado != nullptr);
            if (c.alterado) {
                EXPECT_EQ(*divergente, *c.alterado);
            }
            // Boxes pile up over the cases, so only the growth by one counts.
            const std::size_t caixas = ui.caixas().size();
            EXPECT_EQ(run::CompactaArquivos(v, compactacao), c.alterado ? 1 : 0);
            if (c.alterado) {
                ASSERT_EQ(ui.caixas().size(), caixas + 1);
                EXPECT_TRUE(
                    ui.caixas().back().texto.ends_with("|Erro:" + std::to_string(ZIP_ER_CHANGED)));
            }
        }
        EXPECT_EQ(nomesNoDestino(), std::vector<std::string>{"0720321.ZIP"});
        if (c.alterado) {
            EXPECT_EQ(apoio::leArquivo(destino / "0720321.ZIP"), "arquivo anterior");
        } else {
            const auto conteudo = apoio::conteudoDoZip(destino / "0720321.ZIP");
            ASSERT_EQ(conteudo.size(), 4u);
            for (const auto& [nome, dados] : conteudo)
                EXPECT_EQ(store::sha256Hex(dados), v.textosTomados.at(nome).sha256) << nome;
        }
    }
}

TEST_F(CompactaArquivosTest, NewArchiveNeverStandsBesideTheEarlierReceipt) {
    const auto zip = destino / "0720321.ZIP";
    const auto recibo = run::caminhoDoRecibo(zip);
    const auto sha256 = run::caminhoDoSha256(zip);
    auto anteriores = [&] {
        apoio::escreveArquivo(recibo, "recibo anterior");
        apoio::escreveArquivo(sha256, "sha256 anterior");
    };

    // Renamed over the earlier archive: its receipt and digest file went first.
    apoio::escreveArquivo(zip, "arquivo anterior");
    anteriores();
    ASSERT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 0);
    EXPECT_EQ(nomesNoDestino(), std::vector<std::string>{"0720321.ZIP"});
    EXPECT_EQ(apoio::conteudoDoZip(zip).size(), 3u);

    // A rename that fails puts them back beside what was there.
    std::filesystem::remove(zip);
    // A directory with an entry inside, standing under the archive's name, cannot be replaced by
    // renaming a file over it, which makes the rename fail.
    std::filesystem::create_directory(zip);
    apoio::escreveArquivo(zip / "dentro", "");
    anteriores();
    EXPECT_EQ(run::CompactaArquivos(v, destino.caminho().string()), 1);
    EXPECT_EQ(nomesNoDestino(), (std::vector<std::string>{"0720321.ZIP", "0720321.ZIP.sha256",
                                                          "0720321.recibo.txt"}));
    EXPECT_EQ(apoio::leArquivo(recibo), "recibo anterior");
    EXPECT_EQ(apoio::leArquivo(sha256), "sha256 anterior");
}

}  // namespace
