/*
 * Describes the list window of each data file as columns, display formats and sort orders, and
 * turns query values into cell texts. colunasDoArquivo finds a description by the file's prefix,
 * definicaoDe makes a query from it, and textoDaCelula formats one value of a result row. The
 * query asks for the columns in list order, so a value's position in the row is its column's
 * position in the list. Expressions starting with "R." name fields of the listed file and those
 * starting with "B." fields of file B, which need comNomesDeB set.
 */
#include "reports/Listas.h"

namespace reports {

namespace {

using store::detalhe::esquemaDe;

// Returns only a format, while the overload further down returns a whole column. The width is a
// real cut: texto(30) shows at most 30 characters.
Apresentacao texto(int n) {
    return {Formato::Texto, n, 0};
}
// The width of 8 equals the digits the code format fills, so 1234 shows as 00001234.
const Apresentacao codigo{Formato::Codigo, 8, 0};
const Apresentacao linha{Formato::Linha, 5, 0};
Apresentacao inteiro(int n) {
    return {Formato::Inteiro, n, 0};
}
// `n` is the design width and cuts nothing, `d` the decimals shown: 1234.5 in decimal(11, 3) reads
// 1,234.500.
Apresentacao decimal(int n, int d) {
    return {Formato::Decimal, n, d};
}
const Apresentacao dataCurta{Formato::DataCurta, 8, 0};
const Apresentacao dataLonga{Formato::DataLonga, 10, 0};
// 18 is the 14 stored characters plus the mask's 4 separators.
const Apresentacao mascaraCnpj{Formato::MascaraCnpj, 18, 0};

// A column of a field of kind `tipo`; `escala` is a DECIMAL field's number of decimals.
ColunaLista coluna(TipoValor tipo, std::string cab, std::string grupo, int largura, Alinhamento a,
                   std::string expr, Apresentacao f, int escala = 0, bool fixa = false) {
    // Filled by position, so the order here must follow the members of ColunaLista. `caracteres`
    // is not given and keeps its default; the text overload below sets it.
    return {std::move(cab), std::move(grupo), largura, a, std::move(expr), tipo, escala, f, fixa};
}

// A column of a text field of `n` characters of kind `caracteres`.
ColunaLista texto(Caracteres caracteres, std::string cab, std::string grupo, int largura,
                  Alinhamento a, std::string expr, int n) {
    // Neither a scale nor `fixa` is passed, so such a column is not fixed; a fixed text column is
    // built with coluna directly.
    ColunaLista c = coluna(TipoValor::Texto, std::move(cab), std::move(grupo), largura, a,
                           std::move(expr), texto(n));
    // Any kind but Livre makes identificador return true for the column.
    c.caracteres = caracteres;
    return c;
}

}  // namespace

// The list of the PAR record. The CNPJ goes through the mask, which adds separators without
// checking the digits, so a short or odd value is shown as stored.
ColunasLista colunasVXDAT900() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::PAR>();
    const std::string unidade = "Unidade Produtora";
    d.colunas = {
        texto(Caracteres::Digitos, "Código", unidade, 54, Alinhamento::Esquerda, "R.CODUSI", 2),
        coluna(TipoValor::Texto, "Empresa", unidade, 128, Alinhamento::Esquerda, "R.NOMEUSINA",
               texto(30)),
        coluna(TipoValor::Texto, "Razão Social", unidade, 215, Alinhamento::Esquerda,
               "R.USI_EMPRESA", texto(50)),
        coluna(TipoValor::Texto, "CNPJ", {}, 82, Alinhamento::Esquerda, "R.CGCUSINA", mascaraCnpj),
        texto(Caracteres::LetrasEDigitos, "Clarificante/Apaga TXT", {}, 4, Alinhamento::Esquerda,
              "R.EMAILESC", 4)};
    // The one order has an empty key, so definicaoDe passes no sort fields to the query.
    d.ordens = {{{}, {}, false}};
    return d;
}

