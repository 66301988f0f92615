/*
 * Builds a list window from its description and keeps rows, totals and exports in step with the
 * applied filter and the sort order. The constructor makes the controls, sets the applied values
 * to their neutral state and reads the list. Later a change of tab, the filter button, an
 * immediate option or replaced files lead to releia, which turns the applied values into a
 * condition and stores it for definicao. An export therefore follows what is listed, not what is
 * typed. Sums and exports run as jobs that report back to the window: a new sum cancels the
 * previous one, while a running export blocks another.
 */
#include "gui/listas/JanelaLista.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/comum/Caixas.h"
#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "gui/comum/Unidades.h"
#include "gui/listas/ModeloLista.h"
#include "run/ArquivoIni.h"
#include "run/ExportaLista.h"

namespace gui {

namespace {

// What a job of sums hands back. The first result is the row count; after it come the sums, in the
// order of the totals that have an expression.
struct Soma {
    int rc = 0;
    std::vector<std::int64_t> resultado;
};

// Filled by the export job and read when it ends. The line count is the last one reported as
// progress.
struct Exportacao {
    int rc = 0;
    std::string erro;
    std::int64_t linhas = 0;
};

// The design's width, but never less than its title needs nor than the widest value the column
// can show: fonts wider than the design's must cut neither. A free text (a name, a farm, a
// municipality, an error) is sized for its whole length in capitals, as the files write them,
// except where it stays in view: there it keeps the design's width, which leaves the list room to
// scroll beside the fixed columns.
int larguraDaColuna(const ColunaLista& coluna, const QTableView& tabela, int indice) {
    // The header is asked for the room its title needs, so the model must already be set on the
    // table. The design width is in dialog units and grows with the table's font.
    int largura = std::max(emPixels(coluna.largura, 0, tabela.font()).width(),
                           tabela.horizontalHeader()->sectionSizeHint(indice));
    if (coluna.fixa && coluna.formato.formato == reports::Formato::Texto &&
        coluna.caracteres == Caracteres::Livre)
        return largura;
    return std::max(largura,
                    larguraParaTexto(tabela, avancoDoValorMaisLargo(coluna, tabela.font())));
}

// The file dialog returns the chosen filter as this whole text, and escolheDestino compares it to
// find the format. The dialog and the comparison must use the same constant.
const QString filtroXlsx = QStringLiteral("Planilha Excel (*.xlsx)");
const QString filtroCsv = QStringLiteral("CSV (*.csv)");
const QString extensaoXlsx = QStringLiteral(".xlsx");
const QString textoExportar = QStringLiteral("E&xportar...");
const QString textoCancelarExportacao = QStringLiteral("Cancelar e&xportação");
// Where the format last chosen for an export is kept, for every list alike.
constexpr const char* secaoExportacao = "Exportacao";
constexpr const char* chaveFormato = "Formato";

// Pads with zeros on the left, 123 giving 00000123. A longer number is not cut.
QString oitoDigitos(qlonglong n) {
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

}  // namespace

// The model is built from the member descricao_, since the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so descricao_ has to be declared
// before modelo_.
JanelaLista::JanelaLista(Sessao& sessao, DescricaoLista descricao, AbreJanela abreJanela,
                         QWidget* pai)
    : QWidget(pai),
      sessao_(sessao),
      abreJanela_(std::move(abreJanela)),
      descricao_(std::move(descricao)),
      modelo_(new ModeloLista(sessao.pastaTrabalho, descricao_, this)),
      tabela_(new TabelaLista(this)),
      botoes_(new QHBoxLayout) {
    setObjectName(descricao_.nome);
    setWindowTitle(descricao_.titulo);
    auto* layout = new QVBoxLayout(this);
    // Made in the order Tab goes through them.
    if (descricao_.ordens.size() > 1) montaAbas(layout);
    montaTabela(layout);
    if (!descricao_.filtro.empty() || !descricao_.totais.empty()) montaFiltroETotais(layout);
    montaBotoes(layout);

    // One value per filter control, at the same index. They must exist before the first releia,
    // because the conditions read them by position without checking the size. Zero and the empty
    // text match the state in which the controls are created and mean no restriction.
    aplicados_.resize(descricao_.filtro.size());
    for (std::size_t i = 0; i < descricao_.filtro.size(); ++i)
        aplicados_[i] = descricao_.filtro[i].tipo == ControleFiltro::Tipo::Texto
                            ? QVariant(QString())
                            : QVariant(0);
    releia();
    // The window opens on its list: the arrows, the page keys and locate work at once.
    tabela_->setFocus();
    vigiaArquivos();
}

JanelaLista::~JanelaLista() = default;

void JanelaLista::montaAbas(QVBoxLayout* layout) {
    abas_ = new QTabBar(this);
    abas_->setObjectName(QStringLiteral("abasOrdem"));
    for (const OrdemLista& o : descricao_.ordens)
        abas_->addTab(QString::fromStdString(o.aba));
    // Connected after the tabs are added: the first tab added becomes current and emits this
    // signal, which would read the list before the window is built.
    connect(abas_, &QTabBar::currentChanged, this, [this] { releia(); });
    layout->addWidget(abas_);
    // Tab goes down the window as it reads: the tabs, the list, its filter, the buttons.
    setTabOrder(abas_, tabela_);
}

void JanelaLista::montaTabela(QVBoxLayout* layout) {
    tabela_->setObjectName(QStringLiteral("lista"));
    tabela_->setToolTip(descricao_.dicaLista);
    tabela_->setModel(modelo_);
    QStringList grupos;
    int primeiraFixa = -1, fixas = 0;
    for (std::size_t c = 0; c < descricao_.colunas.size(); ++c) {
        const ColunaLista& coluna = descricao_.colunas[c];
        const int col = static_cast<int>(c);
        grupos << QString::fromStdString(coluna.grupo);
        // The fixed columns are passed on as one block, from the first to the last marked. If
        // columns 1 and 3 are marked, the block starts at 1 and has 3 columns, taking column 2
        // with it.
        if (coluna.fixa) {
            if (primeiraFixa < 0) primeiraFixa = col;
            fixas = col - primeiraFixa + 1;
        }
        if (coluna.largura == 0)
            tabela_->setColumnHidden(col, true);
        else
            tabela_->setColumnWidth(col, larguraDaColuna(coluna, *tabela_, col));
    }
    tabela_->horizontalHeader()->setStretchLastSection(true);
    // With no fixed column the start is still -1 and is raised to 0, with a count of 0.
    tabela_->configura(std::max(primeiraFixa, 0), fixas, grupos);
    // Lets eventFilter see the keys before the table uses them.
    tabela_->installEventFilter(this);
    // A double click acts as the change button. In a window that has set none, or while it is
    // disabled, nothing happens.
    connect(tabela_, &QAbstractItemView::doubleClicked, this, [this] {
        if (alterar_ && alterar_->isEnabled()) alterar_->click();
    });
    layout->addWidget(tabela_, 1);
}

void JanelaLista::montaFiltroETotais(QVBoxLayout* layout) {
    auto* barra = new QHBoxLayout;
    if (!descricao_.filtro.empty()) montaFiltro(barra);
    barra->addStretch();
    QHBoxLayout* totais = montaTotais();
    // Totals that would make the window wider than its design stand on a row of their own.
    const QMargins margens = layout->contentsMargins();
    // The width needed is that of the filter bar, the totals, the gap between them and both side
    // margins, held against the designed width from sizeHint.
    if (barra->sizeHint().width() + barra->spacing() + totais->sizeHint().width() + margens.left() +
            margens.right() <=
        sizeHint().width()) {
        barra->addLayout(totais);
        layout->addLayout(barra);
    } else {
        // The stretch in front keeps the totals at the right, where they would stand beside the
        // filter.
        totais->insertStretch(0);
        layout->addLayout(barra);
        layout->addLayout(totais);
    }
}

QHBoxLayout* JanelaLista::montaTotais() {
    auto* totais = new QHBoxLayout;
    for (const TotalLista& t : descricao_.totais) {
        auto* coluna = new QVBoxLayout;
        auto* rotulo = new QLabel(t.rotulo, this);
        auto* valor = new QLabel(this);
        valor->setObjectName(QStringLiteral("total") + QString::number(totais_.size()));
        valor->setFrameShape(QFrame::StyledPanel);
        valor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The label briefly holds the widest text its format can give, so that its size hint can
        // be taken as the minimum width, and is then cleared. Without this the labels would change
        // width as sums arrive.
        valor->setText(
            formaMaisLarga(QFontMetricsF(valor->fontMetrics()), modeloDoFormato(t.formato)));
        valor->setMinimumWidth(valor->sizeHint().width());
        valor->clear();
        rotulo->setBuddy(valor);
        coluna->addWidget(rotulo);
        coluna->addWidget(valor);
        totais->addLayout(coluna);
        totais_.push_back(valor);
    }
    return totais;
}

void JanelaLista::montaBotoes(QVBoxLayout* layout) {
    barraExportacao_ = new QProgressBar(this);
    barraExportacao_->setObjectName(QStringLiteral("barraExportacao"));
    barraExportacao_->setMaximumWidth(200);
    barraExportacao_->hide();
    // The order in this bar matters: adicionaBotao inserts before the last item, so the exit
    // button has to be added last.
    botoes_->addWidget(barraExportacao_);
    exportar_ = new QPushButton(textoExportar, this);
    exportar_->setObjectName(QStringLiteral("botaoExportar"));
    exportar_->setToolTip(QStringLiteral("Exportar a lista para uma planilha (XLSX ou CSV)"));
    // The same button, and its key, stops an export under way.
    connect(exportar_, &QPushButton::clicked, this, [this] {
        if (exportacao_.emAndamento()) {
            // This asks for a stop and no more. The button keeps its cancel text until the job has
            // ended and its closing function restores it.
            exportacao_.pedeParada();
            return;
        }
        const QString destino = escolheDestino();
        if (!destino.isEmpty()) exporta(destino);
    });
    botoes_->addWidget(exportar_);
    sair_ = new QPushButton(descricao_.textoSair, this);
    sair_->setObjectName(QStringLiteral("botaoSair"));
    sair_->setToolTip(descricao_.dicaSair);
    connect(sair_, &QPushButton::clicked, this, [this] { fechaJanela(this); });
    botoes_->addStretch();
    botoes_->addWidget(sair_);
    layout->addLayout(botoes_);
}

// A run of the other program (or of this one) puts new files in place of those the list shows:
// it follows, rather than showing the old run and holding its files open. A look at the files'
// names costs a stat each; a window waiting for its form is left as it is.
void JanelaLista::vigiaArquivos() {
    // A child of the window, so the looks at the files end with it.
    auto* vigia = new QTimer(this);
    connect(vigia, &QTimer::timeout, this, [this] {
        if (isEnabled() && modelo_->arquivoSubstituido()) releiaNoMesmoLugar();
    });
    vigia->start(1000);
}

void JanelaLista::montaFiltro(QHBoxLayout* barra) {
    // The controls are stored in the order of their descriptions. aplicaFiltro depends on the
    // shared index to know the type of each control and where its value goes.
    for (const ControleFiltro& c : descricao_.filtro) {
        QWidget* controle = criaControle(c);
        controle->setObjectName(QStringLiteral("filtro") +
                                QString::number(controlesFiltro_.size()));
        controle->setToolTip(c.dica);
        // An option group shows its caption in its own frame and needs no separate label.
        if (c.tipo != ControleFiltro::Tipo::Opcoes) {
            auto* rotulo = new QLabel(c.rotulo, this);
            rotulo->setBuddy(controle);
            barra->addWidget(rotulo);
        }
        barra->addWidget(controle);
        controlesFiltro_.push_back(controle);
    }
    auto* aplicar = new QToolButton(this);
    aplicar->setObjectName(QStringLiteral("botaoFiltro"));
    aplicar->setIcon(QIcon(QStringLiteral(":/recursos/filtro.svg")));
    aplicar->setIconSize(QSize(20, 20));
    aplicar->setToolTip(descricao_.dicaAplicar);
    aplicar->setAccessibleName(QStringLiteral("Aplicar filtro"));
    connect(aplicar, &QToolButton::clicked, this, [this] { aplicaFiltro(); });
    barra->addWidget(aplicar);
}

QWidget* JanelaLista::criaControle(const ControleFiltro& c) {
    switch (c.tipo) {
        case ControleFiltro::Tipo::Codigo: {
            // Starts at 00000000, which the conditions take as no restriction by code.
            auto* e = new QLineEdit(oitoDigitos(0), this);
            e->setValidator(new QIntValidator(0, 99999999, e));
            e->setMaxLength(8);
            e->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 16);
            // Restores the eight digits once the user leaves the field or presses Enter, so 123 is
            // shown as 00000123.
            connect(e, &QLineEdit::editingFinished, e,
                    [e] { e->setText(oitoDigitos(e->text().toLongLong())); });
            return e;
        }
        case ControleFiltro::Tipo::Lista: {
            auto* l = new QComboBox(this);
            l->addItems(c.opcoes);
            return l;
        }
        case ControleFiltro::Tipo::Opcoes:
            return criaOpcoes(c);
        case ControleFiltro::Tipo::Texto: {
            auto* e = new QLineEdit(this);
            e->setMaxLength(c.caracteres);
            e->setFixedWidth(fontMetrics().horizontalAdvance(QString(c.caracteres, '0')) + 12);
            return e;
        }
    }
    return nullptr;
}

QGroupBox* JanelaLista::criaOpcoes(const ControleFiltro& c) {
    auto* g = new QGroupBox(c.rotulo, this);
    auto* linha = new QHBoxLayout(g);
    // The id of each button is the index of its option, and that id is the applied value. The
    // lambda below captures the count of controls before this one is stored, which is the index it
    // is about to receive. The signal used comes from clicks, so checking the first option here
    // starts no read.
    auto* grupo = new QButtonGroup(g);
    for (int i = 0; i < c.opcoes.size(); ++i) {
        auto* r = new QRadioButton(c.opcoes[i], g);
        r->setChecked(i == 0);
        grupo->addButton(r, i);
        linha->addWidget(r);
    }
    // The option alone: what is typed elsewhere waits for the filter button.
    if (c.aplicaAoMudar)
        connect(grupo, &QButtonGroup::idClicked, this,
                [this, indice = controlesFiltro_.size()](int opcao) {
                    aplicados_[indice] = opcao;
                    releia();
                });
    return g;
}

void JanelaLista::aplicaFiltro() {
    // The casts rely on criaControle having made the matching widget for each type; change both
    // together.
    for (std::size_t i = 0; i < controlesFiltro_.size(); ++i) {
        QWidget* c = controlesFiltro_[i];
        switch (descricao_.filtro[i].tipo) {
            case ControleFiltro::Tipo::Codigo:
                // An emptied field converts to 0 and so lists every code.
                aplicados_[i] = static_cast<QLineEdit*>(c)->text().toLongLong();
                break;
            case ControleFiltro::Tipo::Lista:
                aplicados_[i] = static_cast<QComboBox*>(c)->currentIndex();
                break;
            case ControleFiltro::Tipo::Opcoes:
                aplicados_[i] = c->findChild<QButtonGroup*>()->checkedId();
                break;
            case ControleFiltro::Tipo::Texto:
                aplicados_[i] = static_cast<QLineEdit*>(c)->text();
                break;
        }
    }
    releia();
}

void JanelaLista::releia() {
    std::string filtro;
    std::vector<store::Valor> parametros;
    if (descricao_.condicao) descricao_.condicao(aplicados_, &filtro, &parametros);
    // Kept for definicao, so that a later export repeats this filter even if the controls have
    // been edited since.
    filtroAplicado_ = filtro;
    parametrosAplicados_ = parametros;
    // Without tabs the window has at most one order, the first.
    const int ordem = abas_ ? abas_->currentIndex() : 0;
    // A failed read is shown, and the steps below still run on whatever rows the model reports.
    if (modelo_->le(ordem, filtro, parametros) != 0) mostraFalha();
    if (modelo_->rowCount() > 0) selecionaLinha(0);
    // The totals get the same condition and parameters as the list, so both cover the same rows.
    if (!descricao_.totais.empty()) somaTotais(filtro, parametros);
}

// Rereads after the files were replaced and tries to return to the record that was selected.
// releia puts the selection on the first row, and there it stays when the record is gone or the
// order's key is not an integer.
void JanelaLista::releiaNoMesmoLugar() {
    const OrdemLista& ordem =
        descricao_.ordens[static_cast<std::size_t>(abas_ ? abas_->currentIndex() : 0)];
    const int antes = linhaAtual();
    int coluna = -1;
    // Looks for the column that shows the first field of the order's key, since the model gives
    // values by column.
    if (!ordem.chave.empty())
        for (std::size_t c = 0; c < descricao_.colunas.size(); ++c)
            if (descricao_.colunas[c].expressao == "R." + ordem.chave.front())
                coluna = static_cast<int>(c);
    // Read before releia, which replaces the rows it comes from.
    const store::Valor chave =
        antes >= 0 && coluna >= 0 ? modelo_->valor(antes, coluna) : store::Valor{};
    releia();
    if (antes < 0) return;
    // An order without a key has just the row number to go by. Row 50 of a list that now has 20
    // rows becomes row 19; an empty list gives -1, which selecionaLinha ignores.
    if (ordem.chave.empty()) {
        selecionaLinha(std::min(antes, modelo_->rowCount() - 1));
    } else if (const auto* n = std::get_if<std::int64_t>(&chave)) {
        // The row found need not hold the number sought, so its value is compared before it is
        // selected. Where several rows share the key, the selection may land on another of them.
        const int linha = modelo_->localiza(*n);
        if (linha >= 0 && linha < modelo_->rowCount() && modelo_->valor(linha, coluna) == chave)
            selecionaLinha(linha);
    }
}

void JanelaLista::mostraFalha() {
    const store::Status s = modelo_->status();
    mostraCaixa(this, "Erro grave",
                std::string(descricao_.esquema->descritor->nomeArquivo) + "|Erro: " + s.texto +
                    "|" + std::to_string(s.codigo),
                contexto::Icone::Pare);
}

void JanelaLista::somaTotais(const std::string& filtro,
                             const std::vector<store::Valor>& parametros) {
    // A newer pass replaces the one under way.
    soma_.cancela();
    store::DefinicaoConsulta def;
    def.principal = descricao_.esquema;
    def.comNomesDeB = descricao_.comNomesDeB;
    def.filtro = filtro;
    def.parametros = parametros;
    // Totals without an expression are left out, as the row count comes back anyway.
    std::vector<std::string> somas;
    for (const TotalLista& t : descricao_.totais)
        if (!t.soma.empty()) somas.push_back(t.soma);
    // Shared between the job and the function that interrupts it, so the query lives as long as
    // either may use it.
    auto consulta = std::make_shared<store::SomaConsulta>(sessao_.pastaTrabalho, std::move(def),
                                                          std::move(somas));
    setCursor(Qt::BusyCursor);
    soma_ = trabalhos_.inicia(
        [consulta] {
            Soma soma;
            soma.rc = consulta->calcula(&soma.resultado);
            return soma;
        },
        [this](const Soma& soma) {
            unsetCursor();
            // A read failure keeps the totals shown before.
            if (soma.rc == 0) {
                // Position 0 is the count, so the sums start at 1 and advance just for totals that
                // have one. In the A window the three labels take results 1, 2 and 0.
                std::size_t proxima = 1;
                for (std::size_t i = 0; i < descricao_.totais.size(); ++i) {
                    const TotalLista& total = descricao_.totais[i];
                    const std::int64_t v =
                        total.soma.empty() ? soma.resultado[0] : soma.resultado[proxima++];
                    totais_[i]->setText(QString::fromStdString(
                        reports::formataNumero(total.formato, {v, total.escala})));
                }
            }
            // Sent after a failed sum too, so a listener must not take it as proof of new values.
            emit totaisCalculados();
        },
        {.interrompe = [consulta] { consulta->interrompe(); }});
}

// The query as last applied, with the order of the current tab. exporta copies it into the job.
store::DefinicaoConsulta JanelaLista::definicao() const {
    store::DefinicaoConsulta def = reports::definicaoDe(
        descricao_, static_cast<std::size_t>(abas_ ? abas_->currentIndex() : 0));
    def.filtro = filtroAplicado_;
    def.parametros = parametrosAplicados_;
    return def;
}

QString JanelaLista::escolheDestino() {
    // The format last chosen is offered first; XLSX until one is.
    run::ArquivoIni ini(sessao_.arquivoIni());
    ini.carrega();
    // A missing setting, or one other than "csv", offers XLSX.
    const bool csv = ini.valor(secaoExportacao, chaveFormato) == std::optional<std::string>("csv");
    const QString pasta = QString::fromStdString(sessao_.pastaTrabalho.string());
    QFileDialog dialogo(this, QStringLiteral("Exportar a lista"), pasta);
    dialogo.setObjectName(QStringLiteral("dialogoExportar"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setNameFilters({filtroXlsx, filtroCsv});
    auto sufixo = [](const QString& filtro) {
        return filtro == filtroCsv ? QStringLiteral("csv") : QStringLiteral("xlsx");
    };
    dialogo.selectNameFilter(csv ? filtroCsv : filtroXlsx);
    dialogo.setDefaultSuffix(sufixo(dialogo.selectedNameFilter()));
    dialogo.selectFile(descricao_.nome + QLatin1Char('.') + sufixo(dialogo.selectedNameFilter()));
    // Keeps the suffix that the dialog adds in line with the filter while the user switches
    // between them. The captured locals outlive the connection's use, as exec returns before they
    // go out of scope.
    connect(&dialogo, &QFileDialog::filterSelected, &dialogo,
            [&](const QString& filtro) { dialogo.setDefaultSuffix(sufixo(filtro)); });
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return {};
    QString destino = dialogo.selectedFiles().constFirst();
    // An ending the user typed chooses the format; a name without one gets the chosen filter's.
    QString formato = sufixo(dialogo.selectedNameFilter());
    // The result always carries one of the two endings, and exporta reads the format from it.
    // "lista.CSV" gives CSV even under the Excel filter; "lista.v1" under that filter becomes
    // "lista.v1.xlsx".
    if (destino.endsWith(extensaoXlsx, Qt::CaseInsensitive))
        formato = QStringLiteral("xlsx");
    else if (destino.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        formato = QStringLiteral("csv");
    else
        destino += QLatin1Char('.') + formato;
    // Reached after the dialog is accepted, so a cancelled one leaves the stored choice alone.
    ini.define(secaoExportacao, chaveFormato, formato.toStdString());
    ini.grava();
    return destino;
}

void JanelaLista::exporta(const QString& destino) {
    if (exportacao_.emAndamento()) return;
    barraExportacao_->setValue(0);
    barraExportacao_->show();
    exportar_->setText(textoCancelarExportacao);
    const run::FormatoExportacao formato = destino.endsWith(extensaoXlsx, Qt::CaseInsensitive)
                                               ? run::FormatoExportacao::Xlsx
                                               : run::FormatoExportacao::Csv;
    // The job receives copies of the query, folder and columns. Changing the tab or the filter
    // during an export does not alter what is being written.
    exportacao_ = trabalhos_.inicia(
        [destino, formato, def = definicao(), pasta = sessao_.pastaTrabalho,
         colunas = descricao_.colunas](const Andamento& andamento) {
            Exportacao e;
            e.rc = run::exportaLista(
                pasta, colunas, def, formato, destino.toStdString(),
                [&](std::int64_t feitas, std::int64_t total) {
                    e.linhas = feitas;
                    // 250 of 1000 rows is 25 percent. A total of zero counts as finished, which
                    // also avoids the division.
                    andamento.informa(total > 0 ? static_cast<int>(feitas * 100 / total) : 100);
                },
                andamento.sinalCancelado(), &e.erro);
            return e;
        },
        [this, destino](const Exportacao& e) {
            // The bar and the button go back to rest for each outcome, before a box can hold the
            // user up.
            barraExportacao_->hide();
            exportar_->setText(textoExportar);
            if (e.rc == 0)
                mostraCaixa(this, "Exportação",
                            "Lista exportada:|" + std::to_string(e.linhas) + " linhas em " +
                                destino.toStdString(),
                            contexto::Icone::Exclamacao);
            // Stopped by the user, who needs no box to know it.
            else if (e.rc != store::erro::Interrompido)
                mostraCaixa(this, "Exportação", "A lista não foi exportada.|" + e.erro,
                            contexto::Icone::Pare);
            // Goes out after success, failure and cancellation alike; the code tells them apart.
            emit exportacaoTerminada(e.rc);
        },
        {.aoInformar = [this](int percentual) { barraExportacao_->setValue(percentual); }});
}

bool JanelaLista::somando() const {
    return soma_.emAndamento();
}

QStringList JanelaLista::totais() const {
    QStringList r;
    for (const QLabel* l : totais_)
        r << l->text();
    return r;
}

// Gives -1 when no cell is current, which releiaNoMesmoLugar takes as no place to return to.
int JanelaLista::linhaAtual() const {
    const QModelIndex i = tabela_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void JanelaLista::selecionaLinha(int linha) {
    // Callers may pass a row worked out from an empty list, such as -1.
    if (linha < 0 || linha >= modelo_->rowCount()) return;
    // The current cell goes in the first visible column; in a hidden one it could not be seen.
    int coluna = 0;
    while (coluna < modelo_->columnCount() && tabela_->isColumnHidden(coluna))
        ++coluna;
    tabela_->setCurrentIndex(modelo_->index(linha, coluna));
}

QPushButton* JanelaLista::adicionaBotao(const QString& texto, const QString& dica) {
    auto* b = new QPushButton(texto, this);
    b->setToolTip(dica);
    // The exit button is the last item. With the progress bar, the export button, the stretch and
    // the exit button in place, the first new button enters at position 3, and later ones follow
    // it in the order they are added.
    botoes_->insertWidget(botoes_->count() - 1, b);
    // Made after "&Sair", it still comes before it with Tab, as it stands.
    setTabOrder(b, sair_);
    return b;
}

// A null button leaves its key to the table. The double click uses the change button as well.
void JanelaLista::defineBotoesDeTeclas(QAbstractButton* incluir, QAbstractButton* excluir,
                                       QAbstractButton* alterar) {
    incluir_ = incluir;
    excluir_ = excluir;
    alterar_ = alterar;
}

bool JanelaLista::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != tabela_ || evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(objeto, evento);
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    // Returns whether the button exists, not whether it was pressed. The key of a disabled button
    // is thus swallowed, while a key with no button goes on to the table.
    auto pressiona = [](QAbstractButton* b) {
        if (b && b->isEnabled()) b->click();
        return b != nullptr;
    };
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (tecla->key() == Qt::Key_Insert) return pressiona(incluir_);
    if (tecla->key() == Qt::Key_Delete) return pressiona(excluir_);
    if (enter && (tecla->modifiers() & Qt::ControlModifier)) return pressiona(alterar_);

    const OrdemLista& ordem =
        descricao_.ordens[static_cast<std::size_t>(abas_ ? abas_->currentIndex() : 0)];
    const QString texto = tecla->text();
    // In an order that allows it, a digit goes to the model's search instead of the table's own
    // keyboard search. The digit is consumed even when no row is found.
    if (ordem.localiza && texto.size() == 1 && texto[0].isDigit()) {
        const int linha = modelo_->localiza(texto[0].digitValue());
        // The search may point past the last row, and the selection then stops at the last one.
        if (linha >= 0) selecionaLinha(std::min(linha, modelo_->rowCount() - 1));
        return true;
    }
    return false;
}

// Converts the designed dialog units with the window's font, so the size follows the font.
// montaFiltroETotais uses it too, to decide where the totals fit.
QSize JanelaLista::sizeHint() const {
    return emPixels(descricao_.tamanho.width(), descricao_.tamanho.height(), font());
}

}  // namespace gui
