// Conversions between the Latin-1 bytes of the data files and the UTF-8 of the program's texts.
//
// Record fields and error lines hold Latin-1 (one byte per character, so widths count
// characters); the program's own texts, message boxes and printed output are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace store {

std::string latin1ParaUtf8(std::string_view latin1);
// A character outside Latin-1, or a byte that is not valid UTF-8, becomes "?".
std::string utf8ParaLatin1(std::string_view utf8);

// Strict UTF-8 validation across buffer boundaries (no overlong forms, no surrogates, nothing
// above U+10FFFF).
class ValidadorUtf8 {
  public:
    bool valido() const { return valido_ && faltam_ == 0; }
    bool temMultibyte() const { return multibyte_; }
    // Already known not to be UTF-8, whatever follows.
    bool invalido() const { return !valido_; }
    // Valid UTF-8 holding at least one multi-byte character.
    bool utf8() const { return valido() && multibyte_; }

    void consome(const unsigned char* p, std::size_t n) {
        for (std::size_t i = 0; i < n && valido_; ++i) {
            if (faltam_ == 0) {
                i += prefixoAscii(p + i, n - i);
                if (i == n) break;
            }
            const unsigned char c = p[i];
            if (faltam_ == 0) {
                multibyte_ = true;
                if (c >= 0xC2 && c <= 0xDF) {
                    faltam_ = 1;
                    minimo_ = 0x80;
                    maximo_ = 0xBF;
                } else if (c >= 0xE0 && c <= 0xEF) {
                    faltam_ = 2;
                    minimo_ = c == 0xE0 ? 0xA0 : 0x80;
                    maximo_ = c == 0xED ? 0x9F : 0xBF;
                } else if (c >= 0xF0 && c <= 0xF4) {
                    faltam_ = 3;
                    minimo_ = c == 0xF0 ? 0x90 : 0x80;
                    maximo_ = c == 0xF4 ? 0x8F : 0xBF;
                } else {
                    valido_ = false;
                }
            } else {
                if (c < minimo_ || c > maximo_) {
                    valido_ = false;
                    break;
                }
                minimo_ = 0x80;
                maximo_ = 0xBF;
                --faltam_;
            }
        }
    }

  private:
    // How many bytes from p on are ASCII. Export files are nearly all ASCII, so they are judged
    // sixteen bytes at a time.
    static std::size_t prefixoAscii(const unsigned char* p, std::size_t n) {
        constexpr std::uint64_t bitsAltos = 0x8080808080808080u;
        std::size_t i = 0;
        for (std::uint64_t a, b; i + 16 <= n; i += 16) {
            std::memcpy(&a, p + i, 8);
            std::memcpy(&b, p + i + 8, 8);
            if (((a | b) & bitsAltos) != 0) break;
        }
        while (i < n && p[i] < 0x80)
            ++i;
        return i;
    }

    bool valido_ = true;
    bool multibyte_ = false;
    int faltam_ = 0;
    unsigned char minimo_ = 0x80;
    unsigned char maximo_ = 0xBF;
};

}  // namespace store