ColunasLista colunasVXDAT90A() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::EXPA>();
    // Needed by the two "B." columns, the supplier's and the fund's names, which the records of A
    // do not supply here.
    d.comNomesDeB = true;
    const std::string entrega = "Dados da Entrega da Cana";
    const std::string tecnologicos = "Dados Tecnólogicos";
    d.colunas = {
        coluna(TipoValor::Inteiro, "LINHA", {}, 23, Alinhamento::Esquerda, "R.LINHA", linha),
        coluna(TipoValor::Inteiro, "Nº de Cert.", {}, 38, Alinhamento::Esquerda, "R.NCERT", codigo,
               0, true),
        coluna(TipoValor::Inteiro, "Código", {}, 36, Alinhamento::Esquerda, "R.CODFUN", codigo, 0,
               true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 111, Alinhamento::Esquerda, "B.NOMEFOR",
               texto(30), 0, true),
        coluna(TipoValor::Texto, "Fundo Agrícola", {}, 103, Alinhamento::Esquerda, "B.NOMEFUN",
               texto(30), 0, true),
        texto(Caracteres::LetrasEDigitos, "Placa", entrega, 30, Alinhamento::Esquerda, "R.PLACA",
              7),
        coluna(TipoValor::Data, "Data", {}, 43, Alinhamento::Esquerda, "R.DATAP1", dataLonga),
        coluna(TipoValor::Inteiro, "Peso Liq.", entrega, 46, Alinhamento::Direita, "R.PESOLIQ",
               formatos::pesoLiquido),
        coluna(TipoValor::Real, "Brix", tecnologicos, 23, Alinhamento::Esquerda, "R.BRIX",
               formatos::brixDaCarga),
        coluna(TipoValor::Real, "L Sac", tecnologicos, 23, Alinhamento::Esquerda, "R.LSAC",
               formatos::leituraSacarimetrica),
        coluna(TipoValor::Inteiro, "Temp", tecnologicos, 21, Alinhamento::Centro, "R.TEMP",
               formatos::temperatura),
        coluna(TipoValor::Real, "PBU", tecnologicos, 20, Alinhamento::Esquerda, "R.PBU",
               formatos::pbu),
        texto(Caracteres::LetrasEDigitos, "Clarif", tecnologicos, 4, Alinhamento::Esquerda,
              "R.CLARIFICANTE", 1)};
    // Index 6, counted from 0, is the "Data" column, created without a group above. This puts it
    // in the same group as its neighbours "Placa" and "Peso Liq."; a column inserted before it
    // shifts the index.
    d.colunas[6].grupo = entrega;
    // The position in this vector is the `ordem` that definicaoDe takes: 0 sorts by certificate, 1
    // by fund and then by date within the fund, 2 by line.
    d.ordens = {{"Por Certi&ficado", {"NCERT"}, true},
                {"Por Fornece&dor", {"CODFUN", "DATAP1"}, true},
                {"Por Linha", {"LINHA"}, true}};
    return d;
}

// Lists file B itself, so the names are read as "R." fields and comNomesDeB stays unset. CPF /
// CNPJ is plain text rather than masked, because the mask would lay CNPJ separators over an
// 11-digit CPF too.
ColunasLista colunasVXDAT90B() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::EXPB>();
    const std::string fundo = "Dados do Fundo Agrícola";
    d.colunas = {
        coluna(TipoValor::Inteiro, "LINHA", {}, 23, Alinhamento::Direita, "R.LINHA", linha),
        coluna(TipoValor::Inteiro, "Código", {}, 45, Alinhamento::Esquerda, "R.CODFUN", codigo, 0,
               true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 138, Alinhamento::Esquerda, "R.NOMEFOR",
               texto(30), 0, true),
        coluna(TipoValor::Texto, "Fundo Agricola", {}, 131, Alinhamento::Esquerda, "R.NOMEFUN",
               texto(30), 0, true),
        texto(Caracteres::Digitos, "CPF / CNPJ", fundo, 69, Alinhamento::Esquerda, "R.CPF_CNPJ",
              14),
        texto(Caracteres::Letras, "UF", fundo, 21, Alinhamento::Esquerda, "R.UF", 2),
        coluna(TipoValor::Texto, "Município", fundo, 109, Alinhamento::Esquerda, "R.MUNICIPIO",
               texto(25)),
        texto(Caracteres::LetrasEDigitos, "Tipo", {}, 24, Alinhamento::Esquerda, "R.TIPOFORNE", 1),
        texto(Caracteres::LetrasEDigitos, "AFC", {}, 25, Alinhamento::Esquerda, "R.AFC", 1),
        texto(Caracteres::LetrasEDigitos, "Sindicato", {}, 37, Alinhamento::Esquerda, "R.SINDICATO",
              1),
        texto(Caracteres::LetrasEDigitos, "Maior ATR do  Mês", {}, 4, Alinhamento::Esquerda,
              "R.MAIORATR", 1)};
    d.ordens = {{{}, {"LINHA"}, true}};
    return d;
}

