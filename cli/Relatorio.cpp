/*
 * Builds the error list or the supplier listing from the data files and emits it as text, as PDF
 * or as both. relatorio() turns the words into an OpcoesRelatorio, and emiteRelatorio() builds the
 * pages once and feeds the same object to each output. Failure messages come from the storage
 * layer's last status, which later calls may overwrite, so the code saves and restores it around
 * work done between a failure and its message. Drawing a PDF is compiled in only with
 * VALIDADOR_PDF.
 */
#include "cli/Relatorio.h"

#include <iostream>
#include <string>
#include <string_view>

#include "cli/Comandos.h"
#include "reports/ListaFornecedores.h"
#include "reports/Paginas.h"
#include "reports/RelatorioErros.h"
#include "reports/TextoRelatorio.h"
#include "run/ArquivoIni.h"
#include "run/TituloRelatorio.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Registros.h"
#include "store/Status.h"

#ifdef VALIDADOR_PDF
#include <QGuiApplication>

#include "pintor/PintorRelatorio.h"
#endif

namespace cli {

namespace {

// The desktop program's default, so both print the same footer over the same folder.
constexpr char contatoPadrao[] = "Validador CONSECANA";

// The text comes from the last storage status and not from `codigo`, so that status must still
// belong to this failure when this is called.
void informaFalha(int codigo, std::ostream& erros) {
    erros << "Erro: " << store::ultimoStatus().texto << " (" << codigo << ")\n";
}

// The mill label as the validation run makes it, read without creating the parameters file.
int rotuloUsina(const std::filesystem::path& pasta, std::string* rotulo) {
    // Cleared first, so a missing file or an empty one succeeds with an empty label.
    rotulo->clear();
    store::ArquivoDados<store::PAR> par(pasta);
    int codigo = par.abre(store::modo::SoLeitura);
    if (codigo == store::erro::ArquivoNaoEncontrado) return store::erro::Nenhum;
    // Each step runs only if the one before it succeeded, so `codigo` keeps the first failure.
    if (codigo == store::erro::Nenhum) codigo = par.posiciona();
    if (codigo == store::erro::Nenhum) codigo = par.proximo();
    if (codigo == store::erro::Nenhum) {
        // The cut to 19 is made in Latin-1, where a byte is a character; after conversion it could
        // split an accented letter. The code and its brackets add 5 characters, so a name of 14
        // fits whole, while one of 16 with code AB makes 21 and ends in " (A".
        const std::string latin1 = std::string(store::semBrancos(par.reg.NOMEUSINA.vista())) +
                                   " (" + std::string(par.reg.CODUSI.vista()) + ")";
        *rotulo = store::latin1ParaUtf8(std::string_view(latin1).substr(0, 19));
    }
    if (codigo == store::erro::FimDosRegistros) codigo = store::erro::Nenhum;
    // Closing the file may change the last status, so the one that explains `codigo` is put back
    // afterwards.
    const store::Status falha = store::ultimoStatus();
    par.fecha();
    store::restauraStatus(falha);
    return codigo;
}

// A settings file that cannot be loaded costs only a warning: the report goes on with the default
// contact, as it does when the entry is absent.
std::string textoContato(const std::filesystem::path& pasta, std::ostream& erros) {
    run::ArquivoIni ini(pasta / "Zentra.INI");
    if (ini.carrega() != 0) {
        erros << "Aviso: " << ini.status().texto << '\n';
        return contatoPadrao;
    }
    return ini.valor("LISTERROS:COMPLETO", "Contato").value_or(contatoPadrao);
}

#ifdef VALIDADOR_PDF
bool gravaPdf(const reports::Relatorio& r, const std::filesystem::path& arquivo,
              std::ostream& erros) {
    // No display is needed to draw into a file.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    // QGuiApplication keeps hold of argc and argv for its whole life, hence static storage, and
    // takes them as writable, hence an array and not a literal.
    static char nome[] = "validador-cli";
    static char* argv[] = {nome, nullptr};
    // The platform is chosen when this object is built, so the environment variable has to be set
    // before it.
    QGuiApplication app(argc, argv);
    QString erro;
    if (gui::gravaPdf(r, QString::fromStdString(arquivo.string()), &erro)) return true;
    erros << "Erro: " << erro.toStdString() << '\n';
    return false;
}
#endif

}  // namespace

// Fixed when the program is built; callers can ask without a conditional of their own.
bool temPdf() {
#ifdef VALIDADOR_PDF
    return true;
#else
    return false;
#endif
}

int emiteRelatorio(const std::filesystem::path& pasta, const OpcoesRelatorio& opcoes,
                   std::ostream& saida, std::ostream& erros) {
    // Checked before any data file is read. It also means that a build without PDF never reaches
    // the end with a PDF request left unanswered.
    if (opcoes.pdf && !temPdf()) {
        erros << "A gravação em PDF não está disponível nesta versão do validador-cli.\n";
        return 3;
    }
    reports::Relatorio r;
    int codigo = 0;
    if (opcoes.tipo == TipoRelatorio::Erros) {
        reports::OpcoesRelatorioErros o;
        o.data = opcoes.data;
        codigo = rotuloUsina(pasta, &o.nomeUsina);
        // The settings are read after the label either way: its failure is taken first.
        const store::Status falhaDoRotulo = store::ultimoStatus();
        // Read even when the label failed, so its warning may appear before the error; the saved
        // status keeps the label's failure as the one reported.
        o.textoContato = textoContato(pasta, erros);
        store::restauraStatus(falhaDoRotulo);
        if (codigo == 0) codigo = reports::MontaRelatorioErros(pasta, o, &r);
    } else {
        codigo = reports::MontaListaFornecedores(pasta, &r);
    }
    if (codigo != 0) {
        informaFalha(codigo, erros);
        return 2;
    }
    // Set only once the pages are built, and before either output uses the report.
    r.titulo = run::tituloDoRelatorio(pasta, opcoes.tipo == TipoRelatorio::Erros
                                                 ? "Lista de Erros"
                                                 : "Listagem dos Fornecedores");
    // The text goes out, flushed, before the PDF is attempted, so it stays on `saida` even if the
    // PDF then fails and the result is 2.
    if (opcoes.texto) saida << reports::TextoRelatorio(r) << std::flush;
#ifdef VALIDADOR_PDF
    if (opcoes.pdf && !gravaPdf(r, *opcoes.pdf, erros)) return 2;
#endif
    return 0;
}

namespace {

const char* const ajudaRelatorio =
    R"(Uso: validador-cli relatorio erros|fornecedores [--texto] [--pdf ARQUIVO]

Monta um relatório impresso a partir dos arquivos de dados da pasta de trabalho:
  erros         a lista de erros da última validação, com a data de hoje
  fornecedores  a listagem dos fornecedores: cargas e toneladas da quinzena por fundo
                agrícola, com o total de cada fornecedor e o total geral

