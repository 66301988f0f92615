#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include "checks/LogErros.h"
#include "checks/Renderizacao.h"
#include "checks/VerificaCampos.h"
#include "consecana/Acumuladores.h"
#include "import/Conversoes.h"
#include "import/ImportaArquivos.h"
#include "import/Importacao.h"
#include "import/InspecaoLinha.h"
#include "import/Layouts.h"

namespace import {

namespace {

// The second box of a refused load: line in 6 and certificate in 9 characters (a wider number is
// shown in full), the code in 8 digits.
std::string textoCertificadoRepetido(const store::EXPA& r) {
    return std::string(caixaDaLinhaA) + checks::inteiroPonto(r.LINHA, 6) +
           "|CERTIFICADO:" + checks::inteiroPonto(r.NCERT, 9) +
           "|FUNDO: " + checks::zeros8(r.CODFUN);
}

// The numbers met so far (certificates, so that a repeat is refused at its own line without a key
// kept up to date through the load; codes, to tell the new ones): one bit per number of eight
// digits (12.5 MB, of which only the pages of the numbers met are ever touched), and a set for
// the numbers outside.
class NumerosVistos {
  public:
    // True when `numero` was met before; it counts as met from now on.
    bool repete(store::Long numero) {
        if (bits_ && numero >= 0 && numero < limite) {
            std::uint64_t& palavra = bits_[static_cast<std::size_t>(numero) / 64];
            const std::uint64_t bit = std::uint64_t{1} << (numero % 64);
            const bool visto = (palavra & bit) != 0;
            palavra |= bit;
            return visto;
        }
        return !outros_.insert(numero).second;
    }

  private:
    static constexpr store::Long limite = 100'000'000;
    struct Libera {
        void operator()(std::uint64_t* p) const { std::free(p); }
    };
    // calloc, for pages that stay untouched until used; without them every number goes to the set.
    std::unique_ptr<std::uint64_t[], Libera> bits_{
        static_cast<std::uint64_t*>(std::calloc(limite / 64 + 1, sizeof(std::uint64_t)))};
    std::unordered_set<store::Long> outros_;
};

// Consecutive lines of A, each with its load once converted, and the records of those that are
// not blank encoded for EXPA.
struct Trecho {
    std::int32_t primeiraLinha = 0;
    std::string textos;
    std::vector<std::uint32_t> fins;  // where each line's text ends in `textos`
    std::vector<char> emBranco;
    std::vector<store::EXPA> cargas;
    store::RegistrosCodificados registros;
    bool pronto = false;  // under the converting threads' mutex

    std::size_t linhas() const { return fins.size(); }
    // The line numbered `numero`, after those before it.
    void acrescenta(std::string_view texto, bool branco, std::int32_t numero) {
        if (fins.empty()) primeiraLinha = numero;
        textos.append(texto);
        fins.push_back(static_cast<std::uint32_t>(textos.size()));
        emBranco.push_back(branco);
    }
    // The load of the `n`th line that is not blank, from 0.
    const store::EXPA& naoEmBranco(std::size_t n) const {
        std::size_t i = 0;
        for (;; ++i)
            if (!emBranco[i] && n-- == 0) return cargas[i];
    }
};

// The loads stored on a worker thread while the run's thread takes the next lines. The worker
// places the records it is sent, encoded ahead, in EXPA's pages, a part at a time, and gives EXPB
// a record holding only the code of each load it stored, once per code, so that every load's code
// is there until the import of B replaces the file (a failure to add one is of no consequence).
// The codes are told apart on the run's thread, which waits for the worker anyway, and each batch
// carries its new ones. It stops at its first failure to append, keeping the status and the record.
//
// The two data files are opened and closed by the run's thread, and are the worker's only between
// `inicia` and `conclui`.
class GravacaoDeCargas {
  public:
    GravacaoDeCargas(const std::filesystem::path& pasta) : expa(pasta), expb(pasta) {}
    ~GravacaoDeCargas() { conclui(); }
    GravacaoDeCargas(const GravacaoDeCargas&) = delete;
    GravacaoDeCargas& operator=(const GravacaoDeCargas&) = delete;

    store::ArquivoDados<store::EXPA> expa;
    store::ArquivoDados<store::EXPB> expb;

