// The seven list windows as data: their files, columns, orders, filters and totals.
#include <QObject>
#include <limits>

#include "gui/listas/DescricaoLista.h"
#include "gui/listas/TabelaLista.h"
#include "store/Codificacao.h"

namespace gui {

namespace {

using reports::Apresentacao;
using reports::Formato;
namespace formatos = reports::formatos;
using store::detalhe::esquemaDe;

constexpr Qt::Alignment esquerda = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment direita = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment centro = Qt::AlignCenter;

Apresentacao texto(int n) {
    return {Formato::Texto, n, 0};
}
const Apresentacao codigo{Formato::Codigo, 8, 0};
const Apresentacao linha{Formato::Linha, 5, 0};
Apresentacao inteiro(int n) {
    return {Formato::Inteiro, n, 0};
}
Apresentacao pontos(int n) {
    return {Formato::InteiroPontos, n, 0};
}
Apresentacao decimal(int n, int d) {
    return {Formato::Decimal, n, d};
}
Apresentacao toneladas(int n) {
    return {Formato::Toneladas, n, 3};
}
const Apresentacao dataCurta{Formato::DataCurta, 8, 0};
const Apresentacao dataLonga{Formato::DataLonga, 10, 0};
const Apresentacao mascaraCnpj{Formato::MascaraCnpj, 18, 0};

// A column of a field of kind `tipo`; `escala` is a DECIMAL field's number of decimals.
ColunaLista coluna(TipoValor tipo, QString cab, QString grupo, int largura, Qt::Alignment a,
                   std::string expr, Apresentacao f, int escala = 0, bool fixa = false) {
    return {std::move(cab), std::move(grupo), largura, a, std::move(expr), tipo, escala, f, fixa};
}

// A column of a text field of `n` characters of kind `caracteres`.
ColunaLista texto(Caracteres caracteres, QString cab, QString grupo, int largura, Qt::Alignment a,
                  std::string expr, int n) {
    ColunaLista c = coluna(TipoValor::Texto, std::move(cab), std::move(grupo), largura, a,
                           std::move(expr), texto(n));
    c.caracteres = caracteres;
    return c;
}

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
    parametros->emplace_back(std::in_place_type<std::int64_t>, n);
    *sql += std::string(sql->empty() ? "" : " AND ") + campo + " = ?" +
            std::to_string(parametros->size());
}

// Blanks are stored as blanks: the comparison trims both sides as texts.
std::string semBrancos(const char* campo) {
    return std::string("trim(CAST(") + campo + " AS TEXT))";
}

// The most lines a list takes a file to have. The imports set no bound but the 32-bit count of
// lines, which no export file comes near (A would be 120 GB); the example fortnights go up to ten
// million loads, so a line number keeps to eight digits.
constexpr std::int64_t maisLinhas = 99'999'999;

constexpr QStringView digitos = u"0123456789";
constexpr QStringView letras = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr QStringView letrasEDigitos = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

}  // namespace

DescricaoLista descricaoVXDAT900() {
    DescricaoLista d;
    d.nome = QStringLiteral("BrowseVXDAT900");
    d.titulo = QStringLiteral("Cadastro de Dados do Arquivo de Parâmetros");
    d.tamanho = {421, 163};
    d.guardaLugar = true;
    d.esquema = &esquemaDe<store::PAR>();
    const QString unidade = QStringLiteral("Unidade Produtora");
    d.colunas = {
        texto(Caracteres::Digitos, "Código", unidade, 54, esquerda, "R.CODUSI", 2),
        coluna(TipoValor::Texto, "Empresa", unidade, 128, esquerda, "R.NOMEUSINA", texto(30)),
        coluna(TipoValor::Texto, "Razão Social", unidade, 215, esquerda, "R.USI_EMPRESA",
               texto(50)),
        coluna(TipoValor::Texto, "CNPJ", {}, 82, esquerda, "R.CGCUSINA", mascaraCnpj),
        texto(Caracteres::LetrasEDigitos, "Clarificante/Apaga TXT", {}, 4, esquerda, "R.EMAILESC",
              4)};
    d.ordens = {{{}, {}, false}};
    d.textoSair = QStringLiteral("&Fechar");
    return d;
}

