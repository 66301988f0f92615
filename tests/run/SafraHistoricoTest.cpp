// The season in the history file: stored and read back whole, replaced only by a later approval,
// kept when the runs are pruned, recorded by approved runs only, and a history of the first
// structure brought up to date with its runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "apoio/Apoio.h"
#include "run/Historico.h"
#include "run/QuinzenaNoNucleo.h"
#include "run/RegistroDeExecucao.h"
#include "run/Safra.h"

namespace {

using run::QuinzenaDaSafra;

// Runs `sql` on the file as another program would; the SQLite result.
int executaSql(const std::filesystem::path& arquivo, const std::string& sql) {
    // SQLite can hand back a handle even when opening fails, so the close below runs in both
    // cases; closing a null handle does nothing. The flag to create is needed by the test that
    // builds a history from scratch.
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(arquivo.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return rc;
}

// Builds a fortnight whose values mostly differ from one another, so that two columns swapped in
// storage would show on reading. The first fund has the declared, recomputed and financial groups
// but no season; the second has the season alone.
QuinzenaDaSafra quinzenaDe(run::Periodo p, std::int64_t aprovadaEm, std::int64_t toneladas) {
    QuinzenaDaSafra q;
    q.periodo = p;
    q.codigoUsina = "07";
    q.aprovadaEm = aprovadaEm;
    q.origem = "0710426.ZIP";
    q.comFinanceiro = true;
    run::FundoDaQuinzena f;
    f.codigo = 101;
    f.fornecedor = "JOSÉ ANDRADE";
    f.cpfCnpj = "11144477735";
    run::Medias m;
    m.tonFornecida = toneladas;
    // One less than the tons supplied, so the two cannot be mistaken for each other: 123,456
    // supplied gives 123,455 analysed.
    m.tonAnalisada = toneladas - 1;
    m.cargasFornecidas = 12;
    m.cargasAnalisadas = 11;
    m.brix = 21.53;
    m.pol = 18.0001;
    m.pureza = 83.6;
    m.fibra = 12.34;
    m.pc = 15.4321;
    m.ar = 0.5678;
    m.atr = 140.1234;
    f.quinzenaDeclarada = m;
    f.recalculada = m;
    f.linhaQuinzena = 16;
    f.linhaSafra = 17;
    f.linhaFinanceiro = 1;
    run::Financeiro fin;
    fin.tonAtrMes = 1;
    // Too large for 32 bits, and valorPagoSafra below is negative: both ends must survive storage
    // in 64-bit signed columns.
    fin.tonAtrSafra = 99'999'999'999;
    fin.valorPagoMes = 3;
    fin.valorPagoSafra = -4;
    fin.pisMes = 5;
    fin.pisSafra = 6;
    fin.cofinsMes = 7;
    fin.cofinsSafra = 8;
    fin.icmsMes = 9;
    fin.icmsSafra = 10;
    f.financeiro = fin;
    q.fundos.push_back(f);
    run::FundoDaQuinzena semNada;  // only its type-3 record
    semNada.codigo = 202;
    semNada.safraDeclarada = m;
    q.fundos.push_back(semNada);
    return q;
}

// Opens the history anew on each call, so what comes back is what was stored in the file and not
// something kept by an earlier object. On failure it marks the test as failed and returns whatever
// was read so far.
run::SafraLida le(const std::filesystem::path& pasta, int safra) {
    run::Safra s(pasta);
    EXPECT_EQ(s.abre(), 0) << s.status().texto;
    run::SafraLida lida;
    EXPECT_EQ(s.le(safra, &lida), 0) << s.status().texto;
    return lida;
}

using run::Gravacao;

void grava(const std::filesystem::path& pasta, const QuinzenaDaSafra& q, Gravacao esperada) {
    // Starts from a value other than the expected one, so a call that returns success without
    // setting the outcome makes the comparison fail.
    Gravacao gravacao = esperada == Gravacao::Nova ? Gravacao::Mantida : Gravacao::Nova;
    store::Status status;
    EXPECT_EQ(run::gravaQuinzena(pasta, q, &gravacao, &status), 0) << status.texto;
    EXPECT_EQ(gravacao, esperada);
}

TEST(SafraNoHistorico, FortnightReadsBackWholeAndOnlyALaterApprovalReplacesIt) {
    apoio::PastaTemporaria pasta;
    EXPECT_TRUE(le(pasta.caminho(), 2026).quinzenas.empty());  // no history: an empty season

    const QuinzenaDaSafra q = quinzenaDe({2026, 4, 1}, 1'000, 123'456);
    grava(pasta.caminho(), q, Gravacao::Nova);
    // With April as first month, February 2027 still belongs to the season that began in 2026. The
    // fortnight of April 2027 opens the next one, so season 2026 is read with two fortnights.
    grava(pasta.caminho(), quinzenaDe({2027, 2, 2}, 1'000, 1), Gravacao::Nova);  // harvest 2026
    grava(pasta.caminho(), quinzenaDe({2027, 4, 1}, 1'000, 1), Gravacao::Nova);

    run::SafraLida s = le(pasta.caminho(), 2026);
    ASSERT_EQ(s.quinzenas.size(), 2u);
    // Fortnights come back in order of period: April 2026 at 0 and February 2027 at 1.
    EXPECT_EQ(s.quinzenas[1].periodo.ANO, 2027);
    const QuinzenaDaSafra& lida = s.quinzenas[0];
    EXPECT_EQ(lida.codigoUsina, "07");
    EXPECT_EQ(lida.aprovadaEm, 1'000);
    EXPECT_EQ(lida.origem, q.origem);
    EXPECT_TRUE(lida.comFinanceiro);
    ASSERT_EQ(lida.fundos.size(), 2u);
    const run::FundoDaQuinzena& f = lida.fundos[0];
    EXPECT_EQ(f.fornecedor, "JOSÉ ANDRADE");
    EXPECT_EQ(f.cpfCnpj, "11144477735");
    EXPECT_EQ(f.linhaQuinzena, 16);
    EXPECT_EQ(f.linhaSafra, 17);
    EXPECT_EQ(f.linhaFinanceiro, 1);
    ASSERT_TRUE(f.quinzenaDeclarada && f.recalculada && f.financeiro);
    EXPECT_FALSE(f.safraDeclarada);
    EXPECT_EQ(f.quinzenaDeclarada->tonFornecida, 123'456);
    EXPECT_EQ(f.recalculada->tonAnalisada, 123'455);
    EXPECT_EQ(f.recalculada->cargasAnalisadas, 11);
    // Exact equality is intended: a double stored as an SQLite REAL comes back with the same bits,
    // so any difference would mean rounding or conversion on the way.
    EXPECT_EQ(f.recalculada->pol, 18.0001);
    EXPECT_EQ(f.recalculada->atr, 140.1234);
    EXPECT_EQ(f.financeiro->tonAtrSafra, 99'999'999'999);
    EXPECT_EQ(f.financeiro->valorPagoSafra, -4);
    EXPECT_EQ(f.financeiro->icmsSafra, 10);
    const run::FundoDaQuinzena& g = lida.fundos[1];
    // Groups that were absent must come back absent, not as groups full of zeros, since a reader
    // could not tell those from declared zeros.
    EXPECT_TRUE(g.safraDeclarada && !g.quinzenaDeclarada && !g.recalculada && !g.financeiro);

    // The stored approval has time 1,000. Times 999 and 1,000 both leave it in place, as the
    // tonnage read next confirms, and 1,001 replaces it: a newer approval has to be strictly
    // later.
    grava(pasta.caminho(), quinzenaDe({2026, 4, 1}, 999, 1), Gravacao::Mantida);  // approved before
    grava(pasta.caminho(), quinzenaDe({2026, 4, 1}, 1'000, 1),
          Gravacao::Mantida);  // at the same time
    EXPECT_EQ(le(pasta.caminho(), 2026).quinzenas[0].fundos[0].quinzenaDeclarada->tonFornecida,
              123'456);
    grava(pasta.caminho(), quinzenaDe({2026, 4, 1}, 1'001, 7), Gravacao::Substituida);
    s = le(pasta.caminho(), 2026);
    ASSERT_EQ(s.quinzenas.size(), 2u);
    EXPECT_EQ(s.quinzenas[0].fundos[0].quinzenaDeclarada->tonFornecida, 7);

    run::Safra safra(pasta.caminho());
    ASSERT_EQ(safra.abre(), 0);
    std::vector<int> safras;
    ASSERT_EQ(safra.safras(&safras), 0);
    // Latest season first, and 2026 is listed once although it holds two fortnights.
    EXPECT_EQ(safras, (std::vector<int>{2027, 2026}));
}

TEST(SafraNoHistorico, FirstMonthComesFromTheSettingsAndRegroupsTheFortnights) {
    apoio::PastaTemporaria pasta;
    EXPECT_EQ(run::primeiroMesDaSafra(pasta.caminho()), 4);
    // Blanks around the number are ignored. A month outside 1 to 12, a word or an empty value
    // falls back to 4, the same as having no settings file.
    for (const auto& [valor, mes] : std::vector<std::pair<std::string, int>>{
             {"1", 1}, {" 12 ", 12}, {"13", 4}, {"0", 4}, {"abril", 4}, {"", 4}}) {
        SCOPED_TRACE(valor);
        apoio::escreveArquivo(pasta / "Zentra.INI", "[Safra]\r\nPrimeiroMes=" + valor + "\r\n");
        EXPECT_EQ(run::primeiroMesDaSafra(pasta.caminho()), mes);
    }
    // Stored while the setting is still empty, and so under April, when February 2027 belongs to
    // season 2026. After the change to January the same fortnight is read in season 2027 without
    // being stored again: grouping happens on reading.
    grava(pasta.caminho(), quinzenaDe({2027, 2, 2}, 1, 1), Gravacao::Nova);
    store::Status status;
    ASSERT_EQ(run::definePrimeiroMesDaSafra(pasta.caminho(), 1, &status), 0) << status.texto;
    EXPECT_EQ(run::primeiroMesDaSafra(pasta.caminho()), 1);
    EXPECT_EQ(le(pasta.caminho(), 2027).quinzenas.size(), 1u);
    // A refused month leaves the earlier setting as it was, which the next line checks.
    EXPECT_NE(run::definePrimeiroMesDaSafra(pasta.caminho(), 13, &status), 0);
    EXPECT_EQ(run::primeiroMesDaSafra(pasta.caminho()), 1);
}

TEST(SafraNoHistorico, FirstStructureIsBroughtUpToDateKeepingItsRuns) {
    apoio::PastaTemporaria pasta;
    const std::filesystem::path arquivo = pasta / run::arquivoHistorico;
    // The history as the first structure made it, with one run.
    ASSERT_EQ(executaSql(arquivo, R"(
        CREATE TABLE execucao (id INTEGER PRIMARY KEY AUTOINCREMENT, inicio INTEGER NOT NULL,
          fim INTEGER, ano INTEGER NOT NULL, mes INTEGER NOT NULL, qz INTEGER NOT NULL,
          codigo_usina TEXT NOT NULL, pasta_origem TEXT NOT NULL, pasta_destino TEXT NOT NULL,
          desfecho TEXT NOT NULL, passo TEXT NOT NULL DEFAULT '', n INTEGER NOT NULL DEFAULT 0,
          p INTEGER NOT NULL DEFAULT 0, ton_fornecida TEXT NOT NULL DEFAULT '',
          ton_analisada TEXT NOT NULL DEFAULT '', carga_fornecida TEXT NOT NULL DEFAULT '',
          carga_analisada TEXT NOT NULL DEFAULT '');
        CREATE INDEX execucao_quinzena ON execucao (ano, mes, qz);
        CREATE TABLE linha (execucao INTEGER NOT NULL, numero INTEGER NOT NULL,
          texto TEXT NOT NULL, achado INTEGER NOT NULL, PRIMARY KEY (execucao, numero))
          WITHOUT ROWID;
        CREATE TABLE arquivo (execucao INTEGER NOT NULL, nome TEXT NOT NULL,
          tamanho INTEGER NOT NULL, sha256 TEXT NOT NULL, PRIMARY KEY (execucao, nome))
          WITHOUT ROWID;
        INSERT INTO execucao (inicio, fim, ano, mes, qz, codigo_usina, pasta_origem,
          pasta_destino, desfecho) VALUES (10, 20, 2021, 10, 1, 'US', 'o', 'd', 'aprovada');
        INSERT INTO linha VALUES (1, 1, 'cabeçalho', 0);
        PRAGMA user_version = 1;)"),
              SQLITE_OK);
    // Read as an empty season until a write brings it up to date.
    EXPECT_TRUE(le(pasta.caminho(), 2026).quinzenas.empty());
    // This write brings the file to the present structure. It reports the fortnight as new, and
    // the check below then reads the old run through the present classes.
    grava(pasta.caminho(), quinzenaDe({2026, 4, 1}, 1, 1), Gravacao::Nova);
    EXPECT_EQ(le(pasta.caminho(), 2026).quinzenas.size(), 1u);
    run::Historico h(pasta.caminho());
    ASSERT_EQ(h.abre(), 0) << h.status().texto;
    run::Execucao e;
    // The first row of an AUTOINCREMENT table gets id 1, so this is the run inserted by the SQL
    // above. Its outcome, mill code and line must have come through the change.
    ASSERT_EQ(h.detalhe(1, &e), 0) << h.status().texto;
    EXPECT_EQ(e.desfecho, run::Desfecho::Aprovada);
    EXPECT_EQ(e.codigoUsina, "US");
    ASSERT_EQ(e.linhas.size(), 1u);
    EXPECT_EQ(e.linhas[0].texto, "cabeçalho");
}

class SafraDaValidacao : public apoio::QuinzenaNoNucleo {
  protected:
    SafraDaValidacao() : QuinzenaNoNucleo(30, 5, "USINA") {}

    // Writes the source files from memory before each run, so a change made to quinzena between
    // two calls takes effect in the second. The caller keeps p, to look at its history status
    // afterwards.
    run::Resultado valida(run::PreparaValidacao& p) {
        quinzena.escreve(origem.caminho());
        return validaDaOrigem(p);
    }

    // The fixture's period is October 2021, which falls in season 2021 whether the year is counted
    // from April or from January.
    run::SafraLida safra() { return le(trabalho.caminho(), 2021); }

    // An approved run, and then `sql` on the history it left.
    void aprovadaE(const std::string& sql) {
        {
            // The braces destroy the preparation before the SQL runs, so the file is changed after
            // the run has let go of it. A failure in here ends this helper alone, and that is why
            // callers wrap it in ASSERT_NO_FATAL_FAILURE.
            run::PreparaValidacao p(v, {1, 1, 2021});
            ASSERT_EQ(valida(p), run::Resultado::Aprovado);
        }
        ASSERT_EQ(executaSql(trabalho / run::arquivoHistorico, sql), SQLITE_OK);
    }
};

TEST_F(SafraDaValidacao, ApprovedRunKeepsItsFortnightWhichOutlivesThePruningOfRuns) {
    // Keeps a single run in the history, so each new run pushes out the one before it.
    apoio::escreveArquivo(trabalho / "Zentra.INI", "[Historico]\r\nMAXIMO=1\r\n");
    // An unexpected value in one field is enough for a finding. The run then ends with errors, is
    // recorded without trouble, and leaves the season empty.
    apoio::alteraCampo<import::TXA>(quinzena.a, 3, import::TXA::CLARIFICANTE, "X");
    {
        run::PreparaValidacao p(v, {1, 1, 2021});
        EXPECT_EQ(valida(p), run::Resultado::ComErros);
        EXPECT_TRUE(p.statusHistorico().ok()) << p.statusHistorico().texto;
    }
    EXPECT_TRUE(safra().quinzenas.empty());

    apoio::alteraCampo<import::TXA>(quinzena.a, 3, import::TXA::CLARIFICANTE, "3");
    {
        run::PreparaValidacao p(v, {1, 1, 2021});
        EXPECT_EQ(valida(p), run::Resultado::Aprovado);
        EXPECT_TRUE(p.statusHistorico().ok()) << p.statusHistorico().texto;
    }
    const run::SafraLida s = safra();
    ASSERT_EQ(s.quinzenas.size(), 1u);
    const QuinzenaDaSafra& q = s.quinzenas[0];
    EXPECT_EQ(q.codigoUsina, "US");
    EXPECT_EQ(q.periodo.MES, 10);
    EXPECT_EQ(q.periodo.QZ, 1);
    EXPECT_FALSE(q.comFinanceiro);
    // A fortnight stored by a run names no source archive and has no financial data, unlike the
    // ones quinzenaDe builds.
    EXPECT_TRUE(q.origem.empty());
    EXPECT_GT(q.aprovadaEm, 0);
    ASSERT_EQ(q.fundos.size(), 5u);
    std::int64_t toneladas = 0;
    for (const run::FundoDaQuinzena& f : q.fundos) {
        SCOPED_TRACE(f.codigo);
        ASSERT_TRUE(f.quinzenaDeclarada && f.recalculada);
        EXPECT_FALSE(f.financeiro);
        // The image recomputes what C declared for the fortnight.
        EXPECT_EQ(f.recalculada->tonFornecida, f.quinzenaDeclarada->tonFornecida);
        EXPECT_GT(f.linhaQuinzena, 0);
        EXPECT_FALSE(f.fornecedor.empty());
        EXPECT_FALSE(f.cpfCnpj.empty());
        toneladas += f.recalculada->tonFornecida;
    }
    EXPECT_EQ(q.fundos[0].codigo, 101);

    // Runs beyond the bound go; the season stays.
    apoio::alteraCampo<import::TXA>(quinzena.a, 3, import::TXA::CLARIFICANTE, "X");
    // Two more runs with errors go past the limit of one. The approved run's own record is gone by
    // then, yet its fortnight must still be there with its five funds.
    for (int i = 0; i < 2; ++i) {
        run::PreparaValidacao p(v, {1, 1, 2021});
        EXPECT_EQ(valida(p), run::Resultado::ComErros);
    }
    run::Historico h(trabalho.caminho());
    ASSERT_EQ(h.abre(), 0);
    std::vector<run::Execucao> execucoes;
    ASSERT_EQ(h.lista(std::nullopt, &execucoes), 0);
    EXPECT_EQ(execucoes.size(), 1u);
    ASSERT_EQ(safra().quinzenas.size(), 1u);
    EXPECT_EQ(safra().quinzenas[0].fundos.size(), 5u);
    EXPECT_GT(toneladas, 0);
}

TEST_F(SafraDaValidacao, SeasonThatCannotBeWrittenLeavesTheApprovedRunAsItWas) {
    // Leaves the approved run in the history but empties the season, so anything found there later
    // could only come from the loop below.
    ASSERT_NO_FATAL_FAILURE(aprovadaE("DELETE FROM fundo_safra; DELETE FROM quinzena_safra"));
    // The failure ends the statement (ABORT, FAIL) or takes the whole transaction with it, the
    // run's own writes too (ROLLBACK, as SQLite does on a full disk).
    const char* const desfeitos[] = {"ABORT", "FAIL", "ROLLBACK"};
    for (std::size_t i = 0; i < std::size(desfeitos); ++i) {
        SCOPED_TRACE(desfeitos[i]);
        // The trigger refuses the funds and not the fortnight's own row, so a row written before
        // them would have to be undone as well. The trigger of the previous pass is dropped first
        // because the name is reused.
        ASSERT_EQ(executaSql(trabalho / run::arquivoHistorico,
                             std::string("DROP TRIGGER IF EXISTS recusa; "
                                         "CREATE TRIGGER recusa BEFORE INSERT ON fundo_safra "
                                         "BEGIN SELECT RAISE(") +
                                 desfeitos[i] + ", 'recusado'); END"),
                  SQLITE_OK);
        const std::size_t caixas = ui.caixas().size();
        run::PreparaValidacao p(v, {1, 1, 2021});
        // The season is secondary to the validation: the result, both counters, the last box and
        // the archive are those of an ordinary approval, and the failure shows in statusHistorico
        // alone.
        EXPECT_EQ(valida(p), run::Resultado::Aprovado);
        EXPECT_EQ(p.N, 0);
        EXPECT_EQ(p.P, 0);
        EXPECT_EQ(ui.caixas().back().titulo, "VALIDAÇÃO APROVADA");
        EXPECT_GT(ui.caixas().size(), caixas);
        EXPECT_FALSE(p.statusHistorico().ok());
        EXPECT_NE(p.statusHistorico().texto.find(run::arquivoHistorico), std::string::npos)
            << p.statusHistorico().texto;
        EXPECT_TRUE(apoio::contem(p.statusHistorico().texto, "gravando a quinzena na safra"))
            << p.statusHistorico().texto;
        EXPECT_TRUE(
            std::filesystem::exists(destino / (std::string(apoio::Quinzena::periodo) + ".ZIP")));
        // The run itself is recorded whole, approved; the season has nothing of it.
        run::Historico h(trabalho.caminho());
        ASSERT_EQ(h.abre(), 0);
        std::vector<run::Execucao> execucoes;
        ASSERT_EQ(h.lista(std::nullopt, &execucoes), 0);
        // One run comes from aprovadaE and one from each pass up to this one: 2 at i = 0, 3 at i =
        // 1, 4 at i = 2. With ROLLBACK the run's own writes were undone too, so this count also
        // shows that they were stored again.
        ASSERT_EQ(execucoes.size(), 2u + i);
        EXPECT_EQ(execucoes[0].desfecho, run::Desfecho::Aprovada);
        run::Execucao e;
        ASSERT_EQ(h.detalhe(execucoes[0].id, &e), 0) << h.status().texto;
        // A record of the run without its lines or files would mean that just part of it was
        // stored.
        EXPECT_FALSE(e.linhas.empty());
        EXPECT_FALSE(e.arquivos.empty());
        EXPECT_TRUE(safra().quinzenas.empty());
    }
}

TEST_F(SafraDaValidacao, OnlyAnApprovedEndStoresTheFundsPutAsideAndReplacesTheFortnightWhole) {
    // The stored fortnight approved before, with a fund the run's files do not have.
    ASSERT_NO_FATAL_FAILURE(aprovadaE(
        "UPDATE quinzena_safra SET aprovada_em = aprovada_em - 10; "
        "UPDATE fundo_safra SET fornecedor = 'ANTERIOR'; "
        "INSERT INTO fundo_safra (codigo_usina, ano, mes, qz, codigo, fornecedor, cpf_cnpj, "
        "linha_quinzena, linha_safra, linha_financeiro) SELECT codigo_usina, ano, mes, qz, 99999, "
        "fornecedor, cpf_cnpj, 0, 0, 0 FROM fundo_safra WHERE codigo = 101"));
    // The time after the SQL took 10 from it. Moving it back makes sure the approval at the end of
    // the test is strictly later, since one with the same time would leave the stored fortnight in
    // place.
    const std::int64_t anterior = safra().quinzenas.at(0).aprovadaEm;
    // Checks that the stored fortnight is untouched: same time, and six funds, the five of the run
    // plus the added 99999, with the name the SQL gave them. An ASSERT returns from this lambda
    // and not from the test.
    const auto fundosAnteriores = [&] {
        const run::SafraLida s = safra();
        EXPECT_EQ(s.quinzenas.size(), 1u);
        if (s.quinzenas.empty()) return;
        EXPECT_EQ(s.quinzenas[0].aprovadaEm, anterior);
        ASSERT_EQ(s.quinzenas[0].fundos.size(), 6u);
        for (const run::FundoDaQuinzena& f : s.quinzenas[0].fundos)
            EXPECT_EQ(f.fornecedor, "ANTERIOR") << f.codigo;
    };

    // The funds are put aside from the image on; a run that ends otherwise, or whose record
    // is never completed, leaves the stored fortnight as it was.
    for (const std::optional<run::Resultado> fim :
         {std::optional(run::Resultado::NaoAprovado), std::optional(run::Resultado::Recusado),
          std::optional(run::Resultado::ComErros), std::optional<run::Resultado>()}) {
        SCOPED_TRACE(fim ? static_cast<int>(*fim) : -1);
        {
            // The record is driven directly, without a validation, using the working files left by
            // the approved run. Its scope ends before the check, so in the case without an end the
            // destructor has already run.
            run::RegistroDeExecucao r(v, "US", "origem", "destino");
            r.imagemPronta();
            // An empty optional stands for a run that stops before its end, such as one that is
            // interrupted: imagemPronta was called and conclui was not.
            if (fim) r.conclui(*fim, 0, 1);
            EXPECT_TRUE(r.status().ok()) << r.status().texto;
        }
        fundosAnteriores();
    }

    {
        run::RegistroDeExecucao r(v, "US", "origem", "destino");
        r.imagemPronta();
        // The same steps as in the loop, with approval as the one difference, so the replacement
        // can be put down to the outcome.
        r.conclui(run::Resultado::Aprovado, 0, 0);
        EXPECT_TRUE(r.status().ok()) << r.status().texto;
    }
    const run::SafraLida s = safra();
    ASSERT_EQ(s.quinzenas.size(), 1u);
    EXPECT_GT(s.quinzenas[0].aprovadaEm, anterior);
    // Five and not six: fund 99999 is gone, so the fortnight was replaced as a whole and not
    // merged fund by fund.
    ASSERT_EQ(s.quinzenas[0].fundos.size(), 5u);
    for (const run::FundoDaQuinzena& f : s.quinzenas[0].fundos) {
        SCOPED_TRACE(f.codigo);
        EXPECT_NE(f.fornecedor, "ANTERIOR");
        EXPECT_TRUE(f.quinzenaDeclarada && f.recalculada);
    }
}

TEST_F(SafraDaValidacao, HistoryStaysWritableAndShowsNoFortnightUntilTheApprovedRunEnds) {
    // Past the checks, with its funds put aside, the run's end waits for the box: another
    // writer of the history goes on meanwhile, and no reader sees the run's fortnight yet.
    bool viuACaixa = false;
    // This function is called while the run is still waiting inside valida for an answer to the
    // box. What it does therefore happens between the end of the checks and the end of the run.
    ui.respostas = [&](const contexto::Caixa& caixa) {
        if (caixa.titulo == "VALIDAÇÃO APROVADA") {
            viuACaixa = true;
            QuinzenaDaSafra anterior = quinzenaDe({2021, 9, 2}, 1, 1);
            anterior.codigoUsina = "US";
            // Writing from here would fail if the waiting run held a write lock on the history.
            // The period is the one before the run's, for the same mill, so the two do not replace
            // each other.
            grava(trabalho.caminho(), anterior, Gravacao::Nova);
            // One fortnight, the one just written: the funds put aside by the run are not yet
            // visible to other readers.
            EXPECT_EQ(safra().quinzenas.size(), 1u);
        }
        return contexto::Resposta::Ok;
    };
    run::PreparaValidacao p(v, {1, 1, 2021});
    ASSERT_EQ(valida(p), run::Resultado::Aprovado);
    // Without this the test would pass even if the box had not been shown and the checks inside
    // the function had not run.
    EXPECT_TRUE(viuACaixa);
    EXPECT_TRUE(p.statusHistorico().ok()) << p.statusHistorico().texto;
    const run::SafraLida s = safra();
    // Once the run ends both fortnights are there, September before October, so the run's late
    // write kept what the other writer had stored in the meantime.
    ASSERT_EQ(s.quinzenas.size(), 2u);
    EXPECT_EQ(s.quinzenas[0].periodo.MES, 9);
    EXPECT_EQ(s.quinzenas[1].periodo.MES, 10);
    EXPECT_EQ(s.quinzenas[1].fundos.size(), 5u);
}

}  // namespace
