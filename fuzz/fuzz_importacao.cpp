// libFuzzer target of the reading of a fortnight's text files: the line reader, the field
// conversions and the imports of A, B and C.
//
// An input holds the three files one after the other, separated by the byte 0x1C (the ASCII file
// separator): A, B, then C. A missing part is an empty file; after the second separator every
// byte belongs to C. Each run writes the files into this process's working directory (made under
// TMPDIR, removed at exit), imports them with a headless Interacao, and aborts on any broken
// promise of the headers involved, so that a wrong result counts as a crash, not only a fault of
// memory.

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "import/Conversoes.h"
#include "import/ImportaArquivos.h"
#include "import/Layouts.h"
#include "store/ArquivoDados.h"
#include "store/ArquivoTexto.h"
#include "store/Registros.h"
#include "store/Tipos.h"

namespace {

constexpr char separador = '\x1C';

void exige(bool condicao, const char* promessa) {
    if (condicao) return;
    std::fprintf(stderr, "Promessa quebrada: %s\n", promessa);
    std::abort();
}

class PastaDeTrabalho {
  public:
    PastaDeTrabalho() {
        std::string modelo =
            (std::filesystem::temp_directory_path() / "validador-fuzz-XXXXXX").string();
        exige(mkdtemp(modelo.data()) != nullptr, "mkdtemp cria a pasta de trabalho");
        caminho_ = modelo;
    }
    ~PastaDeTrabalho() {
        std::error_code ec;
        std::filesystem::remove_all(caminho_, ec);
    }
    PastaDeTrabalho(const PastaDeTrabalho&) = delete;
    PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }

  private:
    std::filesystem::path caminho_;
};

const std::filesystem::path& pastaDeTrabalho() {
    static const PastaDeTrabalho pasta;
    return pasta.caminho();
}

void escreve(const std::filesystem::path& arquivo, std::string_view conteudo) {
    std::ofstream f(arquivo, std::ios::binary | std::ios::trunc);
    f.write(conteudo.data(), static_cast<std::streamsize>(conteudo.size()));
    exige(static_cast<bool>(f), "o arquivo texto é escrito");
}

// A line as the reader gives it.
struct LinhaLida {
    std::string texto;
    bool emBranco;
    bool operator==(const LinhaLida&) const = default;
};

// The lines of one pass over `texto`, from its first line.
std::vector<LinhaLida> umaPassada(store::ArquivoTexto& texto) {
    std::vector<LinhaLida> linhas;
    exige(texto.posiciona() == store::erro::Nenhum, "posiciona num arquivo aberto");
    while (texto.proximo() == store::erro::Nenhum) {
        exige(!texto.emBranco() || texto.linha().find_first_not_of(' ') == std::string_view::npos,
              "a linha em branco só tem brancos");
        linhas.push_back({std::string(texto.linha()), texto.emBranco()});
    }
    return linhas;
}

// The lines of the file as layout L reads them, checking that two passes see the same lines and
// that no line is kept beyond the layout's width.
template <class L>
std::vector<LinhaLida> linhasDoArquivo(const std::filesystem::path& arquivo) {
    store::ArquivoTexto texto(arquivo, L::tamanho);
    exige(texto.abre() == store::erro::Nenhum, "abre o arquivo texto");
    std::vector<LinhaLida> linhas = umaPassada(texto);
    exige(umaPassada(texto) == linhas, "toda passada vê as mesmas linhas");
    for (const LinhaLida& l : linhas)
        exige(l.texto.size() <= L::tamanho, "a linha não passa da largura do layout");
    exige(texto.fecha() == store::erro::Nenhum, "fecha o arquivo texto");
    return linhas;
}

void verificaConversoes(std::string_view campo) {
    for (const auto& [digitos, casas] :
         {std::pair{5, 2}, {8, 3}, {11, 3}, {15, 3}, {18, 0}, {18, 6}})
        exige(std::abs(import::unidadesDecimais(campo, digitos, casas)) <
                  store::potenciaDeDez(digitos),
              "unidadesDecimais cabe nos dígitos");

    // Cut toward zero, the integer is at most one unit from the rounded reading; a field that
    // rounds to 0 (or is no number, or too large for any field) cuts to 0 as well.
    const std::int64_t arredondado = import::unidadesDecimais(campo, 18, 0);
    const store::Long inteiro = import::numeroInteiro(campo);
    if (arredondado == 0) exige(inteiro == 0, "numeroInteiro é 0 quando o arredondado é 0");
    if (inteiro != 0) exige(std::abs(inteiro - arredondado) <= 1, "numeroInteiro corta o número");

    const store::Real real = import::numeroReal(campo);
    exige(std::isfinite(real), "numeroReal é finito");
    // The real is the double nearest the number, which past a double's digits may be the next
    // integer up ("9999998.99999999998" reads as 9999999): one unit apart at most.
    if (inteiro != 0) exige(std::abs(real - inteiro) <= 1, "numeroReal e numeroInteiro concordam");
    const std::int64_t micros = import::unidadesDecimais(campo, 18, 6);
    const double erro = std::abs(real * 1e6 - static_cast<double>(micros));
    if (micros != 0)
        exige(erro <= 1 + std::abs(static_cast<double>(micros)) * 1e-15,
              "numeroReal é o número lido");

    const store::Data data = import::dataDDMMAAAA(campo);
    bool oitoDigitos = campo.size() == 8;
    for (char c : campo)
        oitoDigitos = oitoDigitos && c >= '0' && c <= '9';
    if (!oitoDigitos) {
        exige(data.vazia(), "dataDDMMAAAA só lê oito algarismos");
        return;
    }
    const auto doisDigitos = [&](std::size_t i) {
        return (campo[i] - '0') * 10 + campo[i + 1] - '0';
    };
    const int dia = doisDigitos(0), mes = doisDigitos(2),
              ano = doisDigitos(4) * 100 + doisDigitos(6);
    if (!store::dataValida(dia, mes, ano)) {
        exige(data.vazia(), "dataDDMMAAAA recusa o que não é data");
        return;
    }
    const store::DiaMesAno lida = store::diaMesAno(data);
    exige(lida.dia == dia && lida.mes == mes && lida.ano == ano, "dataDDMMAAAA lê a data escrita");
}