// The tonnages carry scale 3 twice: as the decimals to show, in decimal(11, 3), and as the last
// argument, which tells how to read the stored units. 1234567 units read 1,234.567; a different
// last argument would move the decimal point.
ColunasLista colunasVXDAT90C() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::EXPC>();
    d.comNomesDeB = true;
    const std::string toneladasGrupo = "Toneladas";
    const std::string cargas = "Cargas";
    d.colunas = {
        coluna(TipoValor::Inteiro, "LINHA", {}, 23, Alinhamento::Direita, "R.LINHA", linha),
        coluna(TipoValor::Inteiro, "Código", {}, 37, Alinhamento::Esquerda, "R.CODFUN", codigo, 0,
               true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 131, Alinhamento::Esquerda, "B.NOMEFOR",
               texto(30)),
        coluna(TipoValor::Texto, "Fundo Agrícola", {}, 112, Alinhamento::Esquerda, "B.NOMEFUN",
               texto(30)),
        texto(Caracteres::Digitos, "TP", {}, 16, Alinhamento::Centro, "R.TIPO", 1),
        coluna(TipoValor::Data, "Data", {}, 39, Alinhamento::Direita, "R.DATA", dataCurta),
        coluna(TipoValor::Decimal, "Ton Forne", toneladasGrupo, 50, Alinhamento::Direita,
               "R.TONFOR", decimal(11, 3), 3),
        coluna(TipoValor::Decimal, "Ton  Anali", toneladasGrupo, 48, Alinhamento::Direita,
               "R.TONANA", decimal(11, 3), 3),
        coluna(TipoValor::Inteiro, "Car For", cargas, 28, Alinhamento::Direita, "R.CARFOR",
               formatos::cargas),
        coluna(TipoValor::Inteiro, "Car Ana", cargas, 30, Alinhamento::Direita, "R.CARANA",
               formatos::cargas),
        coluna(TipoValor::Real, "Brix", {}, 27, Alinhamento::Direita, "R.BRIX", formatos::brix),
        coluna(TipoValor::Real, "Pol", {}, 29, Alinhamento::Direita, "R.POL", formatos::pol),
        coluna(TipoValor::Real, "Pza", {}, 29, Alinhamento::Direita, "R.PZA", formatos::pureza),
        coluna(TipoValor::Real, "Fibra", {}, 30, Alinhamento::Direita, "R.FIBRA", formatos::fibra),
        coluna(TipoValor::Real, "PC", {}, 40, Alinhamento::Direita, "R.PC", formatos::pc),
        coluna(TipoValor::Real, "AR", {}, 40, Alinhamento::Direita, "R.AR", formatos::ar),
        coluna(TipoValor::Real, "ATR", {}, 32, Alinhamento::Esquerda, "R.ATR", formatos::atr)};
    d.ordens = {{{}, {"LINHA"}, true}};
    return d;
}

