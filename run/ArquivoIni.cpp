#include "run/ArquivoIni.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>

namespace run {

namespace {

constexpr std::string_view marcaUtf8 = "\xEF\xBB\xBF";
constexpr std::size_t npos = std::string_view::npos;

std::string_view apara(std::string_view s) {
    const auto inicio = s.find_first_not_of(" \t");
    if (inicio == npos) return {};
    return s.substr(inicio, s.find_last_not_of(" \t") - inicio + 1);
}

char minuscula(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool mesmoNome(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return minuscula(x) == minuscula(y); });
}

// Unique among the writers of this process (counter) and, almost surely, of other processes
// (random start), so that two writers never share a temporary file.
std::filesystem::path caminhoTemporario(const std::filesystem::path& arquivo) {
    static std::atomic<unsigned long long> contador{std::random_device{}()};
    std::filesystem::path temporario = arquivo;
    temporario += "." + std::to_string(contador++) + ".tmp";
    return temporario;
}

}  // namespace

ArquivoIni::ArquivoIni(std::filesystem::path arquivo) : arquivo_(std::move(arquivo)) {}

int ArquivoIni::carrega() {
    secoes_.clear();
    marcaUtf8_ = false;
    const std::string nome = arquivo_.string();

    std::error_code ec;
    const auto situacao = std::filesystem::status(arquivo_, ec);
    if (situacao.type() == std::filesystem::file_type::not_found) {
        return store::registraStatus(&status_, store::erro::Nenhum);
    }
    if (ec) return store::registraStatus(&status_, store::erro::AcessoNegado, nome);
    if (situacao.type() != std::filesystem::file_type::regular) {
        return store::registraStatus(&status_, store::erro::ErroDeLeitura, nome);
    }
    std::ifstream entrada(arquivo_, std::ios::binary);
    if (!entrada) return store::registraStatus(&status_, store::erro::AcessoNegado, nome);
    const std::string conteudo{std::istreambuf_iterator<char>(entrada), {}};
    if (entrada.bad()) return store::registraStatus(&status_, store::erro::ErroDeLeitura, nome);

    std::string_view resto = conteudo;
    if (resto.starts_with(marcaUtf8)) {
        marcaUtf8_ = true;
        resto.remove_prefix(marcaUtf8.size());
    }
    while (!resto.empty()) {
        const auto fim = resto.find('\n');
        std::string_view linha = resto.substr(0, fim);
        resto.remove_prefix(fim == npos ? resto.size() : fim + 1);
        if (linha.ends_with('\r')) linha.remove_suffix(1);

        const std::string_view aparada = apara(linha);
        const auto fecha = aparada.find(']');
        if (aparada.starts_with('[') && fecha != npos) {
            secoes_.push_back(
                {std::string(apara(aparada.substr(1, fecha - 1))), std::string(linha), {}});
            continue;
        }
        if (secoes_.empty()) secoes_.emplace_back();
        Linha l{std::string(linha), {}, {}};
        const auto igual = aparada.find('=');
        if (!aparada.starts_with(';') && !aparada.starts_with('#') && igual != npos) {
            l.chave = apara(aparada.substr(0, igual));
            l.valor = apara(aparada.substr(igual + 1));
        }
        secoes_.back().linhas.push_back(std::move(l));
    }
    return store::registraStatus(&status_, store::erro::Nenhum);
}

std::size_t ArquivoIni::indiceSecao(std::string_view nome) const {
    const auto s = std::ranges::find_if(
        secoes_, [&](const Secao& s) { return s.nome && mesmoNome(*s.nome, nome); });
    return s == secoes_.end() ? npos : static_cast<std::size_t>(s - secoes_.begin());
}

std::size_t ArquivoIni::indiceChave(const Secao& secao, std::string_view chave) {
    const auto l = std::ranges::find_if(secao.linhas, [&](const Linha& l) {
        return !l.chave.empty() && mesmoNome(l.chave, chave);
    });
    return l == secao.linhas.end() ? npos : static_cast<std::size_t>(l - secao.linhas.begin());
}

std::optional<std::string> ArquivoIni::valor(std::string_view secao, std::string_view chave) const {
    const std::size_t s = indiceSecao(apara(secao));
    if (s == npos) return std::nullopt;
    const std::size_t l = indiceChave(secoes_[s], apara(chave));
    if (l == npos) return std::nullopt;
    return secoes_[s].linhas[l].valor;
}

void ArquivoIni::define(std::string_view secao, std::string_view chave, std::string_view valor) {
    secao = apara(secao);
    chave = apara(chave);
    valor = apara(valor);

    std::size_t s = indiceSecao(secao);
    if (s == npos) {
        s = secoes_.size();
        secoes_.push_back({std::string(secao), "[" + std::string(secao) + "]", {}});
    }
    std::vector<Linha>& linhas = secoes_[s].linhas;
    const std::size_t l = indiceChave(secoes_[s], chave);
    if (l != npos) {
        linhas[l].valor = valor;
        linhas[l].texto = linhas[l].chave + "=" + linhas[l].valor;
        return;
    }
    const auto ultimaChave = std::ranges::find_if(linhas.rbegin(), linhas.rend(),
                                                  [](const Linha& l) { return !l.chave.empty(); });
    const std::string chaveNova(chave);
    linhas.insert(ultimaChave.base(),
                  {chaveNova + "=" + std::string(valor), chaveNova, std::string(valor)});
}

int ArquivoIni::grava() {
    std::string conteudo = marcaUtf8_ ? std::string(marcaUtf8) : std::string();
    for (const Secao& s : secoes_) {
        if (s.nome) conteudo += s.cabecalho + "\r\n";
        for (const Linha& l : s.linhas)
            conteudo += l.texto + "\r\n";
    }

    const std::string nome = arquivo_.string();
    const std::filesystem::path temporario = caminhoTemporario(arquivo_);
    std::error_code ec;
    {
        std::ofstream saida(temporario, std::ios::binary | std::ios::trunc);
        if (!saida) return store::registraStatus(&status_, store::erro::AcessoNegado, nome);
        saida.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
        saida.close();
        if (!saida) {
            std::filesystem::remove(temporario, ec);
            return store::registraStatus(&status_, store::erro::ErroDeEntradaSaida, nome);
        }
    }
    std::filesystem::rename(temporario, arquivo_, ec);
    if (ec) {
        const int codigo = ec == std::errc::permission_denied ? store::erro::AcessoNegado
                                                              : store::erro::ErroDeEntradaSaida;
        std::filesystem::remove(temporario, ec);
        return store::registraStatus(&status_, codigo, nome);
    }
    return store::registraStatus(&status_, store::erro::Nenhum);
}

}  // namespace run
