/*
 * Serves the `linha` command, which shows one line of a text file field by field. The words of the
 * command reach linha() as optional strings; it checks them into an OpcoesLinha and calls
 * imprimeLinha(), which settles on a file, has an import::InspetorDeLinhas fill a
 * LinhaInspecionada, and passes that to the text or the JSON printer. Both printers only format
 * what the inspector found. The result travels back as 0, 1 or 2 and becomes the exit status at
 * the end of linha().
 */
#include "cli/Linha.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/Comandos.h"
#include "store/Codificacao.h"

namespace cli {

namespace {

// The line as the user would see it in an editor that guesses the file's encoding as the reader
// does.
std::string linhaLegivel(const import::LinhaInspecionada& l) {
    // When the inspector marks the file as transcoded, the bytes go out as they are; converting
    // them again would turn each accented letter into two wrong ones.
    return l.arquivoTranscodificado ? l.bytes : store::latin1ParaUtf8(l.bytes);
}

// The loop variable must be unsigned: byte E7 then prints as "E7", while a negative char would
// widen to FFFFFFE7 and be cut to "FF". The buffer holds two digits and the terminator.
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
        // Column and width are right-aligned in 4 and 3 places, so column 12 with width 5 gives "
        // 12   5"; larger numbers widen the text and snprintf cuts it at the buffer's end.
        char posicao[32];
        std::snprintf(posicao, sizeof posicao, "%4zu %3zu", c.coluna, c.largura);
        // Names are padded to 16 bytes: one of 5 gets 11 blanks, and one of 16 or more still gets
        // a single blank, so it never runs into the position. Testing the size first keeps the
        // unsigned subtraction from wrapping.
        saida << c.nome << std::string(c.nome.size() < 16 ? 16 - c.nome.size() : 1, ' ') << posicao
              << "  [" << c.texto << "]  " << c.valor << (c.aceito ? "" : "  não converte") << '\n';
    }
}

void imprimeJson(const std::filesystem::path& arquivo, const import::LinhaInspecionada& l,
                 std::size_t linhas, std::ostream& saida) {
    // Made an array explicitly so that a line without fields prints [] and not null. The ordered
    // type keeps the keys in the order they are written here.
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
    // A path given by the caller wins and the folder is not searched; `pasta` matters only when
    // there is none.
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
    // The inspector's own status holds the reason for a failure, so nothing is printed on `saida`
    // unless the line was read.
    if (inspetor.inspeciona(opcoes.layout, opcoes.numero, &linha) != 0) {
        erros << inspetor.status().texto << '\n';
        return 2;
    }
    if (opcoes.formato == FormatoLinha::Json) {
        imprimeJson(arquivo, linha, inspetor.linhas(), saida);
    } else {
        imprimeTexto(arquivo, linha, inspetor.linhas(), saida);
    }
    // Decided after printing, so a line with a field that does not convert is still shown whole.
    return linha.todosAceitos() ? 0 : 1;
}

namespace {

const char* const ajudaLinha =
    R"(Uso: validador-cli linha A|B|C|D NUMERO [--arquivo CAMINHO] [--formato texto|json]

Mostra a linha NUMERO (a primeira é 1) de um arquivo texto do período como a importação a lê:
os bytes, o tamanho diante do leiaute, o fim de linha (CR LF, LF ou nenhum), a codificação
(UTF-8 ou Latin-1) e cada campo do leiaute com coluna, largura, texto e valor convertido.
  --arquivo  o arquivo a ler; sem ele, o mais recente da pasta de trabalho cujo nome termina
             na letra e em .TXT (US11021A.TXT para A)
  --formato  texto (padrão) ou json
Saída: 0 todos os campos convertem, 1 um campo não converte, 2 arquivo ou linha ilegível,
3 uso incorreto.
)";

// Optional strings tell an absent word from an empty one. registraLinha binds these members by
// reference, and the options parser fills them before linha() runs.
struct OpcoesComando {
    std::optional<std::string> letra, numero, arquivo, formato;
};

int linha(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o) {
    // The length is checked before the first character is taken, so neither an empty letter nor
    // "AB" gets as far as layoutDaLetra.
    if (!o.letra || !o.numero || o.letra->size() != 1) return uso();
    OpcoesLinha opcoes;
    const auto layout = import::layoutDaLetra((*o.letra)[0]);
    const auto numero = inteiro(*o.numero);
    // inteiro accepts digits only, at most nine, so "-1" and "1x" fail there and "0" fails here;
    // what is left is at least 1 and fits the unsigned cast. "007" counts as 7.
    if (!layout || !numero || *numero < 1) return uso();
    opcoes.layout = *layout;
    opcoes.numero = static_cast<std::size_t>(*numero);
    if (o.arquivo) {
        if (o.arquivo->empty()) return uso();
        opcoes.arquivo = *o.arquivo;
    }
    // Tested by hand because leFormato also accepts csv and needs a Csv member that FormatoLinha
    // does not have. "texto" and no option both keep the default.
    if (o.formato) {
        if (*o.formato == "json") {
            opcoes.formato = FormatoLinha::Json;
        } else if (*o.formato != "texto") {
            return uso();
        }
    }
    const int r = imprimeLinha(pasta, opcoes, std::cout, std::cerr);
    return r == 0 ? SaidaOk : r == 1 ? SaidaAchados : SaidaFalha;
}

}  // namespace

// Names without dashes are positionals and are filled in the order declared, so `letra` must come
// before `numero`. `o` refers to options that the stored action keeps alive after this function
// returns.
void registraLinha(LinhaDeComando& linhaDeComando) {
    auto [c, o] = declara(linhaDeComando, "linha", ajudaLinha, linha);
    opcao(c, "letra", o.letra);
    opcao(c, "numero", o.numero);
    opcao(c, "--arquivo", o.arquivo);
    opcao(c, "--formato", o.formato);
}

}  // namespace cli
