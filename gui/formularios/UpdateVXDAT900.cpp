#include "gui/formularios/UpdateVXDAT900.h"

#include <QTimer>

#include "checks/CpfCnpj.h"
#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/Unidades.h"
#include "run/Parametros.h"
#include "run/PreparaValidacao.h"
#include "ui_UpdateVXDAT900.h"

namespace gui {

namespace {

// Every write commits at once: no transaction is held while the form waits for the user.
constexpr int modoFormulario = store::modo::LeituraEscrita | store::modo::NegaNada;

// The CNPJ as the mask shows it: the number it reads as, in 14 digits, so a CNPJ stored without
// its leading zeros shows them; an alphanumeric CNPJ as it stands; a blank one blank.
QString cnpjParaMostrar(const store::Texto<14>& cnpj) {
    const std::string_view aparado = store::semBrancos(cnpj.vista());
    if (aparado.empty()) return {};
    if (checks::formatoCNPJAlfanumerico(aparado))
        return QString::fromLatin1(aparado.data(), static_cast<qsizetype>(aparado.size()));
    return QStringLiteral("%1").arg(checks::valorInteiro(aparado), 14, 10, QLatin1Char('0'));
}

// The characters typed into the mask, without its separators.
std::string cnpjDaMascara(const QString& texto) {
    std::string r;
    for (const QChar c : texto)
        if (c.isLetterOrNumber()) r += c.toLatin1();
    return r;
}

}  // namespace

UpdateVXDAT900::UpdateVXDAT900(Sessao& sessao, Pedido pedido, std::int64_t rowid, QWidget* pai)
    : FormularioRegistro(pai),
      sessao_(sessao),
      pedido_(pedido),
      rowid_(rowid),
      ui_(std::make_unique<Ui::UpdateVXDAT900>()),
      arquivo_(sessao.pastaTrabalho) {
    ui_->setupUi(this);
    setWindowTitle(pedido_ == Pedido::Inclusao
                       ? QStringLiteral("Inclusão de Dados de Parâmetros")
                       : QStringLiteral("Alteração de Dados de Parâmetros"));
    const QFont& f = font();
    ui_->entradaCodigo->setFixedWidth(emPixels(24, 0, f).width());
    ui_->entradaUnidade->setMinimumWidth(emPixels(130, 0, f).width());
    // The mask's characters, and room for the letters of an alphanumeric CNPJ.
    ui_->entradaCnpj->setFixedWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("00.000.000/0000-00")) +
        emPixels(16, 0, f).width());
    setFocusProxy(ui_->entradaCodigo);

    connect(ui_->opcaoSim, &QAbstractButton::toggled, this, [this](bool marcada) {
        if (marcada) clarificante_ = 'S';
    });
    connect(ui_->opcaoNao, &QAbstractButton::toggled, this, [this](bool marcada) {
        if (marcada) clarificante_ = 'N';
    });
    // The buttons take no focus from a click, so pressing one does not first accept the entry
    // being typed: "Cance&lar" asks its question without a CNPJ box before it.
    connect(ui_->botaoGravar, &QAbstractButton::clicked, this, &UpdateVXDAT900::gravaEFecha);
    connect(ui_->botaoCancelar, &QAbstractButton::clicked, this, &UpdateVXDAT900::sai);

    // The check of an entry runs once the focus has settled where the user sent it, so that its
    // box and the focus put back do not fight the move still going on.
    connect(ui_->entradaCodigo, &QLineEdit::editingFinished, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!terminado() && ui_->entradaCodigo->text() != codigoVerificado_) aceitaCodigo();
        });
    });
    connect(ui_->entradaCnpj, &QLineEdit::editingFinished, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!terminado() && ui_->entradaCnpj->text() != cnpjVerificado_) aceitaCnpj();
        });
    });

    const auto historico = [this](QLineEdit* entrada, auto valor) {
        historicoNaTecla(entrada, [this, entrada, valor] {
            if (sessao_.historicoUpdateVXDAT900)
                entrada->setText(valor(*sessao_.historicoUpdateVXDAT900));
        });
    };
    historico(ui_->entradaCodigo, [](const store::PAR& r) { return textoDoCampo(r.CODUSI); });
    historico(ui_->entradaUnidade, [](const store::PAR& r) { return textoDoCampo(r.NOMEUSINA); });
    historico(ui_->entradaRazaoSocial,
              [](const store::PAR& r) { return textoDoCampo(r.USI_EMPRESA); });
    historico(ui_->entradaCnpj, [](const store::PAR& r) { return cnpjParaMostrar(r.CGCUSINA); });

    if (arquivo_.abreOuCria(modoFormulario) != 0 ||
        (pedido_ != Pedido::Inclusao && arquivo_.buscaRowid(rowid_) != 0)) {
        mostra(lido_);
        desisteAoAbrir(arquivo_.status());
        return;
    }
    if (pedido_ != Pedido::Inclusao) lido_ = arquivo_.reg;
    mostra(lido_);
}

