// Whole validation runs of the command-line program against reference files recorded from an
// earlier build: for each input of a small table (approved, with findings from every step, and
// each way a run stops), the exit status, the boxes and the error list, every record of every
// data file with each field as stored and each key's order, and the archive's members and bytes
// (its timestamps aside). A faster design of any stage must leave all of it as it is.
//
// With VALIDADOR_GRAVA_REFERENCIA=1 in the environment the files are written instead of compared.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/ApoioCli.h"
#include "store/ArquivoDados.h"
#include "store/Sha256.h"

namespace {

namespace fs = std::filesystem;
using apoio::Execucao;
using apoio::Quinzena;

std::string bytesLegiveis(std::string_view s) {
    std::string r;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            r += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            r += buf;
        }
    }
    return r;
}

// A field's stored value, exactly: integers and dates as numbers, decimals in their units, reals
// to their last bit, texts byte for byte.
std::string valorBruto(store::Long v) {
    return std::to_string(v);
}
std::string valorBruto(store::Real v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string valorBruto(store::Data d) {
    return "d" + std::to_string(d.dia);
}
template <int D, int P>
std::string valorBruto(store::Decimal<D, P> d) {
    return std::to_string(d.unidades()) + "e-" + std::to_string(P);
}
template <std::size_t N>
std::string valorBruto(const store::Texto<N>& t) {
    return "'" + bytesLegiveis(t.vista()) + "'";
}

// Data file R read back through the store: a header, each record in physical order with its
// rowid, and the rowids in the order of each key.
template <class R>
void despeja(const fs::path& pasta, std::ostream& saida) {
    store::ArquivoDados<R> f(pasta);
    saida << "== " << R::descritor.prefixo << '\n';
    if (f.abre(store::modo::SoLeitura | store::modo::NegaNada) != 0) {
        saida << "(não abre: " << f.status().codigo << ")\n";
        return;
    }
    std::apply(
        [&](auto... c) {
            saida << "rowid";
            ((saida << '\t' << c.nome), ...);
        },
        R::campos());
    saida << '\n';
    f.posiciona();
    while (f.proximo() == 0) {
        saida << f.rowid();
        std::apply([&](auto... c) { ((saida << '\t' << valorBruto(f.reg.*c.membro)), ...); },
                   R::campos());
        saida << '\n';
    }
    if (f.status().codigo != store::erro::FimDosRegistros)
        saida << "(leitura falhou: " << f.status().codigo << ")\n";
    for (std::size_t k = 0; k < R::chaves().size(); ++k) {
        saida << "-- " << R::chaves()[k].nome << ':';
        f.posicionaChave(static_cast<int>(k));
        while (f.proximo() == 0)
            saida << ' ' << f.rowid();
        saida << '\n';
    }
}

// The archive's bytes with the DOS time and date of every local and central header set to 0.
std::string semDatas(std::string zip) {
    auto u16 = [&](std::size_t p) {
        return static_cast<std::size_t>(static_cast<unsigned char>(zip[p])) |
               static_cast<std::size_t>(static_cast<unsigned char>(zip[p + 1])) << 8;
    };
    for (std::size_t p = 0; p + 46 <= zip.size(); ++p) {
        if (zip.compare(p, 4, "PK\x03\x04", 4) == 0) {
            std::fill_n(zip.begin() + static_cast<std::ptrdiff_t>(p + 10), 4, '\0');
        } else if (zip.compare(p, 4, "PK\x01\x02", 4) == 0) {
            std::fill_n(zip.begin() + static_cast<std::ptrdiff_t>(p + 12), 4, '\0');
            p += 45 + u16(p + 28) + u16(p + 30) + u16(p + 32);
        }
    }
    return zip;
}

void despejaZip(const fs::path& pasta, std::ostream& saida) {
    saida << "== arquivo compactado\n";
    std::vector<fs::path> zips;
    for (const auto& e : fs::directory_iterator(pasta))
        zips.push_back(e.path());
    std::sort(zips.begin(), zips.end());
    if (zips.empty()) saida << "(nenhum)\n";
    for (const fs::path& z : zips) {
        // The receipt beside the archive holds the run's date and time: only its name is fixed.
        if (z.extension() != ".ZIP") {
            saida << z.filename().string() << " (ao lado)\n";
            continue;
        }
        saida << z.filename().string() << ' ' << store::sha256Hex(semDatas(apoio::leArquivo(z)))
              << '\n';
        int erro = 0;
        zip_t* zip = zip_open(z.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &erro);
        if (!zip) {
            saida << "(não abre: " << erro << ")\n";
            continue;
        }
        zip_close(zip);
        for (const auto& [nome, bytes] : apoio::conteudoDoZip(z))
            saida << nome << ' ' << bytes.size() << ' ' << store::sha256Hex(bytes) << '\n';
    }
}

// A text file's line `linha` (from 0) of CR LF lines of `tamanho` bytes, field `campo` rewritten.
void trocaCampo(std::string& arquivo, std::size_t tamanho, std::size_t linha,
                const import::CampoLayout& campo, std::string_view texto) {
    std::string valor(texto);
    valor.resize(campo.largura, ' ');
    arquivo.replace(linha * (tamanho + 2) + campo.coluna - 1, campo.largura, valor);
}

struct Pastas {
    fs::path trabalho, origem, destino;
};

struct Caso {
    const char* nome;
    char validarD;
    // Writes the period into the source folder (and may plant a fault anywhere).
    std::function<void(const Pastas&)> prepara;
};

Execucao roda(const fs::path& raiz, const Pastas& p, std::vector<std::string> argumentos) {
    argumentos.insert(argumentos.begin(), {"--pasta-trabalho", p.trabalho.string()});
    return apoio::executa(apoio::cli(std::move(argumentos)), raiz);
}

// The example generator's period of mill "US", of 60 loads over 12 funds.
std::function<void(const Pastas&)> exemplo(bool comErros) {
    return [comErros](const Pastas& p) {
        std::vector<std::string> args = {
            "exemplo",     "--destino", p.origem.string(), "--ano",    Quinzena::ano, "--mes",
            Quinzena::mes, "--qz",      Quinzena::qz,      "--cargas", "60",          "--fundos",
            "12"};
        if (comErros) args.push_back("--com-erros");
        const Execucao e = roda(p.origem.parent_path(), p, args);
        ASSERT_EQ(e.status, 0) << e.erros;
    };
}

// The small approved period of the test helpers, changed by `muda` before it is written.
std::function<void(const Pastas&)> quinzena(std::function<void(Quinzena&)> muda) {
    return [muda](const Pastas& p) {
        Quinzena q = apoio::quinzenaAprovada(30, 4);
        muda(q);
        q.escreve(p.origem);
    };
}

// The small approved period, written whole, and then a fault planted beside it.
std::function<void(const Pastas&)> aprovadaMas(std::function<void(const Pastas&)> falha) {
    return [falha](const Pastas& p) {
        apoio::quinzenaAprovada(30, 4).escreve(p.origem);
        falha(p);
    };
}

// A folder where the data file `nome` should be, so that it can be neither created nor opened.
std::function<void(const Pastas&)> semArquivoDeDados(std::string nome) {
    return [nome](const Pastas& p) { fs::create_directory(p.trabalho / (nome + ".db")); };
}

const Caso casos[] = {
    {"aprovado", 'S', exemplo(false)},
    {"achados-de-cada-passo", 'N', exemplo(true)},
    {"linhas-em-branco", 'N', quinzena([](Quinzena& q) {
         q.a.insert(3 * (import::TXA::tamanho + 2), "\r\n" + std::string(20, ' ') + "\r\n");
         q.b.insert(import::TXB::tamanho + 2, "\r\n");
         q.c += "\r\n";
     })},
    {"certificado-da-primeira-na-ultima", 'N', quinzena([](Quinzena& q) {
         trocaCampo(q.a, import::TXA::tamanho, 0, import::TXA::NCERT, "99999999");
         trocaCampo(q.a, import::TXA::tamanho, 29, import::TXA::NCERT, "99999999");
     })},
    {"certificado-zero-repetido", 'N', quinzena([](Quinzena& q) {
         trocaCampo(q.a, import::TXA::tamanho, 0, import::TXA::NCERT, "");
         trocaCampo(q.a, import::TXA::tamanho, 1, import::TXA::NCERT, "00000000");
     })},
    {"codigo-repetido-em-b", 'N',
     quinzena([](Quinzena& q) { q.b += q.b.substr(import::TXB::tamanho + 2); })},
    {"codigo-de-a-ausente-de-b", 'N', quinzena([](Quinzena& q) {
         trocaCampo(q.a, import::TXA::tamanho, 6, import::TXA::CODFUN, "999");
     })},
    {"copia-sem-c", 'N',
     aprovadaMas([](const Pastas& p) { fs::remove(p.origem / Quinzena().nomeC()); })},
    {"a-nao-cria", 'N', aprovadaMas(semArquivoDeDados("VXDAT90A"))},
    {"c-nao-cria", 'N', aprovadaMas(semArquivoDeDados("VXDAT90C"))},
    {"imagem-nao-cria", 'N', aprovadaMas(semArquivoDeDados("VXDAT9CC"))},
    {"erros-nao-cria", 'N', aprovadaMas(semArquivoDeDados("VXDATERR"))},
    {"destino-inexistente", 'N', aprovadaMas([](const Pastas& p) { fs::remove(p.destino); })},
};

// The whole outcome of one case, with the temporary root written as "<raiz>".
std::string resultadoDe(const Caso& c) {
    apoio::PastaTemporaria raiz;
    const Pastas p{raiz / "trabalho", raiz / "origem", raiz / "destino"};
    for (const fs::path& d : {p.trabalho, p.origem, p.destino})
        fs::create_directory(d);
    const Execucao par = roda(raiz.caminho(), p,
                              {"parametros", "--codigo", "US", "--unidade", "USINA TESTE", "--cnpj",
                               "11222333000181", "--validar-d", std::string(1, c.validarD)});
    EXPECT_EQ(par.status, 0) << par.erros;
    c.prepara(p);

    const Execucao e =
        roda(raiz.caminho(), p,
             {"validar", "--ano", Quinzena::ano, "--mes", Quinzena::mes, "--qz", Quinzena::qz,
              "--origem", p.origem.string(), "--destino", p.destino.string()});
    std::ostringstream r;
    r << "== status " << e.status << " sinal " << e.sinal << '\n';
    r << "== saída\n" << e.saida << "== erros\n" << e.erros;
    despeja<store::PAR>(p.trabalho, r);
    despeja<store::ERR>(p.trabalho, r);
    despeja<store::EXPA>(p.trabalho, r);
    despeja<store::EXPB>(p.trabalho, r);
    despeja<store::EXPC>(p.trabalho, r);
    despeja<store::EXPD>(p.trabalho, r);
    despeja<store::EXPCC>(p.trabalho, r);
    if (fs::is_directory(p.destino)) despejaZip(p.destino, r);
    return apoio::troca(r.str(), raiz.caminho().string(), "<raiz>");
}

std::vector<std::string> linhasDe(const std::string& texto) {
    std::vector<std::string> linhas;
    std::istringstream s(texto);
    for (std::string l; std::getline(s, l);)
        linhas.push_back(l);
    return linhas;
}

// A unified-style listing of the lines that differ (from a longest common subsequence), with
// their line numbers in the reference, at most `limite` of them.
std::string diferencas(const std::vector<std::string>& esperado,
                       const std::vector<std::string>& obtido, std::size_t limite = 40) {
    const std::size_t n = esperado.size(), m = obtido.size();
    std::vector<std::vector<unsigned>> lcs(n + 1, std::vector<unsigned>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i][j] = esperado[i] == obtido[j] ? lcs[i + 1][j + 1] + 1
                                                 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    std::ostringstream r;
    std::size_t i = 0, j = 0, mostradas = 0;
    while ((i < n || j < m) && mostradas < limite) {
        if (i < n && j < m && esperado[i] == obtido[j]) {
            ++i;
            ++j;
        } else if (j < m && (i == n || lcs[i][j + 1] >= lcs[i + 1][j])) {
            r << "+" << i + 1 << ": " << obtido[j] << '\n';
            ++j;
            ++mostradas;
        } else {
            r << "-" << i + 1 << ": " << esperado[i] << '\n';
            ++i;
            ++mostradas;
        }
    }
    return r.str();
}

TEST(ReferenciaTest, EachRunMatchesItsRecordedOutcomeLineByLine) {
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string obtido = resultadoDe(c);
        const fs::path arquivo = fs::path(VALIDADOR_REFERENCIA) / (std::string(c.nome) + ".txt");
        const auto esperado = apoio::referencia(arquivo, obtido);
        if (!esperado) continue;
        EXPECT_TRUE(*esperado == obtido)
            << "diferenças de " << arquivo.filename() << " (- referência, + agora):\n"
            << diferencas(linhasDe(*esperado), linhasDe(obtido));
    }
}

}  // namespace
