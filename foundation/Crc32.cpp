#include "foundation/Crc32.h"

#include "foundation/DrlException.h"

#include <array>

namespace KORU::DRL::GENERIC
{

namespace
{

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Tables for slicing by eight bytes. Table 0 is the classic byte table
// (entry i = CRC register after shifting i << 24 through eight steps); table
// k advances an entry of table k-1 by one further zero byte, so that eight
// input bytes are folded with eight look-ups and no per-byte dependency. The
// result is bit for bit the byte-at-a-time CRC.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SliceTables MakeTables()
{
    SliceTables t{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t v = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 0x80000000u) ? (v << 1) ^ kPolynomial : v << 1;
        t[0][i] = v;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] << 8) ^ t[0][t[k - 1][i] >> 24];
    return t;
}

constexpr SliceTables kTables = MakeTables();

static_assert(kTables[0][1] == kPolynomial);

} // namespace

Crc32Engine::Crc32Engine()
{
    Reset();
}

void Crc32Engine::Reset()
{
    m_Value = StartValue;
}

uint32_t Crc32Engine::Update(const void* data, std::size_t length, uint32_t crc) const
{
    if (length == 0)
        return crc;
    if (data == nullptr)
        throw CDrlSuppException(2, "Crc32Engine::Update");
    const auto* p = static_cast<const unsigned char*>(data);
    const auto& t = kTables;
    while (length >= 8)
    {
        // The first four bytes meet the register, the next four enter fresh.
        uint32_t hi = crc ^ (static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                             static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
        crc = t[7][hi >> 24] ^ t[6][(hi >> 16) & 0xFF] ^ t[5][(hi >> 8) & 0xFF] ^ t[4][hi & 0xFF] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- > 0)
        crc = t[0][(*p++ ^ (crc >> 24)) & 0xFF] ^ (crc << 8);
    return crc;
}

uint32_t Crc32Engine::Compute(const void* data, std::size_t length) const
{
    return Update(data, length, StartValue);
}

} // namespace KORU::DRL::GENERIC
