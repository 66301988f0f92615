// Conversions between the Latin-1 bytes of the data files and the UTF-8 of the program's texts.
//
// Record fields and error lines hold Latin-1 (one byte per character, so widths count
// characters); the program's own texts, message boxes and printed output are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace store {

std::string latin1ParaUtf8(std::string_view latin1);
// A character outside Latin-1, or a byte that is not valid UTF-8, becomes "?".
std::string utf8ParaLatin1(std::string_view utf8);

}  // namespace store
