// The message boxes of the desktop program: a caption, a text in which "|" starts a new line, one
// of the system's icons and its buttons.
//
// Tests pre-set the answers (`respostasDeTeste`): from then on no box is shown; each one is
// recorded in `caixasMostradas` and answered from the queue, or with contexto::respostaPadrao once
// the queue is empty.
//
// GUI thread only (the Qt Interacao brings the boxes of a worker thread here).
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

#include "contexto/Interacao.h"
#include "store/Status.h"

class QWidget;

namespace gui {

// A button added beside a box's own. Choosing it answers the box as nobody being there would
// (contexto::respostaPadrao) and, once the box is gone, calls `aoEscolher`. In the test mode it is
// never chosen.
struct AcaoDaCaixa {
    QString texto;
    std::function<void()> aoEscolher;
};

contexto::Resposta mostraCaixa(QWidget* pai, std::string_view titulo, std::string_view texto,
                               contexto::Icone icone,
                               contexto::Botoes botoes = contexto::Botoes::Ok,
                               const AcaoDaCaixa* acao = nullptr);

// The text of a box as shown: "|" turned into line breaks.
QString textoDaCaixa(std::string_view texto);

// Switches the test mode on, with `respostas` queued, and forgets the boxes recorded so far.
// `aoMostrar`, when given, is called with each box before it is answered, as a user would look
// at it (a run that showed it waits meanwhile).
void respostasDeTeste(std::deque<contexto::Resposta> respostas = {},
                      std::function<void(const contexto::Caixa&)> aoMostrar = {});
const std::vector<contexto::Caixa>& caixasMostradas();

// The storage layer's failure `s` in the box every stage shows ("Erro grave").
void mostraFalhaArquivo(QWidget* pai, const store::Status& s);

}  // namespace gui
