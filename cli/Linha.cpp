#include "cli/Linha.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "store/Codificacao.h"

namespace cli {

namespace {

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
          << "Fim de linha: " << import::textoDoFim(l.fim) << '\n'
          << "Codificação: " << import::textoDaCodificacao(l.codificacao)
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
        {"fimDeLinha", import::textoDoFim(l.fim)},
        {"codificacao", import::textoDaCodificacao(l.codificacao)},
        {"arquivoTranscodificado", l.arquivoTranscodificado},
        {"bytes", hexadecimal(l.bytes)},
        {"texto", linhaLegivel(l)},
        {"aceita", l.todosAceitos()},
        {"campos", campos},
    };
    saida << j.dump(2) << '\n';
}

}  // namespace

int imprimeLinha(const std::filesystem::path& pasta, const OpcoesLinha& opcoes, std::ostream& saida,
                 std::ostream& erros) {
    std::filesystem::path arquivo;
    if (opcoes.arquivo) {
        arquivo = *opcoes.arquivo;
    } else if (const auto achado = import::arquivoDoLayout(pasta, opcoes.layout)) {
        arquivo = *achado;
    } else {
        erros << "Nenhum arquivo *" << import::letraDoLayout(opcoes.layout) << ".TXT em "
              << pasta.string() << '\n';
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
