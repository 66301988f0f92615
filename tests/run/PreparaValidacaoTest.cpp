/*
 * Exercises the preparation of a validation run against temporary folders and a silent interface
 * whose recorded boxes stand in for what a user would see. Tests store parameters first, then open
 * the preparation, which fills the shared validation state with period and label. They next set
 * the period and folders by hand and call the run or one of its steps. Refusals are judged by the
 * returned result, the last box shown and the files left in the working folder. Parameters and the
 * settings file are also tested by themselves, by writing values and reading them back.
 */
#include <gtest/gtest.h>

#include "apoio/Apoio.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"

namespace {

// The order of the members matters: v is built from the path of trabalho and from ui, so both must
// be declared before it. Reverse destruction then ends v while they still exist.
class PreparaValidacaoTest : public ::testing::Test {
  protected:
    apoio::PastaTemporaria trabalho;
    apoio::PastaTemporaria origem;
    apoio::PastaTemporaria destino;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{trabalho.caminho(), ui};

    // Stores parameters through the same call the program uses. A failed ASSERT here leaves this
    // helper but not the test that called it, so the test then goes on without parameters.
    void parametros(const char* codigo, const char* nome, char validarD = 'N') {
        run::AlteracaoParametros p;
        p.codigo = codigo;
        p.unidade = nome;
        p.validarD = validarD;
        ASSERT_EQ(run::GravaParametros(v, p), 0);
    }

