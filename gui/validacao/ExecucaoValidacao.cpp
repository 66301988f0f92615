#include "gui/validacao/ExecucaoValidacao.h"

#include <QtGlobal>

#include "contexto/Validacao.h"

namespace gui {

ExecucaoValidacao::ExecucaoValidacao(PedidoValidacao pedido, contexto::Interacao& ui, QObject* pai)
    : QThread(pai), pedido_(std::move(pedido)), ui_(ui) {}

void ExecucaoValidacao::run() {
    contexto::Validacao v(pedido_.pastaTrabalho, ui_);
    v.ANO = pedido_.ANO;
    v.MES = pedido_.MES;
    v.QZ = pedido_.QZ;
    run::PreparaValidacao prepara(v, pedido_.hoje);
    // The parameters are read again here: they may have changed since the window opened.
    if (!prepara.abre()) {
        emit terminou(run::Resultado::Recusado, 0, 0);
        return;
    }
    prepara.PASTADADOS = pedido_.PASTADADOS;
    prepara.PASTADESTINODADOS = pedido_.PASTADESTINODADOS;
    const run::Resultado r = prepara.valida();
    // The run stands whatever became of its record; the failure goes to the program's log.
    if (!prepara.statusHistorico().ok())
        qWarning("Histórico não gravado: %s", prepara.statusHistorico().texto.c_str());
    v.fechaTodos();
    emit terminou(r, prepara.N, prepara.P);
}

}  // namespace gui
