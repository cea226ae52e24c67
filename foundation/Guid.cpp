/*
 * Converts GUIDs between the stored value, the 36-character text and the 16-byte stream form. Text
 * goes through TryParse, which strips an enclosing pair and leaves the digits to ParseBare; the
 * text constructors turn its ok flag into a GuidGenerationException. ParseBare and Read both fill
 * a local GUID and hand it over only when it is complete, so a failure part-way leaves no mixed
 * value behind.
 */
#include "foundation/Guid.h"

#include "foundation/DrlException.h"
#include "platform/Random.h"

#include <cstdio>

namespace KORU::DRL::GENERIC
{

namespace
{

// Gives 0 to 15, or -1 for a character that is no hexadecimal digit, which ReadHex takes as its
// signal to stop.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads digits hexadecimal digits from text at pos; false on a non-digit.
template <typename T> bool ReadHex(const std::string& text, std::size_t pos, int digits, T& out)
{
    // The caller must ensure that pos + digits lies within the text, as there is no bounds check
    // here. Each digit shifts the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 =
    // 31. More than eight digits would push the first ones out of the 32 bits.
    uint32_t value = 0;
    for (int i = 0; i < digits; ++i)
    {
        const int v = HexValue(text[pos + static_cast<size_t>(i)]);
        if (v < 0)
            return false;
        value = value << 4 | static_cast<uint32_t>(v);
    }
    out = static_cast<T>(value);
    return true;
}

// The 36-character form with hyphens after the 8th, 12th, 16th and 20th
// digit; result untouched on failure.
bool ParseBare(const std::string& text, GUID& result)
{
    // The length is tested first, so the fixed positions used here and below all exist.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    GUID g{};
    if (!ReadHex(text, 0, 8, g.Data1) || !ReadHex(text, 9, 4, g.Data2) || !ReadHex(text, 14, 4, g.Data3))
        return false;
    // Text positions of the eight Data4 bytes, two digits each; the step from 21 to 24 skips the
    // hyphen at 23.
    static const std::size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i)
        if (!ReadHex(text, bytePos[i], 2, g.Data4[i]))
            return false;
    result = g;
    return true;
}

} // namespace

CGuid::CGuid() : m_Guid{} {}

CGuid::CGuid(const GUID& guid) : m_Guid(guid) {}

CGuid::CGuid(const CGuid& other) : m_Guid(other.m_Guid) {}

CGuid& CGuid::operator=(const CGuid& other)
{
    if (this != &other)
        m_Guid = other.m_Guid;
    return *this;
}

CGuid::CGuid(const std::string& text) : m_Guid{}
{
    bool ok = false;
    *this = TryParse(text, ok);
    if (!ok)
        throw GuidGenerationException();
}

CGuid::CGuid(const char* text) : m_Guid{}
{
    // Tested before the std::string is built, because constructing one from a null pointer is
    // undefined.
    if (text == nullptr)
        throw GuidGenerationException();
    *this = CGuid(std::string(text));
}

CGuid CGuid::TryParse(const std::string& text, bool& ok)
{
    // Cleared first, so that each early return reports failure along with the nil result.
    ok = false;
    CGuid result;
    if (text.size() == 38)
    {
        const char first = text.front();
        const char last = text.back();
        // The two ends must belong together: "{...)" is refused.
        if (!((first == '(' && last == ')') || (first == '{' && last == '}')))
            return result;
        ok = ParseBare(text.substr(1, 36), result.m_Guid);
    }
    else if (text.size() == 36)
    {
        ok = ParseBare(text, result.m_Guid);
    }
    return result;
}

CGuid CGuid::Generate()
{
    CGuid result;
    if (!KORU::PLATFORM::CreateRandomGuid(result.m_Guid))
        throw GuidGenerationException();
    return result;
}

std::string CGuid::ToString() const
{
    // 36 characters and the terminating zero.
    char text[37];
    const int n =
        std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                      static_cast<unsigned>(m_Guid.Data1), static_cast<unsigned>(m_Guid.Data2),
                      static_cast<unsigned>(m_Guid.Data3), m_Guid.Data4[0], m_Guid.Data4[1], m_Guid.Data4[2],
                      m_Guid.Data4[3], m_Guid.Data4[4], m_Guid.Data4[5], m_Guid.Data4[6], m_Guid.Data4[7]);
    if (n != 36)
        throw GuidGenerationException();
    return std::string(text, 36);
}

void CGuid::GetGuid(GUID& out) const
{
    out = m_Guid;
}

bool CGuid::IsNil() const
{
    return m_Guid == GUID{};
}

void Write(OBinaryBase& stream, const CGuid& guid)
{
    GUID g{};
    guid.GetGuid(g);
    Write(stream, g.Data1);
    Write(stream, g.Data2);
    Write(stream, g.Data3);
    stream.Write(g.Data4, sizeof g.Data4);
}

void Read(IBinaryBase& stream, CGuid& guid)
{
    // All 16 bytes first, so that a short stream fails before anything of
    // the target changes.
    uint8_t bytes[16];
    stream.Read(bytes, sizeof bytes);
    IHeapBinary fields(bytes, sizeof bytes);
    GUID g{};
    Read(fields, g.Data1);
    Read(fields, g.Data2);
    Read(fields, g.Data3);
    fields.Read(g.Data4, sizeof g.Data4);
    guid = CGuid(g);
}

} // namespace KORU::DRL::GENERIC
