#include "gui/comum/Sessao.h"

#include <QDate>

namespace gui {

Sessao::Sessao(std::filesystem::path pasta)
    : pastaTrabalho(std::move(pasta)), hoje([] {
          const QDate d = QDate::currentDate();
          return store::DiaMesAno{d.day(), d.month(), d.year()};
      }) {}

QPrinter& Sessao::impressora() {
    // Made on first use: looking for printers can take a moment on some systems.
    if (!impressora_) impressora_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *impressora_;
}

QString TipoCalculo() {
    return QStringLiteral("PE 2018/2021");
}

}  // namespace gui
