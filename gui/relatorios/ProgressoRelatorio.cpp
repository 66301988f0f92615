#include "gui/relatorios/ProgressoRelatorio.h"

#include <QCloseEvent>
#include <QDir>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>

#include "gui/formularios/FormularioRegistro.h"
#include "gui/relatorios/JanelaRelatorio.h"
#include "gui/shell/Janelas.h"
#include "gui/shell/Sessao.h"
#include "reports/ListaFornecedores.h"
#include "reports/RelatorioErros.h"
#include "run/ArquivoIni.h"
#include "run/TituloRelatorio.h"
#include "store/Status.h"
#include "ui_ProgressoRelatorio.h"

namespace gui {

struct ProgressoRelatorio::Montando {
    std::atomic<bool> cancelado{false};
    std::atomic<int> percentual{0};
    int codigo = 0;
    store::Status status;
    reports::Relatorio relatorio;
};

ProgressoRelatorio::ProgressoRelatorio(const QString& titulo, const QString& textoCancelar,
                                       Montagem montagem, AoTerminar aoTerminar, QWidget* pai)
    : QWidget(pai),
      montando_(std::make_shared<Montando>()),
      aoTerminar_(std::move(aoTerminar)),
      ui_(std::make_unique<Ui::ProgressoRelatorio>()),
      relogio_(new QTimer(this)) {
    ui_->setupUi(this);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->botaoCancelar->setText(textoCancelar);
    resize(tamanhoDesenhado(this, 142, 59));

    connect(ui_->botaoCancelar, &QPushButton::clicked, this, &ProgressoRelatorio::cancela);
    // The worker only stores its share; the window shows it at its own pace.
    relogio_->setInterval(50);
    connect(relogio_, &QTimer::timeout, this, [this] {
        const int p = montando_->percentual.load();
        ui_->barraProgresso->setValue(p);
        ui_->textoPercentual->setText(QString::number(p) + QStringLiteral("%"));
    });
    relogio_->start();

    thread_ = QThread::create([m = montando_, montagem = std::move(montagem)] {
        m->codigo = montagem(
            [&m](double percentual) {
                m->percentual = static_cast<int>(std::clamp(percentual, 0.0, 100.0));
                return !m->cancelado.load();
            },
            &m->relatorio);
        if (m->codigo != 0) m->status = store::ultimoStatus();
    });
    connect(thread_, &QThread::finished, thread_, &QObject::deleteLater);
    connect(thread_, &QThread::finished, this, &ProgressoRelatorio::termina);
    thread_->start();
}

ProgressoRelatorio::~ProgressoRelatorio() {
    montando_->cancelado = true;
    if (thread_) thread_->wait();
}

QPushButton* ProgressoRelatorio::botaoCancelar() const {
    return ui_->botaoCancelar;
}

int ProgressoRelatorio::percentual() const {
    return ui_->barraProgresso->value();
}

bool ProgressoRelatorio::montando() const {
    return !terminado_;
}

void ProgressoRelatorio::cancela() {
    montando_->cancelado = true;
    ui_->botaoCancelar->setEnabled(false);
}

void ProgressoRelatorio::closeEvent(QCloseEvent* evento) {
    if (!terminado_) {
        // The reading gives up at its next record: waiting for it is short, and lets the main
        // window close at once with every window in it.
        cancela();
        if (thread_) thread_->wait();
        terminado_ = true;
        relogio_->stop();
        emit terminou(store::erro::Interrompido);
    }
    QWidget::closeEvent(evento);
}

void ProgressoRelatorio::termina() {
    if (terminado_) return;  // closed while building: already handled
    terminado_ = true;
    relogio_->stop();
    const int codigo =
        montando_->cancelado ? static_cast<int>(store::erro::Interrompido) : montando_->codigo;
    if (codigo != 0 && codigo != store::erro::Interrompido)
        mostraFalhaArquivo(this, montando_->status);
    // The signal and the preview outlive this window: keep what they need.
    const AoTerminar aoTerminar = aoTerminar_;
    reports::Relatorio relatorio = std::move(montando_->relatorio);
    QPointer<ProgressoRelatorio> eu(this);
    fechaJanela(this);
    if (eu) emit terminou(codigo);
    if (codigo == 0 && aoTerminar) aoTerminar(std::move(relatorio));
}

QString periodoDosDados(const Sessao& sessao, char letra) {
    const QString fim = QChar::fromLatin1(letra) + QStringLiteral(".TXT");
    const QDir pasta(QString::fromStdString(sessao.pastaTrabalho.string()));
    const QFileInfoList arquivos =
        pasta.entryInfoList({QStringLiteral("?*") + fim}, QDir::Files, QDir::Time);
    if (arquivos.isEmpty()) return {};
    return arquivos.first().fileName().chopped(fim.size());
}

namespace {

QString nomePdf(const QString& relatorio, const QString& periodo) {
    return periodo.isEmpty() ? relatorio + QStringLiteral(".pdf")
                             : relatorio + QStringLiteral(" ") + periodo + QStringLiteral(".pdf");
}

ProgressoRelatorio* inicia(const AbreJanela& abre, const QString& titulo, const QString& cancelar,
                           const QString& secao, ProgressoRelatorio::Montagem montagem,
                           std::function<QWidget*(reports::Relatorio)> previa) {
    auto* progresso =
        new ProgressoRelatorio(titulo, cancelar, std::move(montagem),
                               [abre, previa = std::move(previa)](reports::Relatorio r) {
                                   abre(previa(std::move(r)), {});
                               });
    abre(progresso, secao);
    return progresso;
}

}  // namespace

ProgressoRelatorio* imprimeListaErros(Sessao& sessao, const AbreJanela& abre) {
    const QString secao = QStringLiteral("LISTERROS:COMPLETO");
    reports::OpcoesRelatorioErros opcoes;
    opcoes.data = sessao.hoje();
    opcoes.nomeUsina = sessao.NOMEUSINA;
    opcoes.textoContato = "Validador CONSECANA";
    run::ArquivoIni ini(sessao.arquivoIni());
    if (ini.carrega() == 0)
        if (auto contato = ini.valor(secao.toStdString(), "Contato"))
            opcoes.textoContato = *contato;
    const QString pdf = nomePdf(QStringLiteral("Erros"), periodoDosDados(sessao, 'A'));
    return inicia(
        abre, QStringLiteral("Progresso..."), QStringLiteral("Cancelar"), secao,
        [pasta = sessao.pastaTrabalho, opcoes](const auto& progresso, reports::Relatorio* saida) {
            const int rc = reports::MontaRelatorioErros(pasta, opcoes, saida, progresso);
            if (rc == 0) saida->titulo = run::tituloDoRelatorio(pasta, "Lista de Erros");
            return rc;
        },
        [&sessao, pdf](reports::Relatorio r) {
            return new JanelaRelatorio(sessao, std::move(r),
                                       QStringLiteral("Listagem dos Erros do Validador"), pdf);
        });
}

ProgressoRelatorio* LiistarFrnecedores(Sessao& sessao, const AbreJanela& abre) {
    const QString pdf = nomePdf(QStringLiteral("Fornecedores"), periodoDosDados(sessao, 'C'));
    return inicia(
        abre, QStringLiteral("Progress..."), QStringLiteral("Cancel"),
        QStringLiteral("LiistarFrnecedores"),
        [pasta = sessao.pastaTrabalho](const auto& progresso, reports::Relatorio* saida) {
            const int rc = reports::MontaListaFornecedores(pasta, saida, progresso);
            if (rc == 0) saida->titulo = run::tituloDoRelatorio(pasta, "Listagem dos Fornecedores");
            return rc;
        },
        [&sessao, pdf](reports::Relatorio r) {
            return new JanelaRelatorio(sessao, std::move(r),
                                       QStringLiteral("Listagem dos Fornecedores"), pdf);
        });
}

}  // namespace gui
