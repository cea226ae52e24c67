/*
 * Loads and saves one folder data set, keeping its parameters and point values in the members of
 * CIoTOF. LoadSpec reads acqus first and procs second, because procs may replace the point count
 * and the DM value, and only then the data file those parameters describe. m_si says how many
 * values a load expects, and m_ncproc ties the stored integers of processed data to m_intensities.
 * SaveSpec leaves procs alone, so after a change of m_ncproc UpdateProcs has to run as well. The
 * free functions at the end work without a data set, on text or on buffers changed in place.
 */
#include "toolbox/tools/FolderDataSet.h"

#include "foundation/ParameterLines.h"
#include "foundation/RawDataFiles.h"
#include "toolbox/tools/DataInputStatus.h"
#include "toolbox/tools/FolderDataSetHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace KORU::QOR::UNSUPPORTED
{

namespace
{

using KORU::DRL::GENERIC::CFileAccessResult;
using KORU::DRL::GENERIC::FileAccess;
using KORU::DRL::GENERIC::ParameterValue;
using namespace DataInputStatus;

// 2^e and 2^-e of these exponents are exact doubles (2^-1023 a subnormal
// one), so scaling by them is exact; beyond, 2^e overflows or underflows.
constexpr int32_t kLargestExponent = 1023;

// The range is symmetric because loading scales by 2^e and saving by 2^-e: at -1023 the save
// factor is 2^1023, still finite, while -1024 would make it infinite.
bool ExponentInRange(int32_t exponent)
{
    return exponent >= -kLargestExponent && exponent <= kLargestExponent;
}

void ReportScaleOverflow(const std::string& path, int32_t value, int32_t exponent)
{
    std::cerr << "Data value " << value << " of " << path << " scaled by 2^" << exponent
              << " is not finite\n";
}

// The readers of one line into a member; a refused integer is remembered.
struct CLineReader
{
    const std::string& line;
    // Real and Text leave this alone: only an integer that is present but outside 32 bits sets it,
    // an absent key does not.
    bool refused = false;

    bool Real(const char* key, double& target) const
    {
        return KORU::DRL::GENERIC::ReadParameterReal(line, key, target) == ParameterValue::Found;
    }
    void Integer(const char* key, int32_t& target)
    {
        if (KORU::DRL::GENERIC::ReadParameterInteger(line, key, target) == ParameterValue::OutOfRange)
        {
            refused = true;
        }
    }
    bool Text(const char* key, std::string& target) const
    {
        return KORU::DRL::GENERIC::ReadParameterText(line, key, target) == ParameterValue::Found;
    }
};

// CannotRead and Refused are kept apart because ReadProcs reports only the first on stderr; to
// LoadSpec both mean failure.
enum class ParameterFile
{
    Read,
    CannotRead,
    // A line holds an integer outside the 32-bit range.
    Refused
};

// Hands a line reader of every line of the parameter file to read.
template <class Read> ParameterFile ReadParameterFile(const std::string& path, Read&& read)
{
    std::string text;
    if (!KORU::DRL::GENERIC::ReadTextFile(path, text).Ok())
    {
        return ParameterFile::CannotRead;
    }
    bool refused = false;
    KORU::DRL::GENERIC::ForEachTextLine(text,
                                        [&](const std::string& line)
                                        {
                                            CLineReader reader{line};
                                            read(reader);
                                            // Each line gets a new reader, so its flag is gathered
                                            // here. Reading goes on after a refusal, which means
                                            // that a refused file has still set members from its
                                            // other lines.
                                            refused = refused || reader.refused;
                                        });
    return refused ? ParameterFile::Refused : ParameterFile::Read;
}

void ReportCannotOpen(const std::string& path)
{
    std::fprintf(stderr, "Can't open fid: %s \n", path.c_str());
}

void ReportProcsNotOpened(const std::string& path)
{
    std::cerr << "CIoTOF::LoadSpec(), can't open file " << path << '\n';
}

} // namespace

CIoTOF::CIoTOF(std::string location1, std::string location2, std::string rawFolder, std::string number)
{
    SetPaths(std::move(location1), std::move(location2), std::move(rawFolder), std::move(number));
}

CIoTOF::~CIoTOF() = default;

int32_t CIoTOF::SetPaths(std::string location1, std::string location2, std::string rawFolder,
                         std::string number)
{
    m_location1 = std::move(location1);
    m_location2 = std::move(location2);
    m_rawFolder = std::move(rawFolder);
    m_number = std::move(number);
    // Built from the members, since the parameters have been moved from. With rawFolder "d/7" and
    // number "1" the processed folder is "d/7/pdata/1". Only paths change here: parameters and
    // data of an earlier load stay until the next load replaces them.
    m_rawPath = m_rawFolder;
    m_procPath = m_rawFolder + "/pdata/" + m_number;
    m_valid = true;
    return kSuccess;
}

bool CIoTOF::ReadDoubleValue(const std::string& line, const std::string& key, double& value)
{
    return KORU::DRL::GENERIC::ReadParameterReal(line, key, value) == ParameterValue::Found;
}

// Absent and out-of-range integers both come back as false. Code that must tell them apart, such
// as CLineReader and UpdateProcs, calls ReadParameterInteger itself.
bool CIoTOF::ReadIntValue(const std::string& line, const std::string& key, int32_t& value)
{
    return KORU::DRL::GENERIC::ReadParameterInteger(line, key, value) == ParameterValue::Found;
}

bool CIoTOF::ReadStringValue(const std::string& line, const std::string& key, std::string& value)
{
    return KORU::DRL::GENERIC::ReadParameterText(line, key, value) == ParameterValue::Found;
}

// foundFrLow is only ever set to true, so the caller must start it at false. A false return does
// not undo the members already read.
bool CIoTOF::ReadAcqus(bool& foundFrLow)
{
    return ReadParameterFile(m_acqusPath,
                             [&](CLineReader& r)
                             {
                                 r.Real("##$DW=", m_dw);
                                 r.Real("##$DELAY=", m_delay);
                                 r.Integer("##$TD=", m_si);
                                 r.Real("##$ML1=", m_ml1);
                                 r.Real("##$ML2=", m_ml2);
                                 r.Real("##$ML3=", m_ml3);
                                 r.Real("##$Parent=", m_parent);
                                 r.Real("##$Urefl=", m_urefl);
                                 r.Real("##$RefFull=", m_reffull);
                                 r.Real("##$TKite=", m_tkite);
                                 if (r.Real("##$FR_low=", m_frlow))
                                 {
                                     foundFrLow = true;
                                 }
                                 r.Real("##$SW_h=", m_swh);
                                 r.Integer("##$BYTORDA=", m_bytorda);
                                 r.Integer("##$Calmet=", m_calmet);
                                 r.Integer("##$NC=", m_nc);
                                 r.Integer("##$DM=", m_dm);
                                 r.Integer("##$NoSHOTS=", m_noshots);
                                 r.Text("##$QORCal=", m_calibDefinition);
                             }) == ParameterFile::Read;
}

bool CIoTOF::ReadProcs(bool skipSi)
{
    const ParameterFile outcome = ReadParameterFile(m_procsPath,
                                                    [&](CLineReader& r)
                                                    {
                                                        // The exponent's key carries no "=".
                                                        r.Integer("##$NC_proc", m_ncproc);
                                                        std::string tilt;
                                                        if (r.Text("##$TILT=", tilt))
                                                        {
                                                            // The text keeps the blank after the "=", so the
                                                            // comparison includes it; "yes" without the blank
                                                            // gives 0. A procs without the key leaves m_tilt as
                                                            // it was.
                                                            m_tilt = tilt == " yes" ? 1 : 0;
                                                        }
                                                        r.Integer("##$BYTORDP=", m_bytordp);
                                                        r.Integer("##$DM=", m_dm);
                                                        if (!skipSi)
                                                        {
                                                            r.Integer("##$SI=", m_si);
                                                        }
                                                        // The text must have been found on this very line
                                                        // before it is shortened. Testing the size alone
                                                        // would cut two more characters from m_id on every
                                                        // further line of the file.
                                                        if (r.Text("##$ID=", m_id) && m_id.size() > 2)
                                                        {
                                                            m_id.resize(m_id.size() - 2);
                                                        }
                                                    });
    if (outcome == ParameterFile::CannotRead)
    {
        ReportProcsNotOpened(m_procsPath);
    }
    return outcome == ParameterFile::Read;
}

int32_t CIoTOF::LoadSpec(bool loadRaw, bool loadReal)
{
    if (!m_valid)
    {
        return kDataSetFile;
    }
    m_acqusPath = m_rawPath + "/acqus";
    bool foundFrLow = false;
    // An unreadable acqus, one without TD and a negative TD fail silently.
    if (!ReadAcqus(foundFrLow) || m_si < 0)
    {
        return kDataSetFile;
    }
    m_procsPath = m_procPath + "/procs";
    // With TD 8 in acqus and SI 4 in procs, a raw load expects 8 values if acqus holds FR_low and
    // 4 otherwise; a processed load expects 4. The count is tested again because SI may have
    // replaced it. Raw loads need a readable procs and a valid exponent too, although they are not
    // scaled.
    if (!ReadProcs(loadRaw && foundFrLow) || m_si < 0 || !ExponentInRange(m_ncproc))
    {
        return kDataSetFile;
    }
    m_valid = true;
    if (loadRaw)
    {
        return LoadRaw();
    }
    return LoadProcessed(m_procPath + (loadReal ? "/1r" : "/1i"));
}

int32_t CIoTOF::LoadRaw()
{
    const std::string path = m_rawPath + "/fid";
    const auto count = static_cast<uint64_t>(m_si);
    uint64_t held = 0;
    // Counting first lets the point count be checked against the file before any memory is
    // reserved for it.
    if (!KORU::DRL::GENERIC::CountFileValues(path, sizeof(int32_t), held).Ok())
    {
        ReportCannotOpen(path);
        return kDataSetFile;
    }
    // "fid" holds all values of the point count or exactly half of them.
    const uint64_t stored = std::min(held, count);
    if (stored != count && stored != count / 2)
    {
        std::cerr << "Can't read expected number of data-points" << stored << "/" << m_si << '\n';
        return kDataSetFile;
    }
    std::vector<int32_t> values;
    if (!KORU::DRL::GENERIC::ReadFileValues(path, stored, values).Ok())
    {
        std::cerr << "Can't read expected number of data-points" << 0 << "/" << m_si << '\n';
        return kDataSetFile;
    }
    // Resized, not cleared, so that after a half-filled "fid" the upper points keep their earlier
    // intensities. The loop below must run before values is padded, or the padding zeros would
    // overwrite them.
    m_intensities.resize(count);
    for (size_t i = 0; i < values.size(); ++i)
    {
        m_intensities[i] = static_cast<double>(values[i]);
    }
    // Unlike m_intensities, the raw copy gets zeros in the upper half, whatever was loaded before.
    values.resize(count);
    m_rawData = std::move(values);
    return kSuccess;
}

int32_t CIoTOF::LoadProcessed(const std::string& path)
{
    const auto count = static_cast<uint64_t>(m_si);
    uint64_t held = 0;
    // A file that cannot be opened counts as holding no values, and fails
    // also for a point count of 0.
    const bool opened = KORU::DRL::GENERIC::CountFileValues(path, sizeof(int32_t), held).Ok();
    std::vector<int32_t> values;
    // The order matters: the file is read only once it is known to hold enough values, so a huge
    // point count over a short file allocates nothing. A longer file is accepted and its first
    // count values are used.
    if (!opened || held < count || !KORU::DRL::GENERIC::ReadFileValues(path, count, values).Ok())
    {
        std::cerr << "Can't read expected number of data-points : " << (opened ? std::min(held, count) : 0)
                  << '\n';
        return kDataSetFile;
    }
    // Each value scaled by 2^NC_proc; one that overflows (NC_proc 1023 and
    // a stored 3) is as unusable as an exponent out of range.
    std::vector<double> intensities(values.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        intensities[i] = std::ldexp(static_cast<double>(values[i]), m_ncproc);
        if (!std::isfinite(intensities[i]))
        {
            ReportScaleOverflow(path, values[i], m_ncproc);
            return kDataSetFile;
        }
    }
    m_intensities = std::move(intensities);
    m_procData = std::move(values);
    return kSuccess;
}

int32_t CIoTOF::SaveSpec(bool writeRaw, bool writeReal)
{
    if (!m_valid)
    {
        return kDataSetFile;
    }
    m_acqusPath = m_rawPath + "/acqus";
    m_procsPath = m_procPath + "/procs";
    if (!ExponentInRange(m_ncproc))
    {
        return kDataSetFile;
    }
    const std::string path = writeRaw ? m_rawPath + "/fid" : m_procPath + (writeReal ? "/1r" : "/1i");
    // Raw data is stored as it is loaded, unscaled; processed data by
    // 2^-NC_proc, the inverse of loading.
    const double factor = writeRaw ? 1.0 : std::ldexp(1.0, -m_ncproc);
    // The length comes from m_intensities, not from m_si. A later load compares the file with the
    // point count in the parameter files, which this method does not touch.
    std::vector<int32_t> values(m_intensities.size());
    for (size_t i = 0; i < values.size(); ++i)
    {
        // All values are converted before the file is written, so one that cannot be stored leaves
        // both the file and m_rawData as they were.
        if (!KORU::DRL::GENERIC::RoundToInt32(m_intensities[i] * factor, values[i]))
        {
            return kDataSetFile;
        }
        // A stored value must load back as a finite one: with NC_proc 1023
        // the largest doubles round to 2, which loads as infinity.
        if (!writeRaw && !std::isfinite(std::ldexp(static_cast<double>(values[i]), m_ncproc)))
        {
            ReportScaleOverflow(path, values[i], m_ncproc);
            return kDataSetFile;
        }
    }
    const CFileAccessResult written = KORU::DRL::GENERIC::WriteFileReplacing(path, values);
    if (written.status == FileAccess::CannotOpen)
    {
        ReportCannotOpen(path);
        return kDataSetFile;
    }
    if (!written.Ok())
    {
        // Nothing of the new data reached the file: the old one stands.
        std::cerr << "Can't write expected number of data-points" << 0 << "/" << values.size() << '\n';
        return kDataSetFile;
    }
    // Reached only after a successful write, and for processed data too, while m_procData keeps
    // what was last loaded.
    m_rawData = std::move(values);
    return kSuccess;
}

int32_t CIoTOF::UpdateProcs()
{
    m_procsPath = m_procPath + "/procs";
    std::string text;
    if (!KORU::DRL::GENERIC::ReadTextFile(m_procsPath, text).Ok())
    {
        ReportProcsNotOpened(m_procsPath);
        return kDataSetFile;
    }
    if (!ExponentInRange(m_ncproc))
    {
        return kDataSetFile;
    }
    const char* const key = "##$NC_proc=";
    const std::string exponentLine = std::string(key) + " " + std::to_string(m_ncproc) + "\n";
    auto holdsExponent = [key](const std::string& line)
    {
        int32_t ignored = 0;
        // OutOfRange counts as held, so a line whose exponent does not fit 32 bits is replaced as
        // well instead of staying beside a new one.
        return KORU::DRL::GENERIC::ReadParameterInteger(line, key, ignored) != ParameterValue::Absent;
    };
    // A separate first pass is needed because "##END=" may come before the exponent line; deciding
    // during the rewrite would then insert a second one.
    bool present = false;
    KORU::DRL::GENERIC::ForEachTextLine(text, [&](const std::string& line)
                                        { present = present || holdsExponent(line); });
    // Without an exponent line the data would read back with the default
    // exponent instead of the one it was saved with.
    std::string rewritten;
    rewritten.reserve(text.size() + exponentLine.size());
    bool added = present;
    KORU::DRL::GENERIC::ForEachTextLine(text,
                                        [&](const std::string& line)
                                        {
                                            if (holdsExponent(line))
                                            {
                                                // The whole line is replaced, so anything else on it
                                                // is dropped, and several exponent lines all end up
                                                // with the same value.
                                                rewritten += exponentLine;
                                                return;
                                            }
                                            // Matches only at the start of a line. The exponent
                                            // goes in first and the "##END=" line follows it
                                            // through the common path below; added keeps a second
                                            // "##END=" from getting another.
                                            if (!added && line.rfind("##END=", 0) == 0)
                                            {
                                                rewritten += exponentLine;
                                                added = true;
                                            }
                                            rewritten += line;
                                            rewritten += '\n';
                                        });
    // Neither an exponent line nor "##END=" was met, which includes an empty procs.
    if (!added)
    {
        rewritten += exponentLine;
    }
    if (!KORU::DRL::GENERIC::WriteFileReplacing(m_procsPath, rewritten.data(), rewritten.size()).Ok())
    {
        ReportProcsNotOpened(m_procsPath);
        // This status differs from the earlier ones so that a caller can tell that procs was
        // readable but could not be replaced.
        return kProcsNotRewritten;
    }
    return kSuccess;
}

bool ReadJcampDouble(const std::string& line, const std::string& key, double& value)
{
    return CIoTOF::ReadDoubleValue(line, key, value);
}

bool ReadJcampInt(const std::string& line, const std::string& key, int32_t& value)
{
    return CIoTOF::ReadIntValue(line, key, value);
}

// The texts are taken by value, so target may also be passed as search or replacement without
// changing under the loop.
void ReplaceAll(std::string search, std::string replacement, std::string& target)
{
    // An empty text is found at every position, so the loop would never end.
    if (search.empty())
    {
        return;
    }
    size_t position = target.find(search);
    while (position != std::string::npos)
    {
        target.replace(position, search.size(), replacement);
        // Continues behind the inserted text, which is therefore not searched again: replacing "a"
        // by "aa" ends, and replacing "aa" by "a" turns "aaa" into "aa", not "a".
        position = target.find(search, position + replacement.size());
    }
}

namespace
{

// The buffer must hold n * Size bytes; for n of 0 or less it is not touched. Working on bytes, it
// needs no alignment. With Size 4 the bytes 1 2 3 4 become 4 3 2 1, and a second call restores
// them.
template <size_t Size> void SwapElements(int32_t n, void* buffer)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (int32_t i = 0; i < n; ++i)
    {
        std::reverse(bytes, bytes + Size);
        bytes += Size;
    }
}

} // namespace

void SwapByteOrder2(int32_t n, void* buffer)
{
    SwapElements<2>(n, buffer);
}

void SwapByteOrder4(int32_t n, void* buffer)
{
    SwapElements<4>(n, buffer);
}

void SwapByteOrder8(int32_t n, void* buffer)
{
    SwapElements<8>(n, buffer);
}

} // namespace KORU::QOR::UNSUPPORTED
