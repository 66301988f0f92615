/*
 * Exports the shown columns of a list, or rows already computed, to CSV or XLSX. A reader hands
 * rows in order to a callback: the CSV side gathers them into blocks for a stream, the XLSX side
 * turns them into cells through libxlsxwriter. When the output is a file, both run inside
 * escrevePorTemporario, which renames the temporary over the destination only after a zero code.
 * The query is opened before any output starts. Failures travel back as nonzero codes, with a
 * message in `erro` except on a cancel; errno serves to word that message.
 */
#include "run/ExportaLista.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>

#include "run/ArquivoTemporario.h"
#include "store/Status.h"

namespace run {

namespace {

namespace fs = std::filesystem;
using reports::ColunaLista;
using reports::Formato;
using Progresso = std::function<void(std::int64_t, std::int64_t)>;

// Ties the header's constant to the library's own row limit, so that the header need not include
// xlsxwriter.h and the two cannot drift apart.
static_assert(detalhe::linhasPorPlanilha == LXW_ROW_MAX);

// Rows between two calls of `progresso`.
constexpr std::int64_t linhasEntreAvisos = 4096;
// The CSV goes to the file in blocks of about this size.
constexpr std::size_t tamanhoDoBloco = 1 << 20;

// What a column's cells hold, which decides how each format writes them.
enum class Conteudo { Texto, Identificador, Numero, Data };

// The order of the tests matters: an identifier with a numeric format must stay a text, or its
// leading zeros would be lost. Dates are told by the column's type, numbers by its format.
Conteudo conteudoDe(const ColunaLista& c) {
    if (reports::identificador(c)) return Conteudo::Identificador;
    if (c.tipo == reports::TipoValor::Data) return Conteudo::Data;
    switch (c.formato.formato) {
        case Formato::Linha:
        case Formato::Inteiro:
        case Formato::InteiroPontos:
        case Formato::Decimal:
        case Formato::Toneladas:
            return Conteudo::Numero;
        default:
            return Conteudo::Texto;
    }
}

// A REAL at the decimals its format shows, rounded once as the list rounds it; an INTEGER or a
// DECIMAL as stored, every decimal kept.
std::optional<reports::Numero> numeroDe(const ColunaLista& c, const store::Valor& v) {
    // A double takes its decimals from the display format, an integer from the column's scale:
    // 12345 at scale 2 stands for 123.45. A value of another kind yields nullopt, which the
    // writers turn into an empty field or cell.
    if (auto d = std::get_if<double>(&v)) return reports::deReal(*d, reports::casasDe(c.formato));
    if (auto n = std::get_if<std::int64_t>(&v)) return reports::Numero{*n, c.escala};
    return std::nullopt;
}

// A spreadsheet takes such a text for a formula or a signed number; blanks before it count for
// nothing, as an import may trim them.
bool pareceFormula(std::string_view t) {
    // Only spaces are skipped, since a tab or a carriage return is itself one of the marks looked
    // for. "  -5" counts as a formula; "A-1" does not, and neither does a text empty or all
    // spaces.
    const std::size_t i = t.find_first_not_of(' ');
    if (i == std::string_view::npos) return false;
    return std::string_view("=+-@\t\r").find(t[i]) != std::string_view::npos;
}

// Titles and group names only; the text of the data cells keeps its "&".
std::string semEComercial(std::string t) {
    std::erase(t, '&');
    return t;
}

// The reading side of an export: the view, open, and the columns it writes.
class Leitura {
  public:
    // Pairs a shown column with its place in the full list, so that hidden columns may lie between
    // shown ones without shifting the values read.
    struct Coluna {
        std::size_t indice;  // in the list's columns and in the row's values
        Conteudo conteudo;
    };

    Leitura(const fs::path& pasta, const std::vector<ColunaLista>& colunas,
            store::DefinicaoConsulta def)
        : nomeDoArquivo_(def.principal->descritor->nomeArquivo),
          consulta_(pasta, std::move(def), 1024) {
        // Each column's content is settled once here, not again for each cell.
        for (std::size_t c = 0; c < colunas.size(); ++c)
            if (colunas[c].largura > 0) visiveis_.push_back({c, conteudoDe(colunas[c])});
    }

    // Comes before percorre. On failure `erro` gets the engine's text and its code is returned
    // unchanged.
    int abre(std::string* erro) {
        const int rc = consulta_.abre();
        if (rc != 0) *erro = consulta_.status().texto;
        return rc;
    }

