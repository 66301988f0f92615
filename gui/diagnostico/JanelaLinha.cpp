/*
 * Draws one line of a text file column by column under a ruler and lists its fields in a table,
 * reading the line on a worker. Buttons, spin box and constructor all go through vaiPara, which
 * cancels the previous read and starts another; its result reaches JanelaLinha::mostra, which
 * updates limits and labels, then the view, then the table. View and table share the field index:
 * table row, background colour and highlight use the same number. Columns count from 1, with 0 for
 * none; fields count from 0, with -1 for none.
 */
#include "gui/diagnostico/JanelaLinha.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolTip>
#include <algorithm>
#include <limits>
#include <mutex>

#include "gui/comum/Janelas.h"
#include "gui/comum/Unidades.h"
#include "ui_JanelaLinha.h"

namespace gui {

namespace {

constexpr int Margem = 6;
// Height of the longest tick. celula leaves this much plus 2 pixels between the ruler's numbers
// and the cells, and paintEvent draws the ticks in that band.
constexpr int AlturaDosTracos = 7;

// Must be fixed-width: celula takes the advance of a single "M" as the width of all the columns.
QFont fonteFixa() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(10);
    return f;
}

QFont fonteDaRegua() {
    QFont f = fonteFixa();
    f.setPointSize(7);
    return f;
}

// Passes the length explicitly, so a NUL byte inside the string does not cut it short.
QString deUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The order must match the header labels set in the constructor and the array of texts in
// preencheCampos, which is indexed by these values.
enum Coluna { ColunaCampo, ColunaInicio, ColunaLargura, ColunaTexto, ColunaValor, ColunaAceito };

}  // namespace

QChar simboloVisivel(QChar c) {
    const char16_t u = c.unicode();
    // Its Control Picture is too small to read at the size of a line's characters.
    if (u == u'\t') return QChar(static_cast<char16_t>(0x2192));
    // The pictures stand in the same order as the controls, so an offset is enough: CR, 0x0D,
    // becomes U+240D. The tab has to be tested before this.
    if (u < 0x20) return QChar(static_cast<char16_t>(0x2400 + u));
    // DEL lies outside that run: the same offset would give U+247F, so it has its own case.
    if (u == 0x7F) return QChar(static_cast<char16_t>(0x2421));
    if (u >= 0x80 && u < 0xA0) return QChar(static_cast<char16_t>(0xFFFD));
    if (u == 0xA0) return QChar(static_cast<char16_t>(0x237D));
    return c;
}

// One character in, one out, so the length and the positions stay as they were.
QString textoVisivel(const QString& texto) {
    QString r = texto;
    for (QChar& c : r)
        c = simboloVisivel(c);
    return r;
}

