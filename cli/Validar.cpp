// validar: validates a fortnight and packs the approved period.
#include <iostream>

#include "cli/Comandos.h"
#include "cli/Listagem.h"
#include "contexto/Interacao.h"
#include "contexto/Validacao.h"
#include "run/ArquivoIni.h"
#include "run/CompactaArquivos.h"
#include "run/PreparaValidacao.h"

namespace cli {

namespace {

const char* const ajuda =
    R"(Uso: validador-cli validar --ano AAAA --mes MM --qz 1|2 [--origem PASTA] [--destino PASTA]

Valida a quinzena: copia os arquivos texto da pasta de origem, importa, recalcula a imagem
do arquivo C, confere e, sem diferenças, compacta o período na pasta de destino e grava ao
lado do arquivo compactado P.ZIP o seu recibo (P.recibo.txt) e o seu SHA-256 (P.ZIP.sha256).
As pastas omitidas vêm de Zentra.INI; as usadas são gravadas nele.
Mostra a mensagem do resultado e a lista de erros.
)";

struct Opcoes {
    std::optional<std::string> ano, mes, qz, origem, destino;
};

// Checks the period, runs the validation, saves the folders used and prints the outcome with the
// error list. Warnings go to the error stream and do not change the exit code.
int executa(const std::filesystem::path& pasta, const Uso& uso, const Opcoes& o) {
    auto numero = [](const std::optional<std::string>& s) {
        // A missing option and one that is not a number both become -1, which the range test below
        // refuses, so one test covers all the cases.
        return s ? inteiro(*s).value_or(-1) : -1;
    };
    const int ano = numero(o.ano);
    const int mes = numero(o.mes);
    const int qz = numero(o.qz);
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || (qz != 1 && qz != 2)) return uso();

    contexto::InteracaoSilenciosa ui(&std::cerr);
    ui.guardaProcessos = false;
    contexto::Validacao v(pasta, ui);
    v.ANO = ano;
    v.MES = mes;
    v.QZ = qz;
    run::PreparaValidacao prepara(v, hoje());
    if (!prepara.abre()) return SaidaFalha;

    run::ArquivoIni ini(pasta / "Zentra.INI");
    // An unreadable file gives only a warning, since the folders can still come from the options.
    if (ini.carrega() != 0) std::cerr << "Aviso: " << ini.status().texto << '\n';
    prepara.lePastas(ini);
    // The options must come after lePastas to override the file. With only --origem given, the
    // source is the one typed and the destination stays as read from the file.
    if (o.origem) prepara.PASTADADOS = *o.origem;
    if (o.destino) prepara.PASTADESTINODADOS = *o.destino;

    const run::Resultado r = prepara.valida();
    // Refused for another run in the working directory, it leaves everything as it was.
    if (prepara.pastaOcupada()) return SaidaFalha;
    // The run's outcome stands whatever became of its record.
    if (!prepara.statusHistorico().ok())
        std::cerr << "Aviso: histórico não gravado: " << prepara.statusHistorico().texto << '\n';
    // Saved after the run and after the test for an occupied folder, so a run turned away there
    // does not touch the file. Folders typed as options become the defaults of the next run, even
    // when the validation is refused.
    prepara.gravaPastas(ini);
    if (ini.grava() != 0) std::cerr << "Aviso: " << ini.status().texto << '\n';

    if (r == run::Resultado::Recusado) return SaidaFalha;
    // The last message box holds the outcome. back() needs at least one box, so a result that gets
    // this far must have shown one.
    const contexto::Caixa& resultado = ui.caixas().back();
    std::cout << resultado.titulo << '\n';
    std::string texto = resultado.texto;
    // The box text uses '|' as its line break: "A|B" prints as two lines.
    for (char& c : texto)
        if (c == '|') c = '\n';
    std::cout << texto << "\n\n";
    if (r == run::Resultado::Aprovado)
        std::cout << "Arquivo compactado: "
                  << run::caminhoDoArquivoZip(prepara.PASTADESTINODADOS, v) << "\n\n";
    imprimeErros(pasta, FormatoErros::Texto, std::cout, std::cerr);
    // A run that finished without approval returns SaidaAchados, which keeps it apart from the
    // failures above.
    return r == run::Resultado::Aprovado ? SaidaOk : SaidaAchados;
}

}  // namespace

void registraValidar(LinhaDeComando& linha) {
    // Words beyond the options are ignored here by explicit choice; the other commands leave this
    // argument at its default.
    auto [c, o] = declara(linha, "validar", ajuda, executa, PalavrasAMais::Ignoradas);
    opcao(c, "--ano", o.ano);
    opcao(c, "--mes", o.mes);
    opcao(c, "--qz", o.qz);
    opcao(c, "--origem", o.origem);
    opcao(c, "--destino", o.destino);
}

}  // namespace cli
