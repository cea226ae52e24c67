// Little-endian field access to the bytes of a calibrator state, for the
// tests that check or damage a record at its offsets.
#pragma once

#include "toolbox/calibration/ByteBuffer.h"

#include <cstdint>
#include <span>
#include <vector>

namespace StateBytes
{

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) |
           (static_cast<uint32_t>(b[at + 3]) << 24);
}

inline uint16_t U16At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

inline double DoubleAt(const std::vector<uint8_t>& b, size_t at)
{
    KORU::QOR::CByteBufferReader reader(std::span<const uint8_t>(b.data() + at, 8));
    return reader.ReadDouble();
}

inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (size_t i = 0; i < 4; ++i)
    {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace StateBytes
