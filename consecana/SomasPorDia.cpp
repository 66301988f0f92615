#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "consecana/Acumuladores.h"

namespace consecana {

namespace {

// An unnamed temporary file in `pasta`, which the system removes when it is closed or the process
// ends (a file system without unnamed files has it named for the moment between).
class Temporario {
  public:
    Temporario() = default;
    explicit Temporario(const std::filesystem::path& pasta) {
        int fd = ::open(pasta.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            std::string modelo = (pasta / "somas-XXXXXX").string();
            fd = ::mkostemp(modelo.data(), O_CLOEXEC);
            if (fd >= 0) ::unlink(modelo.c_str());
        }
        arquivo_ = fd >= 0 ? ::fdopen(fd, "w+") : nullptr;
        if (!arquivo_) falhou();
        if (fd >= 0 && !arquivo_) ::close(fd);
    }
    Temporario(Temporario&& outro) noexcept
        : arquivo_(std::exchange(outro.arquivo_, nullptr)),
          erro_(outro.erro_),
          tamanho_(outro.tamanho_) {}
    Temporario& operator=(Temporario&& outro) noexcept {
        std::swap(arquivo_, outro.arquivo_);
        std::swap(erro_, outro.erro_);
        std::swap(tamanho_, outro.tamanho_);
        return *this;
    }
    ~Temporario() {
        if (arquivo_) std::fclose(arquivo_);
    }

    int erro() const { return erro_; }
    std::uint64_t tamanho() const { return tamanho_; }

    void escreve(const void* dados, std::size_t bytes) {
        if (erro_ == 0 && std::fwrite(dados, 1, bytes, arquivo_) != bytes) falhou();
        tamanho_ += bytes;
    }
    // Makes what was written readable by `le`.
    void concluiEscrita() {
        if (erro_ == 0 && std::fflush(arquivo_) != 0) falhou();
    }
    // Reads up to `bytes` from offset `onde`; the bytes read, 0 at the end or on a failure.
    std::size_t le(void* dados, std::size_t bytes, std::uint64_t onde) {
        std::size_t lidos = 0;
        while (erro_ == 0 && lidos < bytes) {
            const ssize_t n = ::pread(fileno(arquivo_), static_cast<char*>(dados) + lidos,
                                      bytes - lidos, static_cast<off_t>(onde + lidos));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) falhou();
            if (n <= 0) break;
            lidos += static_cast<std::size_t>(n);
        }
        return erro_ == 0 ? lidos : 0;
    }

  private:
    void falhou() { erro_ = errno != 0 ? errno : EIO; }

    std::FILE* arquivo_ = nullptr;
    int erro_ = 0;
    std::uint64_t tamanho_ = 0;
};

// The first place to look for a day in an index of `tamanho` places (a power of two).
std::size_t lugarDe(store::Long codigo, std::int32_t dia, std::size_t tamanho) {
    const std::uint64_t chave = static_cast<std::uint64_t>(static_cast<std::uint32_t>(codigo))
                                    << 32 |
                                static_cast<std::uint32_t>(dia);
    return static_cast<std::size_t>((chave * 0x9E3779B97F4A7C15ull) >>
                                    (64 - std::countr_zero(tamanho)));
}

bool antes(const SomasPorDia::Dia& x, const SomasPorDia::Dia& y) {
    return x.CODFUN != y.CODFUN ? x.CODFUN < y.CODFUN : x.DATA.dia < y.DATA.dia;
}

constexpr std::size_t indiceInicial = 1024;
constexpr std::size_t diasPorLeitura = 2048;      // of a run of the days' file
constexpr std::size_t parcelasPorLeitura = 4096;  // of the loads put aside

}  // namespace

struct SomasPorDia::Excedentes {
    explicit Excedentes(const std::filesystem::path& pasta)
        : parcelas(pasta), dias(pasta), pasta(pasta) {}
    Temporario parcelas;  // the loads of the days the table had no room for, in the order met
    Temporario dias;      // the runs of days written out, each in key order
    std::filesystem::path pasta;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> corridas;  // first day and count
};