    const std::vector<Coluna>& visiveis() const { return visiveis_; }
    const std::string& nomeDoArquivo() const { return nomeDoArquivo_; }

    // Hands every row, in order, to `escreve` (row number, row; 0 or a code), until it fails, a
    // read fails or `cancelar` is set.
    template <class Escreve>
    int percorre(const Progresso& progresso, const std::atomic<bool>& cancelar, std::string* erro,
                 Escreve&& escreve) {
        const std::int64_t total = consulta_.total();
        for (std::int64_t i = 0; i < total; ++i) {
            // Checked before each read, so a cancel takes effect between rows, never in the middle
            // of one; `erro` is left as it was.
            if (cancelar) return store::erro::Interrompido;
            const store::LinhaConsulta* l = consulta_.linha(i);
            // A null row is a failed read, not the end of the list: the end is known from the
            // total taken before the loop.
            if (!l) {
                *erro = consulta_.status().texto;
                return consulta_.status().codigo;
            }
            // The callback has set `erro` itself by now; its code goes up untouched.
            if (const int rc = escreve(i, *l); rc != 0) return rc;
            // For 10000 rows this reports at 4096, 8192 and 10000. The second test makes sure of
            // the final call; a list without rows makes no call at all.
            if ((i + 1) % linhasEntreAvisos == 0 || i + 1 == total) progresso(i + 1, total);
        }
        return 0;
    }

  private:
    // Must stay declared before consulta_: members are initialised in declaration order, and the
    // name has to be read from `def` before `def` is moved into the query.
    std::string nomeDoArquivo_;
    store::Consulta consulta_;
    std::vector<Coluna> visiveis_;
};

// Rows already at hand, read the way Leitura reads a view.
class LinhasProntas {
  public:
    // Keeps a reference to `linhas`, so the caller's rows must outlive this object.
    LinhasProntas(const std::vector<ColunaLista>& colunas,
                  const std::vector<std::vector<store::Valor>>& linhas)
        : linhas_(linhas) {
        for (std::size_t c = 0; c < colunas.size(); ++c)
            if (colunas[c].largura > 0) visiveis_.push_back({c, conteudoDe(colunas[c])});
    }

    const std::vector<Leitura::Coluna>& visiveis() const { return visiveis_; }

    // Takes the same parameters as Leitura::percorre so that escreveCsv can be instantiated for
    // either, but ignores the first three: there is nothing to read, hence no read error, and no
    // progress or cancel.
    template <class Escreve>
    int percorre(const Progresso&, const std::atomic<bool>&, std::string*, Escreve&& escreve) {
        store::LinhaConsulta linha;
        for (std::size_t i = 0; i < linhas_.size(); ++i) {
            linha.valores = linhas_[i];
            if (const int rc = escreve(static_cast<std::int64_t>(i), linha); rc != 0) return rc;
        }
        return 0;
    }

