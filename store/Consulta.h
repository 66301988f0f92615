// Read-only paged views of a data file for the list windows: the rows that pass a filter, in the
// order of one of the file's keys (or in physical order), with the names of file B joined in by
// fund code, read a page at a time and never the whole file; and the sums over those rows.
//
// A view reads one snapshot of its files from `abre` to the next `abre`: a validation run that
// re-creates them meanwhile is not seen, and the view never shows a mix of two contents.
//
// Thread safety: a Consulta or a SomaConsulta, like its connection, belongs to one thread;
// SomaConsulta::interrompe alone may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "store/ArquivoDados.h"
#include "store/Sqlite.h"
#include "store/Status.h"

namespace store {

// A column's value as stored: INTEGER, REAL or the bytes of a text (Latin-1, blank-padded);
// nothing for the names of a fund code that file B lacks.
using Valor = std::variant<std::monostate, std::int64_t, double, std::string>;

struct LinhaConsulta {
    std::int64_t rowid = 0;
    std::vector<Valor> valores;  // one per column of the definition, in its order
};

// What a view shows. Expressions are SQL over the main record as R and, with `comNomesDeB`, the
// record of file B of the same fund code as B (R must have a CODFUN field); they are the
// program's own texts, never the user's: what the user types goes in `parametros`.
struct DefinicaoConsulta {
    const Esquema* principal = nullptr;  // detalhe::esquemaDe<R>() of the file shown
    bool comNomesDeB = false;
    std::vector<std::string> colunas;  // e.g. "R.LINHA", "B.NOMEFOR"
    std::vector<std::string> ordem;    // fields of R of the sort key; empty: physical order
    std::string filtro;                // a condition with parameters ?1..?n; empty: every row
    std::vector<Valor> parametros;
};

class Consulta {
  public:
    // REQUIRES: def.principal set.
    Consulta(std::filesystem::path pasta, DefinicaoConsulta def, int tamanhoPagina = 256);
    ~Consulta();
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;

    // Opens the files read-only, creating a missing one empty (as the list windows do), takes a
    // new snapshot and counts the rows that pass the filter. Again on an open view: reads the
    // files anew, with the definition's current filter. 0 or the engine's code (status()).
    int abre();
    // A new filter (condition and parameters) for the next `abre`.
    void defineFiltro(std::string filtro, std::vector<Valor> parametros);
    void fecha();

    // Rows that passed the filter at `abre`.
    std::int64_t total() const { return total_; }
    // Row `i` (0 to total() - 1) in order; nullptr on a read failure (status()). A page next to
    // one already read is found by its key; the last page from the end; any other by position.
    const LinhaConsulta* linha(std::int64_t i);
    // The position of the first row whose first order field is at or after `valor` (total()
    // when none is); -1 on a read failure. REQUIRES: an order.
    std::int64_t localiza(const Valor& valor);

    const Status& status() const { return status_; }

    // Whether another file now stands under the name of one the view reads (a run put its new
    // file in place): the view still shows the old one until the next `abre`. A stat of each
    // file, no read. False when the view is not open.
    bool substituido() const;

  private:
    using Pagina = std::vector<LinhaConsulta>;
    std::vector<IdentidadeArquivo> arquivosAgora() const;
    int falha(int rc, const char* onde);
    int lePagina(std::int64_t pagina, Pagina* saida);
    std::string selecao() const;
    std::string ordenacao(bool inversa) const;
    int executa(const std::string& sql, const std::vector<Valor>& extras, bool inversa,
                Pagina* saida);
    void guarda(std::int64_t pagina, Pagina linhas);

    std::filesystem::path pasta_;
    DefinicaoConsulta def_;
    int tamanhoPagina_;
    Conexao db_;
    std::vector<IdentidadeArquivo> arquivos_;  // the files db_ was opened on
    std::int64_t total_ = 0;
    std::map<std::int64_t, Pagina> paginas_;
    std::list<std::int64_t> usoDasPaginas_;  // most recent first
    Status status_;
};

// The count and the sums of the rows that pass a definition's filter (its columns and order are
// not used): one pass over the file on a connection of its own.
class SomaConsulta {
  public:
    // `somas`: SQL expressions over R and B, summed as integers (exact).
    SomaConsulta(std::filesystem::path pasta, DefinicaoConsulta def,
                 std::vector<std::string> somas);
    ~SomaConsulta();
    SomaConsulta(const SomaConsulta&) = delete;
    SomaConsulta& operator=(const SomaConsulta&) = delete;

    // Counts and sums; on success `resultado` holds the count followed by the sums. 0 or the
    // engine's code (status()); erro::Interrompido after `interrompe`.
    int calcula(std::vector<std::int64_t>* resultado);
    // Ends a `calcula` under way on another thread as soon as it can.
    void interrompe();

    const Status& status() const { return status_; }

  private:
    std::filesystem::path pasta_;
    DefinicaoConsulta def_;
    std::vector<std::string> somas_;
    std::mutex conexao_;  // guards db_ against interrompe from another thread
    Conexao* db_ = nullptr;
    std::atomic<bool> interrompida_{false};
    Status status_;
};

}  // namespace store
