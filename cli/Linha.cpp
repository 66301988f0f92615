#include "cli/Linha.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "store/Codificacao.h"

namespace cli {

namespace {

char letraDo(import::LayoutArquivo layout) {
    switch (layout) {
        case import::LayoutArquivo::A:
            return 'A';
        case import::LayoutArquivo::B:
            return 'B';
        case import::LayoutArquivo::C:
            return 'C';
        case import::LayoutArquivo::D:
            return 'D';
    }
    return 'A';
}

const char* textoDoFim(import::FimDeLinha fim) {
    switch (fim) {
        case import::FimDeLinha::CrLf:
            return "CR LF";
        case import::FimDeLinha::Lf:
            return "LF";
        case import::FimDeLinha::Nenhum:
            return "nenhum";
    }
    return "nenhum";
}

const char* textoDaCodificacao(import::CodificacaoDaLinha c) {
    return c == import::CodificacaoDaLinha::Utf8 ? "UTF-8" : "Latin-1";
}

// The line as the user would see it in an editor that guesses the file's encoding as the reader
// does.
std::string linhaLegivel(const import::LinhaInspecionada& l) {
    return l.arquivoTranscodificado ? l.bytes : store::latin1ParaUtf8(l.bytes);
}

std::string hexadecimal(const std::string& bytes) {
    std::string r;
    char par[3];
    for (unsigned char c : bytes) {
        std::snprintf(par, sizeof par, "%02X", c);
        r += par;
    }
    return r;
}

void imprimeTexto(const std::filesystem::path& arquivo, const import::LinhaInspecionada& l,
                  std::size_t linhas, std::ostream& saida) {
    saida << "Arquivo: " << arquivo.string() << '\n'
          << "Linha: " << l.numero << " de " << linhas << '\n'
          << "Tamanho: " << l.tamanho << " de " << l.tamanhoDoLayout << '\n'
          << "Fim de linha: " << textoDoFim(l.fim) << '\n'
          << "Codificação: " << textoDaCodificacao(l.codificacao)
          << (l.arquivoTranscodificado ? " (arquivo lido como UTF-8)" : "") << '\n'
          << "Bytes: " << hexadecimal(l.bytes) << '\n'
          << "Texto: [" << linhaLegivel(l) << "]\n";
    for (const import::CampoInspecionado& c : l.campos) {
        char posicao[32];
        std::snprintf(posicao, sizeof posicao, "%4zu %3zu", c.coluna, c.largura);
        saida << c.nome << std::string(c.nome.size() < 16 ? 16 - c.nome.size() : 1, ' ') << posicao
              << "  [" << c.texto << "]  " << c.valor << (c.aceito ? "" : "  não converte") << '\n';
    }
}

void imprimeJson(const std::filesystem::path& arquivo, const import::LinhaInspecionada& l,
                 std::size_t linhas, std::ostream& saida) {
    nlohmann::ordered_json campos = nlohmann::ordered_json::array();
    for (const import::CampoInspecionado& c : l.campos)
        campos.push_back({{"nome", c.nome},
                          {"coluna", c.coluna},
                          {"largura", c.largura},
                          {"texto", c.texto},
                          {"valor", c.valor},
                          {"aceito", c.aceito}});
    const nlohmann::ordered_json j = {
        {"arquivo", arquivo.string()},
        {"linha", l.numero},
        {"linhas", linhas},
        {"tamanho", l.tamanho},
        {"tamanhoDoLayout", l.tamanhoDoLayout},
        {"fimDeLinha", textoDoFim(l.fim)},
        {"codificacao", textoDaCodificacao(l.codificacao)},
        {"arquivoTranscodificado", l.arquivoTranscodificado},
        {"bytes", hexadecimal(l.bytes)},
        {"texto", linhaLegivel(l)},
        {"aceita", l.todosAceitos()},
        {"campos", campos},
    };
    saida << j.dump(2) << '\n';
}

}  // namespace

std::optional<std::filesystem::path> arquivoDoLayout(const std::filesystem::path& pasta,
                                                     import::LayoutArquivo layout) {
    const std::string fim = std::string(1, letraDo(layout)) + ".TXT";
    std::optional<std::filesystem::path> melhor;
    std::filesystem::file_time_type quando{};
    std::error_code ec;
    for (const auto& entrada : std::filesystem::directory_iterator(pasta, ec)) {
        if (!entrada.is_regular_file(ec)) continue;
        std::string nome = entrada.path().filename().string();
        if (nome.size() < fim.size()) continue;
        std::transform(nome.begin(), nome.end(), nome.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (nome.compare(nome.size() - fim.size(), fim.size(), fim) != 0) continue;
        const auto t = entrada.last_write_time(ec);
        if (ec) continue;
        if (!melhor || t > quando ||
            (t == quando && entrada.path().filename() > melhor->filename())) {
            melhor = entrada.path();
            quando = t;
        }
    }
    return melhor;
}

int imprimeLinha(const std::filesystem::path& pasta, const OpcoesLinha& opcoes, std::ostream& saida,
                 std::ostream& erros) {
    std::filesystem::path arquivo;
    if (opcoes.arquivo) {
        arquivo = *opcoes.arquivo;
    } else if (const auto achado = arquivoDoLayout(pasta, opcoes.layout)) {
        arquivo = *achado;
    } else {
        erros << "Nenhum arquivo *" << letraDo(opcoes.layout) << ".TXT em " << pasta.string()
              << '\n';
        return 2;
    }
    import::InspetorDeLinhas inspetor(arquivo);
    import::LinhaInspecionada linha;
    if (inspetor.inspeciona(opcoes.layout, opcoes.numero, &linha) != 0) {
        erros << inspetor.status().texto << '\n';
        return 2;
    }
    if (opcoes.formato == FormatoLinha::Json) {
        imprimeJson(arquivo, linha, inspetor.linhas(), saida);
    } else {
        imprimeTexto(arquivo, linha, inspetor.linhas(), saida);
    }
    return linha.todosAceitos() ? 0 : 1;
}

}  // namespace cli
