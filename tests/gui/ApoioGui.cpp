#include "ApoioGui.h"

#include <QTest>
#include <stdexcept>
#include <string>

#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/Parametros.h"

namespace apoio_gui {

namespace fs = std::filesystem;

PastaExemplo::PastaExemplo(bool comParametros) {
    fs::create_directories(trabalho);
    fs::create_directories(destino);
    fs::create_directories(origem);
    for (const char* letra : {"A", "B", "C", "D"}) {
        const std::string nome = std::string("0720321") + letra + ".TXT";
        fs::copy_file(fs::path(VALIDADOR_EXEMPLOS) / nome, origem / nome);
    }
    if (!comParametros) return;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(trabalho, ui);
    run::AlteracaoParametros p;
    p.codigo = "07";
    p.unidade = "USINA EXEMPLO";
    p.razaoSocial = "USINA EXEMPLO S/A";
    p.cnpj = "11222333000181";
    p.validarD = 'S';
    if (run::GravaParametros(v, p) != 0) throw std::runtime_error("parâmetros não gravados");
}

void PastaExemplo::altera(std::string_view sufixo, std::string_view de,
                          std::string_view para) const {
    const fs::path arquivo = origem / ("0720321" + std::string(sufixo));
    std::string conteudo = apoio::leArquivo(arquivo);
    const auto onde = conteudo.find(de);
    if (onde == std::string::npos) throw std::runtime_error("texto não encontrado");
    conteudo.replace(onde, de.size(), para);
    apoio::escreveArquivo(arquivo, conteudo);
}

run::Resultado PastaExemplo::valida(int qz) const {
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(trabalho, ui);
    v.ANO = 2021;
    v.MES = 3;
    v.QZ = qz;
    run::PreparaValidacao p(v, {10, 4, 2021});
    if (!p.abre()) return run::Resultado::Recusado;
    p.PASTADADOS = origem.string();
    p.PASTADESTINODADOS = destino.string();
    return p.valida();
}

bool ProgramaDeTeste::abre(store::DiaMesAno hoje) {
    principal.reset();
    sessao = std::make_unique<gui::Sessao>(pasta.trabalho);
    sessao->hoje = [hoje] { return hoje; };
    principal = std::make_unique<gui::JanelaPrincipal>(*sessao);
    principal->show();
    return QTest::qWaitForWindowExposed(principal.get());
}

}  // namespace apoio_gui