SomasPorDia::SomasPorDia(std::filesystem::path pasta, std::size_t maximoNaMemoria)
    : pasta_(std::move(pasta)),
      maximo_(std::max<std::size_t>(maximoNaMemoria, 1)),
      indice_(indiceInicial) {}
SomasPorDia::SomasPorDia(SomasPorDia&&) noexcept = default;
SomasPorDia& SomasPorDia::operator=(SomasPorDia&&) noexcept = default;
SomasPorDia::~SomasPorDia() = default;

void SomasPorDia::acumula(const Parcela& p) {
    ++cargas_;
    __builtin_prefetch(&indice_[lugarDe(p.CODFUN, p.dia, indice_.size())]);
    if (quantosPendentes_ == pendentes_.size()) {
        soma(pendentes_[0]);
        pendentes_[0] = pendentes_[1];
        --quantosPendentes_;
    }
    if (quantosPendentes_ == 1) {
        const Parcela& q = pendentes_[0];
        if (const std::uint32_t d = indice_[lugarDe(q.CODFUN, q.dia, indice_.size())])
            __builtin_prefetch(&dias_[d - 1]);
    }
    pendentes_[quantosPendentes_++] = p;
}

void SomasPorDia::somaPendentes() {
    for (std::size_t i = 0; i < quantosPendentes_; ++i)
        soma(pendentes_[i]);
    quantosPendentes_ = 0;
}

void SomasPorDia::soma(const Parcela& p) {
    if (Dia* d = diaDe(p)) {
        d->somas.acumula(p.brix, p.pol, p.pbu, p.peso);
        return;
    }
    if (!excedentes_) excedentes_ = std::make_unique<Excedentes>(pasta_);
    excedentes_->parcelas.escreve(&p, sizeof p);
    if (erro_ == 0) erro_ = excedentes_->parcelas.erro();
}

SomasPorDia::Dia* SomasPorDia::diaDe(const Parcela& p) {
    for (;;) {
        const std::size_t mascara = indice_.size() - 1;
        std::size_t i = lugarDe(p.CODFUN, p.dia, indice_.size());
        for (; indice_[i] != 0; i = (i + 1) & mascara) {
            Dia& d = dias_[indice_[i] - 1];
            if (d.CODFUN == p.CODFUN && d.DATA.dia == p.dia) return &d;
        }
        if (dias_.size() >= maximo_) return nullptr;
        // Kept at most half full, so that a search ends soon.
        if (2 * (dias_.size() + 1) > indice_.size()) {
            aumentaIndice();
            continue;
        }
        // Reserved whole at once: the pages are taken only as the days fill them.
        if (dias_.capacity() == 0) dias_.reserve(maximo_);
        dias_.push_back({p.CODFUN, store::Data{p.dia}, {}});
        indice_[i] = static_cast<std::uint32_t>(dias_.size());
        return &dias_.back();
    }
}

void SomasPorDia::aumentaIndice() {
    indice_.assign(indice_.size() * 2, 0);
    const std::size_t mascara = indice_.size() - 1;
    for (std::size_t d = 0; d < dias_.size(); ++d) {
        std::size_t i = lugarDe(dias_[d].CODFUN, dias_[d].DATA.dia, indice_.size());
        while (indice_[i] != 0)
            i = (i + 1) & mascara;
        indice_[i] = static_cast<std::uint32_t>(d + 1);
    }
}

void SomasPorDia::limpaTabela() {
    dias_.clear();
    std::fill(indice_.begin(), indice_.end(), 0);
}

void SomasPorDia::ordenaTabela() {
    std::sort(dias_.begin(), dias_.end(), antes);
}

void SomasPorDia::descarregaTabela() {
    ordenaTabela();
    Temporario& arquivo = excedentes_->dias;
    excedentes_->corridas.emplace_back(arquivo.tamanho() / sizeof(Dia), dias_.size());
    arquivo.escreve(dias_.data(), dias_.size() * sizeof(Dia));
    if (erro_ == 0) erro_ = arquivo.erro();
    limpaTabela();
}

