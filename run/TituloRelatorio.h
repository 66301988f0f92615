// The title a printed report carries in its document (a PDF's metadata, a print job's name).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace run {

// `nome` ("Lista de Erros"), then the mill's name from the parameters and the period of the
// newest run in the history ("2021-03-2"), each after " - " when there is one: "Lista de Erros -
// USINA MODELO - 2021-03-2". UTF-8. What cannot be read is left out; it never fails.
std::string tituloDoRelatorio(const std::filesystem::path& pastaTrabalho, std::string_view nome);

}  // namespace run