  private:
    const std::vector<std::vector<store::Valor>>& linhas_;
    std::vector<Leitura::Coluna> visiveis_;
};

// Why a file of `pasta` could not be written, from the system's error number.
std::string causa(int numero, const fs::path& pasta) {
    // The callers clear errno before most of the calls they report on, so zero means that the
    // system gave no reason.
    if (numero == 0) return "falha de gravação";
    // An empty folder stands for a pipe or another stream, where a message about a folder would
    // make no sense.
    if (pasta.empty()) return std::generic_category().message(numero);
    if (numero == ENOENT) return "a pasta " + pasta.string() + " não existe";
    return store::causaDoSistema(numero, pasta);
}

// A bare "lista.csv" has no parent and gives ".", never an empty path, which causa would take for
// a pipe.
fs::path pastaDe(const fs::path& destino) {
    return destino.has_parent_path() ? destino.parent_path() : fs::path(".");
}

// Writes `destino` through a temporary file beside it, handed to `escreve` (0 or a code), and
// renamed over it when that succeeds.
template <class Escreve>
int escrevePorTemporario(const fs::path& destino, std::string* erro, Escreve&& escreve) {
    // Lives until this function returns, so it spans both the writing and the rename.
    ArquivoTemporario temporario(destino);
    if (!temporario.criado()) {
        *erro = "Não foi possível criar o arquivo " + destino.string() + ": " +
                causa(errno, pastaDe(destino));
        return store::erro::ErroDeEntradaSaida;
    }
    // Leaves before the rename: whatever `destino` held stays as it was. `escreve` has already
    // filled in `erro` where there is a message to give.
    if (const int rc = escreve(temporario.caminho()); rc != 0) return rc;
    // Drops an error number left over from the writing, so that causa speaks of the rename alone.
    errno = 0;
    if (!temporario.tornaDefinitivo(destino)) {
        *erro = "Não foi possível gravar o arquivo " + destino.string() + ": " +
                causa(errno, pastaDe(destino));
        return store::erro::ErroDeEntradaSaida;
    }
    return 0;
}

// --- CSV

// A byte at a time: find_first_of would search the four characters for every byte of the text.
bool precisaDeAspas(std::string_view t) {
    // A comma needs no quotes, because ";" separates the fields: 12,5 goes out plain.
    for (char c : t)
        if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
    return false;
}

// Each turn copies the text up to and including the next quote, adds a second one and drops that
// part from `t`: a"b becomes "a""b".
void acrescentaEntreAspas(std::string& s, std::string_view t) {
    s += '"';
    for (std::size_t aspa; (aspa = t.find('"')) != std::string_view::npos;) {
        s.append(t.substr(0, aspa + 1)) += '"';
        t.remove_prefix(aspa + 1);
    }
    s.append(t) += '"';
}

void acrescentaCitado(std::string& s, std::string_view t) {
    if (precisaDeAspas(t))
        acrescentaEntreAspas(s, t);
    else
        s += t;
}

// ="text": a formula whose value is the text, which a spreadsheet neither reads as a number nor
// evaluates. Its string literal doubles the quotes the way CSV does.
void acrescentaTextoFixo(std::string& s, std::string_view t) {
    // 00000101 becomes ="00000101". Quotes in the text are doubled here once, for the formula's
    // string literal.
    std::string formula = "=";
    acrescentaEntreAspas(formula, t);
    // Tests the text and not the formula, whose own quotes would otherwise force quoting on every
    // such field. When quoting is needed, quotes are doubled a second time: -a"b gives the formula
    // ="-a""b" and then the field "=""-a""""b""".
    if (precisaDeAspas(t))
        acrescentaEntreAspas(s, formula);
    else
        s += formula;
}

// Numbers plain: "-" before the digits, "," before the decimals.
void acrescentaNumero(std::string& s, reports::Numero n) {
    const bool negativo = n.unidades < 0;
    // Through the unsigned value: the most negative number has no positive counterpart.
    const std::uint64_t u = negativo ? 0 - static_cast<std::uint64_t>(n.unidades)
                                     : static_cast<std::uint64_t>(n.unidades);
    // An unsigned 64-bit value has at most 20 digits, so to_chars cannot run out of room and its
    // error code needs no check.
    char digitos[24];
    const std::size_t tamanho =
        static_cast<std::size_t>(std::to_chars(digitos, digitos + sizeof digitos, u).ptr - digitos);
    const std::size_t escala = static_cast<std::size_t>(n.escala);
    if (negativo) s += '-';
    // All the digits are decimals, so a zero is put before the comma and the gap filled: 5 at
    // scale 3 gives 0,005, and 25 at scale 2 gives 0,25. Zero at scale 0 has one digit, skips this
    // branch and comes out as 0.
    if (tamanho <= escala) {
        s += "0,";
        s.append(escala - tamanho, '0');
        s.append(digitos, tamanho);
        return;
    }
    // The last `escala` digits go after the comma: 12345 at scale 2 gives 123,45.
    s.append(digitos, tamanho - escala);
    if (escala == 0) return;
    s += ',';
    s.append(digitos + tamanho - escala, escala);
}

void acrescentaCampo(std::string& s, const ColunaLista& c, Conteudo conteudo,
                     const store::Valor& v) {
    if (conteudo == Conteudo::Numero) {
        // A value that is not a number adds nothing. The caller writes the separators, so the
        // field is there but empty and the columns stay aligned.
        if (auto n = numeroDe(c, v)) acrescentaNumero(s, *n);
        return;
    }
    // Everything but numbers takes the list's own text; dates skip the formula test and are only
    // quoted when they need it.
    const std::string texto = reports::textoDaCelula(c, v);
    if (conteudo == Conteudo::Identificador)
        csv::acrescentaIdentificador(s, texto);
    else if (conteudo == Conteudo::Texto)
        csv::acrescentaTexto(s, texto);
    else
        acrescentaCitado(s, texto);
}

// `oQue` names the output in a message ("o arquivo X"); `pasta` is its folder, empty for a pipe.
// `Linhas` is Leitura or LinhasProntas.
template <class Linhas>
int escreveCsv(Linhas& leitura, const std::vector<ColunaLista>& colunas, std::ostream& saida,
               const std::string& oQue, const fs::path& pasta, const Progresso& progresso,
               const std::atomic<bool>& cancelar, std::string* erro) {
    // The byte-order mark and the header share the first block with the rows, so a list without
    // rows still produces both, through the final call of grava.
    std::string bloco = csv::marcaDeOrdem;
    const char* separador = "";
    for (const Leitura::Coluna& v : leitura.visiveis()) {
        const ColunaLista& c = colunas[v.indice];
        bloco += separador;
        acrescentaCitado(
            bloco, semEComercial(c.grupo.empty() ? c.cabecalho : c.grupo + " - " + c.cabecalho));
        separador = ";";
    }
    bloco += "\r\n";
    // Empties the block whether or not the write succeeded; after a failure the nonzero code ends
    // the loop, so those bytes are not tried again.
    auto grava = [&] {
        errno = 0;
        saida.write(bloco.data(), static_cast<std::streamsize>(bloco.size()));
        bloco.clear();
        if (saida) return 0;
        *erro = "Não foi possível gravar " + oQue + ": " + causa(errno, pasta);
        return store::erro::ErroDeEntradaSaida;
    };
    // The size is tested only after a whole row, so a block runs past its mark by up to one row;
    // the extra 4096 bytes usually spare a reallocation.
    bloco.reserve(tamanhoDoBloco + 4096);
    int rc = leitura.percorre(
        progresso, cancelar, erro, [&](std::int64_t, const store::LinhaConsulta& linha) {
            bool primeira = true;
            for (const Leitura::Coluna& v : leitura.visiveis()) {
                if (!primeira) bloco += ';';
                primeira = false;
                acrescentaCampo(bloco, colunas[v.indice], v.conteudo, linha.valores[v.indice]);
            }
            bloco += "\r\n";
            // Blocks end at a line end, never inside a row.
            return bloco.size() >= tamanhoDoBloco ? grava() : 0;
        });
    // Writes the last, part-filled block, which for a short list is the only one. It is skipped
    // after a failure or a cancel.
    if (rc == 0) rc = grava();
    // The stream may still hold bytes in its buffer, and a failure to pass them on shows only
    // here.
    if (rc == 0 && !saida.flush()) {
        *erro = "Não foi possível gravar " + oQue + ": " + causa(errno, pasta);
        rc = store::erro::ErroDeEntradaSaida;
    }
    return rc;
}

template <class Linhas>
int exportaCsvParaArquivo(Linhas& leitura, const std::vector<ColunaLista>& colunas,
                          const fs::path& destino, const Progresso& progresso,
                          const std::atomic<bool>& cancelar, std::string* erro) {
    return escrevePorTemporario(destino, erro, [&](const fs::path& temporario) {
        // Messages name the destination the user chose, not the temporary that is really being
        // written.
        const std::string oQue = "o arquivo " + destino.string();
        // Binary, so that no platform translates the line ends and turns CR LF into CR CR LF.
        std::ofstream arquivo(temporario, std::ios::binary | std::ios::trunc);
        if (!arquivo) {
            *erro = "Não foi possível criar " + oQue + ": " + causa(errno, pastaDe(destino));
            return store::erro::ErroDeEntradaSaida;
        }
        const int rc = escreveCsv(leitura, colunas, arquivo, oQue, pastaDe(destino), progresso,
                                  cancelar, erro);
        if (rc != 0) return rc;
        errno = 0;
        // Closed by hand because the destructor would swallow a failure of the last write, and the
        // rename would then put a cut file in place.
        arquivo.close();
        if (arquivo) return 0;
        *erro = "Não foi possível gravar " + oQue + ": " + causa(errno, pastaDe(destino));
        return store::erro::ErroDeEntradaSaida;
    });
}

// --- XLSX

std::string textoDoErroXlsx(lxw_error e) {
    // Used when errno is zero, so that the library's code is all there is to explain the failure.
    switch (e) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return "memória insuficiente";
        case LXW_ERROR_CREATING_XLSX_FILE:
            return "o arquivo não pôde ser criado";
        case LXW_ERROR_CREATING_TMPFILE:
        case LXW_ERROR_READING_TMPFILE:
            return "falha num arquivo temporário da planilha";
        case LXW_ERROR_ZIP_FILE_OPERATION:
        case LXW_ERROR_ZIP_FILE_ADD:
        case LXW_ERROR_ZIP_CLOSE:
            return "falha ao compactar a planilha";
        default:
            return "erro " + std::to_string(static_cast<int>(e)) + " da biblioteca de planilhas";
    }
}

// The number format of a column's cells; empty for General.
std::string formatoXlsx(const ColunaLista& c, Conteudo conteudo) {
    // Comes before the switch, since an identifier may well have a numeric format of its own.
    if (conteudo == Conteudo::Identificador) return "@";
    switch (c.formato.formato) {
        case Formato::Linha:
            return "0";
        case Formato::Decimal:
            // Three decimals give "#,##0.000". Without decimals the point must go too, or it would
            // show after the number. In these patterns "," and "." are fixed marks; the
            // spreadsheet shows those of the user's locale.
            if (c.formato.casas > 0)
                return "#,##0." + std::string(static_cast<std::size_t>(c.formato.casas), '0');
            return "#,##0";
        case Formato::Inteiro:
        case Formato::InteiroPontos:
            return "#,##0";
        case Formato::Toneladas:
            return "#,##0.000";
        case Formato::DataCurta:
            return "dd/mm/yy";
        case Formato::DataLonga:
            return "d/m/yyyy";
        case Formato::DataLongaZeros:
            return "dd/mm/yyyy";
        default:
            return {};
    }
}

// The widest a column shows: its title or its format's width, in characters, and a margin.
double larguraXlsx(const ColunaLista& c) {
    std::size_t caracteres = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are passed
    // over, so "Mês" counts 3 though it takes 4 bytes. With a format width of 10 the column
    // becomes 12 wide.
    for (unsigned char b : semEComercial(c.cabecalho))
        caracteres += (b & 0xC0) != 0x80;
    return static_cast<double>(
               std::max(caracteres, static_cast<std::size_t>(std::max(c.formato.largura, 0)))) +
           2;
}

double valorDe(reports::Numero n) {
    // Both exact for any figure of the files, so the quotient is the double nearest the decimal.
    return static_cast<double>(n.unidades) / static_cast<double>(store::potenciaDeDez(n.escala));
}

// A workbook under way, written row by row to temporary files; freed unwritten unless closed.
class Livro {
  public:
    Livro(const fs::path& arquivo, const fs::path& pastaTemporaria)
        : pastaTemporaria_(pastaTemporaria.string()) {
        lxw_workbook_options opcoes{};
        // In this mode the library keeps only the current row in memory, so rows must be written
        // from top to bottom: a cell of an earlier row can no longer be added.
        opcoes.constant_memory = LXW_TRUE;
        opcoes.tmpdir = pastaTemporaria_.data();
        livro_ = workbook_new_opt(arquivo.c_str(), &opcoes);
    }
    ~Livro() {
        // Reached with a live pointer only when fecha was not called, as after a failed row or a
        // cancel.
        if (livro_) lxw_workbook_free(livro_);
    }
    Livro(const Livro&) = delete;
    Livro& operator=(const Livro&) = delete;

