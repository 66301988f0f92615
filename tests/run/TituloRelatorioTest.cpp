/*
 * Checks the title given to an error list from what a working folder holds: the base text, then
 * the mill's name, then the newest run's period, with a missing part dropped together with its
 * separator. Two helpers fill a fresh temporary folder for each case, and the title is then asked
 * of that folder.
 */
#include <gtest/gtest.h>

#include "apoio/Apoio.h"
#include "contexto/Interacao.h"
#include "run/Historico.h"
#include "run/TituloRelatorio.h"

namespace {

void gravaUsina(const std::filesystem::path& pasta) {
    store::PAR p;
    p.CODUSI = std::string_view("07");
    // The name is stored in Latin-1 with padding: 0xC3 and 0xC9 must come out as the UTF-8 letters
    // Ã and É, and the outer spaces must be gone.
    p.NOMEUSINA = std::string_view("  USINA S\xc3O JOS\xc9   ");
    ASSERT_EQ(apoio::gravaRegistros<store::PAR>(pasta, {p}), 0);
}

void registraExecucao(const std::filesystem::path& pasta, int ano, int mes, int qz) {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(pasta, ui);
    v.ANO = ano;
    v.MES = mes;
    v.QZ = qz;
    run::RegistroDeExecucao r(v, "07", "origem", "destino");
    r.conclui(run::Resultado::ComErros, 3, 0);
    ASSERT_TRUE(r.status().ok()) << r.status().texto;
}

// The title names what the working folder holds, the newest run's period, and leaves out what
// is missing; reading it never changes the failure the caller is about to show.
TEST(TituloRelatorio, NamesTheMillAndTheNewestRunsPeriodWhenThereAreAny) {
    struct Caso {
        const char* nome;
        bool usina;
        bool execucoes;
        const char* esperado;
    };
    const Caso casos[] = {
        {"nada", false, false, "Lista de Erros"},
        {"usina", true, false, "Lista de Erros - USINA SÃO JOSÉ"},
        {"execucoes", false, true, "Lista de Erros - 2021-04-1"},
        {"ambos", true, true, "Lista de Erros - USINA SÃO JOSÉ - 2021-04-1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        apoio::PastaTemporaria pasta;
        if (c.usina) gravaUsina(pasta.caminho());
        if (c.execucoes) {
            // The older period is recorded first, so a title taken from the first run would end in
            // 2021-03-2 and fail.
            registraExecucao(pasta.caminho(), 2021, 3, 2);
            registraExecucao(pasta.caminho(), 2021, 4, 1);
        }
        store::registraStatus(nullptr, store::erro::DiscoCheio, "antes");
        EXPECT_EQ(run::tituloDoRelatorio(pasta.caminho(), "Lista de Erros"), c.esperado);
        EXPECT_EQ(store::ultimoStatus().codigo, store::erro::DiscoCheio);
    }
}

}  // namespace