    void inicia() {
        trabalhador_ = std::thread([this] { grava(); });
    }
    // The code of a load about to be sent.
    void anota(store::Long codigo) {
        if (!codigos_.repete(codigo)) codigosNovos_.push_back(codigo);
    }
    // Sends the records of the first `quantas` lines of `trecho` that are not blank.
    void envia(std::unique_ptr<Trecho> trecho, std::size_t quantas) {
        if (quantas == 0) return;
        std::unique_lock<std::mutex> trava(mutex_);
        mudou_.wait(trava, [&] { return fila_.size() < lotesPendentes || falhou_; });
        fila_.push_back({std::move(trecho), quantas, std::move(codigosNovos_)});
        codigosNovos_ = {};
        trava.unlock();
        mudou_.notify_all();
    }
    bool falhou() const { return falhou_; }
    // Waits until every record sent is stored or the worker failed; true when all were stored.
    // The failure's status is then the current one and `cargaDaFalha` its record.
    bool conclui() {
        if (!trabalhador_.joinable()) return !falhou_;
        {
            std::lock_guard<std::mutex> trava(mutex_);
            fim_ = true;
        }
        mudou_.notify_all();
        trabalhador_.join();
        if (falhou_) store::restauraStatus(status_);
        return !falhou_;
    }
    const store::EXPA& cargaDaFalha() const { return cargaDaFalha_; }

  private:
    static constexpr std::size_t lotesPendentes = 4;  // bounds the memory of a fast reader

    // The records of one batch, and the codes first met in it.
    struct Lote {
        std::unique_ptr<Trecho> trecho;
        std::size_t quantas = 0;
        std::vector<store::Long> codigosNovos;
    };

    void grava() {
        for (;;) {
            Lote lote;
            {
                std::unique_lock<std::mutex> trava(mutex_);
                mudou_.wait(trava, [&] { return !fila_.empty() || fim_; });
                if (fila_.empty()) return;
                lote = std::move(fila_.front());
                fila_.pop_front();
            }
            mudou_.notify_all();
            std::size_t gravadas = 0;
            if (expa.anexaDireto(lote.trecho->registros, lote.quantas, &gravadas) !=
                store::erro::Nenhum) {
                std::lock_guard<std::mutex> trava(mutex_);
                status_ = store::ultimoStatus();
                cargaDaFalha_ = lote.trecho->naoEmBranco(gravadas);
                falhou_ = true;
                fila_.clear();
                mudou_.notify_all();
                return;
            }
            for (const store::Long codigo : lote.codigosNovos) {
                expb.limpa();
                expb.reg.CODFUN = codigo;
                expb.adiciona();
            }
        }
    }

    NumerosVistos codigos_;                  // the codes sent so far, on the run's thread
    std::vector<store::Long> codigosNovos_;  // those new since the last batch
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<Lote> fila_;
    bool fim_ = false;
    std::atomic<bool> falhou_ = false;
    store::Status status_;  // written before falhou_, read after the join
    store::EXPA cargaDaFalha_;
    std::thread trabalhador_;
};

// The lines of A read on a thread of their own and converted to loads on a few others, while the
// run's thread takes the converted back in the file's order: cutting a line out and converting it,
// the largest part of the reading, depend on nothing the run's thread decides. At most two parts
// per converting thread are held at once.
//
// The text file is the reading thread's from construction until the object goes; the run's thread
// may then use it again.
class ConversaoDeCargas {
  public:
    static constexpr std::size_t linhasPorTrecho = 2048;

    // Starts reading `texto` from its first line (leLinhas), and converting, the records encoded
    // as `codificacao` (empty) says.
    ConversaoDeCargas(store::ArquivoTexto& texto, unsigned threads,
                      store::RegistrosCodificados codificacao)
        : limite_(2 * threads), codificacao_(std::move(codificacao)) {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { converte(); });
        leitor_ = std::thread([this, &texto] { le(texto); });
    }
    ~ConversaoDeCargas() {
        {
            std::lock_guard<std::mutex> trava(mutex_);
            parar_ = true;
        }
        mudou_.notify_all();
        leitor_.join();
        for (std::thread& t : threads_)
            t.join();
    }
    ConversaoDeCargas(const ConversaoDeCargas&) = delete;
    ConversaoDeCargas& operator=(const ConversaoDeCargas&) = delete;

    // The next part in the file's order, converted; nullptr once the reading ended: after the last
    // line, or at a failed read, whose status `falhaDeLeitura` then holds.
    std::unique_ptr<Trecho> proximo() {
        std::unique_lock<std::mutex> trava(mutex_);
        mudou_.wait(trava, [this] { return fila_.empty() ? lido_ : fila_.front()->pronto; });
        if (fila_.empty()) return nullptr;
        std::unique_ptr<Trecho> trecho = std::move(fila_.front());
        fila_.pop_front();
        trava.unlock();
        mudou_.notify_all();
        return trecho;
    }
    // After proximo() gave nullptr: the status of the failed read that ended the reading.
    const std::optional<store::Status>& falhaDeLeitura() const { return falhaDeLeitura_; }

