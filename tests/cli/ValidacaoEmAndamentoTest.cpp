// One validation at a time per working directory: a run of the command-line program beside
// another run of the same directory (of another process, or of this one, as the desktop program
// runs it) is refused at once and changes nothing; the first run goes on undisturbed, and the
// readers go on reading.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/PreparaValidacao.h"
#include "run/TravaValidacao.h"

namespace {

using apoio::contem;
using apoio::descreve;
using apoio::Execucao;

namespace fs = std::filesystem;

// Every file under `pasta` with its bytes.
std::map<std::string, std::string> conteudoSob(const fs::path& pasta) {
    std::map<std::string, std::string> r;
    for (const auto& entrada : fs::recursive_directory_iterator(pasta))
        if (!entrada.is_directory())
            r[fs::relative(entrada.path(), pasta).string()] = apoio::leArquivo(entrada.path());
    return r;
}

// A run of the core held where its checks begin until `solta`; it never waits past the end of
// the object, so a failed assertion cannot leave it waiting.
class RunParada {
  public:
    RunParada(const fs::path& trabalho, const fs::path& origem, const fs::path& destino)
        : v_(trabalho, ui_), prepara_(v_, {1, 1, 2021}) {
        EXPECT_TRUE(prepara_.abre());
        v_.ANO = 2021;
        v_.MES = 10;
        v_.QZ = 1;
        prepara_.PASTADADOS = origem.string();
        prepara_.PASTADESTINODADOS = destino.string();
        prepara_.aoIniciarEtapa = [this](run::Etapa etapa) {
            if (etapa != run::Etapa::Conferencias) return;
            std::unique_lock<std::mutex> l(m_);
            parada_ = true;
            mudou_.notify_all();
            mudou_.wait(l, [this] { return soltar_; });
        };
        resultado_ = std::async(std::launch::async, [this] {
            const run::Resultado r = prepara_.valida();
            const std::lock_guard<std::mutex> l(m_);
            acabou_ = true;
            mudou_.notify_all();
            return r;
        });
    }
    ~RunParada() {
        solta();
        if (resultado_.valid()) resultado_.wait();
    }

    // Waits until the run is held, or has ended without getting there (false).
    bool espera() {
        std::unique_lock<std::mutex> l(m_);
        mudou_.wait(l, [this] { return parada_ || acabou_; });
        return parada_;
    }
    void solta() {
        const std::lock_guard<std::mutex> l(m_);
        soltar_ = true;
        mudou_.notify_all();
    }
    run::Resultado resultado() { return resultado_.get(); }
    const run::PreparaValidacao& prepara() const { return prepara_; }

  private:
    contexto::InteracaoSilenciosa ui_;
    contexto::Validacao v_;
    run::PreparaValidacao prepara_;
    std::mutex m_;
    std::condition_variable mudou_;
    bool parada_ = false, acabou_ = false, soltar_ = false;
    std::future<run::Resultado> resultado_;
};

class ValidacaoEmAndamentoTest : public apoio::QuinzenaNaLinhaDeComando {
  protected:
    const fs::path outroDestino = raiz / "outro-destino";

    void SetUp() override {
        QuinzenaNaLinhaDeComando::SetUp();
        fs::create_directory(outroDestino);
    }

    void confereRecusa(const Execucao& e) const {
        EXPECT_EQ(e.status, 2) << descreve(e);
        EXPECT_TRUE(contem(e.erros, "Validação em Andamento")) << descreve(e);
        EXPECT_TRUE(contem(e.erros, "Há uma validação em andamento nesta pasta de trabalho."))
            << descreve(e);
        EXPECT_EQ(e.saida, "");
        EXPECT_TRUE(fs::is_empty(outroDestino));
    }
};

TEST_F(ValidacaoEmAndamentoTest, RunRefusedWhileAnotherHoldsTheFolderChangesNothing) {
    // A first run leaves every kind of file a run makes, the history and the settings included.
    const Execucao primeira = cli(validar(destino));
    ASSERT_EQ(primeira.status, 0) << descreve(primeira);
    const std::map<std::string, std::string> antes = conteudoSob(trabalho);
    {
        const run::TravaValidacao outra(trabalho);
        ASSERT_TRUE(outra.obtida());
        confereRecusa(cli(validar(outroDestino)));
        EXPECT_EQ(conteudoSob(trabalho), antes);
    }
    // Released, as the end of the other run releases it: the next run goes.
    const Execucao depois = cli(validar(outroDestino));
    EXPECT_EQ(depois.status, 0) << descreve(depois);
}

TEST_F(ValidacaoEmAndamentoTest, SecondRunBesideOneHeldMidwayIsRefusedAndTheFirstGoesOn) {
    RunParada primeira(trabalho, origem, destino);
    ASSERT_TRUE(primeira.espera());
    // Data files of the first run's that the second would have replaced.
    std::map<std::string, store::IdentidadeArquivo> arquivos;
    for (const char* nome : {"VXDAT90A.db", "VXDAT90B.db", "VXDAT90C.db", "VXDAT9CC.db"})
        arquivos[nome] = store::identidadeDoArquivo(trabalho / nome);

    confereRecusa(cli(validar(outroDestino)));
    for (const auto& [nome, identidade] : arquivos)
        EXPECT_EQ(store::identidadeDoArquivo(trabalho / nome), identidade) << nome;

    // The readers go on; B and the image, whole already, read as they will stay. (The fixture's
    // C declares no quality averages: the conference finds them all diverging, exit 1.)
    const Execucao fornecedores = cli({"listar", "EXPB"});
    EXPECT_EQ(fornecedores.status, 0) << descreve(fornecedores);
    const Execucao conferencia = cli({"conferencia"});
    EXPECT_EQ(conferencia.status, 1) << descreve(conferencia);
    for (const char* leitura : {"erros", "historico"}) {
        const Execucao e = cli({leitura});
        EXPECT_EQ(e.status, 0) << leitura << ": " << descreve(e);
    }

    primeira.solta();
    EXPECT_EQ(primeira.resultado(), run::Resultado::Aprovado);
    EXPECT_EQ(primeira.prepara().N, 0);
    EXPECT_TRUE(fs::exists(arquivoZip()));
    EXPECT_EQ(cli({"listar", "EXPB"}).saida, fornecedores.saida);
    EXPECT_EQ(cli({"conferencia"}).saida, conferencia.saida);
}

}  // namespace
