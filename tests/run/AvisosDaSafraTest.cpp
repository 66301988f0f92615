// The season checks over seasons built as values: a season whose figures continue is quiet, and
// each planted inconsistency is found once, with nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "run/Safra.h"

namespace {

using run::FundoDaQuinzena;
using run::QuinzenaDaSafra;
using run::SafraLida;
using run::TipoAviso;

// A fund's fortnight: `toneladas` supplied (thousandths), 90 % of them analysed, loads of 25 t,
// qualities that do not change, so that any weighted average of them is the same.
run::Medias quinzena(std::int64_t toneladas) {
    run::Medias m;
    m.tonFornecida = toneladas;
    m.tonAnalisada = toneladas * 9 / 10;
    // Tonnes are in thousandths, so 25'000 is one load of 25 t, and the division drops any
    // remainder. Fund 202 starts with 200,000: 8 loads, of which 72 / 10 gives 7 analysed.
    m.cargasFornecidas = toneladas / 25'000;
    m.cargasAnalisadas = m.cargasFornecidas * 9 / 10;
    m.brix = 21.5;
    m.pol = 18.25;
    m.pureza = 84.88;
    m.fibra = 12.4;
    m.pc = 15.1234;
    m.ar = 0.5678;
    m.atr = 140.1234;
    return m;
}

// Adds the tonnes and loads of both but takes the qualities from `b` alone. That is right only
// because the qualities of this season are constant; with varying ones a weighted average would be
// needed.
run::Medias soma(const run::Medias& a, const run::Medias& b) {
    run::Medias s = b;
    s.tonFornecida += a.tonFornecida;
    s.tonAnalisada += a.tonAnalisada;
    s.cargasFornecidas += a.cargasFornecidas;
    s.cargasAnalisadas += a.cargasAnalisadas;
    return s;
}

// The harvest 2026 (from April) of one mill, fortnights 2026-04-1 to 2026-05-2: fund 101 all
// through; fund 202 only in the first two (it disappears); fund 303 from the third on (it appears
// mid-season). C's type-3 records and D's harvest fields continue; D's month fields grow within a
// month.
SafraLida safraCoerente() {
    SafraLida s;
    s.safra = 2026;
    s.primeiroMes = 4;
    struct Presenca {
        std::int32_t codigo;
        int de, ate;  // positions in the harvest
    };
    const Presenca fundos[] = {{101, 0, 3}, {202, 0, 1}, {303, 2, 3}};
    // The last record of each fund, whose harvest totals the next fortnight adds to.
    std::map<std::int32_t, FundoDaQuinzena> anterior;
    // Two running states for D: the harvest up to the end of the previous month, and the current
    // month so far.
    std::map<std::int32_t, run::Financeiro> safraAteOMesAnterior, mesAtual;
    for (int p = 0; p < 4; ++p) {
        QuinzenaDaSafra q;
        q.periodo = run::periodoDaPosicao(2026, p, 4);
        q.codigoUsina = "07";
        q.aprovadaEm = 1'000 + p;
        q.comFinanceiro = true;
        // Even positions are the first fortnight of a month. The finished month then becomes the
        // base of the harvest figures and the month's own sums start again; without the clear they
        // would run on across months.
        if (p % 2 == 0) {
            for (auto& [codigo, f] : mesAtual)
                safraAteOMesAnterior[codigo] = f;
            mesAtual.clear();
        }
        for (const Presenca& presenca : fundos) {
            // Both ends are inclusive, so fund 202, with 0 to 1, is present in two fortnights.
            if (p < presenca.de || p > presenca.ate) continue;
            FundoDaQuinzena f;
            f.codigo = presenca.codigo;
            f.fornecedor = "FORNECEDOR " + std::to_string(presenca.codigo);
            f.cpfCnpj = "11144477735";
            // The amount differs by fund and by fortnight, so a mix-up of either would show: fund
            // 101 goes from 100,000 to 137,035.
            f.quinzenaDeclarada = quinzena(100'000 * presenca.codigo / 101 + 12'345 * p);
            f.recalculada = f.quinzenaDeclarada;
            const auto a = anterior.find(f.codigo);
            // A fund's first fortnight has harvest totals equal to its own figures, also when it
            // appears mid-season. Later ones add the fortnight to the previous totals, which takes
            // fund 101 to 474,070 at the last position.
            f.safraDeclarada = a == anterior.end()
                                   ? *f.quinzenaDeclarada
                                   : soma(*a->second.safraDeclarada, *f.quinzenaDeclarada);
            // Made-up line numbers that tell the fortnight and the kind of record apart. The cases
            // below expect them: 32 is the harvest record of position 3, and 4 is its D record.
            f.linhaQuinzena = 10 * p + 1;
            f.linhaSafra = 10 * p + 2;
            f.linhaFinanceiro = p + 1;
            // D: the month so far, and the harvest to the end of the previous month plus it.
            run::Financeiro& mes = mesAtual[f.codigo];
            mes.tonAtrMes += 14'012;
            mes.valorPagoMes += 1'234'567;
            mes.pisMes += 802;
            mes.cofinsMes += 3'703;
            mes.icmsMes += 1;
            // A fund with no earlier month gets a fresh entry here, so its harvest starts from
            // nothing.
            const run::Financeiro antes = safraAteOMesAnterior[f.codigo];
            run::Financeiro fin = mes;
            fin.tonAtrSafra = antes.tonAtrSafra + mes.tonAtrMes;
            fin.valorPagoSafra = antes.valorPagoSafra + mes.valorPagoMes;
            fin.pisSafra = antes.pisSafra + mes.pisMes;
            fin.cofinsSafra = antes.cofinsSafra + mes.cofinsMes;
            fin.icmsSafra = antes.icmsSafra + mes.icmsMes;
            // Stores the harvest fields along with the month's, since this entry becomes the next
            // month's base. For fund 101 the harvest ATR tonnes run 14,012, 28,024, 42,036 and
            // 56,048.
            mes = fin;
            f.financeiro = fin;
            anterior[f.codigo] = f;
            q.fundos.push_back(f);
        }
        s.quinzenas.push_back(q);
    }
    return s;
}

// Finds a fund's record for a test to alter in place. `posicao` indexes the fortnights present in
// the vector, so after one is erased the later ones move down. An absent fund throws, which keeps
// a mistaken case from passing unnoticed.
FundoDaQuinzena& fundo(SafraLida& s, int posicao, std::int32_t codigo) {
    for (FundoDaQuinzena& f : s.quinzenas[static_cast<std::size_t>(posicao)].fundos)
        if (f.codigo == codigo) return f;
    throw std::logic_error("fundo ausente");
}

TEST(AvisosDaSafra, SeasonThatContinuesHasNothingToReport) {
    // Each unexpected warning is reported with its own text, which tells more than a failed check
    // for emptiness.
    const SafraLida s = safraCoerente();
    for (const run::AvisoDaSafra& a : run::avisosDaSafra(s))
        ADD_FAILURE() << a.texto;
}

TEST(AvisosDaSafra, EachInconsistencyIsFoundOnceAndNothingElse) {
    // One planted error and the single warning it must give. An empty `esperado` or `declarado`
    // leaves that figure uncompared.
    struct Caso {
        const char* nome;
        std::function<void(SafraLida&)> planta;
        TipoAviso tipo;
        const char* periodo;
        std::int32_t codigo;
        const char* campo;
        const char* esperado;
        const char* declarado;
        const char* diferenca;
        std::int64_t linha;
    };
    // A change at position 3 has no later fortnight to upset. An earlier change to a running total
    // must be repeated in the next fortnight, or the break in continuity would give a second
    // warning.
    const Caso casos[] = {
        {"type-3 tonnes a thousandth above",
         [](SafraLida& s) { fundo(s, 3, 101).safraDeclarada->tonFornecida += 1; },
         TipoAviso::SafraC, "2026-05-2", 101, "TONFOR", "", "", "0,001", 32},
        {"the first fortnight's type-3 loads are not its type-2's",
         [](SafraLida& s) {
             fundo(s, 0, 202).safraDeclarada->cargasAnalisadas -= 1;
             fundo(s, 1, 202).safraDeclarada->cargasAnalisadas -= 1;  // continues from it
         },
         TipoAviso::SafraC, "2026-04-1", 202, "CARANA", "7", "6", "-1", 2},
        {"a fund that appears mid-season starts from zero",
         [](SafraLida& s) {
             fundo(s, 2, 303).safraDeclarada->tonAnalisada += 1'000;
             fundo(s, 3, 303).safraDeclarada->tonAnalisada += 1'000;  // continues from it
         },
         TipoAviso::SafraC, "2026-05-1", 303, "TONANA", "", "", "1,000", 22},
        {"harvest ATR of D a thousandth off the previous month's plus this month's",
         [](SafraLida& s) { fundo(s, 3, 101).financeiro->tonAtrSafra -= 1; }, TipoAviso::SafraD,
         "2026-05-2", 101, "TONATRSAF", "56,048", "56,047", "-0,001", 4},
        {"a month's field falls from its first fortnight to its second",
         [](SafraLida& s) {
             // Takes away both fortnights' payments, 2 x 1,234,567 hundredths, so the month falls
             // from 12.345,67 to zero. The harvest field drops by the same amount and still equals
             // the previous month plus this one, which leaves only the fall within the month to
             // report.
             run::Financeiro& f = *fundo(s, 3, 101).financeiro;
             f.valorPagoMes -= 2'469'134;
             f.valorPagoSafra -= 2'469'134;
         },
         TipoAviso::MesD, "2026-05-2", 101, "VALPGMES", "12.345,67", "0,00", "-12.345,67", 4},
        {"type-3 quality average beside the weighted type-2",
         [](SafraLida& s) { fundo(s, 1, 101).safraDeclarada->pol = 18.26; }, TipoAviso::MediaSafra,
         "2026-04-2", 101, "POL", "18,25", "18,26", "0,01", 12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        SafraLida s = safraCoerente();
        c.planta(s);
        const std::vector<run::AvisoDaSafra> avisos = run::avisosDaSafra(s);
        std::string textos;
        for (const run::AvisoDaSafra& a : avisos)
            textos += a.texto + '\n';
        // Fatal, because the first element is read next; the message lists all warnings found.
        ASSERT_EQ(avisos.size(), 1u) << textos;
        const run::AvisoDaSafra& a = avisos[0];
        EXPECT_EQ(a.tipo, c.tipo);
        EXPECT_EQ(run::textoDoPeriodo(a.periodo.ANO, a.periodo.MES, a.periodo.QZ), c.periodo);
        EXPECT_EQ(a.codigo, c.codigo);
        EXPECT_EQ(a.campo, c.campo);
        if (*c.esperado) {
            EXPECT_EQ(a.esperado, c.esperado);
        }
        if (*c.declarado) {
            EXPECT_EQ(a.declarado, c.declarado);
        }
        EXPECT_EQ(a.diferenca, c.diferenca);
        EXPECT_EQ(a.linha, c.linha);
        // The one line names the fortnight, the fund, the field and the difference.
        for (const std::string& parte :
             {std::string(c.periodo), std::string("0000") + std::to_string(c.codigo),
              std::string(c.campo), a.esperado, a.declarado, a.diferenca})
            EXPECT_NE(a.texto.find(parte), std::string::npos) << parte << " em " << a.texto;
    }
}

TEST(AvisosDaSafra, GapIsNamedAndNothingIsCheckedAcrossIt) {
    SafraLida s = safraCoerente();
    s.quinzenas.erase(s.quinzenas.begin() + 2);  // 2026-05-1
    // Across the gap even a wrong figure goes unchecked.
    fundo(s, 2, 101).safraDeclarada->tonFornecida += 5;
    // After the erase, position 2 is 2026-05-2. The fortnight before it is absent, so neither its
    // C totals nor its D figures are compared with anything.
    fundo(s, 2, 101).financeiro->pisSafra += 5;
    const std::vector<run::AvisoDaSafra> avisos = run::avisosDaSafra(s);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].tipo, TipoAviso::Lacuna);
    EXPECT_EQ(
        run::textoDoPeriodo(avisos[0].periodo.ANO, avisos[0].periodo.MES, avisos[0].periodo.QZ),
        "2026-05-1");
    // The gap belongs to no fund, so the code stays zero, while the text names the fortnights on
    // both sides of it.
    EXPECT_EQ(avisos[0].codigo, 0);
    EXPECT_NE(avisos[0].texto.find("2026-04-2"), std::string::npos) << avisos[0].texto;
    EXPECT_NE(avisos[0].texto.find("2026-05-2"), std::string::npos) << avisos[0].texto;
}

