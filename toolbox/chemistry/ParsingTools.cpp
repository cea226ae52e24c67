// Character classes, the symbol check and the count text of CParsingTools.
#include "toolbox/chemistry/ParsingTools.h"

#include "platform/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace KORU::QOR
{

CParsingTools::~CParsingTools() = default;

bool CParsingTools::IsWellFormedAtomSymbol(const std::string& symbol)
{
    if (symbol.empty())
    {
        return false;
    }
    // Scanned from the end, so that each noted position ends as the first
    // position of its class in the symbol.
    std::size_t upperPos = 0;
    std::size_t lowerPos = 0;
    std::size_t digitPos = 0;
    std::size_t caretPos = 0;
    std::size_t upperCount = 0;
    std::size_t markCount = 0;
    bool hasUpper = false;
    bool hasLower = false;
    bool hasDigit = false;
    bool hasCaret = false;
    for (std::size_t k = symbol.size(); k-- > 0;)
    {
        const char c = symbol[k];
        bool known = false;
        if (IsUpperCase(c))
        {
            ++upperCount;
            upperPos = k;
            hasUpper = true;
            known = true;
        }
        if (IsLowerCase(c))
        {
            lowerPos = k;
            hasLower = true;
            known = true;
        }
        if (IsNumberChar(c))
        {
            digitPos = k;
            hasDigit = true;
            known = true;
        }
        if (IsLabelMark(c))
        {
            ++markCount;
            known = true;
        }
        if (IsIsotopeMark(c))
        {
            caretPos = k;
            ++markCount;
            hasCaret = true;
            known = true;
        }
        if (!known)
        {
            return false;
        }
    }
    if (markCount > 1 || upperCount > 1 || hasDigit != hasCaret)
    {
        return false;
    }
    if (hasCaret && hasDigit && caretPos > digitPos)
    {
        return false;
    }
    if (hasDigit && hasUpper && digitPos > upperPos)
    {
        return false;
    }
    if (hasDigit && hasLower && digitPos > lowerPos)
    {
        return false;
    }
    return true;
}

std::string CParsingTools::FormatCount(double count)
{
    // The stream's default notation (6 significant digits, no trailing
    // zeros) wherever it needs no exponent ...
    std::array<char, 512> buffer{};
    const int n = KORU::PLATFORM::SnprintfC(buffer.data(), buffer.size(), "%g", count);
    std::string text(buffer.data(), static_cast<std::size_t>(n));
    if (text.find('e') == std::string::npos)
    {
        return text;
    }
    // ... else plain decimal with the shortest digits that read back to the
    // same double; 512 characters hold every finite double in fixed form.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), count, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

} // namespace KORU::QOR
