#include <string>
#include <vector>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "import/Conversoes.h"
#include "import/ImportaArquivos.h"
#include "import/Importacao.h"
#include "import/InspecaoLinha.h"
#include "import/Layouts.h"
#include "store/Codificacao.h"

namespace import {

namespace {

// The fund name of each code as file B registers it, blanks when B has none (or cannot be read),
// looked up again only when the code changes, since the lines of a code come together.
class NomesDosFundos {
  public:
    explicit NomesDosFundos(const std::filesystem::path& pasta) : cadastro_(pasta) {
        cadastro_.abre(store::modo::SoLeitura | store::modo::NegaNada);
    }

    const store::Texto<30>& nomeDe(store::Long codfun) {
        if (!consultado_ || codfun != codigo_) {
            consultado_ = true;
            codigo_ = codfun;
            cadastro_.limpa();
            cadastro_.reg.CODFUN = codfun;
            nome_ = cadastro_.aberto() &&
                            cadastro_.busca(store::EXPB::CP_CODFOR_CODFUN) == store::erro::Nenhum
                        ? cadastro_.reg.NOMEFUN
                        : store::Texto<30>{};
        }
        return nome_;
    }

  private:
    store::ArquivoDados<store::EXPB> cadastro_;
    bool consultado_ = false;
    store::Long codigo_ = 0;
    store::Texto<30> nome_;
};

// The tag of a line that could not be appended: its number, its code and date as they stand, and
// the fund name of its code.
std::string tagDaLinhaC(store::Long numero, std::string_view texto,
                        const store::Texto<30>& nomeFundo) {
    const Linha<TXC> linha(texto);
    return std::string(caixaDaLinhaC) + checks::zeros5(numero) +
           " |CODIGO:" + store::latin1ParaUtf8(linha.campo(TXC::CODFUN)) +
           " |DATA:" + store::latin1ParaUtf8(linha.campo(TXC::DATA)) +
           " |FUNDO:" + checks::comoArmazenado(nomeFundo);
}

}  // namespace

store::EXPC mediaDaLinha(std::string_view texto, store::Long numero, store::Data fimQuinzena) {
    const Linha<TXC> linha(texto);
    store::EXPC r;
    r.CODFUN = numeroInteiro(linha.campo(TXC::CODFUN));
    r.TIPO = linha.campo(TXC::TIPO);
    // The fortnight's total is dated the period's last day, where the image of C looks for it.
    r.DATA = r.TIPO == "2" ? fimQuinzena : dataDDMMAAAA(linha.campo(TXC::DATA));
    r.TONFOR = numeroDecimal<decltype(r.TONFOR)>(linha.campo(TXC::TONFOR));
    r.TONANA = numeroDecimal<decltype(r.TONANA)>(linha.campo(TXC::TONANA));
    r.CARFOR = numeroInteiro(linha.campo(TXC::CARFOR));
    r.CARANA = numeroInteiro(linha.campo(TXC::CARANA));
    r.BRIX = numeroReal(linha.campo(TXC::BRIX));
    r.POL = numeroReal(linha.campo(TXC::POL));
    r.PZA = numeroReal(linha.campo(TXC::PZA));
    r.FIBRA = numeroReal(linha.campo(TXC::FIBRA));
    r.PC = numeroReal(linha.campo(TXC::PC));
    r.AR = numeroReal(linha.campo(TXC::AR));
    r.FDEP = numeroReal(linha.campo(TXC::FDEP));
    r.ATR = numeroReal(linha.campo(TXC::ATR));
    r.LINHA = numero;
    return r;
}

namespace detalhe {

ImportacaoDeC::ImportacaoDeC(const contexto::Validacao& v)
    : pasta_(v.pastaTrabalho),
      arquivo_(v.caminhoNoTrabalho(v.NomeArquivoC)),
      fimQuinzena_(v.FimQuinzena),
      trabalhador_([this] { importa(); }) {}

ImportacaoDeC::~ImportacaoDeC() {
    if (trabalhador_.joinable()) trabalhador_.join();
}

void ImportacaoDeC::importa() {
    store::ArquivoDados<store::EXPC> expc(pasta_);
    store::ArquivoTexto c(arquivo_, TXC::tamanho);
    auto falhou = [&](Falha f) {
        falha_ = f;
        status_ = store::ultimoStatus();
    };
    if (c.abre() != 0 || c.stream() != 0) return falhou(Falha::Comum);
    if (leLinhas(c, [&](std::string_view) {
            ++totalLinhas_;
            return 0;
        }).falhaDeLeitura)
        return falhou(Falha::Comum);
    // EXPC is built apart, straight in its pages: its keys are written once its lines are in, and
    // it goes in place whole when it closes.
    if (expc.criaDireto({store::EXPC::CP_CODFOR_CODFUN_TIPO_DATA, store::EXPC::CS_FOR_FUN,
                         store::EXPC::CS_LINHA},
                        totalLinhas_) != 0)
        return falhou(Falha::Comum);

    // The lines are stored in batches. A batch that fails is told by the first line not stored,
    // as the line whose append failed.
    constexpr std::size_t tamanhoDoLote = 256;
    std::vector<store::EXPC> lote;
    std::vector<std::string> textos(tamanhoDoLote);  // reused: no allocation per line
    auto grava = [&] {
        std::size_t gravados = 0;
        const bool gravou =
            expc.anexaDireto(lote.data(), lote.size(), &gravados) == store::erro::Nenhum;
        registros_ += static_cast<std::int64_t>(gravados);
        if (!gravou) {
            linhaDaFalha_ = textos[gravados];
            numeroLinha_ = static_cast<std::uint32_t>(lote[gravados].LINHA);
        }
        lote.clear();
        return gravou ? 0 : 1;
    };
    LeituraTomada tomada(c);
    const Percurso p = leLinhas(c, [&](std::string_view texto) {
        ++numeroLinha_;
        if (c.emBranco()) return 0;
        const store::EXPC& r = lote.emplace_back(
            mediaDaLinha(texto, static_cast<store::Long>(numeroLinha_), fimQuinzena_));
        textos[lote.size() - 1].assign(texto);
        if (r.TIPO[0] == '2') {
            contexto::Validacao::CanaDeC& c = (*cana_)[r.CODFUN];
            c.toneladas += r.TONFOR;
            ++c.registros;
        }
        return lote.size() == tamanhoDoLote ? grava() : 0;
    });
    if (p.falhaDeLeitura) {
        // The lines read before the failure are kept, and the failure is the read's.
        const store::Status leitura = store::ultimoStatus();
        grava();
        store::restauraStatus(leitura);
        return falhou(Falha::Comum);
    }
    if (p.resultado || grava()) return falhou(Falha::Linha);
    bytes_ = tomada.bytes();

    c.flush();
    // The keys' pages are written here, as the last batch's commit writes them through SQLite.
    if (expc.flush() != 0) return falhou(Falha::Lote);
    c.fecha();
    if (expc.fecha() != 0) falhou(Falha::Comum);
}

int ImportacaoDeC::conclui(contexto::Validacao& v) {
    if (trabalhador_.joinable()) trabalhador_.join();
    detalhe::Importacao importacao(v, "Importando Dados de C", {});
    v.totalLinhas = totalLinhas_;
    v.numeroLinha = numeroLinha_;
    if (numeroLinha_ > 0) detalhe::mostraProgressoDaLinha(v);
    store::restauraStatus(status_);
    v.canaDeC.reset();
    switch (falha_) {
        case Falha::Nenhuma:
            if (registros_ > 0) v.canaDeC = std::move(cana_);
            if (bytes_) v.tomaTexto(arquivo_.filename().string(), std::move(*bytes_));
            importacao.fechaProgresso();
            return 0;
        case Falha::Comum:
            return checks::ChecaErro(v);
        case Falha::Linha: {
            NomesDosFundos fundos(v.pastaTrabalho);
            const store::Long codigo = numeroInteiro(Linha<TXC>(linhaDaFalha_).campo(TXC::CODFUN));
            const std::string tag = tagDaLinhaC(static_cast<store::Long>(numeroLinha_),
                                                linhaDaFalha_, fundos.nomeDe(codigo));
            // The lookup leaves its own status; the box reports the append's.
            store::restauraStatus(status_);
            return checks::ChecaErroEm(v, tag);
        }
        case Falha::Lote:
            checks::ChecaErro(v);
            v.ui.mensagem("", " ERROS INDEXANDO C", contexto::Icone::Nenhum);
            return status_.codigo;
    }
    return status_.codigo;
}

void ImportacaoDeC::descarta(contexto::Validacao& v) {
    if (trabalhador_.joinable()) trabalhador_.join();
    v.canaDeC.reset();
    v.expc.cria();
}

}  // namespace detalhe

int ImportaArquivoC(contexto::Validacao& v) {
    return detalhe::ImportacaoDeC(v).conclui(v);
}

}  // namespace import
