#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "checks/CpfCnpj.h"

using namespace checks;

namespace {

// Every valid number here had its check digits computed apart from the code under test, with the
// usual "11 − (sum mod 11), 10 and 11 become 0" form of the rule.
struct CasoDigitos {
    const char* texto;
    bool cpf;   // ValidaCPF
    bool cnpj;  // ValidaCNPJ
};

const CasoDigitos casosDigitos[] = {
    // CPFs. 123456789: sum 210, 11 − 210 mod 11 = 10, so the first check digit is 0.
    {"12345678909", true, false},
    {"12345678908", false, false},
    {"12345678919", false, false},
    {"10000000108", true, false},  // first remainder 10 again
    {"11144477735", true, false},
    {"11144477736", false, false},
    {"52998224725", true, false},
    {"98765432100", true, false},  // both remainders 11: check digits 00
    // Shorter texts are zero-filled on the left: 9 digits are two zeros and the digits.
    {"123456797", true, true},     // 00123456797 (00000123456797 happens to be a CNPJ)
    {"123456789", false, false},   // 00123456789 needs 97
    {"191", true, true},           // 00000000191 and 00000000000191 are both valid
    // CNPJs.
    {"11222333000181", false, true},
    {"11222333000182", false, false},
    {"11444777000161", false, true},
    {"11444777000162", false, false},
    {"12345678000195", false, true},
    {"12345678000196", false, false},
    // An 11-digit text that is a valid CNPJ once zero-filled (00012345678030) but not a CPF.
    {"12345678030", false, true},
    // Value 0: empty, letters, zeros, a lone sign.
    {"", true, true},
    {"ABCDEFGHIJK", true, true},
    {"abc", true, true},
    {"00000000000000", true, true},
    {"-", true, true},
    // Equal digits come out right; the repetition tests catch them.
    {"11111111111", true, false},
    {"11111111111111", true, false},  // first 11 pass as a CPF; as a CNPJ it needs ...80
    // Formatted numbers read as 123.456 and 11.222, not 0, so their wrong digits count.
    {"123.456.789-09", false, false},
    {"11.222.333/0001-81", false, false},
    // Alphanumeric CNPJ (official example) and a wrong-digit variant.
    {"12ABC34501DE35", false, true},
    {"12ABC34501DE36", false, false},
    {"  12ABC34501DE35", false, true},  // leading blanks removed before the shape test
    // Letters, digits 00 wrong by the alphanumeric rule (needs 80): the zero rule does not save it.
    {"ABCDEFGHIJKL00", true, false},
    {"ABCDEFGHIJKL80", true, true},
    // Lower case is not alphanumeric-shaped: letters count 0 (12000345010006 needs 06) and the
    // text reads as 12, so it fails.
    {"12abc34501de35", false, false},
};

}  // namespace

TEST(CpfCnpj, CheckDigitsAsThePartComputesThem) {
    for (const CasoDigitos& c : casosDigitos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ValidaCPF(c.texto), c.cpf);
        EXPECT_EQ(ValidaCNPJ(c.texto), c.cnpj);
    }
}

TEST(CpfCnpj, RepeatedDigitsAreCaughtOnlyAtTheirOwnLength) {
    EXPECT_FALSE(CPFNaoRepetido("11111111111"));
    EXPECT_FALSE(CPFNaoRepetido("  00000000000   "));
    EXPECT_TRUE(CPFNaoRepetido("1111111111"));
    EXPECT_TRUE(CPFNaoRepetido("11111111111111"));
    EXPECT_TRUE(CPFNaoRepetido("AAAAAAAAAAA"));
    EXPECT_TRUE(CPFNaoRepetido(""));
    EXPECT_FALSE(CNPJNaoRepetido("99999999999999"));
    EXPECT_TRUE(CNPJNaoRepetido("00011111111111"));  // a CPF padded to 14 is not caught
    EXPECT_TRUE(CNPJNaoRepetido("11111111111"));
}

