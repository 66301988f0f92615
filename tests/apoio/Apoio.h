// Helpers shared by the tests: a temporary working directory and small file utilities.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "consecana/Formulas.h"
#include "contexto/Validacao.h"
#include "store/ArquivoDados.h"
#include "store/Registros.h"

namespace apoio {

// A fresh empty directory, removed with everything in it when the object goes.
class PastaTemporaria {
  public:
    PastaTemporaria();
    ~PastaTemporaria();
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& caminho() const { return caminho_; }
    std::filesystem::path operator/(std::string_view nome) const { return caminho_ / nome; }

  private:
    std::filesystem::path caminho_;
};

// A folder on a small file system of its own (a tmpfs of `bytes` bytes), for the faults of a full
// or a read-only disk; unmounted when the object goes. Mounting needs the right to mount (root):
// where it is refused, `montado()` is false and `motivo()` says why, for the test to skip.
class DiscoPequeno {
  public:
    explicit DiscoPequeno(std::size_t bytes);
    ~DiscoPequeno();
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool montado() const { return montado_; }
    const std::string& motivo() const { return motivo_; }
    const std::filesystem::path& caminho() const { return pasta_.caminho(); }
    std::filesystem::path operator/(std::string_view nome) const { return pasta_ / nome; }

    // Takes every free byte with a file of its own ("enchimento"), so the next write that needs
    // a new block is refused; `esvazia` gives them back.
    void enche() const;
    void esvazia() const;
    // Mounts the file system again, read-only or writable, or with another size; false when that
    // is refused.
    bool somenteLeitura(bool sim) const;
    bool redimensiona(std::size_t bytes) const;

