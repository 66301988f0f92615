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
#include "store/Consulta.h"

namespace gui {

// How a column's stored value is read before it is formatted.
enum class TipoValor { Inteiro, Real, Decimal, Data, Texto };

// The characters a text field holds, which make the widest value of its column.
enum class Caracteres {
    Livre,           // names and descriptions
    Digitos,         // a CPF or CNPJ, the mill's code, a record type
    Letras,          // a state
    LetrasEDigitos,  // a plate, a flag
};

struct ColunaLista {
    QString cabecalho;
    QString grupo;    // the title over it and its neighbours of the same group; empty: none
    int largura = 0;  // dialog units; 0: in the list but not shown
    Qt::Alignment alinhamento = Qt::AlignLeft;
    std::string expressao;  // over R and B, as for store::DefinicaoConsulta
    TipoValor tipo = TipoValor::Inteiro;
    int escala = 0;  // decimals of a DECIMAL field
    reports::Apresentacao formato;
    bool fixa = false;                          // the fixed columns of a list stand together
    Caracteres caracteres = Caracteres::Livre;  // of a text
};

struct OrdemLista {
    QString aba;                     // the tab that chooses it, when there are several
    std::vector<std::string> chave;  // fields of R; empty: physical order
    bool localiza = false;           // typing a digit locates on the first key field
};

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

struct DescricaoLista {
    QString nome;    // the window's own name, and its settings section when it keeps its place
    QString titulo;  // caption
    QSize tamanho;   // dialog units
    bool guardaLugar = false;
    const store::Esquema* esquema = nullptr;
    bool comNomesDeB = false;
    QString dicaLista;
    std::vector<ColunaLista> colunas;
    std::vector<OrdemLista> ordens;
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

// The text a column shows for a stored value.
QString textoDaCelula(const ColunaLista& coluna, const store::Valor& valor);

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
