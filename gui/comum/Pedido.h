// What a list window asks of a record form.
#pragma once

namespace gui {

enum class Pedido { Inclusao, Alteracao, Exclusao };

}  // namespace gui
