#include "formats/torve/TorveParameters.h"

#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveFiles.h"

#include <cstdlib>
#include <string_view>

namespace KORU::OMRA::TORVE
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

template <class Reader> void ForEachLine(const std::string& text, Reader&& read)
{
    std::string_view rest(text);
    while (!rest.empty())
    {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        read(std::string(line));
    }
}

void ReadOptionalInt(const std::string& line, const std::string& key, std::optional<int32_t>& target)
{
    int32_t value = 0;
    if (ReadIntValue(line, key, value))
    {
        target = value;
    }
}

} // namespace

bool ReadDoubleValue(const std::string& line, const std::string& key, double& value)
{
    const std::optional<size_t> start = ValueStart(line, key);
    if (!start)
    {
        return false;
    }
    value = ConvertNumber(line, *start);
    return true;
}

bool ReadIntValue(const std::string& line, const std::string& key, int32_t& value)
{
    const std::optional<size_t> start = ValueStart(line, key);
    if (!start)
    {
        return false;
    }
    const double number = ConvertNumber(line, *start);
    // Truncation toward zero keeps every value above -2^31 - 1 and below
    // 2^31 inside the range; NaN fails both tests.
    if (!(number > -2147483649.0 && number < 2147483648.0))
    {
        throw COMRAContentException(kErrorValueOutOfRange, __FILE__, __LINE__,
                                    "TORVE parameter outside the 32-bit range: " + line);
    }
    value = static_cast<int32_t>(number);
    return true;
}

bool ReadStringValue(const std::string& line, const std::string& key, std::string& value)
{
    if (line.find(key) == std::string::npos)
    {
        return false;
    }
    const size_t angle = line.find('<');
    if (angle != std::string::npos)
    {
        value = line.substr(angle + 1);
        return true;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
    {
        return false;
    }
    value = line.substr(equals + 1);
    return true;
}

void CTorveParameters::ReadAcqusLine(const std::string& line)
{
    ReadDoubleValue(line, "##$DW=", m_Dw);
    ReadDoubleValue(line, "##$DELAY=", m_Delay);
    ReadOptionalInt(line, "##$TD=", m_Td);
    ReadDoubleValue(line, "##$ML1=", m_Ml1);
    ReadDoubleValue(line, "##$ML2=", m_Ml2);
    ReadDoubleValue(line, "##$ML3=", m_Ml3);
    if (ReadDoubleValue(line, "##$FR_low=", m_FrLow))
    {
        m_HasFrLow = true;
    }
    ReadDoubleValue(line, "##$SW_h=", m_SwH);
    ReadIntValue(line, "##$BYTORDA=", m_ByteOrderA);
    ReadIntValue(line, "##$Calmet=", m_Calmet);
    ReadIntValue(line, "##$DM=", m_Dm);
    ReadStringValue(line, "##$QORCal=", m_CalibDefinition);
}

void CTorveParameters::ReadProcsLine(const std::string& line)
{
    // The key of the intensity-scaling exponent carries no "=".
    ReadIntValue(line, "##$NC_proc", m_NcProc);
    std::string tilt;
    if (ReadStringValue(line, "##$TILT=", tilt))
    {
        m_Tilt = tilt == " yes" ? 1 : 0;
    }
    ReadIntValue(line, "##$BYTORDP=", m_ByteOrderP);
    ReadIntValue(line, "##$DM=", m_Dm);
    ReadOptionalInt(line, "##$SI=", m_Si);
}

void ReadAcqusFile(const std::string& path, CTorveParameters& parameters)
{
    ForEachLine(ReadWholeFile(path), [&](const std::string& line) { parameters.ReadAcqusLine(line); });
}

void ReadProcsFile(const std::string& path, CTorveParameters& parameters)
{
    ForEachLine(ReadWholeFile(path), [&](const std::string& line) { parameters.ReadProcsLine(line); });
}

} // namespace KORU::OMRA::TORVE
