// The seven list windows as data: their columns and orders, and their filters and totals.
#include <QObject>
#include <limits>

#include "gui/comum/TabelaLista.h"
#include "gui/listas/DescricaoLista.h"
#include "store/Codificacao.h"

namespace gui {

namespace {

using reports::Apresentacao;
using reports::Formato;
namespace formatos = reports::formatos;

// The width n does more than lay the text out: modeloDoFormato takes from it the longest run of
// nines that fits, and the window sizes the label of a total by that text. Too small a width would
// leave a large sum without room.
Apresentacao pontos(int n) {
    return {Formato::InteiroPontos, n, 0};
}
// The 3 here belongs with the scale of 3 that the totals using this format give their sums; change
// one and the other has to follow.
Apresentacao toneladas(int n) {
    return {Formato::Toneladas, n, 3};
}

// Shared by the windows that filter by this code. Its number reaches their conditions as v[0], so
// it stays first in their filter lists.
const ControleFiltro codigoDoFundo{ControleFiltro::Tipo::Codigo,
                                   QStringLiteral("Fundo Agrícola"),
                                   QStringLiteral("Código de Identificação do Fundo Agrícola"),
                                   {},
                                   0,
                                   false};

// A code filter applied as `campo` = code, 0 meaning every code.
void filtroDeCodigo(const QVariant& valor, const char* campo, std::string* sql,
                    std::vector<store::Valor>* parametros) {
    const qlonglong n = valor.toLongLong();
    if (n == 0) return;
    // The parameter goes in before the text is built, because its placeholder number is the size
    // of the list after the insertion. With one parameter already there, code 123 becomes the
    // second and the text gains " AND R.CODFUN = ?2". The field name is pasted into the SQL as it
    // stands, so it must be a literal of the program, while the value travels as a parameter.
    parametros->emplace_back(std::in_place_type<std::int64_t>, n);
    *sql += std::string(sql->empty() ? "" : " AND ") + campo + " = ?" +
            std::to_string(parametros->size());
}

// Blanks are stored as blanks: the comparison trims both sides as texts.
std::string semBrancos(const char* campo) {
    // Gives one side of the comparison; the caller casts its parameter to text as well, so that
    // both sides have the same type.
    return std::string("trim(CAST(") + campo + " AS TEXT))";
}

// The most lines a list takes a file to have. The imports set no bound but the 32-bit count of
// lines, which no export file comes near (A would be 120 GB); the example fortnights go up to ten
// million loads, so a line number keeps to eight digits.
constexpr std::int64_t maisLinhas = 99'999'999;

// Candidates from which maisLargoDe picks the widest character in a font. The capitals also serve
// to work out the average width of a free text.
constexpr QStringView digitos = u"0123456789";
constexpr QStringView letras = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr QStringView letrasEDigitos = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

DescricaoLista descricaoVXDAT900() {
    DescricaoLista d;
    // The cast assigns just the base part, the columns and orders shared with the reports. What
    // the window adds keeps its defaults until it is set below, so with no filter and no totals
    // here JanelaLista builds neither row.
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDAT900();
    d.nome = QStringLiteral("BrowseVXDAT900");
    d.titulo = QStringLiteral("Cadastro de Dados do Arquivo de Parâmetros");
    d.tamanho = {421, 163};
    d.guardaLugar = true;
    d.textoSair = QStringLiteral("&Fechar");
    return d;
}

DescricaoLista descricaoVXDAT90A() {
    DescricaoLista d;
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDAT90A();
    d.nome = QStringLiteral("BrowseVXDAT90A");
    d.titulo = QStringLiteral("Dados do Arquivo A ( Certificado de Pesagem e Análise )");
    d.tamanho = {547, 205};
    d.dicaLista = QStringLiteral("Visualizando tabela de registros");
    ControleFiltro analisada{
        ControleFiltro::Tipo::Lista,
        QStringLiteral("Analisada"),
        {},
        {QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")},
        0,
        false};
    // The order of this list is the order of the values the condition receives: v[0] is the code,
    // v[1] the index of the chosen option. A control inserted in between shifts the indexes used
    // below.
    d.filtro = {codigoDoFundo, analisada};
    d.condicao = [](const ValoresFiltro& v, std::string* sql, std::vector<store::Valor>* p) {
        filtroDeCodigo(v[0], "R.CODFUN", sql, p);
        const int escolha = v[1].toInt();
        if (escolha == 0) return;
        *sql += std::string(sql->empty() ? "" : " AND ") +
                (escolha == 1 ? "R.BRIX <> 0" : "R.BRIX = 0");
    };
    // Each sum is an SQL expression worked out per row, so a row that must not count yields 0
    // instead of being filtered out. Otherwise the first total and the count would lose that row
    // too.
    d.totais = {{QStringLiteral("Fornecida"), "R.PESOLIQ", pontos(15), 0},
                {QStringLiteral("Analisada"), "CASE WHEN R.BRIX > 0 THEN R.PESOLIQ ELSE 0 END",
                 pontos(15), 0},
                {QStringLiteral("Qtd"), {}, pontos(7), 0}};
    d.dicaSair = QStringLiteral("Fechar");
    return d;
}

DescricaoLista descricaoVXDAT90B() {
    DescricaoLista d;
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDAT90B();
    d.nome = QStringLiteral("BrowseVXDAT90B");
    d.titulo = QStringLiteral("Dados do Arquivo B ( Cadastro de Fornecedores e Fundo Agrícola )");
    d.tamanho = {546, 235};
    d.guardaLugar = true;
    // A copy, since the shared control is constant and this window needs another hint for it.
    ControleFiltro fornecedor = codigoDoFundo;
    fornecedor.dica = QStringLiteral("Código de Identificação do Fornecedor");
    d.filtro = {fornecedor};
    d.condicao = [](const ValoresFiltro& v, std::string* sql, std::vector<store::Valor>* p) {
        filtroDeCodigo(v[0], "R.CODFUN", sql, p);
    };
    d.totais = {{QStringLiteral("Qtd"), {}, pontos(7), 0}};
    return d;
}

DescricaoLista descricaoVXDAT90C() {
    DescricaoLista d;
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDAT90C();
    d.nome = QStringLiteral("BrowseVXDAT90C");
    d.titulo = QStringLiteral("Dados do Arquivo C ( Médias Diárias, Mês e Safra )");
    d.tamanho = {546, 203};
    // The last field makes a click on an option apply at once. The position of an option is also
    // its value in the condition, so the texts cannot be reordered freely.
    ControleFiltro tipo{ControleFiltro::Tipo::Opcoes,
                        QStringLiteral("Tipo de Registro"),
                        QStringLiteral("Tipo de Registro 1- Total do Dia   2- Total do Mês  3- "
                                       "Total da Safra"),
                        {QStringLiteral("Todos"), QStringLiteral("Dia"), QStringLiteral("Qz"),
                         QStringLiteral("Safra")},
                        0,
                        true};
    ControleFiltro cnpj{
        ControleFiltro::Tipo::Texto, QStringLiteral("CPF/ CNPJ:"), {}, {}, 19, false};
    d.filtro = {codigoDoFundo, tipo, cnpj};
    d.dicaAplicar = QStringLiteral("APLICAR FILTRO");
    // The type comes first and therefore needs no " AND "; the two conditions after it look
    // whether the text is still empty. Option 2, code 15 and text 123 give "R.TIPO = ?1 AND
    // R.CODFUN = ?2 AND trim(CAST(B.CPF_CNPJ AS TEXT)) = CAST(?3 AS TEXT)".
    d.condicao = [](const ValoresFiltro& v, std::string* sql, std::vector<store::Valor>* p) {
        const int escolha = v[1].toInt();
        if (escolha > 0) {
            // The type is compared as a one-character string, not as a number: option 2 becomes
            // "2". This holds while the option index has a single digit.
            p->emplace_back(std::in_place_type<std::string>, 1, static_cast<char>('0' + escolha));
            *sql += "R.TIPO = ?" + std::to_string(p->size());
        }
        // A code filter below 1 lists every code.
        if (v[0].toLongLong() > 0) filtroDeCodigo(v[0], "R.CODFUN", sql, p);
        // A text of blanks alone becomes empty here and sets no condition. The conversion to
        // Latin-1 comes before the test and the binding, so the parameter holds Latin-1 bytes.
        const std::string numero = store::utf8ParaLatin1(v[2].toString().trimmed().toStdString());
        if (!numero.empty()) {
            p->emplace_back(std::in_place_type<std::string>, numero);
            *sql += std::string(sql->empty() ? "" : " AND ") + semBrancos("B.CPF_CNPJ") +
                    " = CAST(?" + std::to_string(p->size()) + " AS TEXT)";
        }
    };
    d.totais = {{QStringLiteral("Qtd"), {}, pontos(7), 0},
                {QStringLiteral("Ton Fornecida"), "R.TONFOR", toneladas(18), 3},
                {QStringLiteral("Ton Analisada"), "R.TONANA", toneladas(18), 3}};
    return d;
}

DescricaoLista descricaoVXDAT90D() {
    DescricaoLista d;
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDAT90D();
    d.nome = QStringLiteral("BrowseVXDAT90D");
    d.titulo = QStringLiteral("Dados do Arquivo D ( Financeiros Só Cana Tipo - For / Acio / Out )");
    d.tamanho = {546, 235};
    d.guardaLugar = true;
    return d;
}

DescricaoLista descricaoVXDATERR() {
    DescricaoLista d;
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDATERR();
    d.nome = QStringLiteral("BrowseVXDATERR");
    d.titulo = QStringLiteral("Consulta de Dados do Arquivo de Erros");
    d.tamanho = {546, 235};
    d.guardaLugar = true;
    return d;
}

// In the sums below, x'32' is the byte of the character 2, the same value that the "Qz" option of
// the C window filters by.
DescricaoLista descricaoVXDAT9CC() {
    DescricaoLista d;
    static_cast<reports::ColunasLista&>(d) = reports::colunasVXDAT9CC();
    d.nome = QStringLiteral("BrowseVXDAT9CC");
    d.titulo = QStringLiteral("Total da QZ Calculado");
    d.tamanho = {321, 176};
    d.dicaLista = QStringLiteral("Browsing Records");
    d.filtro = {codigoDoFundo};
    d.condicao = [](const ValoresFiltro& v, std::string* sql, std::vector<store::Valor>* p) {
        filtroDeCodigo(v[0], "R.CODFUN", sql, p);
    };
    // Only the fortnight records count: the day and harvest ones would add the same cane again.
    d.totais = {{QStringLiteral("Fornecida"), "CASE WHEN R.TIPO = x'32' THEN R.TONFOR ELSE 0 END",
                 toneladas(18), 3},
                {QStringLiteral("Analizada"), "CASE WHEN R.TIPO = x'32' THEN R.TONANA ELSE 0 END",
                 toneladas(18), 3}};
    return d;
}

// The model goes through the same formatting functions as the cells, so its separators and their
// places match what the list shows.
QString modeloDoFormato(const Apresentacao& formato) {
    std::string modelo;
    switch (formato.formato) {
        case Formato::Texto:
            break;
        case Formato::MascaraCnpj:
            modelo = reports::formataTexto(formato, std::string(14, '9'));
            // A CNPJ has fourteen digits, more than the eleven of a CPF.
            break;
        case Formato::DataCurta:
        case Formato::DataLonga:
        case Formato::DataLongaZeros:
            // Day and month both have two digits, so no other date has more digits in these
            // fields.
            modelo = reports::formataData(formato, store::dataDe(28, 12, 2000));
            break;
        case Formato::Linha:
            modelo = reports::formataNumero(formato, {maisLinhas, 0});
            break;
        default:
            // Tries 9, 99, 999 and so on, and keeps the last text that fits. With thousands points
            // and a width of 7, "999.999" fits and "9.999.999" ends the search. The nines count
            // units of the last decimal place: with three places, 9999 is 9.999. The bound on the
            // loop keeps the next multiplication by ten inside 64 bits. If not even the first text
            // fits, the model stays empty.
            for (std::int64_t noves = 9; noves < std::numeric_limits<std::int64_t>::max() / 10;
                 noves = noves * 10 + 9) {
                std::string texto =
                    reports::formataNumero(formato, {noves, reports::casasDe(formato)});
                if (static_cast<int>(texto.size()) > formato.largura) break;
                modelo = std::move(texto);
            }
            break;
    }
    return QString::fromStdString(modelo);
}

qreal avancoDoValorMaisLargo(const ColunaLista& coluna, const QFont& fonte) {
    const QFontMetricsF metricas(fonte);
    if (coluna.formato.formato != Formato::Texto)
        return avancoDoTexto(fonte, formaMaisLarga(metricas, modeloDoFormato(coluna.formato)));
    // For a text the width of the format is a number of characters.
    const int n = coluna.formato.largura;
    switch (coluna.caracteres) {
        case Caracteres::Digitos:
            return avancoDoTexto(fonte, QString(n, maisLargoDe(metricas, digitos)));
        case Caracteres::Letras:
            return avancoDoTexto(fonte, QString(n, maisLargoDe(metricas, letras)));
        case Caracteres::LetrasEDigitos:
            return avancoDoTexto(fonte, QString(n, maisLargoDe(metricas, letrasEDigitos)));
        case Caracteres::Livre:
            break;
    }
    // A free text gets the average capital n times over: 40 characters at an average of 8 pixels
    // make 320. It is an estimate, and a text made up of wide letters can still exceed it.
    qreal soma = 0;
    for (const QChar c : letras)
        soma += metricas.horizontalAdvance(c);
    return n * soma / static_cast<qreal>(letras.size());
}

}  // namespace gui
