/*
 * Writes and reads back the two text files that go with a compressed archive: a receipt giving the
 * mill, period, moment, summary and the size and SHA-256 of each file, and a one-line checksum
 * file. GravaRecibo fills a Recibo from the parameters, the error list and the digests, and
 * textoDoRecibo turns it into text. In the other direction leRecibo has leArquivosDoRecibo take
 * the file lines from the whole text, then reads the header itself. Writer and readers share the
 * labels and line shapes, so a change on one side must be made on the other. RecibosAnteriores
 * keeps earlier files of both kinds aside while it lives.
 */
#include "run/Recibo.h"

#include <charconv>
#include <set>

#include "checks/Renderizacao.h"
#include "run/CompactaArquivos.h"
#include "run/Versao.h"
#include "store/Codificacao.h"

namespace run {

namespace {

// The trailing blank belongs to the key: it parts the key from the name, and the writer and
// leArquivosDoRecibo both count on it.
constexpr std::string_view chaveArquivo = "ARQUIVO ";
constexpr std::string_view chaveCompactado = "COMPACTADO ";

std::string linhaDeArquivo(std::string_view chave, const ArquivoDoRecibo& a) {
    return std::string(chave) + a.nome + " " + std::to_string(a.hash.tamanho) + " " +
           a.hash.sha256 + "\n";
}

// 64 hex digits, lowercased; nothing otherwise.
std::optional<std::string> sha256Valido(std::string_view texto) {
    // Lowercasing gives one spelling per digest, so two can be compared as plain strings whatever
    // the case they were written in.
    if (texto.size() != 64) return std::nullopt;
    std::string r(texto);
    for (char& c : r) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return r;
}

// "<name> <size> <SHA-256>", the name possibly holding blanks.
std::optional<ArquivoDoRecibo> leCampos(std::string_view campos) {
    // Read from the right, as the size and the digest hold no blanks but the name may: "MEU
    // ARQ.TXT 120 <hash>" gives the name "MEU ARQ.TXT" and the size 120.
    const auto fimTamanho = campos.rfind(' ');
    if (fimTamanho == std::string_view::npos) return std::nullopt;
    // With the last blank at position 0, subtracting 1 would wrap round and search the whole text
    // again; the search from 0 finds that same blank and the next test refuses the line.
    const auto fimNome = campos.rfind(' ', fimTamanho == 0 ? 0 : fimTamanho - 1);
    // Refuses an empty name, and an empty size where two blanks stand together.
    if (fimNome == std::string_view::npos || fimNome == 0 || fimNome + 1 == fimTamanho)
        return std::nullopt;
    ArquivoDoRecibo a;
    a.nome = campos.substr(0, fimNome);
    const std::string_view tamanho = campos.substr(fimNome + 1, fimTamanho - fimNome - 1);
    const auto [fim, erro] =
        std::from_chars(tamanho.data(), tamanho.data() + tamanho.size(), a.hash.tamanho);
    // from_chars stops quietly at the first character it can't use, so "12x" would pass as 12
    // without the test of where it ended.
    if (erro != std::errc() || fim != tamanho.data() + tamanho.size()) return std::nullopt;
    auto sha256 = sha256Valido(campos.substr(fimTamanho + 1));
    if (!sha256) return std::nullopt;
    a.hash.sha256 = std::move(*sha256);
    return a;
}

// The text carries no time zone: read back on a machine set to another zone, it gives another
// instant.
std::string momentoLocal(std::time_t momento) {
    std::tm local{};
    localtime_r(&momento, &local);
    char texto[32];
    std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
    return texto;
}

// The records hold Latin-1 padded with blanks, while the receipt is written in UTF-8.
std::string utf8SemBrancosFinais(std::string_view latin1) {
    return store::latin1ParaUtf8(store::semBrancosFinais(latin1));
}

constexpr std::string_view rotuloCodigo = "Código da usina: ";
constexpr std::string_view rotuloNome = "Nome da usina: ";
constexpr std::string_view rotuloCnpj = "CNPJ: ";
constexpr std::string_view rotuloPeriodo = "Período: ";
constexpr std::string_view meioDoPeriodo = "ª quinzena, de ";
constexpr std::string_view rotuloMomento = "Data e hora da validação: ";
constexpr std::string_view rotuloVersao = "Versão do programa: ";

// The number of all of `texto`'s digits; nothing when it is empty or holds anything else.
std::optional<int> numeroDe(std::string_view texto) {
    int valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    // from_chars takes a minus sign for an int, hence the test of the first character; a number
    // too large for an int comes back as an error and gives nothing.
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size() ||
        texto.front() == '-')
        return std::nullopt;
    return valor;
}

// "dd/mm/aaaa" as checks::data writes it; the empty date otherwise.
store::Data dataDoTexto(std::string_view texto) {
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/') return {};
    const auto dia = numeroDe(texto.substr(0, 2)), mes = numeroDe(texto.substr(3, 2)),
               ano = numeroDe(texto.substr(6, 4));
    return dia && mes && ano ? store::dataDe(*dia, *mes, *ano) : store::Data{};
}

// "Nª quinzena, de dd/mm/aaaa a dd/mm/aaaa" into `r`; false when it does not read.
bool lePeriodoDoRecibo(std::string_view texto, Recibo* r) {
    // The search and the skip count bytes, and "ª" takes more than one in UTF-8; using the same
    // constant as the writer keeps the two in step.
    const auto fimQz = texto.find(meioDoPeriodo);
    if (fimQz == std::string_view::npos) return false;
    const auto qz = numeroDe(texto.substr(0, fimQz));
    texto.remove_prefix(fimQz + meioDoPeriodo.size());
    // What is left must be two dates of 10 characters with " a " between them, 10 + 3 + 10 = 23.
    // From here on `r` is written to even when the result is false.
    if (!qz || texto.size() != 23 || texto.substr(10, 3) != " a ") return false;
    r->qz = *qz;
    r->inicio = dataDoTexto(texto.substr(0, 10));
    r->fim = dataDoTexto(texto.substr(13));
    return !r->inicio.vazia() && !r->fim.vazia();
}

// "dd/mm/aaaa hh:mm:ss" in local time, as momentoLocal writes it; nothing otherwise.
std::optional<std::time_t> momentoDoTexto(std::string_view texto) {
    if (texto.size() != 19 || texto[10] != ' ' || texto[13] != ':' || texto[16] != ':')
        return std::nullopt;
    const store::Data dia = dataDoTexto(texto.substr(0, 10));
    const auto h = numeroDe(texto.substr(11, 2)), m = numeroDe(texto.substr(14, 2)),
               s = numeroDe(texto.substr(17, 2));
    if (dia.vazia() || !h || !m || !s) return std::nullopt;
    const store::DiaMesAno dma = store::diaMesAno(dia);
    std::tm local{};
    local.tm_year = dma.ano - 1900;
    local.tm_mon = dma.mes - 1;
    local.tm_mday = dma.dia;
    local.tm_hour = *h;
    local.tm_min = *m;
    local.tm_sec = *s;
    // Lets mktime work out whether daylight saving was in force on that day, as the text does not
    // say.
    local.tm_isdst = -1;
    const std::time_t momento = std::mktime(&local);
    if (momento == static_cast<std::time_t>(-1)) return std::nullopt;
    return momento;
}

// The error list's lines after its first (the header): an approved run's summary.
std::optional<std::vector<std::string>> resumoDaValidacao(const contexto::Validacao& v) {
    // An empty list gives an empty summary, which still counts as read; a failure to open or to
    // read gives nothing.
    store::ArquivoDados<store::ERR> err(v.pastaTrabalho);
    if (err.abre(store::modo::SoLeitura) != 0) return std::nullopt;
    std::vector<std::string> linhas;
    bool primeira = true;
    int rc = err.posicionaChave(store::ERR::CP_NUMERO);
    while (rc == 0 && (rc = err.proximo()) == 0) {
        if (!primeira) linhas.push_back(utf8SemBrancosFinais(err.reg.TIPODEERRO.vista()));
        primeira = false;
    }
    err.fecha();
    // Ending on anything but the end of the records means the list was cut short, and a partial
    // summary must not pass for the whole one.
    if (rc != store::erro::FimDosRegistros) return std::nullopt;
    return linhas;
}

}  // namespace

