#include "cli/GeradorExemplo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "checks/Renderizacao.h"
#include "cli/ArquivosExemplo.h"
#include "consecana/ImagemC.h"
#include "contexto/Interacao.h"
#include "import/ImportaArquivos.h"
#include "import/Layouts.h"
#include "store/ArquivoDados.h"
#include "store/Codificacao.h"
#include "store/Registros.h"
#include "store/Tipos.h"

namespace cli::exemplo {

namespace {

using import::CampoLayout;
using import::TXA;
using import::TXB;
using import::TXC;
using import::TXD;

// splitmix64: its sequence depends on the seed alone, where the standard distributions differ
// from one library to the next.
class Aleatorio {
  public:
    explicit Aleatorio(std::uint64_t semente) : estado_(semente) {}

    std::uint64_t proximo() {
        std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // From `minimo` to `maximo`, both included.
    std::int64_t entre(std::int64_t minimo, std::int64_t maximo) {
        return minimo + static_cast<std::int64_t>(proximo() %
                                                  static_cast<std::uint64_t>(maximo - minimo + 1));
    }
    bool chance(int porMil) { return entre(0, 999) < porMil; }
    template <class T, std::size_t N>
    const T& um(const std::array<T, N>& opcoes) {
        return opcoes[proximo() % N];
    }

  private:
    std::uint64_t estado_;
};

// One line of layout L, filled field by field; a field left alone stays blank.
template <class L>
class LinhaSaida {
  public:
    LinhaSaida() { bytes_.fill(' '); }

    // Left-aligned and cut to the field; `latin1` holds the bytes of the file.
    void texto(const CampoLayout& c, std::string_view latin1) {
        std::fill_n(inicio(c), c.largura, ' ');
        std::copy_n(latin1.begin(), std::min(latin1.size(), c.largura), inicio(c));
    }
    void caractere(const CampoLayout& c, char valor) { texto(c, std::string_view(&valor, 1)); }
    // Right-aligned with leading zeros: "21.53" in 5, "00001234" in 8.
    void numero(const CampoLayout& c, std::string_view escrito) {
        if (escrito.size() > c.largura) {
            throw Falha("O valor " + std::string(escrito) + " não cabe no campo " +
                        std::string(c.nome) + "; reduza as cargas por fundo");
        }
        const std::size_t zeros = c.largura - escrito.size();
        std::fill_n(inicio(c), zeros, '0');
        std::copy(escrito.begin(), escrito.end(), inicio(c) + zeros);
    }
    void inteiro(const CampoLayout& c, std::int64_t valor) { numero(c, std::to_string(valor)); }
    template <int D, int P>
    void decimal(const CampoLayout& c, store::Decimal<D, P> valor) {
        numero(c, valor.texto());
    }
    void data(const CampoLayout& c, store::Data d) {
        const store::DiaMesAno dma = store::diaMesAno(d);
        inteiro({c.coluna, 2, c.nome}, dma.dia);
        inteiro({c.coluna + 2, 2, c.nome}, dma.mes);
        inteiro({c.coluna + 4, 4, c.nome}, dma.ano);
    }

    std::string_view vista() const { return {bytes_.data(), bytes_.size()}; }

