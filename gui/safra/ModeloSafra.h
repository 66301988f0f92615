// The fortnight-by-fund table of the season window: one row per fund (code, supplier, CPF/CNPJ,
// then the chosen figure in each fortnight of the harvest) and, last, the mill's row. Each
// fortnight's cells are tinted on a scale from the column's low values (blue) to its high ones
// (orange), light enough for black text.
//
// Sorting by any column reorders the funds only: the mill's row stays last. Funds without a value
// in the sorted column follow those with one, in either order.
//
// GUI thread. Read only; the values are formatted as they are drawn, so a large season costs one
// table of doubles.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <vector>

#include "gui/safra/ContasDaSafra.h"
#include "store/Consulta.h"

namespace reports {
struct ColunaLista;
}

namespace gui {

class ModeloSafra : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int colunasFixas = 3;  // code, supplier, CPF/CNPJ
    // The cell's value as a double (none when empty).
    static constexpr int PapelValor = Qt::UserRole;

    explicit ModeloSafra(QObject* pai = nullptr);

    void define(TabelaDaSafra tabela);
    // The table of another figure of `safra`, the season define was given, sorted again by
    // `coluna` (none when out of range) in `ordem` from the funds' own order, as define of
    // montaTabela(safra, figura) and sort would leave it; the marked cell stays on its fund.
    void trocaFigura(const run::SafraLida& safra, run::Figura figura, int coluna,
                     Qt::SortOrder ordem);
    const TabelaDaSafra& tabela() const { return tabela_; }

    // The fund of a row (an index of tabela().fundos), -1 for the mill's row.
    int fundoDaLinha(int linha) const;
    int linhaDoFundo(int fundo) const;
    // The fortnight of a column (an index of tabela().quinzenas), -1 for the leading columns.
    static int quinzenaDaColuna(int coluna) { return coluna - colunasFixas; }

    // The colour of a cell at `posicao`, 0 (the column's low values) to 1 (its high ones).
    static QColor corDaEscala(double posicao);

    // A fortnight as its column title shows it ("1ª abr/26"), and in words ("1ª quinzena de
    // abril de 2026").
    static QString tituloDaQuinzena(const run::Periodo& p);
    static QString quinzenaPorExtenso(const run::Periodo& p);
    // A value of the table's figure as the cells show it.
    QString textoDoValor(double valor) const;

    // The table as shown, for the CSV export: its columns and its rows in the current order,
    // the mill's last.
    std::vector<reports::ColunaLista> colunasDaExportacao() const;
    std::vector<std::vector<store::Valor>> linhasDaExportacao() const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    void sort(int coluna, Qt::SortOrder ordem = Qt::AscendingOrder) override;

  private:
    void calculaEscalas();
    // ordem_ sorted by `coluna`; the persistent indexes' funds, and the indexes moved to them.
    void reordena(int coluna, Qt::SortOrder ordem);
    std::vector<int> fundosDas(const QModelIndexList& indices) const;
    void mudaPersistentes(const QModelIndexList& antes, const std::vector<int>& fundos);
    std::optional<double> valorDa(int linha, int quinzena) const;
    // Where the value stands between the column's 5th and 95th percentiles; none without a scale.
    std::optional<double> posicaoNaEscala(int quinzena, double valor) const;

    TabelaDaSafra tabela_;
    std::vector<int> ordem_;  // the fund of each row but the last
    struct Escala {
        double baixo = 0, alto = 0;
    };
    std::vector<Escala> escalas_;  // per fortnight
};

}  // namespace gui