    // Needs a box to have been shown already, since back() on an empty list is undefined. Tests
    // call it after a step that is expected to show one.
    const contexto::Caixa& ultimaCaixa() const { return ui.caixas().back(); }
};

TEST_F(PreparaValidacaoTest, RefusesToOpenWithoutParameters) {
    run::PreparaValidacao p(v, {18, 12, 2026});
    EXPECT_FALSE(p.abre());
    ASSERT_EQ(ui.caixas().size(), 1u);
    EXPECT_EQ(ultimaCaixa().titulo, "ERROR");
    EXPECT_EQ(ultimaCaixa().texto, "Vá em Parâmetros e Inclua os Dados");
    EXPECT_EQ(ultimaCaixa().icone, contexto::Icone::Interrogacao);
}

TEST_F(PreparaValidacaoTest, OpeningFillsThePeriodAndTheLabel) {
    struct Caso {
        const char* nome;
        std::string rotulo;
    };
    // The label is the trimmed name plus the code in parentheses, cut after 19 characters. "USINA
    // SAO JOAO (07)" has exactly 19 and fits; a 17-character name leaves room for just the blank
    // and the opening parenthesis.
    const Caso casos[] = {
        {"USINA EXEMPLO", "USINA EXEMPLO (07)"},
        {"  USINA SAO JOAO  ", "USINA SAO JOAO (07)"},
        {"USINA DE 17 CHARS", "USINA DE 17 CHARS ("},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        parametros("07", c.nome);
        run::PreparaValidacao p(v, {18, 12, 2026});
        ASSERT_TRUE(p.abre());
        EXPECT_EQ(p.LOC_NOMEUSINA, c.rotulo);
        EXPECT_EQ(v.NOMEUSINA, c.rotulo);
    }
    // Year and month come from the date given to the constructor, but the fortnight does not: day
    // 18 lies in the second half of December and QZ is still 1 after opening.
    EXPECT_EQ(v.ANO, 2026);
    EXPECT_EQ(v.MES, 12);
    EXPECT_EQ(v.QZ, 1);
    EXPECT_EQ(v.ChecaClarificante, 'S');
}

TEST_F(PreparaValidacaoTest, FileDBelongsToTheRunOnlyForAnUpperCaseS) {
    for (char resposta : {'S', 's', 'N'}) {
        SCOPED_TRACE(resposta);
        parametros("07", "USINA", resposta);
        run::PreparaValidacao p(v, {1, 1, 2021});
        ASSERT_TRUE(p.abre());
        // The lower-case 's' gives the same result as 'N', so the stored answer is compared with
        // its case. The flag in v and the label shown to the user must agree.
        EXPECT_EQ(v.ValidaArquivoD, resposta == 'S');
        EXPECT_EQ(p.LOC_VALIDAD, resposta == 'S' ? "Validar D" : "Não Validar D");
    }
}

TEST_F(PreparaValidacaoTest, NamesAndDaysOfThePeriod) {
    parametros("07", "USINA");
    run::PreparaValidacao p(v, {1, 1, 2021});
    ASSERT_TRUE(p.abre());
    struct Caso {
        int ano, mes, qz;
        const char* zip;
        store::Data inicio, fim;
    };
    // A name is the mill code, the fortnight, two digits of month and two of year: code 07,
    // fortnight 2, March 2021 gives 07 2 03 21. The cases cover a zero-padded month, the end of
    // December, a leap February and a first fortnight that ends on the 15th.
    const Caso casos[] = {
        {2021, 3, 2, "0720321.ZIP", store::dataDe(16, 3, 2021), store::dataDe(31, 3, 2021)},
        {2021, 12, 2, "0721221.ZIP", store::dataDe(16, 12, 2021), store::dataDe(31, 12, 2021)},
        {2024, 2, 2, "0720224.ZIP", store::dataDe(16, 2, 2024), store::dataDe(29, 2, 2024)},
        {2023, 10, 1, "0711023.ZIP", store::dataDe(1, 10, 2023), store::dataDe(15, 10, 2023)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.zip);
        // The period is set after opening because opening overwrites it. MontaNomesArquivos then
        // derives names and dates from these three fields, so it has to be called again for each
        // case.
        v.ANO = c.ano;
        v.MES = c.mes;
        v.QZ = c.qz;
        p.MontaNomesArquivos();
        EXPECT_EQ(v.NomeArquivoZIP, c.zip);
        // The constructor taking a pointer and a length keeps the first 7 characters of the ZIP
        // name, the stem that the text files share.
        EXPECT_EQ(v.NomeArquivoA, std::string(c.zip, 7) + "A.TXT");
        EXPECT_EQ(v.NomeArquivoD, std::string(c.zip, 7) + "D.TXT");
        EXPECT_EQ(v.InicioQuinzena, c.inicio);
        EXPECT_EQ(v.FimQuinzena, c.fim);
    }
    // Completes the leap-year case above: 2023 is a common year, so February ends on the 28th.
    EXPECT_EQ(run::UltimoDiaDoMes(store::dataDe(16, 2, 2023)), store::dataDe(28, 2, 2023));
}

TEST_F(PreparaValidacaoTest, RunRefusesAMissingPeriodOrSourceFolder) {
    parametros("07", "USINA");
    run::PreparaValidacao p(v, {1, 1, 2021});
    ASSERT_TRUE(p.abre());
    // Zero counts as a period not given. The fortnight is put right afterwards, so that the second
    // call gets past this check and reaches the one for the source folder.
    v.QZ = 0;
    EXPECT_EQ(p.valida(), run::Resultado::Recusado);
    EXPECT_EQ(ultimaCaixa().texto, "É Obrigatório Informar ANO, MÊS e QZ");
    EXPECT_EQ(ultimaCaixa().icone, contexto::Icone::Exclamacao);
    v.QZ = 1;
    // A folder made of blanks alone counts as empty.
    p.PASTADADOS = "   ";
    EXPECT_EQ(p.valida(), run::Resultado::Recusado);
    EXPECT_EQ(ultimaCaixa().texto, "É Obrigatório Informar a Pasta de Origem dos Dados");
}

TEST_F(PreparaValidacaoTest, MissingBStopsTheCopyWithAEmptyRunAndCanRunAgain) {
    parametros("07", "USINA");
    run::PreparaValidacao p(v, {1, 1, 2021});
    ASSERT_TRUE(p.abre());
    v.ANO = 2021;
    v.MES = 3;
    v.QZ = 2;
    // The trailing blanks must be dropped before the path is used: the box below is expected to
    // name the folder without them.
    p.PASTADADOS = origem.caminho().string() + "  ";
    apoio::escreveArquivo(origem / "0720321A.TXT", "conteudo A\r\n");
    // The second pass shows that a refused run leaves nothing open or half made that would stop
    // the next one. It must give the same boxes and the same files.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        EXPECT_EQ(p.valida(), run::Resultado::Recusado);
        const auto& caixas = ui.caixas();
        ASSERT_GE(caixas.size(), 2u);
        // A failed copy shows two boxes, first the one naming the file and then the run's own. The
        // copy's box is therefore the last but one.
        const contexto::Caixa& copia = caixas[caixas.size() - 2];
        EXPECT_EQ(copia.titulo, "ERRO DE CÓPIA");
        EXPECT_EQ(copia.texto,
                  "Arquivo  " + (origem / "0720321B.TXT").string() + "|não localizado|ERRO: 2");
        EXPECT_EQ(ultimaCaixa().titulo, "Erro");
        EXPECT_EQ(ultimaCaixa().texto, "VALIDAÇÃO FALHOU!|Copia de Arquivos");
        EXPECT_EQ(ultimaCaixa().icone, contexto::Icone::Pare);
        // A was copied before B was found missing, and the refusal does not take it away.
        EXPECT_EQ(apoio::leArquivo(trabalho / "0720321A.TXT"), "conteudo A\r\n");
        // The working data files must exist and hold no records after the refusal, so that opening
        // them succeeds and a reader finds an empty run.
        for (store::ArquivoDadosBase* f : std::initializer_list<store::ArquivoDadosBase*>{
                 &v.err, &v.expa, &v.expb, &v.expc, &v.expd, &v.expcc}) {
            ASSERT_EQ(f->abre(), 0);
            EXPECT_EQ(f->registros(), 0);
            f->fecha();
        }
    }
}

