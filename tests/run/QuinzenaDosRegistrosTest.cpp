#include <gtest/gtest.h>

#include <vector>

#include "apoio/Apoio.h"
#include "run/QuinzenaDosRegistros.h"
#include "store/ArquivoDados.h"

namespace {

using store::EXPB;
using store::EXPC;
using store::EXPCC;

EXPC registroDeC(store::Long codigo, const char* tipo, int dia, store::Long linha, int cargas) {
    EXPC r;
    r.CODFUN = codigo;
    r.TIPO = tipo;
    r.DATA = store::dataDe(dia, 3, 2021);
    r.CARFOR = cargas;
    r.LINHA = linha;
    return r;
}

template <class R>
void grava(const std::filesystem::path& pasta, const std::vector<R>& registros) {
    store::ArquivoDados<R> arquivo(pasta);
    ASSERT_EQ(arquivo.cria(), 0) << arquivo.status().texto;
    ASSERT_EQ(arquivo.abre(store::modo::Padrao), 0) << arquivo.status().texto;
    for (const R& r : registros) {
        arquivo.reg = r;
        ASSERT_EQ(arquivo.adiciona(), 0) << arquivo.status().texto;
    }
    ASSERT_EQ(arquivo.fecha(), 0) << arquivo.status().texto;
}

// C's records of a code may come in any order of the key (a later line of an earlier date, a
// harvest record before the fortnight's): from the lists and from the run's files alike, the
// first of each type in the file's order is the one a fund takes, and the day records none.
TEST(QuinzenaDosRegistros, FirstRecordOfEachTypeInTheFilesOrderCountsWhateverTheKeysOrder) {
    const std::vector<EXPC> c = {
        registroDeC(101, "3", 31, 1, 30),  // the harvest's, first
        registroDeC(101, "2", 31, 2, 20),  // the fortnight's, first
        registroDeC(101, "1", 16, 3, 99),
        registroDeC(101, "2", 16, 4, 21),  // an earlier date, later in the file
        registroDeC(101, "3", 16, 5, 31),
        registroDeC(202, "1", 17, 6, 99),
        registroDeC(202, "2", 30, 7, 40),
        registroDeC(202, "2", 20, 8, 41),
    };
    EXPB b;
    b.CODFUN = 101;
    b.NOMEFOR = "FORNECEDOR";
    const std::vector<EXPB> cadastro = {b};

    apoio::PastaTemporaria pasta;
    grava(pasta.caminho(), c);
    grava(pasta.caminho(), cadastro);
    grava(pasta.caminho(), std::vector<EXPCC>{});
    std::vector<run::FundoDaQuinzena> dosArquivos;
    store::Status status;
    ASSERT_EQ(run::percorreFundosDosArquivos(
                  pasta.caminho(), nullptr,
                  [&](const run::FundoDaQuinzena& f) {
                      dosArquivos.push_back(f);
                      return 0;
                  },
                  &status),
              0)
        << status.texto;

    const std::vector<run::FundoDaQuinzena> dasListas =
        run::fundosDosRegistros(cadastro, c, {}, {});
    using Fundos = std::vector<run::FundoDaQuinzena>;
    for (const Fundos* fundos : std::initializer_list<const Fundos*>{&dasListas, &dosArquivos}) {
        ASSERT_EQ(fundos->size(), 2u);
        const run::FundoDaQuinzena& primeiro = (*fundos)[0];
        EXPECT_EQ(primeiro.codigo, 101);
        EXPECT_EQ(primeiro.fornecedor, "FORNECEDOR");
        ASSERT_TRUE(primeiro.quinzenaDeclarada && primeiro.safraDeclarada);
        EXPECT_EQ(primeiro.linhaQuinzena, 2);
        EXPECT_EQ(primeiro.quinzenaDeclarada->cargasFornecidas, 20);
        EXPECT_EQ(primeiro.linhaSafra, 1);
        EXPECT_EQ(primeiro.safraDeclarada->cargasFornecidas, 30);
        const run::FundoDaQuinzena& segundo = (*fundos)[1];
        EXPECT_EQ(segundo.codigo, 202);
        ASSERT_TRUE(segundo.quinzenaDeclarada);
        EXPECT_FALSE(segundo.safraDeclarada);
        EXPECT_EQ(segundo.linhaQuinzena, 7);
        EXPECT_EQ(segundo.quinzenaDeclarada->cargasFornecidas, 40);
    }
}

}  // namespace