VisaoLinha::VisaoLinha(QWidget* pai) : QWidget(pai) {
    setFont(fonteFixa());
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

QColor VisaoLinha::corDoCampo(int campo) {
    // Pale enough for black text, apart enough for neighbours to part.
    static const QColor cores[] = {QColor(0xFF, 0xE4, 0xB5), QColor(0xC6, 0xE9, 0xFF),
                                   QColor(0xD7, 0xF5, 0xC8), QColor(0xF3, 0xD1, 0xF4),
                                   QColor(0xFF, 0xF5, 0xA8), QColor(0xCF, 0xDB, 0xFF)};
    // The colours repeat after six fields: field 6 looks like field 0, but two neighbours differ.
    // A campo of -1 would still pick a colour through the unsigned cast, so callers test for "no
    // field" first.
    return cores[static_cast<std::size_t>(campo) % std::size(cores)];
}

QColor VisaoLinha::corDaFalha() {
    return QColor(0xD0, 0x10, 0x10);
}

// Keeps two parallel forms of the line: bytes_ with its real columns, and celulas_ with the
// visible symbols padded to the layout's width. The gap between their sizes is how painting and
// tooltips know the columns past the end: 78 bytes under a layout of 80 give 80 cells, the last
// two blank.
void VisaoLinha::mostra(const std::optional<import::LinhaInspecionada>& linha) {
    linha_ = linha;
    bytes_ = linha_ ? linha_->colunas() : std::string();
    celulas_.clear();
    // The table is refilled with its signals blocked, so it would not clear the previous line's
    // highlight.
    destacado_ = -1;
    if (linha_) {
        // Goes through unsigned char so that a byte from 0x80 up is not sign-extended where char
        // is signed: 0xE9 must give U+00E9, not U+FFE9.
        for (const char c : bytes_)
            celulas_.append(
                simboloVisivel(QChar(static_cast<char16_t>(static_cast<unsigned char>(c)))));
        if (static_cast<std::size_t>(celulas_.size()) < linha_->tamanhoDoLayout)
            celulas_.append(
                QString(static_cast<qsizetype>(linha_->tamanhoDoLayout) - celulas_.size(), u' '));
    }
    // sizeHint depends on the number of columns, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void VisaoLinha::reservaColunas(std::size_t colunas) {
    reservadas_ = colunas;
    updateGeometry();
}

void VisaoLinha::destacaCampo(int campo) {
    destacado_ = campo;
    update();
}

// The wider of line and layout, since celulas_ is padded but not cut; 0 when there is no line.
std::size_t VisaoLinha::colunas() const {
    return static_cast<std::size_t>(celulas_.size());
}

std::vector<std::size_t> VisaoLinha::colunasNumeradas() const {
    std::vector<std::size_t> r;
    for (std::size_t c = 10; c <= colunas(); c += 10)
        r.push_back(c);
    return r;
}

// Works from the fonts alone, so it also answers for columns beyond the line. With cells 8 pixels
// wide, column 11 starts at 6 + 10 * 8 = 86.
QRect VisaoLinha::celula(std::size_t coluna) const {
    const QFontMetrics m(font());
    const int largura = m.horizontalAdvance(QLatin1Char('M'));
    const int topo = QFontMetrics(fonteDaRegua()).height() + AlturaDosTracos + 2;
    return {Margem + static_cast<int>(coluna - 1) * largura, topo, largura, m.height() + 6};
}

QSize VisaoLinha::sizeHint() const {
    // At least column 1, because celula subtracts 1 from an unsigned number.
    const QRect ultima = celula(std::max({colunas(), reservadas_, std::size_t{1}}));
    // The last number of the ruler may reach past the last cell.
    return {ultima.right() + 1 + Margem + QFontMetrics(fonteDaRegua()).horizontalAdvance(u'0'),
            ultima.bottom() + 1 + 6};
}

int VisaoLinha::campoDaColuna(std::size_t coluna) const {
    if (!linha_) return -1;
    for (std::size_t i = 0; i < linha_->campos.size(); ++i) {
        const import::CampoInspecionado& c = linha_->campos[i];
        // The range is half-open: a field at column 5 with width 3 holds columns 5, 6 and 7. A
        // column that no field covers falls through to -1.
        if (coluna >= c.coluna && coluna < c.coluna + c.largura) return static_cast<int>(i);
    }
    return -1;
}

// Paints in layers: ruler, cell backgrounds and characters, then field frames. The frames come
// last because the cells' fills would cover them.
void VisaoLinha::paintEvent(QPaintEvent*) {
    if (!linha_) return;
    QPainter p(this);
    const QFont regua = fonteDaRegua();
    const int baseDosTracos = celula(1).top() - 2;
    const QColor tinta = palette().color(QPalette::Text);

    // The ruler: a tick per column, a longer one every five, numbered every ten.
    p.setPen(tinta);
    p.setFont(regua);
    for (std::size_t c = 1; c <= colunas(); ++c) {
        const QRect r = celula(c);
        const int x = r.center().x();
        // Column 10 gets 7 pixels, column 15 gets 4 and column 11 gets 2. The + 1 in the next line
        // is there because drawLine includes both end points.
        const int altura = c % 10 == 0 ? AlturaDosTracos : c % 5 == 0 ? 4 : 2;
        p.drawLine(x, baseDosTracos, x, baseDosTracos - altura + 1);
        if (c % 10 == 0) {
            const QString numero = QString::number(c);
            const int w = QFontMetrics(regua).horizontalAdvance(numero);
            // A box twice as wide as the number, centred on the tick, so the number is centred
            // over its column although it is wider than a tick.
            p.drawText(QRect(x - w, 0, 2 * w, baseDosTracos - AlturaDosTracos),
                       Qt::AlignHCenter | Qt::AlignBottom, numero);
        }
    }

    // The cells: the field's colour, a dotted pattern where the line is shorter than its layout,
    // grey past the layout's width; symbols in a colour of their own.
    // A byte one cannot see stands out, white on blue, wherever it is.
    const QColor corDoSimbolo(0x20, 0x50, 0xB0);
    p.setFont(font());
    for (std::size_t c = 1; c <= colunas(); ++c) {
        const QRect r = celula(c);
        const int campo = campoDaColuna(c);
        // The layout's width is tested first, so columns beyond it are grey whatever the fields
        // say; a column inside it that belongs to no field keeps the base colour.
        p.fillRect(r, c > linha_->tamanhoDoLayout ? QColor(0xC8, 0xC8, 0xC8)
                      : campo >= 0                ? corDoCampo(campo)
                                                  : palette().color(QPalette::Base));
        // Padding has no byte behind it: skipping the rest of the loop also keeps bytes_[c - 1]
        // below within range.
        if (c > bytes_.size()) {
            p.fillRect(r, QBrush(QColor(0x90, 0x90, 0x90), Qt::Dense6Pattern));
            continue;
        }
        const QChar ch = celulas_[static_cast<qsizetype>(c - 1)];
        // A plain byte equals its character's code, so a difference means that simboloVisivel
        // replaced it: a tab is byte 0x09 but is shown as U+2192.
        const bool simbolo = ch.unicode() != static_cast<unsigned char>(bytes_[c - 1]);
        if (simbolo) {
            p.fillRect(r.adjusted(1, 2, -1, -2), corDoSimbolo);
            p.setPen(Qt::white);
        } else {
            p.setPen(tinta);
        }
        p.drawText(r, Qt::AlignCenter, QString(ch));
    }

    // Field boundaries, the fields that do not convert, and the one picked in the table.
    for (std::size_t i = 0; i < linha_->campos.size(); ++i) {
        const import::CampoInspecionado& c = linha_->campos[i];
        const QRect area = celula(c.coluna).united(celula(c.coluna + c.largura - 1));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(area.topLeft(), area.bottomLeft());
        if (!c.aceito) {
            p.setPen(QPen(corDaFalha(), 2));
            p.drawRect(area.adjusted(1, 1, -1, -1));
            // This strip lies below the cells, within the 6 pixels that sizeHint adds under them;
            // reducing that space could clip it.
            p.fillRect(QRect(area.left(), area.bottom() + 2, area.width(), 3), corDaFalha());
        }
        if (static_cast<int>(i) == destacado_) {
            p.setPen(QPen(tinta, 1, Qt::DashLine));
            p.drawRect(area.adjusted(3, 3, -4, -4));
        }
    }
}

std::size_t VisaoLinha::colunaEm(QPoint ponto) const {
    const QRect primeira = celula(1);
    // The left edge must be tested before dividing: integer division rounds towards zero, so a
    // point just left of the cells would otherwise count as column 1. Points on the ruler give 0
    // too.
    if (ponto.x() < primeira.left() || ponto.y() < primeira.top() || ponto.y() > primeira.bottom())
        return 0;
    // With cells 8 pixels wide starting at 6, x = 30 gives 24 / 8 + 1 = column 4.
    const auto coluna =
        static_cast<std::size_t>((ponto.x() - primeira.left()) / primeira.width()) + 1;
    return coluna <= colunas() ? coluna : 0;
}

void VisaoLinha::mousePressEvent(QMouseEvent* evento) {
    // A point outside the cells gives column 0, which lies in no field as columns start at 1, so
    // nothing is emitted.
    if (const int campo = campoDaColuna(colunaEm(evento->position().toPoint())); campo >= 0)
        emit campoClicado(campo);
}

bool VisaoLinha::event(QEvent* evento) {
    if (evento->type() != QEvent::ToolTip) return QWidget::event(evento);
    auto* ajuda = static_cast<QHelpEvent*>(evento);
    const std::size_t c = linha_ ? colunaEm(ajuda->pos()) : 0;
    if (c == 0) {
        QToolTip::hideText();
        // Ignoring the event lets Qt offer it to the parent widget, which may have a tooltip of
        // its own.
        evento->ignore();
        return true;
    }
    QString texto = QStringLiteral("Coluna %1").arg(c);
    // Shows the byte as read, not the symbol drawn for it: a CR reads 0x0D.
    texto += c <= bytes_.size()
                 ? QString::asprintf(": 0x%02X", static_cast<unsigned char>(bytes_[c - 1]))
                 : QStringLiteral(": além do fim da linha");
    if (const int campo = campoDaColuna(c); campo >= 0)
        texto += QStringLiteral(" (") +
                 deUtf8(linha_->campos[static_cast<std::size_t>(campo)].nome) + QStringLiteral(")");
    QToolTip::showText(ajuda->globalPos(), texto, this);
    return true;
}

// The inspector keeps the file's index between looks; one look at a time uses it.
struct JanelaLinha::Leitor {
    explicit Leitor(const std::filesystem::path& arquivo) : inspetor(arquivo) {}
    // Held for a whole look, because status() and linhas() are asked after inspeciona and must
    // belong to the same call.
    std::mutex vez;
    import::InspetorDeLinhas inspetor;
};

// What a worker hands to JanelaLinha::mostra. `linha` is filled when `codigo` is 0 after an
// inspection; a read cancelled while waiting returns the defaults, code 0 without a line.
struct JanelaLinha::Lida {
    int codigo = 0;
    QString erro;
    std::optional<import::LinhaInspecionada> linha;
    std::size_t linhas = 0;
};

// The reader is built from arquivo_, not from the parameter, which has been moved from by then;
// this relies on arquivo_ being declared before leitor_.
JanelaLinha::JanelaLinha(std::filesystem::path arquivo, import::LayoutArquivo layout,
                         std::size_t numero, QWidget* pai)
    : QWidget(pai),
      arquivo_(std::move(arquivo)),
      layout_(layout),
      ui_(std::make_unique<Ui::JanelaLinha>()),
      leitor_(std::make_shared<Leitor>(arquivo_)) {
    ui_->setupUi(this);
    ui_->rotuloArquivo->setText(QStringLiteral("Arquivo: ") +
                                QString::fromStdString(arquivo_.filename().string()));
    ui_->rotuloErro->hide();
    // The number of lines is unknown until the first read ends, so the upper limit starts wide
    // open; mostra lowers it.
    ui_->entradaLinha->setRange(1, std::numeric_limits<int>::max());
    ui_->entradaLinha->setKeyboardTracking(false);
    ui_->visao->reservaColunas(import::tamanhoDoLayout(layout_));

    QTableWidget* t = ui_->tabelaCampos;
    t->setColumnCount(6);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Início"),
                                  QStringLiteral("Largura"), QStringLiteral("Texto"),
                                  QStringLiteral("Valor"), QStringLiteral("Aceito")});

    connect(ui_->botaoAnterior, &QAbstractButton::clicked, this, &JanelaLinha::anterior);
    connect(ui_->botaoProxima, &QAbstractButton::clicked, this, &JanelaLinha::proxima);
    connect(ui_->entradaLinha, &QSpinBox::valueChanged, this,
            [this](int n) { vaiPara(static_cast<std::size_t>(n)); });
    connect(ui_->botaoFechar, &QAbstractButton::clicked, this, [this] { fechaJanela(this); });
    // Takes the first argument of the signal, the new current row; -1, when there is none, removes
    // the highlight.
    connect(t, &QTableWidget::currentCellChanged, this,
            [this](int linha) { ui_->visao->destacaCampo(linha); });
    // The view does not highlight the field itself: selecting the row changes the table's current
    // cell, and the connection above then marks the field.
    connect(ui_->visao, &VisaoLinha::campoClicado, t, [t](int campo) { t->selectRow(campo); });

    vaiPara(numero);
}

