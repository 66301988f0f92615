/*
 * Takes one line of an export text apart into the fields of its layout, showing for each the raw
 * text, the value the import's conversion makes of it and whether that text is acceptable.
 * InspetorDeLinhas first indexes where each line starts, keeps that index while the file's size
 * and time stay the same, and then reads just the bytes of the line asked for. Helpers around it
 * find the newest text of a layout, the line cited in an import's message box, and the line of a
 * code's type "2" record in EXPC.
 */
#include "import/InspecaoLinha.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <system_error>
#include <utility>

#include "import/Conversoes.h"
#include "import/Layouts.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Registros.h"
#include "store/Tipos.h"

namespace import {

namespace {

constexpr char marcaFimDos = '\x1A';

// Decimal15_3 is apart from Real because its limits are checked on a scaled integer, not on a
// floating value.
enum class Conversao { Texto, Inteiro, Real, Decimal15_3, Data };

struct CampoConvertido {
    const CampoLayout* campo;
    Conversao conversao;
};

// The conversion each import applies to each field (ImportaArquivo*.cpp).
Conversao conversaoDe(LayoutArquivo layout, std::string_view nome) {
    auto em = [nome](std::initializer_list<std::string_view> nomes) {
        for (std::string_view n : nomes)
            if (n == nome) return true;
        return false;
    };
    // Fields not named here fall to a default that differs by layout: Texto for A and B, Real for
    // C. A new text or integer field in C must therefore be listed, or it would be shown as a real
    // number.
    switch (layout) {
        case LayoutArquivo::A:
            if (em({"CODFUN", "NCERT", "PESOLIQ", "TEMP"})) return Conversao::Inteiro;
            if (em({"BRIX", "LSAC", "PBU"})) return Conversao::Real;
            if (nome == "DATAP1") return Conversao::Data;
            return Conversao::Texto;
        case LayoutArquivo::B:
            return nome == "CODFUN" ? Conversao::Inteiro : Conversao::Texto;
        case LayoutArquivo::C:
            if (em({"CODFUN", "CARFOR", "CARANA"})) return Conversao::Inteiro;
            if (em({"TONFOR", "TONANA"})) return Conversao::Decimal15_3;
            if (nome == "DATA") return Conversao::Data;
            if (nome == "TIPO") return Conversao::Texto;
            return Conversao::Real;
        case LayoutArquivo::D:
            return Conversao::Texto;
    }
    return Conversao::Texto;
}

// Mirrors numeroReal's two readings, so that what it takes is what is accepted.
bool aceitaReal(std::string_view texto) {
    // The places are the characters after the point: "12.345" has its point at index 2 of 6
    // characters, so 6 - 2 - 1 = 3. With more than 22 places the first reading is skipped and only
    // the one at scale 0 can accept the text.
    const auto ponto = texto.find('.');
    const int casas =
        ponto == std::string_view::npos ? 0 : static_cast<int>(texto.size() - ponto - 1);
    std::int64_t u = 0;
    return (casas <= 22 && store::lerDecimal(texto, casas, &u, false)) ||
           store::lerDecimal(texto, 0, &u, false);
}

// Fills `valor` and `aceito` from the field's Latin-1 text. `c->texto` must be set before the
// call, since the Texto case copies it. `valor` comes from the same conversion functions the
// imports use, even for text that is refused, so it shows what a record would hold; `aceito` is
// judged separately, and a blank field is accepted in every conversion.
void converte(Conversao conversao, std::string_view latin1, CampoInspecionado* c) {
    const std::string_view semBrancos = store::semBrancos(latin1);
    const bool branco = semBrancos.empty();
    std::int64_t u = 0;
    switch (conversao) {
        case Conversao::Texto:
            c->valor = c->texto;
            c->aceito = true;
            return;
        case Conversao::Inteiro:
            c->valor = std::to_string(numeroInteiro(latin1));
            // Read into 64 bits first, so that a number outside the range of store::Long is
            // refused here instead of passing as whatever the narrower value would be.
            c->aceito = branco || (store::lerDecimal(semBrancos, 0, &u, false) &&
                                   u >= std::numeric_limits<store::Long>::min() &&
                                   u <= std::numeric_limits<store::Long>::max());
            return;
        case Conversao::Real: {
            char texto[64];
            // to_chars writes the shortest text that reads back as the same value and adds no
            // terminating null, so the end has to come from r.ptr.
            const auto r = std::to_chars(texto, texto + sizeof texto, numeroReal(latin1));
            c->valor.assign(texto, r.ptr);
            c->aceito = branco || aceitaReal(semBrancos);
            return;
        }
        case Conversao::Decimal15_3:
            c->valor = numeroDecimal<store::Decimal<15, 3>>(latin1).texto();
            // The text is read in thousandths, so "12.5" gives 12500. Fifteen digits in all, three
            // of them decimals, put the limit below 10^15 thousandths: 999999999999.999 still
            // passes and 1000000000000 does not.
            c->aceito = branco || (store::lerDecimal(semBrancos, 3, &u, true) &&
                                   u > -1'000'000'000'000'000 && u < 1'000'000'000'000'000);
            return;
        case Conversao::Data: {
            const store::Data d = dataDDMMAAAA(latin1);
            // An empty date stands both for a blank field and for text that is no date; `aceito`
            // below tells them apart, as only the second is refused.
            if (d.vazia()) {
                c->valor.clear();
            } else {
                const store::DiaMesAno dma = store::diaMesAno(d);
                char texto[16];
                std::snprintf(texto, sizeof texto, "%02d/%02d/%04d", dma.dia, dma.mes, dma.ano);
                c->valor = texto;
            }
            c->aceito = branco || !d.vazia();
            return;
        }
    }
}

// Folds the system's errors into two storage codes: a missing file or a path through something
// that is no directory counts as not found, and the rest as access denied.
int codigoDoErrno(int e) {
    return e == ENOENT || e == ENOTDIR ? store::erro::ArquivoNaoEncontrado
                                       : store::erro::AcessoNegado;
}

// Owns a file descriptor and closes it at the end of its scope, so the early returns of the
// reading code need no close of their own. A negative one, from a failed open, is held but not
// closed; copying is barred because two owners would close the same number twice.
class Descritor {
  public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::optional<LayoutArquivo> layoutDaLetra(char letra) {
    switch (letra) {
        case 'A':
        case 'a':
            return LayoutArquivo::A;
        case 'B':
        case 'b':
            return LayoutArquivo::B;
        case 'C':
        case 'c':
            return LayoutArquivo::C;
        case 'D':
        case 'd':
            return LayoutArquivo::D;
        default:
            return std::nullopt;
    }
}

char letraDoLayout(LayoutArquivo layout) {
    switch (layout) {
        case LayoutArquivo::A:
            return 'A';
        case LayoutArquivo::B:
            return 'B';
        case LayoutArquivo::C:
            return 'C';
        case LayoutArquivo::D:
            return 'D';
    }
    // Reached only by a value outside the enumeration.
    return 'A';
}

const char* textoDoFim(FimDeLinha fim) {
    switch (fim) {
        case FimDeLinha::CrLf:
            return "CR LF";
        case FimDeLinha::Lf:
            return "LF";
        case FimDeLinha::Nenhum:
            return "nenhum";
    }
    return "nenhum";
}

const char* textoDaCodificacao(CodificacaoDaLinha codificacao) {
    return codificacao == CodificacaoDaLinha::Utf8 ? "UTF-8" : "Latin-1";
}

// Goes through the folder once and keeps the latest modified regular file whose name ends in the
// layout's letter and ".TXT", in either case: for B, "dadosb.txt" matches as well as "B.TXT". A
// folder that cannot be opened gives an empty walk and so no result.
std::optional<std::filesystem::path> arquivoDoLayout(const std::filesystem::path& pasta,
                                                     LayoutArquivo layout) {
    const std::string fim = std::string(1, letraDoLayout(layout)) + ".TXT";
    std::optional<std::filesystem::path> melhor;
    std::filesystem::file_time_type quando{};
    std::error_code ec;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, ec)) {
        if (!entrada.is_regular_file(ec)) continue;
        std::string nome = entrada.path().filename().string();
        if (nome.size() < fim.size()) continue;
        // The character goes through unsigned char because toupper is undefined for negative
        // values, which accented bytes can be.
        std::transform(nome.begin(), nome.end(), nome.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (nome.compare(nome.size() - fim.size(), fim.size(), fim) != 0) continue;
        // A file whose time cannot be read, for instance one removed during the walk, is passed
        // over.
        const auto t = entrada.last_write_time(ec);
        if (ec) continue;
        // Equal times are settled by the greater file name, so the choice does not depend on the
        // order in which the folder lists its entries.
        if (!melhor || t > quando ||
            (t == quando && entrada.path().filename() > melhor->filename())) {
            melhor = entrada.path();
            quando = t;
        }
    }
    return melhor;
}

std::optional<std::size_t> linhaDaQuinzenaEmC(const std::filesystem::path& pasta,
                                              std::int64_t codfun) {
    store::ArquivoDados<store::EXPC> c(pasta);
    if (c.abre(store::modo::SoLeitura) != store::erro::Nenhum) return std::nullopt;
    // No key leads to the fortnight record without its date; C is small enough to read through.
    if (c.posiciona() != store::erro::Nenhum) return std::nullopt;
    // The loop ends at the end of the records and at a read failure alike, and both give no line.
    // Requiring LINHA above 0 keeps the cast from turning a negative number into a huge one.
    while (c.proximo() == store::erro::Nenhum)
        if (c.reg.CODFUN == codfun && c.reg.TIPO == "2" && c.reg.LINHA > 0)
            return static_cast<std::size_t>(c.reg.LINHA);
    return std::nullopt;
}

// Reads the file and line number back out of a message box text, which must begin with one of the
// prefixes the imports put in their tags.
std::optional<LinhaCitada> linhaDaCaixa(std::string_view texto) {
    const std::pair<std::string_view, LayoutArquivo> inicios[] = {
        {caixaDaLinhaA, LayoutArquivo::A},
        {caixaDaLinhaB, LayoutArquivo::B},
        {caixaDaLinhaC, LayoutArquivo::C}};
    for (const auto& [inicio, layout] : inicios) {
        if (!texto.starts_with(inicio)) continue;
        std::size_t numero = 0;
        bool algarismo = false;
        // Blanks are skipped only before the first digit and points anywhere; another character
        // ends the number. After the prefix, " 1.234 |CODIGO" gives 1234, as the blank behind the
        // 4 stops the loop.
        for (const char c : texto.substr(inicio.size())) {
            if (c >= '0' && c <= '9') {
                // Checked before multiplying: up to this bound, ten times the number plus a digit
                // of 9 still fits.
                if (numero > (std::numeric_limits<std::size_t>::max() - 9) / 10)
                    return std::nullopt;
                numero = numero * 10 + static_cast<std::size_t>(c - '0');
                algarismo = true;
            } else if (c != '.' && !(c == ' ' && !algarismo)) {
                break;
            }
        }
        // Lines count from 1, so "00000" cites none, just like a prefix with no digits after it.
        if (!algarismo || numero == 0) return std::nullopt;
        return LinhaCitada{layout, numero};
    }
    return std::nullopt;
}

std::span<const CampoLayout> camposDoLayout(LayoutArquivo layout) {
    switch (layout) {
        case LayoutArquivo::A:
            return TXA::campos;
        case LayoutArquivo::B:
            return TXB::campos;
        case LayoutArquivo::C:
            return TXC::campos;
        case LayoutArquivo::D:
            return TXD::campos;
    }
    return {};
}

std::size_t tamanhoDoLayout(LayoutArquivo layout) {
    switch (layout) {
        case LayoutArquivo::A:
            return TXA::tamanho;
        case LayoutArquivo::B:
            return TXB::tamanho;
        case LayoutArquivo::C:
            return TXC::tamanho;
        case LayoutArquivo::D:
            return TXD::tamanho;
    }
    return 0;
}

// Stops at the first refused field; a line without fields counts as accepted.
bool LinhaInspecionada::todosAceitos() const {
    for (const CampoInspecionado& c : campos)
        if (!c.aceito) return false;
    return true;
}

// Gives the line with one byte per column. The choice rests on the encoding of the whole file, not
// of this line: in a UTF-8 file an "ã" of two bytes becomes one column, while in a file taken as
// Latin-1 the same two bytes remain two columns.
std::string LinhaInspecionada::colunas() const {
    return arquivoTranscodificado ? store::utf8ParaLatin1(bytes) : bytes;
}

InspetorDeLinhas::InspetorDeLinhas(std::filesystem::path caminho) : caminho_(std::move(caminho)) {}

// Builds the list of line starts, or keeps the present one if the file has not changed, and
// returns a status code. For "AB\r\nCD\n" the starts are 0 and 4 and the data ends at 7; nothing
// follows the last LF, so no third line is added. A failure leaves indexado_ false, which makes
// the next call read the file again.
int InspetorDeLinhas::indexa() {
    Descritor arquivo(::open(caminho_.c_str(), O_RDONLY | O_CLOEXEC));
    if (arquivo.fd() < 0) {
        // Saved at once, because building the message below may change errno.
        const int e = errno;
        indexado_ = false;
        return store::registraStatus(&status_, codigoDoErrno(e),
                                     caminho_.filename().string() +
                                         (e == ENOENT ? "" : std::string(": ") + std::strerror(e)));
    }
    // Asked of the open descriptor, so size and time belong to the very file being read. A
    // directory can be opened for reading too, hence the check for one.
    struct stat info {};
    if (::fstat(arquivo.fd(), &info) != 0 || S_ISDIR(info.st_mode)) {
        indexado_ = false;
        return store::registraStatus(&status_, store::erro::AcessoNegado,
                                     caminho_.filename().string());
    }
    if (indexado_ && static_cast<std::uint64_t>(info.st_size) == tamanhoDoArquivo_ &&
        info.st_mtim.tv_sec == modificacao_.tv_sec && info.st_mtim.tv_nsec == modificacao_.tv_nsec)
        return store::registraStatus(&status_, store::erro::Nenhum);

    // Cleared before the scan, so that a read error halfway cannot leave a partial list standing
    // as valid.
    indexado_ = false;
    inicios_.clear();
    const auto tamanhoTotal = static_cast<std::uint64_t>(info.st_size);
    store::ValidadorUtf8 validador;
    std::vector<unsigned char> bloco(1 << 20);
    // `posicao` is the file offset of the current block, and `inicio` that of the line in
    // progress, which may have begun in an earlier block.
    std::uint64_t posicao = 0;
    std::uint64_t inicio = 0;
    // The last two bytes read, to judge a last line without an end.
    std::string cauda;
    for (;;) {
        const ssize_t n = ::read(arquivo.fd(), bloco.data(), bloco.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return store::registraStatus(
                &status_, store::erro::ErroDeLeitura,
                caminho_.filename().string() + ": " + std::strerror(errno));
        }
        if (n == 0) break;
        const auto tamanho = static_cast<std::size_t>(n);
        // Once a sequence is invalid, later bytes cannot make the file UTF-8 again, so the check
        // is spared.
        if (!validador.invalido()) validador.consome(bloco.data(), tamanho);
        const unsigned char* p = bloco.data();
        const unsigned char* fim = p + tamanho;
        while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(fim - p))) {
            inicios_.push_back(inicio);
            const auto* q = static_cast<const unsigned char*>(lf);
            // The next line starts one past the LF: in the block at offset 1048576, an LF at index
            // 9 puts it at 1048586.
            inicio = posicao + static_cast<std::uint64_t>(q - bloco.data()) + 1;
            p = q + 1;
        }
        if (posicao == 0 && tamanho < tamanhoTotal) {
            // The first block's lines foretell the file's; making room for them all at once
            // spares copying the index as it grows.
            const std::uint64_t estimativa = inicios_.size() * tamanhoTotal / tamanho;
            // A sixteenth and 16 more are added for files whose later lines are shorter. If the
            // first 1 MiB of a 10 MiB file holds 10000 lines, the estimate is 100000 and the room
            // 106266.
            inicios_.reserve(static_cast<std::size_t>(estimativa + estimativa / 16 + 16));
        }
        // Appended and then trimmed, not replaced, because a read may bring a single byte: "xy"
        // followed by "z" must leave "yz".
        cauda.append(reinterpret_cast<const char*>(bloco.data()) + (tamanho > 2 ? tamanho - 2 : 0),
                     tamanho > 2 ? 2 : tamanho);
        if (cauda.size() > 2) cauda.erase(0, cauda.size() - 2);
        posicao += tamanho;
    }
    fimDosDados_ = posicao;
    if (inicio < posicao) {
        // The reader drops a final DOS mark and then a CR; what remains, if anything, is a line.
        std::uint64_t resto = posicao - inicio;
        std::size_t i = cauda.size();
        if (resto > 0 && i > 0 && cauda[i - 1] == marcaFimDos) {
            --resto;
            --i;
            // The end of the data moves back with the mark, so that inspeciona does not show it as
            // part of the last line. In "AB\n" plus the mark, the end goes from 4 to 3 and no
            // second line is added.
            --fimDosDados_;
        }
        const bool cr = resto > 0 && i > 0 && cauda[i - 1] == '\r';
        if (resto > (cr ? 1u : 0u)) inicios_.push_back(inicio);
    }
    utf8_ = validador.utf8();
    // These are the size and time taken before the reading, so a change made to the file during it
    // shows up as a difference on the next call.
    tamanhoDoArquivo_ = tamanhoTotal;
    modificacao_ = info.st_mtim;
    indexado_ = true;
    // Counts full scans only; a call that keeps the index returns earlier.
    ++indexacoes_;
    return store::registraStatus(&status_, store::erro::Nenhum);
}

