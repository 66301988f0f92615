// The columns and sort orders of the seven list windows, free of any toolkit: what a window shows
// of its file and what an export of it writes, the same for the desktop and the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "reports/Formatos.h"
#include "reports/Paginas.h"
#include "store/Consulta.h"

namespace reports {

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
    std::string cabecalho;  // UTF-8, as every text here
    std::string grupo;      // the title over it and its neighbours of the same group; empty: none
    int largura = 0;        // dialog units; 0: in the list but not shown
    Alinhamento alinhamento = Alinhamento::Esquerda;
    std::string expressao;  // over R and B, as for store::DefinicaoConsulta
    TipoValor tipo = TipoValor::Inteiro;
    int escala = 0;  // decimals of a DECIMAL field
    Apresentacao formato;
    bool fixa = false;                          // the fixed columns of a list stand together
    Caracteres caracteres = Caracteres::Livre;  // of a text
};

struct OrdemLista {
    std::string aba;                 // the tab that chooses it, when there are several
    std::vector<std::string> chave;  // fields of R; empty: physical order
    bool localiza = false;           // typing a digit locates on the first key field
};

struct ColunasLista {
    const store::Esquema* esquema = nullptr;
    bool comNomesDeB = false;
    std::vector<ColunaLista> colunas;
    std::vector<OrdemLista> ordens;  // at least one
};

ColunasLista colunasVXDAT900();
ColunasLista colunasVXDAT90A();
ColunasLista colunasVXDAT90B();
ColunasLista colunasVXDAT90C();
ColunasLista colunasVXDAT90D();
ColunasLista colunasVXDATERR();
ColunasLista colunasVXDAT9CC();
// The list of the data file whose prefix is `prefixo` ("PAR", "EXPA", ... "ERR"); false when no
// file has it.
bool colunasDoArquivo(std::string_view prefixo, ColunasLista* lista);

// The view of `lista` in its order `ordem` (an index of `ordens`), every column read, no filter.
store::DefinicaoConsulta definicaoDe(const ColunasLista& lista, std::size_t ordem);

// Whether the column's values name something rather than measure it (codes, certificates,
// CPF/CNPJ, plates, record types): a spreadsheet must keep them as texts, leading zeros and all.
bool identificador(const ColunaLista& coluna);

// The text a column shows for a stored value.
std::string textoDaCelula(const ColunaLista& coluna, const store::Valor& valor);

}  // namespace reports
