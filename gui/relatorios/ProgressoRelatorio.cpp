/*
 * Builds a report on a worker thread behind a small progress window and opens its preview when the
 * pages are ready. The constructor starts the work at once; the result comes back to termina on
 * the GUI thread, which shows a failure, closes the window, emits terminou and passes the pages
 * on. terminado_ records that the outcome is settled, so that a close event stops the work only
 * while it is running. The two report functions share inicia and copy what the worker needs out of
 * the session beforehand.
 */
#include "gui/relatorios/ProgressoRelatorio.h"

#include <QCloseEvent>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/relatorios/JanelaRelatorio.h"
#include "reports/ListaFornecedores.h"
#include "reports/RelatorioErros.h"
#include "run/ArquivoIni.h"
#include "run/TituloRelatorio.h"
#include "store/Status.h"
#include "ui_ProgressoRelatorio.h"

namespace gui {

// What the worker hands to termina, passed by value so that the two threads share none of it. The
// status is filled in only when the code is not 0.
struct ProgressoRelatorio::Montado {
    int codigo = 0;
    store::Status status;
    reports::Relatorio relatorio;
};

ProgressoRelatorio::ProgressoRelatorio(const QString& titulo, const QString& textoCancelar,
                                       Montagem montagem, AoTerminar aoTerminar, QWidget* pai)
    : QWidget(pai),
      aoTerminar_(std::move(aoTerminar)),
      ui_(std::make_unique<Ui::ProgressoRelatorio>()) {
    ui_->setupUi(this);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->botaoCancelar->setText(textoCancelar);
    resize(tamanhoDesenhado(this, 142, 59));

    connect(ui_->botaoCancelar, &QPushButton::clicked, this, &ProgressoRelatorio::cancela);
    tarefa_ = trabalhos_.inicia(
        [montagem = std::move(montagem)](const Andamento& andamento) {
            Montado m;
            m.codigo = montagem(
                [&andamento](double percentual) {
                    // 56.9 is reported as 56 and 103.7 as 100, so the bar and its text stay within
                    // 0 to 100.
                    andamento.informa(static_cast<int>(std::clamp(percentual, 0.0, 100.0)));
                    // A false here is how a cancel reaches the build, so it takes effect at the
                    // next progress call, not at once.
                    return !andamento.cancelado();
                },
                &m.relatorio);
            if (m.codigo != 0) m.status = store::ultimoStatus();
            return m;
        },
        [this](Montado m) { termina(std::move(m)); }, {.aoInformar = [this](int p) {
            ui_->barraProgresso->setValue(p);
            ui_->textoPercentual->setText(QString::number(p) + QStringLiteral("%"));
        }});
}

ProgressoRelatorio::~ProgressoRelatorio() = default;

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
    // The flag is kept besides the stop request because the build may already have succeeded;
    // termina then still treats it as cancelled. The window stays open until the worker's result
    // arrives.
    cancelado_ = true;
    tarefa_.pedeParada();
    ui_->botaoCancelar->setEnabled(false);
}

void ProgressoRelatorio::closeEvent(QCloseEvent* evento) {
    // Skipped when termina has already settled the outcome, so that its closing of the window does
    // not report an interruption as well.
    if (!terminado_) {
        // The reading gives up at its next record: waiting for it is short, and lets the main
        // window close at once with every window in it.
        trabalhos_.encerra();
        terminado_ = true;
        emit terminou(store::erro::Interrompido);
    }
    QWidget::closeEvent(evento);
}

void ProgressoRelatorio::termina(Montado montado) {
    // Set before anything below can bring a close event, which would otherwise take the build for
    // still running.
    terminado_ = true;
    // The user's cancel outranks the code returned: a build that ended with 0 after the click
    // becomes Interrompido and opens no preview.
    const int codigo = cancelado_ ? static_cast<int>(store::erro::Interrompido) : montado.codigo;
    if (codigo != 0 && codigo != store::erro::Interrompido)
        mostraFalhaArquivo(this, montado.status);
    // The signal and the preview outlive this window: keep what they need.
    const AoTerminar aoTerminar = aoTerminar_;
    reports::Relatorio relatorio = std::move(montado.relatorio);
    // Turns null if closing deletes the window. The signal is then left out, while the callback,
    // which uses only local values, still runs.
    QPointer<ProgressoRelatorio> eu(this);
    fechaJanela(this);
    if (eu) emit terminou(codigo);
    if (codigo == 0 && aoTerminar) aoTerminar(std::move(relatorio));
}

QString periodoDosDados(const Sessao& sessao, char letra) {
    const QString fim = QChar::fromLatin1(letra) + QStringLiteral(".TXT");
    const QDir pasta(QString::fromStdString(sessao.pastaTrabalho.string()));
    // QDir::Time puts the newest file first, and "?*" asks for at least one character before the
    // ending. For the letter A, a newest file "0124A.TXT" loses its last 5 characters and gives
    // "0124"; a file named just "A.TXT" does not match.
    const QFileInfoList arquivos =
        pasta.entryInfoList({QStringLiteral("?*") + fim}, QDir::Files, QDir::Time);
    if (arquivos.isEmpty()) return {};
    return arquivos.first().fileName().chopped(fim.size());
}

namespace {

QString nomePdf(const QString& relatorio, const QString& periodo) {
    // "Erros" with the period "0124" gives "Erros 0124.pdf"; with no period, "Erros.pdf".
    return periodo.isEmpty() ? relatorio + QStringLiteral(".pdf")
                             : relatorio + QStringLiteral(" ") + periodo + QStringLiteral(".pdf");
}

ProgressoRelatorio* inicia(const AbreJanela& abre, const QString& titulo, const QString& cancelar,
                           const QString& secao, ProgressoRelatorio::Montagem montagem,
                           std::function<QWidget*(reports::Relatorio)> previa) {
    // `abre` is copied into the callback because that runs after this function has returned.
    // `previa` makes the preview window only then, so a cancelled or failed build never creates
    // one.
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
    // A file that does not load is passed over without a message, and the default contact text
    // stays.
    if (ini.carrega() == 0)
        if (auto contato = ini.valor(secao.toStdString(), "Contato"))
            opcoes.textoContato = *contato;
    const QString pdf = nomePdf(QStringLiteral("Erros"), periodoDosDados(sessao, 'A'));
    // The worker's function holds copies of the folder and the options. Only the preview function,
    // run on the GUI thread, refers to the session, which must therefore outlive the build.
    return inicia(
        abre, QStringLiteral("Progresso..."), QStringLiteral("Cancelar"), secao,
        [pasta = sessao.pastaTrabalho, opcoes](const auto& progresso, reports::Relatorio* saida) {
            const int rc = reports::MontaRelatorioErros(pasta, opcoes, saida, progresso);
            // The title is added on the worker thread and only to a complete report; after a
            // failure or a cancel the pages are dropped.
            if (rc == 0) saida->titulo = run::tituloDoRelatorio(pasta, "Lista de Erros");
            return rc;
        },
        [&sessao, pdf](reports::Relatorio r) {
            return new JanelaRelatorio(sessao, std::move(r),
                                       QStringLiteral("Listagem dos Erros do Validador"), pdf);
        });
}

ProgressoRelatorio* LiistarFrnecedores(Sessao& sessao, const AbreJanela& abre) {
    // The period comes from files ending in C.TXT, where the error list goes by A.TXT, so the two
    // PDF names can carry different periods.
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
