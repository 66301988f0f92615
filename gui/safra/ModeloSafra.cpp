/*
 * Serves the harvest table to Qt views: fund rows in a display order, then one mill row, with
 * fixed columns on the left and one column per fortnight. The funds themselves never move: a sort
 * permutes `ordem_`, which maps a row to an index into the table's funds, and a row outside it
 * reads as the mill. `define` replaces everything under a model reset, while `trocaFigura` swaps
 * the values in place; both recompute the colour scales that `data` tints cells from. The export
 * walks the same rows, so it follows the order on screen.
 */
#include "gui/safra/ModeloSafra.h"

#include <QFont>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "reports/Formatos.h"
#include "reports/Listas.h"
#include "store/Codificacao.h"

namespace gui {

namespace {

// Low, middle and high ends of the tint; the two greys stand apart from it, for the mill's row and
// for the header of a fortnight not stored.
const QColor corBaixa(189, 215, 238);
const QColor corMeio(255, 255, 255);
const QColor corAlta(252, 196, 140);
const QColor corDaUsina(232, 232, 232);
const QColor corDaFalta(128, 128, 128);

// Interpolates channel by channel: `t` 0 gives `de`, 1 gives `para`. `t` is not clamped here, so
// callers keep it within 0 to 1. Red from 189 to 255 at 0.5 gives 222.
QColor mistura(const QColor& de, const QColor& para, double t) {
    auto canal = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return QColor(canal(de.red(), para.red()), canal(de.green(), para.green()),
                  canal(de.blue(), para.blue()));
}

// Chooses the mill row's label and tooltip, total or average; the value itself comes ready in the
// table.
bool somaNaUsina(run::Figura f) {
    return !run::figuraDeQualidade(f) && f != run::Figura::Analisadas;
}

QString texto(const std::string& s) {
    return QString::fromStdString(s);
}

// January is at index 0. The bytes are UTF-8, so they are converted before being shortened:
// `left(3)` must count characters.
const char* const meses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                             "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};

// The value at `fracao` (0 to 1) of `v` sorted, between its neighbours; `v` is left reordered.
// Only the two neighbours are put in place: a whole sort of every column would cost each change
// of figure several times as much.
double percentil(std::vector<double>& v, double fracao) {
    // `v` must not be empty: `size() - 1` would wrap around. With 11 values and `fracao` 0.05 the
    // position is 0.5, halfway between the least value and the next.
    const double posicao = fracao * static_cast<double>(v.size() - 1);
    const std::size_t abaixo = static_cast<std::size_t>(posicao);
    const auto n = v.begin() + static_cast<std::ptrdiff_t>(abaixo);
    std::nth_element(v.begin(), n, v.end());
    const double baixo = *n;
    // After `nth_element` nothing beyond `n` is smaller than it, so the least of that tail is the
    // next value in sorted order. With no tail, as with a single value, `baixo` stands for both
    // neighbours.
    const double alto = n + 1 == v.end() ? baixo : *std::min_element(n + 1, v.end());
    return baixo + (alto - baixo) * (posicao - static_cast<double>(abaixo));
}

}  // namespace

ModeloSafra::ModeloSafra(QObject* pai) : QAbstractTableModel(pai) {}

// Order and scales are rebuilt inside the reset, because views may read the model as soon as it
// ends. The funds start in the table's own order, so an earlier sort is not kept.
void ModeloSafra::define(TabelaDaSafra tabela) {
    beginResetModel();
    tabela_ = std::move(tabela);
    ordem_.resize(tabela_.fundos.size());
    std::iota(ordem_.begin(), ordem_.end(), 0);
    calculaEscalas();
    endResetModel();
}

// With `coluna` out of range the rows keep their order and the cells are just repainted; otherwise
// they are sorted again by the new figure's values.
void ModeloSafra::trocaFigura(const run::SafraLida& safra, run::Figura figura, int coluna,
                              Qt::SortOrder ordem) {
    // The rows and columns stay: the views need only repaint, not lay the table out again as a
    // reset would make them.
    const bool ordena = coluna >= 0 && coluna < columnCount();
    // The signal goes out before the persistent indexes are listed, since its receivers may create
    // more of them in response.
    if (ordena) emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = ordena ? persistentIndexList() : QModelIndexList();
    // Taken while `ordem_` still matches the old rows; after the sort a row number no longer tells
    // which fund it held.
    const std::vector<int> fundoAntes = fundosDas(antes);
    // The qualifier reaches the free function, which the method of the same name hides.
    gui::trocaFigura(tabela_, safra, figura);
    calculaEscalas();
    if (ordena) {
        // From the funds' own order, as after define.
        std::iota(ordem_.begin(), ordem_.end(), 0);
        reordena(coluna, ordem);
        mudaPersistentes(antes, fundoAntes);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
    // Spans the fixed columns too, as the mill's label changes with the figure. With no rows there
    // is no valid index to report.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ModeloSafra::calculaEscalas() {
    // One entry per fortnight, under the same index as the table's columns; a column without
    // values keeps a default one.
    escalas_.assign(tabela_.colunas(), {});
    for (std::size_t q = 0; q < tabela_.colunas(); ++q) {
        std::vector<double> v = tabela_.coluna(q);
        if (v.empty()) continue;
        // The percentiles, rather than the least and greatest, keep one odd fund from washing
        // out the rest of the column.
        escalas_[q] = {percentil(v, 0.05), percentil(v, 0.95)};
    }
}

// -1 is the mill's row, the one just past `ordem_`, but also any other row out of range: callers
// that must tell them apart check the row first.
int ModeloSafra::fundoDaLinha(int linha) const {
    return linha >= 0 && linha < static_cast<int>(ordem_.size())
               ? ordem_[static_cast<std::size_t>(linha)]
               : -1;
}

int ModeloSafra::linhaDoFundo(int fundo) const {
    const auto i = std::find(ordem_.begin(), ordem_.end(), fundo);
    return i == ordem_.end() ? -1 : static_cast<int>(i - ordem_.begin());
}

// Two straight blends meeting at white: 0.25 is halfway from the low colour to white, 0.75 halfway
// from white to the high one.
QColor ModeloSafra::corDaEscala(double posicao) {
    posicao = std::clamp(posicao, 0.0, 1.0);
    return posicao < 0.5 ? mistura(corBaixa, corMeio, posicao * 2)
                         : mistura(corMeio, corAlta, (posicao - 0.5) * 2);
}

QString ModeloSafra::tituloDaQuinzena(const run::Periodo& p) {
    // `(MES + 11) % 12` turns months 1 to 12 into indexes 0 to 11. Fortnight 2 of month 3 of 2007
    // gives "2ª mar/07", the year padded to two digits.
    return QStringLiteral("%1ª %2/%3")
        .arg(p.QZ)
        .arg(QString::fromUtf8(meses[(p.MES + 11) % 12]).left(3))
        .arg(p.ANO % 100, 2, 10, QLatin1Char('0'));
}

QString ModeloSafra::quinzenaPorExtenso(const run::Periodo& p) {
    return QStringLiteral("%1ª quinzena de %2 de %3")
        .arg(p.QZ)
        .arg(QString::fromUtf8(meses[(p.MES + 11) % 12]))
        .arg(p.ANO);
}

QString ModeloSafra::textoDoValor(double valor) const {
    return texto(run::textoDaFigura(tabela_.figura, valor));
}

// `quinzena` is not checked: it counts from 0 among the fortnights, not among the view's columns.
std::optional<double> ModeloSafra::valorDa(int linha, int quinzena) const {
    const std::size_t q = static_cast<std::size_t>(quinzena);
    const int fundo = fundoDaLinha(linha);
    if (fundo < 0) return tabela_.usina[q];
    return tabela_.valor(static_cast<std::size_t>(fundo), q);
}

// No position when the scale has no width, which avoids dividing by zero and leaves the cell
// untinted. On a scale from 10 to 30, 15 gives 0.25 and 40 is held at 1.
std::optional<double> ModeloSafra::posicaoNaEscala(int quinzena, double valor) const {
    const Escala& e = escalas_[static_cast<std::size_t>(quinzena)];
    if (e.alto <= e.baixo) return std::nullopt;
    return std::clamp((valor - e.baixo) / (e.alto - e.baixo), 0.0, 1.0);
}

// Without fortnights there are no rows at all, not even the mill's; otherwise the mill adds one
// after the funds.
int ModeloSafra::rowCount(const QModelIndex& pai) const {
    if (pai.isValid() || tabela_.quinzenas.empty()) return 0;
    return static_cast<int>(ordem_.size()) + 1;
}

int ModeloSafra::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : colunasFixas + static_cast<int>(tabela_.colunas());
}

QVariant ModeloSafra::data(const QModelIndex& indice, int papel) const {
    // Rejects out-of-range indexes and those of another model, so the unchecked lookups below stay
    // within bounds.
    if (!checkIndex(indice, CheckIndexOption::IndexIsValid)) return {};
    const int fundo = fundoDaLinha(indice.row());
    const int quinzena = quinzenaDaColuna(indice.column());
    // Null means the mill's row from here on.
    const TabelaDaSafra::Fundo* f =
        fundo >= 0 ? &tabela_.fundos[static_cast<std::size_t>(fundo)] : nullptr;
    if (papel == Qt::FontRole && !f) {
        QFont negrito;
        negrito.setBold(true);
        return negrito;
    }
    if (papel == Qt::TextAlignmentRole)
        return QVariant(indice.column() == 1 || indice.column() == 2
                            ? Qt::AlignLeft | Qt::AlignVCenter
                            : Qt::AlignRight | Qt::AlignVCenter);
    if (quinzena < 0) {
        switch (papel) {
            case Qt::DisplayRole:
                // Padded with zeros to eight digits: 123 shows as "00000123".
                if (indice.column() == 0)
                    return f ? QStringLiteral("%1").arg(f->codigo, 8, 10, QLatin1Char('0'))
                             : QStringLiteral("Usina");
                if (indice.column() == 1)
                    return f                             ? texto(f->fornecedor)
                           : somaNaUsina(tabela_.figura) ? QStringLiteral("Total da usina")
                                                         : QStringLiteral("Média da usina");
                return f ? texto(f->cpfCnpj) : QString();
            case Qt::ToolTipRole:
                if (!f && !somaNaUsina(tabela_.figura))
                    return QStringLiteral(
                        "Médias dos fundos ponderadas pelas toneladas analisadas");
                return {};
            case Qt::BackgroundRole:
                return f ? QVariant() : QVariant(corDaUsina);
            default:
                return {};
        }
    }
    const std::optional<double> v = valorDa(indice.row(), quinzena);
    switch (papel) {
        case Qt::DisplayRole:
            return v ? textoDoValor(*v) : QString();
        // The number itself, for readers that need it unrounded rather than as display text.
        case PapelValor:
            return v ? QVariant(*v) : QVariant();
        case Qt::BackgroundRole: {
            if (!f) return corDaUsina;
            const auto posicao = v ? posicaoNaEscala(quinzena, *v) : std::nullopt;
            return posicao ? QVariant(corDaEscala(*posicao)) : QVariant();
        }
        case Qt::ForegroundRole:
            // The tints are light whatever the palette: a dark theme's light text would vanish.
            return v ? QVariant(QColor(Qt::black)) : QVariant();
        case Qt::ToolTipRole: {
            const run::Periodo& p = tabela_.quinzenas[static_cast<std::size_t>(quinzena)];
            const QString quem =
                f ? QStringLiteral("Fundo %1 (%2)").arg(f->codigo).arg(texto(f->fornecedor))
                  : QStringLiteral("Usina");
            // The texts go in through a single `arg` call, so a "%1" inside a supplier's name is
            // not taken for a placeholder.
            return QStringLiteral("%1, %2: %3 %4")
                .arg(quem, quinzenaPorExtenso(p),
                     QString::fromUtf8(run::tituloDaFigura(tabela_.figura)),
                     v ? textoDoValor(*v) : QStringLiteral("sem valor"));
        }
        default:
            return {};
    }
}

QVariant ModeloSafra::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    // Row headers and sections out of range get Qt's default, which numbers them from 1.
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount())
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    const int quinzena = quinzenaDaColuna(secao);
    if (quinzena < 0) {
        // Must hold a title for each fixed column. Adding one also means a case in `data` and a
        // matching column and cell in the export.
        static const char* const titulos[] = {"Código", "Fornecedor", "CPF/CNPJ"};
        if (papel == Qt::DisplayRole) return QString::fromUtf8(titulos[secao]);
        return {};
    }
    const std::size_t q = static_cast<std::size_t>(quinzena);
    const run::Periodo& p = tabela_.quinzenas[q];
    switch (papel) {
        case Qt::DisplayRole:
            return tituloDaQuinzena(p);
        case Qt::ToolTipRole:
            return tabela_.guardada[q]
                       ? quinzenaPorExtenso(p)
                       : quinzenaPorExtenso(p) +
                             QStringLiteral(": falta na safra (nenhuma validação aprovada)");
        case Qt::ForegroundRole:
            return tabela_.guardada[q] ? QVariant() : QVariant(corDaFalta);
        default:
            return {};
    }
}