  private:
    void le(store::ArquivoTexto& texto) {
        auto trecho = std::make_unique<Trecho>();
        std::int32_t lidas = 0;
        // Sends the part being filled; false when the run's thread stopped taking them.
        auto envia = [&] {
            std::unique_lock<std::mutex> trava(mutex_);
            mudou_.wait(trava, [this] { return parar_ || fila_.size() < limite_; });
            if (parar_) return false;
            if (trecho->linhas() == 0) return true;
            aFazer_.push_back(trecho.get());
            fila_.push_back(std::move(trecho));
            trava.unlock();
            mudou_.notify_all();
            trecho = std::make_unique<Trecho>();
            return true;
        };
        const detalhe::Percurso percurso = detalhe::leLinhas(texto, [&](std::string_view linha) {
            trecho->acrescenta(linha, texto.emBranco(), ++lidas);
            return trecho->linhas() < linhasPorTrecho || envia() ? 0 : 1;
        });
        if (percurso.resultado == 0 && envia() && percurso.falhaDeLeitura)
            falhaDeLeitura_ = store::ultimoStatus();
        {
            std::lock_guard<std::mutex> trava(mutex_);
            lido_ = true;
        }
        mudou_.notify_all();
    }

    void converte() {
        std::unique_lock<std::mutex> trava(mutex_);
        for (;;) {
            mudou_.wait(trava, [this] { return parar_ || !aFazer_.empty(); });
            if (parar_) return;
            Trecho& t = *aFazer_.front();
            aFazer_.pop_front();
            trava.unlock();
            t.cargas.reserve(t.linhas());
            store::RegistrosCodificados& r = t.registros;
            r = codificacao_;
            r.bytes.reserve(t.linhas() * bytesPorRegistro);
            r.fins.reserve(t.linhas());
            r.chaves.reserve(t.linhas() * r.bytesDaChave);
            std::uint32_t inicio = 0;
            for (std::size_t i = 0; i < t.linhas(); ++i) {
                t.cargas.push_back(cargaDaLinha(
                    std::string_view(t.textos).substr(inicio, t.fins[i] - inicio),
                    static_cast<store::Long>(t.primeiraLinha) + static_cast<store::Long>(i)));
                if (!t.emBranco[i])
                    store::ArquivoDados<store::EXPA>::codificaDireto(t.cargas[i], r);
                inicio = t.fins[i];
            }
            std::string().swap(t.textos);  // the part may wait long for the writing of EXPA
            trava.lock();
            t.pronto = true;
            mudou_.notify_all();
        }
    }

    // About what a record of EXPA takes, so that a part's buffers seldom grow.
    static constexpr std::size_t bytesPorRegistro = 64;

    const std::size_t limite_;
    const store::RegistrosCodificados codificacao_;
    std::mutex mutex_;
    std::condition_variable mudou_;
    std::deque<std::unique_ptr<Trecho>> fila_;  // in the file's order
    std::deque<Trecho*> aFazer_;
    bool lido_ = false;
    bool parar_ = false;
    std::optional<store::Status> falhaDeLeitura_;  // written before lido_
    std::vector<std::thread> threads_;
    std::thread leitor_;
};

constexpr std::size_t maximoCargasComAchados = 100'000;

// Creates B empty and opens it, in one batch (the whole import is one transaction of it), and
// opens A's text.
int abreArquivos(contexto::Validacao& v, store::ArquivoTexto& a, GravacaoDeCargas& gravacao) {
    store::ArquivoDados<store::EXPB>& expb = gravacao.expb;
    expb.cria();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    expb.abre(store::modo::Padrao);
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    a.abre();
    if (const int codigo = checks::ChecaErro(v)) return codigo;
    for (const int codigo : {a.stream(), expb.stream()})
        if (codigo != store::erro::Nenhum) return checks::ChecaErro(v);
    return 0;
}

// Closes the files of a whole import, EXPA put in place with its keys.
int fechaArquivos(contexto::Validacao& v, store::ArquivoTexto& a, GravacaoDeCargas& gravacao) {
    a.flush();
    a.fecha();
    gravacao.expb.fecha();
    gravacao.expa.fecha();
    return checks::ChecaErro(v);
}

}  // namespace

store::EXPA cargaDaLinha(std::string_view texto, store::Long numero) {
    const Linha<TXA> linha(texto);
    store::EXPA r;
    r.CODFUN = numeroInteiro(linha.campo(TXA::CODFUN));
    r.NCERT = numeroInteiro(linha.campo(TXA::NCERT));
    r.PLACA = linha.campo(TXA::PLACA);
    r.DATAP1 = dataDDMMAAAA(linha.campo(TXA::DATAP1));
    r.PESOLIQ = numeroInteiro(linha.campo(TXA::PESOLIQ));
    r.BRIX = numeroReal(linha.campo(TXA::BRIX));
    r.LSAC = numeroReal(linha.campo(TXA::LSAC));
    r.TEMP = numeroInteiro(linha.campo(TXA::TEMP));
    r.PBU = numeroReal(linha.campo(TXA::PBU));
    r.CLARIFICANTE = linha.campo(TXA::CLARIFICANTE);
    r.LINHA = numero;
    return r;
}

