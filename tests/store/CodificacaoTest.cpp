/*
 * Feeds byte strings to ValidadorUtf8 and checks its verdict. The validator keeps state between
 * calls to consome, so the same text is given whole and byte by byte and must be judged alike. A
 * sequence still open at the end counts as not valid, but not yet as invalid.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/Codificacao.h"

using store::ValidadorUtf8;

namespace {

ValidadorUtf8 validaInteiro(const std::string& bytes) {
    ValidadorUtf8 v;
    v.consome(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    return v;
}

// One call per byte makes every multibyte sequence cross calls, so its state must survive between
// them.
ValidadorUtf8 validaByteAByte(const std::string& bytes) {
    ValidadorUtf8 v;
    for (const char& c : bytes)
        v.consome(reinterpret_cast<const unsigned char*>(&c), 1);
    return v;
}

// Every sequence at every place of a long ASCII text, so that it falls at each offset of the
// bytes judged together, and at the start and the end.
TEST(ValidadorUtf8, JudgesEachSequenceWhereverItFallsAmongAsciiText) {
    struct Caso {
        const char* nome;
        std::string sequencia;
        bool valido;
        bool multibyte;
    };
    const Caso casos[] = {
        {"dois bytes", "\xC3\xA9", true, true},
        {"tres bytes", "\xE2\x82\xAC", true, true},
        {"quatro bytes", "\xF0\x9F\x98\x80", true, true},
        {"Latin-1", "\xE9", false, true},
        {"continuacao solta", "\x80", false, true},
        {"forma longa", "\xC0\xAF", false, true},
        {"surrogate", "\xED\xA0\x80", false, true},
        {"acima de U+10FFFF", "\xF4\x90\x80\x80", false, true},
        {"ASCII", "z", true, false},
    };
    const std::string ascii(40, 'a');
    for (const Caso& c : casos) {
        // Runs from 0 to 40 inclusive, so the sequence also stands before all the text and after
        // all of it.
        for (std::size_t lugar = 0; lugar <= ascii.size(); ++lugar) {
            SCOPED_TRACE(std::string(c.nome) + " em " + std::to_string(lugar));
            const std::string bytes = ascii.substr(0, lugar) + c.sequencia + ascii.substr(lugar);
            for (const ValidadorUtf8& v : {validaInteiro(bytes), validaByteAByte(bytes)}) {
                EXPECT_EQ(v.valido(), c.valido);
                // Bytes beyond ASCII count even when they break the encoding: a lone \x80 is
                // invalid yet gives true.
                EXPECT_EQ(v.temMultibyte(), c.multibyte);
            }
        }
    }
}

TEST(ValidadorUtf8, ASequenceCutShortIsNotValid) {
    const std::string ascii(33, 'a');
    EXPECT_FALSE(validaInteiro(ascii + "\xE2\x82").valido());
    // Here the next letter breaks the sequence; above, the text merely ends inside it.
    EXPECT_FALSE(validaInteiro(ascii + "\xE2\x82" + ascii).valido());
    EXPECT_TRUE(validaInteiro(ascii + "\xE2\x82").temMultibyte());
    // A sequence split between two calls is judged whole.
    ValidadorUtf8 v;
    const std::string a = ascii + "\xE2", b = "\x82\xAC" + ascii;
    v.consome(reinterpret_cast<const unsigned char*>(a.data()), a.size());
    // Between the calls the text is incomplete: valido is false, but invalido must be false too,
    // since the next bytes can still complete it.
    EXPECT_FALSE(v.valido());
    EXPECT_FALSE(v.invalido());
    v.consome(reinterpret_cast<const unsigned char*>(b.data()), b.size());
    EXPECT_TRUE(v.utf8());
}

}  // namespace
