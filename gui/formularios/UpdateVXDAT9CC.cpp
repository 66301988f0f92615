/*
 * Corrects one stored record in place. The constructor opens the file, reads the record at rowid_
 * into lido_ and puts it in the entries; registroDaTela builds a whole record back from them, and
 * grava writes that one over the same rowid. alterado compares it with inicial_, taken from the
 * entries just after they were filled. The file stays open between the reading and the writing,
 * and the record last given to grava remains in sessao_, where the history key finds it.
 */
#include "gui/formularios/UpdateVXDAT9CC.h"

#include <QApplication>

#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Unidades.h"
#include "ui_UpdateVXDAT9CC.h"

namespace gui {

namespace {

// Every write commits at once: no transaction is held while the form waits for the user.
constexpr int modoFormulario = store::modo::LeituraEscrita | store::modo::NegaNada;

// DECIMAL(15,3): fifteen digits in thousandths.
constexpr std::int64_t limiteToneladas = 999'999'999'999'999;

}  // namespace

UpdateVXDAT9CC::UpdateVXDAT9CC(Sessao& sessao, std::int64_t rowid, QWidget* pai)
    : FormularioRegistro(pai),
      sessao_(sessao),
      rowid_(rowid),
      ui_(std::make_unique<Ui::UpdateVXDAT9CC>()),
      arquivo_(sessao.pastaTrabalho) {
    ui_->setupUi(this);
    // The limit counts thousandths, as the field does: 999999999999999 units are 999999999999.999
    // tonnes. registroDaTela relies on it when it builds the Decimal<15, 3>.
    ui_->entradaToneladasFornecidas->defineLimite(limiteToneladas);
    ui_->entradaToneladasAnalisadas->defineLimite(limiteToneladas);
    const QFont& f = font();
    const std::initializer_list<QWidget*> numeros = {ui_->entradaFundo,
                                                     ui_->entradaData,
                                                     ui_->entradaToneladasFornecidas,
                                                     ui_->entradaToneladasAnalisadas,
                                                     ui_->entradaCargasFornecidas,
                                                     ui_->entradaCargasAnalisadas};
    for (QWidget* entrada : numeros)
        entrada->setFixedWidth(emPixels(56, 0, f).width());
    ui_->entradaTipo->setFixedWidth(emPixels(12, 0, f).width());
    setFocusProxy(ui_->entradaFundo);

    connect(ui_->botaoOk, &QAbstractButton::clicked, this, &UpdateVXDAT9CC::gravaEFecha);
    connect(ui_->botaoSair, &QAbstractButton::clicked, this, &UpdateVXDAT9CC::sai);

    // Ties an entry to the function that restores its field alone. The history is looked up when
    // the key is pressed, so while the session holds none the key changes nothing. restaura is
    // copied into the inner function because the parameter ends with this call.
    const auto historico = [this](QWidget* entrada, auto restaura) {
        historicoNaTecla(entrada, [this, restaura] {
            if (sessao_.historicoUpdateVXDAT9CC) restaura(*sessao_.historicoUpdateVXDAT9CC);
        });
    };
    historico(ui_->entradaFundo,
              [this](const store::EXPCC& r) { ui_->entradaFundo->defineUnidades(r.CODFUN); });
    historico(ui_->entradaTipo,
              [this](const store::EXPCC& r) { ui_->entradaTipo->setText(textoDoCampo(r.TIPO)); });
    historico(ui_->entradaData,
              [this](const store::EXPCC& r) { ui_->entradaData->defineData(r.DATA); });
    historico(ui_->entradaToneladasFornecidas, [this](const store::EXPCC& r) {
        ui_->entradaToneladasFornecidas->defineUnidades(r.TONFOR.unidades());
    });
    historico(ui_->entradaToneladasAnalisadas, [this](const store::EXPCC& r) {
        ui_->entradaToneladasAnalisadas->defineUnidades(r.TONANA.unidades());
    });
    historico(ui_->entradaCargasFornecidas, [this](const store::EXPCC& r) {
        ui_->entradaCargasFornecidas->defineUnidades(r.CARFOR);
    });
    historico(ui_->entradaCargasAnalisadas, [this](const store::EXPCC& r) {
        ui_->entradaCargasAnalisadas->defineUnidades(r.CARANA);
    });

    // The record is sought only if the file opened. On either failure lido_ has received no
    // record, and the entries are filled from it as it was constructed.
    if (arquivo_.abreOuCria(modoFormulario) != 0 || arquivo_.buscaRowid(rowid_) != 0) {
        mostra(lido_);
        desisteAoAbrir(arquivo_.status());
        return;
    }
    lido_ = arquivo_.reg;
    mostra(lido_);
}

UpdateVXDAT9CC::~UpdateVXDAT9CC() = default;

QSize UpdateVXDAT9CC::sizeHint() const {
    return tamanhoDesenhado(this, 163, 156);
}

void UpdateVXDAT9CC::mostra(const store::EXPCC& registro) {
    ui_->entradaFundo->defineUnidades(registro.CODFUN);
    ui_->entradaTipo->setText(textoDoCampo(registro.TIPO));
    ui_->entradaData->defineData(registro.DATA);
    ui_->entradaToneladasFornecidas->defineUnidades(registro.TONFOR.unidades());
    ui_->entradaToneladasAnalisadas->defineUnidades(registro.TONANA.unidades());
    ui_->entradaCargasFornecidas->defineUnidades(registro.CARFOR);
    ui_->entradaCargasAnalisadas->defineUnidades(registro.CARANA);
    // Read back from the entries, not copied from registro: a value that an entry returns in
    // another form is then the same on both sides and does not count as a change by the user.
    inicial_ = registroDaTela();
}

// An invalid date comes out of here as the date read, so the result alone cannot show it; alterado
// and grava therefore ask the date entry itself.
store::EXPCC UpdateVXDAT9CC::registroDaTela() const {
    // The entries' limits keep every value within its field.
    store::EXPCC r = lido_;
    r.CODFUN = static_cast<store::Long>(ui_->entradaFundo->unidades());
    r.TIPO = campoDoTexto(ui_->entradaTipo->text());
    r.DATA = ui_->entradaData->data().value_or(lido_.DATA);
    // Tonnages travel as whole thousandths in both directions, with no floating point: 12.345
    // tonnes are 12345 units.
    r.TONFOR = store::Decimal<15, 3>::deUnidades(ui_->entradaToneladasFornecidas->unidades());
    r.TONANA = store::Decimal<15, 3>::deUnidades(ui_->entradaToneladasAnalisadas->unidades());
    r.CARFOR = static_cast<store::Long>(ui_->entradaCargasFornecidas->unidades());
    r.CARANA = static_cast<store::Long>(ui_->entradaCargasAnalisadas->unidades());
    return r;
}

bool UpdateVXDAT9CC::alterado() const {
    return !ui_->entradaData->data() || !mesmosCampos(registroDaTela(), inicial_);
}

QWidget* UpdateVXDAT9CC::primeiraEntrada() const {
    return ui_->entradaFundo;
}

void UpdateVXDAT9CC::fechaArquivo() {
    arquivo_.fecha();
}

bool UpdateVXDAT9CC::grava() {
    // A date that is no calendar date cannot be stored: the entry refuses it, as an entry refuses
    // what its picture does not take, with a beep and the cursor left in it.
    if (!ui_->entradaData->data()) {
        QApplication::beep();
        ui_->entradaData->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const store::EXPCC registro = registroDaTela();
    // Kept before the write, so the values typed can be recalled with the history key even when
    // the write fails.
    sessao_.historicoUpdateVXDAT9CC = registro;
    if (alteraNoLugar(arquivo_, rowid_, registro) != 0) {
        mostraFalhaArquivo(this, arquivo_.status());
        return false;
    }
    return true;
}

}  // namespace gui
