#include "run/DiferencaExecucoes.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <unordered_map>

namespace run {

namespace {

// The digits of a line label of A or B at the start of `texto` ("(A):L-00012"), 0 for none.
std::size_t digitosDoRotulo(std::string_view texto) {
    if (texto.substr(0, 6) != "(A):L-" && texto.substr(0, 6) != "(B):L-") return 0;
    std::size_t n = 0;
    while (6 + n < texto.size() && texto[6 + n] >= '0' && texto[6 + n] <= '9')
        ++n;
    return n;
}

// The line a finding names, 0 when it names none.
std::int64_t linhaDoAchado(std::string_view texto) {
    const std::size_t n = std::min<std::size_t>(digitosDoRotulo(texto), 18);
    std::int64_t linha = 0;
    for (std::size_t i = 0; i < n; ++i)
        linha = linha * 10 + (texto[6 + i] - '0');
    return linha;
}

}  // namespace

std::string achadoNormalizado(std::string_view texto) {
    std::string r;
    r.reserve(texto.size());
    for (std::size_t i = 0; i < texto.size();) {
        if (const std::size_t n = digitosDoRotulo(texto.substr(i))) {
            r.append(texto.substr(i, 6)) += '*';
            i += 6 + n;
        } else {
            r += texto[i++];
        }
    }
    return r;
}

bool mesmaQuinzena(const Execucao& a, const Execucao& b) {
    return a.ANO == b.ANO && a.MES == b.MES && a.QZ == b.QZ && a.codigoUsina == b.codigoUsina;
}

Diferenca diferenca(const Execucao& antes, const Execucao& depois) {
    std::vector<const LinhaDaExecucao*> a, d;
    for (const auto& l : antes.linhas)
        if (l.achado) a.push_back(&l);
    for (const auto& l : depois.linhas)
        if (l.achado) d.push_back(&l);
    std::vector<bool> parA(a.size()), parD(d.size());
    // Identical texts first, so that a finding that stayed on its line is matched with itself.
    {
        std::unordered_map<std::string_view, std::deque<std::size_t>> livres;
        for (std::size_t i = 0; i < a.size(); ++i)
            livres[a[i]->texto].push_back(i);
        for (std::size_t j = 0; j < d.size(); ++j) {
            auto& fila = livres[d[j]->texto];
            if (fila.empty()) continue;
            parA[fila.front()] = parD[j] = true;
            fila.pop_front();
        }
    }
    // Then like ones by their normalised texts, each with the nearest line of the other run:
    // of two like findings one of which was fixed and the other moved, the one that moved is
    // the one nearer its new line.
    std::unordered_map<std::string, std::multimap<std::int64_t, std::size_t>> livres;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!parA[i]) livres[achadoNormalizado(a[i]->texto)].emplace(linhaDoAchado(a[i]->texto), i);
    for (std::size_t j = 0; j < d.size(); ++j) {
        if (parD[j]) continue;
        const auto grupo = livres.find(achadoNormalizado(d[j]->texto));
        if (grupo == livres.end() || grupo->second.empty()) continue;
        auto& linhas = grupo->second;
        const std::int64_t linha = linhaDoAchado(d[j]->texto);
        auto perto = linhas.lower_bound(linha);
        if (perto == linhas.end() ||
            (perto != linhas.begin() && linha - std::prev(perto)->first < perto->first - linha))
            perto = std::prev(perto);
        parA[perto->second] = parD[j] = true;
        linhas.erase(perto);
    }
    Diferenca r;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!parA[i]) r.corrigidos.push_back(a[i]->texto);
    for (std::size_t j = 0; j < d.size(); ++j)
        (parD[j] ? r.persistentes : r.novos).push_back(d[j]->texto);
    return r;
}

}  // namespace run
