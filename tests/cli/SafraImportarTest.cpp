// validador-cli safra importar and the example season: the archives of approved fortnights read
// back into the season, the ones that fail their check or are another mill's refused, a fortnight
// imported again kept once, the image recomputed from an archive equal to the run's own, and the
// example season clean or with each planted inconsistency found once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/ApoioCli.h"
#include "run/QuinzenaDosRegistros.h"
#include "run/Recibo.h"
#include "run/Safra.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"

namespace {

namespace fs = std::filesystem;
using apoio::descreve;
using apoio::Execucao;

// The averages as one tuple, so that a single comparison covers every figure. The comparison is
// exact, with no tolerance: a recomputed value must equal the stored one. A figure left out of
// this list would go unchecked in the tests that use it.
auto chave(const run::Medias& m) {
    return std::tuple(m.tonFornecida, m.tonAnalisada, m.cargasFornecidas, m.cargasAnalisadas,
                      m.brix, m.pol, m.pureza, m.fibra, m.pc, m.ar, m.atr);
}

// A working directory of mill 07 (file D validated) and the six fortnights of an example season
// from April 2021, made and approved by `exemplo --safra`.
class SafraImportarTest : public ::testing::Test {
  protected:
    // Must stay declared ahead of the two paths, because members are initialised in order of
    // declaration and both paths are built from it.
    apoio::PastaTemporaria pasta;
    const fs::path trabalho = pasta / "trabalho";
    const fs::path compactados = pasta / "compactados";

    void SetUp() override {
        fs::create_directories(trabalho);
        parametros(trabalho, "07");
    }

    // Sets up a mill in its own working folder. The code given here is the one the import compares
    // with the mill of each archive, so a folder needs its parameters before anything is generated
    // or imported in it.
    void parametros(const fs::path& trabalhoDaUsina, const std::string& codigo) const {
        const Execucao e = executa(trabalhoDaUsina,
                                   {"parametros", "--codigo", codigo, "--unidade", "USINA EXEMPLO",
                                    "--cnpj", "11222333000181", "--validar-d", "S"});
        ASSERT_EQ(e.status, 0) << descreve(e);
    }

    // The working folder is a parameter so that one test can hold several mills, or several
    // separate seasons, side by side under the same temporary root.
    Execucao executa(const fs::path& trabalhoDaUsina, std::vector<std::string> argumentos) const {
        argumentos.insert(argumentos.begin(), {"--pasta-trabalho", trabalhoDaUsina.string()});
        return apoio::executa(apoio::cli(std::move(argumentos)), pasta.caminho());
    }

    // Six fortnights from the first of April 2021 reach the second of June. An archive's name is
    // made of mill, fortnight, month and year: 0720521.ZIP is mill 07, second fortnight of May
    // 2021.
    void geraSafra(const fs::path& trabalhoDaUsina, const fs::path& saida,
                   bool comErros = false) const {
        std::vector<std::string> args = {"exemplo", "--destino", saida.string(), "--ano", "2021",
                                         "--mes",   "4",         "--qz",         "1",     "--safra",
                                         "6"};
        if (comErros) args.push_back("--com-erros-safra");
        const Execucao e = executa(trabalhoDaUsina, args);
        ASSERT_EQ(e.status, 0) << descreve(e);
    }

    Execucao importa(const fs::path& origem) const { return importa(origem, trabalho); }
    Execucao importa(const fs::path& origem, const fs::path& trabalhoDaUsina) const {
        return executa(trabalhoDaUsina, {"safra", "importar", origem.string()});
    }

