// ZIP archives written field by field, for the tests of the archive check: what a well-behaved
// writer never makes (headers that declare another size than the data inflates to, a link, a
// folder, a gigabyte left as a hole of a sparse file, half a million members), in the layout of
// the format: local headers and data, the central directory, the Zip64 end records when the
// members are too many for the plain one, and the end record.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "store/Sha256.h"

namespace apoio {

struct MembroManual {
    std::string nome;
    std::string dados;             // as stored: raw deflate when `metodo` is 8
    std::uint64_t buraco = 0;      // that many zero bytes of data after `dados`, left unwritten
    std::uint16_t metodo = 0;      // 0 stored, 8 deflated
    std::uint64_t tamanho = 0;     // the unpacked size the headers declare
    std::uint32_t crc = 0;         // the CRC-32 they declare
    std::uint32_t modo = 0100644;  // the Unix mode of the external attributes: a regular file
};

// The CRC-32 and the SHA-256 of `n` zero bytes, a mebibyte at a time.
inline std::uint32_t crcDeZeros(std::uint64_t n) {
    const std::string bloco(1 << 20, '\0');
    const uLong doBloco =
        crc32(0, reinterpret_cast<const Bytef*>(bloco.data()), static_cast<uInt>(bloco.size()));
    uLong crc = crc32(0, nullptr, 0);
    for (; n >= bloco.size(); n -= bloco.size())
        crc = crc32_combine(crc, doBloco, static_cast<z_off_t>(bloco.size()));
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bloco.data()), static_cast<uInt>(n)));
}
inline std::string sha256DeZeros(std::uint64_t n) {
    const std::string bloco(1 << 20, '\0');
    store::Sha256 h;
    for (std::uint64_t resta = n; resta > 0;) {
        const auto parte = std::min<std::uint64_t>(resta, bloco.size());
        h.atualiza({bloco.data(), parte});
        resta -= parte;
    }
    return h.hex();
}

// A member stored as it is, its headers true.
inline MembroManual guardado(std::string nome, std::string dados) {
    MembroManual m{std::move(nome), std::move(dados)};
    m.tamanho = m.dados.size();
    m.crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.dados.data()),
                                             static_cast<uInt>(m.dados.size())));
    return m;
}

// `m` with another Unix mode: a link (0120777), a folder (040755), a FIFO (010644).
inline MembroManual comModo(MembroManual m, std::uint32_t modo) {
    m.modo = modo;
    return m;
}

// `n` zero bytes stored as a hole of the archive: its headers true.
inline MembroManual zerosGuardados(std::string nome, std::uint64_t n) {
    MembroManual m;
    m.nome = std::move(nome);
    m.buraco = m.tamanho = n;
    m.crc = crcDeZeros(n);
    return m;
}

// `n` zero bytes deflated (`n` a multiple of a mebibyte, or less than one), declaring
// `declarado` bytes: one block of zeros deflated on its own and repeated, so that gigabytes take
// a few megabytes and a moment to make. The CRC is that of the `n` bytes.
inline MembroManual zerosDeflados(std::string nome, std::uint64_t n, std::uint64_t declarado) {
    const std::uint64_t bloco = std::min<std::uint64_t>(n, 1 << 20);
    EXPECT_EQ(n % bloco, 0u);
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::string zeros(bloco, '\0'), saida(bloco + 1024, '\0');
    auto deflaciona = [&](std::size_t entrada, int descarga) {
        z.next_in = reinterpret_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(entrada);
        z.next_out = reinterpret_cast<Bytef*>(saida.data());
        z.avail_out = static_cast<uInt>(saida.size());
        deflate(&z, descarga);
        return saida.substr(0, saida.size() - z.avail_out);
    };
    // After a full flush nothing refers back to earlier data: the block may be repeated.
    const std::string repetido = deflaciona(zeros.size(), Z_FULL_FLUSH);
    const std::string final = deflaciona(0, Z_FINISH);
    deflateEnd(&z);
    MembroManual m;
    m.nome = std::move(nome);
    for (std::uint64_t i = 0; i < n / bloco; ++i)
        m.dados += repetido;
    m.dados += final;
    m.metodo = 8;
    m.tamanho = declarado;
    m.crc = crcDeZeros(n);
    return m;
}

