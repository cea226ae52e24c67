/*
 * Narrows layout values to their stored width and throws a content exception for a value that
 * would lose bits.
 */
#include "formats/qel/LayoutChecks.h"

#include "dataaccess/DataAccessException.h"

#include <limits>

namespace KORU::OMRA::QEL
{

void RefuseLayout(const std::string& what)
{
    // File and line name this place for every caller, so the text must identify the field.
    throw COMRAContentException(kLayoutCode, __FILE__, __LINE__, "QEL: " + what + " does not fit its field");
}

uint8_t CheckedU8(uint64_t value, const char* what)
{
    // Compared before narrowing: 255 passes, while 256 would become 0.
    if (value > std::numeric_limits<uint8_t>::max())
    {
        RefuseLayout(what);
    }
    return static_cast<uint8_t>(value);
}

uint16_t CheckedU16(uint64_t value, const char* what)
{
    if (value > std::numeric_limits<uint16_t>::max())
    {
        RefuseLayout(what);
    }
    return static_cast<uint16_t>(value);
}

uint32_t CheckedU32(uint64_t value, const char* what)
{
    if (value > std::numeric_limits<uint32_t>::max())
    {
        RefuseLayout(what);
    }
    return static_cast<uint32_t>(value);
}

uint64_t StoredTextLength(const std::string& text)
{
    return text.empty() ? 0 : static_cast<uint64_t>(text.size()) + 1;
}

uint16_t StoredTextLength16(const std::string& text, const char* what)
{
    // A text of 65534 characters still passes, stored as 65535 bytes.
    return CheckedU16(StoredTextLength(text), what);
}

} // namespace KORU::OMRA::QEL
