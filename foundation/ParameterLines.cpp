#include "foundation/ParameterLines.h"

#include <cstdlib>
#include <optional>

namespace KORU::DRL::GENERIC
{

namespace
{

// The position just after the line's first "=", when the key occurs in the
// line and the line holds one.
std::optional<size_t> ValueStart(const std::string& line, const std::string& key)
{
    if (line.find(key) == std::string::npos)
    {
        return std::nullopt;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
    {
        return std::nullopt;
    }
    return equals + 1;
}

// As atof: leading blanks skipped, the longest numeric prefix, 0 without
// digits.
double ConvertNumber(const std::string& line, size_t start)
{
    return std::strtod(line.c_str() + start, nullptr);
}

} // namespace

ParameterValue ReadParameterReal(const std::string& line, const std::string& key, double& value)
{
    const std::optional<size_t> start = ValueStart(line, key);
    if (!start)
    {
        return ParameterValue::Absent;
    }
    value = ConvertNumber(line, *start);
    return ParameterValue::Found;
}

ParameterValue ReadParameterInteger(const std::string& line, const std::string& key, int32_t& value)
{
    const std::optional<size_t> start = ValueStart(line, key);
    if (!start)
    {
        return ParameterValue::Absent;
    }
    const double number = ConvertNumber(line, *start);
    // Truncation toward zero keeps every value above -2^31 - 1 and below
    // 2^31 inside the range; NaN fails both tests.
    if (!(number > -2147483649.0 && number < 2147483648.0))
    {
        return ParameterValue::OutOfRange;
    }
    value = static_cast<int32_t>(number);
    return ParameterValue::Found;
}

ParameterValue ReadParameterText(const std::string& line, const std::string& key, std::string& value)
{
    if (line.find(key) == std::string::npos)
    {
        return ParameterValue::Absent;
    }
    const size_t angle = line.find('<');
    if (angle != std::string::npos)
    {
        value = line.substr(angle + 1);
        return ParameterValue::Found;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
    {
        return ParameterValue::Absent;
    }
    value = line.substr(equals + 1);
    return ParameterValue::Found;
}

bool DropByteOrderMark(std::string& text)
{
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (std::string_view(text).substr(0, kMark.size()) != kMark)
    {
        return false;
    }
    text.erase(0, kMark.size());
    return true;
}

bool NextTextLine(std::string_view text, size_t& position, std::string_view& line)
{
    if (position >= text.size())
    {
        return false;
    }
    const size_t end = text.find('\n', position);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    line = text.substr(position, stop - position);
    if (!line.empty() && line.back() == '\r')
    {
        line.remove_suffix(1);
    }
    position = end == std::string_view::npos ? text.size() : end + 1;
    return true;
}

} // namespace KORU::DRL::GENERIC
