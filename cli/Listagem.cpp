/*
 * Prints data files as tab-separated tables, the error file in three formats, and passes
 * spreadsheet exports on to run. A file's name is known only at run time, so imprimeArquivo() maps
 * it to a record type and listaRegistros() walks that type's field list for both header and rows.
 * Each read follows the same order: open, position, call proximo() until it fails, then tell the
 * end of the records from a real error. The functions return 0, 3 for an unknown file or key, or a
 * failure code, which listar() turns into an exit status.
 */
#include "cli/Listagem.h"

#include <atomic>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>

#include "checks/Renderizacao.h"
#include "cli/Comandos.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"

namespace cli {

namespace {

// The valorTabela overloads give the text of one field; listaRegistros lets the compiler choose by
// the field's type, so a record with a new field type needs an overload here.
std::string valorTabela(store::Long v) {
    return std::to_string(v);
}
// Fifteen significant digits hide the binary rounding of a double: 0.1 prints as 0.1, where
// seventeen would give 0.10000000000000001.
std::string valorTabela(store::Real v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}
// An empty date gives an empty cell; the tabs around it are still written, so later columns keep
// their place.
std::string valorTabela(store::Data d) {
    return d.vazia() ? std::string() : checks::data(d);
}
template <int D, int P>
std::string valorTabela(store::Decimal<D, P> d) {
    return d.texto();
}
// Trailing blanks are dropped while the text is still Latin-1, then the rest is converted for the
// UTF-8 output.
template <std::size_t N>
std::string valorTabela(const store::Texto<N>& t) {
    return store::latin1ParaUtf8(t.semBrancosFinais());
}

// The key of file `prefixo` named `nome`; nullptr, with a message, when it has none of that name.
const store::Chave* achaChave(std::string_view prefixo, const std::vector<store::Chave>& chaves,
                              const std::string& nome, std::ostream& erros) {
    // The match is exact, capitals included. The result points into `chaves`, so it is valid only
    // as long as that vector, and callers may derive the key's index from it.
    for (const store::Chave& c : chaves)
        if (c.nome == nome) return &c;
    erros << "Chave desconhecida de " << prefixo << ": " << nome << '\n';
    return nullptr;
}

// The list of known names comes from the registry of files, not from the branches of
// imprimeArquivo.
int arquivoDesconhecido(std::string_view arquivo, std::ostream& erros) {
    erros << "Arquivo desconhecido: " << arquivo << " (conhecidos:";
    for (const store::Descritor* d : store::arquivosRegistrados)
        erros << ' ' << d->prefixo;
    erros << ")\n";
    return 3;
}

// Takes the message and the code from the file object itself, so it must be called before another
// operation on `f` changes its status.
int falhaDoArquivo(const store::ArquivoDadosBase& f, std::ostream& erros) {
    erros << "Erro: " << f.status().texto << " (" << f.status().codigo << ")\n";
    return f.status().codigo;
}

// Lists a file of record type R, in physical order or by a key. The rows are written as they are
// read, so a failure halfway leaves the earlier ones on `saida`.
template <class R>
int listaRegistros(const std::filesystem::path& pasta, const std::optional<std::string>& chave,
                   std::ostream& saida, std::ostream& erros) {
    // -1 stands for physical order; a key's index is 0 or more.
    int indice = -1;
    if (chave) {
        const store::Chave* c = achaChave(R::descritor.prefixo, R::chaves(), *chave, erros);
        if (!c) return 3;
        // The distance from the vector's first element is the key's index: the third key gives 2.
        // This needs R::chaves() to yield the same vector in both calls.
        indice = static_cast<int>(c - R::chaves().data());
    }
    store::ArquivoDados<R> f(pasta);
    if (f.abreOuCria(store::modo::SoLeitura | store::modo::NegaNada) != 0)
        return falhaDoArquivo(f, erros);
    // The position is set before the first proximo(), which then delivers the records in the order
    // chosen here.
    if ((indice < 0 ? f.posiciona() : f.posicionaChave(indice)) != 0)
        return falhaDoArquivo(f, erros);

    std::apply(
        [&](auto... c) {
            // The fold runs left to right and changes the separator after the first name, so
            // fields A, B and C give "A", tab, "B", tab, "C" with no tab at the end.
            const char* separador = "";
            ((saida << separador << c.nome, separador = "\t"), ...);
        },
        R::campos());
    saida << '\n';
    while (f.proximo() == 0) {
        // Each descriptor holds a pointer to a member, applied to the current record. Walking the
        // same R::campos() as the header keeps every value under its own name.
        std::apply(
            [&](auto... c) {
                const char* separador = "";
                ((saida << separador << valorTabela(f.reg.*c.membro), separador = "\t"), ...);
            },
            R::campos());
        saida << '\n';
    }
    // Any nonzero code ends the loop, but only the end of the records is a normal finish.
    if (f.status().codigo != store::erro::FimDosRegistros) return falhaDoArquivo(f, erros);
    return 0;
}

// A JSON string literal; the text is UTF-8 already, and a stray byte is replaced, never thrown.
std::string jsonTexto(std::string_view s) {
    return nlohmann::json(std::string(s))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string csvTexto(std::string_view s) {
    // Every value is quoted, so commas and line breaks need no test of their own. The text 5" x
    // becomes "5"" x", and an empty one becomes "".
    std::string r = "\"";
    for (char c : s)
        r += c == '"' ? std::string("\"\"") : std::string(1, c);
    return r + "\"";
}

void escreveJson(const nlohmann::ordered_json& j, std::ostream& saida) {
    saida << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

int imprimeErros(const std::filesystem::path& pasta, FormatoErros formato, std::ostream& saida,
                 std::ostream& erros) {
    store::ArquivoDados<store::ERR> err(pasta);
    if (err.abreOuCria(store::modo::SoLeitura | store::modo::NegaNada) != 0)
        return falhaDoArquivo(err, erros);
    // Without this key the errors would not be sure to come in NUMERO order.
    if (err.posicionaChave(store::ERR::CP_NUMERO) != 0) return falhaDoArquivo(err, erros);
    if (formato == FormatoErros::Csv) saida << "NUMERO,TIPODEERRO\n";
    if (formato == FormatoErros::Json) saida << "[";
    // Tells whether a comma is due before the next JSON element, and after the loop whether there
    // was any element at all.
    bool primeiro = true;
    while (err.proximo() == 0) {
        const std::string texto = store::latin1ParaUtf8(err.reg.TIPODEERRO.semBrancosFinais());
        switch (formato) {
            case FormatoErros::Texto:
                // setw holds for the next value only, so it pads NUMERO and leaves the text alone.
                saida << std::setw(5) << err.reg.NUMERO << ' ' << texto << '\n';
                break;
            case FormatoErros::Csv:
                saida << err.reg.NUMERO << ',' << csvTexto(texto) << '\n';
                break;
            case FormatoErros::Json:
                saida << (primeiro ? "\n  " : ",\n  ") << "{\"numero\": " << err.reg.NUMERO
                      << ", \"texto\": " << jsonTexto(texto) << '}';
                break;
        }
        primeiro = false;
    }
    // The array is closed before the status is checked, so the brackets balance even when reading
    // stopped on an error. With no records the output is "[]" on one line.
    if (formato == FormatoErros::Json) saida << (primeiro ? "]\n" : "\n]\n");
    if (err.status().codigo != store::erro::FimDosRegistros) return falhaDoArquivo(err, erros);
    return 0;
}

int imprimeArquivo(const std::filesystem::path& pasta, std::string_view arquivo,
                   const std::optional<std::string>& chave, std::ostream& saida,
                   std::ostream& erros) {
    // Each branch instantiates listaRegistros for one record type. The names are compared exactly,
    // so "par" is unknown.
    if (arquivo == "PAR") return listaRegistros<store::PAR>(pasta, chave, saida, erros);
    if (arquivo == "EXPA") return listaRegistros<store::EXPA>(pasta, chave, saida, erros);
    if (arquivo == "EXPB") return listaRegistros<store::EXPB>(pasta, chave, saida, erros);
    if (arquivo == "EXPC") return listaRegistros<store::EXPC>(pasta, chave, saida, erros);
    if (arquivo == "EXPD") return listaRegistros<store::EXPD>(pasta, chave, saida, erros);
    if (arquivo == "EXPCC") return listaRegistros<store::EXPCC>(pasta, chave, saida, erros);
    if (arquivo == "ERR") return listaRegistros<store::ERR>(pasta, chave, saida, erros);
    return arquivoDesconhecido(arquivo, erros);
}

int exportaArquivo(const std::filesystem::path& pasta, std::string_view arquivo,
                   const std::optional<std::string>& chave, run::FormatoExportacao formato,
                   const std::optional<std::filesystem::path>& destino, std::ostream& saida,
                   std::ostream& erros) {
    reports::ColunasLista lista;
    if (!reports::colunasDoArquivo(arquivo, &lista)) return arquivoDesconhecido(arquivo, erros);
    store::DefinicaoConsulta def = reports::definicaoDe(lista, 0);
    // A key replaces the default order of the definition with the key's own component fields, in
    // their sequence.
    if (chave) {
        const store::Chave* c = achaChave(arquivo, *lista.esquema->chaves, *chave, erros);
        if (!c) return 3;
        def.ordem.assign(c->componentes.begin(), c->componentes.end());
    }
    // The export takes a cancel flag and a progress callback; here the flag stays false and the
    // callback does nothing, so this caller never interrupts it.
    const std::atomic<bool> cancelar{false};
    const auto semProgresso = [](std::int64_t, std::int64_t) {};
    std::string erro;
    // Only one branch runs, so `def` is moved once. The branch without a destination always writes
    // CSV and does not look at `formato`; listar() refuses xlsx without --saida before coming
    // here.
    const int rc = destino ? run::exportaLista(pasta, lista.colunas, std::move(def), formato,
                                               *destino, semProgresso, cancelar, &erro)
                           : run::exportaCsv(pasta, lista.colunas, std::move(def), saida,
                                             semProgresso, cancelar, &erro);
    if (rc != 0) erros << "Erro: " << erro << '\n';
    return rc;
}

namespace {

const char* const ajudaListar =
    R"(Uso: validador-cli listar ARQUIVO [--chave NOME] [--formato texto|csv|xlsx] [--saida ARQUIVO]

Mostra um arquivo de dados (PAR, EXPA, EXPB, EXPC, EXPD, EXPCC ou ERR) ou o exporta para uma
planilha:
  --chave    a ordem da chave indicada (por exemplo CP_NCERT); sem ela, em texto a ordem física
             e em csv e xlsx a primeira ordem da janela de consulta do arquivo
  --formato  texto (padrão): todos os campos de cada registro, separados por tabulações;
             csv ou xlsx: a exportação da janela de consulta do arquivo, com as suas colunas,
             títulos e formatos, como o botão de exportar da janela a grava
  --saida    o arquivo da exportação, gravado inteiro ou não gravado; sem ela, o csv sai na
             saída padrão (o xlsx a exige)
Saída: 0 mostrado ou exportado, 2 falha na leitura ou na gravação, 3 uso incorreto.
)";

struct OpcoesListar {
    std::optional<std::string> arquivo, chave, formato, saida;
};

int listar(const std::filesystem::path& pasta, const Uso& uso, const OpcoesListar& o) {
    if (!o.arquivo) return uso();
    std::optional<std::filesystem::path> saida;
    // An empty --saida is wrong usage, not the same as leaving the option out, which sends csv to
    // standard output.
    if (o.saida) {
        saida = *o.saida;
        if (saida->empty()) return uso();
    }
    const std::string nome = o.formato.value_or("texto");
    int r = 0;
    if (nome == "texto") {
        // Refused rather than ignored, since the table goes to standard output and the named file
        // would never appear.
        if (saida) return uso("A opção --saida vale só para os formatos csv e xlsx.");
        r = imprimeArquivo(pasta, *o.arquivo, o.chave, std::cout, std::cerr);
    } else if (nome == "csv" || nome == "xlsx") {
        if (nome == "xlsx" && !saida) return uso("O formato xlsx exige --saida ARQUIVO.");
        r = exportaArquivo(
            pasta, *o.arquivo, o.chave,
            nome == "csv" ? run::FormatoExportacao::Csv : run::FormatoExportacao::Xlsx, saida,
            std::cout, std::cerr);
    } else {
        return uso();
    }
    return r == 0 ? SaidaOk : r == 3 ? SaidaUso : SaidaFalha;
}

}  // namespace

// `arquivo` has no dashes and is the one positional. It is not marked as required here; listar()
// answers its absence with the command's help.
void registraListar(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "listar", ajudaListar, listar);
    opcao(c, "arquivo", o.arquivo);
    opcao(c, "--chave", o.chave);
    opcao(c, "--formato", o.formato);
    opcao(c, "--saida", o.saida);
}

}  // namespace cli
