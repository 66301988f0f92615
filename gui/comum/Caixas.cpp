/*
 * Shows message boxes or, in test mode, records them and answers without showing anything.
 * `mostraCaixa` looks at the shared test state first and builds a QMessageBox only when that state
 * is inactive. `respostasDeTeste` switches the state on and refills it, and nothing here switches
 * it off again. Storage failures pass through the same function, so tests see them too.
 */
#include "gui/comum/Caixas.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace gui {

namespace {

struct CaixasDeTeste {
    bool ativo = false;
    std::deque<contexto::Resposta> respostas;
    std::vector<contexto::Caixa> mostradas;
    std::function<void(const contexto::Caixa&)> aoMostrar;
};

// One state for the program, made on first use.
CaixasDeTeste& teste() {
    static CaixasDeTeste t;
    return t;
}

QMessageBox::Icon iconeQt(contexto::Icone icone) {
    switch (icone) {
        case contexto::Icone::Pare:
            return QMessageBox::Critical;
        case contexto::Icone::Interrogacao:
            return QMessageBox::Question;
        case contexto::Icone::Exclamacao:
            return QMessageBox::Warning;
        case contexto::Icone::Nenhum:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

QString textoDaCaixa(std::string_view texto) {
    // The length is passed because a string_view need not end in a zero byte.
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()))
        .replace(QLatin1Char('|'), QLatin1Char('\n'));
}

contexto::Resposta mostraCaixa(QWidget* pai, std::string_view titulo, std::string_view texto,
                               contexto::Icone icone, contexto::Botoes botoes,
                               const AcaoDaCaixa* acao) {
    using contexto::Resposta;
    if (teste().ativo) {
        // Recorded before the callback runs, so the callback finds its box already in the list.
        // The text keeps its "|" here.
        teste().mostradas.push_back({std::string(titulo), std::string(texto), icone, botoes});
        if (teste().aoMostrar) {
            // A copy: the callback may show boxes of its own.
            const contexto::Caixa caixa = teste().mostradas.back();
            teste().aoMostrar(caixa);
        }
        // The answer is taken after the callback, so boxes shown inside it are served first: with
        // Sim and Nao queued, a box shown from the callback gets Sim and the outer one gets Nao.
        if (!teste().respostas.empty()) {
            const Resposta r = teste().respostas.front();
            teste().respostas.pop_front();
            return r;
        }
        return contexto::respostaPadrao(botoes);
    }

    QString legenda = QString::fromUtf8(titulo.data(), static_cast<qsizetype>(titulo.size()));
    // A box without a caption: Qt would show the program's name in place of an empty one.
    if (legenda.isEmpty()) legenda = QStringLiteral(" ");
    QMessageBox caixa(iconeQt(icone), legenda, textoDaCaixa(texto), QMessageBox::NoButton, pai);
    switch (botoes) {
        case contexto::Botoes::Ok:
            caixa.setStandardButtons(QMessageBox::Ok);
            break;
        case contexto::Botoes::OkCancelar:
            caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            caixa.button(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
            break;
        case contexto::Botoes::SimNao:
        case contexto::Botoes::SimNaoCancelar:
            caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            caixa.button(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
            caixa.button(QMessageBox::No)->setText(QStringLiteral("&Não"));
            // Only the three-button box makes Cancel its default and Escape button.
            if (botoes == contexto::Botoes::SimNaoCancelar) {
                caixa.addButton(QMessageBox::Cancel)->setText(QStringLiteral("Cancelar"));
                caixa.setDefaultButton(QMessageBox::Cancel);
                caixa.setEscapeButton(QMessageBox::Cancel);
            }
            break;
    }
    QPushButton* botaoDaAcao =
        acao ? caixa.addButton(acao->texto, QMessageBox::ActionRole) : nullptr;
    const int escolha = caixa.exec();
    // For a button that is not a standard one the result of `exec` is opaque, so the switch below
    // could not tell it; it is recognised by its pointer first.
    if (botaoDaAcao && caixa.clickedButton() == botaoDaAcao) {
        acao->aoEscolher();
        return contexto::respostaPadrao(botoes);
    }
    switch (escolha) {
        case QMessageBox::Cancel:
            return Resposta::Cancelar;
        case QMessageBox::Yes:
            return Resposta::Sim;
        case QMessageBox::No:
            return Resposta::Nao;
        default:
            return Resposta::Ok;
    }
}

void respostasDeTeste(std::deque<contexto::Resposta> respostas,
                      std::function<void(const contexto::Caixa&)> aoMostrar) {
    teste().ativo = true;
    teste().respostas = std::move(respostas);
    teste().aoMostrar = std::move(aoMostrar);
    teste().mostradas.clear();
}

const std::vector<contexto::Caixa>& caixasMostradas() {
    // This is the live list: later boxes are appended to it and `respostasDeTeste` empties it.
    // Copy it to keep a snapshot.
    return teste().mostradas;
}

void mostraFalhaArquivo(QWidget* pai, const store::Status& s) {
    // With the text "Disco cheio" and code 5 the box reads "Erro: Disco cheio" and, on the next
    // line, "5".
    mostraCaixa(pai, "Erro grave", "Erro: " + s.texto + "|" + std::to_string(s.codigo),
                contexto::Icone::Pare);
}

}  // namespace gui