    lxw_workbook* livro() const { return livro_; }
    lxw_error fecha() {
        // workbook_close frees the workbook even when it fails, so the pointer is dropped in both
        // cases; otherwise the destructor would free it twice.
        const lxw_error e = workbook_close(livro_);
        livro_ = nullptr;
        return e;
    }

    // The format of `numero` (bold when `negrito`, centred when `centro`), made once; nullptr
    // when it could not be made.
    lxw_format* formato(const std::string& numero, bool negrito = false, bool centro = false) {
        // The key joins pattern and style: "0" plain gives "0|", and a bold centred General gives
        // "|nc".
        const std::string chave = numero + (negrito ? "|n" : "|") + (centro ? "c" : "");
        auto [it, novo] = formatos_.try_emplace(chave, nullptr);
        // A failed format stays in the map as nullptr, so later requests for it get nullptr too,
        // without another try.
        if (novo && (it->second = workbook_add_format(livro_))) {
            if (!numero.empty()) format_set_num_format(it->second, numero.c_str());
            if (negrito) format_set_bold(it->second);
            if (centro) format_set_align(it->second, LXW_ALIGN_CENTER);
        }
        return it->second;
    }

  private:
    std::string pastaTemporaria_;
    lxw_workbook* livro_ = nullptr;
    std::map<std::string, lxw_format*> formatos_;
};

// Lays out the rows on sheets. Rows come in order from 0; iniciaPlanilha is called before
// escreveLinha for each row that opens a sheet, and both derive their position from the row number
// alone.
class EscritaXlsx {
  public:
    EscritaXlsx(Livro& livro, const Leitura& leitura, const std::vector<ColunaLista>& colunas,
                std::int64_t linhasPorPlanilha)
        : livro_(livro),
          leitura_(leitura),
          colunas_(colunas),
          titulos_(livro.formato({}, true)),
          grupos_(livro.formato({}, true, true)) {
        formatosProntos_ = titulos_ && grupos_;
        for (const Leitura::Coluna& v : leitura.visiveis()) {
            const std::string f = formatoXlsx(colunas[v.indice], v.conteudo);
            formatos_.push_back(f.empty() ? nullptr : livro.formato(f));
            // A nullptr is a failure only when a format was asked for; for General it is the
            // normal value.
            formatosProntos_ = formatosProntos_ && (f.empty() || formatos_.back());
            comGrupos_ = comGrupos_ || !colunas[v.indice].grupo.empty();
        }
        linhasDeCabecalho_ = comGrupos_ ? 2 : 1;
        // With the full 1048576 rows a sheet takes 1048575 data rows, or 1048574 under a group
        // row. The minimum of 3 rows that exportaXlsx requires keeps this at 1 or more, as
        // iniciaPlanilha and escreveLinha divide by it.
        dadosPorPlanilha_ = linhasPorPlanilha - linhasDeCabecalho_;
    }