// Defined here, where Ui::JanelaLinha is a complete type, as the unique_ptr needs in order to
// delete it.
JanelaLinha::~JanelaLinha() = default;

VisaoLinha* JanelaLinha::visao() const {
    return ui_->visao;
}

QSize JanelaLinha::sizeHint() const {
    // Wide enough for the whole line and tall enough for every field, up to a size that still
    // leaves room beside it in the main window.
    const QTableWidget* t = ui_->tabelaCampos;
    // Counts the layout's fields rather than the table's rows, so the size is right before the
    // first line arrives.
    const int tabela = t->horizontalHeader()->sizeHint().height() + 2 * t->frameWidth() +
                       static_cast<int>(import::camposDoLayout(layout_).size()) *
                           t->verticalHeader()->defaultSectionSize();
    const QSize base = QWidget::sizeHint();
    const int largura = ui_->visao->sizeHint().width() + 2 * ui_->areaLinha->frameWidth() +
                        QWidget::layout()->contentsMargins().left() +
                        QWidget::layout()->contentsMargins().right();
    // Replaces the table's own hint with its full height: a base of 500 with a table hint of 192
    // and a full table of 400 gives 708, held to 700.
    return {std::clamp(std::max(base.width(), largura), 560, 1100),
            std::clamp(base.height() - t->sizeHint().height() + tabela, 360, 700)};
}

