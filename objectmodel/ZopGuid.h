// Class identifiers of the object model.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>

namespace Koru::ZOP
{

// A class id in the registry form: 32 bits, 16 bits, 16 bits and eight
// single bytes, written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}.
struct ZOP_GUID
{
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};

    constexpr ZOP_GUID() = default;
    constexpr ZOP_GUID(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4)
        : Data1(d1), Data2(d2), Data3(d3), Data4(d4)
    {
    }

    ZOP_GUID(const ZOP_GUID&) = default;
    // Copies the 16 bytes of the value.
    ZOP_GUID& operator=(const ZOP_GUID&) = default;

    friend constexpr bool operator==(const ZOP_GUID&, const ZOP_GUID&) = default;
    friend constexpr auto operator<=>(const ZOP_GUID&, const ZOP_GUID&) = default;

    // Upper-case registry form with braces.
    std::string ToString() const;
};

} // namespace Koru::ZOP

namespace Koru
{
using ZOP::ZOP_GUID;
}