TEST(CpfCnpj, NumberTheTextReadsAs) {
    EXPECT_TRUE(valorNumericoZero(""));
    EXPECT_TRUE(valorNumericoZero("   "));
    EXPECT_TRUE(valorNumericoZero("A1"));
    EXPECT_TRUE(valorNumericoZero(".5"));
    EXPECT_TRUE(valorNumericoZero(" -0.000"));
    EXPECT_TRUE(valorNumericoZero("0.000.000/0000-00"));
    EXPECT_FALSE(valorNumericoZero("123.456.789-09"));
    EXPECT_FALSE(valorNumericoZero("0.01"));
    EXPECT_FALSE(valorNumericoZero("  +7x"));
}

TEST(CpfCnpj, AlphanumericShape) {
    EXPECT_TRUE(formatoCNPJAlfanumerico("12ABC34501DE35"));
    EXPECT_TRUE(formatoCNPJAlfanumerico(" 12ABC34501DE35  "));
    EXPECT_FALSE(formatoCNPJAlfanumerico("12abc34501de35"));
    EXPECT_FALSE(formatoCNPJAlfanumerico("11222333000181"));  // no letter
    EXPECT_FALSE(formatoCNPJAlfanumerico("12ABC34501DE3X"));
    EXPECT_FALSE(formatoCNPJAlfanumerico("12ABC34501DE3"));
    EXPECT_FALSE(formatoCNPJAlfanumerico("12ABC 4501DE35"));
}

TEST(CpfCnpj, WholeNumberValueOfAFieldOfB) {
    struct Caso {
        const char* texto;
        std::uint64_t v;
    };
    const Caso casos[] = {
        {"", 0},
        {"              ", 0},
        {"ABC", 0},
        {"12345678909   ", 12345678909ULL},
        {"   00012345678909", 12345678909ULL},
        {"123.456.789-09", 123},
        {"-5", 5},
        {"+", 0},
        {"9999999999999999999", valorInteiroMaximo},
        {"1000000000000000000", 1'000'000'000'000'000'000ULL},
        {"18446744073709551617", valorInteiroMaximo},  // more than 19 digits: held at the maximum
        {"000000000000000000000000042", 42},          // leading zeros are not digits that count
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(valorInteiro(c.texto), c.v);
    }
}

TEST(CpfCnpj, RuleB5OnTheValue) {
    EXPECT_TRUE(digitosDeVCorretos(0));
    EXPECT_TRUE(digitosDeVCorretos(11222333000181ULL));
    EXPECT_FALSE(digitosDeVCorretos(11222333000182ULL));
    EXPECT_TRUE(digitosDeVCorretos(12345678909ULL));     // as a CPF
    EXPECT_TRUE(digitosDeVCorretos(12345678030ULL));     // as a CNPJ 00012345678030
    EXPECT_TRUE(digitosDeVCorretos(11111111111ULL));     // CPF digits right: B6 reports it
    EXPECT_FALSE(digitosDeVCorretos(11111111111111ULL));  // B5 (and B7)
    EXPECT_TRUE(digitosDeVCorretos(191));
    EXPECT_FALSE(digitosDeVCorretos(valorInteiroMaximo));
}

TEST(CpfCnpj, TestWindowDecision) {
    struct Caso {
        const char* entrada;
        bool ok;
    };
    const Caso casos[] = {
        {"12345678909   ", true},     // not a CNPJ once zero-filled, then a CPF
        {"12345678030", true},        // a CNPJ once zero-filled
        {"12345678908", false},
        {"123.456.789-09", false},    // formatted: reads as 123.456, digits wrong
        {"", true},                   // blank entry
        {"              ", true},
        {"11111111111   ", false},    // passes ValidaCPF, fails CPFNaoRepetido
        {"00000000000000", false},
        {"11222333000181", true},
        {"12ABC34501DE35", true},
        {"12ABC34501DE36", false},
        {"ABCDEFGHIJKL00", false},    // by the Part its value 0 would pass; alphanumeric rule alone
        {"12abc34501de35", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.entrada);
        EXPECT_EQ(CPFCNPJValidoNaJanela(c.entrada), c.ok);
    }
    EXPECT_EQ(textoCPFCNPJOK, "CPF/CNPJ OK");
    EXPECT_EQ(textoCPFCNPJInvalido, "CPF/CNPJ Inválido");
}
