/*
 * Translates error numbers into the engine's codes and texts, and keeps the last recorded outcome
 * in a Status that belongs to the thread. registraStatus writes that value first and then brings
 * the object's own status in line with it; registraDanificado runs it and adds the file's name to
 * both. The functions that look for a cause only build text and record nothing.
 */
#include "store/Status.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace store {

std::string textoDoErro(int codigo) {
    switch (codigo) {
        case erro::Nenhum:
            return "Nenhum erro";
        case erro::ArquivoNaoEncontrado:
            return "Arquivo não encontrado";
        case erro::AcessoNegado:
            return "Acesso negado";
        case erro::SemMemoria:
            return "Memória insuficiente";
        case erro::FimDosRegistros:
            return "Não há mais registros";
        case erro::RegistroNaoEncontrado:
            return "Registro não encontrado";
        case erro::ArquivoNaoAberto:
            return "Arquivo não está aberto";
        case erro::ChaveDuplicada:
            return "Chave duplicada";
        case erro::SemRegistroCorrente:
            return "Não há registro corrente";
        case erro::ArquivoEmUso:
            return "Arquivo em uso";
        case erro::ArquivoBloqueado:
            return "Arquivo bloqueado por outro programa";
        case erro::DiscoCheio:
            return "Disco cheio";
        case erro::ArquivoInvalido:
            return "Arquivo danificado ou não é um arquivo de dados";
        case erro::ErroDeLeitura:
            return "Erro de leitura";
        case erro::ErroDeEntradaSaida:
            return "Erro de entrada e saída";
        case erro::Interrompido:
            return "Leitura interrompida";
        case erro::ArquivoIncompleto:
            return "Arquivo incompleto: a sua gravação não terminou";
        default:
            return "Erro " + std::to_string(codigo);
    }
}

int codigoDoSistema(int numero) {
    switch (numero) {
        case 0:
            return erro::Nenhum;
        case ENOSPC:
        case EDQUOT:
            return erro::DiscoCheio;
        case EACCES:
        case EPERM:
        case EROFS:
            return erro::AcessoNegado;
        case ENOENT:
            return erro::ArquivoNaoEncontrado;
        default:
            return erro::ErroDeEntradaSaida;
    }
}

bool pastaSomenteLeitura(const std::filesystem::path& pasta) {
    // errno means something only after access has failed, and is read before another call can
    // change it. A folder that does not exist gives ENOENT, so it does not count as read-only.
    if (::access(pasta.c_str(), W_OK) == 0) return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

std::string causaNaPasta(int codigo, const std::filesystem::path& pasta) {
    if (codigo == erro::DiscoCheio) return "não há espaço no disco da pasta " + pasta.string();
    if (codigo == erro::AcessoNegado && pastaSomenteLeitura(pasta))
        return "a pasta " + pasta.string() + " é somente para leitura";
    return {};
}

std::string causaDoSistema(int numero, const std::filesystem::path& pasta) {
    // ENOSPC becomes DiscoCheio and gets the folder's sentence; EIO becomes ErroDeEntradaSaida,
    // for which causaNaPasta is empty, and gets the system's text.
    std::string causa = causaNaPasta(codigoDoSistema(numero), pasta);
    return causa.empty() ? std::generic_category().message(numero) : causa;
}

namespace {
thread_local Status ultimo;
}

// The reference is to the live value, which the next recorded operation on this thread overwrites.
// To keep an outcome past that, copy it and give the copy to restauraStatus.
const Status& ultimoStatus() {
    return ultimo;
}

void restauraStatus(const Status& s) {
    ultimo = s;
}

int registraStatus(Status* proprio, int codigo, const std::string& detalhe) {
    ultimo.codigo = codigo;
    // Cleared for every code, so that the name of a file found damaged earlier does not stay
    // beside a new outcome.
    ultimo.arquivoDanificado.clear();
    if (codigo == erro::Nenhum) {
        ultimo.texto.clear();
        // The common case (a reader's every line): cleared in place rather than copied.
        if (proprio) {
            proprio->codigo = codigo;
            proprio->texto.clear();
            proprio->arquivoDanificado.clear();
        }
        return codigo;
    }
    ultimo.texto = textoDoErro(codigo);
    if (!detalhe.empty()) ultimo.texto += " (" + detalhe + ")";
    // `proprio` may be null, and then only the thread's status is kept.
    if (proprio) *proprio = ultimo;
    return codigo;
}

int registraDanificado(Status* proprio, const std::string& arquivo, const std::string& detalhe) {
    // Must come before the name is set, since registraStatus empties arquivoDanificado in both
    // statuses. For the same reason `arquivo` must not refer to that field of either one.
    registraStatus(proprio, erro::ArquivoInvalido, detalhe);
    ultimo.arquivoDanificado = arquivo;
    if (proprio) proprio->arquivoDanificado = arquivo;
    return erro::ArquivoInvalido;
}

}  // namespace store
