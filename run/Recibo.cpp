#include "run/Recibo.h"

#include <charconv>
#include <set>

#include "checks/Renderizacao.h"
#include "run/CompactaArquivos.h"
#include "run/Versao.h"
#include "store/Codificacao.h"

namespace run {

namespace {

constexpr std::string_view chaveArquivo = "ARQUIVO ";
constexpr std::string_view chaveCompactado = "COMPACTADO ";

std::string linhaDeArquivo(std::string_view chave, const ArquivoDoRecibo& a) {
    return std::string(chave) + a.nome + " " + std::to_string(a.hash.tamanho) + " " +
           a.hash.sha256 + "\n";
}

// 64 hex digits, lowercased; nothing otherwise.
std::optional<std::string> sha256Valido(std::string_view texto) {
    if (texto.size() != 64) return std::nullopt;
    std::string r(texto);
    for (char& c : r) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return r;
}

// "<name> <size> <SHA-256>", the name possibly holding blanks.
std::optional<ArquivoDoRecibo> leCampos(std::string_view campos) {
    const auto fimTamanho = campos.rfind(' ');
    if (fimTamanho == std::string_view::npos) return std::nullopt;
    const auto fimNome = campos.rfind(' ', fimTamanho == 0 ? 0 : fimTamanho - 1);
    if (fimNome == std::string_view::npos || fimNome == 0 || fimNome + 1 == fimTamanho)
        return std::nullopt;
    ArquivoDoRecibo a;
    a.nome = campos.substr(0, fimNome);
    const std::string_view tamanho = campos.substr(fimNome + 1, fimTamanho - fimNome - 1);
    const auto [fim, erro] =
        std::from_chars(tamanho.data(), tamanho.data() + tamanho.size(), a.hash.tamanho);
    if (erro != std::errc() || fim != tamanho.data() + tamanho.size()) return std::nullopt;
    auto sha256 = sha256Valido(campos.substr(fimTamanho + 1));
    if (!sha256) return std::nullopt;
    a.hash.sha256 = std::move(*sha256);
    return a;
}

std::string momentoLocal(std::time_t momento) {
    std::tm local{};
    localtime_r(&momento, &local);
    char texto[32];
    std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
    return texto;
}

std::string utf8SemBrancosFinais(std::string_view latin1) {
    return store::latin1ParaUtf8(store::semBrancosFinais(latin1));
}

// The error list's lines after its first (the header): an approved run's summary.
std::optional<std::vector<std::string>> resumoDaValidacao(const contexto::Validacao& v) {
    store::ArquivoDados<store::ERR> err(v.pastaTrabalho);
    if (err.abre(store::modo::SoLeitura) != 0) return std::nullopt;
    std::vector<std::string> linhas;
    bool primeira = true;
    int rc = err.posicionaChave(store::ERR::CP_NUMERO);
    while (rc == 0 && (rc = err.proximo()) == 0) {
        if (!primeira) linhas.push_back(utf8SemBrancosFinais(err.reg.TIPODEERRO.vista()));
        primeira = false;
    }
    err.fecha();
    if (rc != store::erro::FimDosRegistros) return std::nullopt;
    return linhas;
}

}  // namespace

std::filesystem::path caminhoDoRecibo(const std::filesystem::path& arquivoZip) {
    std::filesystem::path r = arquivoZip;
    return r.replace_extension(".recibo.txt");
}

std::filesystem::path caminhoDoSha256(const std::filesystem::path& arquivoZip) {
    std::filesystem::path r = arquivoZip;
    return r += ".sha256";
}

RecibosAnteriores::RecibosAnteriores(const std::filesystem::path& arquivoZip) {
    for (const std::filesystem::path& caminho :
         {caminhoDoSha256(arquivoZip), caminhoDoRecibo(arquivoZip)}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(caminho, ec)) continue;
        auto temporario = std::make_unique<ArquivoTemporario>(caminho);
        if (temporario->criado()) std::filesystem::rename(caminho, temporario->caminho(), ec);
        if (!temporario->criado() || ec) {
            afastados_ = false;
            return;
        }
        movidos_.push_back({caminho, std::move(temporario)});
    }
}

RecibosAnteriores::~RecibosAnteriores() {
    for (Movido& m : movidos_)
        m.temporario->tornaDefinitivo(m.caminho);
}

