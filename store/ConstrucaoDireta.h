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

// One component of a key: where its value stands among a record's values for the keys, its
// bytes there, and whether it is a text (else a number of 32 bits).
struct ComponenteDaChave {
    std::size_t inicio;
    std::size_t bytes;
    bool texto;
};

// A key's values, record by record, each as its components' bytes one after the other
// (valorNaChave), which compare as the key does. While they come in order, as most keys' do, each
// is kept as the bytes it does not share with the one before: the count of those it shares, then
// the others (`emOrdem`, a byte or two a record rather than the key's width). From the first value
// out of order all of them are kept at their width: a key of at most 8 bytes as one number, 4
// bytes a record for one of at most 4 (`um`), 8 otherwise (`dois`), which its sort reuses; a
// wider one as its bytes (`largos`).
struct ValoresDaChave {
    std::vector<ComponenteDaChave> componentes;
    std::size_t largura = 0;    // the bytes of a record's value
    std::size_t previstos = 0;  // the records expected, which the values kept at their width take
    bool ordenada = true;
    std::vector<std::uint8_t> emOrdem;
    std::vector<std::uint8_t> ultimo;  // the value added last (zeros before the first)
    std::vector<std::uint8_t> atual;   // the value being added
    std::vector<std::uint32_t> um;
    std::vector<std::uint64_t> dois;
    std::vector<std::uint8_t> largos;
};

}  // namespace direto

struct ArquivoDadosBase::ConstrucaoDireta {
    ConstrucaoDireta() = default;
    ConstrucaoDireta(const ConstrucaoDireta&) = delete;
    ConstrucaoDireta& operator=(const ConstrucaoDireta&) = delete;
    ~ConstrucaoDireta();

    // Adds the values for the keys of the record just added, as CodificaRegistro gives them.
    void guardaChaves(const std::uint8_t* valores);

    int fd = -1;  // the file built apart, open for writing
    std::uint32_t utilizavel = 0;
    std::size_t limite = 0;
    bool formato4 = true;
    std::vector<std::uint32_t> raizesDasChaves;  // by key
    std::unique_ptr<direto::ArquivoDePaginas> arquivo;
    std::unique_ptr<direto::Arvore> tabela;
    direto::Registro registro{true};
    // The values for the keys of the record being added (CodificaRegistro), and each key's.
    std::vector<std::uint8_t> valores;
    std::vector<direto::ValoresDaChave> chaves;
    std::uint32_t linhas = 0;
    bool concluida = false;  // its keys and header written (`flush`)
};

}  // namespace store
