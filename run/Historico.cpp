/*
 * Reads recorded runs back from the history database, either as a list of headers or as one run
 * with its lines and files. Both queries build the header from one shared column list and pass
 * over the same liveness test: a run still stored as in progress, but without a live lock, is
 * returned as interrupted. `abre` has to come first, since until the connection is open the list
 * is empty and any single run is reported as not found.
 */
#include "run/Historico.h"

#include <system_error>

#include "run/TravaDoHistorico.h"

namespace run {

namespace {

using store::Comando;
namespace sqlite = store::sqlite;

// The column order is a contract with `execucaoDe`, which reads by position 0 to 16, so a column
// added or moved here must change there too. The trailing space lets the callers append WHERE or
// ORDER BY directly.
const char* const selecaoExecucao =
    "SELECT id, inicio, fim, ano, mes, qz, codigo_usina, pasta_origem, pasta_destino, desfecho, "
    "passo, n, p, ton_fornecida, ton_analisada, carga_fornecida, carga_analisada FROM execucao ";

Execucao execucaoDe(const Comando& c) {
    Execucao e;
    e.id = c.inteiro64(0);
    e.inicio = c.inteiro64(1);
    // A run without a recorded end has null here, and `fim` then keeps its initial value instead
    // of a false time.
    if (!c.nulo(2)) e.fim = c.inteiro64(2);
    e.ANO = static_cast<int>(c.inteiro64(3));
    e.MES = static_cast<int>(c.inteiro64(4));
    e.QZ = static_cast<int>(c.inteiro64(5));
    e.codigoUsina = std::string(c.texto(6));
    e.pastaOrigem = std::string(c.texto(7));
    e.pastaDestino = std::string(c.texto(8));
    e.desfecho = desfechoDoCodigo(c.texto(9));
    e.passo = std::string(c.texto(10));
    e.N = static_cast<int>(c.inteiro64(11));
    e.P = static_cast<int>(c.inteiro64(12));
    e.tonFornecida = std::string(c.texto(13));
    e.tonAnalisada = std::string(c.texto(14));
    e.cargaFornecida = std::string(c.texto(15));
    e.cargaAnalisada = std::string(c.texto(16));
    return e;
}

}  // namespace

Historico::Historico(std::filesystem::path pastaTrabalho) : pasta_(std::move(pastaTrabalho)) {}

Historico::~Historico() {
    fechaTrava(trava_);
}

int Historico::falha(int rc, const char* onde) {
    return registraFalha(&status_, db_, rc, onde, pasta_);
}

bool Historico::viva(std::int64_t id) const {
    return travada(trava_, id);
}

int Historico::abre() {
    if (abreParaLer(db_, pasta_, &status_) != 0) return status_.codigo;
    // Success with the connection still closed is the missing history, which needs no lock. A
    // second call keeps the descriptor already held rather than losing it.
    if (db_.aberta() && trava_ < 0) trava_ = abreTravaParaLeitura(pasta_);
    return 0;
}

int Historico::lista(const std::optional<Periodo>& periodo, std::vector<Execucao>* saida) {
    saida->clear();
    if (!db_.aberta()) return store::registraStatus(&status_, 0);
    // The placeholders follow the order of the values bound below: year, month, fortnight.
    const std::string sql = std::string(selecaoExecucao) +
                            (periodo ? "WHERE ano = ? AND mes = ? AND qz = ? " : "") +
                            "ORDER BY id DESC";
    Comando c(db_, sql);
    if (periodo) c.vinculaTodos(periodo->ANO, periodo->MES, periodo->QZ);
    int rc;
    while ((rc = c.passo()) == sqlite::Linha) {
        saida->push_back(execucaoDe(c));
        Execucao& e = saida->back();
        // Only the returned copy is corrected; the stored row keeps its outcome.
        if (e.desfecho == Desfecho::EmAndamento && !viva(e.id)) e.desfecho = Desfecho::Interrompida;
    }
    // On failure `saida` holds the rows read so far, so callers must look at the code first.
    if (rc != sqlite::Fim) return falha(rc, "lendo as validações");
    return store::registraStatus(&status_, 0);
}

int Historico::detalhe(std::int64_t id, Execucao* saida) {
    if (!db_.aberta())
        return store::registraStatus(&status_, store::erro::RegistroNaoEncontrado,
                                     "validação " + std::to_string(id));
    {
        Comando c(db_, std::string(selecaoExecucao) + "WHERE id = ?");
        const int rc = c.vinculaTodos(id).passo();
        // The id selects at most one run, so reaching the end on the first step means there is
        // none, and `saida` is still untouched.
        if (rc == sqlite::Fim)
            return store::registraStatus(&status_, store::erro::RegistroNaoEncontrado,
                                         "validação " + std::to_string(id));
        if (rc != sqlite::Linha) return falha(rc, "lendo a validação");
        *saida = execucaoDe(c);
        if (saida->desfecho == Desfecho::EmAndamento && !viva(id))
            saida->desfecho = Desfecho::Interrompida;
    }
    int rc;
    {
        // Appending is enough, as the assignment above replaced the caller's whole object with a
        // freshly built one.
        Comando c(db_,
                  "SELECT numero, texto, achado FROM linha WHERE execucao = ? ORDER BY numero");
        c.vinculaTodos(id);
        while ((rc = c.passo()) == sqlite::Linha)
            saida->linhas.push_back({c.inteiro64(0), std::string(c.texto(1)), c.inteiro64(2) != 0});
        if (rc != sqlite::Fim) return falha(rc, "lendo as linhas da validação");
    }
    Comando c(db_, "SELECT nome, tamanho, sha256 FROM arquivo WHERE execucao = ? ORDER BY nome");
    c.vinculaTodos(id);
    while ((rc = c.passo()) == sqlite::Linha)
        saida->arquivos.push_back({std::string(c.texto(0)),
                                   static_cast<std::uint64_t>(c.inteiro64(1)),
                                   std::string(c.texto(2))});
    if (rc != sqlite::Fim) return falha(rc, "lendo os arquivos da validação");
    return store::registraStatus(&status_, 0);
}

}  // namespace run
