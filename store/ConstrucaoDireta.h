// What a data file built directly (ArquivoDadosBase::criaDireto) holds until `fecha` puts it in
// place: its pages being written, its table's tree, and the values of its keys.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "store/ArquivoDados.h"
#include "store/PaginasDiretas.h"

namespace store {

namespace direto {

// A key's values, record by record: each component as 32 bits with the sign flipped, so that
// they compare as unsigned numbers; 4 bytes a record for a key of one component (`um`), 8
// for one of two (`dois`, the first component in the high half), which its sort reuses.
struct ValoresDaChave {
    std::vector<std::uint32_t> um;
    std::vector<std::uint64_t> dois;
};

}  // namespace direto

struct ArquivoDadosBase::ConstrucaoDireta {
    ConstrucaoDireta() = default;
    ConstrucaoDireta(const ConstrucaoDireta&) = delete;
    ConstrucaoDireta& operator=(const ConstrucaoDireta&) = delete;
    ~ConstrucaoDireta();

    // Adds the values of the keys' components of the record just added, from `valores` (by
    // field).
    void guardaChaves(const std::int32_t* valores);

    int fd = -1;  // the file built apart, open for writing
    std::uint32_t utilizavel = 0;
    std::size_t limite = 0;
    bool formato4 = true;
    std::vector<std::uint32_t> raizesDasChaves;  // by key
    std::unique_ptr<direto::ArquivoDePaginas> arquivo;
    std::unique_ptr<direto::Arvore> tabela;
    direto::Registro registro{true};
    std::vector<std::int32_t> valores;  // of the record being added, by field
    // For each key (of one or two components), the field of each component, and its values.
    std::vector<std::vector<std::size_t>> campos;
    std::vector<direto::ValoresDaChave> chaves;
    std::uint32_t linhas = 0;
};

}  // namespace store