int ImportaArquivoA(contexto::Validacao& v) {
    v.somasDasCargas.reset();
    v.cargasComAchados.reset();
    detalhe::Importacao importacao(v, "Importando Dados de A", {});
    store::ArquivoTexto a(v.caminhoNoTrabalho(v.NomeArquivoA), TXA::tamanho);
    GravacaoDeCargas gravacao(v.pastaTrabalho);
    store::ArquivoDados<store::EXPA>& expa = gravacao.expa;

    if (const int codigo = abreArquivos(v, a, gravacao)) return codigo;
    if (const int codigo = detalhe::contaLinhas(v, a)) return codigo;
    // EXPA is built apart, straight in its pages, and put in place whole, with its keys, when it
    // closes: after the last line, or after the first that stops the import. Its structure lists
    // the keys as it always has.
    expa.criaDireto({store::EXPA::CP_NCERT, store::EXPA::CS_LINHA}, v.totalLinhas);
    if (const int codigo = checks::ChecaErro(v)) return codigo;

    // A refused load: its boxes, and the loads before it kept with their keys.
    auto recusa = [&](const store::EXPA& carga) {
        const int falha = checks::ChecaErro(v);
        v.ui.mensagem("ERRO GRAVE", textoCertificadoRepetido(carga), contexto::Icone::Pare);
        return falha;
    };
    NumerosVistos certificados;
    auto somas = std::make_shared<consecana::SomasPorDia>(v.pastaTrabalho);
    auto comAchados = std::make_shared<std::vector<store::EXPA>>();
    gravacao.inicia();
    detalhe::LeituraTomada tomada(a);
    // The converted lines, taken in order: what the reading did line by line. The records of the
    // loads taken go to EXPA with the part.
    auto toma = [&](std::unique_ptr<Trecho> t) {
        std::size_t tomadas = 0;
        for (std::size_t i = 0; i < t->linhas(); ++i) {
            v.numeroLinha = t->primeiraLinha + static_cast<std::int32_t>(i);
            v.expa.reg = t->cargas[i];
            if (!t->emBranco[i]) {
                // An earlier load that could not be stored comes first.
                if (gravacao.falhou() && !gravacao.conclui())
                    return recusa(gravacao.cargaDaFalha());
                // The keys are built once after the load; the unique one is kept by hand
                // meanwhile, refusing the repeat with the status its key would give.
                if (certificados.repete(v.expa.reg.NCERT)) {
                    gravacao.envia(std::move(t), tomadas);
                    if (!gravacao.conclui()) return recusa(gravacao.cargaDaFalha());
                    store::registraStatus(nullptr, store::erro::ChaveDuplicada);
                    return recusa(v.expa.reg);
                }
                gravacao.anota(v.expa.reg.CODFUN);
                ++tomadas;
                somas->acumula(v.expa.reg);
                if (comAchados && checks::CargaComAchados(v, v.expa.reg)) {
                    // Beyond a bound, the field checks read EXPA again rather than the memory
                    // grow.
                    if (comAchados->size() < maximoCargasComAchados) {
                        comAchados->push_back(v.expa.reg);
                    } else {
                        comAchados.reset();
                    }
                }
            }
            detalhe::mostraProgressoDaLinha(v);
        }
        gravacao.envia(std::move(t), tomadas);
        return 0;
    };
    int codigo = 0;
    {
        ConversaoDeCargas conversao(a, 3, expa.codificacaoDireta());
        while (std::unique_ptr<Trecho> t = conversao.proximo()) {
            codigo = toma(std::move(t));
            if (codigo) break;
        }
        // A failed read keeps the loads before it, with their keys; a load refused before it
        // is told first, as a reading line by line would have stopped there.
        if (codigo == 0 && conversao.falhaDeLeitura()) {
            store::restauraStatus(*conversao.falhaDeLeitura());
            codigo = checks::ChecaErro(v);
        }
    }
    const bool gravou = gravacao.conclui();
    if (!gravou && codigo == 0) return recusa(gravacao.cargaDaFalha());
    if (codigo) return codigo;

    if (auto bytes = tomada.bytes()) v.tomaTexto(v.NomeArquivoA, std::move(*bytes));
    if (const int falha = fechaArquivos(v, a, gravacao)) return falha;
    v.somasDasCargas = std::move(somas);
    v.cargasComAchados = std::move(comAchados);
    return 0;
}

}  // namespace import