DescricaoLista descricaoVXDAT90A() {
    DescricaoLista d;
    d.nome = QStringLiteral("BrowseVXDAT90A");
    d.titulo = QStringLiteral("Dados do Arquivo A ( Certificado de Pesagem e Análise )");
    d.tamanho = {547, 205};
    d.esquema = &esquemaDe<store::EXPA>();
    d.comNomesDeB = true;
    d.dicaLista = QStringLiteral("Visualizando tabela de registros");
    const QString entrega = QStringLiteral("Dados da Entrega da Cana");
    const QString tecnologicos = QStringLiteral("Dados Tecnólogicos");
    d.colunas = {
        coluna(TipoValor::Inteiro, "LINHA", {}, 23, esquerda, "R.LINHA", linha),
        coluna(TipoValor::Inteiro, "Nº de Cert.", {}, 38, esquerda, "R.NCERT", codigo, 0, true),
        coluna(TipoValor::Inteiro, "Código", {}, 36, esquerda, "R.CODFUN", codigo, 0, true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 111, esquerda, "B.NOMEFOR", texto(30), 0,
               true),
        coluna(TipoValor::Texto, "Fundo Agrícola", {}, 103, esquerda, "B.NOMEFUN", texto(30), 0,
               true),
        texto(Caracteres::LetrasEDigitos, "Placa", entrega, 30, esquerda, "R.PLACA", 7),
        coluna(TipoValor::Data, "Data", {}, 43, esquerda, "R.DATAP1", dataLonga),
        coluna(TipoValor::Inteiro, "Peso Liq.", entrega, 46, direita, "R.PESOLIQ",
               formatos::pesoLiquido),
        coluna(TipoValor::Real, "Brix", tecnologicos, 23, esquerda, "R.BRIX",
               formatos::brixDaCarga),
        coluna(TipoValor::Real, "L Sac", tecnologicos, 23, esquerda, "R.LSAC",
               formatos::leituraSacarimetrica),
        coluna(TipoValor::Inteiro, "Temp", tecnologicos, 21, centro, "R.TEMP",
               formatos::temperatura),
        coluna(TipoValor::Real, "PBU", tecnologicos, 20, esquerda, "R.PBU", formatos::pbu),
        texto(Caracteres::LetrasEDigitos, "Clarif", tecnologicos, 4, esquerda, "R.CLARIFICANTE",
              1)};
    d.colunas[6].grupo = entrega;
    d.ordens = {{QStringLiteral("Por Certi&ficado"), {"NCERT"}, true},
                {QStringLiteral("Por Fornece&dor"), {"CODFUN", "DATAP1"}, true},
                {QStringLiteral("Por Linha"), {"LINHA"}, true}};
    ControleFiltro analisada{
        ControleFiltro::Tipo::Lista,
        QStringLiteral("Analisada"),
        {},
        {QStringLiteral("Todos"), QStringLiteral("Sim"), QStringLiteral("Não")},
        0,
        false};
    d.filtro = {codigoDoFundo, analisada};
    d.condicao = [](const ValoresFiltro& v, std::string* sql, std::vector<store::Valor>* p) {
        filtroDeCodigo(v[0], "R.CODFUN", sql, p);
        const int escolha = v[1].toInt();
        if (escolha == 0) return;
        *sql += std::string(sql->empty() ? "" : " AND ") +
                (escolha == 1 ? "R.BRIX <> 0" : "R.BRIX = 0");
    };
    d.totais = {{QStringLiteral("Fornecida"), "R.PESOLIQ", pontos(15), 0},
                {QStringLiteral("Analisada"), "CASE WHEN R.BRIX > 0 THEN R.PESOLIQ ELSE 0 END",
                 pontos(15), 0},
                {QStringLiteral("Qtd"), {}, pontos(7), 0}};
    d.dicaSair = QStringLiteral("Fechar");
    return d;
}