// The sequence matters: announce, note which fund each persistent index is on, reorder, move the
// indexes, then announce the end.
void ModeloSafra::sort(int coluna, Qt::SortOrder ordem) {
    if (coluna < 0 || coluna >= columnCount()) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    const std::vector<int> fundoAntes = fundosDas(antes);
    reordena(coluna, ordem);
    mudaPersistentes(antes, fundoAntes);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> ModeloSafra::fundosDas(const QModelIndexList& indices) const {
    std::vector<int> fundos;
    fundos.reserve(static_cast<std::size_t>(indices.size()));
    for (const QModelIndex& i : indices)
        fundos.push_back(fundoDaLinha(i.row()));
    return fundos;
}

// `fundos` runs parallel to `antes`. If the order goes from 0, 1, 2 to 2, 0, 1, an index on fund 0
// moves from row 0 to row 1, so selection and current cell stay with their fund. A negative fund
// is the mill, put back on the last row.
void ModeloSafra::mudaPersistentes(const QModelIndexList& antes, const std::vector<int>& fundos) {
    QModelIndexList depois;
    for (std::size_t i = 0; i < static_cast<std::size_t>(antes.size()); ++i) {
        const QModelIndex& a = antes[static_cast<qsizetype>(i)];
        const int linha = fundos[i] < 0 ? rowCount() - 1 : linhaDoFundo(fundos[i]);
        depois << index(linha, a.column());
    }
    changePersistentIndexList(antes, depois);
}

// The mill is not in `ordem_` and so stays last whatever the sort. The sorts are stable: funds
// that tie keep the order they had before.
void ModeloSafra::reordena(int coluna, Qt::SortOrder ordem) {
    const bool crescente = ordem == Qt::AscendingOrder;
    const int quinzena = quinzenaDaColuna(coluna);
    auto fundoDe = [this](int f) -> const TabelaDaSafra::Fundo& {
        return tabela_.fundos[static_cast<std::size_t>(f)];
    };
    if (quinzena >= 0) {
        const std::size_t q = static_cast<std::size_t>(quinzena);
        std::stable_sort(ordem_.begin(), ordem_.end(), [&](int a, int b) {
            const auto va = tabela_.valor(static_cast<std::size_t>(a), q);
            const auto vb = tabela_.valor(static_cast<std::size_t>(b), q);
            // Funds without a value go to the end in both directions. Two of them compare as
            // equal, as a strict ordering requires.
            if (!va || !vb) return va.has_value() && !vb.has_value();
            return crescente ? *va < *vb : *vb < *va;
        });
    } else {
        std::stable_sort(ordem_.begin(), ordem_.end(), [&](int a, int b) {
            // Descending order swaps the operands instead of negating the result, so equal funds
            // still compare false both ways.
            const TabelaDaSafra::Fundo& fa = fundoDe(crescente ? a : b);
            const TabelaDaSafra::Fundo& fb = fundoDe(crescente ? b : a);
            if (coluna == 0) return fa.codigo < fb.codigo;
            if (coluna == 1)
                return QString::localeAwareCompare(texto(fa.fornecedor), texto(fb.fornecedor)) < 0;
            return fa.cpfCnpj < fb.cpfCnpj;
        });
    }
}

// The columns must match, in number and order, the cells that `linhasDaExportacao` writes.
std::vector<reports::ColunaLista> ModeloSafra::colunasDaExportacao() const {
    using reports::Alinhamento;
    using reports::ColunaLista;
    using reports::TipoValor;
    std::vector<ColunaLista> c;
    c.push_back({"Código",
                 "",
                 1,
                 Alinhamento::Direita,
                 "",
                 TipoValor::Inteiro,
                 0,
                 {reports::Formato::Codigo, 8, 0}});
    c.push_back({"Fornecedor",
                 "",
                 1,
                 Alinhamento::Esquerda,
                 "",
                 TipoValor::Texto,
                 0,
                 {reports::Formato::Texto, 0, 0}});
    c.push_back({"CPF/CNPJ",
                 "",
                 1,
                 Alinhamento::Esquerda,
                 "",
                 TipoValor::Texto,
                 0,
                 {reports::Formato::Texto, 0, 0}});
    // Applies to the column pushed last, so it has to stay right after the CPF/CNPJ one.
    c.back().caracteres = reports::Caracteres::Digitos;
    const std::string grupo = run::tituloDaFigura(tabela_.figura);
    for (const run::Periodo& p : tabela_.quinzenas)
        c.push_back({tituloDaQuinzena(p).toStdString(), grupo, 1, Alinhamento::Direita, "",
                     TipoValor::Real, 0, run::formatoDaFigura(tabela_.figura)});
    return c;
}

std::vector<std::vector<store::Valor>> ModeloSafra::linhasDaExportacao() const {
    std::vector<std::vector<store::Valor>> linhas;
    for (int linha = 0; linha < rowCount(); ++linha) {
        std::vector<store::Valor> l;
        l.reserve(colunasFixas + tabela_.colunas());
        const int fundo = fundoDaLinha(linha);
        // The list columns' texts are Latin-1, as the data files hold them.
        if (fundo >= 0) {
            const TabelaDaSafra::Fundo& f = tabela_.fundos[static_cast<std::size_t>(fundo)];
            l.emplace_back(std::int64_t{f.codigo});
            l.emplace_back(store::utf8ParaLatin1(f.fornecedor));
            l.emplace_back(store::utf8ParaLatin1(f.cpfCnpj));
        } else {
            // The mill has no code or document: both cells stay empty, the code's column being an
            // integer one.
            l.emplace_back();
            // Taken from `data`, so the file says total or average just as the screen does.
            l.emplace_back(store::utf8ParaLatin1(data(index(linha, 1)).toString().toStdString()));
            l.emplace_back();
        }
        for (std::size_t q = 0; q < tabela_.colunas(); ++q) {
            // The unrounded value is exported, and a missing one leaves an empty cell rather than
            // a zero.
            if (const auto v = valorDa(linha, static_cast<int>(q)))
                l.emplace_back(*v);
            else
                l.emplace_back();
        }
        linhas.push_back(std::move(l));
    }
    return linhas;
}

}  // namespace gui