void SomasPorDia::somaExcedentes() {
    std::vector<Parcela> bloco(parcelasPorLeitura);
    while (erro_ == 0) {
        // The table is full: its days are summed whole, and go out as a run.
        descarregaTabela();
        Temporario origem = std::move(excedentes_->parcelas);
        excedentes_->parcelas = Temporario(excedentes_->pasta);
        origem.concluiEscrita();
        bool sobrou = false;
        for (std::uint64_t onde = 0; erro_ == 0 && onde < origem.tamanho();) {
            const std::size_t lidos = origem.le(bloco.data(), bloco.size() * sizeof(Parcela), onde);
            erro_ = origem.erro();
            if (lidos == 0 && erro_ == 0) erro_ = EIO;  // shorter than written
            onde += lidos;
            for (std::size_t i = 0; i < lidos / sizeof(Parcela); ++i) {
                const Parcela& p = bloco[i];
                if (Dia* d = diaDe(p)) {
                    d->somas.acumula(p.brix, p.pol, p.pbu, p.peso);
                } else {
                    excedentes_->parcelas.escreve(&p, sizeof p);
                    sobrou = true;
                }
            }
        }
        if (erro_ == 0) erro_ = excedentes_->parcelas.erro();
        // The last table stays in memory, as the last run.
        if (!sobrou) break;
    }
    excedentes_->dias.concluiEscrita();
    if (erro_ == 0) erro_ = excedentes_->dias.erro();
}

SomasPorDia::Leitura SomasPorDia::emOrdem() && {
    somaPendentes();
    if (excedentes_) somaExcedentes();
    ordenaTabela();
    Leitura leitura(std::move(dias_), std::move(excedentes_), erro_);
    *this = SomasPorDia(pasta_, maximo_);
    return leitura;
}

// A run of days in key order: read from the days' file a part at a time, or held in memory.
struct SomasPorDia::Leitura::Corrida {
    std::vector<Dia> dias;      // the part read
    std::size_t atual = 0;      // in `dias`
    std::uint64_t proximo = 0;  // the next day of the file to read
    std::uint64_t fim = 0;      // the day past the run's last in the file
};

SomasPorDia::Leitura::Leitura(std::vector<Dia> memoria, std::unique_ptr<Excedentes> excedentes,
                              int erro)
    : excedentes_(std::move(excedentes)), erro_(erro) {
    if (excedentes_) {
        for (const auto& [primeiro, quantos] : excedentes_->corridas)
            corridas_.push_back({{}, 0, primeiro, primeiro + quantos});
    }
    corridas_.push_back({std::move(memoria), 0, 0, 0});
}
SomasPorDia::Leitura::Leitura(Leitura&&) noexcept = default;
SomasPorDia::Leitura::~Leitura() = default;

int SomasPorDia::Leitura::erro() const {
    return erro_;
}

SomasPorDia::Leitura::Corrida* SomasPorDia::Leitura::menor() {
    Corrida* menor = nullptr;
    for (Corrida& c : corridas_) {
        if (c.atual == c.dias.size() && c.proximo < c.fim && erro_ == 0) {
            const std::uint64_t quantos =
                std::min<std::uint64_t>(diasPorLeitura, c.fim - c.proximo);
            c.dias.resize(static_cast<std::size_t>(quantos));
            const std::size_t bytes = c.dias.size() * sizeof(Dia);
            if (excedentes_->dias.le(c.dias.data(), bytes, c.proximo * sizeof(Dia)) != bytes)
                erro_ = excedentes_->dias.erro() != 0 ? excedentes_->dias.erro() : EIO;
            c.atual = 0;
            c.proximo += quantos;
        }
        if (erro_ != 0) return nullptr;
        if (c.atual < c.dias.size() &&
            (!menor || antes(c.dias[c.atual], menor->dias[menor->atual])))
            menor = &c;
    }
    return menor;
}

bool SomasPorDia::Leitura::proximos(std::vector<Dia>& dias, std::size_t quantos) {
    dias.clear();
    while (Corrida* c = menor()) {
        const Dia& d = c->dias[c->atual];
        if (dias.size() >= quantos && d.CODFUN != dias.back().CODFUN) break;
        dias.push_back(d);
        ++c->atual;
    }
    return erro_ == 0 && !dias.empty();
}

}  // namespace consecana