// Replaces the extension, so "X.zip" gives "X.recibo.txt", whereas caminhoDoSha256 appends to it
// and gives "X.zip.sha256".
std::filesystem::path caminhoDoRecibo(const std::filesystem::path& arquivoZip) {
    std::filesystem::path r = arquivoZip;
    return r.replace_extension(".recibo.txt");
}

std::filesystem::path caminhoDoSha256(const std::filesystem::path& arquivoZip) {
    std::filesystem::path r = arquivoZip;
    return r += ".sha256";
}

// Renames each existing file onto a temporary of its own, and a missing one is passed over. The
// first failure clears afastados_ and stops; a file moved before it stays in movidos_, so the
// destructor still handles it.
RecibosAnteriores::RecibosAnteriores(const std::filesystem::path& arquivoZip) {
    for (const std::filesystem::path& caminho :
         {caminhoDoSha256(arquivoZip), caminhoDoRecibo(arquivoZip)}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(caminho, ec)) continue;
        auto temporario = std::make_unique<ArquivoTemporario>(caminho);
        if (temporario->criado()) std::filesystem::rename(caminho, temporario->caminho(), ec);
        if (!temporario->criado() || ec) {
            afastados_ = false;
            return;
        }
        movidos_.push_back({caminho, std::move(temporario)});
    }
}