    // False when the workbook could not make every format (no memory).
    bool formatosProntos() const { return formatosProntos_; }

    // A sheet for the rows from `primeira` on, when it is the first of a sheet.
    lxw_error iniciaPlanilha(std::int64_t primeira) {
        // With 1048574 data rows per sheet, row 1048574 opens sheet 2 and the rows before it, from
        // 1 on, return here at once.
        if (primeira % dadosPorPlanilha_ != 0) return LXW_NO_ERROR;
        const std::int64_t numero = primeira / dadosPorPlanilha_ + 1;
        std::string nome = leitura_.nomeDoArquivo();
        if (numero > 1) nome += " (" + std::to_string(numero) + ")";
        planilha_ = workbook_add_worksheet(livro_.livro(), nome.c_str());
        // The library reports this failure by a null pointer alone, so a code is chosen here for
        // the caller.
        if (!planilha_) return LXW_ERROR_CREATING_TMPFILE;
        const auto& visiveis = leitura_.visiveis();
        for (lxw_col_t k = 0; k < visiveis.size(); ++k) {
            const lxw_error e = worksheet_set_column(
                planilha_, k, k, larguraXlsx(colunas_[visiveis[k].indice]), nullptr);
            if (e != LXW_NO_ERROR) return e;
        }
        // The group row is row 0 and must go out before the titles in row 1, because rows cannot
        // be revisited in constant-memory mode.
        if (comGrupos_)
            if (const lxw_error e = escreveGrupos(); e != LXW_NO_ERROR) return e;
        for (lxw_col_t k = 0; k < visiveis.size(); ++k) {
            const std::string titulo = semEComercial(colunas_[visiveis[k].indice].cabecalho);
            const lxw_error e =
                worksheet_write_string(planilha_, static_cast<lxw_row_t>(linhasDeCabecalho_ - 1), k,
                                       titulo.c_str(), titulos_);
            if (e != LXW_NO_ERROR) return e;
        }
        worksheet_freeze_panes(planilha_, static_cast<lxw_row_t>(linhasDeCabecalho_), 0);
        return LXW_NO_ERROR;
    }

