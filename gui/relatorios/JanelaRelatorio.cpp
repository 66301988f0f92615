/*
 * Shows a finished report one page at a time and sends its pages to the printer or to a PDF file.
 * The view depends on the page number, the index of the zoom list and the window's size. Buttons,
 * keys, the list and resizes lead to atualiza, which works out the page text, the enabled buttons
 * and the sheet's size in pixels, then asks for a repaint. The sheet widget draws into its own
 * rectangle, so its size carries the zoom. Printing works on the session's printer itself, not on
 * a copy.
 */
#include "gui/relatorios/JanelaRelatorio.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <utility>

#include "gui/comum/Caixas.h"
#include "gui/comum/Sessao.h"
#include "pintor/PintorRelatorio.h"
#include "ui_JanelaRelatorio.h"

namespace gui {

// Holds a reference to the window's report, so that member must stay in place, unmoved, for as
// long as the sheet can paint.
class FolhaRelatorio : public QWidget {
  public:
    FolhaRelatorio(const reports::Relatorio& r, QWidget* pai) : QWidget(pai), r_(r) {
        setObjectName(QStringLiteral("folhaRelatorio"));
    }
    // 0-based and not checked when painting; atualiza copies the page that mostraPagina has
    // clamped.
    std::size_t pagina = 0;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        pintaPagina(p, r_, pagina, QRectF(rect()));
    }

  private:
    const reports::Relatorio& r_;
};

JanelaRelatorio::JanelaRelatorio(Sessao& sessao, reports::Relatorio relatorio,
                                 const QString& titulo, const QString& nomePdf, QWidget* pai)
    : QWidget(pai),
      sessao_(sessao),
      relatorio_(std::move(relatorio)),
      nomePdf_(nomePdf),
      ui_(std::make_unique<Ui::JanelaRelatorio>()) {
    ui_->setupUi(this);
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);
    // Takes the member, not the constructor's parameter, whose contents have been moved away.
    folha_ = new FolhaRelatorio(relatorio_, ui_->rolagem);
    ui_->rolagem->setWidget(folha_);

    connect(ui_->botaoPrimeira, &QPushButton::clicked, this, [this] { mostraPagina(0); });
    // No range check is needed here or in the keys below: mostraPagina clamps, so -1 on the first
    // page stays at 0.
    connect(ui_->botaoAnterior, &QPushButton::clicked, this, [this] { mostraPagina(pagina_ - 1); });
    connect(ui_->botaoProxima, &QPushButton::clicked, this, [this] { mostraPagina(pagina_ + 1); });
    connect(ui_->botaoUltima, &QPushButton::clicked, this,
            [this] { mostraPagina(static_cast<int>(relatorio_.paginas.size()) - 1); });
    connect(ui_->listaZoom, &QComboBox::currentIndexChanged, this, [this] { atualiza(); });
    connect(ui_->botaoImprimir, &QPushButton::clicked, this, [this] { imprime(); });
    // The keys of a book: a page back and forth, the first and the last, wherever the focus is.
    const std::pair<QKeySequence, std::function<void()>> teclas[] = {
        {QKeySequence(Qt::Key_PageUp), [this] { mostraPagina(pagina_ - 1); }},
        {QKeySequence(Qt::Key_PageDown), [this] { mostraPagina(pagina_ + 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { mostraPagina(0); }},
        {QKeySequence(Qt::CTRL | Qt::Key_End),
         [this] { mostraPagina(static_cast<int>(relatorio_.paginas.size()) - 1); }},
    };
    for (const auto& [tecla, acao] : teclas) {
        auto* atalho = new QShortcut(tecla, this);
        // Keeps the keys to this widget and its children, so they do not fire while the focus is
        // in a neighbour within the same top-level window.
        atalho->setContext(Qt::WidgetWithChildrenShortcut);
        connect(atalho, &QShortcut::activated, this, acao);
    }
    connect(ui_->botaoSalvarPdf, &QPushButton::clicked, this, [this] { salvaPdf(); });

    // Setting the list to the index it already has emits no signal, so the explicit atualiza is
    // what makes sure the first page is laid out.
    defineZoom(relatorio_.zoomInicial);
    atualiza();
}

// Defined here because unique_ptr needs the complete Ui::JanelaRelatorio to delete it, and the
// header only declares that class.
JanelaRelatorio::~JanelaRelatorio() = default;

QSize JanelaRelatorio::sizeHint() const {
    // Wide enough for the whole width of a sheet at 100 %, the zoom the error list opens at.
    const int borda = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 40;
    // At 96 dpi a sheet 210 mm wide takes 793 pixels; with a scroll bar of 16 the border is 56,
    // giving 849. A sheet of 148 mm gives 615 and gets the minimum of 760.
    return {std::max(760, static_cast<int>(relatorio_.largura * logicalDpiX() / 25.4) + borda),
            640};
}

void JanelaRelatorio::mostraPagina(int pagina) {
    const int total = static_cast<int>(relatorio_.paginas.size());
    // With 5 pages, 7 becomes 4 and -1 becomes 0. At least one page is required: with none the
    // upper bound would be below the lower, which std::clamp does not allow.
    pagina_ = std::clamp(pagina, 0, total - 1);
    atualiza();
}

reports::Zoom JanelaRelatorio::zoom() const {
    // The list is the one place the zoom is kept, and its index is the enumerator's value: entries
    // and enumerators must change together.
    return static_cast<reports::Zoom>(ui_->listaZoom->currentIndex());
}

void JanelaRelatorio::defineZoom(reports::Zoom zoom) {
    ui_->listaZoom->setCurrentIndex(static_cast<int>(zoom));
}

double JanelaRelatorio::pixelsPorMm() const {
    const double real = logicalDpiX() / 25.4;
    // The fitting settings leave room for a scroll bar and a margin round the sheet.
    const int borda = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    // maximumViewportSize is the room there would be without scroll bars, so the fitted size does
    // not depend on whether a bar is showing just now.
    const QSize vista = ui_->rolagem->maximumViewportSize() - QSize(borda, borda);
    // A viewport 864 wide less a border of 24 leaves 840, which on a 210 mm sheet is 4 pixels per
    // mm. The floor of 1 keeps the scale above zero in a tiny window.
    const double largura = std::max(1, vista.width()) / relatorio_.largura;
    switch (zoom()) {
        // The smaller scale fits both ways: 4 by width and 3 by height give 3.
        case reports::Zoom::SemZoom:
            // The whole sheet in view.
            return std::min(largura, std::max(1, vista.height()) / relatorio_.altura);
        case reports::Zoom::LarguraDaPagina:
            return largura;
        case reports::Zoom::Zoom50:
            return real * 0.5;
        case reports::Zoom::Zoom75:
            return real * 0.75;
        case reports::Zoom::Zoom100:
            return real;
        case reports::Zoom::Zoom200:
            return real * 2;
        case reports::Zoom::Zoom300:
            return real * 3;
    }
    // Reached when the index matches no enumerator, such as -1 with nothing selected in the list.
    return real;
}

void JanelaRelatorio::atualiza() {
    if (!folha_) return;  // a resize while the window is being built
    const int total = static_cast<int>(relatorio_.paginas.size());
    ui_->textoPagina->setText(QStringLiteral("Página %1 de %2").arg(pagina_ + 1).arg(total));
    // As wide as its widest text, so that it never moves the buttons nor is cut.
    ui_->textoPagina->setMinimumWidth(ui_->textoPagina->fontMetrics().horizontalAdvance(
        QStringLiteral("Página %1 de %1").arg(total)));
    ui_->botaoPrimeira->setEnabled(pagina_ > 0);
    ui_->botaoAnterior->setEnabled(pagina_ > 0);
    ui_->botaoProxima->setEnabled(pagina_ + 1 < total);
    ui_->botaoUltima->setEnabled(pagina_ + 1 < total);
    const double escala = pixelsPorMm();
    folha_->pagina = static_cast<std::size_t>(pagina_);
    // Adding 0.5 rounds to the nearest pixel: 793.7 becomes 794, not 793.
    folha_->setFixedSize(static_cast<int>(relatorio_.largura * escala + 0.5),
                         static_cast<int>(relatorio_.altura * escala + 0.5));
    folha_->update();
}

void JanelaRelatorio::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    // The two fitting zooms depend on the viewport, so a new window size can change the scale.
    atualiza();
}

