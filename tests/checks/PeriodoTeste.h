// A small fortnight (16 to 31 October 2021) written straight into the data files of a temporary
// working folder, clean as built: three loads of file A, two type-1 suppliers in B, and their
// records in file C and in the image. A test changes the records, then calls `grava` and runs the
// checks; `linhasDoErro` reads the error file back.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "apoio/Apoio.h"
#include "contexto/Validacao.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"

namespace periodo_teste {

struct Linha {
    store::Long numero = 0;
    std::string texto;
    bool operator==(const Linha&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Linha& l) {
        return os << l.numero << " \"" << l.texto << "\"";
    }
};

inline std::string_view semBrancosFinais(std::string_view t) {
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

// `textos` numbered from `primeiro` on. A line's trailing blanks cannot be told from the padding
// of its stored field, so they are written out here for the reader and dropped for comparing.
inline std::vector<Linha> numeradas(const std::vector<std::string>& textos, store::Long primeiro) {
    std::vector<Linha> r;
    for (const std::string& t : textos)
        r.push_back({primeiro++, std::string(semBrancosFinais(t))});
    return r;
}

// The headless interaction, also noting for each step message the number of open progress
// windows and the last percentage shown during that step.
class InteracaoDeTeste : public contexto::InteracaoSilenciosa {
  public:
    struct Passo {
        std::string mensagem;
        int janelasAbertas = 0;
        double ultimoPercentual = 0;
    };
    const std::vector<Passo>& passos() const { return passos_; }

    void mostraProcesso(std::string_view nomeProcesso) override {
        InteracaoSilenciosa::mostraProcesso(nomeProcesso);
        passos_.push_back({std::string(nomeProcesso), progressosAbertos(), 0});
    }
    void mostraPercentual(double percentual) override {
        if (!passos_.empty()) passos_.back().ultimoPercentual = percentual;
    }

  private:
    std::vector<Passo> passos_;
};

inline store::Data dia(int d, int m = 10) {
    return store::dataDe(d, m, 2021);
}
inline store::Decimal<15, 3> toneladas(std::int64_t milesimos) {
    return store::Decimal<15, 3>::deUnidades(milesimos);
}

inline store::EXPA carga(store::Long linha, store::Long codfun, store::Long ncert, store::Data data,
                         store::Long peso, double brix, const char* clarificante) {
    store::EXPA a;
    a.LINHA = linha;
    a.CODFUN = codfun;
    a.NCERT = ncert;
    a.PLACA = "ABC1234";
    a.DATAP1 = data;
    a.PESOLIQ = peso;
    a.BRIX = brix;
    a.CLARIFICANTE = clarificante;
    return a;
}

inline store::EXPB fornecedor(store::Long linha, store::Long codfun, const char* nome,
                              const char* cpfCnpj, const char* afc) {
    store::EXPB b;
    b.LINHA = linha;
    b.CODFUN = codfun;
    b.NOMEFOR = nome;
    b.NOMEFUN = "SITIO BOA VISTA";
    b.CPF_CNPJ = cpfCnpj;
    b.UF = "SP";
    b.MUNICIPIO = "PIRACICABA";
    b.TIPOFORNE = "1";
    b.AFC = afc;
    return b;
}

template <class R>
R media(store::Long codfun, const char* tipo, store::Data data, std::int64_t tonFor,
        std::int64_t tonAna, store::Long carFor, store::Long carAna) {
    R r;
    r.CODFUN = codfun;
    r.TIPO = tipo;
    r.DATA = data;
    r.TONFOR = toneladas(tonFor);
    r.TONANA = toneladas(tonAna);
    r.CARFOR = carFor;
    r.CARANA = carAna;
    return r;
}

inline store::EXPC linhaC(store::Long linha, store::Long codfun, const char* tipo, store::Data data,
                          std::int64_t tonFor) {
    store::EXPC c = media<store::EXPC>(codfun, tipo, data, tonFor, tonFor, 1, 1);
    c.LINHA = linha;
    return c;
}

class PeriodoTeste {
  public:
    apoio::PastaTemporaria pasta;
    InteracaoDeTeste ui;
    contexto::Validacao v{pasta.caminho(), ui};

    std::vector<store::EXPA> a = {
        carga(1, 101, 5001, dia(18), 20000, 21.5, "1"),
        carga(2, 202, 5002, dia(20), 25000, 20.0, "0"),
        carga(3, 202, 5003, dia(25), 30000, 0.0, "2"),
    };
    std::vector<store::EXPB> b = {
        fornecedor(1, 101, "JOSE DA SILVA", "11144477735", "S"),  // a CPF, left-aligned
        fornecedor(2, 202, "AGRO CANA LTDA", "11222333000181", "N"),
    };
    std::vector<store::EXPC> c = {
        linhaC(1, 101, "1", dia(18), 20000),
        linhaC(2, 101, "2", dia(31), 20000),
        linhaC(3, 202, "2", dia(31), 55000),
    };
    // The day and harvest records differ from C, or have no counterpart there, as they are
    // neither compared nor totalled; the fortnight records supply 1234 loads, 617 analysed.
    std::vector<store::EXPCC> cc = {
        media<store::EXPCC>(101, "1", dia(18), 19999, 19999, 1, 1),
        media<store::EXPCC>(101, "2", dia(31), 20000, 15000, 617, 300),
        media<store::EXPCC>(202, "2", dia(31), 55000, 35000, 617, 317),
        media<store::EXPCC>(202, "3", dia(31), 99999, 99999, 9, 9),
    };

    PeriodoTeste() {
        v.NOMEUSINA = "USINA TESTE (01)";
        v.InicioQuinzena = dia(16);
        v.FimQuinzena = dia(31);
    }

    static constexpr std::string_view cabecalho =
        "USINA TESTE (01), VALIDANDO ARQUIVOS da QZ:   31/10/2021";

    // Creates files A, B, C, D, the image and the error file with the records above.
    void grava() {
        escreve(v.expa, a);
        escreve(v.expb, b);
        escreve(v.expc, c);
        escreve(v.expd, std::vector<store::EXPD>{});
        escreve(v.expcc, cc);
        escreve(v.err, std::vector<store::ERR>{});
    }

    // The lines of the error file in NUMERO order; every one must have LINHA 0.
    std::vector<Linha> linhasDoErro() const {
        store::ArquivoDados<store::ERR> err(pasta.caminho());
        std::vector<Linha> r;
        if (err.abre() != 0) {
            ADD_FAILURE() << "error file cannot be opened";
            return r;
        }
        err.posicionaChave(store::ERR::CP_NUMERO);
        while (err.proximo() == 0) {
            EXPECT_EQ(err.reg.LINHA, 0);
            r.push_back(
                {err.reg.NUMERO, store::latin1ParaUtf8(err.reg.TIPODEERRO.semBrancosFinais())});
        }
        return r;
    }

  private:
    template <class R>
    static void escreve(store::ArquivoDados<R>& arquivo, const std::vector<R>& registros) {
        ASSERT_EQ(arquivo.cria(), 0);
        ASSERT_EQ(arquivo.abre(), 0);
        arquivo.stream();
        for (const R& r : registros) {
            arquivo.reg = r;
            ASSERT_EQ(arquivo.adiciona(), 0);
        }
        arquivo.flush();
        arquivo.fecha();
    }
};

}  // namespace periodo_teste
