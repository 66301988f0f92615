/*
 * Keeps the approved fortnights of a mill's harvest in SQLite tables and turns them into weighted
 * averages and figures. One ordered list of column names drives the INSERT, the binding and the
 * reading of a fund, so these must change together. Writing goes through one routine that replaces
 * a stored fortnight only with a later approval; it takes the funds from the object given or from
 * a temporary table filled earlier on the same connection. Reading finds the harvest's fortnights
 * first, then hands each fund row to its fortnight by calendar position. The harvest's first month
 * is read from the INI file at each reading and not stored with the rows, so changing it regroups
 * what is already there.
 */
#include "run/Safra.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <system_error>

#include "checks/Renderizacao.h"
#include "reports/Formatos.h"
#include "run/ArquivoIni.h"
#include "run/EstruturaDoHistorico.h"
#include "run/TravaDoHistorico.h"

namespace run {

namespace {

using store::Comando;
namespace sqlite = store::sqlite;

// --- the harvest's calendar

int posicaoDoMes(int mes, int primeiroMes) {
    // Adding 12 keeps the dividend from going negative when the month falls in the next calendar
    // year: with first month 4, April gives 0 and March gives (3 - 4 + 12) % 12 = 11.
    return (mes - primeiroMes + 12) % 12;
}

// --- the figures

struct DescricaoFigura {
    Figura figura;
    // The key figuraDoNome compares exactly, case included; `titulo` is the text for people.
    const char* nome;
    const char* titulo;
    reports::Apresentacao formato;
};
constexpr reports::Apresentacao percentual{reports::Formato::Decimal, 6, 2};
// The rows must stand in the order of the enumerators' values, because descricao indexes this
// table by the value of the Figura.
constexpr DescricaoFigura figuras[] = {
    {Figura::Atr, "atr", "ATR", reports::formatos::atr},
    {Figura::Brix, "brix", "Brix", reports::formatos::brix},
    {Figura::Pol, "pol", "Pol", reports::formatos::pol},
    {Figura::Pureza, "pureza", "Pureza", reports::formatos::pureza},
    {Figura::Fibra, "fibra", "Fibra", reports::formatos::fibra},
    {Figura::Pc, "pc", "PC", reports::formatos::pc},
    {Figura::Ar, "ar", "AR", reports::formatos::ar},
    {Figura::TonFor, "tonfor", "Toneladas Fornecidas", reports::formatos::toneladas},
    {Figura::TonAna, "tonana", "Toneladas Analisadas", reports::formatos::toneladas},
    {Figura::Cargas, "cargas", "Cargas", reports::formatos::cargas},
    {Figura::Analisadas, "analisadas", "Parcela Analisada (%)", percentual},
};

// A direct index without a range check: `f` must have a row in `figuras`.
const DescricaoFigura& descricao(Figura f) {
    return figuras[static_cast<std::size_t>(f)];
}

// --- the history's tables

// The columns of a fund's groups of figures, in the order they are bound and read.
constexpr const char* colunasMedias[] = {"ton_fornecida",
                                         "ton_analisada",
                                         "cargas_fornecidas",
                                         "cargas_analisadas",
                                         "brix",
                                         "pol",
                                         "pureza",
                                         "fibra",
                                         "pc",
                                         "ar",
                                         "atr"};
// One prefix per group, in the order of grupo(): the declared fortnight, the declared harvest and
// the recalculated figures. "q_" with "brix" gives the column q_brix.
constexpr const char* prefixosMedias[] = {"q_", "s_", "r_"};
constexpr const char* colunasFinanceiro[] = {
    "ton_atr_mes", "ton_atr_safra", "valor_pago_mes", "valor_pago_safra", "pis_mes",
    "pis_safra",   "cofins_mes",    "cofins_safra",   "icms_mes",         "icms_safra"};
// Counted into the parameters of insercaoDeFundo and used by Safra::le to find where the first
// group starts, so it must follow the head of listaDeColunas.
constexpr int colunasDoFundo = 6;  // codigo, fornecedor, cpf_cnpj and the three lines

// The fields of `f` in the order of colunasFinanceiro.
template <class F>
auto camposDe(F& f) {
    // Returns pointers, so the same list serves both binding and reading; a const Financeiro
    // yields pointers to const.
    return std::array{&f.tonAtrMes, &f.tonAtrSafra, &f.valorPagoMes, &f.valorPagoSafra,
                      &f.pisMes,    &f.pisSafra,    &f.cofinsMes,    &f.cofinsSafra,
                      &f.icmsMes,   &f.icmsSafra};
}
// Catches a field or column added on one side only; it compares the counts, not the order.
static_assert(std::size(colunasFinanceiro) ==
              std::tuple_size_v<decltype(camposDe(std::declval<Financeiro&>()))>);

// Gives 6 + 3 x 11 + 10 = 49 names. The order is a contract with vinculaFundo, which binds by
// position, and with Safra::le, which reads by position.
std::string listaDeColunas() {
    std::string s = "codigo, fornecedor, cpf_cnpj, linha_quinzena, linha_safra, linha_financeiro";
    for (const char* prefixo : prefixosMedias)
        for (const char* c : colunasMedias)
            s.append(", ").append(prefixo).append(c);
    for (const char* c : colunasFinanceiro)
        s.append(", ").append(c);
    return s;
}

// Maps a position in prefixosMedias to the fund's member, by reference, so that leMedias can fill
// it in place.
std::optional<Medias>& grupo(FundoDaQuinzena& f, std::size_t i) {
    std::optional<Medias>* const grupos[] = {&f.quinzenaDeclarada, &f.safraDeclarada,
                                             &f.recalculada};
    return *grupos[i];
}

// `i` is the last parameter bound, and it moves on by 11 whether or not the group exists;
// otherwise the groups after an absent one would land in the wrong columns.
void vinculaMedias(Comando& c, int& i, const std::optional<Medias>& m) {
    if (!m) {
        for (std::size_t k = 0; k < std::size(colunasMedias); ++k)
            c.vinculaNulo(++i);
        return;
    }
    // The integers go first and the reals after them, as in colunasMedias; leMedias repeats both
    // lists in the same order.
    for (std::int64_t v :
         {m->tonFornecida, m->tonAnalisada, m->cargasFornecidas, m->cargasAnalisadas})
        c.vincula(++i, v);
    for (double v : {m->brix, m->pol, m->pureza, m->fibra, m->pc, m->ar, m->atr})
        c.vincula(++i, v);
}

// Reads a group of figures into `m`, left empty when its first column is NULL.
void leMedias(const Comando& c, int& i, std::optional<Medias>& m) {
    // Here `i` is the next column to read, counted from 0, unlike the binding side where it is the
    // last parameter used. It is moved past the group before the NULL test, so an absent group
    // still leaves it at the start of the next.
    const int primeira = i;
    i += static_cast<int>(std::size(colunasMedias));
    if (c.nulo(primeira)) return;
    Medias& r = m.emplace();
    int k = primeira;
    for (std::int64_t* v :
         {&r.tonFornecida, &r.tonAnalisada, &r.cargasFornecidas, &r.cargasAnalisadas})
        *v = c.inteiro64(k++);
    for (double* v : {&r.brix, &r.pol, &r.pureza, &r.fibra, &r.pc, &r.ar, &r.atr})
        *v = c.real(k++);
}

constexpr const char* tabelaDosGuardados = "temp.fundo_guardado";

// The statement that adds a fund to `tabela`: its columns from listaDeColunas, after the
// fortnight's key (codigo_usina, ano, mes, qz) when `comChave`.
std::string insercaoDeFundo(const std::string& tabela, bool comChave) {
    // 49 parameters for the fund alone, 53 with the four of the key.
    const int total = (comChave ? 4 : 0) + colunasDoFundo +
                      static_cast<int>(std::size(prefixosMedias) * std::size(colunasMedias) +
                                       std::size(colunasFinanceiro));
    std::string sql = "INSERT INTO " + tabela + " (" +
                      (comChave ? "codigo_usina, ano, mes, qz, " : "") + listaDeColunas() +
                      ") VALUES (?";
    // Starts at 1 because the first question mark is already in the text above.
    for (int i = 1; i < total; ++i)
        sql += ", ?";
    return sql + ")";
}

// Binds the columns of `f`, in the order of listaDeColunas, to the parameters after `i`.
void vinculaFundo(Comando& c, int i, const FundoDaQuinzena& f) {
    // The first parameter bound is `i` + 1: callers pass 0 when the statement has no key and 4
    // when the key takes parameters 1 to 4.
    c.vincula(++i, f.codigo);
    c.vinculaTexto(++i, f.fornecedor);
    c.vinculaTexto(++i, f.cpfCnpj);
    for (std::int64_t v : {f.linhaQuinzena, f.linhaSafra, f.linhaFinanceiro})
        c.vincula(++i, v);
    vinculaMedias(c, i, f.quinzenaDeclarada);
    vinculaMedias(c, i, f.safraDeclarada);
    vinculaMedias(c, i, f.recalculada);
    // A fund without financial figures stores NULL in all ten columns, and the reading takes a
    // NULL in the first of them as the sign of absence.
    if (f.financeiro) {
        for (const std::int64_t* v : camposDe(*f.financeiro))
            c.vincula(++i, *v);
    } else {
        for (std::size_t k = 0; k < std::size(colunasFinanceiro); ++k)
            c.vinculaNulo(++i);
    }
}

// Assumes no row of this key is left: gravaQuinzenaNaConexao deletes the old ones first. With
// `guardados` the funds come from the temporary table and q.fundos is not looked at.
int insereQuinzena(store::Conexao& db, const QuinzenaDaSafra& q, const FundosGuardados* guardados) {
    const Periodo& p = q.periodo;
    int rc = Comando(db,
                     "INSERT INTO quinzena_safra (codigo_usina, ano, mes, qz, aprovada_em, origem, "
                     "com_financeiro) VALUES (?, ?, ?, ?, ?, ?, ?)")
                 .vinculaTodos(std::string_view(q.codigoUsina), p.ANO, p.MES, p.QZ, q.aprovadaEm,
                               std::string_view(q.origem), q.comFinanceiro ? 1 : 0)
                 .executa();
    if (rc != sqlite::Ok) return rc;
    if (guardados) {
        // In the order they were put aside, which is the key's: each goes after the last.
        return Comando(db, "INSERT INTO fundo_safra (codigo_usina, ano, mes, qz, " +
                               listaDeColunas() + ") SELECT ?, ?, ?, ?, " + listaDeColunas() +
                               " FROM " + tabelaDosGuardados + " ORDER BY rowid")
            .vinculaTodos(std::string_view(q.codigoUsina), p.ANO, p.MES, p.QZ)
            .executa();
    }
    // Prepared once and run again for each fund; the first failure ends the loop, and undoing the
    // rows already inserted is left to the caller's transaction.
    Comando c(db, insercaoDeFundo("fundo_safra", true));
    for (const FundoDaQuinzena& f : q.fundos) {
        c.vinculaTodos(std::string_view(q.codigoUsina), p.ANO, p.MES, p.QZ);
        vinculaFundo(c, 4, f);
        if ((rc = c.executa()) != sqlite::Ok) return rc;
        c.reiniciaSemValores();
    }
    return sqlite::Ok;
}

}  // namespace

// An absent value and one outside 1 to 12 both fall back to the default, so the calendar
// arithmetic can count on a valid month.
int primeiroMesDaSafra(const std::filesystem::path& pastaTrabalho) {
    const auto mes = inteiroDoIni(pastaTrabalho / "Zentra.INI", secaoSafra, chavePrimeiroMes);
    return mes && *mes >= 1 && *mes <= 12 ? *mes : primeiroMesPadrao;
}

int definePrimeiroMesDaSafra(const std::filesystem::path& pastaTrabalho, int mes,
                             store::Status* status) {
    // Refused before the INI file is touched.
    if (mes < 1 || mes > 12)
        return store::registraStatus(status, store::erro::ArquivoInvalido,
                                     "Primeiro mês da safra inválido: " + std::to_string(mes));
    ArquivoIni ini(pastaTrabalho / "Zentra.INI");
    int rc = ini.carrega();
    if (rc == 0) {
        ini.define(secaoSafra, chavePrimeiroMes, std::to_string(mes));
        rc = ini.grava();
    }
    return store::registraStatus(status, rc, rc == 0 ? std::string() : ini.status().texto);
}

// A harvest bears the year in which it begins: with first month 4, April 2024 belongs to 2024 and
// March 2024 to 2023. With first month 1 it is the calendar year.
int safraDoPeriodo(const Periodo& p, int primeiroMes) {
    return p.MES >= primeiroMes ? p.ANO : p.ANO - 1;
}

// Ranges from 0 to 23, two positions per month: with first month 4, the first fortnight of April
// is 0 and the second of March is 11 x 2 + 1 = 23. The year plays no part, so the same position
// recurs in every harvest.
int posicaoNaSafra(const Periodo& p, int primeiroMes) {
    return posicaoDoMes(p.MES, primeiroMes) * 2 + (p.QZ == 2 ? 1 : 0);
}

// The inverse of safraDoPeriodo and posicaoNaSafra together, for positions 0 to 23. Harvest 2023,
// position 23 and first month 4 give month 4 + 11 = 15, which becomes March 2024, second
// fortnight.
Periodo periodoDaPosicao(int safra, int posicao, int primeiroMes) {
    const int mes = primeiroMes + posicao / 2;  // 1 to 23
    return {mes > 12 ? safra + 1 : safra, (mes - 1) % 12 + 1, posicao % 2 + 1};
}

const char* nomeDaFigura(Figura f) {
    return descricao(f).nome;
}

const char* tituloDaFigura(Figura f) {
    return descricao(f).titulo;
}

std::optional<Figura> figuraDoNome(std::string_view nome) {
    for (const DescricaoFigura& d : figuras)
        if (nome == d.nome) return d.figura;
    return std::nullopt;
}

reports::Apresentacao formatoDaFigura(Figura f) {
    return descricao(f).formato;
}

int casasDaFigura(Figura f) {
    return reports::casasDe(descricao(f).formato);
}

std::string textoDaFigura(Figura f, double valor) {
    const reports::Numero n = reports::deReal(valor, casasDaFigura(f));
    return checks::decimalPonto(n.unidades, n.escala, 0);
}

// Tonnages are held in thousandths, hence the division: 1234500 becomes 1234.5.
std::optional<double> valorDaFigura(const Medias& m, Figura f) {
    switch (f) {
        case Figura::Atr:
            return m.atr;
        case Figura::Brix:
            return m.brix;
        case Figura::Pol:
            return m.pol;
        case Figura::Pureza:
            return m.pureza;
        case Figura::Fibra:
            return m.fibra;
        case Figura::Pc:
            return m.pc;
        case Figura::Ar:
            return m.ar;
        case Figura::TonFor:
            return static_cast<double>(m.tonFornecida) / 1000;
        case Figura::TonAna:
            return static_cast<double>(m.tonAnalisada) / 1000;
        case Figura::Cargas:
            return static_cast<double>(m.cargasFornecidas);
        case Figura::Analisadas:
            break;
    }
    // The share analysed has no value without deliveries, which also avoids dividing by zero. Both
    // tonnages share a unit, so it cancels out: 750 analysed of 1000 gives 75.
    if (m.tonFornecida == 0) return std::nullopt;
    return 100.0 * static_cast<double>(m.tonAnalisada) / static_cast<double>(m.tonFornecida);
}

// Tells the figures averaged by weight from the totals and the share, which keep their own meaning
// when nothing was analysed.
bool figuraDeQualidade(Figura f) {
    return f != Figura::TonFor && f != Figura::TonAna && f != Figura::Cargas &&
           f != Figura::Analisadas;
}

// Until media() divides them, the quality fields of soma_ hold sums of value times analysed
// tonnage, not averages. An ATR of 130 with weight 2000 and one of 150 with weight 6000 add up to
// 1160000, and divided by 8000 give 145.
void SomaPonderada::soma(const Medias& m) {
    soma_.tonFornecida += m.tonFornecida;
    soma_.tonAnalisada += m.tonAnalisada;
    soma_.cargasFornecidas += m.cargasFornecidas;
    soma_.cargasAnalisadas += m.cargasAnalisadas;
    const double peso = static_cast<double>(m.tonAnalisada);
    soma_.brix += m.brix * peso;
    soma_.pol += m.pol * peso;
    soma_.pureza += m.pureza * peso;
    soma_.fibra += m.fibra * peso;
    soma_.pc += m.pc * peso;
    soma_.ar += m.ar * peso;
    soma_.atr += m.atr * peso;
}

// Divides a copy, so further parts may be added afterwards. With no weight at all the quality
// figures become 0, and it is valorDaUsina that tells this 0 from a measured one.
Medias SomaPonderada::media() const {
    Medias r = soma_;
    const double peso = static_cast<double>(r.tonAnalisada);
    for (double* v : {&r.brix, &r.pol, &r.pureza, &r.fibra, &r.pc, &r.ar, &r.atr})
        *v = peso > 0 ? *v / peso : 0;
    return r;
}

Medias mediaPonderada(const std::vector<Medias>& partes) {
    SomaPonderada soma;
    for (const Medias& m : partes)
        soma.soma(m);
    return soma.media();
}

Medias mediaDaUsina(const QuinzenaDaSafra& q) {
    SomaPonderada soma;
    // Uses the recalculated figures alone; a fund without them adds neither tonnage nor weight.
    for (const FundoDaQuinzena& fundo : q.fundos)
        if (fundo.recalculada) soma.soma(*fundo.recalculada);
    return soma.media();
}

std::optional<double> valorDaUsina(const Medias& usina, Figura f) {
    // With nothing analysed the average's 0 is only a filler, so no value is given instead of a
    // false zero.
    if (figuraDeQualidade(f) && usina.tonAnalisada == 0) return std::nullopt;
    return valorDaFigura(usina, f);
}

std::optional<double> valorDaUsina(const QuinzenaDaSafra& q, Figura f) {
    return valorDaUsina(mediaDaUsina(q), f);
}

// --- Safra

Safra::Safra(std::filesystem::path pastaTrabalho) : pasta_(std::move(pastaTrabalho)) {}

Safra::~Safra() = default;

int Safra::abre() {
    return abreParaLer(db_, pasta_, &status_);
}

int Safra::safras(std::vector<int>* saida) {
    saida->clear();
    // Without an open history the answer is an empty list and result 0, not a failure.
    if (!db_.aberta()) return store::registraStatus(&status_, 0);
    const int primeiroMes = primeiroMesDaSafra(pasta_);
    Comando c(db_, "SELECT DISTINCT ano, mes FROM quinzena_safra");
    int rc;
    // The fortnight is passed as 1 because safraDoPeriodo looks only at the year and the month.
    while ((rc = c.passo()) == sqlite::Linha)
        saida->push_back(safraDoPeriodo(
            {static_cast<int>(c.inteiro64(0)), static_cast<int>(c.inteiro64(1)), 1}, primeiroMes));
    if (rc != sqlite::Fim) return registraFalha(&status_, db_, rc, "lendo as safras", pasta_);
    // Newest harvest first. Many months lead to the same harvest, and std::unique drops only
    // neighbouring duplicates, so the sort must come before it.
    std::sort(saida->begin(), saida->end(), std::greater<>());
    saida->erase(std::unique(saida->begin(), saida->end()), saida->end());
    return store::registraStatus(&status_, 0);
}

// Works in two steps: the fortnights' headers, which settle the mill, then the funds of that mill.
// On a failure `saida` may hold part of the harvest, so the result must be checked before using
// it.
int Safra::le(int safra, SafraLida* saida) {
    *saida = {};
    saida->safra = safra;
    saida->primeiroMes = primeiroMesDaSafra(pasta_);
    if (!db_.aberta()) return store::registraStatus(&status_, 0);
    const int primeiroMes = saida->primeiroMes;
    int rc;
    {
        // The harvest's fortnights of the mill approved last in it: a working directory that
        // served another mill before keeps that mill's fortnights apart.
        Comando c(db_,
                  "SELECT codigo_usina, ano, mes, qz, aprovada_em, origem, com_financeiro "
                  "FROM quinzena_safra ORDER BY aprovada_em DESC");
        std::string usina;
        while ((rc = c.passo()) == sqlite::Linha) {
            QuinzenaDaSafra q;
            q.codigoUsina = std::string(c.texto(0));
            q.periodo = {static_cast<int>(c.inteiro64(1)), static_cast<int>(c.inteiro64(2)),
                         static_cast<int>(c.inteiro64(3))};
            // The harvest is tested before the mill is chosen; otherwise a later approval in
            // another harvest could decide whose fortnights are shown here.
            if (safraDoPeriodo(q.periodo, primeiroMes) != safra) continue;
            if (usina.empty()) usina = q.codigoUsina;
            if (q.codigoUsina != usina) continue;
            q.aprovadaEm = c.inteiro64(4);
            q.origem = std::string(c.texto(5));
            q.comFinanceiro = c.inteiro64(6) != 0;
            saida->quinzenas.push_back(std::move(q));
        }
        if (rc != sqlite::Fim)
            return registraFalha(&status_, db_, rc, "lendo as quinzenas da safra", pasta_);
    }
    // The rows came in order of approval; callers get them in order of the harvest's calendar.
    std::sort(saida->quinzenas.begin(), saida->quinzenas.end(),
              [primeiroMes](const QuinzenaDaSafra& a, const QuinzenaDaSafra& b) {
                  return posicaoNaSafra(a.periodo, primeiroMes) <
                         posicaoNaSafra(b.periodo, primeiroMes);
              });
    if (saida->quinzenas.empty()) return store::registraStatus(&status_, 0);
    // One pass over the mill's rows of the harvest's two years, in the key's order: a statement
    // per fortnight would search the key again for each.
    std::vector<QuinzenaDaSafra*> daPosicao(24, nullptr);
    // The pointers go into saida->quinzenas, which must not grow or be reordered from here on.
    for (QuinzenaDaSafra& q : saida->quinzenas)
        daPosicao[static_cast<std::size_t>(posicaoNaSafra(q.periodo, primeiroMes))] = &q;
    const std::string& usina = saida->quinzenas.front().codigoUsina;
    Comando c(db_, "SELECT ano, mes, qz, " + listaDeColunas() +
                       " FROM fundo_safra WHERE codigo_usina = ? AND ano BETWEEN ? AND ? "
                       "ORDER BY ano, mes, qz, codigo");
    // Two whole years also bring rows of the neighbouring harvests: for 2023 with first month 4,
    // January to March 2023 belong to 2022 and April to December 2024 to 2024. The loop skips
    // them.
    c.vinculaTodos(std::string_view(usina), safra, safra + 1);
    constexpr int chave = 3;  // ano, mes, qz
    QuinzenaDaSafra* q = nullptr;
    Periodo atual{};
    while ((rc = c.passo()) == sqlite::Linha) {
        const Periodo p{static_cast<int>(c.inteiro64(0)), static_cast<int>(c.inteiro64(1)),
                        static_cast<int>(c.inteiro64(2))};
        // The rows come grouped by period, so the fortnight is looked up when the period changes
        // and kept for the funds that follow.
        if (q == nullptr || p.ANO != atual.ANO || p.MES != atual.MES || p.QZ != atual.QZ) {
            atual = p;
            // The harvest must be checked before the position: January 2023 and January 2024 share
            // one, and the first would otherwise be added to the second. A position without a
            // fortnight read above also gives null.
            q = safraDoPeriodo(p, primeiroMes) == safra
                    ? daPosicao[static_cast<std::size_t>(posicaoNaSafra(p, primeiroMes))]
                    : nullptr;
            // The first fortnight's number of funds serves as an estimate for the others, to spare
            // reallocations; a wrong estimate does no harm to the result.
            if (q && q->fundos.empty() && !saida->quinzenas.front().fundos.empty())
                q->fundos.reserve(saida->quinzenas.front().fundos.size());
        }
        if (q == nullptr) continue;
        FundoDaQuinzena& f = q->fundos.emplace_back();
        f.codigo = static_cast<std::int32_t>(c.inteiro64(chave));
        f.fornecedor = c.texto(chave + 1);
        f.cpfCnpj = c.texto(chave + 2);
        f.linhaQuinzena = c.inteiro64(chave + 3);
        f.linhaSafra = c.inteiro64(chave + 4);
        f.linhaFinanceiro = c.inteiro64(chave + 5);
        // Column 9 opens the first group; three groups of 11 leave `i` at 42, the first financial
        // column.
        int i = chave + colunasDoFundo;
        for (std::size_t g = 0; g < std::size(prefixosMedias); ++g)
            leMedias(c, i, grupo(f, g));
        if (!c.nulo(i)) {
            Financeiro& fin = f.financeiro.emplace();
            for (std::int64_t* v : camposDe(fin))
                *v = c.inteiro64(i++);
        }
    }
    if (rc != sqlite::Fim)
        return registraFalha(&status_, db_, rc, "lendo os fundos da safra", pasta_);
    return store::registraStatus(&status_, 0);
}

// --- storing

const char* textoDaGravacao(Gravacao g) {
    switch (g) {
        case Gravacao::Nova:
            return "importado";
        case Gravacao::Substituida:
            return "substituído";
        case Gravacao::Mantida:
            break;
    }
    return "mantido (já há uma igual ou mais nova)";
}

// Starts an empty set, dropping what an earlier call put aside. A temporary table is visible only
// to the connection that made it, so gravaQuinzenaNaConexao must be given the same `db_`.
int FundosGuardados::inicia() {
    // The old statement was prepared for the table about to be dropped, so it is ended first.
    insere_.finaliza();
    int rc = db_.executa(std::string("DROP TABLE IF EXISTS ") + tabelaDosGuardados);
    // The columns of the season's table, as its own.
    if (rc == sqlite::Ok)
        rc = db_.executa(std::string("CREATE TABLE ") + tabelaDosGuardados + " AS SELECT " +
                         listaDeColunas() + " FROM main.fundo_safra WHERE 0");
    if (rc == sqlite::Ok)
        rc = insere_.prepara(db_, insercaoDeFundo(tabelaDosGuardados, false), true);
    return rc;
}

// The order of the calls matters: insereQuinzena copies the funds by rowid, that is, in the order
// they were added here.
int FundosGuardados::guarda(const FundoDaQuinzena& f) {
    vinculaFundo(insere_, 0, f);
    const int rc = insere_.executa();
    insere_.reiniciaSemValores();
    return rc;
}

// Opens no transaction of its own. The caller must hold one, because a failure between the
// deletions and the insertions would otherwise leave the stored fortnight lost or incomplete.
int gravaQuinzenaNaConexao(store::Conexao& db, const QuinzenaDaSafra& q,
                           const FundosGuardados* guardados, Gravacao* gravacao) {
    *gravacao = Gravacao::Mantida;
    const Periodo& p = q.periodo;
    const auto chave = [&](Comando& c) -> Comando& {
        return c.vinculaTodos(std::string_view(q.codigoUsina), p.ANO, p.MES, p.QZ);
    };
    bool havia = false;
    bool substitui = true;
    int rc;
    {
        Comando c(db,
                  "SELECT aprovada_em FROM quinzena_safra WHERE codigo_usina = ? AND ano = ? AND "
                  "mes = ? AND qz = ?");
        rc = chave(c).passo();
        havia = rc == sqlite::Linha;
        // Only a strictly older approval gives way: over one stored at 1000, a fortnight approved
        // at 1000 is kept out and one approved at 1001 replaces it. Importing the same fortnight
        // twice therefore changes nothing.
        if (havia) substitui = c.inteiro64(0) < q.aprovadaEm;
        // A row and no row are both normal answers here; anything else is a failure and stops
        // before the deletions.
        if (rc == sqlite::Linha || rc == sqlite::Fim) rc = sqlite::Ok;
    }
    if (rc != sqlite::Ok || !substitui) return rc;
    // The old fortnight goes whole, funds first, so a fund that the new approval no longer has
    // does not linger.
    for (const char* tabela : {"fundo_safra", "quinzena_safra"}) {
        Comando c(db, std::string("DELETE FROM ") + tabela +
                          " WHERE codigo_usina = ? AND ano = ? AND mes = ? AND qz = ?");
        if (rc == sqlite::Ok) rc = chave(c).executa();
    }
    if (rc == sqlite::Ok) rc = insereQuinzena(db, q, guardados);
    // Set only once the rows are in, though still before the commit, which is the caller's.
    if (rc == sqlite::Ok) *gravacao = havia ? Gravacao::Substituida : Gravacao::Nova;
    return rc;
}

int gravaQuinzena(const std::filesystem::path& pastaTrabalho, const QuinzenaDaSafra& q,
                  Gravacao* gravacao, store::Status* status) {
    *gravacao = Gravacao::Mantida;
    // The lock is taken before the connection opens and is released after it closes, on each way
    // out.
    int trava = abreTravaParaRegistro(pastaTrabalho);
    store::Conexao db;
    int rc = trava < 0 ? sqlite::NaoAbre : sqlite::Ok;
    store::Status proprio;
    if (rc == sqlite::Ok) rc = abreParaGravar(db, trava, pastaTrabalho, false, &proprio);
    // The opening may report no SQLite error and still leave the connection closed; the reason is
    // then in `proprio`, and its code is what the caller gets.
    if (rc == sqlite::Ok && !db.aberta()) {
        fechaTrava(trava);
        if (status) *status = proprio;
        return proprio.codigo;
    }
    if (rc == sqlite::Ok) {
        TransacaoDoHistorico t(db);
        rc = t.rc();
        if (rc == sqlite::Ok) rc = gravaQuinzenaNaConexao(db, q, nullptr, gravacao);
        if (rc == sqlite::Ok) rc = t.confirma();
        // Covers a failed commit too, where `gravacao` would already say new or replaced although
        // nothing was kept.
        if (rc != sqlite::Ok) *gravacao = Gravacao::Mantida;
    }
    if (rc != sqlite::Ok) {
        // Recorded before the connection closes, since registraFalha is handed `db` to describe
        // the failure.
        const int codigo =
            registraFalha(status, db, rc, "gravando a quinzena da safra", pastaTrabalho);
        db.fecha();
        fechaTrava(trava);
        return codigo;
    }
    db.fecha();
    fechaTrava(trava);
    return store::registraStatus(status, 0);
}

}  // namespace run
