// Helpers of the import tests: lines composed through the layouts, the stored records, and a
// fixture with a working directory and a headless Interacao.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apoio/Apoio.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "import/Layouts.h"
#include "store/ArquivoDados.h"

namespace apoio {

// A line of layout L, blank everywhere but in the fields given, each written from the field's
// first column. A text wider than its field is a mistake of the test.
template <class L>
std::string linhaDe(
    std::initializer_list<std::pair<import::CampoLayout, std::string_view>> campos) {
    std::string linha(L::tamanho, ' ');
    for (const auto& [campo, texto] : campos) {
        EXPECT_LE(texto.size(), campo.largura) << campo.nome;
        linha.replace(campo.coluna - 1, std::min(texto.size(), campo.largura), texto);
    }
    return linha;
}

// Lines joined with CR LF, the last one ended too.
inline std::string arquivoDe(std::initializer_list<std::string> linhas) {
    std::string r;
    for (const std::string& l : linhas)
        r += l + "\r\n";
    return r;
}

// The records of data file R in `pasta`, in physical order (the order of adding).
template <class R>
std::vector<R> registrosDe(const std::filesystem::path& pasta) {
    store::ArquivoDados<R> arquivo(pasta);
    std::vector<R> r;
    EXPECT_EQ(arquivo.abre(store::modo::SoLeitura), 0);
    arquivo.posiciona();
    while (arquivo.proximo() == 0)
        r.push_back(arquivo.reg);
    return r;
}

// The LINHA of each record, in their order.
template <class R>
std::vector<store::Long> linhasDe(const std::vector<R>& registros) {
    std::vector<store::Long> linhas;
    for (const R& r : registros)
        linhas.push_back(r.LINHA);
    return linhas;
}

// Descriptors open in this process: a file or database left open shows as one more.
int descritoresAbertos();

class ImportacaoTest : public ::testing::Test {
  protected:
    PastaTemporaria pasta;
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v{pasta.caminho(), ui};

    ImportacaoTest() {
        v.NomeArquivoA = "AA11021A.TXT";
        v.NomeArquivoB = "AA11021B.TXT";
        v.NomeArquivoC = "AA11021C.TXT";
        v.InicioQuinzena = store::dataDe(1, 10, 2021);
        v.FimQuinzena = store::dataDe(15, 10, 2021);
    }

    void escreveA(std::string_view conteudo) { escreveArquivo(pasta / v.NomeArquivoA, conteudo); }
    void escreveB(std::string_view conteudo) { escreveArquivo(pasta / v.NomeArquivoB, conteudo); }
    void escreveC(std::string_view conteudo) { escreveArquivo(pasta / v.NomeArquivoC, conteudo); }

    // Nothing the import opened is still open: its data files, its text file, its window.
    void esperaTudoFechado(int descritoresAntes) {
        EXPECT_EQ(ui.progressosAbertos(), 0);
        for (const store::ArquivoDadosBase* f :
             std::initializer_list<const store::ArquivoDadosBase*>{&v.expa, &v.expb, &v.expc})
            EXPECT_FALSE(f->aberto()) << f->nome();
        EXPECT_EQ(descritoresAbertos(), descritoresAntes);
    }
};

}  // namespace apoio