    lxw_error escreveLinha(std::int64_t i, const store::LinhaConsulta& linha) {
        // The remainder restarts at each sheet: the first data row of any sheet lands just below
        // its header.
        const auto r = static_cast<lxw_row_t>(linhasDeCabecalho_ + i % dadosPorPlanilha_);
        const auto& visiveis = leitura_.visiveis();
        for (lxw_col_t k = 0; k < visiveis.size(); ++k) {
            const lxw_error e = escreveCelula(r, k, visiveis[k], linha.valores[visiveis[k].indice]);
            if (e != LXW_NO_ERROR) return e;
        }
        return LXW_NO_ERROR;
    }

  private:
    // Each run of neighbouring columns of one group under its title, merged across them.
    lxw_error escreveGrupos() {
        const auto& visiveis = leitura_.visiveis();
        // Neighbours are taken among the shown columns, so a hidden column does not split a run.
        // Groups A, A, B, A give three titles, the first over two columns.
        for (std::size_t k = 0; k < visiveis.size();) {
            const std::string& grupo = colunas_[visiveis[k].indice].grupo;
            std::size_t fim = k;
            while (fim + 1 < visiveis.size() && colunas_[visiveis[fim + 1].indice].grupo == grupo)
                ++fim;
            const std::string titulo = semEComercial(grupo);
            const auto primeira = static_cast<lxw_col_t>(k);
            const auto ultima = static_cast<lxw_col_t>(fim);
            // Columns without a group leave row 0 blank above their title.
            if (!grupo.empty()) {
                // worksheet_merge_range refuses a range of a single cell, so a run of one column
                // is written as a plain string.
                const lxw_error e = fim > k ? worksheet_merge_range(planilha_, 0, primeira, 0,
                                                                    ultima, titulo.c_str(), grupos_)
                                            : worksheet_write_string(planilha_, 0, primeira,
                                                                     titulo.c_str(), grupos_);
                if (e != LXW_NO_ERROR) return e;
            }
            k = fim + 1;
        }
        return LXW_NO_ERROR;
    }

