/*
 * Tests the history that validation runs leave in an SQLite file of the working folder, first
 * through plain functions on hand-built runs, then through whole runs over a fortnight kept in
 * memory. In the latter, a test edits the texts of A, B or C, the fixture writes them out and
 * validates them, and the outcome is read back through run::Historico or by plain SQL. The SQL
 * path shows what is really stored, where the reader may interpret it. Forked processes stand for
 * runs that are killed or that overlap. Order matters: ids grow with each run and the list comes
 * newest first, so index 0 is the latest run.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "apoio/Apoio.h"
#include "apoio/QuinzenaAprovada.h"
#include "run/Historico.h"
#include "run/Parametros.h"
#include "run/QuinzenaNoNucleo.h"
#include "store/Sha256.h"

namespace {

using run::Desfecho;
using run::Execucao;

// One value of the history read straight from its file, as another program would.
std::string consulta(const std::filesystem::path& arquivo, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string r;
    if (sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                if (!r.empty()) r += ',';
                const auto* t = sqlite3_column_text(s, 0);
                r += t ? reinterpret_cast<const char*>(t) : "NULL";
            }
        }
        // Both clean-up calls run on every path: finalize accepts a null statement, and SQLite
        // usually hands out a handle even when opening fails, which still has to be closed.
        sqlite3_finalize(s);
    }
    sqlite3_close_v2(db);
    return r;
}

// The first line of a file moved to its end: every other line goes up by one.
void primeiraLinhaAoFim(std::string& arquivo) {
    // The 2 keeps the CRLF with the line it ends, so "a\r\nb\r\nc\r\n" becomes "b\r\nc\r\na\r\n"
    // and the size is unchanged. The text must hold at least one CRLF and end in one, or the moved
    // line would be glued to the last.
    const std::size_t fim = arquivo.find("\r\n") + 2;
    arquivo = arquivo.substr(fim) + arquivo.substr(0, fim);
}

Execucao comAchados(std::initializer_list<const char*> textos) {
    Execucao e;
    e.linhas.push_back({1, "USINA (US), VALIDANDO ARQUIVOS da QZ:   15/10/2021", false});
    for (const char* t : textos)
        e.linhas.push_back({static_cast<std::int64_t>(e.linhas.size() + 1), t, true});
    return e;
}

// The run of digits after "L-" becomes a single star whatever its length, so five and six digits
// normalise alike. Everything else stays, including trailing spaces and the 00000123 further along
// the same text. With no digit after "L-" there is nothing to replace.
TEST(Historico, NormalisedFindingLosesOnlyTheLineNumbersOfAAndB) {
    const std::pair<const char*, const char*> casos[] = {
        {"(A):L-00012 =Peso inválido 0,000000", "(A):L-* =Peso inválido 0,000000"},
        {"(B):L-00007 =UF inválido   ", "(B):L-* =UF inválido   "},
        {"(A):L-123456 Cod For/Fundo:00000123 nao existe em (B)",
         "(A):L-* Cod For/Fundo:00000123 nao existe em (B)"},
        // The label of C holds the fund's code: another code is another finding.
        {"(C):L-00001001 =Ton Fornecida diverge C: 1,000/A: 2,000",
         "(C):L-00001001 =Ton Fornecida diverge C: 1,000/A: 2,000"},
        {"Fundo Agricola =>00000902 Sem Média Quinzenal",
         "Fundo Agricola =>00000902 Sem Média Quinzenal"},
        {"(A):L-x", "(A):L-x"},
    };
    for (const auto& [texto, normalizado] : casos) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(run::achadoNormalizado(texto), normalizado);
    }
}

// Counted by normalised text, the first run has 2 Peso, 1 Data, 1 UF and 1 CANA, the second 1
// Peso, 1 Data and 2 UF. One Peso and the CANA are therefore fixed, one UF is new, and three
// findings persist.
TEST(Historico, DifferenceMatchesMovedFindingsAndRepeatsAsMultisets) {
    const Execucao antes = comAchados({
        "(A):L-00005 =Peso inválido 0,000000",
        "(A):L-00009 =Peso inválido 0,000000",
        "(A):L-00020 =Data inválida 01/11/2021",
        "(B):L-00002 =UF inválido   ",
        "CANA DE FORNECEDOR (Ton) => Balança (A):1 => Fechamento (C):2",
    });
    const Execucao depois = comAchados({
        // 5 fixed, 9 stayed on its line; the date moved up a line; a second UF is new.
        "(A):L-00009 =Peso inválido 0,000000",
        "(A):L-00019 =Data inválida 01/11/2021",
        "(B):L-00002 =UF inválido   ",
        "(B):L-00003 =UF inválido   ",
    });
    const run::Diferenca d = run::diferenca(antes, depois);
    EXPECT_EQ(d.corrigidos, (std::vector<std::string>{
                                "(A):L-00005 =Peso inválido 0,000000",
                                "CANA DE FORNECEDOR (Ton) => Balança (A):1 => Fechamento (C):2"}));
    EXPECT_EQ(d.novos, (std::vector<std::string>{"(B):L-00003 =UF inválido   "}));
    EXPECT_EQ(d.persistentes, (std::vector<std::string>{"(A):L-00009 =Peso inválido 0,000000",
                                                        "(A):L-00019 =Data inválida 01/11/2021",
                                                        "(B):L-00002 =UF inválido   "}));
    // The header and the summary lines are no findings.
    Execucao aprovada = comAchados({});
    // Marked as no finding, so it must not turn up among the new ones although the earlier run has
    // no such line. The four fixed below are the four findings of the second run.
    aprovada.linhas.push_back({2, "TON FORNECIDA............    75,000", false});
    const run::Diferenca fim = run::diferenca(depois, aprovada);
    EXPECT_EQ(fim.corrigidos.size(), 4u);
    EXPECT_TRUE(fim.novos.empty());
    EXPECT_TRUE(fim.persistentes.empty());
}

// A period is accepted only in the exact form that textoDoPeriodo writes: month in two digits,
// fortnight 1 or 2, no sign and nothing after it. That is why each accepted text must come back
// unchanged from the round trip.
TEST(Historico, PeriodTextsAndTheBoundSetting) {
    EXPECT_EQ(run::textoDoPeriodo(2021, 3, 2), "2021-03-2");
    const std::pair<const char*, bool> periodos[] = {
        {"2021-03-2", true}, {"2021-13-1", false}, {"2021-03-3", false},
        {"2021-3-2", false}, {"+021-03-2", false}, {"2021-03-21", false},
    };
    for (const auto& [texto, valido] : periodos) {
        SCOPED_TRACE(texto);
        const auto p = run::lePeriodo(texto);
        ASSERT_EQ(p.has_value(), valido);
        if (p) {
            EXPECT_EQ(run::textoDoPeriodo(p->ANO, p->MES, p->QZ), texto);
        }
    }

    apoio::PastaTemporaria pasta;
    // With no INI file in the folder the bound is 500. The table below expects the same default
    // for zero, a negative number, a word and an empty value, while spaces around a number are
    // ignored.
    EXPECT_EQ(run::maximoDoHistorico(pasta.caminho()), 500);
    const std::pair<const char*, int> maximos[] = {{"3", 3},    {" 1000 ", 1000}, {"0", 500},
                                                   {"-2", 500}, {"dez", 500},     {"", 500}};
    for (const auto& [valor, maximo] : maximos) {
        SCOPED_TRACE(valor);
        apoio::escreveArquivo(pasta / "Zentra.INI",
                              std::string("[Historico]\r\nMAXIMO=") + valor + "\r\n");
        EXPECT_EQ(run::maximoDoHistorico(pasta.caminho()), maximo);
    }
}

class HistoricoTest : public apoio::QuinzenaNoNucleo {
  protected:
    HistoricoTest() : QuinzenaNoNucleo(30, 5, "USINA") {}

    // One whole run over the fortnight as it is now.
    run::Resultado valida() {
        // Written again before each run, so that edits made to the texts in memory since the last
        // one take effect on disk.
        quinzena.escreve(origem.caminho());
        run::PreparaValidacao p(v, {1, 1, 2021});
        const run::Resultado r = validaDaOrigem(p);
        // Checked apart from the result, because a run can be approved while its history could not
        // be written; the last test relies on exactly that.
        EXPECT_TRUE(p.statusHistorico().ok()) << p.statusHistorico().texto;
        return r;
    }

    // Opens the history anew on each call, so the list comes from the file and not from anything
    // an earlier call kept. The checks are EXPECT because ASSERT can only be used in functions
    // returning void.
    std::vector<Execucao> execucoes() {
        run::Historico h(trabalho.caminho());
        EXPECT_EQ(h.abre(), 0) << h.status().texto;
        std::vector<Execucao> r;
        EXPECT_EQ(h.lista(std::nullopt, &r), 0) << h.status().texto;
        return r;
    }

    // Reads one run with its lines and file digests, by the id taken from the list. If the read
    // fails the test is marked as failed but goes on with whatever the run then holds.
    Execucao detalhe(std::int64_t id) {
        run::Historico h(trabalho.caminho());
        EXPECT_EQ(h.abre(), 0);
        Execucao e;
        EXPECT_EQ(h.detalhe(id, &e), 0) << h.status().texto;
        return e;
    }

    std::filesystem::path arquivo() const { return trabalho / run::arquivoHistorico; }
};

TEST_F(HistoricoTest, ThreeRunsOfAFortnightGiveTheirDifferences) {
    using import::TXA;
    using import::TXB;
    // Findings: two clarifiers of A (lines 3 and 8) and a UF of B (line 2).
    apoio::alteraCampo<TXA>(quinzena.a, 3, TXA::CLARIFICANTE, "X");
    apoio::alteraCampo<TXA>(quinzena.a, 8, TXA::CLARIFICANTE, "X");
    apoio::alteraCampo<TXB>(quinzena.b, 2, TXB::UF, "");
    EXPECT_EQ(valida(), run::Resultado::ComErros);
    // Fewer: line 3 fixed, line 8 moved up to 7, the UF still wrong.
    apoio::alteraCampo<TXA>(quinzena.a, 3, TXA::CLARIFICANTE, "3");
    primeiraLinhaAoFim(quinzena.a);
    EXPECT_EQ(valida(), run::Resultado::ComErros);
    // Approved.
    apoio::alteraCampo<TXA>(quinzena.a, 7, TXA::CLARIFICANTE, "7");
    apoio::alteraCampo<TXB>(quinzena.b, 2, TXB::UF, "SP");
    EXPECT_EQ(valida(), run::Resultado::Aprovado);

    const std::vector<Execucao> lista = execucoes();
    ASSERT_EQ(lista.size(), 3u);
    EXPECT_GT(lista[0].id, lista[1].id);  // newest first
    EXPECT_GT(lista[1].id, lista[2].id);
    EXPECT_EQ(lista[2].desfecho, Desfecho::ComAchados);
    EXPECT_EQ(lista[2].N, 3);
    EXPECT_EQ(lista[1].N, 2);
    EXPECT_EQ(lista[0].desfecho, Desfecho::Aprovada);
    EXPECT_EQ(lista[0].N, 0);
    EXPECT_EQ(lista[0].P, 0);
    for (const Execucao& e : lista) {
        EXPECT_TRUE(run::mesmaQuinzena(e, lista[0]));
        EXPECT_EQ(e.codigoUsina, "US");
        EXPECT_EQ(e.pastaOrigem, origem.caminho().string());
        EXPECT_EQ(e.pastaDestino, destino.caminho().string());
        // The end is optional, so its presence is asserted before it is dereferenced. It may equal
        // the start, since a run can finish within one tick of the clock.
        ASSERT_TRUE(e.fim.has_value());
        EXPECT_GE(*e.fim, e.inicio);
    }
    // Only the approved run wrote its summary.
    EXPECT_EQ(lista[0].cargaFornecida, "30");
    EXPECT_EQ(lista[0].cargaAnalisada, "27");
    EXPECT_FALSE(lista[0].tonFornecida.empty());
    EXPECT_TRUE(lista[1].tonFornecida.empty());

    // Indexes run against time: the oldest of the three runs is at 2 and the approved one at 0.
    const Execucao primeira = detalhe(lista[2].id);
    const Execucao segunda = detalhe(lista[1].id);
    const Execucao terceira = detalhe(lista[0].id);
    // The header plus three findings make four lines.
    ASSERT_EQ(primeira.linhas.size(), 4u);
    EXPECT_FALSE(primeira.linhas[0].achado);  // the header
    EXPECT_EQ(primeira.linhas[1].texto, "(A):L-00003 =Clarificante inválido X");
    EXPECT_TRUE(primeira.linhas[1].achado);

    const run::Diferenca d12 = run::diferenca(primeira, segunda);
    EXPECT_EQ(d12.corrigidos, (std::vector<std::string>{"(A):L-00003 =Clarificante inválido X"}));
    EXPECT_TRUE(d12.novos.empty());
    EXPECT_EQ(d12.persistentes, (std::vector<std::string>{"(A):L-00007 =Clarificante inválido X",
                                                          "(B):L-00002 =UF inválido"}));
    const run::Diferenca d23 = run::diferenca(segunda, terceira);
    EXPECT_EQ(d23.corrigidos.size(), 2u);
    EXPECT_TRUE(d23.novos.empty());
    EXPECT_TRUE(d23.persistentes.empty());
    EXPECT_EQ(run::diferenca(primeira, terceira).corrigidos.size(), 3u);

    // The digests are those of the files the last run read.
    ASSERT_EQ(terceira.arquivos.size(), 3u);
    EXPECT_EQ(terceira.arquivos[0].nome, quinzena.nomeA());
    EXPECT_EQ(terceira.arquivos[0].tamanho, quinzena.a.size());
    // The texts in memory are still those the third run was given, so hashing them gives the
    // expected digests. The first run's A differs, as its clarifiers were changed and its first
    // line moved since.
    EXPECT_EQ(terceira.arquivos[0].sha256, store::sha256Hex(quinzena.a));
    EXPECT_EQ(terceira.arquivos[1].sha256, store::sha256Hex(quinzena.b));
    EXPECT_NE(primeira.arquivos[0].sha256, terceira.arquivos[0].sha256);
}

TEST_F(HistoricoTest, RefusalsRecordTheirStepAndNotTheLastRunsLines) {
    apoio::alteraCampo<import::TXB>(quinzena.b, 2, import::TXB::UF, "");
    EXPECT_EQ(valida(), run::Resultado::ComErros);
    // One preparation serves both refusals, so the second also shows that a refused attempt does
    // not keep the next from being recorded.
    run::PreparaValidacao p(v, {1, 1, 2021});
    ASSERT_TRUE(p.abre());
    p.PASTADADOS = origem.caminho().string();
    // Refused before the run: the error file still holds the previous run's lines.
    v.QZ = 0;
    EXPECT_EQ(p.valida(), run::Resultado::Recusado);
    // The copy fails on C: the working directory's C is still the previous run's.
    v.QZ = 1;
    std::filesystem::remove(origem / quinzena.nomeC());
    EXPECT_EQ(p.valida(), run::Resultado::Recusado);

    const std::vector<Execucao> lista = execucoes();
    ASSERT_EQ(lista.size(), 3u);
    const struct {
        // Refers into the list above, which must outlive the table. Being newest first, the list
        // has the refusal for the period at 1 and the failed copy at 0, with the run that had
        // errors at 2.
        const Execucao& e;
        const char* passo;
    } casos[] = {{lista[1], "É Obrigatório Informar ANO, MÊS e QZ"},
                 {lista[0], "Copia de Arquivos"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.passo);
        EXPECT_EQ(c.e.desfecho, Desfecho::Recusada);
        EXPECT_EQ(c.e.passo, c.passo);
        EXPECT_EQ(run::textoDoDesfecho(c.e.desfecho, c.e.passo),
                  std::string("Recusada: ") + c.passo);
        const Execucao d = detalhe(c.e.id);
        EXPECT_TRUE(d.linhas.empty());
        EXPECT_TRUE(d.arquivos.empty());
    }
    // The earlier run keeps its own lines, the header and the one UF finding, untouched by the two
    // refusals.
    EXPECT_EQ(detalhe(lista[2].id).linhas.size(), 2u);
}

// The record's completion refused by a full disk: its failure gives the disk, not what the
// rollback after it left on the connection ("cannot rollback - no transaction is active").
TEST(HistoricoDiscoCheio, RefusedCompletionNamesTheDisk) {
    const apoio::DiscoPequeno disco(1 << 20);
    if (!disco.montado()) GTEST_SKIP() << disco.motivo();
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(disco.caminho(), ui);
    // The record has to start while there is still room; the disk is filled only afterwards, so
    // that the completion is the step that fails.
    run::RegistroDeExecucao r(v, "US", "origem", "destino");
    ASSERT_TRUE(r.status().ok()) << r.status().texto;
    disco.enche();
    // A step's text of its own pages: more of the log than the start's left.
    r.conclui(run::Resultado::Recusado, 0, 0, std::string(20000, 'x'));
    // The failure of conclui is read from the record's status. The code must be the disk's and the
    // text must name the file, the step and the folder.
    EXPECT_EQ(r.status().codigo, store::erro::DiscoCheio) << r.status().texto;
    EXPECT_TRUE(apoio::contem(r.status().texto,
                              "(HISTORICO.db, concluindo o registro da "
                              "validação: não há espaço no disco da pasta " +
                                  disco.caminho().string() + ")"))
        << r.status().texto;
}

TEST_F(HistoricoTest, RunLeftInProgressIsInterruptedAtTheNextStartUnlessItIsAlive) {
    // A run killed in the middle: a process that starts the record and dies.
    const pid_t filho = fork();
    if (filho == 0) {
        run::RegistroDeExecucao r(v, "US", "origem", "destino");
        // _exit ends the child without running destructors, so the record stays as a killed run
        // would leave it, and the child does not go on to run the remaining tests. The exit code
        // is what tells the parent whether the start was recorded.
        _exit(r.status().ok() ? 0 : 1);
    }
    int estado = 0;
    // Besides collecting the exit code, the wait makes sure the process is gone before its record
    // is judged.
    ASSERT_EQ(waitpid(filho, &estado, 0), filho);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_EQ(consulta(arquivo(), "SELECT desfecho FROM execucao"), "em_andamento");
    // Readers see it for what it is before anything rewrites it.
    ASSERT_EQ(execucoes().size(), 1u);
    EXPECT_EQ(execucoes()[0].desfecho, Desfecho::Interrompida);

    {
        // A run under way in this process keeps its record while another one starts.
        run::RegistroDeExecucao emCurso(v, "US", "origem", "destino");
        ASSERT_TRUE(emCurso.status().ok()) << emCurso.status().texto;
        EXPECT_EQ(valida(), run::Resultado::Aprovado);
        // In order of id: the dead process's record was rewritten by a later start, the live one
        // was left as it was, and the new run completed.
        EXPECT_EQ(consulta(arquivo(), "SELECT desfecho FROM execucao ORDER BY id"),
                  "interrompida,em_andamento,aprovada");
        EXPECT_EQ(execucoes()[1].desfecho, Desfecho::EmAndamento);
        emCurso.conclui(run::Resultado::NaoAprovado, 0, 7);
    }
    EXPECT_EQ(consulta(arquivo(), "SELECT desfecho || ' ' || p FROM execucao ORDER BY id"),
              "interrompida 0,nao_aprovada 7,aprovada 0");
    // The two completed runs have an end; the killed one never got one, and marking it as
    // interrupted does not invent it.
    EXPECT_EQ(consulta(arquivo(), "SELECT count(*) FROM execucao WHERE fim IS NULL"), "1");
}

TEST_F(HistoricoTest, RunsOfProcessesAtOnceKeepEachOthersRecords) {
    // Each process starts its record while the others are under way, and finds its own record
    // still in progress before it completes it.
    std::vector<pid_t> filhos;
    for (int i = 0; i < 4; ++i) {
        const pid_t filho = fork();
        if (filho == 0) {
            run::RegistroDeExecucao r(v, "US", "origem", "destino");
            // The pause of 0.3 seconds makes the four records overlap. If another process's start
            // took this one for dead, its row would read interrompida by now and the child would
            // exit with 1.
            usleep(300000);
            const bool emCurso = consulta(arquivo(), "SELECT desfecho FROM execucao WHERE id = " +
                                                         std::to_string(r.id())) == "em_andamento";
            r.conclui(run::Resultado::Aprovado, 0, 0);
            // Checks made in a child do not reach the parent's test result, so the reason goes to
            // stderr and the verdict into the exit code.
            if (!r.status().ok())
                std::fprintf(stderr, "processo %d: %s\n", i, r.status().texto.c_str());
            _exit(emCurso && r.status().ok() ? 0 : 1);
        }
        filhos.push_back(filho);
    }
    // Waiting starts only after all four are forked; waiting inside the first loop would run them
    // one after another and nothing would overlap.
    for (pid_t filho : filhos) {
        int estado = 0;
        ASSERT_EQ(waitpid(filho, &estado, 0), filho);
        EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    }
    // Four distinct ids show that no record was lost or shared, and an equal minimum and maximum
    // show that all outcomes are the same.
    EXPECT_EQ(consulta(arquivo(),
                       "SELECT count(DISTINCT id) || ' ' || min(desfecho) || ' ' || "
                       "max(desfecho) FROM execucao"),
              "4 aprovada aprovada");
}

TEST_F(HistoricoTest, BoundRemovesTheOldestRunsWhole) {
    apoio::escreveArquivo(trabalho / "Zentra.INI", "[Historico]\r\nMAXIMO=2\r\n");
    apoio::alteraCampo<import::TXB>(quinzena.b, 2, import::TXB::UF, "");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(valida(), run::Resultado::ComErros);
    // Four runs with a bound of 2 leave the last two. Their ids stay 3 and 4: removal does not
    // renumber the runs.
    EXPECT_EQ(consulta(arquivo(), "SELECT id FROM execucao ORDER BY id"), "3,4");
    // The lines and digests of runs 1 and 2 must go with them, or rows without a run would pile
    // up. Two runs of three files each leave the 6 rows counted below.
    EXPECT_EQ(consulta(arquivo(), "SELECT DISTINCT execucao FROM linha ORDER BY 1"), "3,4");
    EXPECT_EQ(consulta(arquivo(), "SELECT DISTINCT execucao FROM arquivo ORDER BY 1"), "3,4");
    EXPECT_EQ(consulta(arquivo(), "SELECT count(*) FROM arquivo"), "6");
}

TEST_F(HistoricoTest, LogIsFoldedAtEachStartAndStopsGrowing) {
    // Each start folds the log of the runs before it into the file and the log starts over, so
    // runs alike leave it as large as the first such run left it, with every run kept.
    const std::filesystem::path diario = arquivo().string() + "-wal";
    EXPECT_EQ(valida(), run::Resultado::Aprovado);
    EXPECT_EQ(valida(), run::Resultado::Aprovado);
    // Measured after the second run, because the first also creates the database and so logs more
    // than a run like the later ones.
    const auto tamanho = std::filesystem::file_size(diario);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(valida(), run::Resultado::Aprovado);
    // Compared before the list is read, since SQLite may fold and delete the log when the last
    // connection closes. The list then holds the 2 + 6 runs.
    EXPECT_EQ(std::filesystem::file_size(diario), tamanho);
    EXPECT_EQ(execucoes().size(), 8u);
}

TEST_F(HistoricoTest, HistoryOutlivesRunsAndANewerOrForeignFileIsLeftAlone) {
    EXPECT_EQ(valida(), run::Resultado::Aprovado);
    EXPECT_EQ(valida(), run::Resultado::Aprovado);
    EXPECT_EQ(execucoes().size(), 2u);
    EXPECT_EQ(consulta(arquivo(), "PRAGMA user_version"), std::to_string(run::versaoHistorico));

    const std::string maisNova = std::to_string(run::versaoHistorico + 1);
    consulta(arquivo(), "PRAGMA user_version = " + maisNova);
    // Folds the log into the main file and empties it. Without this the new version number could
    // still be only in the log, and the bytes read next would carry the old one.
    consulta(arquivo(), "PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string novo = apoio::leArquivo(arquivo());
    const struct {
        const char* nome;
        std::string conteudo;
    } casos[] = {{"newer structure", novo}, {"not a database", "isto não é um banco de dados"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::escreveArquivo(arquivo(), c.conteudo);
        run::PreparaValidacao p(v, {1, 1, 2021});
        ASSERT_TRUE(p.abre());
        p.PASTADADOS = origem.caminho().string();
        p.PASTADESTINODADOS = destino.caminho().string();
        // The count is taken beforehand to show that the run adds exactly one box, the approval:
        // trouble with the history goes to statusHistorico and neither interrupts the user nor
        // changes the result.
        const std::size_t caixas = ui.caixas().size();
        EXPECT_EQ(p.valida(), run::Resultado::Aprovado);
        EXPECT_EQ(ui.caixas().size(), caixas + 1);
        EXPECT_EQ(ui.caixas().back().titulo, "VALIDAÇÃO APROVADA");
        EXPECT_FALSE(p.statusHistorico().ok());
        EXPECT_NE(p.statusHistorico().texto.find(run::arquivoHistorico), std::string::npos);
        // Byte for byte the same: a file that cannot be used as this history is neither replaced
        // nor upgraded.
        EXPECT_EQ(apoio::leArquivo(arquivo()), c.conteudo);
        run::Historico h(trabalho.caminho());
        EXPECT_NE(h.abre(), 0);
    }
    // The last case left plain text in the file, so the newer structure is put back to check that
    // the reader's message names the version it found.
    apoio::escreveArquivo(arquivo(), novo);
    run::Historico h(trabalho.caminho());
    EXPECT_EQ(h.abre(), store::erro::ArquivoInvalido);
    EXPECT_NE(h.status().texto.find("versão " + maisNova), std::string::npos) << h.status().texto;
}

}  // namespace