// Four leading columns are written out and the rest come from a table, since nearly all of them
// are a month and a "Safra" column under one heading.
ColunasLista colunasVXDAT90D() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::EXPD>();
    d.comNomesDeB = true;
    d.colunas = {coluna(TipoValor::Inteiro, "Código", {}, 47, Alinhamento::Esquerda, "R.CODFUN",
                        codigo, 0, true),
                 coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 133, Alinhamento::Esquerda,
                        "B.NOMEFOR", texto(30), 0, true),
                 coluna(TipoValor::Texto, "Fundo Agrícola", {}, 133, Alinhamento::Esquerda,
                        "B.NOMEFUN", texto(30), 0, true),
                 coluna(TipoValor::Decimal, "ATR Ref.", {}, 35, Alinhamento::Direita, "R.VALREFATR",
                        decimal(7, 4), 4)};
    // One heading with its two columns, which share a format and a scale but have their own widths
    // and fields.
    struct Par {
        const char* grupo;
        const char* mes;
        int larguraMes, larguraSafra;
        const char* campoMes;
        const char* campoSafra;
        int escala;
        Apresentacao formato;
    };
    // Table order is column order. Thirteen pairs and one single column, added to the four above,
    // make 31 columns. In each pair `escala` equals the decimals of its format, so no amount is
    // rounded for display.
    const Par pares[] = {
        {"Tonelada de ATR", "Mês", 48, 40, "R.TONATRMES", "R.TONATRSAF", 3, decimal(10, 3)},
        {"Valor Pago", "Mês", 50, 49, "R.VALPGMES", "R.VALPGSAF", 2, decimal(12, 2)},
        {"Recolhimento PIS", " Mês", 45, 42, "R.RECMESPIS", "R.RECSAFPIS", 2, decimal(10, 2)},
        {"Recolhimento Cofins", "Mês", 45, 43, "R.RECMESCOFINS", "R.RECSAFCOFINS", 2,
         decimal(10, 2)},
        {"Recolhimento Icms", "Mês", 45, 45, "R.RECMESICMS", "R.RECSAFICMS", 2, decimal(10, 2)},
        {"Recolhimento Seguridade Social", "Mês", 46, 69, "R.RECMESSEG", "R.RECSAFSEG", 2,
         decimal(10, 2)},
        {"Recolhimento TAXA 1 (R$)", "Mês", 55, 57, "R.RECMESTAXA1", "R.RECSAFTAXA1", 2,
         decimal(10, 2)},
        {nullptr, nullptr, 0, 0, nullptr, nullptr, 0, {}},  // "Tp Pag" stands here
        {"Art. 36", "Mês", 44, 44, "R.ART36MES", "R.ART36SAFRA", 2, decimal(10, 2)},
        {"Art. 64", "Mês", 45, 45, "R.ART64MES", "R.ART64SAFRA", 2, decimal(10, 2)},
        {"Assistencia Técnica", "Mês", 46, 45, "R.ASSISTECMES", "R.ASSISTECSAFRA", 2,
         decimal(10, 2)},
        {"AFC", "Mês", 46, 44, "R.AFCMES", "R.AFCSAFRA", 2, decimal(10, 2)},
        {"Asplamed", "Mês", 46, 36, "R.ASPLAMEDMES", "R.ASPLAMEDSAFRA", 2, decimal(10, 2)},
        {"Sindicato", "Mês", 46, 43, "R.SINDICATOMES", "R.SINDICATOSAFRA", 2, decimal(10, 2)},
    };
    for (const Par& p : pares) {
        // The entry with a null group marks the place of the single payment type column. The test
        // must come first, because building a std::string from a null pointer, as done below, is
        // undefined.
        if (!p.grupo) {
            d.colunas.push_back(texto(Caracteres::LetrasEDigitos, "Tp Pag", {}, 29,
                                      Alinhamento::Direita, "R.TIPOPAGTO", 1));
            continue;
        }
        // The month column always precedes its "Safra" column, and both repeat the group text that
        // ties them together.
        d.colunas.push_back(coluna(TipoValor::Decimal, std::string(p.mes), std::string(p.grupo),
                                   p.larguraMes, Alinhamento::Direita, p.campoMes, p.formato,
                                   p.escala));
        d.colunas.push_back(coluna(TipoValor::Decimal, std::string("Safra"), std::string(p.grupo),
                                   p.larguraSafra, Alinhamento::Direita, p.campoSafra, p.formato,
                                   p.escala));
    }
    // Changes only the last column, now R.SINDICATOSAFRA. It goes by position, so an entry added
    // at the end of the table would take the alignment instead.
    d.colunas.back().alinhamento = Alinhamento::Esquerda;
    d.ordens = {{{}, {"CODFUN"}, true}};
    return d;
}

// "Linha" has width 0 but is still a full column: the query returns its value, and the description
// follows as the third value of the row. The description is cut at 100 characters.
ColunasLista colunasVXDATERR() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::ERR>();
    d.colunas = {coluna(TipoValor::Inteiro, "Numero", {}, 34, Alinhamento::Centro, "R.NUMERO",
                        inteiro(6), 0, true),
                 coluna(TipoValor::Inteiro, "Linha", {}, 0, Alinhamento::Esquerda, "R.LINHA",
                        inteiro(5), 0, true),
                 coluna(TipoValor::Texto, "Descrição do Erro", {}, 332, Alinhamento::Esquerda,
                        "R.TIPODEERRO", texto(100))};
    d.ordens = {{{}, {"NUMERO"}, false}};
    return d;
}

