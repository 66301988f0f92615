/*
 * Answers a table view from a query over the data file. le replaces the query and records its row
 * count; the cell, rowid and locate calls then go through that query. A null consulta_ stands for
 * both not yet read and failed to open, and in either case the model shows no rows.
 */
#include "gui/listas/ModeloLista.h"

#include <limits>

#include "pintor/Alinhamento.h"

namespace gui {

ModeloLista::ModeloLista(std::filesystem::path pasta, DescricaoLista descricao, QObject* pai)
    : QAbstractTableModel(pai), pasta_(std::move(pasta)), descricao_(std::move(descricao)) {}

ModeloLista::~ModeloLista() = default;

int ModeloLista::le(int ordem, const std::string& filtro,
                    const std::vector<store::Valor>& parametros) {
    // The reset brackets the swap of query and row count, so views drop their old indexes; the
    // failure path reaches endResetModel as well.
    beginResetModel();
    store::DefinicaoConsulta def =
        reports::definicaoDe(descricao_, static_cast<std::size_t>(ordem));
    def.filtro = filtro;
    def.parametros = parametros;
    // A new view, not the old one read again: a new order is a new query.
    consulta_ = std::make_unique<store::Consulta>(pasta_, std::move(def));
    const int rc = consulta_->abre();
    // Copied before the reset below, which destroys the query that holds the status of a failed
    // open.
    status_ = consulta_->status();
    if (rc != 0) consulta_.reset();
    // A list view counts its rows in int; no mill's file comes near that.
    linhas_ = consulta_ ? static_cast<int>(std::min<std::int64_t>(consulta_->total(),
                                                                  std::numeric_limits<int>::max()))
                        : 0;
    endResetModel();
    return rc;
}

const store::Status& ModeloLista::status() const {
    // While a query is open its own status answers; the copy serves once a failed open has dropped
    // it. The reference should not be kept across a call to le, which replaces the query.
    return consulta_ ? consulta_->status() : status_;
}

std::int64_t ModeloLista::rowid(int linha) const {
    const store::LinhaConsulta* l = consulta_ ? consulta_->linha(linha) : nullptr;
    return l ? l->rowid : 0;
}

int ModeloLista::localiza(std::int64_t valor) const {
    if (!consulta_) return -1;
    const std::int64_t r = consulta_->localiza(valor);
    // The cap keeps the result within rowCount(): with 10 rows, a position of 10 or more comes
    // back as 10, one past the last row.
    return r < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(r, linhas_));
}

store::Valor ModeloLista::valor(int linha, int coluna) const {
    const store::LinhaConsulta* l = consulta_ ? consulta_->linha(linha) : nullptr;
    // An unreadable row or a column outside the record gives a default Valor, not an error.
    if (!l || coluna < 0 || static_cast<std::size_t>(coluna) >= l->valores.size()) return {};
    return l->valores[static_cast<std::size_t>(coluna)];
}

bool ModeloLista::arquivoSubstituido() const {
    return consulta_ && consulta_->substituido();
}

int ModeloLista::rowCount(const QModelIndex& pai) const {
    // Cells have no children in a table, so a valid parent gets 0.
    return pai.isValid() ? 0 : linhas_;
}

int ModeloLista::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(descricao_.colunas.size());
}

QVariant ModeloLista::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= linhas_ || indice.column() >= columnCount()) return {};
    const ColunaLista& coluna = descricao_.colunas[static_cast<std::size_t>(indice.column())];
    switch (papel) {
        case Qt::DisplayRole:
            return QString::fromStdString(
                reports::textoDaCelula(coluna, valor(indice.row(), indice.column())));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alinhamentoDe(coluna.alinhamento) | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant ModeloLista::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
    if (papel == Qt::DisplayRole)
        return QString::fromStdString(
            descricao_.colunas[static_cast<std::size_t>(secao)].cabecalho);
    return {};
}

}  // namespace gui
