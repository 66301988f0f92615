/*
 * Turns the records of the error file into positioned texts and rules, one detail line per record.
 * MontaRelatorioErros reads in key order and asks a Paginador for the place of each line; the
 * Paginador appends a page from novaPagina, header and footer included, whenever the current one
 * is full. The pages gather in a local report that is moved to the caller only after the reading
 * ended without error. One variable carries the error code throughout, and both the end of the
 * records and a missing file are turned into success.
 */
#include "reports/RelatorioErros.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "reports/Formatos.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"
#include "store/Status.h"

namespace reports {

namespace {

// The layout, in millimetres on an A4 sheet.
constexpr double margemEsquerda = 10;
constexpr double margemDireita = 200;
constexpr double larguraUtil = margemDireita - margemEsquerda;
constexpr double linha1 = 10;  // mill label and date
constexpr double linha2 = 16;  // title and page number
constexpr double regra1 = 22;
constexpr double titulos = 23.5;
constexpr double regra2 = 29;
constexpr double inicioDetalhe = 31;
constexpr double alturaDetalhe = 4;
constexpr double rodape = 283;
// Detail lines stop 2 mm above the footer. From 31 to 281 at 4 mm each, 62 lines fit a page: the
// last starts at 275 and ends at 279.
constexpr double fimDetalhe = rodape - 2;
// Labels end at 177 and values start at 178, so a right-aligned label stands 1 mm from its value.
constexpr double xRotulo = 160, larguraRotulo = 17;  // "Data :" and "Pág.:", right-aligned
constexpr double xValor = 178, larguraValor = margemDireita - xValor;
constexpr double xNumero = margemEsquerda, larguraNumero = 11;
constexpr double xDescricao = 25, larguraDescricao = margemDireita - xDescricao;

Fonte arial(double pontos) {
    return Fonte{"Arial", pontos, false, false};
}

void escreve(Pagina* p, double x, double y, double largura, double altura, std::string texto,
             double pontos, Alinhamento alinhamento = Alinhamento::Esquerda) {
    p->textos.push_back({x, y, largura, altura, std::move(texto), arial(pontos), alinhamento});
}

// The first `n` characters of a UTF-8 text.
std::string primeirosCaracteres(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t contados = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // A byte of the form 10xxxxxx continues a character and is not counted, so the cut falls
        // only before the start of a character. With n = 2, "ação" stops at the ã, after 3 bytes,
        // and gives "aç".
        if ((c & 0xC0) != 0x80 && contados++ == n) break;
    }
    return std::string(utf8.substr(0, i));
}

Pagina novaPagina(const OpcoesRelatorioErros& opcoes, int numero) {
    Pagina p;
    escreve(&p, margemEsquerda, linha1, 145, 5, primeirosCaracteres(opcoes.nomeUsina, 49), 10);
    escreve(&p, xRotulo, linha1, larguraRotulo, 5, "Data :", 8, Alinhamento::Direita);
    const store::Data hoje = store::dataDe(opcoes.data.dia, opcoes.data.mes, opcoes.data.ano);
    escreve(&p, xValor, linha1, larguraValor, 5, formataData({Formato::DataLongaZeros}, hoje), 9);
    escreve(&p, margemEsquerda, linha2, 145, 5, "Listagem dos Erros do Validador", 10);
    escreve(&p, xRotulo, linha2, larguraRotulo, 5, "Pág.:", 8, Alinhamento::Direita);
    escreve(&p, xValor, linha2, larguraValor, 5, formataNumero({Formato::Inteiro, 3}, {numero, 0}),
            9);
    p.tracos.push_back({margemEsquerda, regra1, margemDireita, regra1, 0.3});
    escreve(&p, xNumero, titulos, larguraNumero, 5, "Num", 10);
    escreve(&p, xDescricao, titulos, larguraDescricao, 5, "DESCRIÇÃO", 10);
    p.tracos.push_back({margemEsquerda, regra2, margemDireita, regra2, 0.3});
    escreve(&p, margemEsquerda, rodape, larguraUtil, 5, opcoes.textoContato, 9,
            Alinhamento::Direita);
    return p;
}

// Pages of detail lines, each new page opened with its header and footer.
class Paginador {
  public:
    Paginador(const OpcoesRelatorioErros& opcoes, Relatorio* r) : opcoes_(opcoes), r_(r) {}

