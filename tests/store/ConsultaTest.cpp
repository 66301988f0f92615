// Paged views of a data file: every row once and in order, whichever way the pages are reached
// (forward, backward, from the end, by position); the filter, the names of file B, quick locate,
// one snapshot until read again, and the sums over the filtered rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "apoio/Apoio.h"
#include "store/ArquivoDados.h"
#include "store/Consulta.h"

namespace {

using store::Valor;

// What the tests need to know of a load in order to work out the expected rows and sums on their
// own.
struct Carga {
    store::Long ncert, codfun, peso;
    double brix;
};

// `n` loads with certificates in shuffled order, codes 1 to 5, every third with Brix 0; file B
// holds codes 1 to 4 only.
std::vector<Carga> gravaCargas(const std::filesystem::path& pasta, int n, int semente = 7) {
    // Load i has certificate 1000 + 3i, code 1 + i % 5 and weight 100 + i: for i = 4, 1012, 5 and
    // 104. Certificates are distinct and leave gaps, so a search can ask for a value that is not
    // there.
    std::vector<Carga> cargas;
    for (int i = 0; i < n; ++i)
        cargas.push_back({1000 + i * 3, 1 + i % 5, 100 + i, i % 3 ? 18.5 : 0});
    // Shuffled whole, after the fields are set, so each load keeps its own values while the order
    // in the file differs from that of the key. The list is returned in this order, and a caller
    // that wants it by certificate must sort it.
    std::shuffle(cargas.begin(), cargas.end(), std::mt19937(semente));
    store::ArquivoDados<store::EXPA> a(pasta);
    EXPECT_EQ(a.cria(), 0);
    EXPECT_EQ(a.abre(), 0);
    store::Long linha = 1;
    for (const Carga& c : cargas) {
        // Emptied for each load, so that nothing is carried over from the one before.
        a.reg = {};
        a.reg.NCERT = c.ncert;
        a.reg.CODFUN = c.codfun;
        a.reg.PESOLIQ = c.peso;
        a.reg.BRIX = c.brix;
        a.reg.LINHA = linha++;
        EXPECT_EQ(a.adiciona(), 0);
    }
    EXPECT_EQ(a.fecha(), 0);
    store::ArquivoDados<store::EXPB> b(pasta);
    EXPECT_EQ(b.cria(), 0);
    EXPECT_EQ(b.abre(), 0);
    for (store::Long codigo = 1; codigo <= 4; ++codigo) {
        b.reg = {};
        b.reg.CODFUN = codigo;
        b.reg.NOMEFOR.define("FORNECEDOR " + std::to_string(codigo));
        b.reg.LINHA = codigo;
        EXPECT_EQ(b.adiciona(), 0);
    }
    EXPECT_EQ(b.fecha(), 0);
    return cargas;
}

// The order of colunas fixes where the tests look in valores: 0 is the certificate, 1 the code, 2
// the name from B. The rows are ordered by NCERT, which is also the value that localiza searches
// for.
store::DefinicaoConsulta porCertificado() {
    store::DefinicaoConsulta d;
    d.principal = &store::detalhe::esquemaDe<store::EXPA>();
    d.comNomesDeB = true;
    d.colunas = {"R.NCERT", "R.CODFUN", "B.NOMEFOR"};
    d.ordem = {"NCERT"};
    return d;
}

// Throws if the column holds another type or no value, so a wrong type fails the test instead of
// reading as a number.
std::int64_t inteiro(const Valor& v) {
    return std::get<std::int64_t>(v);
}

TEST(Consulta, EveryRowOnceInOrderWhicheverWayThePagesAreReached) {
    apoio::PastaTemporaria pasta;
    std::vector<Carga> cargas = gravaCargas(pasta.caminho(), 1000);
    // Once sorted, position i holds certificate 1000 + 3i, which is what row i of the view must
    // show.
    std::sort(cargas.begin(), cargas.end(), [](auto& x, auto& y) { return x.ncert < y.ncert; });

    struct Caminho {
        const char* nome;
        std::vector<std::int64_t> ordem;
    };
    std::vector<std::int64_t> frente(1000), tras(1000), saltos;
    for (int i = 0; i < 1000; ++i)
        frente[i] = i, tras[i] = 999 - i;
    // Mixes far jumps with steps to a neighbour on either side (500 then 499, 731 then 732 then
    // 730) and touches both ends.
    for (std::int64_t i : {500, 499, 998, 0, 731, 732, 730, 13, 999, 250})
        saltos.push_back(i);
    for (const Caminho& c : {Caminho{"para a frente", frente}, Caminho{"do fim para trás", tras},
                             Caminho{"aos saltos", saltos}}) {
        SCOPED_TRACE(c.nome);
        // A new view for each route, so no page fetched by the one before can help. With pages of
        // 7, the 1000 rows make 142 pages and 6 rows over, so a short page is met too.
        store::Consulta consulta(pasta.caminho(), porCertificado(), 7);
        ASSERT_EQ(consulta.abre(), 0);
        ASSERT_EQ(consulta.total(), 1000);
        for (std::int64_t i : c.ordem) {
            const store::LinhaConsulta* l = consulta.linha(i);
            ASSERT_NE(l, nullptr) << i;
            ASSERT_EQ(inteiro(l->valores[0]), cargas[i].ncert) << i;
        }
        // The first position past the end gives no row.
        EXPECT_EQ(consulta.linha(1000), nullptr);
    }
}

TEST(Consulta, FilterNamesAndLocate) {
    apoio::PastaTemporaria pasta;
    gravaCargas(pasta.caminho(), 100);
    store::DefinicaoConsulta d = porCertificado();
    d.filtro = "R.CODFUN = ?1";
    d.parametros = {std::int64_t{5}};
    store::Consulta consulta(pasta.caminho(), d, 6);
    ASSERT_EQ(consulta.abre(), 0);
    // 100 loads spread evenly over five codes leave 20 for each.
    ASSERT_EQ(consulta.total(), 20);
    std::int64_t anterior = 0;
    for (std::int64_t i = 0; i < consulta.total(); ++i) {
        const store::LinhaConsulta* l = consulta.linha(i);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(inteiro(l->valores[1]), 5);
        // Code 5 has no record in B: listed all the same, with no names.
        EXPECT_TRUE(std::holds_alternative<std::monostate>(l->valores[2]));
        // Strictly greater, as certificates are distinct: a repeated row fails just as one out of
        // order does.
        EXPECT_GT(inteiro(l->valores[0]), anterior);
        anterior = inteiro(l->valores[0]);
    }

    // The filter and its parameter are replaced together, and abre runs again to read the rows
    // they select.
    consulta.defineFiltro("R.CODFUN = ?1", {std::int64_t{2}});
    ASSERT_EQ(consulta.abre(), 0);
    ASSERT_EQ(consulta.total(), 20);
    // Only the 12 characters of the expected name are compared, whatever follows them in the
    // field.
    EXPECT_EQ(std::get<std::string>(consulta.linha(0)->valores[2]).substr(0, 12), "FORNECEDOR 2");

    // Code 2 holds certificates 1003, 1018, 1033, ...: the first at or after 1019 is the third.
    EXPECT_EQ(consulta.localiza(std::int64_t{1019}), 2);
    // A value below every certificate gives the first row; one above them all gives total(), which
    // is one past the last row.
    EXPECT_EQ(consulta.localiza(std::int64_t{0}), 0);
    EXPECT_EQ(consulta.localiza(std::int64_t{999999}), consulta.total());
}

TEST(Consulta, OneSnapshotUntilReadAgain) {
    // A run re-creates the file with other loads while the view is open: in place, or by putting
    // a new file in its place (which a connection left on the old one would never see).
    for (const bool posto : {false, true}) {
        SCOPED_TRACE(posto ? "posto no lugar" : "no lugar");
        apoio::PastaTemporaria pasta;
        gravaCargas(pasta.caminho(), 300);
        store::Consulta consulta(pasta.caminho(), porCertificado(), 10);
        ASSERT_EQ(consulta.abre(), 0);
        ASSERT_NE(consulta.linha(0), nullptr);

        store::ArquivoDados<store::EXPA> a(pasta.caminho());
        if (posto) {
            // The replacement is filled with anexa, then constroi and fecha follow in that order,
            // and the abre further down opens the file with these 40 loads.
            ASSERT_EQ(a.criaSubstituto({}), 0);
            for (store::Long i = 0; i < 40; ++i) {
                a.reg = {};
                a.reg.NCERT = 5000 + i;
                ASSERT_EQ(a.anexa(), 0);
            }
            ASSERT_EQ(a.constroi(), 0);
            ASSERT_EQ(a.fecha(), 0);
        } else {
            gravaCargas(pasta.caminho(), 40, 99);
        }
        ASSERT_EQ(a.abre(), 0);
        a.reg = {};
        // Below the 1000 and the 5000 where the two new sets start, so this load must come first
        // when the view is read again.
        a.reg.NCERT = 1;
        ASSERT_EQ(a.adiciona(), 0);
        ASSERT_EQ(a.fecha(), 0);

        EXPECT_EQ(consulta.total(), 300);
        // Only row 0 was asked for before the change and pages hold 10 rows, so rows 299 and 150
        // have to be fetched now and still come from the old content: 1897 and 1450.
        for (std::int64_t i : {299, 150, 1}) {
            ASSERT_NE(consulta.linha(i), nullptr);
            EXPECT_EQ(inteiro(consulta.linha(i)->valores[0]), 1000 + i * 3);  // the old content
        }
        // Opening again takes a new snapshot: the 40 new loads and the one added after them.
        ASSERT_EQ(consulta.abre(), 0);
        EXPECT_EQ(consulta.total(), 41);
        EXPECT_EQ(inteiro(consulta.linha(0)->valores[0]), 1);
    }
}

TEST(Consulta, MissingFilesAreCreatedEmpty) {
    apoio::PastaTemporaria pasta;
    store::Consulta consulta(pasta.caminho(), porCertificado());
    ASSERT_EQ(consulta.abre(), 0);
    EXPECT_EQ(consulta.total(), 0);
    EXPECT_EQ(consulta.linha(0), nullptr);

    std::vector<std::int64_t> somas;
    store::SomaConsulta soma(pasta.caminho(), porCertificado(), {"R.PESOLIQ"});
    ASSERT_EQ(soma.calcula(&somas), 0);
    // The count comes first, then one sum for each expression. With no rows the sum is 0, although
    // SUM in SQL gives null there.
    EXPECT_EQ(somas, (std::vector<std::int64_t>{0, 0}));
}

TEST(SomaConsulta, CountAndSumsOfTheFilteredRows) {
    apoio::PastaTemporaria pasta;
    const std::vector<Carga> cargas = gravaCargas(pasta.caminho(), 90);
    // The expected figures are worked out from the list in memory, apart from the SQL under test.
    std::int64_t fornecida = 0, analisada = 0, quantas = 0;
    for (const Carga& c : cargas) {
        if (c.codfun != 3) continue;
        ++quantas;
        fornecida += c.peso;
        if (c.brix > 0) analisada += c.peso;
    }
    store::DefinicaoConsulta d = porCertificado();
    d.filtro = "R.CODFUN = ?1";
    d.parametros = {std::int64_t{3}};
    // The CASE leaves a load without Brix in the count and in the first sum, and takes its weight
    // out of the second only.
    store::SomaConsulta soma(pasta.caminho(), d,
                             {"R.PESOLIQ", "CASE WHEN R.BRIX > 0 THEN R.PESOLIQ ELSE 0 END"});
    std::vector<std::int64_t> r;
    ASSERT_EQ(soma.calcula(&r), 0);
    // Code 3 falls on i = 2, 7, ..., 87: 18 loads weighing 2601. Six of them, i = 12, 27, ..., 87,
    // have Brix 0 and weigh 897, which leaves 1704.
    EXPECT_EQ(r, (std::vector<std::int64_t>{quantas, fornecida, analisada}));

    store::SomaConsulta interrompida(pasta.caminho(), d, {"R.PESOLIQ"});
    // Asked for before calcula starts, the interruption must be remembered and not lost when the
    // sum begins.
    interrompida.interrompe();
    r = {7};
    EXPECT_EQ(interrompida.calcula(&r), store::erro::Interrompido);
    EXPECT_EQ(r, std::vector<std::int64_t>{7});  // left as it was
}

}  // namespace