    lxw_error escreveCelula(lxw_row_t r, lxw_col_t k, const Leitura::Coluna& v,
                            const store::Valor& valor) {
        const ColunaLista& c = colunas_[v.indice];
        if (v.conteudo == Conteudo::Numero) {
            const auto n = numeroDe(c, valor);
            return n ? worksheet_write_number(planilha_, r, k, valorDe(*n), formatos_[k])
                     : LXW_NO_ERROR;
        }
        lxw_format* formato = formatos_[k];
        if (v.conteudo == Conteudo::Data) {
            const auto* dia = std::get_if<std::int64_t>(&valor);
            // Day 0 stands for no date and leaves the cell blank, as does a value that is not an
            // integer.
            if (!dia || *dia == 0) return LXW_NO_ERROR;
            const store::DiaMesAno d =
                store::diaMesAno(store::Data{static_cast<std::int32_t>(*dia)});
            // A spreadsheet counts days from 1 March 1900 on: an earlier date stays as a text.
            if (d.ano > 1900 || (d.ano == 1900 && d.mes >= 3)) {
                lxw_datetime data{d.ano, d.mes, d.dia, 0, 0, 0};
                return worksheet_write_datetime(planilha_, r, k, &data, formato);
            }
            // From here on the early date is a text, so 28/02/1900 is written as the list shows
            // it, without the date format, while 01/03/1900 was written above as a real date.
            formato = nullptr;
        }
        const std::string texto = reports::textoDaCelula(c, valor);
        if (texto.empty()) return LXW_NO_ERROR;
        return worksheet_write_string(planilha_, r, k, texto.c_str(), formato);
    }

    Livro& livro_;
    const Leitura& leitura_;
    const std::vector<ColunaLista>& colunas_;
    lxw_format* titulos_;
    lxw_format* grupos_;
    // Runs parallel to visiveis(): position k here is sheet column k, not the index in the full
    // list.
    std::vector<lxw_format*> formatos_;  // of each shown column
    bool formatosProntos_ = false;
    bool comGrupos_ = false;
    std::int64_t linhasDeCabecalho_ = 1;
    std::int64_t dadosPorPlanilha_ = 0;
    lxw_worksheet* planilha_ = nullptr;
};

int exportaXlsxParaArquivo(Leitura& leitura, const std::vector<ColunaLista>& colunas,
                           const fs::path& destino, const Progresso& progresso,
                           const std::atomic<bool>& cancelar, std::string* erro,
                           std::int64_t linhasPorPlanilha) {
    return escrevePorTemporario(destino, erro, [&](const fs::path& temporario) {
        auto falha = [&](lxw_error e) {
            // Saved first, because building the message may itself change errno.
            const int numero = errno;
            *erro = "Não foi possível gravar a planilha " + destino.string() + ": " +
                    (numero != 0 ? causa(numero, pastaDe(destino)) : textoDoErroXlsx(e));
            return store::erro::ErroDeEntradaSaida;
        };
        // Its temporary files beside the destination, on the disk that will hold it.
        Livro livro(temporario, pastaDe(destino));
        errno = 0;
        if (!livro.livro()) return falha(LXW_ERROR_MEMORY_MALLOC_FAILED);
        EscritaXlsx escrita(livro, leitura, colunas, linhasPorPlanilha);
        if (!escrita.formatosProntos()) return falha(LXW_ERROR_MEMORY_MALLOC_FAILED);
        // The first sheet is made outside the loop, so that a list without rows still gives a
        // workbook with its header.
        if (const lxw_error e = escrita.iniciaPlanilha(0); e != LXW_NO_ERROR) return falha(e);
        const int rc = leitura.percorre(
            progresso, cancelar, erro, [&](std::int64_t i, const store::LinhaConsulta& linha) {
                errno = 0;
                // Row 0 already has its sheet; calling again for it would add a second one of the
                // same name.
                lxw_error e = i > 0 ? escrita.iniciaPlanilha(i) : LXW_NO_ERROR;
                if (e == LXW_NO_ERROR) e = escrita.escreveLinha(i, linha);
                return e == LXW_NO_ERROR ? 0 : falha(e);
            });
        // Returns without fecha: the destructor frees the workbook and the file is never
        // assembled.
        if (rc != 0) return rc;
        errno = 0;
        // The library puts the .xlsx together only now, from its temporary files, so a full disk
        // may show up as late as this.
        const lxw_error e = livro.fecha();
        return e == LXW_NO_ERROR ? 0 : falha(e);
    });
}

}  // namespace