// Gives each file in movidos_ its own name again.
RecibosAnteriores::~RecibosAnteriores() {
    for (Movido& m : movidos_)
        m.temporario->tornaDefinitivo(m.caminho);
}

std::string textoDoRecibo(const Recibo& r) {
    std::string t = "RECIBO DE VALIDAÇÃO DO ARQUIVO COMPACTADO\n\n";
    t += std::string(rotuloCodigo) + r.codigoUsina + "\n";
    t += std::string(rotuloNome) + r.nomeUsina + "\n";
    t += std::string(rotuloCnpj) + r.cnpj + "\n";
    t += std::string(rotuloPeriodo) + std::to_string(r.qz) + std::string(meioDoPeriodo) +
         checks::data(r.inicio) + " a " + checks::data(r.fim) + "\n";
    t += std::string(rotuloMomento) + momentoLocal(r.momento) + "\n";
    t += std::string(rotuloVersao) + r.versao + "\n\n";
    t += "Resumo da validação:\n";
    // The indent keeps a summary line from starting with "ARQUIVO " or "COMPACTADO ", which
    // leArquivosDoRecibo looks for at the start of lines throughout the text.
    for (const std::string& linha : r.resumo)
        t += "  " + linha + "\n";
    t += "\nArquivos (nome, tamanho em bytes, SHA-256):\n";
    for (const ArquivoDoRecibo& a : r.arquivos.arquivos)
        t += linhaDeArquivo(chaveArquivo, a);
    t += linhaDeArquivo(chaveCompactado, r.arquivos.compactado);
    return t;
}

// Needs a code, a period and a moment that read, besides valid file lines; name, CNPJ and version
// may be missing and stay empty. The summary is not read back, so `resumo` is left empty.
std::optional<Recibo> leRecibo(std::string_view texto) {
    Recibo r;
    auto arquivos = leArquivosDoRecibo(texto);
    if (!arquivos) return std::nullopt;
    r.arquivos = std::move(*arquivos);
    bool codigo = false, periodo = false, momento = false;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        // A last line without a line break leaves `fim` at npos, where fim + 1 would wrap to 0 and
        // hand back the same text for ever.
        texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        auto valor = [&linha](std::string_view rotulo) {
            return linha.starts_with(rotulo) ? std::optional(linha.substr(rotulo.size()))
                                             : std::nullopt;
        };
        // The first code, period or moment that reads is kept and later ones are passed over; one
        // that does not read leaves its flag false, so a later line may still supply it.
        if (auto v = valor(rotuloCodigo); v && !codigo) {
            r.codigoUsina = *v;
            codigo = !r.codigoUsina.empty();
        } else if (auto v = valor(rotuloNome)) {
            r.nomeUsina = *v;
        } else if (auto v = valor(rotuloCnpj)) {
            r.cnpj = *v;
        } else if (auto v = valor(rotuloPeriodo); v && !periodo) {
            periodo = lePeriodoDoRecibo(*v, &r);
        } else if (auto v = valor(rotuloMomento); v && !momento) {
            const auto m = momentoDoTexto(*v);
            momento = m.has_value();
            r.momento = m.value_or(0);
        } else if (auto v = valor(rotuloVersao)) {
            r.versao = *v;
        }
        // The summary and the files come after the header.
        if (linha.starts_with("Resumo da validação:")) break;
    }
    if (!codigo || !periodo || !momento) return std::nullopt;
    return r;
}

