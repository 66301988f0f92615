#include "gui/validacao/PreparaValidacao_new2.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>

#include "contexto/Validacao.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Unidades.h"
#include "gui/validacao/ExecucaoValidacao.h"
#include "gui/validacao/InteracaoQt.h"
#include "run/ArquivoIni.h"
#include "ui_PreparaValidacao_new2.h"

namespace gui {

namespace {

QString deUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

int anoMaximo(const store::DiaMesAno& hoje) {
    return std::max(hoje.ano + 1, 2014);
}

PreparaValidacao_new2* PreparaValidacao_new2::abre(Sessao& sessao, QWidget* pai,
                                                   bool* semParametros) {
    InteracaoQt interacao(pai);
    contexto::Validacao v(sessao.pastaTrabalho, interacao);
    v.ANO = sessao.ANO;
    v.MES = sessao.MES;
    v.QZ = sessao.QZ;
    run::PreparaValidacao prepara(v, sessao.hoje());
    if (!prepara.abre()) {
        if (semParametros) *semParametros = prepara.semParametros();
        return nullptr;
    }
    sessao.ANO = v.ANO;
    sessao.MES = v.MES;
    sessao.QZ = v.QZ;
    sessao.NOMEUSINA = v.NOMEUSINA;
    return new PreparaValidacao_new2(sessao, prepara, pai);
}

PreparaValidacao_new2::PreparaValidacao_new2(Sessao& sessao, const run::PreparaValidacao& aberta,
                                             QWidget* pai)
    : QWidget(pai), sessao_(sessao), ui_(std::make_unique<Ui::PreparaValidacao_new2>()) {
    ui_->setupUi(this);
    interacao_ = std::make_unique<InteracaoQt>(this, sessao_.arquivoIni());

    const QFont& f = font();
    ui_->entradaAno->setMaximum(anoMaximo(sessao_.hoje()));
    ui_->entradaAno->setMinimumWidth(emPixels(30, 0, f).width());
    ui_->entradaMes->setMinimumWidth(emPixels(24, 0, f).width());
    ui_->entradaPastaOrigem->setMinimumWidth(emPixels(200, 0, f).width());
    ui_->textoUnidade->setMinimumWidth(emPixels(34 * 4, 0, f).width());
    ui_->textoProcesso->setMinimumWidth(emPixels(40 * 4, 0, f).width());
    ui_->textoValidaD->setMaximumWidth(emPixels(19 * 4, 0, f).width());

    // The run does not drive this bar; the progress window shows the stage's figure, and an
    // idle "0%" here would contradict it.
    ui_->barraProcessamento->setTextVisible(false);

    ui_->entradaAno->setValue(sessao_.ANO);
    ui_->entradaMes->setValue(sessao_.MES);
    (sessao_.QZ == 2 ? ui_->opcaoQz2 : ui_->opcaoQz1)->setChecked(true);
    ui_->textoUnidade->setText(deUtf8(aberta.LOC_NOMEUSINA));
    ui_->textoValidaD->setText(deUtf8(aberta.LOC_VALIDAD));

    run::ArquivoIni ini(sessao_.arquivoIni());
    std::string origem, destino;
    if (ini.carrega() == 0) run::lePastas(ini, origem, destino);
    ui_->entradaPastaOrigem->setText(deUtf8(origem));
    ui_->entradaPastaDestino->setText(deUtf8(destino));

    connect(ui_->botaoPastaOrigem, &QAbstractButton::clicked, this, [this] { escolhePasta(true); });
    connect(ui_->botaoPastaDestino, &QAbstractButton::clicked, this,
            [this] { escolhePasta(false); });
    connect(ui_->botaoValidar, &QAbstractButton::clicked, this, &PreparaValidacao_new2::valida);
    connect(ui_->botaoSair, &QAbstractButton::clicked, this, [this] { fechaJanela(this); });
    connect(interacao_.get(), &InteracaoQt::processoMostrado, ui_->textoProcesso,
            &QLineEdit::setText);
    connect(interacao_.get(), &InteracaoQt::pedeLinha, this, &PreparaValidacao_new2::pedeLinha);
}

PreparaValidacao_new2::~PreparaValidacao_new2() {
    // The window refuses to close during a run, but it can still be destroyed with its parent.
    // The run then goes to its end unseen: its calls to this thread are answered here, since
    // this thread will not return to its event loop before the run is over.
    if (!execucao_) return;
    interacao_->desliga();
    while (!execucao_->wait(QDeadlineTimer(20)))
        QCoreApplication::sendPostedEvents(interacao_.get());
}

bool PreparaValidacao_new2::emAndamento() const {
    // Until its end is handled here, not merely until its thread is over: the outcome still has
    // to reach the window.
    return executando_;
}

void PreparaValidacao_new2::escolhePasta(bool origem) {
    QLineEdit* entrada = origem ? ui_->entradaPastaOrigem : ui_->entradaPastaDestino;
    const QString titulo = origem ? QStringLiteral("Pasta Origem dos Dados")
                                  : QStringLiteral("Pasta Destino do Arquivo validado");
    const QString pasta = QFileDialog::getExistingDirectory(this, titulo, entrada->text());
    if (!pasta.isEmpty()) entrada->setText(QDir::toNativeSeparators(pasta));
}

void PreparaValidacao_new2::valida() {
    if (emAndamento()) return;
    sessao_.ANO = ui_->entradaAno->value();
    sessao_.MES = ui_->entradaMes->value();
    sessao_.QZ = ui_->opcaoQz2->isChecked() ? 2 : 1;

    PedidoValidacao pedido;
    pedido.pastaTrabalho = sessao_.pastaTrabalho;
    pedido.ANO = sessao_.ANO;
    pedido.MES = sessao_.MES;
    pedido.QZ = sessao_.QZ;
    pedido.PASTADADOS = ui_->entradaPastaOrigem->text().toStdString();
    pedido.PASTADESTINODADOS = ui_->entradaPastaDestino->text().toStdString();
    pedido.hoje = sessao_.hoje();

    ui_->textoProcesso->clear();
    executando_ = true;
    // The window takes no input while the run goes on, yet keeps the focus: disabled as a whole
    // it would hand it to the main window's buttons, where a Space would open another window.
    focoAntesDaExecucao_ = focusWidget();
    setFocus(Qt::OtherFocusReason);
    for (QWidget* controle : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controle->setEnabled(false);
    execucao_ = new ExecucaoValidacao(std::move(pedido), *interacao_, this);
    connect(execucao_, &ExecucaoValidacao::terminou, this,
            [this](run::Resultado r, int, int) { aoTerminar(r); });
    connect(execucao_, &QThread::finished, execucao_, &QObject::deleteLater);
    execucao_->start();
}

void PreparaValidacao_new2::aoTerminar(run::Resultado resultado) {
    // The worker's last signal comes just before its thread ends; wait for that end so that
    // closing now never meets a running thread.
    if (execucao_) execucao_->wait();
    executando_ = false;
    for (QWidget* controle : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        controle->setEnabled(true);
    emit execucaoTerminada(resultado);
    if (resultado == run::Resultado::Recusado) {
        if (focoAntesDaExecucao_)
            focoAntesDaExecucao_->setFocus(Qt::OtherFocusReason);
        else
            focaPrimeiroControle(this);
        return;
    }
    emit pedeListaErros();
    fechaJanela(this);
}

void PreparaValidacao_new2::closeEvent(QCloseEvent* evento) {
    if (emAndamento()) {
        evento->ignore();
        return;
    }
    run::ArquivoIni ini(sessao_.arquivoIni());
    // An unreadable settings file is left as it is rather than replaced by two keys.
    if (ini.carrega() == 0) {
        run::gravaPastas(ini, ui_->entradaPastaOrigem->text().toStdString(),
                         ui_->entradaPastaDestino->text().toStdString());
        ini.grava();
    }
    evento->accept();
}

}  // namespace gui
