/*
 * Keeps a settings file in memory as one string of lines and edits it in place, without building a
 * table of sections and keys. carrega brings each line to a CR LF end, and linhaEm, procura and
 * define all rely on that form. Look-ups walk the string from the start, classify each line with
 * analisa and work with byte offsets, which hold only until the next change of the text. grava
 * replaces the file through a temporary one, and a flag shared by carrega, define and grava tells
 * when there is nothing to write.
 */
#include "run/ArquivoIni.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

namespace run {

namespace {

constexpr std::string_view marcaUtf8 = "\xEF\xBB\xBF";
constexpr std::string_view fimDeLinha = "\r\n";
constexpr std::size_t npos = std::string_view::npos;

std::string_view apara(std::string_view s) {
    const auto inicio = s.find_first_not_of(" \t");
    if (inicio == npos) return {};
    return s.substr(inicio, s.find_last_not_of(" \t") - inicio + 1);
}

// Only A to Z are folded, whatever the locale; bytes of accented UTF-8 letters must match exactly,
// so "Ç" and "ç" are different names.
char minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool mesmoNome(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return minuscula(x) == minuscula(y); });
}

// What a line of the file is: a section header, a key, or anything else (names nothing).
struct Entrada {
    enum class Tipo { Outra, Secao, Chave };
    Tipo tipo = Tipo::Outra;
    std::string_view nome;   // of the section or of the key, as written
    std::string_view valor;  // of a key
};

// The views returned point into `linha`, so they die with any change of the text behind it.
Entrada analisa(std::string_view linha) {
    const std::string_view aparada = apara(linha);
    const auto fecha = aparada.find(']');
    // Text after the first "]" is ignored. A line with "[" but no "]" falls through and may still
    // be a key: "[a=b" gives the key "[a".
    if (aparada.starts_with('[') && fecha != npos)
        return {Entrada::Tipo::Secao, apara(aparada.substr(1, fecha - 1)), {}};
    const auto igual = aparada.find('=');
    if (aparada.starts_with(';') || aparada.starts_with('#') || igual == npos) return {};
    const std::string_view chave = apara(aparada.substr(0, igual));
    if (chave.empty()) return {};
    // The split is at the first "=", so "a = b = c" gives the key "a" and the value "b = c".
    return {Entrada::Tipo::Chave, chave, apara(aparada.substr(igual + 1))};
}

// Unique among the writers of this process (counter) and, almost surely, of other processes
// (random start), so that two writers never share a temporary file.
std::filesystem::path caminhoTemporario(const std::filesystem::path& arquivo) {
    static std::atomic<unsigned long long> contador{std::random_device{}()};
    std::filesystem::path temporario = arquivo;
    // The name is the whole file name plus a number and ".tmp", which keeps it in the same folder,
    // so the later rename need not cross volumes.
    temporario += "." + std::to_string(contador++) + ".tmp";
    return temporario;
}

}  // namespace

ArquivoIni::ArquivoIni(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}

ArquivoIni::Linha ArquivoIni::linhaEm(std::size_t inicio) const {
    // Every line held ends in CR LF, and no line holds an LF.
    const std::size_t lf = texto_.find('\n', inicio);
    // The character before the LF is the CR, left out of the text. For "a=1" at offset 0 the LF is
    // at 4, the length is 3 and the next line starts at 5.
    return {std::string_view(texto_).substr(inicio, lf - 1 - inicio), lf + 1};
}

