/*
 * Turns the type "2" records of file C into printed bands in a single pass, with a supplier break
 * and running totals. MontaListaFornecedores drives listaRegistros, which reads C in key order,
 * fetches the matching record of B and calls the band functions; these place their items through
 * Bandas, which holds the current page and height. A supplier footer can be laid only once the
 * next row or the end of the file shows that the group is over, so the loop keeps the B record of
 * the last row laid. The pages grow in a local report and reach the caller only on success.
 */
#include "reports/ListaFornecedores.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "reports/Formatos.h"
#include "store/ArquivoDados.h"
#include "store/Consulta.h"
#include "store/Registros.h"
#include "store/Status.h"

namespace reports {

namespace {

// The printable area within the sheet; band positions are given inside it.
constexpr double origemX = 4, origemY = 4;
// Counted from the top of the printable area, not of the sheet. The 14 mm header and 43 details of
// 6 mm reach 272, so a 44th detail would end at 278 and goes to a new page.
constexpr double alturaUtil = 274;

constexpr double alturaCabecalho = 14;
constexpr double alturaDetalhe = 6;
constexpr double alturaRodapeFornecedor = 6;
constexpr double alturaRodapeRelatorio = 7;

const Apresentacao codigo{Formato::Codigo};
// In the text formats the number is a real cut, so at most 14 or 30 characters are printed; in the
// numeric ones below it cuts nothing.
const Apresentacao texto14{Formato::Texto, 14};
const Apresentacao texto30{Formato::Texto, 30};
const Apresentacao data{Formato::DataLongaZeros};
const Apresentacao int5Pontos{Formato::InteiroPontos, 5};
const Apresentacao int6Pontos{Formato::InteiroPontos, 6};
const Apresentacao int5Virgula{Formato::Inteiro, 5};
const Apresentacao toneladas{Formato::Toneladas, 15};

using Toneladas = store::Decimal<18, 3>;

// Sums over the rows laid. `registros` counts rows, not distinct funds, so a fund with two type
// "2" records counts twice.
struct Totais {
    std::int64_t registros = 0;
    std::int64_t cargas = 0;
    Toneladas toneladas;

    void soma(const store::EXPC& c) {
        ++registros;
        cargas += c.CARFOR;
        toneladas += c.TONFOR;
    }
};

// Lays bands one under the other, starting a new page for a band that does not fit.
class Bandas {
  public:
    // Keeps the pointer, so the report must outlive this object and stay in place while bands are
    // laid.
    explicit Bandas(Relatorio* r) : r_(r) {}

    // Opens a band of `altura` mm; the items that follow are placed inside it.
    void abre(double altura) {
        // The empty test is needed because a first band always fits by height, yet has no page to
        // go to. A band ending exactly at the limit stays: 268 + 6 is not above 274.
        if (r_->paginas.empty() || topo_ + altura > alturaUtil) {
            r_->paginas.emplace_back();
            topo_ = 0;
        }
        atual_ = topo_;
        topo_ += altura;
    }
    // `y` counts from the top of the open band, so abre must have been called first; without a
    // page, back() is undefined. With the band at 14 and y = 1, the text stands at 4 + 14 + 1 = 19
    // mm.
    void escreve(double x, double y, double largura, std::string texto, double pontos = 8,
                 Alinhamento alinhamento = Alinhamento::Esquerda, bool negrito = false) {
        r_->paginas.back().textos.push_back({origemX + x, origemY + atual_ + y, largura,
                                             pontos > 9 ? 5.0 : 4.0, std::move(texto),
                                             Fonte{"Arial", pontos, negrito, false}, alinhamento});
    }
    void regra(double x, double y, double largura) {
        const double altura = origemY + atual_ + y;
        r_->paginas.back().tracos.push_back(
            {origemX + x, altura, origemX + x + largura, altura, 0.2});
    }
    // Pages are only ever appended, so their count is the number of the page being filled.
    int pagina() const { return static_cast<int>(r_->paginas.size()); }