void JanelaLinha::vaiPara(std::size_t numero) {
    {
        // setValue would otherwise emit valueChanged and call vaiPara again. The cap below affects
        // the box alone; the read gets `numero` as it came.
        const QSignalBlocker bloqueio(ui_->entradaLinha);
        ui_->entradaLinha->setValue(static_cast<int>(
            std::min<std::size_t>(numero, static_cast<std::size_t>(ui_->entradaLinha->maximum()))));
    }
    leitura_.cancela();
    // The worker captures copies and a share of the reader, not the window, so it touches no
    // widget and the reader outlives the read. The second function updates widgets and so belongs
    // on the GUI thread.
    leitura_ = trabalhos_.inicia(
        [leitor = leitor_, layout = layout_, numero](const Andamento& andamento) {
            Lida l;
            const std::lock_guard vez(leitor->vez);
            // A newer request came while this one waited its turn.
            if (andamento.cancelado()) return l;
            import::LinhaInspecionada lida;
            l.codigo = leitor->inspetor.inspeciona(layout, numero, &lida);
            // On failure the line stays empty, which makes mostra clear the labels, the view and
            // the table.
            if (l.codigo == 0) l.linha = std::move(lida);
            l.erro = deUtf8(leitor->inspetor.status().texto);
            l.linhas = leitor->inspetor.linhas();
            return l;
        },
        [this](const Lida& l) { mostra(l); });
}

