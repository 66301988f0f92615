// Draws the pages of a printed report (reports/Paginas.h) onto any QPainter, so the preview, the
// printer and PDF files are the same drawing. QtGui only: no widget, so programs without windows
// may link it. Call from the thread that owns the painter's device.
#pragma once

#include <QRectF>
#include <QString>
#include <cstddef>

#include "reports/Paginas.h"

class QPainter;
class QPrinter;

namespace gui {

// Draws page `pagina` (0-based) of `r` as a white sheet filling `alvo`, in the painter's current
// coordinates: millimetres of the sheet are scaled to `alvo` across and down separately. Fonts
// ask for the family the page names; "Liberation Sans" stands in where "Arial" is missing, with
// the same metrics. REQUIRES: p active; pagina < r.paginas.size().
void pintaPagina(QPainter& p, const reports::Relatorio& r, std::size_t pagina, const QRectF& alvo);

// Writes every page of `r` as a PDF file `arquivo` of the report's sheet size, through a
// temporary file renamed over it at the end, so a failure leaves any earlier file untouched and
// no part of the new one. Returns false with the reason in *erro (when set) on failure.
bool gravaPdf(const reports::Relatorio& r, const QString& arquivo, QString* erro = nullptr);

// Prints `r` on `impressora` as it is set (the page range chosen in its print dialog included),
// each sheet at its true size from the paper's corner. Returns false with the reason in *erro
// (when set) when printing could not start.
bool imprime(const reports::Relatorio& r, QPrinter& impressora, QString* erro = nullptr);

}  // namespace gui
