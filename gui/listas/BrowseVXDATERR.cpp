/*
 * Shows the error records as a table of number and description. carrega reads the whole file once,
 * in number order, into linhas_ and closes it; from then on the view is answered from memory and
 * later changes to the file do not appear. The window loads the model before giving it to the
 * view, and a failed read is told in a box while the window is still built with the rows read so
 * far.
 */
#include "gui/listas/BrowseVXDATERR.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "gui/shell/Caixas.h"
#include "gui/shell/Janelas.h"
#include "gui/shell/Sessao.h"
#include "gui/shell/Unidades.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"

namespace gui {

// Returns 0 on success or the storage code. A file that does not exist counts as an empty list,
// not as a failure. All paths reach endResetModel, which must match the begin above.
int ModeloErros::carrega(const std::filesystem::path& pastaTrabalho) {
    beginResetModel();
    linhas_.clear();
    store::ArquivoDados<store::ERR> err(pastaTrabalho);
    int codigo = err.abre(store::modo::SoLeitura);
    if (codigo == store::erro::ArquivoNaoEncontrado)
        codigo = 0;
    else if (codigo == 0) {
        codigo = err.posicionaChave(store::ERR::CP_NUMERO);
        // codigo carries both the positioning and each read: if positioning fails, no record is
        // read and its code is what the caller gets.
        while (codigo == 0 && (codigo = err.proximo()) == 0) {
            // The stored text is Latin-1 padded with blanks; the blanks are cut first and the rest
            // becomes UTF-8, the form fromStdString expects.
            linhas_.push_back(
                {err.reg.NUMERO, QString::fromStdString(store::latin1ParaUtf8(
                                     store::semBrancosFinais(err.reg.TIPODEERRO.vista())))});
        }
        // Running out of records is how a complete read ends, so it becomes 0; another code goes
        // on to the caller.
        if (codigo == store::erro::FimDosRegistros) codigo = 0;
        err.fecha();
    }
    endResetModel();
    return codigo;
}

int ModeloErros::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloErros::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : 2;
}

QVariant ModeloErros::data(const QModelIndex& indice, int papel) const {
    // The row is checked as well, so an index past the last row gives an empty value instead of
    // reading outside linhas_.
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const Linha& l = linhas_[static_cast<std::size_t>(indice.row())];
    if (papel == Qt::DisplayRole)
        return indice.column() == 0 ? QVariant(QString::number(l.numero)) : QVariant(l.texto);
    if (papel == Qt::TextAlignmentRole && indice.column() == 0)
        return QVariant::fromValue(Qt::AlignCenter);
    return {};
}

QVariant ModeloErros::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) return {};
    return secao == 0 ? QStringLiteral("Numero") : QStringLiteral("Descrição do Erro");
}

BrowseVXDATERR::BrowseVXDATERR(Sessao& sessao, QWidget* pai)
    : QWidget(pai), lista_(new QTableView(this)) {
    setWindowTitle(QStringLiteral("Consulta de Dados do Arquivo de Erros"));
    if (modelo_.carrega(sessao.pastaTrabalho) != 0) {
        const store::Status falha = store::ultimoStatus();
        mostraCaixa(this, "Erro grave", "VXDATERR|Erro: " + falha.texto, contexto::Icone::Pare);
    }
    lista_->setObjectName(QStringLiteral("listaErros"));
    lista_->setModel(&modelo_);
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->verticalHeader()->hide();
    lista_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    lista_->horizontalHeader()->setStretchLastSection(true);
    lista_->setWordWrap(false);
    const QSize numero = emPixels(34, 0, font());
    // Set after setModel, since the header has no column to size before it. The description, as
    // the last section, stretches over the rest.
    lista_->setColumnWidth(0, numero.width());

    auto* sair = new QPushButton(QStringLiteral("&Sair"), this);
    sair->setObjectName(QStringLiteral("botaoSair"));
    auto* imprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    imprimir->setObjectName(QStringLiteral("botaoImprimir"));
    connect(sair, &QPushButton::clicked, this, [this] { fechaJanela(this); });
    connect(imprimir, &QPushButton::clicked, this, [this] {
        mostraCaixa(this, "Lista de Erros",
                    "A impressão da lista de erros ainda não está disponível nesta versão.",
                    contexto::Icone::Exclamacao);
    });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(imprimir);
    botoes->addWidget(sair);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lista_);
    layout->addLayout(botoes);
}

QSize BrowseVXDATERR::sizeHint() const {
    return emPixels(546, 235, font());
}

}  // namespace gui
