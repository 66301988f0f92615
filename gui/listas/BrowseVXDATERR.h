// The error list window, "Consulta de Dados do Arquivo de Erros": the lines of the error file of
// the last run, in the order of their number. Read-only; the file is read once, when the window
// opens (a run that rewrites it later shows in a window opened after it).
//
// GUI thread.
#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "store/Registros.h"

class QTableView;

namespace gui {

class Sessao;

// The error file as a table: "Numero" and "Descrição do Erro".
class ModeloErros : public QAbstractTableModel {
    Q_OBJECT
  public:
    struct Linha {
        store::Long numero;
        QString texto;
    };
    // Reads the error file of `pastaTrabalho`; a missing file gives an empty list. Returns 0 or
    // the storage code of a failed read.
    int carrega(const std::filesystem::path& pastaTrabalho);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

  private:
    std::vector<Linha> linhas_;
};

class BrowseVXDATERR : public QWidget {
    Q_OBJECT
  public:
    explicit BrowseVXDATERR(Sessao& sessao, QWidget* pai = nullptr);

    const ModeloErros& modelo() const { return modelo_; }
    // The designed size: an MDI area sizes a new subwindow by it.
    QSize sizeHint() const override;

  private:
    ModeloErros modelo_;
    QTableView* lista_;
};

}  // namespace gui