    // Reads the season through the library and not through the command line, so the tests see what
    // was really stored. It returns a value, which rules out ASSERT here: a failed read is
    // recorded and the caller still receives `lida`, so callers check its size before they use it.
    run::SafraLida safra2021() const { return safra2021(trabalho); }
    run::SafraLida safra2021(const fs::path& trabalhoDaUsina) const {
        run::Safra safra(trabalhoDaUsina);
        run::SafraLida lida;
        EXPECT_EQ(safra.abre(), 0) << safra.status().texto;
        EXPECT_EQ(safra.le(2021, &lida), 0) << safra.status().texto;
        return lida;
    }
};

TEST_F(SafraImportarTest, TheExampleSeasonImportsWithNothingToReport) {
    geraSafra(trabalho, compactados);
    const Execucao e = importa(compactados);
    ASSERT_EQ(e.status, 0) << descreve(e);
    // The archives are listed by name, not by date: as the fortnight stands before the month, all
    // the first fortnights come ahead of the second ones.
    EXPECT_EQ(e.saida,
              "0710421.ZIP: importado\n0710521.ZIP: importado\n0710621.ZIP: importado\n"
              "0720421.ZIP: importado\n0720521.ZIP: importado\n0720621.ZIP: importado\n");
    EXPECT_NE(e.erros.find("Lidos 6 de 6 arquivos compactados"), std::string::npos) << e.erros;

    const run::SafraLida s = safra2021();
    ASSERT_EQ(s.quinzenas.size(), 6u);
    for (const run::QuinzenaDaSafra& q : s.quinzenas) {
        EXPECT_TRUE(q.comFinanceiro);
        EXPECT_EQ(q.codigoUsina, "07");
        // Each fortnight keeps the path of the archive it came from, and later tests rely on this
        // to tell which archives were stored.
        EXPECT_EQ(fs::path(q.origem).parent_path(), compactados);
        EXPECT_EQ(q.fundos.size(), 12u);
    }
    // Checked twice, through the library and through the command, which must end with 0 when there
    // is nothing to warn of.
    EXPECT_TRUE(run::avisosDaSafra(s).empty());
    const Execucao avisos = executa(trabalho, {"safra", "avisos", "--safra", "2021"});
    EXPECT_EQ(avisos.status, 0) << descreve(avisos);
}

TEST_F(SafraImportarTest, EachPlantedInconsistencyIsFoundOnceAndNothingElse) {
    geraSafra(trabalho, compactados, true);
    const Execucao e = importa(compactados);
    ASSERT_EQ(e.status, 0) << descreve(e);
    // The gap is planted by an archive that is simply not there, so the import itself has nothing
    // to complain of and ends with 0. Only the warnings over the whole season can show it.
    EXPECT_FALSE(fs::exists(compactados / "0710521.ZIP")) << "a lacuna plantada";

    // Grouped by type, so that each planted case can ask for exactly one warning of its kind,
    // whatever order the warnings come in.
    std::map<run::TipoAviso, std::vector<run::AvisoDaSafra>> porTipo;
    for (run::AvisoDaSafra& a : run::avisosDaSafra(safra2021()))
        porTipo[a.tipo].push_back(std::move(a));
    struct Caso {
        run::TipoAviso tipo;
        std::int32_t codigo;
        const char* campo;
        const char* periodo;
    };
    // The gap has code 0 and no field, because it concerns a whole fortnight and not one fund or
    // figure.
    const Caso casos[] = {{run::TipoAviso::SafraC, 101, "TONFOR", "2021-04-2"},
                          {run::TipoAviso::SafraD, 201, "TONATRSAF", "2021-04-2"},
                          {run::TipoAviso::MesD, 301, "VALPGMES", "2021-06-2"},
                          {run::TipoAviso::Lacuna, 0, "", "2021-05-1"}};
    std::size_t achados = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo);
        // Indexing the map creates an empty list for a type without warnings, so a missing one
        // fails here with a size of 0. The assertion also protects the front() below, which needs
        // an element.
        ASSERT_EQ(porTipo[c.tipo].size(), 1u);
        const run::AvisoDaSafra& a = porTipo[c.tipo].front();
        EXPECT_EQ(a.codigo, c.codigo) << a.texto;
        EXPECT_EQ(a.campo, c.campo) << a.texto;
        EXPECT_EQ(run::textoDoPeriodo(a.periodo.ANO, a.periodo.MES, a.periodo.QZ), c.periodo);
        ++achados;
    }
    // Counts the warnings of every type, including types the table does not name. The loop has
    // proved one for each of the 4 cases, so any fifth warning makes the two numbers differ.
    std::size_t avisos = 0;
    for (const auto& [tipo, lista] : porTipo)
        avisos += lista.size();
    EXPECT_EQ(avisos, achados) << "nada além dos plantados";
}

