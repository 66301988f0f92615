// What a data file built directly (ArquivoDadosBase::criaDireto) holds until `fecha` puts it in
// place: its pages being written, its table's tree, and the values of its keys.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/ArquivoDados.h"
#include "store/PaginasDiretas.h"

namespace store {

struct ArquivoDadosBase::ConstrucaoDireta {
    ConstrucaoDireta() = default;
    ConstrucaoDireta(const ConstrucaoDireta&) = delete;
    ConstrucaoDireta& operator=(const ConstrucaoDireta&) = delete;
    ~ConstrucaoDireta();

    int fd = -1;  // the file built apart, open for writing
    std::uint32_t utilizavel = 0;
    std::size_t limite = 0;
    bool formato4 = true;
    std::vector<std::uint32_t> raizesDasChaves;  // by key
    std::unique_ptr<direto::ArquivoDePaginas> arquivo;
    std::unique_ptr<direto::Arvore> tabela;
    direto::Registro registro{true};
    std::vector<std::int32_t> valores;  // of the record being added, by field
    // For each key, the field of each component, and that component's values record by record.
    std::vector<std::vector<std::size_t>> campos;
    std::vector<std::vector<std::vector<std::int32_t>>> colunas;
    std::uint32_t linhas = 0;
};

}  // namespace store
