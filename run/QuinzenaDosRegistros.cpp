#include "run/QuinzenaDosRegistros.h"

#include <algorithm>
#include <optional>

#include "import/Conversoes.h"
#include "import/Layouts.h"
#include "store/ArquivoDados.h"
#include "store/ArquivoTexto.h"
#include "store/Codificacao.h"

namespace run {

namespace {

// A field of D's layout by its name.
constexpr import::CampoLayout campoD(std::string_view nome) {
    for (const import::CampoLayout& c : import::TXD::campos)
        if (c.nome == nome) return c;
    return {};
}

std::int64_t unidadesD(const import::Linha<import::TXD>& l, std::string_view nome, int casas) {
    return import::unidadesDecimais(l.campo(campoD(nome)), 18, casas);
}

std::string textoDeB(std::string_view latin1) {
    return store::latin1ParaUtf8(store::semBrancosFinais(latin1));
}

std::int32_t codigoDe(const store::MediasQualidade& r) {
    return r.CODFUN;
}
std::int32_t codigoDe(const store::EXPB& r) {
    return r.CODFUN;
}
std::int32_t codigoDe(const LinhaFinanceira& l) {
    return l.codigo;
}

// C's day records, most of C, are none of a fund's.
bool registroDoFundo(const store::EXPC& r) {
    return r.TIPO[0] == '2' || r.TIPO[0] == '3';
}
template <class R>
bool registroDoFundo(const R&) {
    return true;
}
// The same choice made by SQLite, reading C's file by its key of code, type and date: the day
// records are skipped in the key's own pages, neither fetched from the table nor read column by
// column (TIPO is stored as a blob of its one byte).
template <class R>
std::string_view condicaoDoFundo() {
    return {};
}
template <>
std::string_view condicaoDoFundo<store::EXPC>() {
    return "\"TIPO\" IN (x'32', x'33')";
}

// What each record gives its fund: the first of its kind in the file's order counts, whatever
// the order it comes in.
void somaAoFundo(FundoDaQuinzena& f, const store::EXPC& r) {
    const bool quinzena = r.TIPO[0] == '2';
    std::optional<Medias>& medias = quinzena ? f.quinzenaDeclarada : f.safraDeclarada;
    std::int64_t& linha = quinzena ? f.linhaQuinzena : f.linhaSafra;
    if (medias && linha <= r.LINHA) return;
    medias = mediasDoRegistro(r);
    linha = r.LINHA;
}

void somaAoFundo(FundoDaQuinzena& f, const store::EXPCC& r) {
    if (!f.recalculada) f.recalculada = mediasDoRegistro(r);
}

void somaAoFundo(FundoDaQuinzena& f, const LinhaFinanceira& l) {
    if (f.financeiro) return;
    f.financeiro = l.financeiro;
    f.linhaFinanceiro = l.linha;
}

void somaAoFundo(FundoDaQuinzena& f, const store::EXPB& r) {
    if (!f.fornecedor.empty() || !f.cpfCnpj.empty()) return;
    f.fornecedor = textoDeB(r.NOMEFOR.vista());
    f.cpfCnpj = textoDeB(r.CPF_CNPJ.vista());
}

// The records of a list a fund takes, by code, ties in their order.
template <class R>
class FonteDaLista {
  public:
    explicit FonteDaLista(const std::vector<R>& registros) {
        for (const R& r : registros)
            if (registroDoFundo(r)) lista_.push_back(&r);
        std::stable_sort(lista_.begin(), lista_.end(),
                         [](const R* x, const R* y) { return codigoDe(*x) < codigoDe(*y); });
    }
    int abre() { return 0; }
    bool fim() const { return proximo_ == lista_.size(); }
    const R& reg() const { return *lista_[proximo_]; }
    int avanca() {
        ++proximo_;
        return 0;
    }

  private:
    std::vector<const R*> lista_;
    std::size_t proximo_ = 0;
};

// The records of data file R in `pasta` a fund takes, in the order of its key `chave` (one that
// starts with the code), a record at a time. Opened as the run's own
// stages open their files, not read-only: the last connection to close a file folds and removes
// its log, which a read-only one cannot, and the run leaves no log its stages would not.
template <class R>
class FonteDoArquivo {
  public:
    FonteDoArquivo(const std::filesystem::path& pasta, int chave, store::Status* status)
        : arquivo_(pasta), chave_(chave), status_(status) {}
    int abre() {
        int rc = arquivo_.abre(store::modo::LeituraEscrita | store::modo::NegaNada);
        if (rc == 0) {
            // The three files are open at once, beside the archive's writing: each page is read
            // once, and three full caches would only add to the run's peak.
            arquivo_.cacheDeUmaPassagem();
            rc = arquivo_.posicionaChave(chave_, condicaoDoFundo<R>());
        }
        return rc == 0 ? avanca() : falha(rc);
    }
    bool fim() const { return fim_; }
    const R& reg() const { return arquivo_.reg; }
    int avanca() {
        int rc = arquivo_.proximo();
        while (rc == 0 && !registroDoFundo(arquivo_.reg))
            rc = arquivo_.proximo();
        if (rc == 0) return 0;
        fim_ = true;
        return rc == store::erro::FimDosRegistros ? 0 : falha(rc);
    }

  private:
    int falha(int rc) {
        fim_ = true;
        return store::registraStatus(status_, rc, arquivo_.status().texto);
    }

