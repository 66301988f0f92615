#include "gui/validacao/JanelaProgresso.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

namespace gui {

JanelaProgresso::JanelaProgresso(QWidget* pai)
    : QWidget(pai, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      processo_(new QLabel(this)),
      barra_(new QProgressBar(this)),
      percentual_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Validação em Andamento"));
    setObjectName(QStringLiteral("janelaProgresso"));
    // It only shows: the keyboard stays with the window that started the run.
    setAttribute(Qt::WA_ShowWithoutActivating);

    auto* mensagem = new QGroupBox(QStringLiteral("Mensagem"), this);
    auto* caixaMensagem = new QVBoxLayout(mensagem);
    processo_->setObjectName(QStringLiteral("textoProcesso"));
    processo_->setFrameShape(QFrame::StyledPanel);
    processo_->setMinimumWidth(fontMetrics().averageCharWidth() * 40);
    caixaMensagem->addWidget(processo_);

    auto* processamento = new QGroupBox(QStringLiteral("Processamento"), this);
    auto* caixaProcessamento = new QHBoxLayout(processamento);
    barra_->setObjectName(QStringLiteral("barraProgresso"));
    barra_->setRange(0, 100);
    barra_->setTextVisible(false);
    percentual_->setObjectName(QStringLiteral("textoPercentual"));
    percentual_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
    percentual_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caixaProcessamento->addWidget(barra_, 1);
    caixaProcessamento->addWidget(percentual_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mensagem);
    layout->addWidget(processamento);
    mostraPercentual(0);
}

void JanelaProgresso::mostraProcesso(const QString& nomeProcesso) {
    processo_->setText(nomeProcesso);
}

void JanelaProgresso::mostraPercentual(double percentual) {
    const int inteiro = static_cast<int>(std::clamp(std::floor(percentual), 0.0, 100.0));
    barra_->setValue(inteiro);
    percentual_->setText(QStringLiteral("%1%").arg(inteiro, 3));
}

void JanelaProgresso::encerra() {
    encerrando_ = true;
    close();
}

QString JanelaProgresso::processo() const {
    return processo_->text();
}

int JanelaProgresso::percentual() const {
    return barra_->value();
}

void JanelaProgresso::closeEvent(QCloseEvent* evento) {
    if (encerrando_)
        evento->accept();
    else
        evento->ignore();
}

}  // namespace gui
