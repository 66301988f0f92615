// The archive import of the season (Safra.h): each archive checked in memory, then its fortnight
// recomputed from its own texts.

#include <algorithm>
#include <atomic>
#include <cctype>
#include <exception>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "consecana/Acumuladores.h"
#include "consecana/ImagemC.h"
#include "import/ImportaArquivos.h"
#include "import/Layouts.h"
#include "run/QuinzenaDosRegistros.h"
#include "run/Recibo.h"
#include "run/Safra.h"
#include "run/VerificaCompactado.h"
#include "store/ArquivoTexto.h"
#include "store/Codificacao.h"

namespace run {

namespace {

namespace fs = std::filesystem;

// The archives read at once: each holds its texts (some tens of MB for a large mill) until its
// fortnight is made, so the threads bound the memory as well.
constexpr unsigned maisTrabalhadores = 3;

// The archive's text files by their letter, as the run names them ("...A.TXT" to "...D.TXT").
struct Textos {
    std::map<char, std::string> porLetra;
    std::map<char, std::string> membroDaLetra;
};

std::optional<char> letraDoTexto(std::string_view nome) {
    if (nome.size() < 6) return std::nullopt;
    std::string fim(nome.substr(nome.size() - 5));
    for (char& c : fim)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (fim.substr(1) != ".TXT" || fim[0] < 'A' || fim[0] > 'D') return std::nullopt;
    return fim[0];
}

// What differs, item by item, as `verificar` lists it.
std::string motivoDaVerificacao(const Verificacao& v) {
    if (v.resultado == ResultadoVerificacao::Ilegivel) return v.motivo;
    std::string motivo = "difere do recibo (";
    bool primeiro = true;
    for (const ItemVerificado& item : v.itens) {
        if (item.estado == EstadoItem::Confere) continue;
        if (!primeiro) motivo += "; ";
        primeiro = false;
        motivo += item.nome + " " + textoDoEstado(item.estado);
        if (!item.detalhe.empty()) motivo += ": " + item.detalhe;
    }
    return motivo + ")";
}

// Each line of `bytes` read as the imports read a text file (store/ArquivoTexto.h), blank lines
// left out, through porLinha(line, number); false when the text cannot be read.
template <class F>
bool percorreTexto(std::string_view bytes, std::string_view nome, std::size_t largura,
                   F&& porLinha) {
    store::ArquivoTexto texto(bytes, std::string(nome), largura);
    int rc = texto.abre();
    store::Long numero = 0;
    while (rc == 0 && (rc = texto.proximo()) == 0) {
        ++numero;
        if (!texto.emBranco()) porLinha(texto.linha(), numero);
    }
    return rc == store::erro::FimDosRegistros;
}

// The image of C from the loads of A, one record per code as the run computes it; the days beyond
// what the sums hold in memory go to the system's temporary folder.
std::vector<store::EXPCC> imagemDasCargas(std::string_view a, store::Data fimQuinzena, bool* lido) {
    std::error_code ec;
    consecana::SomasPorDia somas(fs::temp_directory_path(ec));
    *lido = percorreTexto(a, "A.TXT", import::TXA::tamanho,
                          [&](std::string_view linha, store::Long numero) {
                              somas.acumula(import::cargaDaLinha(linha, numero));
                          });
    std::vector<store::EXPCC> imagem;
    if (somas.erro() != 0) {
        *lido = false;
        return imagem;
    }
    consecana::SomasPorDia::Leitura leitura = std::move(somas).emOrdem();
    std::vector<consecana::SomasPorDia::Dia> dias;
    while (leitura.proximos(dias, std::size_t{1} << 16)) {
        for (std::size_t inicio = 0, fim = 0; inicio < dias.size(); inicio = fim) {
            while (fim < dias.size() && dias[fim].CODFUN == dias[inicio].CODFUN)
                ++fim;
            imagem.push_back(
                consecana::RegistroDoFundo(dias.data() + inicio, dias.data() + fim, fimQuinzena));
        }
    }
    if (leitura.erro() != 0) *lido = false;
    return imagem;
}

// The fortnight of a checked archive from its receipt and texts; nothing, with `motivo`, when a
// text is missing or cannot be read.
std::optional<QuinzenaDaSafra> quinzenaDosTextos(const Recibo& recibo, const Textos& textos,
                                                 const fs::path& arquivo, std::string* motivo) {
    for (const char letra : {'A', 'B', 'C'}) {
        if (!textos.porLetra.count(letra)) {
            *motivo = std::string("o arquivo compactado não traz o arquivo ") + letra;
            return std::nullopt;
        }
    }
    const store::DiaMesAno inicio = store::diaMesAno(recibo.inicio);
    QuinzenaDaSafra q;
    q.periodo = {inicio.ano, inicio.mes, recibo.qz};
    q.codigoUsina = recibo.codigoUsina;
    q.aprovadaEm = recibo.momento;
    q.origem = arquivo.string();

    bool lido = true;
    auto ilegivel = [&](char letra) {
        *motivo = std::string("arquivo ") + letra + " ilegível no arquivo compactado";
        return std::nullopt;
    };
    const std::vector<store::EXPCC> imagem =
        imagemDasCargas(textos.porLetra.at('A'), recibo.fim, &lido);
    if (!lido) return ilegivel('A');
    std::vector<store::EXPB> b;
    // A code that reads as 0 is no supplier, as in the import of B.
    if (!percorreTexto(textos.porLetra.at('B'), "B.TXT", import::TXB::tamanho,
                       [&](std::string_view linha, store::Long numero) {
                           store::EXPB r = import::fornecedorDaLinha(linha, numero);
                           if (r.CODFUN != 0) b.push_back(std::move(r));
                       }))
        return ilegivel('B');
    std::vector<store::EXPC> c;
    // C's day records, most of C, are none of the season's.
    if (!percorreTexto(textos.porLetra.at('C'), "C.TXT", import::TXC::tamanho,
                       [&](std::string_view linha, store::Long numero) {
                           store::EXPC r = import::mediaDaLinha(linha, numero, recibo.fim);
                           if (r.TIPO[0] == '2' || r.TIPO[0] == '3') c.push_back(std::move(r));
                       }))
        return ilegivel('C');
    std::vector<LinhaFinanceira> d;
    if (const auto texto = textos.porLetra.find('D'); texto != textos.porLetra.end()) {
        q.comFinanceiro = true;
        if (!percorreTexto(texto->second, "D.TXT", import::TXD::tamanho,
                           [&](std::string_view linha, store::Long numero) {
                               d.push_back(leLinhaD(linha, numero));
                           }))
            return ilegivel('D');
    }
    q.fundos = fundosDosRegistros(b, c, imagem, d);
    return q;
}

CompactadoLido leCompactado(const fs::path& arquivo, std::string_view codigoUsina) {
    CompactadoLido r{arquivo, std::nullopt, {}};
    Textos textos;
    const Verificacao v =
        VerificaCompactado(arquivo, [&textos](const std::string& nome, std::string_view bloco) {
            const auto letra = letraDoTexto(nome);
            if (!letra) return;
            // Of two members of one letter, which no run makes, the first counts.
            if (textos.membroDaLetra.try_emplace(*letra, nome).first->second == nome)
                textos.porLetra[*letra].append(bloco);
        });
    if (v.resultado != ResultadoVerificacao::Valido) {
        r.motivo = motivoDaVerificacao(v);
        return r;
    }
    const std::optional<Recibo> recibo = leRecibo(v.recibo);
    if (!recibo) {
        r.motivo = "recibo sem o código da usina, o período ou a data da validação";
        return r;
    }
    if (store::semBrancosFinais(recibo->codigoUsina) != store::semBrancosFinais(codigoUsina)) {
        r.motivo = "é da usina " + recibo->codigoUsina + ", não da usina " +
                   std::string(store::semBrancosFinais(codigoUsina)) + " dos parâmetros";
        return r;
    }
    r.quinzena = quinzenaDosTextos(*recibo, textos, arquivo, &r.motivo);
    return r;
}

// The archives of `pasta`, "*.ZIP" whatever the case, in the order of their names.
std::vector<fs::path> compactadosDaPasta(const fs::path& pasta) {
    std::vector<fs::path> arquivos;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::string extensao = it->path().extension().string();
        for (char& c : extensao)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (extensao == ".ZIP" && it->is_regular_file(ec)) arquivos.push_back(it->path());
    }
    std::sort(arquivos.begin(), arquivos.end(),
              [](const fs::path& x, const fs::path& y) { return x.filename() < y.filename(); });
    return arquivos;
}

}  // namespace

