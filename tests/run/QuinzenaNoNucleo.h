// A fixture for tests of whole validation runs in the core: a working directory with the
// parameters of mill "US", a source folder for an approved fortnight and a destination folder.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "apoio/QuinzenaAprovada.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"

namespace apoio {

class QuinzenaNoNucleo : public ::testing::Test {
  protected:
    QuinzenaNoNucleo(int cargas, int fundos, std::string unidade,
                     std::optional<std::string> cnpj = std::nullopt)
        : quinzena(quinzenaAprovada(cargas, fundos)),
          unidade_(std::move(unidade)),
          cnpj_(std::move(cnpj)) {}

    PastaTemporaria trabalho;
    PastaTemporaria origem;
    PastaTemporaria destino;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{trabalho.caminho(), ui};
    Quinzena quinzena;

    void SetUp() override {
        run::AlteracaoParametros p;
        p.codigo = "US";
        p.unidade = unidade_;
        p.cnpj = cnpj_;
        p.validarD = 'N';
        ASSERT_EQ(run::GravaParametros(v, p), 0);
        escolhePeriodo();
    }

    // A run of the fortnight of 1 to 15 October 2021 (chosen from the start, and again after the
    // window opens) from the source folder as it stands.
    run::Resultado validaDaOrigem(run::PreparaValidacao& prepara) {
        EXPECT_TRUE(prepara.abre());
        escolhePeriodo();
        prepara.PASTADADOS = origem.caminho().string();
        prepara.PASTADESTINODADOS = destino.caminho().string();
        return prepara.valida();
    }

  private:
    void escolhePeriodo() {
        v.ANO = 2021;
        v.MES = 10;
        v.QZ = 1;
    }

    std::string unidade_;
    std::optional<std::string> cnpj_;
};

}  // namespace apoio