UpdateVXDAT900::~UpdateVXDAT900() = default;

QSize UpdateVXDAT900::sizeHint() const {
    return tamanhoDesenhado(this, 288, 137);
}

bool UpdateVXDAT900::exclui(Sessao& sessao, std::int64_t rowid, QWidget* pai) {
    store::ArquivoDados<store::PAR> arquivo(sessao.pastaTrabalho);
    if (arquivo.abreOuCria(modoFormulario) != 0 || arquivo.buscaRowid(rowid) != 0 ||
        arquivo.exclui() != 0 || arquivo.fecha() != 0) {
        const store::Status falha = arquivo.status();
        arquivo.fecha();
        mostraFalhaArquivo(pai, falha);
        return false;
    }
    return true;
}

void UpdateVXDAT900::mostra(const store::PAR& registro) {
    ui_->entradaCodigo->setText(textoDoCampo(registro.CODUSI));
    ui_->entradaUnidade->setText(textoDoCampo(registro.NOMEUSINA));
    ui_->entradaRazaoSocial->setText(textoDoCampo(registro.USI_EMPRESA));
    ui_->entradaCnpj->setText(cnpjParaMostrar(registro.CGCUSINA));
    defineClarificante(pedido_ == Pedido::Inclusao ? 'S' : registro.EMAILESC[0]);
    clarificanteInicial_ = clarificante_;
    inicial_ = registroDaTela();
    codigoVerificado_ = ui_->entradaCodigo->text();
    cnpjVerificado_ = ui_->entradaCnpj->text();
}

void UpdateVXDAT900::defineClarificante(char valor) {
    // Any other character than S or N checks neither option, and is kept unless one is chosen.
    clarificante_ = valor;
    if (valor == 'S') ui_->opcaoSim->setChecked(true);
    if (valor == 'N') ui_->opcaoNao->setChecked(true);
}

store::PAR UpdateVXDAT900::registroDaTela() const {
    store::PAR r = lido_;
    r.CODUSI = campoDoTexto(ui_->entradaCodigo->text());
    r.NOMEUSINA = campoDoTexto(ui_->entradaUnidade->text());
    r.USI_EMPRESA = campoDoTexto(ui_->entradaRazaoSocial->text());
    r.CGCUSINA = cnpjDaMascara(ui_->entradaCnpj->text());
    return r;
}

bool UpdateVXDAT900::alterado() const {
    return !mesmosCampos(registroDaTela(), inicial_) || clarificante_ != clarificanteInicial_;
}

QWidget* UpdateVXDAT900::primeiraEntrada() const {
    return ui_->entradaCodigo;
}

void UpdateVXDAT900::fechaArquivo() {
    arquivo_.fecha();
}

bool UpdateVXDAT900::aceitaCodigo() {
    codigoVerificado_ = ui_->entradaCodigo->text();
    // The code begins the names of the period's files.
    if (run::codigoUsinaSeguro(campoDoTexto(codigoVerificado_))) return true;
    mostraCaixa(this, "ERRO", run::textoCodigoUsinaInvalido, contexto::Icone::Exclamacao);
    ui_->entradaCodigo->setFocus(Qt::OtherFocusReason);
    return false;
}

bool UpdateVXDAT900::aceitaCnpj() {
    const std::optional<std::string> cnpj =
        run::normalizaCNPJUsina(cnpjDaMascara(ui_->entradaCnpj->text()));
    if (cnpj) ui_->entradaCnpj->setText(QString::fromLatin1(cnpj->data(), qsizetype(cnpj->size())));
    cnpjVerificado_ = ui_->entradaCnpj->text();
    if (cnpj) return true;
    mostraCaixa(this, "ERRO", "CNPJ está Errado!", contexto::Icone::Nenhum);
    ui_->entradaCnpj->setFocus(Qt::OtherFocusReason);
    return false;
}

bool UpdateVXDAT900::grava() {
    if (!aceitaCodigo() || !aceitaCnpj()) return false;
    store::PAR registro = registroDaTela();
    registro.EMAILESC = std::string(1, clarificante_);
    sessao_.historicoUpdateVXDAT900 = registro;

    int codigo = 0;
    if (pedido_ == Pedido::Inclusao) {
        arquivo_.reg = registro;
        codigo = arquivo_.adiciona();
    } else {
        codigo = alteraNoLugar(arquivo_, rowid_, registro);
    }
    if (codigo != 0) {
        mostraFalhaArquivo(this, arquivo_.status());
        return false;
    }
    return true;
}

}  // namespace gui