void JanelaLinha::anterior() {
    if (ui_->entradaLinha->value() > 1)
        vaiPara(static_cast<std::size_t>(ui_->entradaLinha->value() - 1));
}

void JanelaLinha::proxima() {
    if (ui_->entradaLinha->value() < ui_->entradaLinha->maximum())
        vaiPara(static_cast<std::size_t>(ui_->entradaLinha->value() + 1));
}

void JanelaLinha::mostra(const Lida& lida) {
    const int codigo = lida.codigo;
    const std::size_t linhas = lida.linhas;
    linha_ = lida.linha;
    // A failed read may still know how many lines there are; when it does not, the previous limit
    // and total stay.
    if (codigo == 0 || linhas > 0) {
        const QSignalBlocker bloqueio(ui_->entradaLinha);
        // Kept at 1 or more, the start of the box's range, even for a file with no lines; the
        // label still says 0.
        ui_->entradaLinha->setMaximum(static_cast<int>(std::max<std::size_t>(
            std::min<std::size_t>(linhas, std::numeric_limits<int>::max()), 1)));
        ui_->rotuloTotal->setText(QStringLiteral("de %1").arg(linhas));
    }
    ui_->rotuloErro->setVisible(codigo != 0);
    ui_->rotuloErro->setText(lida.erro);
    // These compare against the maximum, so they must come after it is updated.
    ui_->botaoAnterior->setEnabled(ui_->entradaLinha->value() > 1);
    ui_->botaoProxima->setEnabled(ui_->entradaLinha->value() < ui_->entradaLinha->maximum());

    if (linha_) {
        // True for any difference, longer lines included: 82 of 80 turns red just as 78 of 80
        // does.
        const bool curta = linha_->tamanho != linha_->tamanhoDoLayout;
        ui_->rotuloTamanho->setText(
            QStringLiteral("Tamanho: %1 de %2").arg(linha_->tamanho).arg(linha_->tamanhoDoLayout));
        // The empty sheet takes away the red left by an earlier line.
        ui_->rotuloTamanho->setStyleSheet(curta ? QStringLiteral("color: #d01010") : QString());
        ui_->rotuloFim->setText(QStringLiteral("Fim de linha: ") +
                                QString::fromLatin1(import::textoDoFim(linha_->fim)));
        ui_->rotuloCodificacao->setText(
            QStringLiteral("Codificação: ") +
            QString::fromLatin1(import::textoDaCodificacao(linha_->codificacao)) +
            (linha_->arquivoTranscodificado ? QStringLiteral(" (arquivo lido como UTF-8)")
                                            : QString()));
    } else {
        ui_->rotuloTamanho->clear();
        ui_->rotuloFim->clear();
        ui_->rotuloCodificacao->clear();
    }
    ui_->visao->mostra(linha_);
    // Room for the whole ruler and line, and for the scroll bar of a line wider than the window.
    QScrollArea* area = ui_->areaLinha;
    area->setFixedHeight(ui_->visao->sizeHint().height() + 2 * area->frameWidth() +
                         area->horizontalScrollBar()->sizeHint().height());
    preencheCampos();
    // Comes last, so that a listener finds linha(), the view and the table already showing the
    // same line.
    emit linhaLida();
}

