/*
 * Serves a Qt table view from rows held in memory, each with two lists of integer measures
 * compared position by position. data() turns the column number into a leading cell, the summary
 * of differences or one side of a field, and hands each kind to its own helper. headerData() and
 * grupos() rely on the same column arithmetic, so a change of layout has to reach all three and
 * columnCount(). The free functions fill in a row before defineLinhas() takes it, and format its
 * texts. Both lists of a row must follow the order of campos().
 */
#include "gui/diagnostico/ModeloConferencia.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QStyle>
#include <cstring>

#include "gui/comum/TabelaLista.h"
#include "reports/Formatos.h"

namespace gui {

namespace {

// The fields, their order and places, as the core compares them.
const std::vector<consecana::ValorCampo>& campos() {
    // Built once, on the first call, from a default record: only the names and decimal places are
    // used, not the values. The column numbers are worked out from its size and order.
    static const std::vector<consecana::ValorCampo> c =
        consecana::ValoresDe(store::MediasQualidade{});
    return c;
}

constexpr int lados = 3;  // C, recomputed, difference
const QColor fundoDiverge(255, 235, 235);
const QColor textoIgual(128, 128, 128);

}  // namespace

ModeloConferencia::ModeloConferencia(QStringList iniciais, int colunaMarca, QString ladoRecalculado,
                                     QObject* pai)
    : QAbstractTableModel(pai),
      iniciais_(std::move(iniciais)),
      colunaMarca_(colunaMarca),
      ladoRecalculado_(std::move(ladoRecalculado)) {}

void ModeloConferencia::defineLinhas(std::vector<LinhaConferencia> linhas) {
    // The reset has to enclose the swap: views and proxies then drop their indexes and ask for the
    // row count again, instead of pointing into the old rows.
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

QStringList ModeloConferencia::grupos() const {
    QStringList g;
    // The `<=` gives one blank more than there are leading titles. The list must be as long as
    // columnCount(): 3 leading titles and 2 fields would make 4 blanks and 6 titles.
    for (int i = 0; i <= iniciais_.size(); ++i)  // the leading columns and "Diferenças"
        g << QString();
    for (const consecana::ValorCampo& c : campos())
        for (int lado = 0; lado < lados; ++lado)
            g << tituloDoCampo(c.nome);
    return g;
}

QString ModeloConferencia::tituloDoCampo(const char* nome) {
    static const std::pair<const char*, const char*> titulos[] = {{"CARFOR", "Cargas Fornecidas"},
                                                                  {"CARANA", "Cargas Analisadas"},
                                                                  {"TONFOR", "Ton. Fornecidas"},
                                                                  {"TONANA", "Ton. Analisadas"},
                                                                  {"BRIX", "Brix"},
                                                                  {"POL", "Pol"},
                                                                  {"PZA", "Pureza"},
                                                                  {"FIBRA", "Fibra"},
                                                                  {"PC", "PC"},
                                                                  {"AR", "AR"},
                                                                  {"ATR", "ATR"}};
    // Compares the characters, not the pointers, so the name may come from any string. A name that
    // is not in the table becomes its own title.
    for (const auto& [campo, titulo] : titulos)
        if (std::strcmp(campo, nome) == 0) return QString::fromUtf8(titulo);
    return QString::fromLatin1(nome);
}

QString ModeloConferencia::textoDoValor(const consecana::ValorCampo& valor) {
    // The field's name picks the format; the value goes as an integer with its number of decimal
    // places, so no floating point is involved here.
    return QString::fromStdString(
        reports::formataNumero(reports::formatoDaMedia(valor.nome), {valor.unidades, valor.casas}));
}

int ModeloConferencia::rowCount(const QModelIndex& pai) const {
    // A valid parent is a cell, and cells of a table have no children, hence 0.
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloConferencia::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(iniciais_.size() + 1 + campos().size() * lados);
}

QVariant ModeloConferencia::data(const QModelIndex& indice, int papel) const {
    // linha() indexes the vector without a check, so the row must be tested before it is called.
    if (!indice.isValid() || indice.row() >= rowCount()) return {};
    const LinhaConferencia& l = linha(indice.row());
    // Answered before the column is looked at, so the tint covers the whole row. It follows the
    // flag set by whoever built the row, whereas the red text compares the units here; the two
    // agree only if the flag came from the same comparison.
    if (papel == Qt::BackgroundRole) return l.diverge ? QVariant(fundoDiverge) : QVariant();

    const int n = static_cast<int>(iniciais_.size());
    if (indice.column() < n) return dadoInicial(l, indice.column(), papel);
    if (indice.column() == n) return dadoDasDiferencas(l, papel);
    // With 3 leading columns, column 8 gives 8 - 3 - 1 = 4: 4 / 3 is field 1, the second, and 4 %
    // 3 is side 1, the recomputed value.
    return dadoDoCampo(l, static_cast<std::size_t>((indice.column() - n - 1) / lados),
                       (indice.column() - n - 1) % lados, papel);
}

QVariant ModeloConferencia::dadoInicial(const LinhaConferencia& l, int coluna, int papel) const {
    // The index is not checked: a row must bring at least as many cells as there are leading
    // titles.
    const CelulaConferencia& c = l.inicio[static_cast<std::size_t>(coluna)];
    switch (papel) {
        case Qt::DisplayRole:
            return c.texto;
        case PapelOrdem:
            return c.ordem;
        case Qt::TextAlignmentRole:
            return QVariant(c.alinhamento);
        case Qt::ToolTipRole:
            return l.dica.isEmpty() ? QVariant() : QVariant(l.dica);
        case Qt::DecorationRole:
            if (coluna == colunaMarca_ && l.diverge)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            return {};
        default:
            return {};
    }
}

QVariant ModeloConferencia::dadoDasDiferencas(const LinhaConferencia& l, int papel) {
    // Worked out again on each call, so it needs no refresh when the rows are replaced.
    const QString diferentes = camposDiferentes(l);
    switch (papel) {
        case Qt::DisplayRole:
        case PapelOrdem:
            return diferentes;
        case Qt::ForegroundRole:
            return corDaDiferenca();
        case Qt::ToolTipRole:
            return diferentes.isEmpty() ? QVariant() : QStringLiteral("Diferem: ") + diferentes;
        default:
            return {};
    }
}

QVariant ModeloConferencia::dadoDoCampo(const LinhaConferencia& l, std::size_t campo, int lado,
                                        int papel) const {
    const bool ambos = !l.declarados.empty() && !l.recalculados.empty();
    // The units are compared as integers, so equality is exact, but it means equal values only if
    // both sides use the same number of decimal places. `ambos` keeps an absent side, an empty
    // list, from being indexed.
    const bool difere = ambos && l.declarados[campo].unidades != l.recalculados[campo].unidades;
    const consecana::ValorCampo& medida = campos()[campo];
    // Stays invalid when the side asked for is absent, or when either is for the difference; the
    // cell is then blank and has no sort key.
    QVariant valor;
    if (lado == 0 && !l.declarados.empty())
        valor = qlonglong(l.declarados[campo].unidades);
    else if (lado == 1 && !l.recalculados.empty())
        valor = qlonglong(l.recalculados[campo].unidades);
    else if (lado == 2 && ambos)
        valor = qlonglong(l.declarados[campo].unidades - l.recalculados[campo].unidades);
    switch (papel) {
        case Qt::DisplayRole:
            return valor.isValid() ? textoDoValor({medida.nome, medida.casas, valor.toLongLong()})
                                   : QVariant();
        case PapelOrdem:
            // The number itself, not its text, so that 9 sorts before 10.
            return valor;
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (difere) return corDaDiferenca();
            // Equal values leave their difference in grey, so that only real differences stand
            // out.
            return lado == 2 ? QVariant(textoIgual) : QVariant();
        case Qt::FontRole:
            if (difere) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::ToolTipRole:
            // Past this test both sides are present, so both lists can be indexed below.
            if (!difere) return {};
            return tituloDoCampo(medida.nome) + QStringLiteral(": C ") +
                   textoDoValor(l.declarados[campo]) + QStringLiteral(", ") + ladoRecalculado_ +
                   QLatin1Char(' ') + textoDoValor(l.recalculados[campo]) +
                   QStringLiteral(", diferença ") +
                   textoDoValor({medida.nome, medida.casas,
                                 l.declarados[campo].unidades - l.recalculados[campo].unidades});
        default:
            return {};
    }
}

QVariant ModeloConferencia::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    // Also keeps the field arithmetic below within campos(), since columnCount() is derived from
    // its size.
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
    const int n = static_cast<int>(iniciais_.size());
    if (papel == Qt::DisplayRole) {
        if (secao < n) return iniciais_[secao];
        if (secao == n) return QStringLiteral("Diferenças");
        // The first column after the differences gives 0, the next 1 and the third 2; then the
        // cycle starts again with the next field.
        switch ((secao - n - 1) % lados) {
            case 0:
                return QStringLiteral("C");
            case 1:
                return ladoRecalculado_;
            default:
                return QStringLiteral("Dif.");
        }
    }
    if (papel == Qt::ToolTipRole && secao == n)
        return QStringLiteral("Os campos em que C difere do recalculado");
    if (papel == Qt::ToolTipRole && secao > n) {
        const QString campo =
            tituloDoCampo(campos()[static_cast<std::size_t>((secao - n - 1) / lados)].nome);
        switch ((secao - n - 1) % lados) {
            case 0:
                return campo + QStringLiteral(" declarado no arquivo C");
            case 1:
                return campo + QStringLiteral(" recalculado das cargas de A");
            default:
                return campo + QStringLiteral(": C menos o recalculado");
        }
    }
    return {};
}

QString situacaoDa(LinhaConferencia* linha, bool emC, bool recalculado,
                   const QString& soRecalculado, const QString& dicaSoRecalculado) {
    // Tested before `emC`, so a row absent from both sides would also be reported as only in C.
    if (!recalculado) {
        linha->dica = QStringLiteral("Só no arquivo C, sem cargas em A");
        return QStringLiteral("Só em C");
    }
    if (!emC) {
        linha->dica = dicaSoRecalculado;
        return soRecalculado;
    }
    // `diverge` must be set before this call. The tooltip is left as it was when both sides are
    // present.
    return linha->diverge ? QStringLiteral("Diverge") : QStringLiteral("Confere");
}

void separaLados(const std::vector<consecana::CampoConferido>& campos, LinhaConferencia* linha) {
    // Appends without clearing, so the row's two lists must be empty on entry; a second call would
    // double them and shift nothing into place for the extra fields.
    for (const consecana::CampoConferido& c : campos) {
        linha->declarados.push_back({c.nome, c.casas, c.declarado});
        linha->recalculados.push_back({c.nome, c.casas, c.recalculado});
    }
}

QString camposDiferentes(const LinhaConferencia& l) {
    // An absent side counts as no difference, not as a difference in every field. Otherwise the
    // recomputed list must be at least as long as the declared one, because the loop is bounded by
    // the latter.
    if (l.declarados.empty() || l.recalculados.empty()) return {};
    QStringList nomes;
    for (std::size_t i = 0; i < l.declarados.size(); ++i)
        if (l.declarados[i].unidades != l.recalculados[i].unidades)
            nomes << ModeloConferencia::tituloDoCampo(l.declarados[i].nome);
    return nomes.join(QStringLiteral(", "));
}

QColor corDaDiferenca() {
    return {176, 0, 0};
}

QString textoDoCodigo(store::Long codigo) {
    return QString::fromStdString(
        reports::formataNumero({reports::Formato::Codigo, 8, 0}, {codigo, 0}));
}

QString textoDaData(store::Data data) {
    return QString::fromStdString(
        reports::formataData({reports::Formato::DataLongaZeros, 10, 0}, data));
}

void configuraTabela(TabelaLista* tabela, const ModeloConferencia& modelo, int fixas) {
    // Keeps the last column at the width of its contents instead of stretching it over the space
    // left in the view.
    tabela->horizontalHeader()->setStretchLastSection(false);
    tabela->resizeColumnsToContents();
    // Only at the widths the values need: the table widens each field's three columns for the
    // title over them and sizes the view over the fixed columns from the final widths.
    tabela->configura(fixas, modelo.grupos());
}

}  // namespace gui
