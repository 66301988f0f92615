#include "gui/comum/Aberturas.h"

namespace gui {

Aberturas& aberturas() {
    // Made on first use: the frame fills it in during static initialisation.
    static Aberturas tabela;
    return tabela;
}

}  // namespace gui
