/*
 * Rebuilds reading order from the positions of a page's texts, joins them into lines, and strings
 * the lines of all pages into one text. Nothing is kept between calls.
 */
#include "reports/TextoRelatorio.h"

#include <algorithm>

namespace reports {

std::vector<std::string> LinhasDaPagina(const Pagina& pagina) {
    std::vector<const Texto*> ordem;
    ordem.reserve(pagina.textos.size());
    for (const Texto& t : pagina.textos)
        ordem.push_back(&t);
    // Pointers are sorted rather than texts, so the page keeps its own order and no string is
    // copied here.
    std::stable_sort(ordem.begin(), ordem.end(), [](const Texto* a, const Texto* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    std::vector<std::string> linhas;
    for (std::size_t i = 0; i < ordem.size();) {
        std::string linha;
        bool vazia = true;
        std::size_t j = i;
        // The boxes of one line are placed at the very same top, so exact equality is the rule.
        for (; j < ordem.size() && ordem[j]->y == ordem[i]->y; ++j) {
            if (j > i) linha += '\t';
            // An empty text still takes its tab: "5", "" and "x" give 5, two tabs and x, so later
            // columns keep their places.
            linha += ordem[j]->texto;
            vazia = vazia && ordem[j]->texto.empty();
        }
        if (!vazia) linhas.push_back(std::move(linha));
        i = j;
    }
    return linhas;
}

std::string TextoRelatorio(const Relatorio& relatorio) {
    std::string texto;
    for (std::size_t p = 0; p < relatorio.paginas.size(); ++p) {
        if (p > 0) texto += "\f\n";
        for (const std::string& linha : LinhasDaPagina(relatorio.paginas[p])) {
            texto += linha;
            texto += '\n';
        }
    }
    return texto;
}

}  // namespace reports
