// The files of the example fortnight: each written whole or not at all, and the scratch folder
// in which the run's own stages compute its averages (cli/GeradorExemplo.h).
#pragma once

#include <stdlib.h>  // mkdtemp

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace cli::exemplo {

namespace fs = std::filesystem;

// A failure to report to the user, with its text; turned into the result 1 by GeraExemplo.
struct Falha : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file of the period, written under a temporary name beside its target and renamed over it by
// `conclui`: a failure leaves no half-written file under the period's name.
class ArquivoSaida {
  public:
    explicit ArquivoSaida(fs::path destino)
        : destino_(std::move(destino)), temporario_(destino_.string() + ".tmp") {
        saida_.rdbuf()->pubsetbuf(buffer_.get(), tamanhoBuffer);
        saida_.open(temporario_, std::ios::binary | std::ios::trunc);
        if (!saida_) throw Falha("Não foi possível criar " + temporario_.string());
    }
    ~ArquivoSaida() {
        if (concluido_) return;
        saida_.close();
        std::error_code ec;
        fs::remove(temporario_, ec);
    }
    ArquivoSaida(const ArquivoSaida&) = delete;
    ArquivoSaida& operator=(const ArquivoSaida&) = delete;

    // One line of the file, without its end.
    void escreve(std::string_view linha) {
        saida_.write(linha.data(), static_cast<std::streamsize>(linha.size()));
        saida_.write("\r\n", 2);  // the line end of the mills' systems
        ++linhas_;
    }
    std::int64_t linhas() const { return linhas_; }
    const fs::path& caminho() const { return destino_; }

    void conclui() {
        saida_.close();
        if (saida_.fail()) throw Falha("Falha ao gravar " + temporario_.string());
        std::error_code ec;
        fs::rename(temporario_, destino_, ec);
        if (ec) throw Falha("Falha ao gravar " + destino_.string() + ": " + ec.message());
        concluido_ = true;
    }

  private:
    static constexpr std::size_t tamanhoBuffer = 1 << 20;
    fs::path destino_;
    fs::path temporario_;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(tamanhoBuffer);
    std::ofstream saida_;
    std::int64_t linhas_ = 0;
    bool concluido_ = false;
};

// A fresh directory, removed with its content when the object goes.
class PastaRascunho {
  public:
    PastaRascunho() {
        std::string modelo = (fs::temp_directory_path() / "validador-exemplo-XXXXXX").string();
        if (mkdtemp(modelo.data()) == nullptr) throw Falha("Não foi possível criar " + modelo);
        caminho_ = modelo;
    }
    ~PastaRascunho() {
        std::error_code ec;
        fs::remove_all(caminho_, ec);
    }
    PastaRascunho(const PastaRascunho&) = delete;
    PastaRascunho& operator=(const PastaRascunho&) = delete;

    const fs::path& caminho() const { return caminho_; }

  private:
    fs::path caminho_;
};

}  // namespace cli::exemplo