// Lines starting with neither key are skipped, but one bad file line, a repeated name, no file at
// all or other than one archive line refuses the whole receipt.
std::optional<ArquivosDoRecibo> leArquivosDoRecibo(std::string_view texto) {
    ArquivosDoRecibo r;
    int compactados = 0;
    std::set<std::string> nomes;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        const bool arquivo = linha.starts_with(chaveArquivo);
        if (!arquivo && !linha.starts_with(chaveCompactado)) continue;
        auto a = leCampos(linha.substr((arquivo ? chaveArquivo : chaveCompactado).size()));
        if (!a) return std::nullopt;
        if (arquivo) {
            if (!nomes.insert(a->nome).second) return std::nullopt;
            r.arquivos.push_back(std::move(*a));
        } else {
            ++compactados;
            r.compactado = std::move(*a);
        }
    }
    if (r.arquivos.empty() || compactados != 1) return std::nullopt;
    return r;
}

// The line sha256sum writes and checks: digest, two blanks, name.
std::string linhaSha256(const ArquivoDoRecibo& compactado) {
    return compactado.hash.sha256 + "  " + compactado.nome + "\n";
}

// Needs 64 digits, two separators and at least one character more, hence 67. The second separator
// may be "*", sha256sum's mark for binary mode. The name is not compared with anything.
std::optional<std::string> leLinhaSha256(std::string_view texto) {
    if (texto.size() < 67 || texto[64] != ' ' || (texto[65] != ' ' && texto[65] != '*'))
        return std::nullopt;
    return sha256Valido(texto.substr(0, 64));
}

// Returns 0 with both files written, or 1 after a box naming those that were not. Digests passed
// in must follow the order of nomesIncluidos, as they are matched to the names by position; with
// none given, the files are read here to make them.
int GravaRecibo(contexto::Validacao& v, std::string_view pastaDestino,
                const DigestosDoCompactado* digestos, std::time_t momento) {
    const std::filesystem::path zip = caminhoDoArquivoZip(pastaDestino, v);
    const std::filesystem::path sha256 = caminhoDoSha256(zip);
    const std::filesystem::path recibo = caminhoDoRecibo(zip);

    Recibo r;
    const store::PAR& par = v.par.reg;
    r.codigoUsina = utf8SemBrancosFinais(par.CODUSI.vista());
    r.nomeUsina = utf8SemBrancosFinais(store::semBrancos(par.NOMEUSINA.vista()));
    r.cnpj = utf8SemBrancosFinais(par.CGCUSINA.vista());
    r.qz = v.QZ;
    r.inicio = v.InicioQuinzena;
    r.fim = v.FimQuinzena;
    r.momento = momento;
    r.versao = versaoDoPrograma();
    auto resumo = resumoDaValidacao(v);
    bool completo = resumo.has_value();
    if (resumo) r.resumo = std::move(*resumo);
    const std::vector<std::string> nomes = nomesIncluidos(v);
    DigestosDoCompactado tomados;
    if (!digestos) {
        std::vector<std::filesystem::path> arquivos;
        for (const std::string& nome : nomes)
            arquivos.push_back(v.caminhoNoTrabalho(nome));
        tomados = digestosDe(arquivos, zip);
        digestos = &tomados;
    }
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        // A missing digest leaves its file out of the list and makes the receipt incomplete, which
        // keeps both files from being written.
        const bool lido = i < digestos->arquivos.size() && digestos->arquivos[i];
        completo = completo && lido;
        if (lido) r.arquivos.arquivos.push_back({nomes[i], *digestos->arquivos[i]});
    }
    completo = completo && digestos->compactado;
    if (digestos->compactado)
        r.arquivos.compactado = {zip.filename().string(), *digestos->compactado};

    std::string falhas;
    auto grava = [&](const std::filesystem::path& caminho, const std::string& conteudo) {
        // When `completo` is false nothing is written and both paths are reported; otherwise each
        // file stands alone, so the checksum may be kept though the receipt failed.
        if (completo && gravaPorTemporario(caminho, conteudo)) return;
        falhas += "|" + caminho.string();
        // One left by an earlier approval would speak of another archive.
        std::error_code ec;
        if (std::filesystem::is_regular_file(caminho, ec)) std::filesystem::remove(caminho, ec);
    };
    grava(sha256, linhaSha256(r.arquivos.compactado));
    grava(recibo, textoDoRecibo(r));
    if (falhas.empty()) return 0;
    v.ui.cursorSeta();
    v.ui.mensagem("RECIBO NÃO GRAVADO",
                  "O arquivo compactado foi gerado, mas não foi possível gravar:" + falhas +
                      "|A validação continua aprovada; valide de novo para ter o recibo.",
                  contexto::Icone::Exclamacao);
    return 1;
}

}  // namespace run
