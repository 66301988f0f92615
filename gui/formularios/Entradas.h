// Entries of numbers and dates in the pictures of the forms.
//
// EntradaNumero takes an integer or an exact decimal of `casas` places (never a double): thousands
// grouped by `separadorMilhar` (none when empty), the places after a comma, the integer part
// zero-filled to `digitos`. Typing is free within that picture (the separators may be typed or
// left out); leaving the entry shows the value in its picture. A blank entry is 0. Values beyond
// `limite` (in units of the last place) cannot be typed, so no value of the record's field is ever
// cut to fit the designed width.
//
// EntradaData takes day/month/four-digit year through a mask; a blank entry is the empty date.
#pragma once

#include <QLineEdit>
#include <cstdint>
#include <optional>

#include "store/Tipos.h"

namespace gui {

class EntradaNumero : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int casas READ casas WRITE defineCasas)
    Q_PROPERTY(int digitos READ digitos WRITE defineDigitos)
    Q_PROPERTY(QString separadorMilhar READ separadorMilhar WRITE defineSeparadorMilhar)
  public:
    explicit EntradaNumero(QWidget* pai = nullptr);

    int casas() const { return casas_; }
    int digitos() const { return digitos_; }
    QString separadorMilhar() const { return separadorMilhar_; }
    std::int64_t limite() const { return limite_; }
    void defineCasas(int casas);  // 0..6
    void defineDigitos(int digitos);
    void defineSeparadorMilhar(const QString& separador);
    void defineLimite(std::int64_t limite);

    // The value in units of the last place (1234,500 with 3 places is 1234500).
    std::int64_t unidades() const;
    void defineUnidades(std::int64_t unidades);

    // The value of `unidades` in the picture, and a typed text read back; nullopt when the text
    // is no number of the picture or exceeds the limit.
    QString formata(std::int64_t unidades) const;
    std::optional<std::int64_t> le(const QString& texto) const;

  private:
    int casas_ = 0;
    int digitos_ = 0;
    QString separadorMilhar_;
    std::int64_t limite_ = 2'147'483'647;  // a LONG field
};

class EntradaData : public QLineEdit {
    Q_OBJECT
  public:
    explicit EntradaData(QWidget* pai = nullptr);

    // The date typed; the empty date when blank, nullopt when it is no calendar date.
    std::optional<store::Data> data() const;
    void defineData(store::Data data);
};

}  // namespace gui
