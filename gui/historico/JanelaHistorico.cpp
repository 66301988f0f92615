/*
 * Lists the recorded runs and shows the details of one, or the comparison of two, in three more
 * tables fed by the same text model. Each read takes one path: le hands a function to trabalhos_,
 * which opens its own run::Historico, turns what it read into texts and returns a second function,
 * and only that one touches the models and widgets. pedido_ ties answers to choices: each change
 * of selection and each refreshed list raises it, and a detail answer with an older number is
 * dropped. ids_ is rebuilt together with the list's rows, so a selected row leads to its run.
 */
#include "gui/historico/JanelaHistorico.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <set>

#include "gui/comum/Janelas.h"
#include "gui/comum/Sessao.h"
#include "gui/comum/TabelaLista.h"
#include "run/Historico.h"
#include "ui_JanelaHistorico.h"

namespace gui {

// Rows of texts under fixed headings, some columns aligned right; the rows are replaced whole.
class ModeloTextos : public QAbstractTableModel {
  public:
    // aDireita holds column positions counted from 0, in the order of cabecalhos. A column left
    // out of it gets no alignment from the model, and the view's default applies.
    ModeloTextos(QStringList cabecalhos, std::set<int> aDireita, QObject* pai)
        : QAbstractTableModel(pai),
          cabecalhos_(std::move(cabecalhos)),
          aDireita_(std::move(aDireita)) {}

    // The swap stands between the two reset calls because views keep indexes and a selection that
    // refer to the old rows; the reset makes them drop both and ask for the new counts.
    void define(std::vector<QStringList> linhas) {
        beginResetModel();
        linhas_ = std::move(linhas);
        endResetModel();
    }

    // A valid parent is a cell, and cells of a flat table have no children; only the invalid root
    // index has rows.
    int rowCount(const QModelIndex& pai) const override {
        return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
    }
    int columnCount(const QModelIndex& pai) const override {
        return pai.isValid() ? 0 : static_cast<int>(cabecalhos_.size());
    }
    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid()) return {};
        // Neither position is checked against the data, so each row given to define must hold as
        // many texts as there are headings.
        if (papel == Qt::DisplayRole) return linhas_[static_cast<std::size_t>(i.row())][i.column()];
        if (papel == Qt::TextAlignmentRole && aDireita_.count(i.column()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao < cabecalhos_.size())
            return cabecalhos_[secao];
        return QAbstractTableModel::headerData(secao, o, papel);
    }

  private:
    QStringList cabecalhos_;
    std::set<int> aDireita_;
    std::vector<QStringList> linhas_;
};

namespace {

QString texto(const std::string& s) {
    return QString::fromStdString(s);
}

QString periodo(const run::Execucao& e) {
    return texto(run::textoDoPeriodo(e.ANO, e.MES, e.QZ));
}

QString inicio(const run::Execucao& e) {
    return texto(run::textoDataHora(e.inicio));
}

QString desfecho(const run::Execucao& e) {
    return texto(run::textoDoDesfecho(e.desfecho, e.passo));
}

// Reads the status of the very object whose call failed, so it has to be called while h still
// exists, which in this window means on the worker thread.
QString falha(const run::Historico& h) {
    return QStringLiteral("Não foi possível ler o histórico: ") + texto(h.status().texto);
}

// What a run was: where from and to, how it ended and its summary when it wrote one.
QString descricao(const run::Execucao& e) {
    // Each arg call fills the lowest markers still free: the id takes %1, the call with four texts
    // takes %2 to %5, then N takes %6 and P %7. Changing the order of the calls changes which
    // value lands where.
    QString d = QStringLiteral("Validação %1 (%2, usina %3), de %4: %5, N=%6, P=%7.")
                    .arg(e.id)
                    .arg(periodo(e), texto(e.codigoUsina), inicio(e), desfecho(e))
                    .arg(e.N)
                    .arg(e.P);
    // Both folders go in one call, which replaces in a single pass: a folder name that itself
    // contains "%2" is left as it is.
    d += QStringLiteral("\nOrigem: %1   Destino: %2")
             .arg(texto(e.pastaOrigem), texto(e.pastaDestino));
    // The supplied tonnage stands for the whole summary: when it is empty the other three totals
    // are left out too.
    if (!e.tonFornecida.empty())
        d +=
            QStringLiteral("\nTon fornecida %1, analisada %2; cargas fornecidas %3, analisadas %4.")
                .arg(texto(e.tonFornecida), texto(e.tonAnalisada), texto(e.cargaFornecida),
                     texto(e.cargaAnalisada));
    return d;
}

}  // namespace

