#include "run/DeflateEmBlocos.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace run {

namespace {

// Deflate's window: the most of the stream before a block that its matches can reach.
constexpr std::size_t tamanhoDoDicionario = 32 * 1024;

// A raw deflate stream of one thread, as libzip makes its members': at their level, with the
// largest window, the largest memory level and the default strategy.
class Deflate {
  public:
    Deflate() {
        iniciado_ = deflateInit2(&z_, nivelDoDeflate, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                                 Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflate() {
        if (iniciado_) deflateEnd(&z_);
    }
    Deflate(const Deflate&) = delete;
    Deflate& operator=(const Deflate&) = delete;

    // `entrada` deflated after `dicionario` into `saida`; false when zlib refuses.
    bool comprime(std::string_view dicionario, std::string_view entrada, bool ultimo,
                  std::string& saida) {
        if (!iniciado_ || deflateReset(&z_) != Z_OK) return false;
        if (!dicionario.empty() &&
            deflateSetDictionary(&z_, reinterpret_cast<const Bytef*>(dicionario.data()),
                                 static_cast<uInt>(dicionario.size())) != Z_OK)
            return false;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entrada.data()));
        z_.avail_in = static_cast<uInt>(entrada.size());
        // The bound plus the sync flush's empty stored block: one call is nearly always enough.
        saida.resize(deflateBound(&z_, static_cast<uLong>(entrada.size())) + 16);
        std::size_t feitos = 0;
        for (;;) {
            z_.next_out = reinterpret_cast<Bytef*>(saida.data() + feitos);
            z_.avail_out = static_cast<uInt>(saida.size() - feitos);
            const int r = deflate(&z_, ultimo ? Z_FINISH : Z_SYNC_FLUSH);
            feitos = saida.size() - z_.avail_out;
            if (r == Z_STREAM_ERROR) return false;
            if (ultimo ? r == Z_STREAM_END : z_.avail_out != 0) break;
            saida.resize(saida.size() * 2);
        }
        saida.resize(feitos);
        saida.shrink_to_fit();
        return true;
    }

  private:
    z_stream z_{};
    bool iniciado_ = false;
};

}  // namespace

struct DeflateEmBlocos::Bloco {
    // Until deflated: freed then, so that a block waiting to be taken holds its output only.
    std::string dicionario;
    std::string entrada;
    std::size_t tamanho = 0;  // of `entrada`
    bool ultimo = false;
    // Set by the thread that deflates it, read after `pronto` under the mutex.
    std::string saida;
    std::uint32_t crc = 0;
    bool pronto = false;
    bool falhou = false;
};

DeflateEmBlocos::DeflateEmBlocos(unsigned threads) {
    try {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] { trabalha(); });
    } catch (...) {
        para();
        throw;
    }
}

DeflateEmBlocos::~DeflateEmBlocos() {
    para();
}

void DeflateEmBlocos::para() {
    {
        std::lock_guard trava(mutex_);
        parar_ = true;
        aFazer_.clear();
    }
    haTrabalho_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void DeflateEmBlocos::trabalha() {
    Deflate deflate;
    std::unique_lock trava(mutex_);
    for (;;) {
        haTrabalho_.wait(trava, [this] { return parar_ || !aFazer_.empty(); });
        if (parar_) return;
        Bloco* b = aFazer_.front();
        aFazer_.pop_front();
        ++emCurso_;
        trava.unlock();
        std::string saida;
        bool feito = false;
        try {
            feito = deflate.comprime(b->dicionario, b->entrada, b->ultimo, saida);
        } catch (const std::bad_alloc&) {
        }
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(b->entrada.data()),
                                             static_cast<uInt>(b->entrada.size())));
        std::string().swap(b->entrada);
        std::string().swap(b->dicionario);
        trava.lock();
        b->saida = std::move(saida);
        b->crc = crc;
        b->falhou = !feito;
        b->pronto = true;
        --emCurso_;
        haPronto_.notify_all();
    }
}

void DeflateEmBlocos::reinicia() {
    std::unique_lock trava(mutex_);
    aFazer_.clear();
    // The blocks being deflated belong to the queue until their threads are done with them.
    haPronto_.wait(trava, [this] { return emCurso_ == 0; });
    trava.unlock();
    fila_.clear();
    historico_.clear();
    crc_ = 0;
    tamanho_ = 0;
}

void DeflateEmBlocos::acrescenta(std::string bytes, bool ultimo) {
    auto b = std::make_unique<Bloco>();
    b->dicionario = historico_;
    b->entrada = std::move(bytes);
    b->tamanho = b->entrada.size();
    b->ultimo = ultimo;
    const std::string_view entrada = b->entrada;
    historico_ += entrada.substr(entrada.size() - std::min(entrada.size(), tamanhoDoDicionario));
    if (historico_.size() > tamanhoDoDicionario)
        historico_.erase(0, historico_.size() - tamanhoDoDicionario);
    fila_.push_back(std::move(b));
    try {
        std::lock_guard trava(mutex_);
        aFazer_.push_back(fila_.back().get());
    } catch (...) {
        fila_.pop_back();  // no thread has it
        throw;
    }
    haTrabalho_.notify_one();
}

const std::string* DeflateEmBlocos::proximo() {
    Bloco& b = *fila_.front();
    std::unique_lock trava(mutex_);
    haPronto_.wait(trava, [&b] { return b.pronto; });
    return b.falhou ? nullptr : &b.saida;
}

void DeflateEmBlocos::descartaProximo() {
    const Bloco& b = *fila_.front();
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, b.crc, static_cast<z_off_t>(b.tamanho)));
    tamanho_ += b.tamanho;
    fila_.pop_front();
}

}  // namespace run
