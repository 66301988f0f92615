// Data files whose content is damaged (a failing disk, a stray program): an old file the run
// rebuilds never feeds it, a damaged file met during a run stops it naming the file, and damaged
// parameters stop the opening and stay as they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "run/QuinzenaNoNucleo.h"
#include "store/Tipos.h"

namespace {

namespace fs = std::filesystem;

// Where the first page of a data file's records begins: its pages are of 16 KB, and the table's
// root comes right after the file's own first page.
constexpr std::uint64_t paginaDaTabela = 16384;

// 4 KB as a random page written over a file would hold: the same bytes for the same `semente`.
std::string paginaAleatoria(unsigned semente) {
    std::mt19937 gerador(semente);
    std::string bytes(4096, '\0');
    for (char& c : bytes)
        c = static_cast<char>(gerador());
    return bytes;
}

// The content of a file replaced by bytes that are no database, its log and shared memory gone.
void trocaPorLixo(const fs::path& arquivo) {
    apoio::escreveArquivo(arquivo, std::string(fs::file_size(arquivo), '\xA5'));
    for (const char* sufixo : {"-wal", "-shm"})
        fs::remove(arquivo.string() + sufixo);
}

class ArquivosDanificadosTest : public apoio::QuinzenaNoNucleo {
  protected:
    ArquivosDanificadosTest() : QuinzenaNoNucleo(400, 200, "USINA") {}

    void SetUp() override {
        QuinzenaNoNucleo::SetUp();
        quinzena.escreve(origem.caminho());
    }

    // Whether a box of that caption was shown since the first `desde` ones.
    bool caixaMostrada(std::string_view titulo, std::size_t desde) const {
        for (std::size_t i = desde; i < ui.caixas().size(); ++i)
            if (ui.caixas()[i].titulo == titulo) return true;
        return false;
    }
};

// The case: the image of an approved run written over by a random 4 KB page, anywhere in
// the file, its log folded into it first. The next run of the same clean fortnight is approved
// every time, with no storage failure.
TEST_F(ArquivosDanificadosTest, ImageDamagedAfterAnApprovedRunNeverFeedsTheNext) {
    run::PreparaValidacao prepara(v, {1, 1, 2021});
    ASSERT_EQ(validaDaOrigem(prepara), run::Resultado::Aprovado);
    const fs::path imagem = trabalho / "VXDAT9CC.db";
    ASSERT_FALSE(fs::exists(imagem.string() + "-wal"));
    const std::string aprovada = apoio::leArquivo(imagem);
    ASSERT_GE(aprovada.size(), 3 * paginaDaTabela);

    for (std::uint64_t inicio = 0; inicio < aprovada.size(); inicio += 4096) {
        SCOPED_TRACE(inicio);
        apoio::escreveArquivo(imagem, aprovada);
        apoio::sobrescreve(imagem, inicio, paginaAleatoria(static_cast<unsigned>(inicio)));
        const std::size_t caixas = ui.caixas().size();
        run::PreparaValidacao seguinte(v, {1, 1, 2021});
        EXPECT_EQ(validaDaOrigem(seguinte), run::Resultado::Aprovado);
        EXPECT_EQ(seguinte.N, 0);
        EXPECT_FALSE(caixaMostrada("Erro grave", caixas));
    }
}

TEST_F(ArquivosDanificadosTest, DamagedFileMetDuringTheRunStopsItNamingTheFile) {
    struct Caso {
        run::Etapa etapa;  // the stage that reads the file, damaged just before it
        const char* arquivo;
        bool soUmaPagina;  // the table's first page written over; else no database at all
    };
    const Caso casos[] = {
        {run::Etapa::Imagem, "VXDAT90B.db", false},
        // The checks go on after a step that cannot read its file: their count would be false.
        {run::Etapa::Conferencias, "VXDAT9CC.db", true},
        {run::Etapa::Conferencias, "VXDAT90C.db", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const std::size_t caixas = ui.caixas().size();
        const fs::path arquivo = trabalho / c.arquivo;
        run::PreparaValidacao prepara(v, {1, 1, 2021});
        prepara.aoIniciarEtapa = [&](run::Etapa etapa) {
            if (etapa != c.etapa) return;
            if (c.soUmaPagina)
                apoio::sobrescreve(arquivo, paginaDaTabela, std::string(4096, '\xA5'));
            else
                trocaPorLixo(arquivo);
        };
        EXPECT_EQ(validaDaOrigem(prepara), run::Resultado::Recusado);
        ASSERT_FALSE(ui.caixas().empty());
        const contexto::Caixa& ultima = ui.caixas().back();
        EXPECT_EQ(ultima.titulo, "Erro");
        EXPECT_EQ(ultima.texto, "VALIDAÇÃO FALHOU!|" + run::textoArquivoDanificado(arquivo, true));
        EXPECT_EQ(ultima.icone, contexto::Icone::Pare);
        EXPECT_TRUE(caixaMostrada("Erro grave", caixas));
        EXPECT_FALSE(caixaMostrada("ERRO NA VALIDAÇÃO", caixas));
        EXPECT_TRUE(fs::is_empty(destino.caminho()));

        // Nothing of the damaged file is read by the next run.
        run::PreparaValidacao seguinte(v, {1, 1, 2021});
        EXPECT_EQ(validaDaOrigem(seguinte), run::Resultado::Aprovado);
        for (const fs::path& p : fs::directory_iterator(destino.caminho()))
            fs::remove(p);
    }
}

// The parameters are the one file no run rebuilds: the box says how to bring them back, and the
// file is left exactly as it was.
TEST_F(ArquivosDanificadosTest, DamagedParametersStopTheOpeningAndAreKept) {
    const fs::path parametros = trabalho / "VXDAT900.db";
    ASSERT_FALSE(fs::exists(parametros.string() + "-wal"));
    apoio::sobrescreve(parametros, paginaDaTabela, std::string(4096, '\xA5'));
    const std::string danificado = apoio::leArquivo(parametros);

    run::PreparaValidacao prepara(v, {1, 1, 2021});
    EXPECT_FALSE(prepara.abre());
    EXPECT_FALSE(prepara.semParametros());
    ASSERT_EQ(ui.caixas().size(), 2u);
    EXPECT_EQ(ui.caixas()[0].titulo, "Erro grave");
    EXPECT_EQ(ui.caixas()[1].titulo, "Erro");
    EXPECT_EQ(ui.caixas()[1].texto, run::textoArquivoDanificado(parametros, false));
    EXPECT_TRUE(apoio::contem(ui.caixas()[1].texto, "cópia de segurança"));
    EXPECT_EQ(ui.caixas()[1].icone, contexto::Icone::Pare);
    EXPECT_EQ(apoio::leArquivo(parametros), danificado);
}

}  // namespace