// Describes line `numero`, counted from 1, in `*saida`, which is written only on success. The
// index is brought up to date first, so a file changed since the last call is read by its new line
// starts.
int InspetorDeLinhas::inspeciona(LayoutArquivo layout, std::size_t numero,
                                 LinhaInspecionada* saida) {
    if (const int codigo = indexa(); codigo != store::erro::Nenhum) return codigo;
    if (numero == 0 || numero > inicios_.size())
        return store::registraStatus(&status_, store::erro::FimDosRegistros,
                                     caminho_.filename().string() + ": linha " +
                                         std::to_string(numero) + " de " +
                                         std::to_string(inicios_.size()));

    const std::uint64_t inicio = inicios_[numero - 1];
    // A line runs to the start of the next one, its line end included; the last has no next and
    // runs to the end of the data.
    const std::uint64_t fim = numero < inicios_.size() ? inicios_[numero] : fimDosDados_;
    std::string bruto(static_cast<std::size_t>(fim - inicio), '\0');
    {
        Descritor arquivo(::open(caminho_.c_str(), O_RDONLY | O_CLOEXEC));
        if (arquivo.fd() < 0)
            return store::registraStatus(&status_, codigoDoErrno(errno),
                                         caminho_.filename().string());
        std::size_t lidos = 0;
        while (lidos < bruto.size()) {
            // pread may bring fewer bytes than asked, so the loop goes on from what it has.
            const ssize_t n = ::pread(arquivo.fd(), bruto.data() + lidos, bruto.size() - lidos,
                                      static_cast<off_t>(inicio + lidos));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // An error, or an end of file before the indexed end, means the index can no
                // longer be relied on; dropping it forces a new scan next time.
                indexado_ = false;
                return store::registraStatus(&status_, store::erro::ErroDeLeitura,
                                             caminho_.filename().string());
            }
            lidos += static_cast<std::size_t>(n);
        }
    }

    LinhaInspecionada r;
    r.numero = numero;
    r.fim = FimDeLinha::Nenhum;
    // The LF goes first and then a CR before it, so "AB\r\n" leaves "AB" with CrLf. A CR without
    // an LF is dropped as well, but the line still counts as having no end.
    if (!bruto.empty() && bruto.back() == '\n') {
        bruto.pop_back();
        r.fim = FimDeLinha::Lf;
        if (!bruto.empty() && bruto.back() == '\r') {
            bruto.pop_back();
            r.fim = FimDeLinha::CrLf;
        }
    } else if (!bruto.empty() && bruto.back() == '\r') {
        bruto.pop_back();
    }
    // Judged on this line's bytes alone, for display; the columns follow utf8_, the judgement on
    // the whole file, and the two can differ.
    store::ValidadorUtf8 daLinha;
    daLinha.consome(reinterpret_cast<const unsigned char*>(bruto.data()), bruto.size());
    r.codificacao = daLinha.utf8() ? CodificacaoDaLinha::Utf8 : CodificacaoDaLinha::Latin1;
    r.arquivoTranscodificado = utf8_;
    r.bytes = std::move(bruto);
    const std::string latin1 = r.colunas();
    // Counted after the conversion to Latin-1, so it is a number of columns and can be compared
    // with the layout's width.
    r.tamanho = latin1.size();
    r.tamanhoDoLayout = tamanhoDoLayout(layout);

    // Cut or padded with blanks to the layout's width: columns a short line lacks read as blank,
    // and bytes past the layout reach no field.
    std::string cheia = latin1.substr(0, std::min(latin1.size(), r.tamanhoDoLayout));
    cheia.resize(r.tamanhoDoLayout, ' ');
    for (const CampoLayout& campo : camposDoLayout(layout)) {
        CampoInspecionado c;
        c.nome = std::string(campo.nome);
        c.coluna = campo.coluna;
        c.largura = campo.largura;
        // Layout columns count from 1 and string positions from 0.
        const std::string_view texto =
            std::string_view(cheia).substr(campo.coluna - 1, campo.largura);
        c.texto = store::latin1ParaUtf8(texto);
        converte(conversaoDe(layout, campo.nome), texto, &c);
        r.campos.push_back(std::move(c));
    }
    *saida = std::move(r);
    return store::registraStatus(&status_, store::erro::Nenhum);
}

}  // namespace import