  private:
    Relatorio* r_;
    double topo_ = 0;   // the top of the next band, from the top of the printable area
    double atual_ = 0;  // the top of the open band
};

void cabecalho(Bandas* b, store::Data primeiraData) {
    b->abre(alturaCabecalho);
    b->escreve(2, 0, 60, "LISTAGEM DOS FORNECEDORES", 10, Alinhamento::Esquerda, true);
    b->escreve(103, 0, 27, formataData(data, primeiraData), 10, Alinhamento::Direita);
    // Read after abre has created the page; before it the count would still be 0.
    b->escreve(176, 1, 18, "Page " + formataNumero({Formato::Inteiro, 3}, {b->pagina(), 0}), 8);
    b->escreve(2, 9, 15, "CNPJ", 10);
    b->escreve(30, 9, 26, "FORNECEDOR", 10);
    b->escreve(67, 9, 27, "Fundo Agrícola", 10);
    b->escreve(150, 9, 17, "CARGAS", 10);
    b->escreve(174, 9, 23, "CANAS TON", 10, Alinhamento::Direita);
    b->regra(1, 13, 198);
}

void detalhe(Bandas* b, const store::EXPC& c, const store::EXPB& f) {
    b->abre(alturaDetalhe);
    // The code comes from the C record, so it is printed even when B has no record for it.
    b->escreve(61, 0, 17, formataNumero(codigo, {c.CODFUN, 0}));
    b->escreve(83, 0, 60, formataTexto(texto30, f.NOMEFUN.vista()));
    b->escreve(155, 0, 11, formataNumero(int5Pontos, {c.CARFOR, 0}), 8, Alinhamento::Direita);
    b->escreve(173, 0, 24, formataNumero(toneladas, deDecimal(c.TONFOR)), 8, Alinhamento::Direita);
    b->regra(62, 5, 136);
}

// `f` and `t` must belong to the group being closed, not to the row that closed it.
void rodapeFornecedor(Bandas* b, const store::EXPB& f, const Totais& t) {
    b->abre(alturaRodapeFornecedor);
    b->escreve(2, 1, 25, formataTexto(texto14, f.CPF_CNPJ.vista()));
    b->escreve(30, 1, 73, formataTexto(texto30, f.NOMEFOR.vista()));
    b->escreve(117, 1, 11, formataNumero(int5Virgula, {t.registros, 0}), 8, Alinhamento::Direita);
    b->escreve(155, 1, 11, formataNumero(int6Pontos, {t.cargas, 0}), 8, Alinhamento::Direita);
    b->escreve(173, 1, 24, formataNumero(toneladas, deDecimal(t.toneladas)), 8,
               Alinhamento::Direita);
    b->regra(0, 5, 198);
}

void rodapeRelatorio(Bandas* b, const Totais& t) {
    b->abre(alturaRodapeRelatorio);
    b->escreve(2, 1, 30, "TOTAL GERAL", 8, Alinhamento::Direita);
    b->escreve(118, 1, 11, formataNumero(int6Pontos, {t.registros, 0}), 8, Alinhamento::Direita);
    b->escreve(155, 1, 11, formataNumero(int6Pontos, {t.cargas, 0}), 8, Alinhamento::Direita);
    b->escreve(166, 1, 31, formataNumero(toneladas, deDecimal(t.toneladas)), 8,
               Alinhamento::Direita);
}

// The lowest and the highest fund code of file C, for the progress. 0 or the engine's code.
int faixaDeCodigos(const std::filesystem::path& pasta, std::int64_t* menor, std::int64_t* maior) {
    // Sorted by code, the first and last rows hold the two ends. All types are included, because
    // progress is also reported for records that are not printed.
    store::DefinicaoConsulta def;
    def.principal = &store::detalhe::esquemaDe<store::EXPC>();
    def.colunas = {"R.CODFUN"};
    def.ordem = {"CODFUN"};
    store::Consulta consulta(pasta, def, 1);
    if (const int rc = consulta.abre(); rc != store::erro::Nenhum) return rc;
    *menor = *maior = 0;
    // Without this an empty file would ask for row -1 below.
    if (consulta.total() == 0) return store::erro::Nenhum;
    const store::LinhaConsulta* primeira = consulta.linha(0);
    if (!primeira) return consulta.status().codigo;
    const store::LinhaConsulta* ultima = consulta.linha(consulta.total() - 1);
    if (!ultima) return consulta.status().codigo;
    const auto* de = std::get_if<std::int64_t>(&primeira->valores[0]);
    const auto* ate = std::get_if<std::int64_t>(&ultima->valores[0]);
    *menor = de ? *de : 0;
    *maior = ate ? *ate : 0;
    return store::erro::Nenhum;
}

// Reads the rows and lays their bands; 0, the engine's code or erro::Interrompido.
int listaRegistros(const std::filesystem::path& pasta, Bandas* bandas, bool* algumaLinha,
                   const std::function<bool(double)>& progresso) {
    store::ArquivoDados<store::EXPC> c(pasta);
    int rc = c.abre(store::modo::SoLeitura);
    // A missing C is an empty list, not a failure; the caller then prints its "nothing to list"
    // line.
    if (rc == store::erro::ArquivoNaoEncontrado) return store::erro::Nenhum;
    if (rc != store::erro::Nenhum) return rc;
    store::ArquivoDados<store::EXPB> b(pasta);
    rc = b.abre(store::modo::SoLeitura);
    const bool temB = rc == store::erro::Nenhum;
    // A missing B is tolerated and leaves supplier fields blank. Any other code stays in rc, which
    // skips the loop but still reaches the closing below.
    if (rc == store::erro::ArquivoNaoEncontrado) rc = store::erro::Nenhum;

    std::int64_t menor = 0, maior = 0;
    if (rc == store::erro::Nenhum && progresso) rc = faixaDeCodigos(pasta, &menor, &maior);
    if (rc == store::erro::Nenhum) rc = c.posicionaChave(store::EXPC::CS_FOR_FUN);

    store::EXPB fornecedor;  // the file B record of the row being laid
    bool fornecedorLido = false;
    store::EXPB fornecedorDoGrupo;
    Totais grupo, geral;
    while (rc == store::erro::Nenhum && (rc = c.proximo()) == store::erro::Nenhum) {
        if (c.reg.TIPO[0] == '2') {
            // Rows of one fund are consecutive, so B is searched once per fund. The flag covers
            // the first row, whose code could equal that of the untouched record.
            if (!fornecedorLido || fornecedor.CODFUN != c.reg.CODFUN) {
                b.limpa();
                b.reg.CODFUN = c.reg.CODFUN;
                if (temB) rc = b.busca(store::EXPB::CP_CODFOR_CODFUN);
                if (rc == store::erro::RegistroNaoEncontrado) {
                    // Clears whatever the search left; the code is put back so that the next row
                    // of this fund matches the test above.
                    b.limpa();  // printed with blank supplier fields
                    b.reg.CODFUN = c.reg.CODFUN;
                    rc = store::erro::Nenhum;
                }
                if (rc != store::erro::Nenhum) break;
                fornecedor = b.reg;
                fornecedorLido = true;
            }
            if (!*algumaLinha) {
                // The header waits for the first printed row because it shows that row's date.
                cabecalho(bandas, c.reg.DATA);
                *algumaLinha = true;
            } else if (fornecedor.CPF_CNPJ != fornecedorDoGrupo.CPF_CNPJ) {
                // Laid before the new row's detail. CNPJs X, X, Y, X therefore give three footers.
                rodapeFornecedor(bandas, fornecedorDoGrupo, grupo);
                grupo = Totais{};
            }
            detalhe(bandas, c.reg, fornecedor);
            grupo.soma(c.reg);
            geral.soma(c.reg);
            fornecedorDoGrupo = fornecedor;
        }
        if (progresso) {
            // With codes 100 to 300, code 150 gives 100 * 50 / 200 = 25. A single code gives 100
            // and avoids dividing by zero.
            const double percentual = maior > menor
                                          ? 100.0 * static_cast<double>(c.reg.CODFUN - menor) /
                                                static_cast<double>(maior - menor)
                                          : 100.0;
            if (!progresso(std::clamp(percentual, 0.0, 100.0)))
                rc = store::registraStatus(nullptr, store::erro::Interrompido);
        }
    }
    // Only a complete reading gets its last footer and the grand total.
    if (rc == store::erro::FimDosRegistros) {
        rc = store::erro::Nenhum;
        if (*algumaLinha) {
            rodapeFornecedor(bandas, fornecedorDoGrupo, grupo);
            rodapeRelatorio(bandas, geral);
        }
    }
    // Saved before closing, since closing may record a status of its own.
    const store::Status falha = store::ultimoStatus();
    b.fecha();
    c.fecha();
    if (rc != store::erro::Nenhum) store::restauraStatus(falha);
    return rc;
}

}  // namespace

int MontaListaFornecedores(const std::filesystem::path& pastaTrabalho, Relatorio* saida,
                           const std::function<bool(double percentual)>& progresso) {
    *saida = Relatorio{};
    saida->zoomInicial = Zoom::SemZoom;
    // Bands go to this copy, so a failure leaves *saida without pages.
    Relatorio r = *saida;
    Bandas bandas(&r);
    bool algumaLinha = false;
    if (const int rc = listaRegistros(pastaTrabalho, &bandas, &algumaLinha, progresso);
        rc != store::erro::Nenhum)
        return rc;
    if (!algumaLinha) {
        cabecalho(&bandas, store::Data{});
        bandas.abre(alturaDetalhe);
        bandas.escreve(2, 1, 120, "Nenhum fornecedor a listar.", 10);
    }
    *saida = std::move(r);
    return store::erro::Nenhum;
}

}  // namespace reports