  private:
    typename std::array<char, L::tamanho>::iterator inicio(const CampoLayout& c) {
        return bytes_.begin() + static_cast<std::ptrdiff_t>(c.coluna - 1);
    }
    std::array<char, L::tamanho> bytes_;
};

// The decimal of P places nearest to a value the formulas rounded to P places.
template <int P>
store::Decimal<18, P> decimalDe(double valor) {
    return store::Decimal<18, P>::deUnidades(
        std::llround(valor * static_cast<double>(store::Decimal<18, P>::escala)));
}

// Names, places and flags of the suppliers (UTF-8 here, Latin-1 in the files).
constexpr std::array<std::string_view, 32> prenomes{
    "JOSÉ",    "JOÃO",   "ANTÔNIO", "FRANCISCO", "CARLOS",    "PAULO",     "PEDRO",  "LUIZ",
    "MARCOS",  "LUCAS",  "GERALDO", "SEBASTIÃO", "BENEDITO",  "ROBERTO",   "EDSON",  "VALDIR",
    "MARIA",   "ANA",    "ANTÔNIA", "FRANCISCA", "APARECIDA", "CONCEIÇÃO", "MÁRCIA", "JULIANA",
    "ADRIANA", "HELENA", "LÚCIA",   "ROSÂNGELA", "TEREZINHA", "SÔNIA",     "REGINA", "CLÁUDIA"};
constexpr std::array<std::string_view, 32> sobrenomes{
    "DA SILVA",  "DOS SANTOS", "OLIVEIRA", "SOUZA",     "RODRIGUES", "FERREIRA", "ALVES",
    "PEREIRA",   "LIMA",       "GOMES",    "RIBEIRO",   "CARVALHO",  "ALMEIDA",  "LOPES",
    "SOARES",    "FERNANDES",  "VIEIRA",   "BARBOSA",   "ROCHA",     "DIAS",     "NASCIMENTO",
    "ANDRADE",   "MOREIRA",    "NUNES",    "MARQUES",   "MACHADO",   "MENDES",   "FREITAS",
    "GONÇALVES", "CARDOSO",    "TEIXEIRA", "BORTOLETTO"};
constexpr std::array<std::string_view, 20> propriedades{
    "FAZENDA SANTA RITA",    "SÍTIO BOA VISTA",     "FAZENDA SÃO JOÃO",     "SÍTIO SANTO ANTÔNIO",
    "FAZENDA ÁGUA LIMPA",    "FAZENDA BELA VISTA",  "SÍTIO TRÊS IRMÃOS",    "FAZENDA SANTA MARIA",
    "FAZENDA PALMEIRAS",     "SÍTIO SÃO JOSÉ",      "FAZENDA MONTE ALEGRE", "SÍTIO CÓRREGO FUNDO",
    "FAZENDA SÃO FRANCISCO", "SÍTIO ESPERANÇA",     "FAZENDA ITAPUÃ",       "SÍTIO RIBEIRÃO CLARO",
    "FAZENDA PARAÍSO",       "SÍTIO NOSSA SENHORA", "FAZENDA CACHOEIRA",    "SÍTIO PEDRA BRANCA"};
struct Municipio {
    std::string_view nome;
    std::string_view uf;
};
constexpr std::array<Municipio, 16> municipios{{{"PIRACICABA", "SP"},
                                                {"RIBEIRÃO PRETO", "SP"},
                                                {"SERTÃOZINHO", "SP"},
                                                {"JAÚ", "SP"},
                                                {"BARRA BONITA", "SP"},
                                                {"ARARAQUARA", "SP"},
                                                {"LENÇÓIS PAULISTA", "SP"},
                                                {"SANTA BÁRBARA D'OESTE", "SP"},
                                                {"CAPIVARI", "SP"},
                                                {"RIO DAS PEDRAS", "SP"},
                                                {"MACATUBA", "SP"},
                                                {"UBERABA", "MG"},
                                                {"FRUTAL", "MG"},
                                                {"QUIRINÓPOLIS", "GO"},
                                                {"JACAREZINHO", "PR"},
                                                {"NOVA ALVORADA DO SUL", "MS"}}};

// The check digits of a CPF (9 digits) or a CNPJ (12 digits), appended to `base`.
std::string comDigitos(std::string base) {
    for (int vez = 0; vez < 2; ++vez) {
        int soma = 0;
        if (base.size() < 11) {  // CPF: weights from the length + 1 down to 2
            for (std::size_t j = 0; j < base.size(); ++j)
                soma += (base[j] - '0') * static_cast<int>(base.size() + 1 - j);
        } else {  // CNPJ: weights 2 to 9 from the right, over and over
            for (std::size_t j = 0; j < base.size(); ++j)
                soma += (base[j] - '0') * static_cast<int>(2 + (base.size() - 1 - j) % 8);
        }
        const int resto = soma % 11;
        base += static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
    }
    return base;
}

std::string digitosAleatorios(Aleatorio& rng, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + rng.entre(0, 9));
    return s;
}

struct Fundo {
    store::Long codigo = 0;
    std::string nomeFornecedor;  // Latin-1, as the fields of B
    std::string nomeFundo;
    std::string cpfCnpj;
    std::string uf;
    std::string municipio;
    char tipo = '1';
    char afc = 'N';
    char sindicato = 'N';
    char maiorAtr = 'N';
    char tipoPagamento = '1';
    bool pessoaJuridica = false;
    int peso = 1;            // its share of the loads, relative to the other funds
    std::uint32_t dias = 0;  // bit k: a load on day k of the span (0: the day before)
};

// The deductions of file D, in hundredths of a percent of the amount paid.
struct Desconto {
    std::string_view mes;
    std::string_view safra;
    int pessoaFisica;
    int pessoaJuridica;
    char Fundo::*condicao;  // the flag that must be "S" for it to apply, or none
};
constexpr std::array<Desconto, 11> descontos{{
    {"PISMES", "PISSAFRA", 0, 65, nullptr},
    {"COFINSMES", "COFINSSAFRA", 0, 300, nullptr},
    {"ICMSMES", "ICMSSAFRA", 0, 0, nullptr},
    {"SEGURIDADEMES", "SEGURIDADESAFRA", 150, 205, nullptr},
    {"ART36MES", "ART36SAFRA", 0, 0, nullptr},
    {"ART64MES", "ART64SAFRA", 0, 0, nullptr},
    {"ASSISTECMES", "ASSISTECSAFRA", 50, 50, nullptr},
    {"AFCMES", "AFCSAFRA", 30, 30, &Fundo::afc},
    {"ASPLAMEDMES", "ASPLAMEDSAFRA", 10, 10, nullptr},
    {"SINDICATOMES", "SINDICATOSAFRA", 100, 100, &Fundo::sindicato},
    {"TAXA1MES", "TAXA1SAFRA", 20, 20, nullptr},
}};

// A field of file D by its name in the layout.
constexpr CampoLayout campoD(std::string_view nome) {
    for (const CampoLayout& c : TXD::campos)
        if (c.nome == nome) return c;
    throw std::logic_error("campo inexistente no layout de D");
}

// The funds that carry the planted findings, by their place in B (the loads are chosen in
// escreveA).
namespace plantio {
constexpr std::size_t semNomeFornecedor = 0;  // B2
constexpr std::size_t semNomeFundo = 1;       // B3
constexpr std::size_t cnpjDeZeros = 2;        // B4 and B7
constexpr std::size_t cpfRepetido = 3;        // B6
constexpr std::size_t cnpjErrado = 4;         // B5
constexpr std::size_t semUF = 5;              // B8
constexpr std::size_t semMunicipio = 6;       // B9
constexpr std::size_t tipoInvalido = 7;       // B10
constexpr std::size_t afcMinusculo = 8;       // B11
constexpr std::size_t semMediaQuinzenal = 9;  // its fortnight record left out of C
constexpr std::size_t tonelagemDiverge = 10;  // C's fortnight tonnage 0.001 t above A's
}  // namespace plantio

// The day records of C come from a second image over copies of the loads whose code names the
// fund and the day together: codigoDoDia(i, k) for fund i of B and day k of the span.
constexpr store::Long baseDosDias = 20'000'000;  // above every code of a fund
constexpr store::Long codigoDoDia(std::size_t fundo, int dia) {
    return baseDosDias + static_cast<store::Long>(fundo) * 32 + dia;
}

class Gerador {
  public:
    Gerador(const OpcoesExemplo& o, const contexto::Validacao& periodo, EstadoDaSafra* safra)
        : o_(o), periodo_(periodo), safra_(safra), rng_(o.semente) {
        diasDaQuinzena_ = periodo.FimQuinzena.dia - periodo.InicioQuinzena.dia + 1;
        // Harvest to date: the fortnights since April, the first month of the harvest.
        quinzenasDaSafra_ = (o.mes + 8) % 12 * 2 + o.qz;
        valorAtr_ = rng_.entre(11'000, 13'500);
        certificadoInicial_ = rng_.entre(100'000, 899'999);
    }