// The four models are children of the window, which deletes them; the plain pointers only reach
// them. The column sets align numbers to the right, as {0, 4} does for "Nº" and "N".
JanelaHistorico::JanelaHistorico(Sessao& sessao, QWidget* pai)
    : QWidget(pai),
      sessao_(sessao),
      ui_(std::make_unique<Ui::JanelaHistorico>()),
      execucoes_(new ModeloTextos(
          {QStringLiteral("Nº"), QStringLiteral("Período"), QStringLiteral("Início"),
           QStringLiteral("Resultado"), QStringLiteral("N")},
          {0, 4}, this)),
      linhas_(new ModeloTextos({QStringLiteral("Numero"), QStringLiteral("Linha")}, {0}, this)),
      arquivos_(new ModeloTextos(
          {QStringLiteral("Arquivo"), QStringLiteral("Tamanho (bytes)"), QStringLiteral("SHA-256")},
          {1}, this)),
      diferenca_(
          new ModeloTextos({QStringLiteral("Situação"), QStringLiteral("Achado")}, {}, this)) {
    ui_->setupUi(this);
    const std::pair<QTableView*, ModeloTextos*> tabelas[] = {{ui_->tabelaExecucoes, execucoes_},
                                                             {ui_->tabelaLinhas, linhas_},
                                                             {ui_->tabelaArquivos, arquivos_},
                                                             {ui_->tabelaDiferenca, diferenca_}};
    for (const auto& [tabela, modelo] : tabelas) {
        tabela->setModel(modelo);
        tabela->verticalHeader()->hide();
        tabela->verticalHeader()->setDefaultSectionSize(tabela->fontMetrics().height() + 4);
        // Sized by their texts (a bounded sample of rows however many there are), the last one
        // taking the rest.
        tabela->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        tabela->horizontalHeader()->setStretchLastSection(true);
        tabela->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // In the list the outcome takes the rest, N stays at the right.
    ui_->tabelaExecucoes->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    ui_->tabelaExecucoes->horizontalHeader()->setStretchLastSection(false);
    // Connected only after setModel, because setModel gives the view a new selection model and a
    // connection to an earlier one would never report a choice.
    connect(ui_->tabelaExecucoes->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &JanelaHistorico::aoEscolher);
    connect(ui_->botaoAtualizar, &QAbstractButton::clicked, this, &JanelaHistorico::atualiza);
    connect(ui_->botaoSair, &QAbstractButton::clicked, this, [this] { fechaJanela(this); });
    setFocusProxy(ui_->tabelaExecucoes);
    atualiza();
}

// Widens the designed size until the runs table and the files table show their columns whole.
// Widths come from sample shapes in the current font and not from the rows, so the hint does not
// depend on what the history holds.
QSize JanelaHistorico::sizeHint() const {
    const QSize desenho = QWidget::sizeHint();
    const QFont& f = font();
    const QFontMetricsF m(f);
    auto forma = [&](QStringView modelo) { return avancoDoTexto(f, formaMaisLarga(m, modelo)); };
    const QChar letra = maisLargoDe(m, u"ABCD");
    const QChar hexadecimal = maisLargoDe(m, u"0123456789abcdef");
    // The longest step a run is refused at.
    const QString recusada =
        texto(run::textoDoDesfecho(run::Desfecho::Recusada, "Conversão de Arquivos B"));
    const std::pair<const QTableView*, std::vector<qreal>> tabelas[] = {
        {ui_->tabelaExecucoes,
         {forma(u"999999"), forma(u"9999-99-9"), forma(u"99/99/9999 99:99:99"),
          avancoDoTexto(f, recusada), forma(u"999999")}},
        {ui_->tabelaArquivos,
         {forma(QStringLiteral("9999999") + letra + QStringLiteral(".TXT")), forma(u"9999999999"),
          avancoDoTexto(f, QString(64, hexadecimal))}}};
    int largura = desenho.width();
    // The designed width less the table's own hint is what stands around the table, and the
    // columns' need is added to it. With a window of 500, a table hint of 300 and columns needing
    // 420, the result is 500 - 300 + 420 = 620; the largest result wins, and never less than the
    // design.
    for (const auto& [tabela, avancos] : tabelas) {
        int colunas = 2 * tabela->frameWidth() + tabela->verticalScrollBar()->sizeHint().width();
        // A column takes the wider of its heading and its widest value, so a long heading over
        // short numbers is not cut.
        for (std::size_t c = 0; c < avancos.size(); ++c)
            colunas += std::max(tabela->horizontalHeader()->sectionSizeHint(static_cast<int>(c)),
                                larguraParaTexto(*tabela, avancos[c]));
        // The window's own hint holds the table's with what stands around it.
        largura = std::max(largura, desenho.width() - tabela->sizeHint().width() + colunas);
    }
    return {largura, desenho.height()};
}

JanelaHistorico::~JanelaHistorico() = default;

// The result of the work is itself a function, so the list, one run, a comparison and an error
// message all pass through the same call without a result type for each.
void JanelaHistorico::le(std::function<std::function<void()>()> leitura) {
    trabalhos_.inicia(std::move(leitura), [](const std::function<void()>& mostra) { mostra(); });
}

void JanelaHistorico::atualiza() {
    ui_->rotuloSituacao->setText(QStringLiteral("Lendo o histórico..."));
    // The folder is copied into the function, so the worker thread does not read sessao_; `this`
    // is there only for the function handed back.
    le([this, pasta = sessao_.pastaTrabalho]() -> std::function<void()> {
        run::Historico h(pasta);
        // Shared because the returned function outlives this one and copies of it then carry a
        // pointer instead of all the runs.
        auto lista = std::make_shared<std::vector<run::Execucao>>();
        const bool lida = h.abre() == 0 && h.lista(std::nullopt, lista.get()) == 0;
        // The failure text is taken here, while h is alive; an empty aviso is the sign that the
        // read succeeded.
        return [this, lista, aviso = lida ? QString() : falha(h)] {
            std::vector<QStringList> linhas;
            ids_.clear();
            for (const run::Execucao& e : *lista) {
                linhas.push_back({QString::number(e.id), periodo(e), inicio(e), desfecho(e),
                                  QString::number(e.N)});
                ids_.push_back(e.id);
            }
            // A model reset clears the view's selection without emitting selectionChanged, so
            // aoEscolher does not run and its clearing has to be done here.
            execucoes_->define(std::move(linhas));
            // The choice went with the old rows, and so does what it showed or is reading.
            ++pedido_;
            limpaDetalhe();
            // The failure is tested first: its list may be empty too, and would otherwise be
            // announced as a history with no runs.
            if (!aviso.isEmpty()) {
                ui_->rotuloSituacao->setText(aviso);
            } else if (lista->empty()) {
                ui_->rotuloSituacao->setText(QStringLiteral("Não há validações no histórico."));
            } else {
                ui_->rotuloSituacao->setText(
                    QStringLiteral("Escolha uma validação para ver suas linhas e os arquivos "
                                   "lidos, ou duas da mesma quinzena (com Ctrl) para ver o que "
                                   "mudou."));
            }
        };
    });
}

void JanelaHistorico::limpaDetalhe() {
    linhas_->define({});
    arquivos_->define({});
    diferenca_->define({});
}

void JanelaHistorico::aoEscolher() {
    std::vector<std::int64_t> escolhidas;
    for (const QModelIndex& i : ui_->tabelaExecucoes->selectionModel()->selectedRows())
        escolhidas.push_back(ids_[static_cast<std::size_t>(i.row())]);
    // The selection comes in no useful order. Sorted, the lower number is `antes` and the higher
    // `depois`: clicking 12 and then 9 still compares 9 with 12.
    std::sort(escolhidas.begin(), escolhidas.end());
    // Raised before the count is checked, so a choice of none or of three also cancels the answer
    // on its way. If choice 4 is made while 3 is being read, the answer carrying 3 finds pedido_
    // at 4 and changes nothing.
    const int pedido = ++pedido_;
    limpaDetalhe();
    if (escolhidas.empty() || escolhidas.size() > 2) {
        ui_->rotuloSituacao->setText(
            QStringLiteral("Escolha uma validação, ou duas da mesma "
                           "quinzena para ver o que mudou."));
        return;
    }
    ui_->rotuloSituacao->setText(QStringLiteral("Lendo o histórico..."));
    le([this, pedido, escolhidas, pasta = sessao_.pastaTrabalho]() -> std::function<void()> {
        run::Historico h(pasta);
        std::vector<run::Execucao> lidas(escolhidas.size());
        bool ok = h.abre() == 0;
        // Stops at the first run that cannot be read, so the status that falha takes below belongs
        // to that failure.
        for (std::size_t i = 0; ok && i < escolhidas.size(); ++i)
            ok = h.detalhe(escolhidas[i], &lidas[i]) == 0;
        if (!ok)
            return [this, pedido, erro = falha(h)] {
                if (pedido == pedido_) ui_->rotuloSituacao->setText(erro);
            };
        if (lidas.size() == 1) {
            std::vector<QStringList> linhas, arquivos;
            for (const run::LinhaDaExecucao& l : lidas[0].linhas)
                linhas.push_back({QString::number(l.numero), texto(l.texto)});
            for (const run::ArquivoLido& a : lidas[0].arquivos)
                arquivos.push_back({texto(a.nome), QString::number(a.tamanho), texto(a.sha256)});
            // Mutable so that the rows can be moved into the models instead of copied; a second
            // call would show empty tables. pedido_ is compared back on the GUI thread, where it
            // is also changed, and so needs no lock.
            return [this, pedido, linhas = std::move(linhas), arquivos = std::move(arquivos),
                    d = descricao(lidas[0])]() mutable {
                if (pedido != pedido_) return;
                linhas_->define(std::move(linhas));
                arquivos_->define(std::move(arquivos));
                ui_->rotuloSituacao->setText(d);
                // Only the comparison tab is left, since it is empty for a single run; a user
                // going through runs on another tab stays there.
                if (ui_->abasDetalhe->currentWidget() == ui_->abaDiferenca)
                    ui_->abasDetalhe->setCurrentWidget(ui_->abaLinhas);
            };
        }
        const run::Execucao& antes = lidas[0];
        const run::Execucao& depois = lidas[1];
        if (!run::mesmaQuinzena(antes, depois))
            return [this, pedido,
                    aviso = QStringLiteral("As validações %1 (%2) e %3 (%4) não são da mesma "
                                           "quinzena: escolha duas do mesmo período.")
                                .arg(antes.id)
                                .arg(periodo(antes))
                                .arg(depois.id)
                                .arg(periodo(depois))] {
                if (pedido == pedido_) ui_->rotuloSituacao->setText(aviso);
            };
        const run::Diferenca d = run::diferenca(antes, depois);
        std::vector<QStringList> linhas;
        // The groups appear in the table in this order. They point into d, which ends with this
        // function, so the findings are copied into linhas before it returns.
        const std::pair<QString, const std::vector<std::string>*> grupos[] = {
            {QStringLiteral("Corrigido"), &d.corrigidos},
            {QStringLiteral("Novo"), &d.novos},
            {QStringLiteral("Ainda presente"), &d.persistentes}};
        for (const auto& [situacao, achados] : grupos)
            for (const std::string& a : *achados)
                linhas.push_back({situacao, texto(a)});
        const QString resumo =
            QStringLiteral(
                "Da validação %1 para a %2 (quinzena %3): corrigidos %4, novos %5, "
                "ainda presentes %6.")
                .arg(antes.id)
                .arg(depois.id)
                .arg(periodo(depois))
                .arg(d.corrigidos.size())
                .arg(d.novos.size())
                .arg(d.persistentes.size());
        return [this, pedido, linhas = std::move(linhas), resumo]() mutable {
            if (pedido != pedido_) return;
            diferenca_->define(std::move(linhas));
            ui_->rotuloSituacao->setText(resumo);
            ui_->abasDetalhe->setCurrentWidget(ui_->abaDiferenca);
        };
    });
}

}  // namespace gui
