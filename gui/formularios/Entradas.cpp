/*
 * Edits numbers and dates as text and converts them to exact values on demand. EntradaNumero keeps
 * no number of its own: the text is the value, le() parses it and formata() writes it, and the
 * validator uses le() to refuse keystrokes. Changing the picture resets the text to zero, so set
 * places, digits and separator before the value.
 */
#include "gui/formularios/Entradas.h"

#include <QValidator>
#include <algorithm>

namespace gui {

namespace {

class ValidadorNumero : public QValidator {
  public:
    explicit ValidadorNumero(EntradaNumero* entrada) : QValidator(entrada), entrada_(entrada) {}

    State validate(QString& texto, int&) const override {
        const QString aparado = texto.trimmed();
        if (aparado.isEmpty()) return Acceptable;
        if (aparado == QLatin1String("-")) return Intermediate;
        // A lone "-" is let through as a number begun; anything else that le() rejects is Invalid,
        // so the line edit refuses the keystroke.
        return entrada_->le(texto) ? Acceptable : Invalid;
    }
    // Rewrites a text left unfinished: a lone "-" reads as 0 and is shown as zero.
    void fixup(QString& texto) const override { texto = entrada_->formata(entrada_->unidades()); }

  private:
    EntradaNumero* entrada_;
};

}  // namespace

EntradaNumero::EntradaNumero(QWidget* pai) : QLineEdit(pai) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new ValidadorNumero(this));
    connect(this, &QLineEdit::editingFinished, this, [this] { setText(formata(unidades())); });
    setText(formata(0));
}

void EntradaNumero::defineCasas(int casas) {
    casas_ = std::clamp(casas, 0, 6);
    setText(formata(0));
}

void EntradaNumero::defineDigitos(int digitos) {
    digitos_ = std::clamp(digitos, 0, 18);
    setText(formata(0));
}

void EntradaNumero::defineSeparadorMilhar(const QString& separador) {
    separadorMilhar_ = separador;
    setText(formata(0));
}

void EntradaNumero::defineLimite(std::int64_t limite) {
    limite_ = limite;
}

std::int64_t EntradaNumero::unidades() const {
    return le(text()).value_or(0);
}

void EntradaNumero::defineUnidades(std::int64_t unidades) {
    setText(formata(unidades));
}

QString EntradaNumero::formata(std::int64_t unidades) const {
    const bool negativo = unidades < 0;
    // Negating in unsigned arithmetic keeps the lowest 64-bit value from overflowing.
    const std::uint64_t absoluto =
        negativo ? 0 - static_cast<std::uint64_t>(unidades) : static_cast<std::uint64_t>(unidades);
    std::uint64_t escala = 1;
    for (int i = 0; i < casas_; ++i)
        escala *= 10;
    QString inteiro = QString::number(absoluto / escala);
    if (inteiro.size() < digitos_) inteiro = QString(digitos_ - inteiro.size(), u'0') + inteiro;
    // Goes from right to left, so insertions do not move the places still to come: 1234567 is cut
    // at 4, then at 1. Stopping at 0 avoids a leading separator.
    if (!separadorMilhar_.isEmpty())
        for (qsizetype i = inteiro.size() - 3; i > 0; i -= 3)
            inteiro.insert(i, separadorMilhar_);
    QString r = negativo ? u'-' + inteiro : inteiro;
    if (casas_ > 0) {
        const QString fracao = QString::number(absoluto % escala);
        // The remainder loses its leading zeros: 1234005 with 3 places leaves 5, which must be
        // written as 005.
        r += u',' + QString(casas_ - fracao.size(), u'0') + fracao;
    }
    return r;
}

std::optional<std::int64_t> EntradaNumero::le(const QString& texto) const {
    QString s = texto.trimmed();
    if (s.isEmpty()) return 0;
    const bool negativo = s.startsWith(u'-');
    if (negativo) s.remove(0, 1);
    if (!separadorMilhar_.isEmpty()) s.remove(separadorMilhar_);
    QString inteiro = s, fracao;
    if (casas_ > 0) {
        const qsizetype virgula = s.indexOf(u',');
        if (virgula >= 0) {
            inteiro = s.left(virgula);
            fracao = s.mid(virgula + 1);
        }
    }
    if (fracao.size() > casas_) return std::nullopt;
    // Missing places are filled with zeros: "12,5" with 2 places becomes 1250.
    const QString digitos = inteiro + fracao + QString(casas_ - fracao.size(), u'0');
    // Eighteen digits always fit in 64 bits, so the loop below cannot overflow.
    if (digitos.isEmpty() || digitos.size() > 18) return std::nullopt;
    std::int64_t valor = 0;
    for (const QChar c : digitos) {
        if (c < u'0' || c > u'9') return std::nullopt;
        valor = valor * 10 + (c.unicode() - u'0');
    }
    // Checked before the sign is applied, so the limit holds for negative values too.
    if (valor > limite_) return std::nullopt;
    return negativo ? -valor : valor;
}

EntradaData::EntradaData(QWidget* pai) : QLineEdit(pai) {
    // Optional digits: a blank entry is a date too (none), and can be left.
    setInputMask(QStringLiteral("00/00/0000;_"));
}

std::optional<store::Data> EntradaData::data() const {
    const QStringList partes = text().split(u'/');
    if (partes.size() != 3) return std::nullopt;
    // Under the mask a blank entry still yields its two slashes, hence three empty parts.
    if (partes.join(QString()).isEmpty()) return store::Data{};
    if (partes[0].isEmpty() || partes[1].isEmpty() || partes[2].size() != 4) return std::nullopt;
    const store::Data d = store::dataDe(partes[0].toInt(), partes[1].toInt(), partes[2].toInt());
    if (d.vazia()) return std::nullopt;
    return d;
}

void EntradaData::defineData(store::Data data) {
    if (data.vazia()) {
        clear();
        return;
    }
    const store::DiaMesAno d = store::diaMesAno(data);
    // Zero-filled to match the mask's fixed positions: 5 March 2024 is 05/03/2024.
    setText(QStringLiteral("%1/%2/%3")
                .arg(d.dia, 2, 10, QLatin1Char('0'))
                .arg(d.mes, 2, 10, QLatin1Char('0'))
                .arg(d.ano, 4, 10, QLatin1Char('0')));
}

}  // namespace gui