    store::ArquivoDados<R> arquivo_;
    const int chave_;
    store::Status* const status_;
    bool fim_ = false;
};

// The merge: each fund from the records of its code in C, the image and D, named by B's, all
// four sources in code order. Returns the first failure of a source or of `porFundo`.
template <class C, class Imagem, class D, class B, class PorFundo>
int montaPorCodigo(C& c, Imagem& imagem, D& d, B& b, PorFundo&& porFundo) {
    int rc = c.abre();
    if (rc == 0) rc = imagem.abre();
    if (rc == 0) rc = d.abre();
    if (rc == 0) rc = b.abre();
    while (rc == 0) {
        std::optional<std::int32_t> codigo;
        const auto menor = [&codigo](const auto& fonte) {
            if (!fonte.fim() && (!codigo || codigoDe(fonte.reg()) < *codigo))
                codigo = codigoDe(fonte.reg());
        };
        menor(c);
        menor(imagem);
        menor(d);
        if (!codigo) break;
        FundoDaQuinzena f;
        f.codigo = *codigo;
        const auto soma = [&](auto& fonte) {
            while (rc == 0 && !fonte.fim() && codigoDe(fonte.reg()) <= f.codigo) {
                if (codigoDe(fonte.reg()) == f.codigo) somaAoFundo(f, fonte.reg());
                rc = fonte.avanca();
            }
        };
        soma(c);
        soma(imagem);
        soma(d);
        // B comes last, as it only names the funds the others gave: its codes below this one name
        // none and are passed over.
        soma(b);
        if (rc == 0) rc = porFundo(f);
    }
    return rc;
}

}  // namespace

LinhaFinanceira leLinhaD(std::string_view linha, std::int64_t numero) {
    const import::Linha<import::TXD> l(linha);
    LinhaFinanceira r;
    r.codigo = import::numeroInteiro(l.campo(campoD("CODFUN")));
    r.linha = numero;
    Financeiro& f = r.financeiro;
    f.tonAtrMes = unidadesD(l, "TONATRFORMES", 3);
    f.tonAtrSafra = unidadesD(l, "TONATRFORSAF", 3);
    f.valorPagoMes = unidadesD(l, "VALORPAGOMES", 2);
    f.valorPagoSafra = unidadesD(l, "VALORPAGOSAF", 2);
    f.pisMes = unidadesD(l, "PISMES", 2);
    f.pisSafra = unidadesD(l, "PISSAFRA", 2);
    f.cofinsMes = unidadesD(l, "COFINSMES", 2);
    f.cofinsSafra = unidadesD(l, "COFINSSAFRA", 2);
    f.icmsMes = unidadesD(l, "ICMSMES", 2);
    f.icmsSafra = unidadesD(l, "ICMSSAFRA", 2);
    return r;
}

Medias mediasDoRegistro(const store::MediasQualidade& r) {
    Medias m;
    m.tonFornecida = r.TONFOR.unidades();
    m.tonAnalisada = r.TONANA.unidades();
    m.cargasFornecidas = r.CARFOR;
    m.cargasAnalisadas = r.CARANA;
    m.brix = r.BRIX;
    m.pol = r.POL;
    m.pureza = r.PZA;
    m.fibra = r.FIBRA;
    m.pc = r.PC;
    m.ar = r.AR;
    m.atr = r.ATR;
    return m;
}

std::vector<FundoDaQuinzena> fundosDosRegistros(const std::vector<store::EXPB>& b,
                                                const std::vector<store::EXPC>& c,
                                                const std::vector<store::EXPCC>& imagem,
                                                const std::vector<LinhaFinanceira>& d) {
    FonteDaLista fonteC(c);
    FonteDaLista fonteImagem(imagem);
    FonteDaLista fonteD(d);
    FonteDaLista fonteB(b);
    std::vector<FundoDaQuinzena> fundos;
    montaPorCodigo(fonteC, fonteImagem, fonteD, fonteB, [&fundos](FundoDaQuinzena& f) {
        fundos.push_back(std::move(f));
        return 0;
    });
    return fundos;
}

int percorreFundosDosArquivos(const std::filesystem::path& pastaTrabalho,
                              const std::filesystem::path* arquivoD,
                              const std::function<int(const FundoDaQuinzena&)>& porFundo,
                              store::Status* status) {
    std::vector<LinhaFinanceira> d;
    if (arquivoD) {
        store::ArquivoTexto texto(*arquivoD, import::TXD::tamanho);
        int rc = texto.abre();
        std::int64_t numero = 0;
        while (rc == 0 && (rc = texto.proximo()) == 0) {
            ++numero;
            if (!texto.emBranco()) d.push_back(leLinhaD(texto.linha(), numero));
        }
        if (rc == store::erro::FimDosRegistros) rc = 0;
        if (rc != 0) return store::registraStatus(status, rc, texto.status().texto);
    }
    FonteDoArquivo<store::EXPC> c(pastaTrabalho, store::EXPC::CP_CODFOR_CODFUN_TIPO_DATA, status);
    FonteDoArquivo<store::EXPCC> imagem(pastaTrabalho, store::EXPCC::CP_CODFOR_CODFUN_TIPO_DATA,
                                        status);
    FonteDaLista fonteD(d);
    FonteDoArquivo<store::EXPB> b(pastaTrabalho, store::EXPB::CP_CODFOR_CODFUN, status);
    const int rc = montaPorCodigo(c, imagem, fonteD, b, porFundo);
    return rc != 0 ? rc : store::registraStatus(status, 0);
}

}  // namespace run