    void executa(std::ostream& saida, std::ostream& erros) {
        geraFundos();
        // The funds of a season are the same in every fortnight; their loads are not.
        if (safra_)
            rng_ =
                Aleatorio(o_.semente + 0x51AF5EEDULL * static_cast<unsigned>(safra_->indice + 1));
        const PastaRascunho rascunho;
        ArquivoSaida a(o_.destino / periodo_.NomeArquivoA);
        ArquivoSaida b(o_.destino / periodo_.NomeArquivoB);
        ArquivoSaida c(o_.destino / periodo_.NomeArquivoC);
        ArquivoSaida d(o_.destino / periodo_.NomeArquivoD);
        {
            ArquivoSaida aRascunho(rascunho.caminho() / periodo_.NomeArquivoA);
            ArquivoSaida bRascunho(rascunho.caminho() / periodo_.NomeArquivoB);
            escreveA(a, aRascunho);
            escreveB(b, bRascunho);
            aRascunho.conclui();
            bRascunho.conclui();
        }
        calculaImagem(rascunho.caminho(), erros);
        escreveCD(rascunho.caminho(), c, d);
        for (ArquivoSaida* f : {&a, &b, &c, &d})
            f->conclui();

        saida << "Quinzena de " << checks::data(periodo_.InicioQuinzena) << " a "
              << checks::data(periodo_.FimQuinzena) << (o_.comErros ? ", com erros" : "")
              << ", gravada em " << o_.destino.string() << ":\n"
              << "  " << periodo_.NomeArquivoA << ' ' << a.linhas() << " cargas\n"
              << "  " << periodo_.NomeArquivoB << ' ' << b.linhas() << " fundos\n"
              << "  " << periodo_.NomeArquivoC << ' ' << c.linhas() << " médias\n"
              << "  " << periodo_.NomeArquivoD << ' ' << d.linhas() << " totais financeiros\n";
    }

