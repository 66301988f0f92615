#include "gui/shell/Janelas.h"

#include <QMdiSubWindow>

namespace gui {

void fechaJanela(QWidget* conteudo) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(conteudo->parentWidget()))
        sub->close();
    else
        conteudo->close();
}

}  // namespace gui
