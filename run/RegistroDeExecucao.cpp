#include "run/RegistroDeExecucao.h"

#include <chrono>
#include <exception>
#include <optional>
#include <system_error>

#include "run/QuinzenaDosRegistros.h"
#include "run/TravaDoHistorico.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Sha256.h"

namespace run {

namespace {

using store::Comando;
namespace sqlite = store::sqlite;

Desfecho desfechoDoResultado(Resultado r) {
    switch (r) {
        case Resultado::Recusado:
            return Desfecho::Recusada;
        case Resultado::ComErros:
            return Desfecho::ComAchados;
        case Resultado::NaoAprovado:
            return Desfecho::NaoAprovada;
        case Resultado::Aprovado:
            break;
    }
    return Desfecho::Aprovada;
}

std::int64_t agora() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Hands each line of the error file to `porLinha` in their order, one at a time (a run may have
// written millions), until it returns other than sqlite::Ok; a file that cannot be read has none.
int percorreErros(const std::filesystem::path& pasta, bool comAchados,
                  const std::function<int(const LinhaDaExecucao&)>& porLinha) {
    store::ArquivoDados<store::ERR> err(pasta);
    if (err.abre(store::modo::SoLeitura | store::modo::NegaNada) != 0) return sqlite::Ok;
    if (err.posicionaChave(store::ERR::CP_NUMERO) != 0) return sqlite::Ok;
    int rc = sqlite::Ok;
    // Line 1 is the header; with findings every other line is one, without them the rest is
    // the summary.
    while (rc == sqlite::Ok && err.proximo() == 0)
        rc = porLinha({err.reg.NUMERO, store::latin1ParaUtf8(err.reg.TIPODEERRO.semBrancosFinais()),
                       comAchados && err.reg.NUMERO > 1});
    return rc;
}

// A failure of the history at step `onde`, as status() tells it.
std::string textoDoHistorico(const char* onde, const std::string& detalhe) {
    return std::string(arquivoHistorico) + ", " + onde + ": " + detalhe;
}

constexpr const char* gravandoNaSafra = "gravando a quinzena na safra";

}  // namespace

RegistroDeExecucao::RegistroDeExecucao(const contexto::Validacao& v, std::string_view codigoUsina,
                                       std::string_view pastaOrigem, std::string_view pastaDestino,
                                       store::Status* statusFinal)
    : v_(v), statusFinal_(statusFinal), codigoUsina_(store::semBrancosFinais(codigoUsina)) {
    auto inicio = [this, codigoUsina = std::string(codigoUsina),
                   pastaOrigem = std::string(pastaOrigem),
                   pastaDestino = std::string(pastaDestino)] {
        protegido("iniciando o registro da validação",
                  [&] { return inicia(codigoUsina, pastaOrigem, pastaDestino); });
    };
    try {
        inicio_ = std::async(std::launch::async, inicio).share();
    } catch (const std::system_error&) {
        inicio();  // no thread to spare: the run waits for its start
    }
}

void RegistroDeExecucao::esperaInicio() const {
    if (inicio_.valid()) inicio_.get();
}

void RegistroDeExecucao::protegido(const char* onde, const std::function<int()>& passo) {
    const store::Status anterior = store::ultimoStatus();
    try {
        const int rc = passo();
        if (rc != sqlite::Ok && status_.ok()) falha(rc, onde);
    } catch (const std::exception& e) {
        // Not even a failure to hash a file or to allocate may reach the run.
        store::registraStatus(&status_, store::erro::ErroDeEntradaSaida,
                              textoDoHistorico(onde, e.what()));
        db_.fecha();
        fechaTrava(trava_);
    }
    store::restauraStatus(anterior);
}

int RegistroDeExecucao::inicia(std::string_view codigoUsina, std::string_view pastaOrigem,
                               std::string_view pastaDestino) {
    trava_ = abreTravaParaRegistro(v_.pastaTrabalho);
    if (trava_ < 0) return sqlite::NaoAbre;
    int rc = abreParaGravar(db_, trava_, v_.pastaTrabalho, true, &status_);
    if (!db_.aberta()) return rc;
    const int maximo = maximoDoHistorico(v_.pastaTrabalho);
    if (rc == sqlite::Ok) {
        TransacaoDoHistorico t(db_);
        rc = t.rc();
        std::vector<std::int64_t> mortas;
        {
            Comando c(db_, "SELECT id FROM execucao WHERE desfecho = 'em_andamento'");
            while ((rc = c.passo()) == sqlite::Linha)
                if (!travada(trava_, c.inteiro64(0))) mortas.push_back(c.inteiro64(0));
            if (rc == sqlite::Fim) rc = sqlite::Ok;
        }
        for (std::int64_t id : mortas)
            if (rc == sqlite::Ok)
                rc = Comando(db_, "UPDATE execucao SET desfecho = 'interrompida' WHERE id = ?")
                         .vinculaTodos(id)
                         .executa();
        if (rc == sqlite::Ok)
            rc = Comando(db_,
                         "INSERT INTO execucao (inicio, ano, mes, qz, codigo_usina, pasta_origem, "
                         "pasta_destino, desfecho) VALUES (?, ?, ?, ?, ?, ?, ?, 'em_andamento')")
                     .vinculaTodos(agora(), v_.ANO, v_.MES, v_.QZ, codigoUsina, pastaOrigem,
                                   pastaDestino)
                     .executa();
        if (rc == sqlite::Ok) {
            id_ = db_.ultimoRowid();
            // Held before the row can be seen, so no other start takes this run for a dead one.
            if (!travaExecucao(trava_, id_)) rc = sqlite::Ocupado;
        }
        // The oldest runs beyond the bound go whole: their lines and files first.
        for (const char* sql :
             {"DELETE FROM linha WHERE execucao <= (SELECT id FROM execucao ORDER BY id DESC "
              "LIMIT 1 OFFSET ?)",
              "DELETE FROM arquivo WHERE execucao <= (SELECT id FROM execucao ORDER BY id DESC "
              "LIMIT 1 OFFSET ?)",
              "DELETE FROM execucao WHERE id <= (SELECT id FROM execucao ORDER BY id DESC "
              "LIMIT 1 OFFSET ?)"}) {
            if (rc == sqlite::Ok) rc = Comando(db_, sql).vinculaTodos(maximo).executa();
        }
        if (rc == sqlite::Ok) rc = t.confirma();
    }
    return rc;
}

RegistroDeExecucao::~RegistroDeExecucao() {
    esperaInicio();
    // The fortnight's thread may be using db_; one deferred to `conclui` never started.
    if (quinzena_.valid() &&
        quinzena_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
        quinzena_.wait();
    guardados_.reset();
    db_.fecha();
    fechaTrava(trava_);
    if (statusFinal_) *statusFinal_ = status_;
}

void RegistroDeExecucao::falha(int rc, const char* onde) {
    registraFalha(&status_, db_, rc, onde, v_.pastaTrabalho);
    db_.fecha();
    fechaTrava(trava_);
}

void RegistroDeExecucao::imagemPronta() {
    std::optional<std::filesystem::path> arquivoD;
    if (v_.ValidaArquivoD) arquivoD = v_.caminhoNoTrabalho(v_.NomeArquivoD);
    auto guarda = [this, arquivoD, inicio = inicio_] {
        store::Status status;
        if (inicio.valid()) inicio.wait();
        if (!db_.aberta()) return status;  // the record ended at its start
        try {
            guardados_.emplace(db_);
            int rc = guardados_->inicia();
            // One transaction of the temporary table alone, not one per fund: it takes nothing of
            // the history's file.
            store::TransacaoSqlite lote(db_, "BEGIN", "COMMIT", "ROLLBACK");
            if (rc == sqlite::Ok) rc = lote.rc();
            store::Status leitura;
            if (rc == sqlite::Ok)
                percorreFundosDosArquivos(
                    v_.pastaTrabalho, arquivoD ? &*arquivoD : nullptr,
                    [&](const FundoDaQuinzena& f) {
                        return rc = semSafra_ ? sqlite::Interrompido : guardados_->guarda(f);
                    },
                    &leitura);
            if (rc == sqlite::Ok && leitura.ok()) rc = lote.confirma();
            if (rc != sqlite::Ok)
                registraFalha(&status, db_, rc, gravandoNaSafra, v_.pastaTrabalho);
            else if (!leitura.ok())
                store::registraStatus(
                    &status, leitura.codigo,
                    textoDoHistorico("lendo a quinzena para a safra", leitura.texto));
        } catch (const std::exception& e) {
            // Not even a failure to allocate may reach the run.
            store::registraStatus(&status, store::erro::ErroDeEntradaSaida,
                                  textoDoHistorico(gravandoNaSafra, e.what()));
        }
        return status;
    };
    try {
        quinzena_ = std::async(std::launch::async, guarda);
    } catch (const std::system_error&) {
        quinzena_ = std::async(std::launch::deferred, guarda);  // read at the end, on this thread
    }
}

int RegistroDeExecucao::gravaNaSafra() {
    store::TransacaoSqlite ponto(db_, "SAVEPOINT safra", "RELEASE safra",
                                 "ROLLBACK TO safra; RELEASE safra");
    QuinzenaDaSafra q;
    q.periodo = {v_.ANO, v_.MES, v_.QZ};
    q.codigoUsina = codigoUsina_;
    q.aprovadaEm = agora();
    q.comFinanceiro = v_.ValidaArquivoD;
    Gravacao gravacao;
    int rc = ponto.rc();
    if (rc == sqlite::Ok) rc = gravaQuinzenaNaConexao(db_, q, &*guardados_, &gravacao);
    if (rc == sqlite::Ok) rc = ponto.confirma();
    if (rc != sqlite::Ok) registraFalha(&status_, db_, rc, gravandoNaSafra, v_.pastaTrabalho);
    return rc;
}

Resultado RegistroDeExecucao::conclui(Resultado r, int N, int P, std::string_view passo) {
    esperaInicio();
    // Kept or not, the fortnight's thread ends first: it holds db_ and the run's files.
    store::Status quinzena;
    semSafra_ = r != Resultado::Aprovado;
    if (quinzena_.valid()) quinzena = quinzena_.get();
    const bool comSafra = r == Resultado::Aprovado && guardados_.has_value();
    if (db_.aberta())
        protegido("concluindo o registro da validação", [&] {
            const std::vector<ArquivoLido> arquivos =
                arquivosLidos_.valid() ? arquivosLidos_.get() : std::vector<ArquivoLido>{};
            return registraConclusao(r, N, P, passo, arquivos, comSafra && quinzena.ok());
        });
    if (comSafra && db_.aberta() && !quinzena.ok()) status_ = quinzena;
    guardados_.reset();
    db_.fecha();
    fechaTrava(trava_);
    return r;
}

void RegistroDeExecucao::textosCopiados() {
    textosCopiados_ = true;  // the start may still be under way: `conclui` drops the digests
                             // if it failed
    std::vector<std::pair<std::string, std::filesystem::path>> textos;
    for (const std::string& nome : textosDoPeriodo(v_))
        textos.emplace_back(nome, v_.caminhoNoTrabalho(nome));
    arquivosLidos_ = std::async(std::launch::async, [textos = std::move(textos)] {
        std::vector<ArquivoLido> arquivos;
        for (const auto& [nome, caminho] : textos)
            if (auto h = store::sha256DoArquivo(caminho))
                arquivos.push_back({nome, h->tamanho, h->sha256});
        return arquivos;
    });
}

int RegistroDeExecucao::registraConclusao(Resultado r, int N, int P, std::string_view passo,
                                          const std::vector<ArquivoLido>& arquivos, bool comSafra) {
    // The summary of a list that could not be kept whole is not the run's: what of it reached the
    // error file is unknown.
    const contexto::Validacao::Resumo resumo =
        textosCopiados_ && v_.falhaDaLista.ok() ? v_.resumo : contexto::Validacao::Resumo{};

    TransacaoDoHistorico t(db_);
    int rc = t.rc();
    if (rc == sqlite::Ok && textosCopiados_) {
        Comando c(db_, "INSERT INTO linha (execucao, numero, texto, achado) VALUES (?, ?, ?, ?)");
        rc = percorreErros(v_.pastaTrabalho, r != Resultado::Recusado && v_.TotalErros > 0,
                           [&](const LinhaDaExecucao& l) {
                               const int feito =
                                   c.vinculaTodos(id_, l.numero, std::string_view(l.texto),
                                                  l.achado ? 1 : 0)
                                       .executa();
                               c.reiniciaSemValores();
                               return feito;
                           });
    }
    if (rc == sqlite::Ok) {
        Comando c(db_, "INSERT INTO arquivo (execucao, nome, tamanho, sha256) VALUES (?, ?, ?, ?)");
        for (const ArquivoLido& a : arquivos) {
            rc = c.vinculaTodos(id_, std::string_view(a.nome), static_cast<std::int64_t>(a.tamanho),
                                std::string_view(a.sha256))
                     .executa();
            if (rc != sqlite::Ok) break;
            c.reiniciaSemValores();
        }
    }
    if (rc == sqlite::Ok)
        rc = Comando(db_,
                     "UPDATE execucao SET fim = ?, desfecho = ?, passo = ?, n = ?, p = ?, "
                     "ton_fornecida = ?, ton_analisada = ?, carga_fornecida = ?, "
                     "carga_analisada = ? WHERE id = ?")
                 .vinculaTodos(agora(), std::string_view(codigoDoDesfecho(desfechoDoResultado(r))),
                               passo, N, P, std::string_view(resumo.tonFornecida),
                               std::string_view(resumo.tonAnalisada),
                               std::string_view(resumo.cargaFornecida),
                               std::string_view(resumo.cargaAnalisada), id_)
                 .executa();
    if (rc == sqlite::Ok && comSafra && gravaNaSafra() != sqlite::Ok && !db_.emTransacao())
        // SQLite rolls a whole transaction back on some failures (a full disk): the run's own
        // writes are done again, without the season.
        return registraConclusao(r, N, P, passo, arquivos, false);
    if (rc == sqlite::Ok) rc = t.confirma();
    return rc;
}

}  // namespace run
