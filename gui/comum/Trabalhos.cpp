#include "gui/comum/Trabalhos.h"

#include <QThread>
#include <algorithm>

namespace gui {

namespace detalhe {

struct EstadoTarefa {
    std::atomic<bool> cancelado{false};
    bool descartada = false;  // GUI thread: progress and result dropped
    bool terminada = false;   // GUI thread
    std::atomic<int> informado{0};
    std::atomic<bool> informePendente{false};
    OpcoesTarefa opcoes;
    // Outlives every thread that posts to it: Trabalhos waits for them before it goes.
    QObject* contexto = nullptr;
};

}  // namespace detalhe

namespace {
int emCursoNoPrograma_ = 0;  // GUI thread
}  // namespace

Andamento::Andamento(std::shared_ptr<detalhe::EstadoTarefa> estado) : estado_(std::move(estado)) {}

bool Andamento::cancelado() const {
    return estado_->cancelado.load();
}

const std::atomic<bool>& Andamento::sinalCancelado() const {
    return estado_->cancelado;
}

void Andamento::informa(int valor) const {
    if (!estado_->opcoes.aoInformar) return;
    estado_->informado = valor;
    // One call on its way at a time: it reads the latest value when it runs.
    if (estado_->informePendente.exchange(true)) return;
    QMetaObject::invokeMethod(
        estado_->contexto,
        [e = estado_] {
            e->informePendente = false;
            if (!e->descartada) e->opcoes.aoInformar(e->informado.load());
        },
        Qt::QueuedConnection);
}

bool Tarefa::emAndamento() const {
    return estado_ && !estado_->terminada;
}

void Tarefa::pedeParada() {
    if (!emAndamento()) return;
    estado_->cancelado = true;
    if (estado_->opcoes.interrompe) estado_->opcoes.interrompe();
}

void Tarefa::cancela() {
    pedeParada();
    if (estado_) estado_->descartada = true;
}

int Trabalhos::emCursoNoPrograma() {
    return emCursoNoPrograma_;
}

Trabalhos::~Trabalhos() {
    encerra();
}

std::shared_ptr<detalhe::EstadoTarefa> Trabalhos::novoEstado(OpcoesTarefa opcoes) {
    auto estado = std::make_shared<detalhe::EstadoTarefa>();
    estado->opcoes = std::move(opcoes);
    estado->contexto = this;
    return estado;
}

Tarefa Trabalhos::comeca(std::shared_ptr<detalhe::EstadoTarefa> estado, std::function<void()> corpo,
                         std::function<void()> aoTerminar) {
    QThread* thread = QThread::create(std::move(corpo));
    emCurso_.push_back({thread, estado});
    ++emCursoNoPrograma_;
    // Queued behind the job's last progress call, which it posted before it ended.
    connect(thread, &QThread::finished, this, [this, estado, aoTerminar = std::move(aoTerminar)] {
        const auto fim = std::find_if(emCurso_.begin(), emCurso_.end(),
                                      [&](const EmCurso& e) { return e.estado == estado; });
        // Gone already when encerra waited for it.
        if (fim == emCurso_.end()) return;
        fim->thread->deleteLater();
        emCurso_.erase(fim);
        --emCursoNoPrograma_;
        estado->terminada = true;
        if (!estado->descartada) aoTerminar();
    });
    thread->start(estado->opcoes.prioridadeBaixa ? QThread::LowPriority : QThread::InheritPriority);
    Tarefa tarefa;
    tarefa.estado_ = std::move(estado);
    return tarefa;
}

void Trabalhos::encerra() {
    const std::vector<EmCurso> emCurso = std::move(emCurso_);
    emCurso_.clear();
    for (const EmCurso& e : emCurso) {
        Tarefa t;
        t.estado_ = e.estado;
        t.cancela();
    }
    for (const EmCurso& e : emCurso) {
        e.thread->wait();
        e.estado->terminada = true;
        delete e.thread;
        --emCursoNoPrograma_;
    }
}

}  // namespace gui