// Refusals, each beside an archive that passes: the reason listed, nothing of it stored.
TEST_F(SafraImportarTest, AnArchiveThatFailsItsCheckOrIsAnotherMillsIsRefused) {
    // The second mill needs its own working folder, since its parameters decide the code that its
    // archives carry: the same six fortnights come out as 0810421.ZIP and so on.
    const fs::path outraUsina = pasta / "outra";
    fs::create_directories(outraUsina);
    parametros(outraUsina, "08");
    geraSafra(outraUsina, pasta / "da-outra");
    geraSafra(trabalho, compactados);
    // `prepara` changes a copy of the archives made for its case, never the generated ones, which
    // the following cases copy again. `arquivo` is the archive that must be refused.
    struct Caso {
        const char* nome;
        std::function<void(const fs::path& origem)> prepara;
        const char* arquivo;
        const char* motivo;
    };
    const Caso casos[] = {
        {"digesto editado",
         [](const fs::path& origem) {
             std::string texto = apoio::leArquivo(origem / "0710421.ZIP.sha256");
             // Guarantees a different digest whatever its first digit is: a '0' becomes '1' and
             // anything else becomes '0'. The text keeps its length and remains hexadecimal, so
             // what fails is the comparison and not the reading of the file.
             texto[0] = texto[0] == '0' ? '1' : '0';
             apoio::escreveArquivo(origem / "0710421.ZIP.sha256", texto);
         },
         "0710421.ZIP",
         "recusado: difere do recibo (0710421.ZIP.sha256 difere: SHA-256 difere do arquivo "
         "compactado)"},
        {"outra usina",
         [this](const fs::path& origem) {
             // All three files of the other mill's archive are copied, so its check passes and the
             // mill's code is the only reason left to refuse it.
             for (const char* nome : {"0810421.ZIP", "0810421.ZIP.sha256", "0810421.recibo.txt"})
                 fs::copy_file(pasta / "da-outra" / nome, origem / nome);
         },
         "0810421.ZIP", "recusado: é da usina 08, não da usina 07 dos parâmetros"},
        {"sem recibo", [](const fs::path& origem) { fs::remove(origem / "0710421.recibo.txt"); },
         "0710421.ZIP", "recusado: Recibo não encontrado"},
        {"não é ZIP",
         [](const fs::path& origem) {
             apoio::escreveArquivo(origem / "lixo.zip", "não é ZIP");
             // A receipt is put beside the false archive so that the refusal comes from its
             // contents and not from a missing receipt, which is the case before this one.
             fs::copy_file(origem / "0710421.recibo.txt", origem / "lixo.recibo.txt");
         },
         "lixo.zip", "recusado: Arquivo compactado truncado ou danificado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A fresh season for each case: what an earlier case imported would otherwise still be
        // there and spoil the checks on what was stored.
        const fs::path trabalhoDoCaso = pasta / (std::string("trabalho ") + c.nome);
        fs::create_directories(trabalhoDoCaso);
        parametros(trabalhoDoCaso, "07");
        const fs::path origem = pasta / c.nome;
        fs::create_directories(origem);
        // Two complete sets for every case. The second fortnight's is never touched and shows that
        // a refusal does not stop the import of the others.
        for (const char* nome : {"0710421.ZIP", "0710421.ZIP.sha256", "0710421.recibo.txt",
                                 "0720421.ZIP", "0720421.ZIP.sha256", "0720421.recibo.txt"})
            fs::copy_file(compactados / nome, origem / nome);
        c.prepara(origem);
        const Execucao e = importa(origem, trabalhoDoCaso);
        // One refused archive is enough for status 1, even though the others were imported.
        EXPECT_EQ(e.status, 1) << descreve(e);
        const std::string linha = std::string(c.arquivo) + ": " + c.motivo;
        // The line is searched for without its end, so the program may add details after the
        // expected reason.
        EXPECT_NE(e.saida.find(linha), std::string::npos) << e.saida;
        EXPECT_NE(e.saida.find("0720421.ZIP: importado\n"), std::string::npos) << e.saida;
        const run::SafraLida s = safra2021(trabalhoDoCaso);
        std::set<std::string> origens;
        for (const run::QuinzenaDaSafra& q : s.quinzenas)
            origens.insert(fs::path(q.origem).filename().string());
        // The message alone does not prove the refusal: the season must hold no fortnight that
        // came from the refused archive, and must hold the one from the archive beside it.
        EXPECT_EQ(origens.count(c.arquivo), 0u);
        EXPECT_EQ(origens.count("0720421.ZIP"), 1u);
    }
}

// The receipt's moment is not among what the check digests, so a receipt that says it was
// approved later or earlier stands for a later or earlier approval of the same archive.
TEST_F(SafraImportarTest, AFortnightImportedAgainIsKeptOnceAsTheNewestApproved) {
    geraSafra(trabalho, compactados);
    ASSERT_EQ(importa(compactados).status, 0);
    const std::string recibo = apoio::leArquivo(compactados / "0710421.recibo.txt");
    const std::optional<run::Recibo> lido = run::leRecibo(recibo);
    ASSERT_TRUE(lido);
    struct Caso {
        std::int64_t deslocamento;
        const char* resultado;
        std::int64_t guardado;  // the moment stored, from the original one
    };
    // The order matters, because the cases share one season. The first two leave the original
    // approval in place; the third replaces it, and the stored moment becomes the original plus
    // 86'400. Were that one first, an unshifted receipt would no longer find the original moment
    // stored.
    const Caso casos[] = {{0, "mantido (já há uma igual ou mais nova)", 0},
                          {-86'400, "mantido (já há uma igual ou mais nova)", 0},
                          {86'400, "substituído", 86'400}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.resultado);
        const fs::path origem = pasta / ("de-novo" + std::to_string(c.deslocamento));
        fs::create_directories(origem);
        for (const char* nome : {"0710421.ZIP", "0710421.ZIP.sha256"})
            fs::copy_file(compactados / nome, origem / nome);
        // Each case starts again from the receipt as first read, so the shifts do not add up.
        run::Recibo outro = *lido;
        outro.momento += c.deslocamento;
        // The summary lines are not read back: only the header and the files matter here.
        apoio::escreveArquivo(origem / "0710421.recibo.txt", run::textoDoRecibo(outro));
        const Execucao e = importa(origem);
        EXPECT_EQ(e.status, 0) << descreve(e);
        // The folder holds a single archive, so the whole output is its one line. Keeping the
        // stored fortnight is a normal outcome with status 0, not a refusal.
        EXPECT_EQ(e.saida, std::string("0710421.ZIP: ") + c.resultado + "\n");
        const run::SafraLida s = safra2021();
        // Still six: the fortnight imported again takes the place of the stored one or is dropped,
        // and is never added as a seventh. The check after this relies on the first of April being
        // at the front.
        ASSERT_EQ(s.quinzenas.size(), 6u);
        const run::QuinzenaDaSafra& q = s.quinzenas.front();
        EXPECT_EQ(q.aprovadaEm, lido->momento + c.guardado);
    }
}

// Gives the shared fixture a name of its own for this test. The folders, the `cli` and `validar`
// helpers and the archive's path used below all come from it.
class ImagemDoCompactadoTest : public apoio::QuinzenaNaLinhaDeComando {};

// What the run stored of the fortnight, its image (EXPCC) above all, is what the import recomputes
// from the archive the run made.
TEST_F(ImagemDoCompactadoTest, TheRecomputedFortnightIsTheRunsOwn) {
    const Execucao validacao = cli(validar(destino));
    ASSERT_EQ(validacao.status, 0) << descreve(validacao);
    // Reads the archives straight from the destination folder without storing them, so the season
    // examined further down holds only what the run itself recorded.
    const std::vector<run::CompactadoLido> lidos = run::leCompactados(destino, "US");
    ASSERT_EQ(lidos.size(), 1u);
    // A fortnight that could not be read has no value, and its reason is printed instead. The
    // dereference below depends on this assertion.
    ASSERT_TRUE(lidos[0].quinzena) << lidos[0].motivo;
    const run::QuinzenaDaSafra& importada = *lidos[0].quinzena;
    EXPECT_EQ(importada.origem, arquivoZip().string());
    EXPECT_FALSE(importada.comFinanceiro);

    store::ArquivoDados<store::EXPCC> imagem(trabalho);
    ASSERT_EQ(imagem.abre(store::modo::SoLeitura), 0);
    ASSERT_EQ(imagem.posiciona(), 0);
    // Keyed by fund code, so the comparison does not depend on the physical order of the image's
    // records.
    std::map<std::int32_t, run::Medias> daValidacao;
    while (imagem.proximo() == 0)
        daValidacao[imagem.reg.CODFUN] = run::mediasDoRegistro(imagem.reg);
    // The loop above ends on any status other than 0, a read error as well as the end of the file.
    // The fixed count of 4 funds is what exposes a reading cut short.
    ASSERT_EQ(daValidacao.size(), 4u);
    ASSERT_EQ(importada.fundos.size(), daValidacao.size());
    for (const run::FundoDaQuinzena& f : importada.fundos) {
        SCOPED_TRACE(f.codigo);
        ASSERT_TRUE(f.recalculada);
        EXPECT_EQ(chave(*f.recalculada), chave(daValidacao.at(f.codigo)));
    }

    // The run recorded its fortnight at its approval: the same funds, figure for figure.
    run::Safra safra(trabalho);
    run::SafraLida s;
    ASSERT_EQ(safra.abre(), 0);
    ASSERT_EQ(safra.le(2021, &s), 0);
    ASSERT_EQ(s.quinzenas.size(), 1u);
    const run::QuinzenaDaSafra& daExecucao = s.quinzenas.front();
    // The loop below pairs the funds by position, so both lists need the same length. They need
    // the same order too: if it differed, the comparison of codes would fail first.
    ASSERT_EQ(daExecucao.fundos.size(), importada.fundos.size());
    for (std::size_t i = 0; i < importada.fundos.size(); ++i) {
        const run::FundoDaQuinzena& x = importada.fundos[i];
        const run::FundoDaQuinzena& y = daExecucao.fundos[i];
        SCOPED_TRACE(x.codigo);
        EXPECT_EQ(std::tie(x.codigo, x.fornecedor, x.cpfCnpj, x.linhaQuinzena, x.linhaSafra),
                  std::tie(y.codigo, y.fornecedor, y.cpfCnpj, y.linhaQuinzena, y.linhaSafra));
        // Both declared averages must be present before they are dereferenced. Two absent ones
        // would be equal to each other, but would prove nothing about the figures.
        ASSERT_TRUE(x.quinzenaDeclarada && y.quinzenaDeclarada);
        EXPECT_EQ(chave(*x.quinzenaDeclarada), chave(*y.quinzenaDeclarada));
        EXPECT_EQ(chave(*x.recalculada), chave(*y.recalculada));
    }
}

}  // namespace