void JanelaLinha::preencheCampos() {
    QTableWidget* t = ui_->tabelaCampos;
    // Removing and adding rows can change the current cell, which would move the view's highlight.
    const QSignalBlocker bloqueio(t);
    t->setRowCount(0);
    if (!linha_) return;
    t->setRowCount(static_cast<int>(linha_->campos.size()));
    const QFont fixa = fonteFixa();
    for (int i = 0; i < t->rowCount(); ++i) {
        const import::CampoInspecionado& c = linha_->campos[static_cast<std::size_t>(i)];
        // In the order of the Coluna enum, by which the loop below indexes it. Text and value pass
        // through textoVisivel, so their control characters show as the same symbols as in the
        // view.
        const QString celulas[] = {deUtf8(c.nome),
                                   QString::number(c.coluna),
                                   QString::number(c.largura),
                                   textoVisivel(deUtf8(c.texto)),
                                   textoVisivel(deUtf8(c.valor)),
                                   c.aceito ? QStringLiteral("Sim") : QStringLiteral("Não")};
        for (int coluna = ColunaCampo; coluna <= ColunaAceito; ++coluna) {
            auto* item = new QTableWidgetItem(celulas[coluna]);
            // Leaves out the editable flag, so the cells can be selected but not changed.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (coluna == ColunaTexto || coluna == ColunaValor) item->setFont(fixa);
            if (coluna == ColunaInicio || coluna == ColunaLargura)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!c.aceito) {
                item->setForeground(VisaoLinha::corDaFalha());
                if (coluna == ColunaAceito) {
                    QFont negrito = item->font();
                    negrito.setBold(true);
                    item->setFont(negrito);
                }
            }
            // The table takes ownership of the item and deletes it when setRowCount(0) drops the
            // row.
            t->setItem(i, coluna, item);
        }
        // The row number is the field's index, so the name cell gets the colour the view paints
        // under that field.
        t->item(i, ColunaCampo)->setBackground(VisaoLinha::corDoCampo(i));
    }
}

void abreLinhaDoTexto(const AbreJanela& abre, const std::filesystem::path& arquivo,
                      import::LinhaCitada citada) {
    // The constructor already asks for the line, so the read has been started before `abre`
    // receives the window.
    abre(new JanelaLinha(arquivo, citada.layout, citada.numero), QStringLiteral("JanelaLinha"));
}

bool abreLinhaDoArquivo(const AbreJanela& abre, const std::filesystem::path& pasta,
                        import::LinhaCitada citada) {
    const auto arquivo = import::arquivoDoLayout(pasta, citada.layout);
    if (!arquivo) return false;
    abreLinhaDoTexto(abre, *arquivo, citada);
    return true;
}

}  // namespace gui