// A working directory whose disk cannot take the copy of A: the box keeps its text and adds what
// refused the copy, in the system's own code; no part of A is left in the working directory.
TEST(PreparaValidacaoDiscoCheio, CopyRefusedByAFullDiskNamesTheDiskAndLeavesNoPartOfIt) {
    // The disk has 256 KiB and the file A written below has 1 MiB, so the copy runs out of space
    // partway, while the small parameter file still fits. Where such a disk cannot be mounted the
    // test is skipped.
    const apoio::DiscoPequeno disco(256 << 10);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    apoio::PastaTemporaria origem;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(disco.caminho(), ui);
    run::AlteracaoParametros par;
    par.codigo = "07";
    ASSERT_EQ(run::GravaParametros(v, par), 0);
    run::PreparaValidacao p(v, {1, 1, 2021});
    ASSERT_TRUE(p.abre());
    v.ANO = 2021;
    v.MES = 3;
    v.QZ = 2;
    // Called by hand because the copy step is tested without valida, and the copy needs the names
    // already built from the period.
    p.MontaNomesArquivos();
    p.PASTADADOS = origem.caminho().string();
    apoio::escreveArquivo(origem / "0720321A.TXT", std::string(1 << 20, 'A'));

    EXPECT_EQ(p.CopiaArquivosOrigem(), 1);
    ASSERT_FALSE(ui.caixas().empty());
    EXPECT_EQ(ui.caixas().back().titulo, "ERRO DE CÓPIA");
    EXPECT_EQ(ui.caixas().back().texto, "Arquivo  " + (origem / "0720321A.TXT").string() +
                                            "|não localizado|ERRO: 28|Disco cheio: não há espaço "
                                            "no disco da pasta " +
                                            disco.caminho().string());
    EXPECT_FALSE(std::filesystem::exists(disco / "0720321A.TXT"));
}

TEST_F(PreparaValidacaoTest, UnsafeMillCodeIsRefusedBeforeAnyFileIsTouched) {
    run::AlteracaoParametros p;
    // The code becomes part of file names, so parent folders, both kinds of slash, a drive colon
    // and a control character are refused when the parameters are saved.
    for (const char* codigo : {"..", "a/", "\\x", ":1", "\n1"}) {
        SCOPED_TRACE(codigo);
        p.codigo = codigo;
        EXPECT_EQ(run::GravaParametros(v, p), 1);
        EXPECT_EQ(ultimaCaixa().texto, run::textoCodigoUsinaInvalido);
    }
    // End of records on reading shows that none of the refused codes was stored, not even in part.
    EXPECT_EQ(run::LeParametros(v), store::erro::FimDosRegistros);
    // A code stored by other means is refused by the run itself.
    ASSERT_EQ(v.par.abre(), 0);
    v.par.limpa();
    v.par.reg.CODUSI = "..";
    ASSERT_EQ(v.par.adiciona(), 0);
    v.par.fecha();
    run::PreparaValidacao prepara(v, {1, 1, 2021});
    ASSERT_TRUE(prepara.abre());
    prepara.PASTADADOS = origem.caminho().string();
    // Plain text under the name of a working file. Had the run created or emptied that file before
    // checking the code, the text would be gone.
    apoio::escreveArquivo(trabalho / "VXDATERR.db", "sentinela");
    EXPECT_EQ(prepara.valida(), run::Resultado::Recusado);
    EXPECT_EQ(ultimaCaixa().texto, run::textoCodigoUsinaInvalido);
    EXPECT_EQ(apoio::leArquivo(trabalho / "VXDATERR.db"), "sentinela");
}

