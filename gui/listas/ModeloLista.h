// The rows of a list window: a table model over a paged view of its data file, which reads only
// the pages in view and formats each cell by its column.
//
// GUI thread.
#pragma once

#include <QAbstractTableModel>
#include <filesystem>
#include <memory>

#include "gui/listas/DescricaoLista.h"

namespace gui {

class ModeloLista : public QAbstractTableModel {
    Q_OBJECT
  public:
    ModeloLista(std::filesystem::path pasta, DescricaoLista descricao, QObject* pai = nullptr);
    ~ModeloLista() override;

    // Reads the file anew, from the start of `ordem`, keeping the rows the filter lets through.
    // 0 or the engine's code (status()); after a failure the list is empty.
    int le(int ordem, const std::string& filtro, const std::vector<store::Valor>& parametros);
    const store::Status& status() const;

    // The rowid of a row, 0 when it cannot be read.
    std::int64_t rowid(int linha) const;
    // The row of the first record at or after `valor` in the order's first field (rowCount()
    // when none is); -1 on failure.
    int localiza(std::int64_t valor) const;
    // The stored value of one cell.
    store::Valor valor(int linha, int coluna) const;
    // Whether a run has put another file in place of one the list shows since it was read.
    bool arquivoSubstituido() const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

  private:
    std::filesystem::path pasta_;
    const DescricaoLista descricao_;  // its own: the model may outlive the window's copy
    std::unique_ptr<store::Consulta> consulta_;
    store::Status status_;
    int linhas_ = 0;
};

}  // namespace gui
