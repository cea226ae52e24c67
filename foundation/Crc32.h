// CRC-32 with the MPEG-2 parameters: polynomial 0x04C11DB7, start value
// 0xFFFFFFFF, bits taken most significant first, no reflection and no final
// XOR. The container files check their blocks with it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace KORU::DRL::GENERIC
{

class Crc32Engine
{
public:
    static constexpr uint32_t StartValue = 0xFFFFFFFFu;

    Crc32Engine();

    // Sets the running value back to the start value.
    void Reset();

    // The CRC after feeding length bytes at data to the value crc; crc itself
    // for length 0. A null data pointer with a non-zero length throws
    // CDrlSuppException code 2. The running value is not used.
    uint32_t Update(const void* data, std::size_t length, uint32_t crc) const;

    // Update from the start value.
    uint32_t Compute(const void* data, std::size_t length) const;

private:
    // Kept for users that track a value across calls; Update and Compute
    // neither read nor change it.
    uint32_t m_Value;
};

} // namespace KORU::DRL::GENERIC