// Here tonnages use the shared tonnes format, so 1234567 units read 1.234,567, with the marks the
// other way round from the list of C. No names of B are joined; the fund shows by code only.
ColunasLista colunasVXDAT9CC() {
    ColunasLista d;
    d.esquema = &esquemaDe<store::EXPCC>();
    d.colunas = {
        coluna(TipoValor::Inteiro, "Fundo", {}, 39, Alinhamento::Direita, "R.CODFUN", codigo),
        texto(Caracteres::Digitos, "TR", {}, 21, Alinhamento::Esquerda, "R.TIPO", 1),
        coluna(TipoValor::Data, "Data", {}, 40, Alinhamento::Direita, "R.DATA", dataCurta),
        coluna(TipoValor::Decimal, "Ton Fornecidas", {}, 59, Alinhamento::Direita, "R.TONFOR",
               formatos::toneladas, 3),
        coluna(TipoValor::Decimal, "Ton Analisadas", {}, 56, Alinhamento::Direita, "R.TONANA",
               formatos::toneladas, 3),
        coluna(TipoValor::Inteiro, "Car Forne", {}, 36, Alinhamento::Direita, "R.CARFOR",
               formatos::cargas),
        coluna(TipoValor::Inteiro, "Car Ana", {}, 43, Alinhamento::Esquerda, "R.CARANA",
               formatos::cargas)};
    d.ordens = {{{}, {"CODFUN", "TIPO", "DATA"}, true}};
    return d;
}

// Returns true with the list whose file has exactly this prefix. Otherwise it returns false and
// leaves *lista as it was, so the caller must test the result before using it.
bool colunasDoArquivo(std::string_view prefixo, ColunasLista* lista) {
    // A new list must be added here to be found. With equal prefixes the first entry would win.
    for (ColunasLista (*colunas)() :
         {colunasVXDAT900, colunasVXDAT90A, colunasVXDAT90B, colunasVXDAT90C, colunasVXDAT90D,
          colunasVXDATERR, colunasVXDAT9CC}) {
        // The prefix is known only through the schema of a built list, so each candidate is built
        // in full until one matches.
        ColunasLista l = colunas();
        if (l.esquema->descritor->prefixo == prefixo) {
            *lista = std::move(l);
            return true;
        }
    }
    return false;
}

// Columns are copied in list order, which lets a caller pair value i of a row with
// lista.colunas[i].
store::DefinicaoConsulta definicaoDe(const ColunasLista& lista, std::size_t ordem) {
    store::DefinicaoConsulta def;
    def.principal = lista.esquema;
    def.comNomesDeB = lista.comNomesDeB;
    for (const ColunaLista& c : lista.colunas)
        def.colunas.push_back(c.expressao);
    // at() throws std::out_of_range when `ordem` is not an index of the list's orders.
    def.ordem = lista.ordens.at(ordem).chave;
    return def;
}

// Tells columns that hold a code from those with quantities or free text. A fund code passes by
// its format, the plant's CNPJ by its mask, and a plate by its character kind; line numbers and
// weights do not pass.
bool identificador(const ColunaLista& coluna) {
    const Formato f = coluna.formato.formato;
    return f == Formato::Codigo || f == Formato::MascaraCnpj ||
           (coluna.tipo == TipoValor::Texto && coluna.caracteres != Caracteres::Livre);
}

// The column's kind decides how the value is read. A null value gives an empty cell, and so does a
// value of an unexpected type, except in a Real column, where it shows as zero.
std::string textoDaCelula(const ColunaLista& coluna, const store::Valor& valor) {
    if (std::holds_alternative<std::monostate>(valor)) return {};
    switch (coluna.tipo) {
        case TipoValor::Texto:
            if (auto t = std::get_if<std::string>(&valor)) return formataTexto(coluna.formato, *t);
            return {};
        case TipoValor::Data:
            // A date arrives as an integer and is narrowed to the engine's Long; the empty date
            // gives an empty cell.
            if (auto n = std::get_if<std::int64_t>(&valor))
                return formataData(coluna.formato, store::Data{static_cast<store::Long>(*n)});
            return {};
        // Whole numbers are accepted too, so a value that arrives as an integer is still shown
        // with the column's decimals.
        case TipoValor::Real: {
            double x = 0;
            if (auto d = std::get_if<double>(&valor))
                x = *d;
            else if (auto n = std::get_if<std::int64_t>(&valor))
                x = static_cast<double>(*n);
            // Converting at the decimals shown rounds only once: 18.15 at 2 decimals becomes 1815
            // units and reads 18.15, and 2.675 reads 2.68.
            return formataNumero(coluna.formato, deReal(x, coluna.formato.casas));
        }
        case TipoValor::Inteiro:
        // The integer counts units of 10^-escala. For an Inteiro column the scale is 0; 12345 at
        // scale 4 in decimal(7, 4) reads 1.2345. No floating point is involved, so the amount
        // stays exact.
        case TipoValor::Decimal:
            if (auto n = std::get_if<std::int64_t>(&valor))
                return formataNumero(coluna.formato, {*n, coluna.escala});
            return {};
    }
    // Reached only if `tipo` holds a value none of the cases handles.
    return {};
}

}  // namespace reports