  private:
    // Suppliers with one to three funds each, until there are o.fundos funds; then, with
    // findings, the planted faults of B and a fund that delivered nothing.
    void geraFundos() {
        for (int fornecedor = 1; static_cast<int>(fundos_.size()) < o_.fundos; ++fornecedor) {
            Fundo base;
            base.pessoaJuridica = rng_.chance(150);
            const std::string sobrenome(rng_.um(sobrenomes));
            if (base.pessoaJuridica) {
                base.nomeFornecedor = rng_.chance(500) ? "AGROPECUÁRIA " + sobrenome + " LTDA"
                                                       : sobrenome + " AGRÍCOLA S/A";
                base.cpfCnpj = comDigitos(digitosAleatorios(rng_, 8) + "0001");
            } else {
                base.nomeFornecedor = std::string(rng_.um(prenomes)) + " " + sobrenome;
                const std::string segundo(rng_.um(sobrenomes));
                if (segundo != sobrenome && base.nomeFornecedor.size() + segundo.size() < 30)
                    base.nomeFornecedor += " " + segundo;
                base.cpfCnpj = comDigitos(digitosAleatorios(rng_, 9));
            }
            const Municipio& m = rng_.um(municipios);
            base.municipio = m.nome;
            base.uf = m.uf;
            const std::int64_t tipo = rng_.entre(0, 99);
            base.tipo = tipo < 85 ? '1' : tipo < 91 ? '2' : tipo < 96 ? '3' : '4';
            base.afc = rng_.chance(300) ? 'S' : 'N';
            base.sindicato = rng_.chance(600) ? 'S' : 'N';
            base.maiorAtr = rng_.chance(100) ? 'S' : 'N';
            const std::int64_t pagamento = rng_.entre(0, 99);
            base.tipoPagamento = pagamento < 85 ? '1' : pagamento < 95 ? '2' : '4';

            const int propriedadesDoFornecedor =
                1 + (rng_.chance(250) ? 1 : 0) + (rng_.chance(80) ? 1 : 0);
            const std::size_t primeira = rng_.proximo() % propriedades.size();
            for (int f = 1;
                 f <= propriedadesDoFornecedor && static_cast<int>(fundos_.size()) < o_.fundos;
                 ++f) {
                Fundo fundo = base;
                fundo.codigo = fornecedor * 100 + f;
                fundo.nomeFundo = propriedades[(primeira + 7 * f) % propriedades.size()];
                fundo.peso = static_cast<int>(rng_.entre(1, 8));
                fundos_.push_back(fundo);
            }
        }
        for (Fundo& f : fundos_) {
            for (std::string* t : {&f.nomeFornecedor, &f.nomeFundo, &f.municipio})
                *t = store::utf8ParaLatin1(*t);
        }
        if (o_.comErros) plantaErrosB();
    }

    void plantaErrosB() {
        using namespace plantio;
        fundos_[semNomeFornecedor].nomeFornecedor.clear();
        fundos_[semNomeFundo].nomeFundo.clear();
        fundos_[cnpjDeZeros].cpfCnpj = std::string(14, '0');
        fundos_[cpfRepetido].cpfCnpj = std::string(11, '1');
        Fundo& errado = fundos_[cnpjErrado];
        errado.pessoaJuridica = true;
        errado.cpfCnpj = comDigitos(digitosAleatorios(rng_, 8) + "0001");
        errado.cpfCnpj.back() = static_cast<char>('0' + (errado.cpfCnpj.back() - '0' + 1) % 10);
        fundos_[semUF].uf.clear();
        fundos_[semMunicipio].municipio.clear();
        fundos_[tipoInvalido].tipo = '5';
        fundos_[afcMinusculo].afc = 's';
        // Neither the missing fortnight record nor the divergent tonnage may offset the fund
        // that closed in C without a weighing; all three count in the balance or none.
        fundos_[semMediaQuinzenal].tipo = '2';
        fundos_[tonelagemDiverge].tipo = '1';
        Fundo semCargas = fundos_.back();
        semCargas.codigo += 1;
        semCargas.tipo = '1';
        semCargas.nomeFundo = store::utf8ParaLatin1(rng_.um(propriedades));
        semCargas.peso = 0;
        fundos_.push_back(semCargas);
    }