namespace csv {

void acrescentaTexto(std::string& linha, std::string_view texto) {
    // "-12 kg" becomes ="-12 kg", while "12 kg" goes out plain.
    if (pareceFormula(texto))
        acrescentaTextoFixo(linha, texto);
    else
        acrescentaCitado(linha, texto);
}

void acrescentaIdentificador(std::string& linha, std::string_view texto) {
    // Without this an empty identifier would become ="", a formula in a cell meant to be blank.
    if (texto.empty()) return;
    acrescentaTextoFixo(linha, texto);
}

void acrescentaNumero(std::string& linha, reports::Numero n) {
    // The run:: prefix is needed: inside csv the bare name would find this very function and
    // recurse without end.
    run::acrescentaNumero(linha, n);
}

}  // namespace csv

// Takes the same path as the cells of a whole export, so a single field cannot differ from its
// counterpart in the file.
std::string campoCsv(const ColunaLista& coluna, const store::Valor& valor) {
    std::string campo;
    acrescentaCampo(campo, coluna, conteudoDe(coluna), valor);
    return campo;
}

int exportaCsv(const fs::path& pasta, const std::vector<ColunaLista>& colunas,
               store::DefinicaoConsulta def, std::ostream& saida, const Progresso& progresso,
               const std::atomic<bool>& cancelar, std::string* erro) {
    Leitura leitura(pasta, colunas, std::move(def));
    // Opened before the first byte is written, so a failed open leaves `saida` untouched, without
    // even the byte-order mark.
    if (const int rc = leitura.abre(erro); rc != 0) return rc;
    // The empty folder tells causa that this is a stream, so it gives the system's plain message.
    return escreveCsv(leitura, colunas, saida, "a saída", {}, progresso, cancelar, erro);
}

int exportaLista(const fs::path& pasta, const std::vector<ColunaLista>& colunas,
                 store::DefinicaoConsulta def, FormatoExportacao formato, const fs::path& destino,
                 const Progresso& progresso, const std::atomic<bool>& cancelar, std::string* erro) {
    // The XLSX branch opens its own Leitura, so `def` is moved in just one of the two branches.
    if (formato == FormatoExportacao::Xlsx)
        return detalhe::exportaXlsx(pasta, colunas, std::move(def), destino, progresso, cancelar,
                                    erro, detalhe::linhasPorPlanilha);
    Leitura leitura(pasta, colunas, std::move(def));
    // A query that cannot be opened ends the export before a temporary file is created.
    if (const int rc = leitura.abre(erro); rc != 0) return rc;
    return exportaCsvParaArquivo(leitura, colunas, destino, progresso, cancelar, erro);
}

int exportaCsv(const std::vector<ColunaLista>& colunas,
               const std::vector<std::vector<store::Valor>>& linhas, const fs::path& destino,
               std::string* erro) {
    LinhasProntas prontas(colunas, linhas);
    // Never set; it is here because the shared function takes the flag by reference.
    const std::atomic<bool> nuncaCancela{false};
    return exportaCsvParaArquivo(
        prontas, colunas, destino, [](std::int64_t, std::int64_t) {}, nuncaCancela, erro);
}

namespace detalhe {

int exportaXlsx(const fs::path& pasta, const std::vector<ColunaLista>& colunas,
                store::DefinicaoConsulta def, const fs::path& destino, const Progresso& progresso,
                const std::atomic<bool>& cancelar, std::string* erro, std::int64_t linhas) {
    // Declared here, so the query outlives the workbook and the EscritaXlsx that refers to it.
    Leitura leitura(pasta, colunas, std::move(def));
    if (const int rc = leitura.abre(erro); rc != 0) return rc;
    return exportaXlsxParaArquivo(leitura, colunas, destino, progresso, cancelar, erro, linhas);
}

}  // namespace detalhe

}  // namespace run
