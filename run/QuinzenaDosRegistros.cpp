#include "run/QuinzenaDosRegistros.h"

#include <algorithm>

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

// Every record of file R in `pasta`, in physical order, through `porRegistro`. Opened as the
// run's own stages open their files, not read-only: the last connection to close a file folds and
// removes its log, which a read-only one cannot, and the run leaves no log its stages would not.
template <class R, class F>
int percorre(const std::filesystem::path& pasta, store::Status* status, F&& porRegistro) {
    store::ArquivoDados<R> f(pasta);
    int rc = f.abre(store::modo::LeituraEscrita | store::modo::NegaNada);
    if (rc == 0) rc = f.posiciona();
    while (rc == 0 && (rc = f.proximo()) == 0)
        porRegistro(f.reg);
    if (rc == store::erro::FimDosRegistros) rc = 0;
    if (rc != 0) store::registraStatus(status, rc, f.status().texto);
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

FundoDaQuinzena& MontagemDosFundos::fundo(std::int32_t codigo) {
    FundoDaQuinzena& f = fundos_[codigo];
    f.codigo = codigo;
    return f;
}

void MontagemDosFundos::soma(const store::EXPC& r) {
    const char tipo = r.TIPO[0];
    if (tipo != '2' && tipo != '3') return;
    FundoDaQuinzena& f = fundo(r.CODFUN);
    std::optional<Medias>& medias = tipo == '2' ? f.quinzenaDeclarada : f.safraDeclarada;
    if (medias) return;
    medias = mediasDoRegistro(r);
    (tipo == '2' ? f.linhaQuinzena : f.linhaSafra) = r.LINHA;
}

void MontagemDosFundos::soma(const store::EXPCC& r) {
    FundoDaQuinzena& f = fundo(r.CODFUN);
    if (!f.recalculada) f.recalculada = mediasDoRegistro(r);
}

void MontagemDosFundos::soma(const LinhaFinanceira& l) {
    FundoDaQuinzena& f = fundo(l.codigo);
    if (f.financeiro) return;
    f.financeiro = l.financeiro;
    f.linhaFinanceiro = l.linha;
}

void MontagemDosFundos::soma(const store::EXPB& r) {
    const auto i = fundos_.find(r.CODFUN);
    if (i == fundos_.end() || !i->second.fornecedor.empty() || !i->second.cpfCnpj.empty()) return;
    i->second.fornecedor = textoDeB(r.NOMEFOR.vista());
    i->second.cpfCnpj = textoDeB(r.CPF_CNPJ.vista());
}

std::vector<FundoDaQuinzena> MontagemDosFundos::fundos() {
    std::vector<FundoDaQuinzena> saida;
    saida.reserve(fundos_.size());
    // Each fund leaves the map as it enters the vector, so the two are never whole at once.
    while (!fundos_.empty())
        saida.push_back(std::move(fundos_.extract(fundos_.begin()).mapped()));
    return saida;
}

std::vector<FundoDaQuinzena> fundosDosRegistros(const std::vector<store::EXPB>& b,
                                                const std::vector<store::EXPC>& c,
                                                const std::vector<store::EXPCC>& imagem,
                                                const std::vector<LinhaFinanceira>& d) {
    MontagemDosFundos m;
    for (const store::EXPC& r : c)
        m.soma(r);
    for (const store::EXPCC& r : imagem)
        m.soma(r);
    for (const LinhaFinanceira& l : d)
        m.soma(l);
    for (const store::EXPB& r : b)
        m.soma(r);
    return m.fundos();
}

int quinzenaDosArquivos(const std::filesystem::path& pastaTrabalho, const Periodo& periodo,
                        std::string_view codigoUsina, const std::filesystem::path* arquivoD,
                        QuinzenaDaSafra* saida, store::Status* status) {
    // Each record goes into its fund as it is read, none is copied: C's day records are most of
    // C. B comes last, as it only names the funds the others gave.
    MontagemDosFundos m;
    const auto soma = [&m](const auto& r) { m.soma(r); };
    int rc = percorre<store::EXPC>(pastaTrabalho, status, soma);
    if (rc == 0) rc = percorre<store::EXPCC>(pastaTrabalho, status, soma);
    if (rc == 0 && arquivoD) {
        store::ArquivoTexto texto(*arquivoD, import::TXD::tamanho);
        rc = texto.abre();
        std::int64_t numero = 0;
        while (rc == 0 && (rc = texto.proximo()) == 0) {
            ++numero;
            if (!texto.emBranco()) m.soma(leLinhaD(texto.linha(), numero));
        }
        if (rc == store::erro::FimDosRegistros) rc = 0;
        if (rc != 0) store::registraStatus(status, rc, texto.status().texto);
    }
    if (rc == 0) rc = percorre<store::EXPB>(pastaTrabalho, status, soma);
    if (rc != 0) return rc;
    saida->periodo = periodo;
    saida->codigoUsina = std::string(codigoUsina);
    saida->fundos = m.fundos();
    return store::registraStatus(status, 0);
}

}  // namespace run