std::string textoDoRecibo(const Recibo& r) {
    std::string t = "RECIBO DE VALIDAÇÃO DO ARQUIVO COMPACTADO\n\n";
    t += "Código da usina: " + r.codigoUsina + "\n";
    t += "Nome da usina: " + r.nomeUsina + "\n";
    t += "CNPJ: " + r.cnpj + "\n";
    t += "Período: " + std::to_string(r.qz) + "ª quinzena, de " + checks::data(r.inicio) + " a " +
         checks::data(r.fim) + "\n";
    t += "Data e hora da validação: " + momentoLocal(r.momento) + "\n";
    t += "Versão do programa: " + r.versao + "\n\n";
    t += "Resumo da validação:\n";
    for (const std::string& linha : r.resumo)
        t += "  " + linha + "\n";
    t += "\nArquivos (nome, tamanho em bytes, SHA-256):\n";
    for (const ArquivoDoRecibo& a : r.arquivos.arquivos)
        t += linhaDeArquivo(chaveArquivo, a);
    t += linhaDeArquivo(chaveCompactado, r.arquivos.compactado);
    return t;
}

std::optional<ArquivosDoRecibo> leArquivosDoRecibo(std::string_view texto) {
    ArquivosDoRecibo r;
    int compactados = 0;
    std::set<std::string> nomes;
    while (!texto.empty()) {
        const auto fim = texto.find('\n');
        std::string_view linha = texto.substr(0, fim);
        texto = fim == std::string_view::npos ? std::string_view{} : texto.substr(fim + 1);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        const bool arquivo = linha.starts_with(chaveArquivo);
        if (!arquivo && !linha.starts_with(chaveCompactado)) continue;
        auto a = leCampos(linha.substr((arquivo ? chaveArquivo : chaveCompactado).size()));
        if (!a) return std::nullopt;
        if (arquivo) {
            if (!nomes.insert(a->nome).second) return std::nullopt;
            r.arquivos.push_back(std::move(*a));
        } else {
            ++compactados;
            r.compactado = std::move(*a);
        }
    }
    if (r.arquivos.empty() || compactados != 1) return std::nullopt;
    return r;
}

std::string linhaSha256(const ArquivoDoRecibo& compactado) {
    return compactado.hash.sha256 + "  " + compactado.nome + "\n";
}

std::optional<std::string> leLinhaSha256(std::string_view texto) {
    if (texto.size() < 67 || texto[64] != ' ' || (texto[65] != ' ' && texto[65] != '*'))
        return std::nullopt;
    return sha256Valido(texto.substr(0, 64));
}

int GravaRecibo(contexto::Validacao& v, std::string_view pastaDestino,
                const DigestosDoCompactado* digestos, std::time_t momento) {
    const std::filesystem::path zip = caminhoDoArquivoZip(pastaDestino, v);
    const std::filesystem::path sha256 = caminhoDoSha256(zip);
    const std::filesystem::path recibo = caminhoDoRecibo(zip);

    Recibo r;
    const store::PAR& par = v.par.reg;
    r.codigoUsina = utf8SemBrancosFinais(par.CODUSI.vista());
    r.nomeUsina = utf8SemBrancosFinais(store::semBrancos(par.NOMEUSINA.vista()));
    r.cnpj = utf8SemBrancosFinais(par.CGCUSINA.vista());
    r.qz = v.QZ;
    r.inicio = v.InicioQuinzena;
    r.fim = v.FimQuinzena;
    r.momento = momento;
    r.versao = versaoDoPrograma();
    auto resumo = resumoDaValidacao(v);
    bool completo = resumo.has_value();
    if (resumo) r.resumo = std::move(*resumo);
    const std::vector<std::string> nomes = nomesIncluidos(v);
    DigestosDoCompactado tomados;
    if (!digestos) {
        std::vector<std::filesystem::path> arquivos;
        for (const std::string& nome : nomes)
            arquivos.push_back(v.caminhoNoTrabalho(nome));
        tomados = digestosDe(arquivos, zip);
        digestos = &tomados;
    }
    for (std::size_t i = 0; i < nomes.size(); ++i) {
        const bool lido = i < digestos->arquivos.size() && digestos->arquivos[i];
        completo = completo && lido;
        if (lido) r.arquivos.arquivos.push_back({nomes[i], *digestos->arquivos[i]});
    }
    completo = completo && digestos->compactado;
    if (digestos->compactado)
        r.arquivos.compactado = {zip.filename().string(), *digestos->compactado};

    std::string falhas;
    auto grava = [&](const std::filesystem::path& caminho, const std::string& conteudo) {
        if (completo && gravaPorTemporario(caminho, conteudo)) return;
        falhas += "|" + caminho.string();
        // One left by an earlier approval would speak of another archive.
        std::error_code ec;
        if (std::filesystem::is_regular_file(caminho, ec)) std::filesystem::remove(caminho, ec);
    };
    grava(sha256, linhaSha256(r.arquivos.compactado));
    grava(recibo, textoDoRecibo(r));
    if (falhas.empty()) return 0;
    v.ui.cursorSeta();
    v.ui.mensagem("RECIBO NÃO GRAVADO",
                  "O arquivo compactado foi gerado, mas não foi possível gravar:" + falhas +
                      "|A validação continua aprovada; valide de novo para ter o recibo.",
                  contexto::Icone::Exclamacao);
    return 1;
}

}  // namespace run
