// A list exported as the user sees it, for a spreadsheet: every row that passes the applied
// filter, in the current order, the visible columns under their titles; ";" between fields,
// decimal comma and no thousands separators in numbers, UTF-8 with a byte-order mark, CR LF.
//
// Runs on any thread with a connection of its own; the file appears whole or not at all.
#pragma once

#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>

#include "gui/listas/DescricaoLista.h"

namespace gui {

// The field of one cell: codes, dates and texts as the list shows them, numbers plain.
QString campoCsv(const ColunaLista& coluna, const store::Valor& valor);

// Writes the rows of `def` (columns as in `descricao`) to `destino`. `progresso` is told the
// rows written and the total now and then; `cancelar`, when set, stops at the next row and writes
// nothing. Returns 0, or the engine's code of a failed read, erro::Interrompido when cancelled,
// erro::ErroDeEntradaSaida when the file cannot be written (`erro` then says why).
int exportaCsv(const std::filesystem::path& pasta, const DescricaoLista& descricao,
               store::DefinicaoConsulta def, const QString& destino,
               const std::function<void(std::int64_t, std::int64_t)>& progresso,
               const std::atomic<bool>& cancelar, QString* erro);

}  // namespace gui