int ArquivoIni::carrega() {
    texto_.clear();
    marcaUtf8_ = false;
    comoNoArquivo_ = false;
    const std::string nome = arquivo_.string();

    std::error_code ec;
    const auto situacao = std::filesystem::status(arquivo_, ec);
    // Tested before `ec`, which may also be set for a missing file. The flag comoNoArquivo_ stays
    // false here, so a later grava creates the file.
    if (situacao.type() == std::filesystem::file_type::not_found) {
        return store::registraStatus(&status_, store::erro::Nenhum);
    }
    if (ec) return store::registraStatus(&status_, store::erro::AcessoNegado, nome);
    if (situacao.type() != std::filesystem::file_type::regular) {
        return store::registraStatus(&status_, store::erro::ErroDeLeitura, nome);
    }
    std::ifstream entrada(arquivo_, std::ios::binary);
    if (!entrada) return store::registraStatus(&status_, store::erro::AcessoNegado, nome);
    // One buffer of the file's size, rather than one grown as it fills (which would hold up to
    // three times the file); a file that grew since its size was taken is still read to its end.
    const std::uintmax_t tamanho = std::filesystem::file_size(arquivo_, ec);
    std::string conteudo(ec ? 0 : static_cast<std::size_t>(tamanho), '\0');
    entrada.read(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    conteudo.resize(static_cast<std::size_t>(entrada.gcount()));
    // The iterator reads the stream's buffer directly, so it works even if the read above came up
    // short and set the fail bit. When the size was unknown, it reads the whole file.
    conteudo.append(std::istreambuf_iterator<char>(entrada), {});
    if (entrada.bad()) return store::registraStatus(&status_, store::erro::ErroDeLeitura, nome);

    std::string_view resto = conteudo;
    if (resto.starts_with(marcaUtf8)) {
        marcaUtf8_ = true;
        resto.remove_prefix(marcaUtf8.size());
    }
    // The lines as they are written back: each with a CR LF in place of its own line end.
    const std::string_view lido = resto;
    // At worst each LF gains a CR and a last line without an end gains both characters, so the
    // text never outgrows this.
    texto_.reserve(resto.size() + static_cast<std::size_t>(std::ranges::count(resto, '\n')) +
                   fimDeLinha.size());
    while (!resto.empty()) {
        const auto fim = resto.find('\n');
        std::string_view linha = resto.substr(0, fim);
        resto.remove_prefix(fim == npos ? resto.size() : fim + 1);
        if (linha.ends_with('\r')) linha.remove_suffix(1);
        texto_.append(linha).append(fimDeLinha);
    }
    // False when any line end was changed or added: a file with plain LF ends is rewritten by the
    // next grava even if no value changes.
    comoNoArquivo_ = texto_ == lido;
    return store::registraStatus(&status_, store::erro::Nenhum);
}

std::optional<ArquivoIni::Lugar> ArquivoIni::procura(std::string_view secao,
                                                     std::string_view chave) const {
    std::size_t i = 0;
    for (;;) {
        if (i == texto_.size()) return std::nullopt;
        const Linha l = linhaEm(i);
        i = l.proxima;
        const Entrada e = analisa(l.texto);
        if (e.tipo == Entrada::Tipo::Secao && mesmoNome(e.nome, secao)) break;
    }
    // The search ends at the next section header of any name, so a second section with the same
    // name is not looked into.
    Lugar lugar{npos, i};
    while (i < texto_.size()) {
        const Linha l = linhaEm(i);
        const Entrada e = analisa(l.texto);
        if (e.tipo == Entrada::Tipo::Secao) break;
        if (e.tipo == Entrada::Tipo::Chave) {
            if (mesmoNome(e.nome, chave)) return Lugar{i, l.proxima};
            // Moves only past keys, so comments and blank lines after the last key stay below an
            // inserted one.
            lugar.novaChave = l.proxima;
        }
        i = l.proxima;
    }
    return lugar;
}

std::optional<std::string> ArquivoIni::valor(std::string_view secao, std::string_view chave) const {
    const std::optional<Lugar> lugar = procura(apara(secao), apara(chave));
    if (!lugar || lugar->chave == npos) return std::nullopt;
    return std::string(analisa(linhaEm(lugar->chave).texto).valor);
}

void ArquivoIni::define(std::string_view secao, std::string_view chave, std::string_view valor) {
    secao = apara(secao);
    chave = apara(chave);
    valor = apara(valor);

    const std::optional<Lugar> lugar = procura(secao, chave);
    // An equal value leaves the text and the flag alone, so setting what is already there causes
    // no write.
    if (lugar && lugar->chave != npos && analisa(linhaEm(lugar->chave).texto).valor == valor)
        return;
    comoNoArquivo_ = false;
    if (!lugar) {
        // The text is empty or ends in CR LF, so the header starts on a line of its own.
        texto_.append("[").append(secao).append("]").append(fimDeLinha);
        texto_.append(chave).append("=").append(valor).append(fimDeLinha);
    } else if (lugar->chave != npos) {
        const Linha l = linhaEm(lugar->chave);
        // The new line is built before the replace, since the name is a view into the text being
        // changed. Blanks are dropped: " Key = 1" set to 2 becomes "Key=2". The CR LF lies outside
        // the replaced range and remains.
        const std::string linha = std::string(analisa(l.texto).nome) + "=" + std::string(valor);
        texto_.replace(lugar->chave, l.texto.size(), linha);
    } else {
        texto_.insert(lugar->novaChave,
                      std::string(chave) + "=" + std::string(valor) + std::string(fimDeLinha));
    }
}

int ArquivoIni::grava() {
    if (comoNoArquivo_) return store::registraStatus(&status_, store::erro::Nenhum);
    const std::string nome = arquivo_.string();
    const std::filesystem::path temporario = caminhoTemporario(arquivo_);
    std::error_code ec;
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        if (!saida) return store::registraStatus(&status_, store::erro::AcessoNegado, nome);
        if (marcaUtf8_) saida << marcaUtf8;
        saida.write(texto_.data(), static_cast<std::streamsize>(texto_.size()));
        // Closed by hand so that a failure to flush the last bytes shows in the test below; the
        // destructor would hide it. The file must also be closed before the rename on Windows.
        saida.close();
        if (!saida) {
            std::filesystem::remove(temporario, ec);
            return store::registraStatus(&status_, store::erro::ErroDeEntradaSaida, nome);
        }
    }
    std::filesystem::rename(temporario, arquivo_, ec);
    if (ec) {
        // The code is chosen first because the remove below overwrites `ec`.
        const int codigo = ec == std::errc::permission_denied ? store::erro::AcessoNegado
                                                              : store::erro::ErroDeEntradaSaida;
        std::filesystem::remove(temporario, ec);
        return store::registraStatus(&status_, codigo, nome);
    }
    // Set only after the rename; after a failure the flag stays false and the next grava tries
    // again.
    comoNoArquivo_ = true;
    return store::registraStatus(&status_, store::erro::Nenhum);
}

std::optional<int> inteiroDoIni(const std::filesystem::path& arquivo, std::string_view secao,
                                std::string_view chave) {
    ArquivoIni ini(arquivo);
    if (ini.carrega() != 0) return std::nullopt;
    const auto valor = ini.valor(secao, chave);
    // Nine digits reach at most 999999999, which fits a 32-bit int, and with empty and non-digit
    // values refused stoi cannot throw. "007" gives 7; "-5" gives nullopt.
    if (!valor || valor->empty() || valor->size() > 9 ||
        valor->find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(*valor);
}

}  // namespace run
