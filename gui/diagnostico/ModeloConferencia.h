// The tables of the quality conference: one row per fund, or per day of a fund, with its leading
// cells, the names of the fields that differ ("Diferenças") and then, for every field the
// conference compares, the value declared in C, the recomputed one and their difference. Rows with
// any difference are tinted and carry a warning icon; the fields that differ are drawn in red.
//
// GUI thread. Read only; sorted through a proxy by PapelOrdem, which gives numbers as numbers.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "consecana/Conferencia.h"

namespace gui {

class TabelaLista;

struct CelulaConferencia {
    QString texto;
    QVariant ordem;  // the sort key; none sorts after every value
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
};

struct LinhaConferencia {
    std::vector<CelulaConferencia> inicio;  // one per leading column
    bool diverge = false;
    QString dica;  // the tooltip of the leading cells
    // Each side, in the order of consecana::ValoresDe; empty when the side is absent. The
    // difference is shown only when both are there.
    std::vector<consecana::ValorCampo> declarados;
    std::vector<consecana::ValorCampo> recalculados;
};

class ModeloConferencia : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int PapelOrdem = Qt::UserRole;

    // `iniciais`: the titles of the leading columns, the warning icon in column `colunaMarca`;
    // `ladoRecalculado`: the title of each field's recomputed side.
    ModeloConferencia(QStringList iniciais, int colunaMarca, QString ladoRecalculado,
                      QObject* pai = nullptr);

    void defineLinhas(std::vector<LinhaConferencia> linhas);
    const LinhaConferencia& linha(int linha) const { return linhas_[static_cast<size_t>(linha)]; }
    // The group title of every column, for TabelaLista::configura: the field's over its three.
    QStringList grupos() const;

    // The title of a conference's field, by its record name.
    static QString tituloDoCampo(const char* nome);
    // A field's value as the lists show that field.
    static QString textoDoValor(const consecana::ValorCampo& valor);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

  private:
    // By kind of column: a leading cell, "Diferenças", or one side of a compared field.
    QVariant dadoInicial(const LinhaConferencia& l, int coluna, int papel) const;
    static QVariant dadoDasDiferencas(const LinhaConferencia& l, int papel);
    QVariant dadoDoCampo(const LinhaConferencia& l, std::size_t campo, int lado, int papel) const;

    const QStringList iniciais_;
    const int colunaMarca_;
    const QString ladoRecalculado_;
    std::vector<LinhaConferencia> linhas_;
};

// The "Situação" of `linha`, its tooltip set with it: "Só em C" when the recomputed side is
// absent, `soRecalculado` with the tooltip `dicaSoRecalculado` when C's is, else "Diverge" or
// "Confere" by linha->diverge.
QString situacaoDa(LinhaConferencia* linha, bool emC, bool recalculado,
                   const QString& soRecalculado, const QString& dicaSoRecalculado);
// Fills the two sides of `linha` from fields compared on both.
void separaLados(const std::vector<consecana::CampoConferido>& campos, LinhaConferencia* linha);
// The titles of the fields whose sides differ, joined by ", "; "" when a side is absent.
QString camposDiferentes(const LinhaConferencia& linha);

// The colour of a value that differs between the two sides.
QColor corDaDiferenca();

// A fund's code or a load's certificate as the lists show it, in 8 digits: 00000201.
QString textoDoCodigo(store::Long codigo);
// A date as dd/mm/yyyy.
QString textoDaData(store::Data data);

// Sets `tabela` over `modelo` (or a proxy of it, already its model): widths that fit the values
// and the titles, each field's over its three columns, and the first `fixas` columns kept in
// view. Call again after new rows.
void configuraTabela(TabelaLista* tabela, const ModeloConferencia& modelo, int fixas);

}  // namespace gui
