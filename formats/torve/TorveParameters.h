// The parameter files of a TORVE spectrum folder: "acqus" (acquisition
// parameters) beside the raw data "fid", and "procs" (processing
// parameters) beside the processed data "1r".
//
// Both are text files of lines such as "##$TD= 1000", read by the line
// rules of foundation/ParameterLines.h (the parser the toolbox's folder
// data set uses as well); here a refused value becomes the format's
// exception. A key on several lines keeps the value of the last one; lines
// of unknown keys are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace KORU::OMRA::TORVE
{

// The value readers of one line. Each returns false and leaves the target
// alone when the key does not occur in the line or the line holds no "="
// (for texts: neither "<" nor "="). ReadIntValue throws
// COMRAContentException code 2 when the value lies outside the 32-bit
// range (or is not a number).
bool ReadDoubleValue(const std::string& line, const std::string& key, double& value);
bool ReadIntValue(const std::string& line, const std::string& key, int32_t& value);
bool ReadStringValue(const std::string& line, const std::string& key, std::string& value);

// The keys of the two files that the format reads. The values of keys that
// a file does not hold keep these defaults.
struct CTorveParameters
{
    // acqus
    double m_Dw = -1.0;
    double m_Delay = -1.0;
    // TD: the point count of "fid"; unset without a "##$TD=" line.
    std::optional<int32_t> m_Td;
    double m_Ml1 = 0.0;
    double m_Ml2 = 0.0;
    double m_Ml3 = 0.0;
    bool m_HasFrLow = false;
    double m_FrLow = 0.0;
    double m_SwH = 0.0;
    int32_t m_Calmet = 0;
    int32_t m_Dm = 0;
    // The calibrator in the facade's text form.
    std::string m_CalibDefinition;
    // BYTORDA and BYTORDP are kept only: the data files are read
    // little-endian whatever they say.
    int32_t m_ByteOrderA = 0;
    int32_t m_ByteOrderP = 0;

    // procs
    int32_t m_NcProc = -1;
    // 1 for " yes", 0 for any other value, -1 without a "##$TILT=" line.
    int32_t m_Tilt = -1;
    // SI: the point count of "1r".
    std::optional<int32_t> m_Si;

    // Reads the keys of one line of "acqus" or "procs" into the set.
    void ReadAcqusLine(const std::string& line);
    void ReadProcsLine(const std::string& line);
};

// Reads "acqus" (and, for processed data, "procs") into the parameters.
// A file that cannot be read throws COMRAFileException code 3 with its path.
void ReadAcqusFile(const std::string& path, CTorveParameters& parameters);
void ReadProcsFile(const std::string& path, CTorveParameters& parameters);

} // namespace KORU::OMRA::TORVE