  private:
    PastaTemporaria pasta_;
    bool montado_ = false;
    std::string motivo_;
};

// Writes `conteudo` byte for byte (no line-end translation).
void escreveArquivo(const std::filesystem::path& arquivo, std::string_view conteudo);
std::string leArquivo(const std::filesystem::path& arquivo);
// The names of the entries of folder `pasta`, in order.
std::vector<std::string> nomesEm(const std::filesystem::path& pasta);
// Writes `bytes` over the file's own from offset `inicio` on, leaving the rest as it is: the
// damage a failing disk or a stray program does to a data file.
void sobrescreve(const std::filesystem::path& arquivo, std::uint64_t inicio,
                 std::string_view bytes);

// `n` bytes that deflate cannot shrink, the same for the same `semente`.
std::string aleatorios(std::size_t n, std::uint32_t semente);

inline bool contem(std::string_view texto, std::string_view parte) {
    return texto.find(parte) != std::string_view::npos;
}

// Every entry of a ZIP archive read back through libzip: bare name to bytes; empty when the
// archive cannot be opened or fails its consistency check.
std::map<std::string, std::string> conteudoDoZip(const std::filesystem::path& arquivo);

// Records in `v` the bytes of the text files `nomes` as they stand in its working directory, as
// a run that read them would (Validacao::tomaTexto).
void tomaTextos(contexto::Validacao& v, const std::vector<std::string>& nomes);

// Replaces the data file of records R in `pasta` with `registros`, in their order, in one batch.
// 0, or the code of the first operation that failed.
template <class R>
int gravaRegistros(const std::filesystem::path& pasta, const std::vector<R>& registros) {
    store::ArquivoDados<R> arquivo(pasta);
    int rc = arquivo.cria();
    if (rc == 0) rc = arquivo.abre();
    if (rc == 0) rc = arquivo.stream();
    for (const R& r : registros) {
        if (rc != 0) break;
        arquivo.reg = r;
        rc = arquivo.adiciona();
    }
    const int fechou = arquivo.fecha();
    return rc != 0 ? rc : fechou;
}

// A line of the error file, its text in Latin-1.
inline store::ERR registroDeErro(store::Long numero, std::string_view latin1) {
    store::ERR e;
    e.NUMERO = numero;
    e.TIPODEERRO = latin1;
    return e;
}

// A supplier of file B, its texts in Latin-1.
inline store::EXPB registroDeFornecedor(store::Long codigo, std::string_view cpf,
                                        std::string_view nome, std::string_view fundo) {
    store::EXPB b;
    b.CODFUN = codigo;
    b.CPF_CNPJ = cpf;
    b.NOMEFOR = nome;
    b.NOMEFUN = fundo;
    return b;
}

// Three funds of file B (codes 101, 202 and 303) whose texts a spreadsheet would misread: quotes
// and ";" (`SEBASTIÃO "TIÃO"; PEREIRA`), formulas ("=1+1", "@SUM(A1)", " =1+1" after a blank,
// "\r=1+1" after a carriage return), signed numbers ("-2", "+55", "\t+1" after a tab) and a CPF
// with a leading zero (01234567890).
inline std::vector<store::EXPB> fornecedoresComNomesPlantados() {
    store::EXPB um =
        registroDeFornecedor(101, "01234567890", "SEBASTI\xC3O \"TI\xC3O\"; PEREIRA", "=1+1");
    um.MUNICIPIO = "@SUM(A1)";
    um.LINHA = 1;
    store::EXPB dois = registroDeFornecedor(202, "11222333000181", "-2", " =1+1");
    dois.UF = "SP";
    dois.MUNICIPIO = "+55";
    dois.LINHA = 2;
    store::EXPB tres = registroDeFornecedor(303, "", "\t+1", "\r=1+1");
    tres.LINHA = 3;
    return {um, dois, tres};
}

// A fund's fortnight record (type "2", 15/10/2021) of file C or of the image, as the image
// computes it for `quilos` kg in 3 loads: Brix 21.50, pol 18.20, fibre 12.79.
template <class R>
R quinzenaDeFundo(store::Long codigo, std::int64_t quilos = 40000) {
    R r;
    r.CODFUN = codigo;
    r.TIPO = "2";
    r.DATA = store::dataDe(15, 10, 2021);
    r.TONFOR = store::Decimal<15, 3>::deUnidades(quilos);
    r.TONANA = store::Decimal<15, 3>::deUnidades(quilos);
    r.CARFOR = 3;
    r.CARANA = 3;
    r.BRIX = 21.50;
    r.POL = 18.20;
    r.PZA = 84.65;
    r.FIBRA = 12.79;
    r.PC = 15.4526;
    r.AR = 0.9438;
    r.FDEP = 1.0165;
    r.ATR = 153.1619;
    return r;
}

// A fund's fortnight record of file C or of the image whose every figure passes a thousand, for
// the marks of the displays. C's (`deC`) declares each field higher by 1,111 of its units
// (1,111,111.011 t, 1,111 loads, 1,111.11 and 1,111.1111), so the differences pass it too; with
// the image's tonnes that puts C's ATR at 1,371,742,086.283 kg over the image's.
template <class R>
R quinzenaAcimaDeMil(store::Long codigo, bool deC) {
    R r = quinzenaDeFundo<R>(codigo, deC ? 2345678901 : 1234567890);
    r.CARFOR = deC ? 2345 : 1234;
    r.CARANA = deC ? 2344 : 1233;
    r.BRIX = deC ? 2345.67 : 1234.56;
    r.POL = deC ? 2211.36 : 1100.25;
    r.PZA = deC ? 2161.61 : 1050.50;
    r.FIBRA = deC ? 2123.90 : 1012.79;
    r.PC = deC ? 2126.5637 : 1015.4526;
    r.AR = deC ? 2112.0549 : 1000.9438;
    r.ATR = deC ? 2264.2730 : 1153.1619;
    return r;
}

// A fund's day record (type "1") of file C or of the image, as the image computes it from one
// analysed load of 20 t (Brix 20.00, reading 60.00 at 25 °C, PBU 135.0: pol 14.46, fibre 12.79)
// and one unanalysed load of 10 t.
template <class R>
R diaDeDuasCargas(store::Long codigo, store::Data data) {
    R r;
    r.CODFUN = codigo;
    r.TIPO = "1";
    r.DATA = data;
    r.TONFOR = store::Decimal<15, 3>::deUnidades(30000);
    r.TONANA = store::Decimal<15, 3>::deUnidades(20000);
    r.CARFOR = 2;
    r.CARANA = 1;
    r.BRIX = 20.00;
    r.POL = 14.46;
    r.PZA = consecana::CalculaPZA(14.46, 20.00);
    r.FIBRA = 12.79;
    r.PC = consecana::CalculaPC(r.PZA, 12.79, 14.46);
    r.AR = consecana::CalculaAR(12.79, r.PZA);
    r.ATR = consecana::CalculaATR(12.79, 14.46, 20.00);
    return r;
}

}  // namespace apoio
