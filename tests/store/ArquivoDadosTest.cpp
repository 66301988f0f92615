/*
 * Runs `ArquivoDados<R>`, a record file kept in SQLite, against real files in a temporary folder.
 * A test fills the buffer `reg`, stores it with `adiciona` or `anexa`, then positions by physical
 * or key order and reads with `proximo` until a nonzero code ends the pass. Calls return 0 or an
 * `erro` code, and the details are read from the handle's `status()` or from `ultimoStatus()`.
 * Several tests open more than one handle on the same file, to fix what a reader or a stale writer
 * sees while another replaces the content. Others damage the file from outside, or fork a child
 * that is killed or meets a file-size limit, and then check from the parent what was left on disk.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <vector>

#include "apoio/Apoio.h"
#include "store/ArquivoDados.h"

using namespace store;

namespace {

// GoogleTest builds a new fixture for each test, so each starts in its own folder. Handles
// declared in a test body are destroyed before the fixture's members, so `pasta` outlives them.
class ArquivoDadosTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria pasta;

    // Creating does not open a closed file, hence the two calls in this order. The ASSERT macros
    // return only from this helper: a failure is recorded, but the calling test goes on to its
    // next line.
    template <class R>
    void criaEAbre(ArquivoDados<R>& f) {
        ASSERT_EQ(f.cria(), 0) << f.status().texto;
        ASSERT_EQ(f.abre(), 0) << f.status().texto;
    }

    // Only fills the buffer; the caller then picks `adiciona` or `anexa`, since the two treat
    // repeated keys differently. The month is fixed at October 2021, so `dia` has to be 1 to 31.
    // Clearing first keeps fields of the previous load out of this one.
    static void carga(ArquivoDados<EXPA>& f, Long ncert, Long codfun, int dia, Long linha) {
        f.limpa();
        f.reg.NCERT = ncert;
        f.reg.CODFUN = codfun;
        f.reg.DATAP1 = dataDe(dia, 10, 2021);
        f.reg.LINHA = linha;
        f.reg.PLACA = "ABC1234";
    }

    // An image of the codes 1 to 3000, closed: its log folded into it.
    void imagemDeTresMilCodigos() {
        ArquivoDados<EXPCC> a(pasta.caminho());
        criaEAbre(a);
        // The adds run as one batch, which has no `flush` of its own here: `fecha` ends it.
        ASSERT_EQ(a.stream(), 0);
        for (Long i = 1; i <= 3000; ++i) {
            a.limpa();
            a.reg.CODFUN = i;
            a.reg.TIPO = "2";
            ASSERT_EQ(a.adiciona(), 0);
        }
        ASSERT_EQ(a.fecha(), 0);
    }

    // Reads from the current position to the end, so the caller must call `posiciona` or
    // `posicionaChave` first. The loop stops at any nonzero code; the check after it tells a
    // normal end from a read that failed halfway.
    static std::vector<Long> linhasNaOrdem(ArquivoDados<EXPA>& f) {
        std::vector<Long> linhas;
        while (f.proximo() == 0)
            linhas.push_back(f.reg.LINHA);
        EXPECT_EQ(f.status().codigo, erro::FimDosRegistros);
        return linhas;
    }
};

TEST_F(ArquivoDadosTest, RepeatedCertificateIsRefusedWith40AndTheFirstKept) {
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    carga(a, 4567, 1, 1, 1);
    ASSERT_EQ(a.adiciona(), 0);
    // Everything but the certificate differs from the first load, so the refusal can come from
    // that key alone.
    carga(a, 4567, 2, 2, 2);
    EXPECT_EQ(a.adiciona(), erro::ChaveDuplicada);
    EXPECT_EQ(ultimoStatus().codigo, erro::ChaveDuplicada);
    EXPECT_EQ(ultimoStatus().texto, "Chave duplicada");
    EXPECT_EQ(a.registros(), 1);
    // The buffer still holds the refused load, with code 2. Clearing it proves that the code 1
    // checked below was read from the file.
    a.limpa();
    a.reg.NCERT = 4567;
    ASSERT_EQ(a.busca(EXPA::CP_NCERT), 0);
    EXPECT_EQ(a.reg.CODFUN, 1);
    EXPECT_EQ(a.reg.PLACA.vista(), "ABC1234");
}

TEST_F(ArquivoDadosTest, FileCKeepsEqualKeysWhileTheImageRefusesThem) {
    ArquivoDados<EXPC> c(pasta.caminho());
    ArquivoDados<EXPCC> cc(pasta.caminho());
    criaEAbre(c);
    criaEAbre(cc);
    // Both turns use the same key and differ only in LINHA. On the first, both files accept the
    // record; on the second, `c` stores it again while `cc` answers with the duplicate code, which
    // gives the counts 2 and 1.
    for (int i = 0; i < 2; ++i) {
        c.limpa();
        c.reg.CODFUN = 7;
        c.reg.TIPO = "2";
        c.reg.DATA = dataDe(15, 10, 2021);
        c.reg.LINHA = i + 1;
        EXPECT_EQ(c.adiciona(), 0);
        cc.limpa();
        // Assigns only the part the two record types share through `MediasQualidade`.
        static_cast<MediasQualidade&>(cc.reg) = c.reg;
        EXPECT_EQ(cc.adiciona(), i == 0 ? 0 : erro::ChaveDuplicada);
    }
    EXPECT_EQ(c.registros(), 2);
    EXPECT_EQ(cc.registros(), 1);
    // A lookup of a duplicated key finds the first added.
    c.limpa();
    c.reg.CODFUN = 7;
    c.reg.TIPO = "2";
    c.reg.DATA = dataDe(15, 10, 2021);
    ASSERT_EQ(c.busca(EXPC::CP_CODFOR_CODFUN_TIPO_DATA), 0);
    EXPECT_EQ(c.reg.LINHA, 1);
}

TEST_F(ArquivoDadosTest, PhysicalOrderIsAddingOrderAndKeyOrderBreaksTiesByIt) {
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    // code, day, line
    const int cargas[][3] = {{30, 2, 1}, {10, 5, 2}, {30, 1, 3},
                             {10, 5, 4}, {20, 9, 5}, {10, 1, 6}};
    // Certificates run from 100 to 105 so that the unique key is never in the way; only code and
    // day decide the order under test.
    Long ncert = 100;
    for (const auto& c : cargas) {
        carga(a, ncert++, c[0], c[1], c[2]);
        ASSERT_EQ(a.adiciona(), 0);
    }
    ASSERT_EQ(a.posiciona(), 0);
    EXPECT_EQ(linhasNaOrdem(a), (std::vector<Long>{1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(a.posicionaChave(EXPA::CS_CODFOR_CODFUN_DATA), 0);
    EXPECT_EQ(linhasNaOrdem(a), (std::vector<Long>{6, 2, 4, 5, 3, 1}));
}

TEST_F(ArquivoDadosTest, BatchOfAddsRefusesRepeatsAtOnceAndKeepsEveryKeyOrder) {
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    ASSERT_EQ(a.stream(), 0);
    carga(a, 1, 20, 1, 1);
    ASSERT_EQ(a.adiciona(), 0);
    carga(a, 2, 10, 1, 2);
    ASSERT_EQ(a.adiciona(), 0);
    // Certificate 1 is already in the batch but not flushed. The repeat has to be refused by this
    // very call, not later at `flush`.
    carga(a, 1, 30, 1, 3);
    EXPECT_EQ(a.adiciona(), erro::ChaveDuplicada);
    ASSERT_EQ(a.posicionaChave(EXPA::CS_CODFOR_CODFUN_DATA), 0);
    EXPECT_EQ(linhasNaOrdem(a), (std::vector<Long>{2, 1}));
    ASSERT_EQ(a.flush(), 0);
    ASSERT_EQ(a.fecha(), 0);
    // Looks at the file through SQLite itself, after `fecha`, so that the count comes from what is
    // stored and not from the handle's own state.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(a.caminho().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    // If the statement could not be prepared, `s` would be null and the step below would not
    // return SQLITE_ROW, so the result needs no check of its own here.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index'", -1, &s,
                       nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(s, 0), 3);  // every key is back once the batch ended
    sqlite3_finalize(s);
    sqlite3_close(db);
}

TEST_F(ArquivoDadosTest, AppendSkipsKeysUntilBuildWhichFindsTheRepeat) {
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    ASSERT_EQ(a.stream(), 0);
    carga(a, 1, 1, 1, 1);
    ASSERT_EQ(a.anexa(), 0);
    // The same certificate again: `anexa` does not look at the keys, so both records go in and the
    // count is 2. The repeat shows only when `constroi` tries to make the unique key, and the
    // refusal leaves both records readable.
    carga(a, 1, 1, 1, 2);
    ASSERT_EQ(a.anexa(), 0);
    ASSERT_EQ(a.flush(), 0);
    EXPECT_EQ(a.registros(), 2);
    EXPECT_EQ(a.constroi(), erro::ChaveDuplicada);
    // Key order still works without the keys being built.
    ASSERT_EQ(a.posicionaChave(EXPA::CS_LINHA), 0);
    EXPECT_EQ(linhasNaOrdem(a), (std::vector<Long>{1, 2}));
}

TEST_F(ArquivoDadosTest, BuildAfterAppendMakesTheUniqueKeyBiteAgain) {
    ArquivoDados<ERR> e(pasta.caminho());
    criaEAbre(e);
    // Appended out of order so that the final 1, 2, 3 can come only from the key and not from the
    // order of adding.
    for (Long n : {3, 1, 2}) {
        e.limpa();
        e.reg.NUMERO = n;
        ASSERT_EQ(e.anexa(), 0);
    }
    ASSERT_EQ(e.constroi(), 0);
    // Closing and reopening shows that the unique key is kept in the file and does not depend on
    // the handle that built it.
    ASSERT_EQ(e.fecha(), 0);
    ASSERT_EQ(e.abre(), 0);
    e.limpa();
    e.reg.NUMERO = 2;
    EXPECT_EQ(e.adiciona(), erro::ChaveDuplicada);
    ASSERT_EQ(e.posicionaChave(ERR::CP_NUMERO), 0);
    std::vector<Long> numeros;
    while (e.proximo() == 0)
        numeros.push_back(e.reg.NUMERO);
    EXPECT_EQ(numeros, (std::vector<Long>{1, 2, 3}));
}

TEST_F(ArquivoDadosTest, CreateReplacesContentAlsoOnAnOpenFile) {
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    carga(a, 1, 1, 1, 1);
    ASSERT_EQ(a.adiciona(), 0);
    // On an open handle `cria` empties the file and leaves it open, so the adds below need no
    // `abre`. After `fecha`, further down, the same call leaves it closed and `abre` is needed.
    ASSERT_EQ(a.cria(), 0);
    EXPECT_EQ(a.registros(), 0);
    carga(a, 1, 1, 1, 1);
    EXPECT_EQ(a.adiciona(), 0);  // the keys came back with the new structure
    // The same buffer is added twice on purpose: the first add leaves `reg` as it was, so the
    // second repeats the key just stored.
    EXPECT_EQ(a.adiciona(), erro::ChaveDuplicada);
    ASSERT_EQ(a.fecha(), 0);
    ASSERT_EQ(a.cria(), 0);
    ASSERT_EQ(a.abre(), 0);
    EXPECT_EQ(a.registros(), 0);
}

TEST_F(ArquivoDadosTest, MissingFileGives2AndAWindowOpenCreatesIt) {
    ArquivoDados<EXPB> b(pasta.caminho());
    // A plain `abre` does not make a missing file; it fails and the handle stays closed.
    // `abreOuCria` on the same handle then succeeds and gives an empty file, where the first
    // `proximo` already reports the end.
    EXPECT_EQ(b.abre(), erro::ArquivoNaoEncontrado);
    EXPECT_EQ(ultimoStatus().codigo, 2);
    EXPECT_FALSE(b.aberto());
    ASSERT_EQ(b.abreOuCria(), 0);
    EXPECT_EQ(b.registros(), 0);
    ASSERT_EQ(b.posiciona(), 0);
    EXPECT_EQ(b.proximo(), erro::FimDosRegistros);
    EXPECT_EQ(b.caminho().filename(), "VXDAT90B.db");
}

TEST_F(ArquivoDadosTest, LookupMissDoesNotTouchTheBuffer) {
    ArquivoDados<EXPB> b(pasta.caminho());
    criaEAbre(b);
    b.limpa();
    b.reg.CODFUN = 9;
    // After a miss the caller still has the key it searched for, here 9, and can go on to fill in
    // the rest and add the record.
    EXPECT_EQ(b.busca(EXPB::CP_CODFOR_CODFUN), erro::RegistroNaoEncontrado);
    EXPECT_EQ(b.reg.CODFUN, 9);
    EXPECT_TRUE(b.reg.NOMEFOR.emBranco());
}

TEST_F(ArquivoDadosTest, ChangeAndDeleteActOnTheCurrentRecord) {
    ArquivoDados<PAR> p(pasta.caminho());
    criaEAbre(p);
    // The file is open but no record has been read or added, so there is nothing for `altera` to
    // write over.
    EXPECT_EQ(p.altera(), erro::SemRegistroCorrente);
    p.limpa();
    p.reg.CODUSI = "07";
    p.reg.NOMEUSINA = "USINA EXEMPLO";
    ASSERT_EQ(p.adiciona(), 0);
    ASSERT_EQ(p.posiciona(), 0);
    ASSERT_EQ(p.proximo(), 0);
    p.reg.NOMEUSINA = "OUTRA";
    ASSERT_EQ(p.altera(), 0);
    // Positions and reads again so that the values checked come from the file. CODUSI, which was
    // not touched, must come back along with the changed name, as `altera` writes the record held
    // in the buffer.
    ASSERT_EQ(p.posiciona(), 0);
    ASSERT_EQ(p.proximo(), 0);
    EXPECT_EQ(p.reg.NOMEUSINA.semBrancosFinais(), "OUTRA");
    EXPECT_EQ(p.reg.CODUSI.vista(), "07");
    ASSERT_EQ(p.exclui(), 0);
    EXPECT_EQ(p.registros(), 0);
}

TEST_F(ArquivoDadosTest, EveryFieldTypeRoundTripsExactly) {
    ArquivoDados<EXPD> d(pasta.caminho());
    criaEAbre(d);
    d.limpa();
    d.reg.CODFUN = -5;
    // `deUnidades` counts in units of the last decimal place: 12345 with four places is 1.2345.
    // The next value fills all 15 digits of its field, and -1 with two places is -0.01, where the
    // sign must survive although the whole part is zero.
    d.reg.VALREFATR = Decimal<7, 4>::deUnidades(12345);
    d.reg.TONATRMES = Decimal<15, 3>::deUnidades(999999999999999);
    d.reg.VALPGSAF = Decimal<13, 2>::deUnidades(-1);
    d.reg.TIPOPAGTO = "4";
    ASSERT_EQ(d.adiciona(), 0);
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    carga(a, 1, 2, 3, 4);
    // 21.53 has no exact binary form, so the equality check below passes only if the same double
    // comes back bit for bit.
    a.reg.BRIX = 21.53;
    a.reg.PLACA = std::string_view("\xC7\xC3O", 3);  // Latin-1 bytes stay as they are
    ASSERT_EQ(a.adiciona(), 0);

    ASSERT_EQ(d.posiciona(), 0);
    // Without clearing, the buffer would still hold the values just added and the checks would
    // pass even if nothing were read.
    d.limpa();
    ASSERT_EQ(d.proximo(), 0);
    EXPECT_EQ(d.reg.CODFUN, -5);
    EXPECT_EQ(d.reg.VALREFATR.texto(), "1.2345");
    EXPECT_EQ(d.reg.TONATRMES.texto(), "999999999999.999");
    EXPECT_EQ(d.reg.VALPGSAF.texto(), "-0.01");
    EXPECT_EQ(d.reg.TIPOPAGTO.vista(), "4");
    // A decimal that was not set before the add comes back as zero.
    EXPECT_TRUE(d.reg.ART36MES == (Decimal<7, 2>{}));
    ASSERT_EQ(a.posiciona(), 0);
    a.limpa();
    ASSERT_EQ(a.proximo(), 0);
    EXPECT_EQ(a.reg.BRIX, 21.53);
    EXPECT_EQ(a.reg.DATAP1, dataDe(3, 10, 2021));
    // Three bytes were stored in a field of seven, so four blanks follow them.
    EXPECT_EQ(a.reg.PLACA.vista(), std::string_view("\xC7\xC3O    ", 7));
}

TEST_F(ArquivoDadosTest, OtherStructureVersionEmptiesRunFilesButKeepsTheParameters) {
    {
        ArquivoDados<PAR> p(pasta.caminho());
        criaEAbre(p);
        p.limpa();
        p.reg.CODUSI = "07";
        p.reg.CGCUSINA = "12345678000195";
        ASSERT_EQ(p.adiciona(), 0);
        // Both handles live in this inner block so that they are closed before SQLite opens the
        // files directly below.
        ArquivoDados<EXPB> b(pasta.caminho());
        criaEAbre(b);
        b.reg.CODFUN = 1;
        ASSERT_EQ(b.adiciona(), 0);
    }
    // The character at index 7 tells the two names apart: '0' in VXDAT900.db selects PAR, and 'B'
    // in VXDAT90B.db selects EXPB.
    for (const char* nome : {"VXDAT900.db", "VXDAT90B.db"}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((pasta / nome).c_str(), &db), SQLITE_OK);
        // An older structure: one column fewer and another version number.
        const std::string tabela = nome[7] == '0' ? "PAR" : "EXPB";
        const std::string coluna = nome[7] == '0' ? "EMAILESC" : "MAIORATR";
        ASSERT_EQ(sqlite3_exec(db,
                               ("ALTER TABLE " + tabela + " DROP COLUMN " + coluna +
                                "; PRAGMA user_version = 1")
                                   .c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Opening is enough to bring the structure up to date. PAR keeps its row, with the dropped
    // column back and blank; EXPB is opened without error but its record is gone.
    ArquivoDados<PAR> p(pasta.caminho());
    ASSERT_EQ(p.abre(), 0) << p.status().texto;
    ASSERT_EQ(p.registros(), 1);
    ASSERT_EQ(p.posiciona(), 0);
    ASSERT_EQ(p.proximo(), 0);
    EXPECT_EQ(p.reg.CODUSI.vista(), "07");
    EXPECT_EQ(p.reg.CGCUSINA.vista(), "12345678000195");
    EXPECT_TRUE(p.reg.EMAILESC.emBranco());
    ArquivoDados<EXPB> b(pasta.caminho());
    ASSERT_EQ(b.abre(), 0) << b.status().texto;
    EXPECT_EQ(b.registros(), 0);
}

TEST_F(ArquivoDadosTest, FilesThatAreNoDatabaseGiveAClearErrorAndCreateReplacesThem) {
    ArquivoDados<EXPA> a(pasta.caminho());
    // An empty file, a short text and a block longer than a SQLite header. The empty one matters
    // because SQLite by itself takes a file of zero bytes for a new database, while `abre` must
    // refuse it.
    for (std::string conteudo : {std::string(), std::string("lixo que não é banco de dados", 30),
                                 std::string(5000, '\x07')}) {
        apoio::escreveArquivo(a.caminho(), conteudo);
        EXPECT_EQ(a.abre(), erro::ArquivoInvalido);
        EXPECT_FALSE(a.aberto());
        EXPECT_FALSE(ultimoStatus().texto.empty());
        EXPECT_EQ(ultimoStatus().arquivoDanificado, "VXDAT90A.db");
    }
    // The last of the three contents is still in place here, so `cria` has to replace a file it
    // could not open.
    ASSERT_EQ(a.cria(), 0) << a.status().texto;
    EXPECT_EQ(a.abre(), 0);
}

// The image, whose log is folded into it at close (the run's other files keep theirs beside).
TEST_F(ArquivoDadosTest, TruncatedDatabaseFailsWithACodeNeverACrash) {
    imagemDeTresMilCodigos();
    ArquivoDados<EXPCC> a(pasta.caminho());
    // 8192 bytes is half of the first 16384, the part that the next test skips as the file's own
    // page.
    ASSERT_EQ(::truncate(a.caminho().c_str(), 8192), 0);
    // The damage may be noticed at the opening, at the positioning or at a later read. Any of
    // these will do, provided the pass does not finish as if the file were whole.
    int codigo = a.abre();
    if (codigo == 0) {
        codigo = a.posicionaChave(EXPCC::CP_CODFOR_CODFUN_TIPO_DATA);
        while (codigo == 0)
            codigo = a.proximo();
    }
    EXPECT_NE(codigo, 0);
    EXPECT_NE(codigo, erro::FimDosRegistros);
}

// A page of the table written over, as a failing disk or another program might: the read that
// meets it names the file, and the next operation's status no longer does.
TEST_F(ArquivoDadosTest, DamagedPageIsReportedWithTheFileNameOtherFailuresNever) {
    imagemDeTresMilCodigos();
    ArquivoDados<EXPCC> a(pasta.caminho());
    ASSERT_EQ(a.abre(), 0);
    a.limpa();
    a.reg.CODFUN = 1;
    a.reg.TIPO = "2";
    // An ordinary refusal is reported without naming a damaged file; that name is kept for the
    // case where the file itself cannot be read.
    EXPECT_EQ(a.adiciona(), erro::ChaveDuplicada);
    EXPECT_TRUE(a.status().arquivoDanificado.empty());
    ASSERT_EQ(a.fecha(), 0);
    // The table's root, the first page after the file's own.
    apoio::sobrescreve(a.caminho(), 16384, std::string(4096, '\xA5'));
    // The damage must be met in both orders. Each turn opens and closes the file again, so the
    // second does not depend on the state the first left.
    for (const bool porChave : {false, true}) {
        SCOPED_TRACE(porChave ? "na ordem da chave" : "na ordem física");
        ASSERT_EQ(a.abre(modo::SoLeitura), 0);
        int codigo = porChave ? a.posicionaChave(EXPCC::CP_CODFOR_CODFUN_TIPO_DATA) : a.posiciona();
        while (codigo == 0)
            codigo = a.proximo();
        EXPECT_EQ(codigo, erro::ArquivoInvalido);
        EXPECT_EQ(a.status().arquivoDanificado, "VXDAT9CC.db");
        EXPECT_EQ(ultimoStatus().arquivoDanificado, "VXDAT9CC.db");
        ASSERT_EQ(a.fecha(), 0);
        // A `fecha` that succeeds replaces the last status, so the name of the damaged file does
        // not linger into the next operation.
        EXPECT_TRUE(ultimoStatus().arquivoDanificado.empty());
    }
    ArquivoDados<EXPB> b(pasta.caminho());
    EXPECT_EQ(b.abre(), erro::ArquivoNaoEncontrado);
    EXPECT_TRUE(ultimoStatus().arquivoDanificado.empty());
}

// As a form holds a record while a run puts a new file in the place of the one it opened: the
// record at that rowid is another one now, and a write to the old file would be lost.
TEST_F(ArquivoDadosTest, ChangeOrDeleteThroughAFileReplacedSinceOpeningIsRefused) {
    ArquivoDados<EXPCC> formulario(pasta.caminho());
    // `NegaNada` lets the other handle work on the file while this one stays open.
    ASSERT_EQ(formulario.abreOuCria(modo::LeituraEscrita | modo::NegaNada), 0);
    formulario.reg.CODFUN = 1;
    ASSERT_EQ(formulario.adiciona(), 0);
    // Makes the record at rowid 1 the current one, which the `altera` and `exclui` calls below
    // refer to.
    ASSERT_EQ(formulario.buscaRowid(1), 0);
    formulario.reg.CODFUN = 2;
    ASSERT_EQ(formulario.altera(), 0);  // the file is still the one opened

    ArquivoDados<EXPCC> validacao(pasta.caminho());
    ASSERT_EQ(validacao.recria(), 0);
    ASSERT_EQ(validacao.abre(), 0);
    // This record takes rowid 1 in the new file. An `altera` that went by rowid alone would find a
    // record there, but not the one the form had read.
    validacao.reg.CODFUN = 3;
    ASSERT_EQ(validacao.adiciona(), 0);
    ASSERT_EQ(validacao.fecha(), 0);

    formulario.reg.CODFUN = 4;
    EXPECT_EQ(formulario.altera(), erro::RegistroNaoEncontrado);
    EXPECT_TRUE(apoio::contem(formulario.status().texto, "VXDAT9CC")) << formulario.status().texto;
    EXPECT_EQ(formulario.exclui(), erro::RegistroNaoEncontrado);
    ASSERT_EQ(formulario.fecha(), 0);

    // The new file must hold just the record with code 3: neither the change to 4 nor the delete
    // may have reached it.
    ASSERT_EQ(validacao.abre(modo::SoLeitura), 0);
    ASSERT_EQ(validacao.posiciona(), 0);
    ASSERT_EQ(validacao.proximo(), 0);
    EXPECT_EQ(validacao.reg.CODFUN, 3);
    EXPECT_EQ(validacao.proximo(), erro::FimDosRegistros);
}

TEST_F(ArquivoDadosTest, ReadOnlyFolderGivesAccessDeniedAndLeavesOtherFilesAlone) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    ArquivoDados<PAR> p(pasta.caminho());
    criaEAbre(p);
    p.reg.CODUSI = "07";
    ASSERT_EQ(p.adiciona(), 0);
    ASSERT_EQ(p.fecha(), 0);
    ::chmod(pasta.caminho().c_str(), 0555);
    ArquivoDados<EXPA> a(pasta.caminho());
    // EXPECT rather than ASSERT lets the test go on after an unexpected code, so the folder gets
    // its write permission back in either case. Without that permission, entries can be neither
    // created nor removed in it.
    EXPECT_EQ(a.cria(), erro::AcessoNegado);
    ::chmod(pasta.caminho().c_str(), 0755);
    ASSERT_EQ(p.abre(), 0);
    EXPECT_EQ(p.registros(), 1);
}

TEST_F(ArquivoDadosTest, ReaderSeesTheOldOrTheNewContentWholeWhileAnotherRecreates) {
    ArquivoDados<EXPA> escritor(pasta.caminho());
    criaEAbre(escritor);
    ASSERT_EQ(escritor.stream(), 0);
    for (Long i = 1; i <= 2000; ++i) {
        carga(escritor, i, 1, 1, i);
        ASSERT_EQ(escritor.adiciona(), 0);
    }
    ASSERT_EQ(escritor.flush(), 0);

    ArquivoDados<EXPA> leitor(pasta.caminho());
    ASSERT_EQ(leitor.abre(modo::SoLeitura | modo::NegaNada), 0);
    ASSERT_EQ(leitor.posiciona(), 0);
    std::vector<Long> vistos;
    // The count is tested before `proximo`, so the loop stops after ten records without reading an
    // eleventh that would be missing from `vistos`.
    for (int i = 0; i < 10 && leitor.proximo() == 0; ++i)
        vistos.push_back(leitor.reg.NCERT);

    // Re-created and refilled with other content while the reader is in the middle.
    ASSERT_EQ(escritor.stream(), 0);
    // The batch is begun before `cria`, so emptying the file and refilling it reach other handles
    // together at `flush`.
    ASSERT_EQ(escritor.cria(), 0);
    for (Long i = 1; i <= 500; ++i) {
        carga(escritor, 100000 + i, 2, 2, i);
        ASSERT_EQ(escritor.adiciona(), 0);
    }
    ASSERT_EQ(escritor.flush(), 0);

    while (leitor.proximo() == 0)
        vistos.push_back(leitor.reg.NCERT);
    EXPECT_EQ(leitor.status().codigo, erro::FimDosRegistros);
    // Ten records read before the replacement and 1990 after it: the pass stays on the content it
    // began with, with no certificate from 100001 up mixed in.
    ASSERT_EQ(vistos.size(), 2000u);
    for (std::size_t i = 0; i < vistos.size(); ++i)
        ASSERT_EQ(vistos[i], static_cast<Long>(i + 1));

    // A new pass sees the new content.
    ASSERT_EQ(leitor.posiciona(), 0);
    vistos.clear();
    while (leitor.proximo() == 0)
        vistos.push_back(leitor.reg.NCERT);
    ASSERT_EQ(vistos.size(), 500u);
    EXPECT_EQ(vistos.front(), 100001);
}

// Loads numbered from `primeira`, certificates and lines increasing, codes going back and forth.
std::vector<EXPA> cargasNumeradas(Long primeira, std::size_t n) {
    std::vector<EXPA> cargas(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Long k = primeira + static_cast<Long>(i);
        cargas[i].NCERT = k;
        cargas[i].LINHA = k;
        cargas[i].CODFUN = 1 + k % 7;
        cargas[i].DATAP1 = dataDe(1 + k % 15, 10, 2021);
        cargas[i].PLACA = "ABC1234";
        cargas[i].BRIX = k / 8.0;
    }
    return cargas;
}

TEST_F(ArquivoDadosTest, ManyPerStatementStoreEachInOrderWithAllItsFields) {
    // The sizes include none, one, and those just below, at and just above 64; 200 is three times
    // 64 plus 8, so the last group would be a partial one.
    for (const std::size_t n : {0, 1, 63, 64, 65, 200}) {
        SCOPED_TRACE(n);
        ArquivoDados<EXPA> a(pasta.caminho());
        criaEAbre(a);
        const std::vector<EXPA> cargas = cargasNumeradas(1, n);
        // 99 is not one of the sizes, so a matching count must have been set by the call, also
        // when there was nothing to store.
        std::size_t gravadas = 99;
        ASSERT_EQ(a.anexaVarios(cargas.data(), cargas.size(), &gravadas), 0) << a.status().texto;
        EXPECT_EQ(gravadas, n);
        // After the call the handle stands at the last record stored, or at 0 when there was none.
        EXPECT_EQ(a.rowid(), static_cast<std::int64_t>(n));
        ASSERT_EQ(a.constroi(), 0);
        ASSERT_EQ(a.posiciona(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(a.proximo(), 0);
            EXPECT_EQ(a.rowid(), static_cast<std::int64_t>(i + 1));
            EXPECT_EQ(a.reg.NCERT, cargas[i].NCERT);
            EXPECT_EQ(a.reg.CODFUN, cargas[i].CODFUN);
            EXPECT_EQ(a.reg.DATAP1, cargas[i].DATAP1);
            EXPECT_EQ(a.reg.BRIX, cargas[i].BRIX);
            EXPECT_EQ(a.reg.PLACA.vista(), "ABC1234");
        }
        EXPECT_EQ(a.proximo(), erro::FimDosRegistros);
        ASSERT_EQ(a.fecha(), 0);
    }
}

TEST_F(ArquivoDadosTest, ContentBuiltApartIsUnseenUntilCloseThenReplacesTheFileWhole) {
    {
        ArquivoDados<EXPA> antigo(pasta.caminho());
        criaEAbre(antigo);
        const std::vector<EXPA> cargas = cargasNumeradas(1, 2000);
        std::size_t gravadas = 0;
        ASSERT_EQ(antigo.anexaVarios(cargas.data(), cargas.size(), &gravadas), 0);
        ASSERT_EQ(antigo.constroi(), 0);
        ASSERT_EQ(antigo.fecha(), 0);
    }
    // A reader in the middle of the old content, and a writer whose last add is still in the log.
    ArquivoDados<EXPA> leitor(pasta.caminho());
    ASSERT_EQ(leitor.abre(modo::SoLeitura | modo::NegaNada), 0);
    // The first read fixes the content this reader will see, so it must come before the other
    // writer's add: one of the 2000 records is read here and 1999 remain.
    ASSERT_EQ(leitor.posiciona(), 0);
    ASSERT_EQ(leitor.proximo(), 0);
    ArquivoDados<EXPA> outro(pasta.caminho());
    ASSERT_EQ(outro.abre(modo::LeituraEscrita | modo::NegaNada), 0);
    carga(outro, 999999, 1, 1, 2001);
    ASSERT_EQ(outro.adiciona(), 0);

    ArquivoDados<EXPA> novo(pasta.caminho());
    // The keys listed are those to be made with the load. The one by code and date is left out so
    // that `constroi` has something to build later on the finished file.
    ASSERT_EQ(novo.criaSubstituto({EXPA::CP_NCERT, EXPA::CS_LINHA}), 0) << novo.status().texto;
    const std::vector<EXPA> cargas = cargasNumeradas(5001, 130);
    std::size_t gravadas = 0;
    ASSERT_EQ(novo.anexaVarios(cargas.data(), cargas.size(), &gravadas), 0);
    // A single `anexa` after the block of 130 goes to the end of the same content, which makes 131
    // records in all.
    carga(novo, 9999, 3, 3, 9999);
    ASSERT_EQ(novo.anexa(), 0);
    {
        ArquivoDados<EXPA> durante(pasta.caminho());
        ASSERT_EQ(durante.abre(modo::SoLeitura | modo::NegaNada), 0);
        // The 2000 old loads plus the one added by `outro`; nothing of the 131 being prepared
        // shows yet.
        EXPECT_EQ(durante.registros(), 2001);
    }
    // Closing is the step that puts the new content in the file's place, after which the `.novo`
    // file beside it is gone.
    ASSERT_EQ(novo.fecha(), 0) << novo.status().texto;
    EXPECT_FALSE(std::filesystem::exists(pasta / "VXDAT90A.db.novo"));

    // The reader goes on through the old content whole; one that opens now sees the new.
    std::int64_t restantes = 0;
    while (leitor.proximo() == 0)
        ++restantes;
    EXPECT_EQ(leitor.status().codigo, erro::FimDosRegistros);
    EXPECT_EQ(restantes, 1999);  // its snapshot was taken before the other writer's add
    ArquivoDados<EXPA> depois(pasta.caminho());
    ASSERT_EQ(depois.abre(), 0) << depois.status().texto;
    EXPECT_EQ(depois.registros(), 131);
    depois.limpa();
    depois.reg.NCERT = 5100;
    ASSERT_EQ(depois.busca(EXPA::CP_NCERT), 0);
    // Certificate 5001 is at rowid 1, so 5100 is at rowid 100.
    EXPECT_EQ(depois.rowid(), 100);
    // The key left out of the load is built on the file in place.
    ASSERT_EQ(depois.constroi(), 0);
    ASSERT_EQ(depois.posicionaChave(EXPA::CS_CODFOR_CODFUN_DATA), 0);
    ASSERT_EQ(depois.proximo(), 0);
    // Consecutive numbers go through all seven codes, so the lowest code in key order is 1.
    EXPECT_EQ(depois.reg.CODFUN, 1);
    ASSERT_EQ(depois.posiciona(), 0);
    EXPECT_EQ(linhasNaOrdem(depois).back(), 9999);
}

TEST_F(ArquivoDadosTest, RecreatedByAnEmptyFileInItsPlaceWithEveryKey) {
    ArquivoDados<EXPA> a(pasta.caminho());
    criaEAbre(a);
    carga(a, 4567, 1, 1, 1);
    ASSERT_EQ(a.adiciona(), 0);
    // Unlike `cria`, which also works on an open handle, `recria` refuses one. Once it succeeds
    // the file is still closed and needs `abre`.
    EXPECT_EQ(a.recria(), erro::ArquivoEmUso);  // only a closed file is put aside
    ASSERT_EQ(a.fecha(), 0);
    ASSERT_EQ(a.recria(), 0) << a.status().texto;
    EXPECT_FALSE(a.aberto());
    ASSERT_EQ(a.abre(), 0);
    EXPECT_EQ(a.registros(), 0);
    carga(a, 4567, 2, 2, 2);
    ASSERT_EQ(a.adiciona(), 0);
    carga(a, 4567, 3, 3, 3);
    EXPECT_EQ(a.adiciona(), erro::ChaveDuplicada);  // the unique key is there from the start
}

TEST_F(ArquivoDadosTest, BuildKilledMidwayLeavesTheFileAsItWasAndTheNextBuildGoesOn) {
    {
        ArquivoDados<EXPA> antigo(pasta.caminho());
        criaEAbre(antigo);
        carga(antigo, 1, 1, 1, 1);
        ASSERT_EQ(antigo.adiciona(), 0);
    }
    // The handle above was closed by its block before the fork, as a SQLite connection must not be
    // carried into a child process.
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        ArquivoDados<EXPA> a(pasta.caminho());
        const std::vector<EXPA> cargas = cargasNumeradas(1, 20000);
        std::size_t gravadas = 0;
        const bool ok = a.criaSubstituto({EXPA::CS_LINHA}) == 0 &&
                        a.anexaVarios(cargas.data(), cargas.size(), &gravadas) == 0;
        // SIGKILL ends the child on the spot, with no destructor and no `fecha`, so the load is
        // never put in place and its `.novo` file stays behind.
        raise(SIGKILL);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(filho, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(std::filesystem::exists(pasta / "VXDAT90A.db.novo"));

    ArquivoDados<EXPA> a(pasta.caminho());
    ASSERT_EQ(a.abre(modo::SoLeitura | modo::NegaNada), 0);
    EXPECT_EQ(a.registros(), 1);
    ASSERT_EQ(a.fecha(), 0);
    // The `.novo` file left by the child does not get in the way, and none of its 20000 loads may
    // appear in the result: only load 7 does.
    ASSERT_EQ(a.criaSubstituto({}), 0);
    carga(a, 7, 7, 7, 7);
    ASSERT_EQ(a.anexa(), 0);
    ASSERT_EQ(a.constroi(), 0);
    ASSERT_EQ(a.fecha(), 0);
    ASSERT_EQ(a.abre(), 0);
    EXPECT_EQ(a.registros(), 1);
    ASSERT_EQ(a.posiciona(), 0);
    EXPECT_EQ(linhasNaOrdem(a), std::vector<Long>{7});
}

}  // namespace

namespace {

// A disk that refuses a write, made by a file-size limit of `bytes` in a child process that runs
// `corpo`: the engine's code the child ended with, or -1 when it crashed.
int codigoNumDiscoCheio(rlim_t bytes, const std::function<int()>& corpo) {
    const pid_t filho = fork();
    if (filho == 0) {
        // Going past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
        // the write return an error that the engine can report.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &limite);
        // `_exit` leaves without running the exit handlers and static destructors copied from the
        // test process.
        _exit(corpo());
    }
    int status = 0;
    waitpid(filho, &status, 0);
    return filho > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArquivoDadosDiscoCheio, RefusedWriteGivesACodeAndLeavesOtherFilesAlone) {
    apoio::PastaTemporaria pasta;
    {
        ArquivoDados<PAR> p(pasta.caminho());
        ASSERT_EQ(p.cria(), 0);
        ASSERT_EQ(p.abre(), 0);
        p.reg.CODUSI = "07";
        ASSERT_EQ(p.adiciona(), 0);
        ASSERT_EQ(p.fecha(), 0);
    }
    const int codigo = codigoNumDiscoCheio(256 * 1024, [&] {
        ArquivoDados<EXPA> a(pasta.caminho());
        int codigo = a.cria();
        if (codigo == 0) codigo = a.abre();
        if (codigo == 0) codigo = a.stream();
        // The loop stops at the first refusal, and far more loads are offered than the limit
        // should let through. A refusal put off until the end is still caught by `fecha`.
        for (Long i = 1; codigo == 0 && i <= 200000; ++i) {
            a.limpa();
            a.reg.NCERT = i;
            a.reg.LINHA = i;
            codigo = a.adiciona();
        }
        if (codigo == 0) codigo = a.fecha();
        const bool textoClaro = !ultimoStatus().texto.empty();
        // 100 stands for nothing refused and 101 for a refusal without a text. Neither is among
        // the codes accepted below, so both make the test fail with a telling number.
        return codigo == 0 ? 100 : textoClaro ? codigo : 101;
    });
    EXPECT_TRUE(codigo == erro::DiscoCheio || codigo == erro::ErroDeEntradaSaida) << codigo;
    ArquivoDados<PAR> p(pasta.caminho());
    ASSERT_EQ(p.abre(), 0);
    EXPECT_EQ(p.registros(), 1);
    ArquivoDados<EXPA> a(pasta.caminho());
    EXPECT_EQ(a.abreOuCria(), 0);  // the refused file is still usable, or re-created
}

// EXPA in `pasta` holding one load, of an earlier run.
void comUmaCarga(const std::filesystem::path& pasta) {
    ArquivoDados<EXPA> antigo(pasta);
    ASSERT_EQ(antigo.cria(), 0);
    ASSERT_EQ(antigo.abre(), 0);
    antigo.reg.NCERT = 1;
    ASSERT_EQ(antigo.adiciona(), 0);
}

// A content built apart whose write is refused is dropped: the file is left empty, never holding
// a part of the new loads or the old ones of another run.
TEST(ArquivoDadosDiscoCheio, RefusedWriteOfAContentBuiltApartLeavesTheFileEmpty) {
    apoio::PastaTemporaria pasta;
    comUmaCarga(pasta.caminho());
    const int codigo = codigoNumDiscoCheio(512 * 1024, [&] {
        ArquivoDados<EXPA> a(pasta.caminho());
        std::vector<EXPA> cargas(200000);
        for (std::size_t i = 0; i < cargas.size(); ++i)
            cargas[i].NCERT = cargas[i].LINHA = static_cast<Long>(i + 1);
        std::size_t gravadas = 0;
        int codigo = a.criaSubstituto({EXPA::CP_NCERT});
        // Nothing need reach the disk before the end: the refusal may come at the close.
        if (codigo == 0) codigo = a.anexaVarios(cargas.data(), cargas.size(), &gravadas);
        // Closes even after a failed load, since the leftover content is dropped by then, but the
        // first failure is the one returned.
        const int fechando = a.fecha();
        if (codigo == 0) codigo = fechando;
        return codigo == 0 ? 100 : codigo;
    });
    EXPECT_TRUE(codigo == erro::DiscoCheio || codigo == erro::ErroDeEntradaSaida) << codigo;
    EXPECT_FALSE(std::filesystem::exists(pasta / "VXDAT90A.db.novo"));
    ArquivoDados<EXPA> a(pasta.caminho());
    ASSERT_EQ(a.abre(modo::SoLeitura | modo::NegaNada), 0);
    // Zero tells this outcome from the load of the earlier run, which would give 1, and from a
    // part of the 200000 new ones.
    EXPECT_EQ(a.registros(), 0);
}

// As a content built apart, one written directly whose write is refused, while the loads come or
// once they are all in (the keys' pages, written last, by `flush` or else by `fecha`), is dropped
// and the file left empty; the failure reads as SQLite's own would, naming the step, and comes at
// the step that writes what passes the limit.
TEST(ArquivoDadosDiscoCheio, RefusedWriteOfAFileWrittenDirectlyLeavesItEmpty) {
    const std::vector<EXPA> cargas = cargasNumeradas(1, 20000);
    // The records given as they are, or encoded before.
    auto constroi = [&](ArquivoDados<EXPA>& a, bool codificados = false) {
        std::size_t gravadas = 0;
        int codigo = a.criaDireto({}, cargas.size());
        if (codigo != 0) return codigo;
        if (!codificados) return a.anexaDireto(cargas.data(), cargas.size(), &gravadas);
        RegistrosCodificados registros = a.codificacaoDireta();
        for (const EXPA& carga : cargas)
            ArquivoDados<EXPA>::codificaDireto(carga, registros);
        return a.anexaDireto(registros, cargas.size(), &gravadas);
    };
    // The size of the complete file, measured without a limit. The cases below take 32768 bytes
    // off it, so that the loads fit and only the writing at the end is refused.
    rlim_t inteiro = 0;
    {
        apoio::PastaTemporaria pasta;
        ArquivoDados<EXPA> a(pasta.caminho());
        ASSERT_EQ(constroi(a), 0);
        ASSERT_EQ(a.fecha(), 0);
        inteiro = std::filesystem::file_size(pasta / "VXDAT90A.db");
    }
    enum class Etapa { Carga, Flush, Fecha };
    struct Caso {
        rlim_t limite;
        const char* onde;
        bool comFlush;  // the keys written by `flush` before `fecha`
        // The step at which the first nonzero code must appear.
        Etapa recusada;
    };
    for (const Caso caso : {Caso{256 * 1024, "incluindo", true, Etapa::Carga},
                            Caso{inteiro - 2 * 16384, "gravando lote", false, Etapa::Fecha},
                            Caso{inteiro - 2 * 16384, "gravando lote", true, Etapa::Flush}})
        for (const bool codificados : {false, true}) {
            SCOPED_TRACE(std::string(caso.onde) + (caso.comFlush ? ", com flush" : ""));
            SCOPED_TRACE(codificados);
            apoio::PastaTemporaria pasta;
            comUmaCarga(pasta.caminho());
            const int codigo = codigoNumDiscoCheio(caso.limite, [&] {
                ArquivoDados<EXPA> a(pasta.caminho());
                int codigo = constroi(a, codificados);
                // Follows the step under way: it moves on to Flush just before that call, and to
                // Fecha only when everything before the closing succeeded.
                Etapa etapa = Etapa::Carga;
                if (codigo == 0 && caso.comFlush) {
                    etapa = Etapa::Flush;
                    codigo = a.flush();
                }
                const int fechando = a.fecha();
                if (codigo == 0) {
                    etapa = Etapa::Fecha;
                    codigo = fechando;
                }
                // The texts are compared after `fecha`, so the message of an earlier failure must
                // also survive the closing, both in the handle and in the last status.
                const std::string esperado =
                    textoDoErro(codigo) + " (VXDAT90A, " + caso.onde + ": disk I/O error)";
                const bool comoOSqlite =
                    a.status().texto == esperado && ultimoStatus().texto == esperado;
                // The child can report only a number: 100 when nothing was refused, 101 when the
                // text differs, 102 when the failure came at another step, and otherwise the
                // engine's code.
                return codigo == 0              ? 100
                       : !comoOSqlite           ? 101
                       : etapa != caso.recusada ? 102
                                                : codigo;
            });
            EXPECT_EQ(codigo, erro::ErroDeEntradaSaida);
            EXPECT_FALSE(std::filesystem::exists(pasta / "VXDAT90A.db.novo"));
            ArquivoDados<EXPA> a(pasta.caminho());
            ASSERT_EQ(a.abre(modo::SoLeitura | modo::NegaNada), 0);
            EXPECT_EQ(a.registros(), 0);
        }
}

}  // namespace

TEST(ArquivoDadosRowid, RecordIsFoundByItsPlaceAndChangedThere) {
    apoio::PastaTemporaria pasta;
    store::ArquivoDados<store::ERR> err(pasta.caminho());
    ASSERT_EQ(err.abreOuCria(), 0);
    std::int64_t segundo = 0;
    for (store::Long n : {10, 20, 30}) {
        err.reg.NUMERO = n;
        ASSERT_EQ(err.adiciona(), 0);
        // Keeps the place of the middle record, so that finding it cannot be mistaken for landing
        // on the first or the last.
        if (n == 20) segundo = err.rowid();
    }
    // Empties the buffer, which still holds 30, so that the 20 below has to come from the file.
    err.reg = {};
    ASSERT_EQ(err.buscaRowid(segundo), 0);
    EXPECT_EQ(err.reg.NUMERO, 20);
    EXPECT_EQ(err.rowid(), segundo);
    err.reg.NUMERO = 21;
    ASSERT_EQ(err.altera(), 0);
    // Reads the same place again: the change is stored under the rowid the record already had.
    ASSERT_EQ(err.buscaRowid(segundo), 0);
    EXPECT_EQ(err.reg.NUMERO, 21);

    err.reg.NUMERO = 99;
    // Only three records were added, so nothing is at this place. The unsaved 99 shows that a miss
    // leaves the buffer alone, as it does for a lookup by key.
    EXPECT_EQ(err.buscaRowid(segundo + 100), store::erro::RegistroNaoEncontrado);
    EXPECT_EQ(err.reg.NUMERO, 99);  // left as it was
    EXPECT_EQ(err.fecha(), 0);
}
