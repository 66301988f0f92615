/*
 * Both conversions are a single pass over the input with no shared state, and neither reports an
 * error: the result is always a whole string.
 */
#include "store/Codificacao.h"

namespace store {

std::string latin1ParaUtf8(std::string_view latin1) {
    std::string r;
    r.reserve(latin1.size() + latin1.size() / 8);
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            r.push_back(static_cast<char>(c));
        } else {
            // Two bytes suffice up to 0xFF: 0xE7 gives 0xC3 0xA7.
            r.push_back(static_cast<char>(0xC0 | (c >> 6)));
            r.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return r;
}

std::string utf8ParaLatin1(std::string_view utf8) {
    std::string r;
    r.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = c < 0x80             ? 1
                              : (c & 0xE0) == 0xC0 ? 2
                              : (c & 0xF0) == 0xE0 ? 3
                              : (c & 0xF8) == 0xF0 ? 4
                                                   : 0;
        // Checked before the loop below reads on, so a sequence cut off by the end of the text is
        // never read past it.
        bool valido = n > 0 && i + n <= utf8.size();
        // Keeps the lead byte's payload bits: for n = 2 the mask is 0x1F, for n = 3 it is 0x0F.
        unsigned ponto = n == 1 ? c : c & (0x7F >> n);
        for (std::size_t k = 1; valido && k < n; ++k) {
            const unsigned char d = static_cast<unsigned char>(utf8[i + k]);
            valido = (d & 0xC0) == 0x80;
            ponto = (ponto << 6) | (d & 0x3F);
        }
        r.push_back(valido && ponto <= 0xFF ? static_cast<char>(ponto) : '?');
        // A bad sequence skips one byte only, so a valid character right after it survives; E2 82
        // at the end gives two "?", while a whole E2 82 AC gives one.
        i += valido ? n : 1;
    }
    return r;
}

}  // namespace store