DescricaoLista descricaoVXDAT90B() {
    DescricaoLista d;
    d.nome = QStringLiteral("BrowseVXDAT90B");
    d.titulo = QStringLiteral("Dados do Arquivo B ( Cadastro de Fornecedores e Fundo Agrícola )");
    d.tamanho = {546, 235};
    d.guardaLugar = true;
    d.esquema = &esquemaDe<store::EXPB>();
    const QString fundo = QStringLiteral("Dados do Fundo Agrícola");
    d.colunas = {
        coluna(TipoValor::Inteiro, "LINHA", {}, 23, direita, "R.LINHA", linha),
        coluna(TipoValor::Inteiro, "Código", {}, 45, esquerda, "R.CODFUN", codigo, 0, true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 138, esquerda, "R.NOMEFOR", texto(30), 0,
               true),
        coluna(TipoValor::Texto, "Fundo Agricola", {}, 131, esquerda, "R.NOMEFUN", texto(30), 0,
               true),
        texto(Caracteres::Digitos, "CPF / CNPJ", fundo, 69, esquerda, "R.CPF_CNPJ", 14),
        texto(Caracteres::Letras, "UF", fundo, 21, esquerda, "R.UF", 2),
        coluna(TipoValor::Texto, "Município", fundo, 109, esquerda, "R.MUNICIPIO", texto(25)),
        texto(Caracteres::LetrasEDigitos, "Tipo", {}, 24, esquerda, "R.TIPOFORNE", 1),
        texto(Caracteres::LetrasEDigitos, "AFC", {}, 25, esquerda, "R.AFC", 1),
        texto(Caracteres::LetrasEDigitos, "Sindicato", {}, 37, esquerda, "R.SINDICATO", 1),
        texto(Caracteres::LetrasEDigitos, "Maior ATR do  Mês", {}, 4, esquerda, "R.MAIORATR", 1)};
    d.ordens = {{{}, {"LINHA"}, true}};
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
    d.nome = QStringLiteral("BrowseVXDAT90C");
    d.titulo = QStringLiteral("Dados do Arquivo C ( Médias Diárias, Mês e Safra )");
    d.tamanho = {546, 203};
    d.esquema = &esquemaDe<store::EXPC>();
    d.comNomesDeB = true;
    const QString toneladasGrupo = QStringLiteral("Toneladas");
    const QString cargas = QStringLiteral("Cargas");
    d.colunas = {
        coluna(TipoValor::Inteiro, "LINHA", {}, 23, direita, "R.LINHA", linha),
        coluna(TipoValor::Inteiro, "Código", {}, 37, esquerda, "R.CODFUN", codigo, 0, true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 131, esquerda, "B.NOMEFOR", texto(30)),
        coluna(TipoValor::Texto, "Fundo Agrícola", {}, 112, esquerda, "B.NOMEFUN", texto(30)),
        texto(Caracteres::Digitos, "TP", {}, 16, centro, "R.TIPO", 1),
        coluna(TipoValor::Data, "Data", {}, 39, direita, "R.DATA", dataCurta),
        coluna(TipoValor::Decimal, "Ton Forne", toneladasGrupo, 50, direita, "R.TONFOR",
               decimal(11, 3), 3),
        coluna(TipoValor::Decimal, "Ton  Anali", toneladasGrupo, 48, direita, "R.TONANA",
               decimal(11, 3), 3),
        coluna(TipoValor::Inteiro, "Car For", cargas, 28, direita, "R.CARFOR", formatos::cargas),
        coluna(TipoValor::Inteiro, "Car Ana", cargas, 30, direita, "R.CARANA", formatos::cargas),
        coluna(TipoValor::Real, "Brix", {}, 27, direita, "R.BRIX", formatos::brix),
        coluna(TipoValor::Real, "Pol", {}, 29, direita, "R.POL", formatos::pol),
        coluna(TipoValor::Real, "Pza", {}, 29, direita, "R.PZA", formatos::pureza),
        coluna(TipoValor::Real, "Fibra", {}, 30, direita, "R.FIBRA", formatos::fibra),
        coluna(TipoValor::Real, "PC", {}, 40, direita, "R.PC", formatos::pc),
        coluna(TipoValor::Real, "AR", {}, 40, direita, "R.AR", formatos::ar),
        coluna(TipoValor::Real, "ATR", {}, 32, esquerda, "R.ATR", formatos::atr)};
    d.ordens = {{{}, {"LINHA"}, true}};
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
    d.condicao = [](const ValoresFiltro& v, std::string* sql, std::vector<store::Valor>* p) {
        const int escolha = v[1].toInt();
        if (escolha > 0) {
            p->emplace_back(std::in_place_type<std::string>, 1, static_cast<char>('0' + escolha));
            *sql += "R.TIPO = ?" + std::to_string(p->size());
        }
        // A code filter below 1 lists every code.
        if (v[0].toLongLong() > 0) filtroDeCodigo(v[0], "R.CODFUN", sql, p);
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
    d.nome = QStringLiteral("BrowseVXDAT90D");
    d.titulo = QStringLiteral("Dados do Arquivo D ( Financeiros Só Cana Tipo - For / Acio / Out )");
    d.tamanho = {546, 235};
    d.guardaLugar = true;
    d.esquema = &esquemaDe<store::EXPD>();
    d.comNomesDeB = true;
    d.colunas = {
        coluna(TipoValor::Inteiro, "Código", {}, 47, esquerda, "R.CODFUN", codigo, 0, true),
        coluna(TipoValor::Texto, "Nome do Fornecedor", {}, 133, esquerda, "B.NOMEFOR", texto(30), 0,
               true),
        coluna(TipoValor::Texto, "Fundo Agrícola", {}, 133, esquerda, "B.NOMEFUN", texto(30), 0,
               true),
        coluna(TipoValor::Decimal, "ATR Ref.", {}, 35, direita, "R.VALREFATR", decimal(7, 4), 4)};
    struct Par {
        const char* grupo;
        const char* mes;
        int larguraMes, larguraSafra;
        const char* campoMes;
        const char* campoSafra;
        int escala;
        Apresentacao formato;
    };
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
        if (!p.grupo) {
            d.colunas.push_back(
                texto(Caracteres::LetrasEDigitos, "Tp Pag", {}, 29, direita, "R.TIPOPAGTO", 1));
            continue;
        }
        d.colunas.push_back(coluna(TipoValor::Decimal, QString::fromUtf8(p.mes),
                                   QString::fromUtf8(p.grupo), p.larguraMes, direita, p.campoMes,
                                   p.formato, p.escala));
        d.colunas.push_back(coluna(TipoValor::Decimal, QStringLiteral("Safra"),
                                   QString::fromUtf8(p.grupo), p.larguraSafra, direita,
                                   p.campoSafra, p.formato, p.escala));
    }
    d.colunas.back().alinhamento = esquerda;
    d.ordens = {{{}, {"CODFUN"}, true}};
    return d;
}

