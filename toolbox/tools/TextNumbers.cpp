#include "toolbox/tools/TextNumbers.h"

#include "foundation/RawDataFiles.h"
#include "platform/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace KORU::QOR::UNSUPPORTED::TextNumbers
{

namespace
{

// The whitespace of the "C" locale, tested without a locale call per
// character.
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool ScanDouble(const char* text, double& value, const char** end)
{
    char* stop = nullptr;
    const double converted = KORU::PLATFORM::StrtodC(text, &stop);
    // A number beyond the double range, "inf" and "nan" give no value that
    // a spectrum can hold, as with stream input.
    if (stop == text || !std::isfinite(converted))
    {
        return false;
    }
    value = converted;
    if (end != nullptr)
    {
        *end = stop;
    }
    return true;
}

bool ScanInt(const char* text, int32_t& value)
{
    char* stop = nullptr;
    errno = 0;
    const long converted = std::strtol(text, &stop, 10);
    if (stop == text || errno == ERANGE || converted < std::numeric_limits<int32_t>::min() ||
        converted > std::numeric_limits<int32_t>::max())
    {
        return false;
    }
    value = static_cast<int32_t>(converted);
    return true;
}

bool IsBlank(std::string_view text)
{
    for (const char c : text)
    {
        if (!IsSpace(c))
        {
            return false;
        }
    }
    return true;
}

CNumberScanner::CNumberScanner(std::string_view text) : m_Text(text)
{
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (m_Text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    {
        m_Position = kByteOrderMark.size();
    }
}

void CNumberScanner::SkipHeaderLines()
{
    for (;;)
    {
        CNumberScanner probe = *this;
        double ignored = 0.0;
        if (probe.Next(ignored))
        {
            return;
        }
        // probe stands at the first character that is not whitespace: the
        // end of the text, or a word that is not a number.
        if (probe.m_Position >= m_Text.size())
        {
            m_Position = probe.m_Position;
            return;
        }
        const size_t end = m_Text.find('\n', probe.m_Position);
        m_Position = end == std::string_view::npos ? m_Text.size() : end + 1;
    }
}

bool CNumberScanner::Next(double& value)
{
    const char* const begin = m_Text.data();
    const size_t size = m_Text.size();
    size_t p = m_Position;
    while (p < size && IsSpace(begin[p]))
    {
        ++p;
    }
    m_Position = p;
    if (p >= size)
    {
        return false;
    }
    // from_chars takes a leading minus but no plus, and also "inf" and
    // "nan", which stream input does not: a number starts with a digit or a
    // point after its sign.
    size_t start = p;
    if (begin[start] == '+')
    {
        ++start;
        if (start < size && begin[start] == '-')
        {
            return false;
        }
    }
    const size_t first = start < size && begin[start] == '-' ? start + 1 : start;
    if (first >= size || !(IsDigit(begin[first]) || begin[first] == '.'))
    {
        return false;
    }
    double converted = 0.0;
    const std::from_chars_result result = std::from_chars(begin + start, begin + size, converted);
    if (result.ec != std::errc())
    {
        return false;
    }
    m_Position = static_cast<size_t>(result.ptr - begin);
    value = converted;
    return true;
}

bool ReadWholeText(const std::string& path, std::string& text)
{
    return KORU::DRL::GENERIC::ReadTextFile(path, text).Ok();
}

} // namespace KORU::QOR::UNSUPPORTED::TextNumbers