    // The top of the next detail line, on a new page when the current one is full.
    Pagina* proximaLinha(double* y) {
        // The height test alone would not open the first page, since y_ starts at 0; hence the
        // test for no pages.
        if (r_->paginas.empty() || y_ + alturaDetalhe > fimDetalhe) {
            r_->paginas.push_back(novaPagina(opcoes_, static_cast<int>(r_->paginas.size()) + 1));
            y_ = inicioDetalhe;
        }
        *y = y_;
        y_ += alturaDetalhe;
        // The pointer holds only until the next call, whose push_back may move the pages.
        return &r_->paginas.back();
    }

  private:
    const OpcoesRelatorioErros& opcoes_;
    Relatorio* r_;
    double y_ = 0;
};

}  // namespace

int MontaRelatorioErros(const std::filesystem::path& pastaTrabalho,
                        const OpcoesRelatorioErros& opcoes, Relatorio* saida,
                        const std::function<bool(double percentual)>& progresso) {
    *saida = Relatorio{};
    saida->zoomInicial = Zoom::Zoom100;
    Relatorio r = *saida;
    Paginador paginador(opcoes, &r);

    store::ArquivoDados<store::ERR> err(pastaTrabalho);
    int rc = err.abre(store::modo::SoLeitura);
    if (rc == store::erro::Nenhum) {
        const std::int64_t total = err.registros();
        // A negative count means the count itself failed, so its code is taken and the positioning
        // is skipped.
        rc = total < 0 ? err.status().codigo : err.posicionaChave(store::ERR::CP_NUMERO);
        std::int64_t lidos = 0;
        // rc is tested before the next read, so that a stop set by progresso ends the loop instead
        // of being overwritten by proximo.
        while (rc == store::erro::Nenhum && (rc = err.proximo()) == store::erro::Nenhum) {
            double y = 0;
            Pagina* p = paginador.proximaLinha(&y);
            escreve(p, xNumero, y, larguraNumero, alturaDetalhe,
                    formataNumero({Formato::Inteiro, 5}, {err.reg.NUMERO, 0}), 8,
                    Alinhamento::Direita);
            escreve(p, xDescricao, y, larguraDescricao, alturaDetalhe,
                    formataTexto({Formato::Texto, 100}, err.reg.TIPODEERRO.vista()), 8);
            ++lidos;
            // With 4 records the calls receive 25, 50, 75 and 100. A count of 0 passes 100 rather
            // than dividing by zero.
            if (progresso && !progresso(total > 0 ? 100.0 * static_cast<double>(lidos) /
                                                        static_cast<double>(total)
                                                  : 100.0))
                rc = store::registraStatus(nullptr, store::erro::Interrompido);
        }
        if (rc == store::erro::FimDosRegistros) rc = store::erro::Nenhum;
        // The status is taken before fecha and put back after it, so that closing cannot replace
        // the failure the caller looks up.
        const store::Status falha = store::ultimoStatus();
        err.fecha();
        if (rc != store::erro::Nenhum) store::restauraStatus(falha);
    } else if (rc == store::erro::ArquivoNaoEncontrado) {
        rc = store::erro::Nenhum;  // no run yet: nothing to list
    }
    if (rc != store::erro::Nenhum) return rc;

    // An empty file and a missing one both arrive here; proximaLinha opens the page, so the
    // message stands under the usual header.
    if (r.paginas.empty()) {
        double y = 0;
        Pagina* p = paginador.proximaLinha(&y);
        escreve(p, xDescricao, y, larguraDescricao, alturaDetalhe, "Nenhum erro na lista.", 8);
    }
    *saida = std::move(r);
    return store::erro::Nenhum;
}

}  // namespace reports
