#include "run/QuinzenaDosRegistros.h"

#include <algorithm>
#include <map>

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

// Every record of file R in `pasta`, in physical order, through `porRegistro`.
template <class R, class F>
int percorre(const std::filesystem::path& pasta, store::Status* status, F&& porRegistro) {
    store::ArquivoDados<R> f(pasta);
    int rc = f.abre(store::modo::SoLeitura | store::modo::NegaNada);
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

std::vector<FundoDaQuinzena> fundosDosRegistros(const std::vector<store::EXPB>& b,
                                                const std::vector<store::EXPC>& c,
                                                const std::vector<store::EXPCC>& imagem,
                                                const std::vector<LinhaFinanceira>& d) {
    std::map<std::int32_t, FundoDaQuinzena> fundos;
    auto fundo = [&](std::int32_t codigo) -> FundoDaQuinzena& {
        FundoDaQuinzena& f = fundos[codigo];
        f.codigo = codigo;
        return f;
    };
    for (const store::EXPC& r : c) {
        const char tipo = r.TIPO[0];
        if (tipo != '2' && tipo != '3') continue;
        FundoDaQuinzena& f = fundo(r.CODFUN);
        std::optional<Medias>& medias = tipo == '2' ? f.quinzenaDeclarada : f.safraDeclarada;
        if (medias) continue;
        medias = mediasDoRegistro(r);
        (tipo == '2' ? f.linhaQuinzena : f.linhaSafra) = r.LINHA;
    }
    for (const store::EXPCC& r : imagem) {
        FundoDaQuinzena& f = fundo(r.CODFUN);
        if (!f.recalculada) f.recalculada = mediasDoRegistro(r);
    }
    for (const LinhaFinanceira& l : d) {
        FundoDaQuinzena& f = fundo(l.codigo);
        if (f.financeiro) continue;
        f.financeiro = l.financeiro;
        f.linhaFinanceiro = l.linha;
    }
    for (const store::EXPB& r : b) {
        const auto i = fundos.find(r.CODFUN);
        if (i == fundos.end() || !i->second.fornecedor.empty() || !i->second.cpfCnpj.empty())
            continue;
        i->second.fornecedor = textoDeB(r.NOMEFOR.vista());
        i->second.cpfCnpj = textoDeB(r.CPF_CNPJ.vista());
    }
    std::vector<FundoDaQuinzena> saida;
    saida.reserve(fundos.size());
    for (auto& [codigo, f] : fundos)
        saida.push_back(std::move(f));
    return saida;
}

int quinzenaDosArquivos(const std::filesystem::path& pastaTrabalho, const Periodo& periodo,
                        std::string_view codigoUsina, const std::filesystem::path* arquivoD,
                        QuinzenaDaSafra* saida, store::Status* status) {
    std::vector<store::EXPB> b;
    std::vector<store::EXPC> c;
    std::vector<store::EXPCC> imagem;
    std::vector<LinhaFinanceira> d;
    // Only the records the season keeps are copied: C's day records are most of C.
    int rc = percorre<store::EXPC>(pastaTrabalho, status, [&](const store::EXPC& r) {
        if (r.TIPO[0] == '2' || r.TIPO[0] == '3') c.push_back(r);
    });
    if (rc == 0)
        rc = percorre<store::EXPCC>(pastaTrabalho, status,
                                    [&](const store::EXPCC& r) { imagem.push_back(r); });
    if (rc == 0)
        rc = percorre<store::EXPB>(pastaTrabalho, status,
                                   [&](const store::EXPB& r) { b.push_back(r); });
    if (rc == 0 && arquivoD) {
        store::ArquivoTexto texto(*arquivoD, import::TXD::tamanho);
        rc = texto.abre();
        std::int64_t numero = 0;
        while (rc == 0 && (rc = texto.proximo()) == 0) {
            ++numero;
            if (!texto.emBranco()) d.push_back(leLinhaD(texto.linha(), numero));
        }
        if (rc == store::erro::FimDosRegistros) rc = 0;
        if (rc != 0) store::registraStatus(status, rc, texto.status().texto);
    }
    if (rc != 0) return rc;
    saida->periodo = periodo;
    saida->codigoUsina = std::string(codigoUsina);
    saida->fundos = fundosDosRegistros(b, c, imagem, d);
    return store::registraStatus(status, 0);
}

}  // namespace run