std::vector<CompactadoLido> leCompactados(const fs::path& pasta, std::string_view codigoUsina,
                                          const std::function<void(int, int)>& progresso) {
    const std::vector<fs::path> arquivos = compactadosDaPasta(pasta);
    std::vector<CompactadoLido> lidos(arquivos.size());
    std::atomic<std::size_t> proximo = 0;
    std::mutex mutex;
    int feitos = 0;
    auto trabalha = [&] {
        for (std::size_t i; (i = proximo++) < arquivos.size();) {
            try {
                lidos[i] = leCompactado(arquivos[i], codigoUsina);
            } catch (const std::bad_alloc&) {
                lidos[i] = {arquivos[i], std::nullopt, "memória insuficiente para lê-lo"};
            } catch (const std::exception& e) {
                lidos[i] = {arquivos[i], std::nullopt, std::string("falha ao lê-lo: ") + e.what()};
            }
            const std::lock_guard<std::mutex> trava(mutex);
            ++feitos;
            if (progresso) progresso(feitos, static_cast<int>(arquivos.size()));
        }
    };
    const std::size_t threads = std::min<std::size_t>(
        {arquivos.size(), maisTrabalhadores, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> trabalhadores;
    for (std::size_t t = 1; t < threads; ++t)
        trabalhadores.emplace_back(trabalha);
    trabalha();
    for (std::thread& t : trabalhadores)
        t.join();
    return lidos;
}

}  // namespace run