TEST(AvisosDaSafra, SeasonKnownFromMidSeasonChecksOnlyWhatFollows) {
    // The history starts at 2026-04-2: its totals cannot be checked, those after it can.
    SafraLida s = safraCoerente();
    s.quinzenas.erase(s.quinzenas.begin());
    // A history that begins late is not a gap: the absent first fortnight gives no warning either.
    EXPECT_TRUE(run::avisosDaSafra(s).empty());
    // Position 2 is now the last fortnight, 2026-05-2, so the extra load breaks one total and no
    // later one.
    fundo(s, 2, 101).safraDeclarada->cargasFornecidas += 1;
    const std::vector<run::AvisoDaSafra> avisos = run::avisosDaSafra(s);
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].campo, "CARFOR");
}

TEST(Safra, PeriodsPlaceInTheirHarvest) {
    struct Caso {
        run::Periodo periodo;
        int primeiroMes, safra, posicao;
    };
    // A harvest carries the year in which its first month falls, and positions run from 0 to 23.
    // January 2027 in a harvest from April is nine months in, so its first fortnight is at 18.
    // September 2026 with an October start still belongs to 2025, at 22.
    const Caso casos[] = {
        {{2026, 4, 1}, 4, 2026, 0},   {{2026, 4, 2}, 4, 2026, 1},   {{2026, 12, 2}, 4, 2026, 17},
        {{2027, 1, 1}, 4, 2026, 18},  {{2027, 3, 2}, 4, 2026, 23},  {{2027, 1, 1}, 1, 2027, 0},
        {{2027, 12, 2}, 1, 2027, 23}, {{2026, 9, 1}, 10, 2025, 22},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(run::textoDoPeriodo(c.periodo.ANO, c.periodo.MES, c.periodo.QZ));
        EXPECT_EQ(run::safraDoPeriodo(c.periodo, c.primeiroMes), c.safra);
        EXPECT_EQ(run::posicaoNaSafra(c.periodo, c.primeiroMes), c.posicao);
        // The way back from harvest and position must give the same period.
        const run::Periodo de = run::periodoDaPosicao(c.safra, c.posicao, c.primeiroMes);
        EXPECT_EQ(run::textoDoPeriodo(de.ANO, de.MES, de.QZ),
                  run::textoDoPeriodo(c.periodo.ANO, c.periodo.MES, c.periodo.QZ));
    }
}