// Slices of several field widths from the first bytes of the input, the conversions' inputs
// beside the fields the imports cut.
void verificaConversoesEmFatias(std::string_view entrada) {
    const std::size_t inicios = std::min<std::size_t>(entrada.size(), 128);
    for (std::size_t i = 0; i < inicios; ++i)
        for (std::size_t largura : {1, 2, 5, 8, 11, 20})
            verificaConversoes(entrada.substr(i, largura));
}

template <class R>
std::vector<R> registrosDe(const std::filesystem::path& pasta) {
    store::ArquivoDados<R> arquivo(pasta);
    std::vector<R> registros;
    exige(arquivo.abre(store::modo::SoLeitura) == store::erro::Nenhum, "abre o arquivo de dados");
    arquivo.posiciona();
    while (arquivo.proximo() == store::erro::Nenhum)
        registros.push_back(arquivo.reg);
    return registros;
}

// An import, whatever its result, leaves no data file and no progress window open.
void exigeTudoFechado(const contexto::Validacao& v, const contexto::InteracaoSilenciosa& ui) {
    exige(ui.progressosAbertos() == 0, "a importação fecha a janela de progresso");
    exige(!v.expa.aberto() && !v.expb.aberto() && !v.expc.aberto(),
          "a importação fecha os arquivos de dados");
}

std::size_t linhasComDados(const std::vector<LinhaLida>& linhas) {
    return static_cast<std::size_t>(
        std::ranges::count_if(linhas, [](const LinhaLida& l) { return !l.emBranco; }));
}

void importa(std::string_view textoA, std::string_view textoB, std::string_view textoC) {
    const std::filesystem::path& pasta = pastaDeTrabalho();
    contexto::InteracaoSilenciosa ui;
    contexto::Validacao v(pasta, ui);
    v.NomeArquivoA = "FZ11021A.TXT";
    v.NomeArquivoB = "FZ11021B.TXT";
    v.NomeArquivoC = "FZ11021C.TXT";
    v.InicioQuinzena = store::dataDe(1, 10, 2021);
    v.FimQuinzena = store::dataDe(15, 10, 2021);
    escreve(v.caminhoNoTrabalho(v.NomeArquivoA), textoA);
    escreve(v.caminhoNoTrabalho(v.NomeArquivoB), textoB);
    escreve(v.caminhoNoTrabalho(v.NomeArquivoC), textoC);

    const std::vector<LinhaLida> linhasA =
        linhasDoArquivo<import::TXA>(v.caminhoNoTrabalho(v.NomeArquivoA));
    const std::vector<LinhaLida> linhasB =
        linhasDoArquivo<import::TXB>(v.caminhoNoTrabalho(v.NomeArquivoB));
    const std::vector<LinhaLida> linhasC =
        linhasDoArquivo<import::TXC>(v.caminhoNoTrabalho(v.NomeArquivoC));

    // Each file is imported even when the one before failed, as far as it can be: C still finds
    // whatever EXPB holds.
    if (import::ImportaArquivoA(v) == 0)
        exige(registrosDe<store::EXPA>(pasta).size() == linhasComDados(linhasA),
              "um registro de EXPA por linha de A com dados");
    exigeTudoFechado(v, ui);

    if (import::ImportaArquivoB(v) == 0) {
        std::size_t comCodigo = 0;
        for (const LinhaLida& l : linhasB)
            comCodigo += import::numeroInteiro(
                             import::Linha<import::TXB>(l.texto).campo(import::TXB::CODFUN)) != 0;
        exige(registrosDe<store::EXPB>(pasta).size() == comCodigo,
              "um registro de EXPB por linha de B com código");
    }
    exigeTudoFechado(v, ui);

    if (import::ImportaArquivoC(v) == 0) {
        const std::vector<store::EXPC> c = registrosDe<store::EXPC>(pasta);
        exige(c.size() == linhasComDados(linhasC), "um registro de EXPC por linha de C com dados");
        for (const store::EXPC& r : c)
            if (r.TIPO.vista() == "2")
                exige(r.DATA == v.FimQuinzena, "o registro da quinzena leva o fim da quinzena");
    }
    exigeTudoFechado(v, ui);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view entrada(reinterpret_cast<const char*>(dados), tamanho);
    verificaConversoesEmFatias(entrada);

    std::string_view partes[3];
    std::string_view resto = entrada;
    for (int i = 0; i < 2; ++i) {
        const std::size_t fim = resto.find(separador);
        partes[i] = resto.substr(0, fim);
        resto = fim == std::string_view::npos ? std::string_view{} : resto.substr(fim + 1);
    }
    partes[2] = resto;
    importa(partes[0], partes[1], partes[2]);
    return 0;
}
