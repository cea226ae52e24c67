/*
 * Formats a class id as braced upper-case hexadecimal text.
 */
#include "objectmodel/ZopGuid.h"

#include <cstdio>

namespace Koru::ZOP
{

std::string ZOP_GUID::ToString() const
{
    // The text takes 38 characters plus the terminator, so 40 bytes suffice.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(Data1), static_cast<unsigned>(Data2), static_cast<unsigned>(Data3),
                  Data4[0], Data4[1], Data4[2], Data4[3], Data4[4], Data4[5], Data4[6], Data4[7]);
    return text;
}

} // namespace Koru::ZOP
