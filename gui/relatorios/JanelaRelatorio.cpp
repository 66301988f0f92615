#include "gui/relatorios/JanelaRelatorio.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/relatorios/PintorRelatorio.h"
#include "gui/shell/Caixas.h"
#include "gui/shell/Sessao.h"

namespace gui {

class FolhaRelatorio : public QWidget {
  public:
    FolhaRelatorio(const reports::Relatorio& r, QWidget* pai) : QWidget(pai), r_(r) {
        setObjectName(QStringLiteral("folhaRelatorio"));
    }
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

QStringList textosDoZoom() {
    return {QStringLiteral("No Zoom"),     QStringLiteral("Page Width"),
            QStringLiteral("Zoom (50%)"),  QStringLiteral("Zoom (75%)"),
            QStringLiteral("Zoom (100%)"), QStringLiteral("Zoom (200%)"),
            QStringLiteral("Zoom (300%)")};
}

JanelaRelatorio::JanelaRelatorio(Sessao& sessao, reports::Relatorio relatorio,
                                 const QString& titulo, const QString& nomePdf, QWidget* pai)
    : QWidget(pai), sessao_(sessao), relatorio_(std::move(relatorio)), nomePdf_(nomePdf) {
    setObjectName(QStringLiteral("janelaRelatorio"));
    setWindowTitle(titulo);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* barra = new QHBoxLayout;
    const auto botao = [&](const QString& texto, const QString& nome, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setToolTip(dica);
        barra->addWidget(b);
        return b;
    };
    primeira_ = botao(QStringLiteral("|<"), QStringLiteral("botaoPrimeira"),
                      QStringLiteral("Primeira página"));
    anterior_ = botao(QStringLiteral("<"), QStringLiteral("botaoAnterior"),
                      QStringLiteral("Página anterior"));
    textoPagina_ = new QLabel(this);
    textoPagina_->setObjectName(QStringLiteral("textoPagina"));
    barra->addWidget(textoPagina_);
    proxima_ = botao(QStringLiteral(">"), QStringLiteral("botaoProxima"),
                     QStringLiteral("Próxima página"));
    ultima_ =
        botao(QStringLiteral(">|"), QStringLiteral("botaoUltima"), QStringLiteral("Última página"));
    zoom_ = new QComboBox(this);
    zoom_->setObjectName(QStringLiteral("listaZoom"));
    zoom_->addItems(textosDoZoom());
    barra->addWidget(zoom_);
    barra->addStretch();
    QPushButton* imprimir = botao(QStringLiteral("Imprimir"), QStringLiteral("botaoImprimir"), {});
    QPushButton* pdf = botao(QStringLiteral("Salvar PDF"), QStringLiteral("botaoSalvarPdf"), {});

    rolagem_ = new QScrollArea(this);
    rolagem_->setObjectName(QStringLiteral("rolagem"));
    rolagem_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    rolagem_->setBackgroundRole(QPalette::Dark);
    folha_ = new FolhaRelatorio(relatorio_, rolagem_);
    rolagem_->setWidget(folha_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(barra);
    layout->addWidget(rolagem_, 1);

    connect(primeira_, &QPushButton::clicked, this, [this] { mostraPagina(0); });
    connect(anterior_, &QPushButton::clicked, this, [this] { mostraPagina(pagina_ - 1); });
    connect(proxima_, &QPushButton::clicked, this, [this] { mostraPagina(pagina_ + 1); });
    connect(ultima_, &QPushButton::clicked, this,
            [this] { mostraPagina(static_cast<int>(relatorio_.paginas.size()) - 1); });
    connect(zoom_, &QComboBox::currentIndexChanged, this, [this] { atualiza(); });
    connect(imprimir, &QPushButton::clicked, this, [this] { imprime(); });
    connect(pdf, &QPushButton::clicked, this, [this] { salvaPdf(); });

    defineZoom(relatorio_.zoomInicial);
    atualiza();
}

QSize JanelaRelatorio::sizeHint() const {
    return {760, 640};
}

void JanelaRelatorio::mostraPagina(int pagina) {
    const int total = static_cast<int>(relatorio_.paginas.size());
    pagina_ = std::clamp(pagina, 0, total - 1);
    atualiza();
}

reports::Zoom JanelaRelatorio::zoom() const {
    return static_cast<reports::Zoom>(zoom_->currentIndex());
}

void JanelaRelatorio::defineZoom(reports::Zoom zoom) {
    zoom_->setCurrentIndex(static_cast<int>(zoom));
}

double JanelaRelatorio::pixelsPorMm() const {
    const double real = logicalDpiX() / 25.4;
    // The fitting settings leave room for a scroll bar and a margin round the sheet.
    const int borda = style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const QSize vista = rolagem_->maximumViewportSize() - QSize(borda, borda);
    const double largura = std::max(1, vista.width()) / relatorio_.largura;
    switch (zoom()) {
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
    return real;
}

void JanelaRelatorio::atualiza() {
    const int total = static_cast<int>(relatorio_.paginas.size());
    textoPagina_->setText(QStringLiteral("Página %1 de %2").arg(pagina_ + 1).arg(total));
    primeira_->setEnabled(pagina_ > 0);
    anterior_->setEnabled(pagina_ > 0);
    proxima_->setEnabled(pagina_ + 1 < total);
    ultima_->setEnabled(pagina_ + 1 < total);
    const double escala = pixelsPorMm();
    folha_->pagina = static_cast<std::size_t>(pagina_);
    folha_->setFixedSize(static_cast<int>(relatorio_.largura * escala + 0.5),
                         static_cast<int>(relatorio_.altura * escala + 0.5));
    folha_->update();
}

void JanelaRelatorio::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    atualiza();
}

void JanelaRelatorio::imprime() {
    QPrinter& impressora = sessao_.impressora();
    impressora.setPageSize(
        QPageSize(QSizeF(relatorio_.largura, relatorio_.altura), QPageSize::Millimeter));
    impressora.setPageOrientation(QPageLayout::Portrait);
    QPrintDialog dialogo(&impressora, this);
    dialogo.setMinMax(1, static_cast<int>(relatorio_.paginas.size()));
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialogo.exec() != QDialog::Accepted) return;
    QString erro;
    if (!gui::imprime(relatorio_, impressora, &erro))
        mostraCaixa(this, windowTitle().toStdString(), erro.toStdString(),
                    contexto::Icone::Exclamacao);
}

void JanelaRelatorio::salvaPdf() {
    const QString proposto =
        QDir(QString::fromStdString(sessao_.pastaTrabalho.string())).filePath(nomePdf_);
    const QString arquivo = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar PDF"),
                                                         proposto, QStringLiteral("PDF (*.pdf)"));
    if (arquivo.isEmpty()) return;
    QString erro;
    if (!gravaPdf(relatorio_, arquivo, &erro))
        mostraCaixa(this, "Salvar PDF",
                    "Não foi possível gravar " + QDir::toNativeSeparators(arquivo).toStdString() +
                        "|" + erro.toStdString(),
                    contexto::Icone::Exclamacao);
}

}  // namespace gui