void JanelaRelatorio::imprime() {
    QPrinter& impressora = sessao_.impressora();
    // The pages are laid out for their sheet: offer that paper, the user may still change it.
    impressora.setPageSize(
        QPageSize(QSizeF(relatorio_.largura, relatorio_.altura), QPageSize::Millimeter));
    // Set each time because the printer is shared: a Landscape left from an earlier print would
    // swap the sheet's sides.
    impressora.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialogo(&impressora, this);
    dialogo.setMinMax(1, static_cast<int>(relatorio_.paginas.size()));
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialogo.exec() != QDialog::Accepted) return;
    QString erro;
    // The qualifier is needed: inside the class, plain imprime names the member function and hides
    // the free one.
    if (!gui::imprime(relatorio_, impressora, &erro))
        mostraCaixa(this, windowTitle().toStdString(), erro.toStdString(),
                    contexto::Icone::Exclamacao);
}

void JanelaRelatorio::salvaPdf() {
    const QString proposto =
        QDir(QString::fromStdString(sessao_.pastaTrabalho.string())).filePath(nomePdf_);
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"),
                                                         proposto, QStringLiteral("PDF (*.pdf)"));
    // An empty name means the dialog was cancelled, so nothing is written and no box appears.
    if (arquivo.isEmpty()) return;
    QString erro;
    if (!gravaPdf(relatorio_, arquivo, &erro))
        mostraCaixa(this, "Salvar PDF",
                    "Não foi possível gravar " + QDir::toNativeSeparators(arquivo).toStdString() +
                        "|" + erro.toStdString(),
                    contexto::Icone::Exclamacao);
}

}  // namespace gui
