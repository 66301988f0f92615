/*
 * Checks one archive in the background and fills the window when the result comes back. The
 * constructor shows the file's name and starts the work; mostra then writes the verdict, the
 * reason and a row for each file, and emits the signal last, when all of it is in place.
 */
#include "gui/auxiliares/JanelaVerificacao.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <filesystem>

#include "gui/comum/Janelas.h"
#include "gui/comum/Unidades.h"
#include "ui_JanelaVerificacao.h"

namespace gui {

JanelaVerificacao::JanelaVerificacao(const QString& arquivoZip, QWidget* pai)
    : QWidget(pai), ui_(std::make_unique<Ui::JanelaVerificacao>()) {
    ui_->setupUi(this);
    ui_->rotuloArquivo->setText(QStringLiteral("Arquivo: ") + QDir::toNativeSeparators(arquivoZip));
    connect(ui_->botaoFechar, &QAbstractButton::clicked, this, [this] { fechaJanela(this); });
    resize(emPixels(360, 150, font()));

    const std::filesystem::path caminho = QFile::encodeName(arquivoZip).toStdString();
    // The work captures its own copy of the path and touches no widget; only the second function,
    // which receives the result, uses the window.
    trabalhos_.inicia([caminho] { return run::VerificaCompactado(caminho); },
                      [this](const run::Verificacao& v) { mostra(v); });
}

JanelaVerificacao::~JanelaVerificacao() = default;

void JanelaVerificacao::mostra(const run::Verificacao& v) {
    // Cleared before the signal is emitted, so that a slot connected to verificado already sees
    // verificando() as false.
    verificando_ = false;
    ui_->rotuloResultado->setText(QString::fromUtf8(run::textoDoResultado(v.resultado)));
    ui_->rotuloMotivo->setText(QString::fromStdString(v.motivo));
    ui_->rotuloMotivo->setVisible(!v.motivo.empty());
    for (const run::ItemVerificado& item : v.itens) {
        auto* linha = new QTreeWidgetItem(
            ui_->listaItens,
            {QString::fromStdString(item.nome), QString::fromUtf8(run::textoDoEstado(item.estado)),
             QString::fromStdString(item.detalhe)});
        // Only the state, in column 1, turns red.
        if (item.estado != run::EstadoItem::Confere) linha->setForeground(1, Qt::darkRed);
    }
    for (int coluna = 0; coluna < ui_->listaItens->columnCount(); ++coluna)
        ui_->listaItens->resizeColumnToContents(coluna);
    ui_->botaoFechar->setFocus();
    emit verificado(v.resultado);
}

}  // namespace gui