DescricaoLista descricaoVXDATERR() {
    DescricaoLista d;
    d.nome = QStringLiteral("BrowseVXDATERR");
    d.titulo = QStringLiteral("Consulta de Dados do Arquivo de Erros");
    d.tamanho = {546, 235};
    d.guardaLugar = true;
    d.esquema = &esquemaDe<store::ERR>();
    d.colunas = {
        coluna(TipoValor::Inteiro, "Numero", {}, 34, centro, "R.NUMERO", inteiro(6), 0, true),
        coluna(TipoValor::Inteiro, "Linha", {}, 0, esquerda, "R.LINHA", inteiro(5), 0, true),
        coluna(TipoValor::Texto, "Descrição do Erro", {}, 332, esquerda, "R.TIPODEERRO",
               texto(100))};
    d.ordens = {{{}, {"NUMERO"}, false}};
    return d;
}

DescricaoLista descricaoVXDAT9CC() {
    DescricaoLista d;
    d.nome = QStringLiteral("BrowseVXDAT9CC");
    d.titulo = QStringLiteral("Total da QZ Calculado");
    d.tamanho = {321, 176};
    d.esquema = &esquemaDe<store::EXPCC>();
    d.dicaLista = QStringLiteral("Browsing Records");
    d.colunas = {
        coluna(TipoValor::Inteiro, "Fundo", {}, 39, direita, "R.CODFUN", codigo),
        texto(Caracteres::Digitos, "TR", {}, 21, esquerda, "R.TIPO", 1),
        coluna(TipoValor::Data, "Data", {}, 40, direita, "R.DATA", dataCurta),
        coluna(TipoValor::Decimal, "Ton Fornecidas", {}, 59, direita, "R.TONFOR",
               formatos::toneladas, 3),
        coluna(TipoValor::Decimal, "Ton Analisadas", {}, 56, direita, "R.TONANA",
               formatos::toneladas, 3),
        coluna(TipoValor::Inteiro, "Car Forne", {}, 36, direita, "R.CARFOR", formatos::cargas),
        coluna(TipoValor::Inteiro, "Car Ana", {}, 43, esquerda, "R.CARANA", formatos::cargas)};
    d.ordens = {{{}, {"CODFUN", "TIPO", "DATA"}, true}};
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

QString textoDaCelula(const ColunaLista& coluna, const store::Valor& valor) {
    if (std::holds_alternative<std::monostate>(valor)) return {};
    switch (coluna.tipo) {
        case TipoValor::Texto:
            if (auto t = std::get_if<std::string>(&valor))
                return QString::fromStdString(reports::formataTexto(coluna.formato, *t));
            return {};
        case TipoValor::Data:
            if (auto n = std::get_if<std::int64_t>(&valor))
                return QString::fromStdString(reports::formataData(
                    coluna.formato, store::Data{static_cast<store::Long>(*n)}));
            return {};
        case TipoValor::Real: {
            double x = 0;
            if (auto d = std::get_if<double>(&valor))
                x = *d;
            else if (auto n = std::get_if<std::int64_t>(&valor))
                x = static_cast<double>(*n);
            return QString::fromStdString(
                reports::formataNumero(coluna.formato, reports::deReal(x, coluna.formato.casas)));
        }
        case TipoValor::Inteiro:
        case TipoValor::Decimal:
            if (auto n = std::get_if<std::int64_t>(&valor))
                return QString::fromStdString(
                    reports::formataNumero(coluna.formato, {*n, coluna.escala}));
            return {};
    }
    return {};
}

QString modeloDoFormato(const Apresentacao& formato) {
    std::string modelo;
    switch (formato.formato) {
        case Formato::Texto:
            break;
        case Formato::MascaraCnpj:
            modelo = reports::formataTexto(formato, std::string(14, '9'));
            break;
        case Formato::DataCurta:
        case Formato::DataLonga:
        case Formato::DataLongaZeros:
            modelo = reports::formataData(formato, store::dataDe(28, 12, 2000));
            break;
        case Formato::Linha:
            modelo = reports::formataNumero(formato, {maisLinhas, 0});
            break;
        default:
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
    qreal soma = 0;
    for (const QChar c : letras)
        soma += metricas.horizontalAdvance(c);
    return n * soma / static_cast<qreal>(letras.size());
}

}  // namespace gui