TEST(Safra, FiguresByNameAndTheMillsWeightedValue) {
    for (const char* nome : {"atr", "brix", "pol", "pureza", "fibra", "pc", "ar", "tonfor",
                             "tonana", "cargas", "analisadas"}) {
        const auto f = run::figuraDoNome(nome);
        ASSERT_TRUE(f) << nome;
        EXPECT_STREQ(run::nomeDaFigura(*f), nome);
    }
    // Names are matched by exact case.
    EXPECT_FALSE(run::figuraDoNome("ATR"));
    QuinzenaDaSafra q;
    // 30 t and 10 t weigh three to one, so the ATR is (3 x 100 + 140) / 4 = 110. The tonnes add up
    // to 40, and 36 t analysed out of 40 make 90 per cent.
    run::Medias a = quinzena(30'000), b = quinzena(10'000);
    a.atr = 100;
    b.atr = 140;
    q.fundos.resize(3);
    q.fundos[0].recalculada = a;
    q.fundos[1].recalculada = b;  // the third has no image: it weighs nothing
    EXPECT_DOUBLE_EQ(*run::valorDaUsina(q, run::Figura::Atr), 110);
    EXPECT_DOUBLE_EQ(*run::valorDaUsina(q, run::Figura::TonFor), 40);
    EXPECT_DOUBLE_EQ(*run::valorDaUsina(q, run::Figura::Analisadas), 90);
    // With nothing supplied there is no percentage to give, so the result is empty rather than
    // zero. The same holds for a mill without funds.
    EXPECT_FALSE(run::valorDaFigura(run::Medias{}, run::Figura::Analisadas));
    EXPECT_FALSE(run::valorDaUsina(QuinzenaDaSafra{}, run::Figura::Brix));
}

// One text for the window and the command line: the figure's places, rounded once half away
// from zero as the person reads the double, "." between thousands and "," before the places.
TEST(Safra, FigureTextAtItsPlaces) {
    // ATR shows four places, tonnes three, Brix and the analysed share two, loads none. Rounding
    // may carry into the whole part, as 99.995 becomes 100,00, and a negative value keeps its
    // sign.
    const struct {
        run::Figura figura;
        double valor;
        const char* texto;
    } casos[] = {
        {run::Figura::Atr, 1234.56785, "1.234,5679"},
        {run::Figura::Atr, 140.12344, "140,1234"},
        {run::Figura::Brix, 18.15, "18,15"},
        {run::Figura::Brix, -0.5, "-0,50"},
        {run::Figura::TonFor, 1234567.8905, "1.234.567,891"},
        {run::Figura::Cargas, 12345, "12.345"},
        {run::Figura::Analisadas, 99.995, "100,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(run::textoDaFigura(c.figura, c.valor), c.texto)
            << run::nomeDaFigura(c.figura) << ' ' << c.valor;
}

}  // namespace
