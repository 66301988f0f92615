// What a list window is, as data: its file, columns, sort orders, filter bar and totals. The
// seven list windows are seven of these over one window and one model.
#pragma once

#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

#include "reports/Formatos.h"
#include "reports/Listas.h"
#include "store/Consulta.h"

namespace gui {

using reports::Caracteres;
using reports::ColunaLista;
using reports::OrdemLista;
using reports::TipoValor;

// One control of the filter bar. The applied value of a code, a list or an option group is its
// number (the list's and the group's index); of a text, the text.
struct ControleFiltro {
    enum class Tipo { Codigo, Lista, Opcoes, Texto };
    Tipo tipo = Tipo::Codigo;
    QString rotulo;
    QString dica;
    QStringList opcoes;          // Lista and Opcoes
    int caracteres = 0;          // Texto: the most it takes
    bool aplicaAoMudar = false;  // an option group that applies the filter at once
};
using ValoresFiltro = std::vector<QVariant>;

struct TotalLista {
    QString rotulo;
    std::string soma;  // summed over the listed rows; empty: their count
    reports::Apresentacao formato;
    int escala = 0;  // decimals of the sum's units
};

// The columns and orders, and what the window adds to them.
struct DescricaoLista : reports::ColunasLista {
    QString nome;    // the window's own name, and its settings section when it keeps its place
    QString titulo;  // caption
    QSize tamanho;   // dialog units
    bool guardaLugar = false;
    QString dicaLista;
    std::vector<ControleFiltro> filtro;  // empty: no filter bar
    QString dicaAplicar;
    // The condition of the filter for the applied values, with its parameters.
    std::function<void(const ValoresFiltro&, std::string*, std::vector<store::Valor>*)> condicao;
    std::vector<TotalLista> totais;
    QString textoSair = QStringLiteral("&Sair");
    QString dicaSair;
};

// The descriptions of the seven windows.
DescricaoLista descricaoVXDAT900();
DescricaoLista descricaoVXDAT90A();
DescricaoLista descricaoVXDAT90B();
DescricaoLista descricaoVXDAT90C();
DescricaoLista descricaoVXDAT90D();
DescricaoLista descricaoVXDATERR();
DescricaoLista descricaoVXDAT9CC();

// The shape of the widest text of a format of numbers, dates or the mask, its digits standing for
// any (TabelaLista.h's formaMaisLarga makes it the widest in a font): for a number the largest
// whose text the format's width holds, for the line format the most lines a file is taken to
// have. Empty for a text.
QString modeloDoFormato(const reports::Apresentacao& formato);

// How wide in `fonte` the widest text the column can show is, whatever the rows: its
// format's widest number, date or mask in the font's widest digit, or a text's characters at its
// format's length, the widest of their kind, or, for a free text, capitals of average width.
qreal avancoDoValorMaisLargo(const ColunaLista& coluna, const QFont& fonte);

}  // namespace gui