  --texto  mostra as páginas em texto: uma linha por linha impressa, os campos separados por
           tabulação, uma quebra de página (form feed) antes de cada página seguinte; é o
           padrão sem --pdf
  --pdf    grava as páginas no arquivo PDF indicado
)";

struct OpcoesComando {
    std::optional<std::string> tipo, pdf;
    bool texto = false;
};

int relatorio(const std::filesystem::path& pasta, const Uso& uso, const OpcoesComando& o) {
    OpcoesRelatorio opcoes;
    // An absent optional equals neither word, so a missing type falls through to the usage answer.
    if (o.tipo == "erros") {
        opcoes.tipo = TipoRelatorio::Erros;
    } else if (o.tipo == "fornecedores") {
        opcoes.tipo = TipoRelatorio::Fornecedores;
    } else {
        return uso();
    }
    // Set for both types, though only the error list takes the date.
    opcoes.data = hoje();
    if (o.pdf) {
        if (o.pdf->empty()) return uso();
        opcoes.pdf = *o.pdf;
    }
    // Text is the default only without a PDF: --pdf alone writes just the file, and both options
    // together give both outputs.
    opcoes.texto = o.texto || !opcoes.pdf;
    const int r = emiteRelatorio(pasta, opcoes, std::cout, std::cerr);
    return r == 0 ? SaidaOk : r == 3 ? SaidaUso : SaidaFalha;
}

}  // namespace

// --texto takes no value, so it is declared as a plain flag on a bool, while the others keep their
// text through opcao.
void registraRelatorio(LinhaDeComando& linha) {
    auto [c, o] = declara(linha, "relatorio", ajudaRelatorio, relatorio);
    opcao(c, "tipo", o.tipo);
    c.add_flag("--texto", o.texto);
    opcao(c, "--pdf", o.pdf);
}

}  // namespace cli