// Writes the archive. Sizes of 4 GiB or more go in a Zip64 extra field; more than 65,535
// members, in the Zip64 end record and its locator. The archive itself must stay under 4 GiB.
inline void gravaZipManual(const std::filesystem::path& caminho,
                           const std::vector<MembroManual>& membros) {
    std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
    std::uint64_t posicao = 0;
    auto campo = [](std::string& s, std::uint64_t valor, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += static_cast<char>(valor >> (8 * i) & 0xFF);
    };
    auto escreve = [&](const std::string& s) {
        f.write(s.data(), static_cast<std::streamsize>(s.size()));
        posicao += s.size();
    };
    constexpr std::uint64_t max32 = 0xFFFFFFFF;
    std::string diretorio;
    for (const MembroManual& m : membros) {
        const std::uint64_t compactado = m.dados.size() + m.buraco;
        const bool zip64 = m.tamanho >= max32 || compactado >= max32;
        std::string extra;
        if (zip64) {
            campo(extra, 0x0001, 2);
            campo(extra, 16, 2);
            campo(extra, m.tamanho, 8);
            campo(extra, compactado, 8);
        }
        // Version, flags, method, time, date, CRC, sizes, name and extra lengths: the same in
        // both headers.
        std::string comum;
        campo(comum, zip64 ? 45 : 20, 2);
        campo(comum, 0, 2);
        campo(comum, m.metodo, 2);
        campo(comum, 0, 2);
        campo(comum, 0x5271, 2);  // 17/03/2021
        campo(comum, m.crc, 4);
        campo(comum, zip64 ? max32 : compactado, 4);
        campo(comum, zip64 ? max32 : m.tamanho, 4);
        campo(comum, m.nome.size(), 2);
        campo(comum, extra.size(), 2);

        campo(diretorio, 0x02014b50, 4);
        campo(diretorio, 3 << 8 | 45, 2);  // made on Unix
        diretorio += comum;
        campo(diretorio, 0, 2);  // comment
        campo(diretorio, 0, 2);  // disk
        campo(diretorio, 0, 2);  // internal attributes
        campo(diretorio, std::uint64_t{m.modo} << 16, 4);
        campo(diretorio, posicao, 4);
        diretorio += m.nome + extra;

        std::string local;
        campo(local, 0x04034b50, 4);
        escreve(local + comum + m.nome + extra + m.dados);
        posicao += m.buraco;
        f.seekp(static_cast<std::streamoff>(posicao));
    }
    const std::uint64_t inicio = posicao;
    escreve(diretorio);
    const bool muitos = membros.size() > 0xFFFF;
    std::string fim;
    if (muitos) {
        campo(fim, 0x06064b50, 4);
        campo(fim, 44, 8);
        campo(fim, 3 << 8 | 45, 2);
        campo(fim, 45, 2);
        campo(fim, 0, 4);
        campo(fim, 0, 4);
        campo(fim, membros.size(), 8);
        campo(fim, membros.size(), 8);
        campo(fim, diretorio.size(), 8);
        campo(fim, inicio, 8);
        campo(fim, 0x07064b50, 4);
        campo(fim, 0, 4);
        campo(fim, posicao, 8);
        campo(fim, 1, 4);
    }
    campo(fim, 0x06054b50, 4);
    campo(fim, 0, 2);
    campo(fim, 0, 2);
    campo(fim, muitos ? 0xFFFF : membros.size(), 2);
    campo(fim, muitos ? 0xFFFF : membros.size(), 2);
    campo(fim, diretorio.size(), 4);
    campo(fim, inicio, 4);
    campo(fim, 0, 2);
    escreve(fim);
    ASSERT_TRUE(f.flush()) << caminho;
}

}  // namespace apoio