TEST_F(PreparaValidacaoTest, ParametersKeepTheFormsCnpjRule) {
    run::AlteracaoParametros p;
    p.cnpj = "11222333000181";
    EXPECT_EQ(run::GravaParametros(v, p), 0);
    // Differs from the accepted number above in its last check digit alone, so the refusal can
    // come from nothing but the check digits.
    p.cnpj = "11222333000182";
    EXPECT_EQ(run::GravaParametros(v, p), 1);
    EXPECT_EQ(ultimaCaixa().texto, "CNPJ está Errado!");
    EXPECT_EQ(ultimaCaixa().titulo, "ERRO");
    p.cnpj = "191";  // a CNPJ that lost its leading zeros is tested with them
    EXPECT_EQ(run::GravaParametros(v, p), 0);
    ASSERT_EQ(run::LeParametros(v), 0);
    EXPECT_EQ(v.par.reg.CGCUSINA.vista(), "00000000000191");
    // A CNPJ may hold letters in its first twelve positions; the last two stay numeric check
    // digits. It must be stored as typed.
    p.cnpj = "12ABC34501DE35";
    EXPECT_EQ(run::GravaParametros(v, p), 0);
    ASSERT_EQ(run::LeParametros(v), 0);
    EXPECT_EQ(v.par.reg.CGCUSINA.vista(), "12ABC34501DE35");
    // An empty optional means "leave as stored", not "clear": the CNPJ saved before is still there
    // at the end. The answer about file D is kept as the first character of EMAILESC, a field 50
    // wide padded with blanks.
    p.cnpj.reset();
    p.validarD = 'S';
    EXPECT_EQ(run::GravaParametros(v, p), 0);
    ASSERT_EQ(run::LeParametros(v), 0);
    EXPECT_EQ(v.par.reg.EMAILESC.vista(), "S" + std::string(49, ' '));
    EXPECT_EQ(v.par.reg.CGCUSINA.vista(), "12ABC34501DE35");
}

TEST_F(PreparaValidacaoTest, FoldersComeFromAndGoToTheSettings) {
    run::ArquivoIni ini(trabalho / "Zentra.INI");
    apoio::escreveArquivo(
        trabalho / "Zentra.INI",
        "[Main]\r\nXPos=10\r\n[PreparaValidacao_new]\r\nPATH_VALIDA=C:\\dados\\txt\r\n");
    ASSERT_EQ(ini.carrega(), 0);
    run::PreparaValidacao p(v, {1, 1, 2021});
    p.PASTADESTINODADOS = "anterior";
    p.lePastas(ini);
    EXPECT_EQ(p.PASTADADOS, "C:\\dados\\txt");
    EXPECT_EQ(p.PASTADESTINODADOS, "anterior");  // a missing key leaves the value as it was
    p.PASTADESTINODADOS = "D:\\saida";
    p.gravaPastas(ini);
    ASSERT_EQ(ini.grava(), 0);
    // Saving keeps the other section, the order of the keys and the CR LF line ends, and adds the
    // new key at the end of its own section.
    EXPECT_EQ(apoio::leArquivo(trabalho / "Zentra.INI"),
              "[Main]\r\nXPos=10\r\n[PreparaValidacao_new]\r\nPATH_VALIDA=C:\\dados\\txt\r\n"
              "PATH_DESTINO=D:\\saida\r\n");
}

}  // namespace
