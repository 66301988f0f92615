// The page model of the printed reports: pages of positioned texts and horizontal rules, built by
// GUI-free code and drawn as they stand by the preview, the printer and PDF. Plain values, safe to
// copy between threads.
//
// Every position and size is in millimetres from the top left corner of the sheet; font sizes are
// in points. A text is drawn on one line from the top of its box, placed across it by its
// alignment; a text wider than its box is drawn whole, never cut.
#pragma once

#include <string>
#include <vector>

namespace reports {

struct Fonte {
    std::string familia = "Arial";  // as the report asks for it; the painter maps it to a font
    double pontos = 10;
    bool negrito = false;
    bool italico = false;
};

enum class Alinhamento { Esquerda, Centro, Direita };

struct Texto {
    double x = 0, y = 0, largura = 0, altura = 0;  // the box
    std::string texto;                             // UTF-8
    Fonte fonte;
    Alinhamento alinhamento = Alinhamento::Esquerda;
};

// A rule from (x1, y1) to (x2, y2), `espessura` thick; the reports draw only horizontal ones.
struct Traco {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, espessura = 0.2;
};

struct Pagina {
    std::vector<Texto> textos;
    std::vector<Traco> tracos;
};

// The zoom settings of the preview's zoom list, in its order.
enum class Zoom { SemZoom, LarguraDaPagina, Zoom50, Zoom75, Zoom100, Zoom200, Zoom300 };

struct Relatorio {
    double largura = 210, altura = 297;  // the sheet: A4 portrait
    Zoom zoomInicial = Zoom::SemZoom;    // the setting the preview opens with
    std::vector<Pagina> paginas;         // in print order; the first is page 1
    std::string titulo;  // the document's own (a PDF's metadata, a print job's name); UTF-8
};

}  // namespace reports
