// The Windows-shaped GUID value shared by the foundation's GUID wrapper and
// the COM layer: 16 bytes, Data1 to Data3 as numbers, Data4 as bytes.
#pragma once

#include <compare>
#include <cstdint>

namespace KORU::PLATFORM
{

struct GUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend constexpr bool operator==(const GUID&, const GUID&) = default;
    // Data1, then Data2, then Data3 as unsigned numbers, then the Data4
    // bytes in order.
    friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) = default;
};

static_assert(sizeof(GUID) == 16, "GUID must have the 16-byte Windows layout");

} // namespace KORU::PLATFORM
