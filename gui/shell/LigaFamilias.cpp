// The frame is the one place that knows every window family: it fills in the table through which
// one family opens another's windows (gui/comum/Aberturas.h).
#include "gui/comum/Aberturas.h"
#include "gui/diagnostico/JanelaConferencia.h"
#include "gui/diagnostico/JanelaLinha.h"
#include "gui/formularios/UpdateVXDAT900.h"
#include "gui/formularios/UpdateVXDAT9CC.h"
#include "gui/relatorios/ProgressoRelatorio.h"

namespace gui {

namespace {

// `formulario` placed through `abre` in section `secao`; `aoTerminar` when it ends.
void abreFormulario(FormularioRegistro* formulario, const QString& secao, const AbreJanela& abre,
                    std::function<void(bool)> aoTerminar) {
    QObject::connect(formulario, &FormularioRegistro::terminou, formulario, std::move(aoTerminar));
    abre(formulario, secao);
}

// Filled before main: the window tests open windows without a main window.
const bool ligadas = [] {
    Aberturas& a = aberturas();
    a.formularioParametros = [](Sessao& sessao, Pedido pedido, std::int64_t rowid,
                                const AbreJanela& abre, std::function<void(bool)> aoTerminar) {
        abreFormulario(new UpdateVXDAT900(sessao, pedido, rowid), QStringLiteral("UpdateVXDAT900"),
                       abre, std::move(aoTerminar));
    };
    a.formularioMedias = [](Sessao& sessao, Pedido, std::int64_t rowid, const AbreJanela& abre,
                            std::function<void(bool)> aoTerminar) {
        abreFormulario(new UpdateVXDAT9CC(sessao, rowid), QStringLiteral("UpdateVXDAT9CC"), abre,
                       std::move(aoTerminar));
    };
    a.excluiParametros = &UpdateVXDAT900::exclui;
    a.linhaDoArquivo = &abreLinhaDoArquivo;
    a.linhaDoTexto = &abreLinhaDoTexto;
    a.conferencia = &abreConferencia;
    a.listaDeErros = [](Sessao& sessao, const AbreJanela& abre) {
        imprimeListaErros(sessao, abre);
    };
    return true;
}();

}  // namespace

}  // namespace gui
