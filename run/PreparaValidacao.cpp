#include "run/PreparaValidacao.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "checks/ValidaArquivos.h"
#include "consecana/ImagemC.h"
#include "import/ImportaArquivos.h"
#include "run/CompactaArquivos.h"
#include "run/Parametros.h"
#include "run/Recibo.h"
#include "run/RegistroDeExecucao.h"
#include "run/TravaValidacao.h"
#include "store/Codificacao.h"
#include "store/DescarteAdiado.h"
#include "store/Sha256.h"

namespace run {

namespace {

std::string doisDigitos(int n) {
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// Copies `origem` onto a new file `destino`, with the source's permissions, and gives the system's
// own error: the standard library's copy reports a refused write (a full disk) as a mere I/O
// error. A copy that fails is removed, so that no part of a text stands for the whole.
std::error_code copiaArquivo(const std::filesystem::path& origem,
                             const std::filesystem::path& destino) {
    auto erroDoSistema = [] { return std::error_code(errno, std::generic_category()); };
    const int de = ::open(origem.c_str(), O_RDONLY | O_CLOEXEC);
    if (de < 0) return erroDoSistema();
    struct stat st {};
    std::error_code ec;
    if (::fstat(de, &st) != 0) {
        ec = erroDoSistema();
    } else if (!S_ISREG(st.st_mode)) {
        ec = std::make_error_code(std::errc::not_supported);
    }
    const int para =
        ec ? -1
           : ::open(destino.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (!ec && para < 0) ec = erroDoSistema();
    // The kernel copies between the files without the bytes passing through this process; a file
    // system that cannot has them read and written.
    bool porLeitura = false;
    std::vector<char> bloco;
    for (off_t copiados = 0; !ec && copiados < st.st_size;) {
        const std::size_t falta = static_cast<std::size_t>(st.st_size - copiados);
        ssize_t n = -1;
        if (!porLeitura) {
            n = ::sendfile(para, de, &copiados, falta);
            porLeitura = n < 0 && (errno == EINVAL || errno == ENOSYS);
            if (porLeitura) continue;
        } else {
            bloco.resize(std::min<std::size_t>(falta, 1 << 20));
            n = ::pread(de, bloco.data(), bloco.size(), copiados);
            if (n > 0) n = ::write(para, bloco.data(), static_cast<std::size_t>(n));
            if (n > 0) copiados += n;
        }
        if (n < 0 && errno != EINTR) ec = erroDoSistema();
        if (n == 0) break;  // the source got shorter meanwhile
    }
    if (para >= 0 && ::close(para) != 0 && !ec) ec = erroDoSistema();
    ::close(de);
    if (ec && para >= 0) {
        std::error_code ignorado;
        std::filesystem::remove(destino, ignorado);
    }
    return ec;
}

// The line the copy's box adds after its code, but for a missing source, which the box's own text
// says: what refused the copy, the working directory's disk or folder where it was that.
std::string causaDaCopia(int numero, const std::filesystem::path& pastaTrabalho) {
    const int codigo = store::codigoDoSistema(numero);
    if (codigo == store::erro::ArquivoNaoEncontrado) return {};
    return "|" + store::textoDoErro(codigo) + ": " + store::causaDoSistema(numero, pastaTrabalho);
}

}  // namespace

bool codigoUsinaSeguro(std::string_view codigo) {
    for (unsigned char c : codigo) {
        const bool letraOuDigito =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letraOuDigito && c != ' ') return false;
    }
    return true;
}

std::vector<std::string> textosDoPeriodo(const contexto::Validacao& v) {
    std::vector<std::string> nomes;
    for (const std::string* nome :
         {&v.NomeArquivoA, &v.NomeArquivoB, &v.NomeArquivoC, &v.NomeArquivoD})
        if (nome != &v.NomeArquivoD || v.ValidaArquivoD)
            nomes.emplace_back(store::semBrancosFinais(*nome));
    return nomes;
}

store::Data UltimoDiaDoMes(store::Data d) {
    return store::ultimoDiaDoMes(d);
}

std::string textoArquivoDanificado(const std::filesystem::path& arquivo, bool refeito) {
    const std::string primeira = "Arquivo " + arquivo.string() + " danificado|";
    if (refeito)
        return primeira + "Ele é refeito a cada validação: pode ser apagado com segurança.";
    return primeira +
           "Ele guarda os Parâmetros da usina, que nenhuma validação refaz: restaure-o de uma "
           "cópia de segurança ou, sem ela, apague-o e inclua os Parâmetros de novo.";
}

PreparaValidacao::PreparaValidacao(contexto::Validacao& v, store::DiaMesAno hoje)
    : v_(v), hoje_(hoje) {}

bool PreparaValidacao::abre() {
    if (v_.ANO <= 0) v_.ANO = hoje_.ano;
    if (v_.MES <= 0) v_.MES = hoje_.mes;
    if (v_.QZ == 0) v_.QZ = 1;

    const int codigo = LeParametros(v_);
    semParametros_ = codigo == store::erro::FimDosRegistros;
    if (semParametros_) {
        v_.ui.mensagem("ERROR", "Vá em Parâmetros e Inclua os Dados",
                       contexto::Icone::Interrogacao);
        return false;
    }
    // A parameters file that cannot be read is not a missing record: say what failed.
    if (codigo != 0) {
        v_.arquivoDanificado.clear();
        checks::ChecaErro(v_);
        if (!v_.arquivoDanificado.empty())
            v_.ui.mensagem("Erro", textoDoArquivoDanificado(), contexto::Icone::Pare);
        return false;
    }
    const store::PAR& par = v_.par.reg;
    codigoUsina_ = std::string(par.CODUSI.vista());
    const std::string rotulo =
        std::string(store::semBrancos(par.NOMEUSINA.vista())) + " (" + codigoUsina_ + ")";
    LOC_NOMEUSINA = store::latin1ParaUtf8(std::string_view(rotulo).substr(0, 19));
    v_.NOMEUSINA = LOC_NOMEUSINA;
    v_.ValidaArquivoD = par.EMAILESC[0] == 'S';
    LOC_VALIDAD = v_.ValidaArquivoD ? "Validar D" : "Não Validar D";
    v_.ChecaClarificante = 'S';
    return true;
}

void lePastas(const ArquivoIni& ini, std::string& origem, std::string& destino) {
    if (auto p = ini.valor(secaoPastas, chavePastaOrigem)) origem = *p;
    if (auto p = ini.valor(secaoPastas, chavePastaDestino)) destino = *p;
}

void gravaPastas(ArquivoIni& ini, std::string_view origem, std::string_view destino) {
    ini.define(secaoPastas, chavePastaOrigem, origem);
    ini.define(secaoPastas, chavePastaDestino, destino);
}

std::future<void> PreparaValidacao::RecriaArquivos() {
    // Each file is a database of its own: they are replaced side by side, one thread each, by
    // empty files put in their place, far cheaper than emptying a large one in place; and the old
    // content, which may be damaged, is never opened, so it cannot feed the new run. A form that
    // holds the image open for an edit finds its record gone from the file when it saves.
    v_.expa.fecha();
    std::future<void> cargas = std::async(std::launch::async, [this] { v_.expa.recria(); });
    std::vector<std::thread> recriacoes;
    for (store::ArquivoDadosBase* f : std::initializer_list<store::ArquivoDadosBase*>{
             &v_.err, &v_.expb, &v_.expc, &v_.expd, &v_.expcc}) {
        f->fecha();
        recriacoes.emplace_back([f] { f->recria(); });
    }
    for (std::thread& t : recriacoes)
        t.join();
    return cargas;
}

void PreparaValidacao::MontaNomesArquivos() {
    const std::string periodo =
        codigoUsina_ + std::to_string(v_.QZ % 10) + doisDigitos(v_.MES) + doisDigitos(v_.ANO % 100);
    v_.NomeArquivoA = periodo + "A.TXT";
    v_.NomeArquivoB = periodo + "B.TXT";
    v_.NomeArquivoC = periodo + "C.TXT";
    v_.NomeArquivoD = periodo + "D.TXT";
    v_.NomeArquivoZIP = periodo + ".ZIP";
    if (v_.QZ == 1) {
        v_.InicioQuinzena = store::dataDe(1, v_.MES, v_.ANO);
        v_.FimQuinzena = store::dataDe(15, v_.MES, v_.ANO);
    } else {
        v_.InicioQuinzena = store::dataDe(16, v_.MES, v_.ANO);
        v_.FimQuinzena =
            v_.InicioQuinzena.vazia() ? store::Data{} : UltimoDiaDoMes(v_.InicioQuinzena);
    }
}

int PreparaValidacao::CopiaArquivosOrigem() {
    v_.ui.cursorEspera();
    v_.textosTomados.clear();
    for (const std::string& nome : textosDoPeriodo(v_)) {
        // D, which no import reads, is taken as it is copied.
        const bool tomaNaCopia = nome == store::semBrancosFinais(v_.NomeArquivoD);
        const std::string origem = std::string(store::semBrancosFinais(PASTADADOS)) + "/" + nome;
        const std::filesystem::path destino = v_.caminhoNoTrabalho(nome);
        v_.mostraProcesso("Copiando:" + origem);
        std::error_code ec;
        // A source folder that is the working directory itself already holds the file.
        const bool mesmoArquivo = std::filesystem::equivalent(origem, destino, ec) && !ec;
        ec.clear();
        if (!mesmoArquivo) {
            // The last run's copy goes by name first, as truncating it in place would wait for
            // its pages to be freed; it stays when there is nothing to copy over it.
            store::DescarteAdiado anterior;
            if (std::filesystem::is_regular_file(origem, ec)) {
                anterior.retem(destino);
                std::filesystem::remove(destino, ec);
            }
            ec.clear();
            if (!tomaNaCopia) {
                ec = copiaArquivo(origem, destino);
            } else if (auto bytes = store::copiaComSha256(origem, destino, ec)) {
                v_.tomaTexto(nome, std::move(*bytes));
            }
        } else if (tomaNaCopia) {
            if (auto bytes = store::sha256DoArquivo(destino)) v_.tomaTexto(nome, std::move(*bytes));
        }
        if (ec) {
            v_.ui.cursorSeta();
            v_.ui.mensagem("ERRO DE CÓPIA",
                           "Arquivo  " + origem +
                               "|não localizado|ERRO: " + std::to_string(ec.value()) +
                               causaDaCopia(ec.value(), v_.pastaTrabalho),
                           contexto::Icone::Exclamacao);
            return 1;
        }
    }
    v_.ui.cursorSeta();
    return 0;
}

std::string PreparaValidacao::textoDoArquivoDanificado() const {
    const std::string& nome = v_.arquivoDanificado;
    return textoArquivoDanificado(v_.pastaTrabalho / nome, nome != v_.par.caminho().filename());
}

Resultado PreparaValidacao::valida() {
    N = 0;
    P = 0;
    const TravaValidacao trava(v_.pastaTrabalho);
    pastaOcupada_ = !trava.obtida();
    if (pastaOcupada_) {
        v_.ui.mensagem(tituloValidacaoEmAndamento, textoValidacaoEmAndamento,
                       contexto::Icone::Exclamacao);
        return Resultado::Recusado;
    }
    const Resultado r = executa();
    // Nothing of this run may write once the next one can start.
    v_.fechaTodos();
    return r;
}

Resultado PreparaValidacao::executa() {
    v_.arquivoDanificado.clear();
    v_.resumo = {};
    // Every return completes the record of the run; the history's own failure stays apart.
    RegistroDeExecucao historico(v_, codigoUsina_, PASTADADOS, PASTADESTINODADOS,
                                 &statusHistorico_);
    auto recusa = [&](std::string_view texto) {
        v_.ui.mensagem("ERRO", texto, contexto::Icone::Exclamacao);
        return historico.conclui(Resultado::Recusado, 0, 0, texto);
    };
    // A stage that met a damaged data file stops the run with that file's box, not its own.
    auto falhou = [&](std::string_view texto) {
        v_.ui.cursorSeta();
        if (!v_.arquivoDanificado.empty()) {
            v_.ui.mensagem("Erro", "VALIDAÇÃO FALHOU!|" + textoDoArquivoDanificado(),
                           contexto::Icone::Pare);
            return historico.conclui(Resultado::Recusado, 0, 0,
                                     "Arquivo " + v_.arquivoDanificado + " danificado");
        }
        v_.ui.mensagem("Erro", "VALIDAÇÃO FALHOU!|" + std::string(texto), contexto::Icone::Pare);
        return historico.conclui(Resultado::Recusado, 0, 0, texto);
    };

    if (static_cast<long long>(v_.ANO) * v_.MES * v_.QZ == 0)
        return recusa("É Obrigatório Informar ANO, MÊS e QZ");
    if (store::semBrancosFinais(PASTADADOS).empty())
        return recusa("É Obrigatório Informar a Pasta de Origem dos Dados");
    if (!codigoUsinaSeguro(codigoUsina_)) return recusa(textoCodigoUsinaInvalido);
    std::future<void> cargasRecriadas = RecriaArquivos();
    MontaNomesArquivos();
    const int copia = CopiaArquivosOrigem();
    cargasRecriadas.get();
    if (copia != 0) return falhou("Copia de Arquivos");
    historico.textosCopiados();
    // The archive is written while the other stages run, and kept only if they all pass.
    CompactacaoAntecipada compactacao(v_, PASTADESTINODADOS);
    switch (import::PassoImportacao(v_)) {
        case 0:
            break;
        case 1:
            return falhou("Conversão de Arquivo A");
        case 2:
            return falhou("Conversão de Arquivos B");
        default:
            return falhou("Conversão de Arquivos C");
    }
    if (aoIniciarEtapa) aoIniciarEtapa(Etapa::Imagem);
    if (consecana::ProcessaImagemC(v_) != 0) return falhou("Imagem de Arquivos C");
    // The season's reading goes beside the checks; kept only if the run ends approved.
    historico.imagemPronta();
    if (aoIniciarEtapa) aoIniciarEtapa(Etapa::Conferencias);
    N = checks::ValidaArquivos(v_);
    // The checks go on after a step that could not read its file: their count means nothing then,
    // nor does that of a list that could not be kept whole.
    if (!v_.arquivoDanificado.empty()) return falhou({});
    if (N == checks::ListaIncompleta) {
        N = 0;
        return falhou(textoListaIncompleta);
    }
    if (N == 0) {
        // The archive holds the bytes the run read or nothing: a text file changed since fails.
        if (const auto alterado = compactacao.divergente(v_.textosTomados))
            return falhou(textoArquivoAlterado(*alterado));
        P = CompactaArquivos(v_, compactacao);
    }
    if (N == 0 && P == 0) GravaRecibo(v_, PASTADESTINODADOS, &compactacao.digestos());

    v_.ui.cursorSeta();
    if (N != 0) {
        v_.ui.mensagem("ERRO NA VALIDAÇÃO",
                       "Foram Dectectadas:|" + checks::inteiroPonto(N, 8) + " Diferenças!",
                       contexto::Icone::Pare);
        return historico.conclui(Resultado::ComErros, N, P);
    }
    if (P != 0) {
        v_.ui.mensagem("VALIDAÇÃO NÃO APROVADA",
                       "VALIDAÇÃO CONTÉM ERROS, E NÃO FOI GERADO ARQUIVO COMPACTADO ",
                       contexto::Icone::Exclamacao);
        return historico.conclui(Resultado::NaoAprovado, N, P);
    }
    v_.ui.mensagem("VALIDAÇÃO APROVADA", "VALIDAÇÃO BEM SUCEDIDA, E GERADO ARQUIVO COMPACTADO.",
                   contexto::Icone::Exclamacao);
    return historico.conclui(Resultado::Aprovado, N, P);
}

}  // namespace run
