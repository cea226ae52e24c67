// GUIDs as text: the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include "platform/com/ComTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace KORU::PLATFORM
{

namespace detail
{
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Parses the 36 characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
constexpr std::optional<GUID> ParseBareGuid(std::string_view text)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    uint8_t bytes[16] = {};
    size_t pos = 0;
    for (size_t i = 0; i < 16; ++i)
    {
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23)
            ++pos;
        int high = HexDigitValue(text[pos]);
        int low = HexDigitValue(text[pos + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
        pos += 2;
    }
    GUID guid{};
    guid.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                 static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (size_t i = 0; i < 8; ++i)
        guid.Data4[i] = bytes[8 + i];
    return guid;
}
} // namespace detail

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either
// case); anything else gives no value.
constexpr std::optional<GUID> ParseGuid(std::string_view text)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}')
        return std::nullopt;
    return detail::ParseBareGuid(text.substr(1, 36));
}

// A GUID written in the source as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX",
// with or without braces; a malformed text does not compile.
consteval GUID MakeGuid(std::string_view text)
{
    std::optional<GUID> guid = text.size() == 38 ? ParseGuid(text) : detail::ParseBareGuid(text);
    if (!guid)
        throw "malformed GUID text";
    return *guid;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case hex digits.
std::string GuidToString(const GUID& guid);

extern "C"
{
    // Writes the braced text and a terminating zero into lpsz; returns the
    // number of characters written including the zero, or 0 when cchMax is
    // smaller than 39 or lpsz is null.
    int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

    // Parses the braced text. A null or malformed text gives
    // CO_E_CLASSSTRING; a null output pointer E_POINTER.
    HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
    HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);
}

} // namespace KORU::PLATFORM
