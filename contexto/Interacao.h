// How a stage talks to the user: message boxes, the progress window of the stages, the stop
// prompt and the mouse pointer. The desktop program implements it with windows; the command line
// and the tests with `InteracaoSilenciosa`.
//
// Texts are UTF-8; a "|" in a message text starts a new line of the box. Calls come from the
// thread that runs the stages; an implementation that shows windows marshals them to its GUI
// thread.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace contexto {

enum class Icone { Nenhum, Pare, Interrogacao, Exclamacao };
// SimNaoCancelar has Cancelar as its default button (Enter or Escape answer it).
enum class Botoes { Ok, OkCancelar, SimNao, SimNaoCancelar };
enum class Resposta { Ok, Cancelar, Sim, Nao };

// The answer a box gives when nobody is there to choose: OK, Sim for a yes/no question, the
// default Cancelar of SimNaoCancelar.
inline Resposta respostaPadrao(Botoes botoes) {
    switch (botoes) {
        case Botoes::SimNao:
            return Resposta::Sim;
        case Botoes::SimNaoCancelar:
            return Resposta::Cancelar;
        case Botoes::Ok:
        case Botoes::OkCancelar:
            break;
    }
    return Resposta::Ok;
}

class Interacao {
  public:
    virtual ~Interacao() = default;

    // Shows a box and waits for the answer.
    virtual Resposta mensagem(std::string_view titulo, std::string_view texto, Icone icone,
                              Botoes botoes = Botoes::Ok) = 0;

    // The progress window "Validação em Andamento": opened by each stage, it shows the step
    // message (`NOMEPROCESSO`) and a percentage from 0 to 100. Progress may be reported for
    // every record; an implementation that draws keeps that cheap (it repaints at intervals).
    virtual void abreProgresso() = 0;
    virtual void mostraProcesso(std::string_view nomeProcesso) = 0;
    virtual void mostraPercentual(double percentual) = 0;
    virtual void fechaProgresso() = 0;

    // The stop prompt: shows `texto` and asks whether to end the program now (true) or go on.
    virtual bool perguntaParar(std::string_view texto) = 0;
    // Ends the program at once; the caller has closed every file. Does not return in the
    // programs; a test implementation may throw instead.
    virtual void encerraPrograma() = 0;

    virtual void cursorEspera() = 0;
    virtual void cursorSeta() = 0;
};

// A box as it was shown.
struct Caixa {
    std::string titulo;
    std::string texto;
    Icone icone = Icone::Nenhum;
    Botoes botoes = Botoes::Ok;
};

// Headless implementation: every box is written to `saida` (its caption, icon and each line) and
// kept in `caixas()`; the answer comes from `respostas` (OK, or Sim, by default). The stop prompt
// goes on unless `pararAoPerguntar` is set, and ending the program calls `aoEncerrar` (by
// default std::exit with status 2).
class InteracaoSilenciosa : public Interacao {
  public:
    explicit InteracaoSilenciosa(std::ostream* saida = nullptr) : saida_(saida) {}

    std::function<Resposta(const Caixa&)> respostas;
    bool pararAoPerguntar = false;
    std::function<void()> aoEncerrar;
    // The step messages are kept for whoever asks for them; a run of thousands of funds names
    // each one, so the command line, which never shows them, keeps none.
    bool guardaProcessos = true;

    const std::vector<Caixa>& caixas() const { return caixas_; }
    const std::vector<std::string>& processos() const { return processos_; }
    int progressosAbertos() const { return abertos_; }

    Resposta mensagem(std::string_view titulo, std::string_view texto, Icone icone,
                      Botoes botoes = Botoes::Ok) override;
    void abreProgresso() override { ++abertos_; }
    void mostraProcesso(std::string_view nomeProcesso) override;
    void mostraPercentual(double) override {}
    void fechaProgresso() override { --abertos_; }
    bool perguntaParar(std::string_view texto) override;
    void encerraPrograma() override;
    void cursorEspera() override {}
    void cursorSeta() override {}

  private:
    std::ostream* saida_;
    std::vector<Caixa> caixas_;
    std::vector<std::string> processos_;
    int abertos_ = 0;
};

}  // namespace contexto
