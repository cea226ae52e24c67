/*
 * Turns the text lines of the two parameter files into the fields of a CTorveParameters. The file
 * functions load a whole file and pass it on line by line; the line methods then try each of their
 * keys on that line, and a key that does not match leaves its field alone. The same set can
 * therefore be filled from both files in turn.
 */
#include "formats/torve/TorveParameters.h"

#include "dataaccess/DataAccessException.h"
#include "formats/torve/TorveFiles.h"
#include "foundation/ParameterLines.h"

namespace KORU::OMRA::TORVE
{

namespace
{

using KORU::DRL::GENERIC::ParameterValue;

void ReadOptionalInt(const std::string& line, const std::string& key, std::optional<int32_t>& target)
{
    // The detour over a local value keeps the optional unset when the key is missing, so absent
    // stays distinct from 0.
    int32_t value = 0;
    if (ReadIntValue(line, key, value))
    {
        target = value;
    }
}

} // namespace

bool ReadDoubleValue(const std::string& line, const std::string& key, double& value)
{
    return KORU::DRL::GENERIC::ReadParameterReal(line, key, value) == ParameterValue::Found;
}

bool ReadIntValue(const std::string& line, const std::string& key, int32_t& value)
{
    const ParameterValue read = KORU::DRL::GENERIC::ReadParameterInteger(line, key, value);
    // Only a value out of range throws; the remaining outcomes other than Found give false.
    if (read == ParameterValue::OutOfRange)
    {
        throw COMRAContentException(kErrorValueOutOfRange, __FILE__, __LINE__,
                                    "TORVE parameter outside the 32-bit range: " + line);
    }
    return read == ParameterValue::Found;
}

bool ReadStringValue(const std::string& line, const std::string& key, std::string& value)
{
    return KORU::DRL::GENERIC::ReadParameterText(line, key, value) == ParameterValue::Found;
}

void CTorveParameters::ReadAcqusLine(const std::string& line)
{
    ReadDoubleValue(line, "##$DW=", m_Dw);
    ReadDoubleValue(line, "##$DELAY=", m_Delay);
    ReadOptionalInt(line, "##$TD=", m_Td);
    ReadDoubleValue(line, "##$ML1=", m_Ml1);
    ReadDoubleValue(line, "##$ML2=", m_Ml2);
    ReadDoubleValue(line, "##$ML3=", m_Ml3);
    // The flag tells a stored FR_low of 0 from a file without that line.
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
        // The comparison is exact, including the leading blank: " yes" gives 1, while "yes"
        // without it gives 0.
        m_Tilt = tilt == " yes" ? 1 : 0;
    }
    ReadIntValue(line, "##$BYTORDP=", m_ByteOrderP);
    // DM is also a key of acqus, so with one set for both files the file read last decides.
    ReadIntValue(line, "##$DM=", m_Dm);
    ReadOptionalInt(line, "##$SI=", m_Si);
}

void ReadAcqusFile(const std::string& path, CTorveParameters& parameters)
{
    // Values go straight into the caller's set, so an exception part way leaves the fields of the
    // earlier lines already changed.
    KORU::DRL::GENERIC::ForEachTextLine(ReadWholeFile(path),
                                        [&](const std::string& line) { parameters.ReadAcqusLine(line); });
}

void ReadProcsFile(const std::string& path, CTorveParameters& parameters)
{
    KORU::DRL::GENERIC::ForEachTextLine(ReadWholeFile(path),
                                        [&](const std::string& line) { parameters.ReadProcsLine(line); });
}

} // namespace KORU::OMRA::TORVE