    // Loads in date order, about as many each day; every fund delivers at least once (the loads
    // at a regular step go to each fund in turn), the others go to a fund chosen by its share.
    // Each load goes to A, and to the scratch A twice: as it stands, and with the code of its
    // fund's day and a certificate of its own.
    void escreveA(ArquivoSaida& a, ArquivoSaida& aRascunho) {
        const std::size_t comCargas = static_cast<std::size_t>(o_.fundos);
        std::vector<std::int64_t> acumulado;
        std::int64_t total = 0;
        for (std::size_t i = 0; i < comCargas; ++i)
            acumulado.push_back(total += fundos_[i].peso);

        const std::int64_t n = o_.cargas;
        const std::int64_t passo = n / o_.fundos;
        for (std::int64_t i = 0; i < n; ++i) {
            std::size_t fundo;
            if (i % passo == 0 && i / passo < o_.fundos) {
                fundo = static_cast<std::size_t>(i / passo);
            } else {
                const std::int64_t r = rng_.entre(0, total - 1);
                fundo = static_cast<std::size_t>(
                    std::upper_bound(acumulado.begin(), acumulado.end(), r) - acumulado.begin());
            }
            int dia = 1 + static_cast<int>(i * diasDaQuinzena_ / n);
            std::int64_t certificado = certificadoInicial_ + i;
            std::int64_t peso = pesoDaCarga();
            const bool analisada = !rng_.chance(30);
            std::int64_t brix = analisada ? rng_.entre(1'800, 2'300) : 0;  // hundredths
            std::int64_t lsac =
                std::clamp<std::int64_t>(brix * rng_.entre(335, 365) / 100, 5'500, 7'500);
            char clarificante = static_cast<char>('0' + rng_.entre(0, 9));
            if (o_.comErros) {
                if (i == n / 5) certificado = 0;  // A2
                if (i == 2 * n / 5) dia = 0;      // A3: the day before
                if (i == 3 * n / 5) peso = 0;     // A4
                if (i == 4 * n / 5) {             // A5, on an analysed load
                    brix = std::max<std::int64_t>(brix, 2'050);
                    lsac = std::max<std::int64_t>(lsac, 7'000);
                    clarificante = 'X';
                }
            }

            LinhaSaida<TXA> linha;
            linha.inteiro(TXA::CODFUN, fundos_[fundo].codigo);
            linha.inteiro(TXA::NCERT, certificado);
            linha.texto(TXA::PLACA, placa());
            linha.data(TXA::DATAP1, store::Data{periodo_.InicioQuinzena.dia + dia - 1});
            linha.inteiro(TXA::PESOLIQ, peso);
            linha.decimal(TXA::BRIX, store::Decimal<4, 2>::deUnidades(brix));
            if (brix > 0) {
                linha.decimal(TXA::LSAC, store::Decimal<4, 2>::deUnidades(lsac));
                linha.inteiro(TXA::TEMP, rng_.entre(18, 32));
                linha.decimal(TXA::PBU, store::Decimal<4, 1>::deUnidades(rng_.entre(1'200, 1'600)));
            } else {
                linha.decimal(TXA::LSAC, store::Decimal<4, 2>{});
                linha.inteiro(TXA::TEMP, 0);
                linha.decimal(TXA::PBU, store::Decimal<4, 1>{});
            }
            linha.caractere(TXA::CLARIFICANTE, clarificante);
            a.escreve(linha.vista());
            aRascunho.escreve(linha.vista());

            fundos_[fundo].dias |= 1u << dia;
            linha.inteiro(TXA::CODFUN, codigoDoDia(fundo, dia));
            linha.inteiro(TXA::NCERT, certificadoInicial_ + n + i);
            aRascunho.escreve(linha.vista());
        }
    }

    // Net weight in kg by the kind of truck: small trucks, trucks with a trailer, road trains.
    std::int64_t pesoDaCarga() {
        const std::int64_t tipo = rng_.entre(0, 99);
        if (tipo < 20) return rng_.entre(8'000, 15'000);
        if (tipo < 50) return rng_.entre(15'000, 32'000);
        return rng_.entre(35'000, 60'000);
    }

    std::string placa() {
        std::string p;
        for (int i = 0; i < 3; ++i)
            p += static_cast<char>('A' + rng_.entre(0, 25));
        p += static_cast<char>('0' + rng_.entre(0, 9));
        p += static_cast<char>(rng_.chance(500) ? 'A' + rng_.entre(0, 9) : '0' + rng_.entre(0, 9));
        p += digitosAleatorios(rng_, 2);
        return p;
    }

    // B, and the scratch B: the same lines and one per day of each fund, so that the image finds
    // the code of every day.
    void escreveB(ArquivoSaida& b, ArquivoSaida& bRascunho) {
        for (std::size_t i = 0; i < fundos_.size(); ++i) {
            const Fundo& f = fundos_[i];
            LinhaSaida<TXB> linha;
            linha.inteiro(TXB::CODFUN, f.codigo);
            linha.texto(TXB::NOMEFOR, f.nomeFornecedor);
            linha.texto(TXB::NOMEFUN, f.nomeFundo);
            linha.texto(TXB::CPF_CNPJ, f.cpfCnpj);
            linha.texto(TXB::UF, f.uf);
            linha.texto(TXB::MUNICIPIO, f.municipio);
            linha.caractere(TXB::TIPOFORNE, f.tipo);
            linha.caractere(TXB::AFC, f.afc);
            linha.caractere(TXB::SINDICATO, f.sindicato);
            linha.caractere(TXB::MAIORATR, f.maiorAtr);
            b.escreve(linha.vista());
            bRascunho.escreve(linha.vista());
            for (int dia = 0; dia <= diasDaQuinzena_; ++dia) {
                if ((f.dias >> dia & 1u) == 0) continue;
                linha.inteiro(TXB::CODFUN, codigoDoDia(i, dia));
                bRascunho.escreve(linha.vista());
            }
        }
    }

    // The run's own stages over the scratch A and B: the image holds the fortnight of every fund
    // and, under the day codes, each of its days.
    void calculaImagem(const fs::path& rascunho, std::ostream& erros) const {
        contexto::InteracaoSilenciosa ui(&erros);
        contexto::Validacao v(rascunho, ui);
        v.ANO = periodo_.ANO;
        v.MES = periodo_.MES;
        v.QZ = periodo_.QZ;
        v.InicioQuinzena = periodo_.InicioQuinzena;
        v.FimQuinzena = periodo_.FimQuinzena;
        v.NomeArquivoA = periodo_.NomeArquivoA;
        v.NomeArquivoB = periodo_.NomeArquivoB;
        if (import::ImportaArquivoA(v) != 0 || import::ImportaArquivoB(v) != 0 ||
            consecana::ProcessaImagemC(v) != 0) {
            throw Falha("Falha ao calcular as médias do período gerado");
        }
    }

    // C and D from the image, fund by fund in code order: the day records of C, its fortnight and
    // its harvest to date, and its financial totals.
    void escreveCD(const fs::path& rascunho, ArquivoSaida& c, ArquivoSaida& d) {
        store::ArquivoDados<store::EXPCC> quinzenas(rascunho);
        store::ArquivoDados<store::EXPCC> dias(rascunho);
        for (store::ArquivoDados<store::EXPCC>* f : {&quinzenas, &dias}) {
            if (f->abre(store::modo::SoLeitura) != 0 || f->posiciona() != 0)
                throw Falha("Falha ao ler as médias do período gerado: " + f->status().texto);
        }
        bool haDia = dias.proximo() == 0;
        while (haDia && dias.reg.CODFUN < baseDosDias)
            haDia = dias.proximo() == 0;

        std::size_t fundo = 0;
        store::MediasQualidade ultima;
        while (quinzenas.proximo() == 0 && quinzenas.reg.CODFUN < baseDosDias) {
            while (fundos_[fundo].codigo != quinzenas.reg.CODFUN)
                ++fundo;
            for (; haDia && dias.reg.CODFUN < codigoDoDia(fundo + 1, 0);
                 haDia = dias.proximo() == 0) {
                const int dia = (dias.reg.CODFUN - baseDosDias) % 32;
                store::MediasQualidade doDia = dias.reg;
                doDia.CODFUN = quinzenas.reg.CODFUN;
                c.escreve(
                    linhaC(doDia, '1', store::Data{periodo_.InicioQuinzena.dia + dia - 1}).vista());
            }
            store::MediasQualidade quinzena = quinzenas.reg;
            if (o_.comErros && fundo == plantio::tonelagemDiverge)
                quinzena.TONFOR += store::Decimal<15, 3>::deUnidades(1);
            if (!(o_.comErros && fundo == plantio::semMediaQuinzenal))
                c.escreve(linhaC(quinzena, '2', periodo_.FimQuinzena).vista());
            const store::MediasQualidade doAno =
                safra_ ? continuaSafra(quinzenas.reg, fundo) : safra(quinzenas.reg);
            c.escreve(linhaC(doAno, '3', periodo_.FimQuinzena).vista());
            d.escreve(linhaD(quinzenas.reg, fundos_[fundo], fundo).vista());
            ultima = quinzenas.reg;
        }
        if (o_.comErros) {  // a fortnight closed in C for the fund that weighed nothing
            ultima.CODFUN = fundos_.back().codigo;
            c.escreve(linhaC(ultima, '2', periodo_.FimQuinzena).vista());
        }
    }

    // The harvest to date holds the fortnight's averages as many times as the harvest has had
    // fortnights, as far as the columns of C hold its totals.
    std::int64_t fatorDaSafra(const store::MediasQualidade& m) const {
        const std::int64_t cabemCargas = 99'999 / std::max(m.CARFOR, 1);
        const std::int64_t cabemToneladas =
            9'999'999'999 / std::max<std::int64_t>(m.TONFOR.unidades(), 1);
        return std::max<std::int64_t>(
            1, std::min<std::int64_t>({quinzenasDaSafra_, cabemCargas, cabemToneladas}));
    }

    store::MediasQualidade safra(store::MediasQualidade m) const {
        const std::int64_t fator = fatorDaSafra(m);
        m.TONFOR = store::Decimal<15, 3>::deUnidades(m.TONFOR.unidades() * fator);
        m.TONANA = store::Decimal<15, 3>::deUnidades(m.TONANA.unidades() * fator);
        m.CARFOR = static_cast<store::Long>(m.CARFOR * fator);
        m.CARANA = static_cast<store::Long>(m.CARANA * fator);
        return m;
    }

    // The harvest to date of the season: the one before plus this fortnight's record, the
    // averages weighted by the tonnes analysed of each fortnight's record as written.
    store::MediasQualidade continuaSafra(store::MediasQualidade m, std::size_t fundo) {
        EstadoDaSafra::Fundo& e = safra_->fundos[m.CODFUN];
        e.tonFornecida += m.TONFOR.unidades() + (safra_->falhaSafraC && fundo == 0 ? 1 : 0);
        e.tonAnalisada += m.TONANA.unidades();
        e.cargas += m.CARFOR;
        e.cargasAnalisadas += m.CARANA;
        const double peso = static_cast<double>(m.TONANA.unidades());
        std::array<double*, 8> medias{&m.BRIX, &m.POL, &m.PZA,  &m.FIBRA,
                                      &m.PC,   &m.AR,  &m.FDEP, &m.ATR};
        for (std::size_t i = 0; i < medias.size(); ++i) {
            const double escrita =
                i < 4 ? static_cast<double>(decimalDe<2>(*medias[i]).unidades()) / 100
                      : static_cast<double>(decimalDe<4>(*medias[i]).unidades()) / 10'000;
            e.somasPonderadas[i] += escrita * peso;
        }
        e.tonPonderada += peso;
        for (std::size_t i = 0; i < medias.size(); ++i)
            *medias[i] = e.tonPonderada > 0 ? e.somasPonderadas[i] / e.tonPonderada : 0;
        m.TONFOR = store::Decimal<15, 3>::deUnidades(e.tonFornecida);
        m.TONANA = store::Decimal<15, 3>::deUnidades(e.tonAnalisada);
        m.CARFOR = static_cast<store::Long>(e.cargas);
        m.CARANA = static_cast<store::Long>(e.cargasAnalisadas);
        return m;
    }

    static LinhaSaida<TXC> linhaC(const store::MediasQualidade& m, char tipo, store::Data data) {
        LinhaSaida<TXC> l;
        l.inteiro(TXC::CODFUN, m.CODFUN);
        l.caractere(TXC::TIPO, tipo);
        l.data(TXC::DATA, data);
        l.decimal(TXC::TONFOR, m.TONFOR);
        l.decimal(TXC::TONANA, m.TONANA);
        l.inteiro(TXC::CARFOR, m.CARFOR);
        l.inteiro(TXC::CARANA, m.CARANA);
        l.decimal(TXC::BRIX, decimalDe<2>(m.BRIX));
        l.decimal(TXC::POL, decimalDe<2>(m.POL));
        l.decimal(TXC::PZA, decimalDe<2>(m.PZA));
        l.decimal(TXC::FIBRA, decimalDe<2>(m.FIBRA));
        l.decimal(TXC::PC, decimalDe<4>(m.PC));
        l.decimal(TXC::AR, decimalDe<4>(m.AR));
        l.decimal(TXC::FDEP, decimalDe<4>(m.FDEP));
        l.decimal(TXC::ATR, decimalDe<4>(m.ATR));
        return l;
    }

    // The ATR the fund supplied, paid at the period's reference value, less its deductions; the
    // month holds the fortnights of the month so far, the harvest those of the harvest (in a
    // season, the harvest the month before closed plus the month).
    LinhaSaida<TXD> linhaD(const store::MediasQualidade& quinzena, const Fundo& f,
                           std::size_t fundo) {
        const std::int64_t kgAtr =
            quinzena.TONFOR.unidades() * decimalDe<4>(quinzena.ATR).unidades() / 10'000'000;
        const std::int64_t centavos = kgAtr * valorAtr_ / 100;
        const std::int64_t vezesNoMes = o_.qz;
        const std::int64_t vezesNaSafra = std::max(vezesNoMes, fatorDaSafra(quinzena));
        EstadoDaSafra::Fundo* e = safra_ ? &safra_->fundos[quinzena.CODFUN] : nullptr;
        // The month and harvest of one amount, this fortnight's being `valor` / `divisor`.
        auto acumulado = [&](std::string_view mes, std::int64_t valor, std::int64_t divisor = 1) {
            if (!e) return std::pair{valor * vezesNoMes / divisor, valor * vezesNaSafra / divisor};
            const std::int64_t daQuinzena = valor / divisor;
            std::int64_t& doMes = e->mes[mes];
            if (safra_->falhaMesD && fundo == 2 && mes == "VALORPAGOMES" && doMes > 100) {
                doMes -= 100;
            } else {
                doMes += daQuinzena;
            }
            std::int64_t& daSafra = e->safra[mes];
            daSafra = e->safraAnterior[mes] + doMes +
                      (safra_->falhaSafraD && fundo == 1 && mes == "TONATRFORMES" ? 1 : 0);
            return std::pair{doMes, daSafra};
        };
        using Toneladas = store::Decimal<18, 3>;
        using Reais = store::Decimal<18, 2>;

        LinhaSaida<TXD> l;
        l.inteiro(campoD("CODFUN"), f.codigo);
        l.decimal(campoD("VALREFATR"), store::Decimal<7, 4>::deUnidades(valorAtr_));
        const auto [atrMes, atrSafra] = acumulado("TONATRFORMES", kgAtr);
        l.decimal(campoD("TONATRFORMES"), Toneladas::deUnidades(atrMes));
        l.decimal(campoD("TONATRFORSAF"), Toneladas::deUnidades(atrSafra));
        const auto [pagoMes, pagoSafra] = acumulado("VALORPAGOMES", centavos);
        l.decimal(campoD("VALORPAGOMES"), Reais::deUnidades(pagoMes));
        l.decimal(campoD("VALORPAGOSAF"), Reais::deUnidades(pagoSafra));
        for (const Desconto& desconto : descontos) {
            const bool aplica = desconto.condicao == nullptr || f.*desconto.condicao == 'S';
            const int pontos = !aplica            ? 0
                               : f.pessoaJuridica ? desconto.pessoaJuridica
                                                  : desconto.pessoaFisica;
            const auto [mes, safra] = acumulado(desconto.mes, centavos * pontos, 10'000);
            l.decimal(campoD(desconto.mes), Reais::deUnidades(mes));
            l.decimal(campoD(desconto.safra), Reais::deUnidades(safra));
        }
        l.caractere(campoD("TIPODEPAGAMENTO"), f.tipoPagamento);
        return l;
    }

    const OpcoesExemplo& o_;
    const contexto::Validacao& periodo_;
    EstadoDaSafra* safra_;
    Aleatorio rng_;
    int diasDaQuinzena_ = 0;
    int quinzenasDaSafra_ = 0;
    std::int64_t valorAtr_ = 0;  // R$ per kg of ATR, 4 places
    std::int64_t certificadoInicial_ = 0;
    std::vector<Fundo> fundos_;
};

}  // namespace

void geraQuinzena(const OpcoesExemplo& o, const contexto::Validacao& periodo, std::ostream& saida,
                  std::ostream& erros, EstadoDaSafra* safra) {
    Gerador(o, periodo, safra).executa(saida, erros);
}

void EstadoDaSafra::iniciaQuinzena(bool novaSafra, bool novoMes) {
    if (novaSafra) {
        fundos.clear();
        return;
    }
    if (!novoMes) return;
    for (auto& [codigo, f] : fundos) {
        f.safraAnterior = f.safra;
        f.mes.clear();
    }
}

}  // namespace cli::exemplo
