// Helpers of the data-input tests: hand-made folder data sets (parameter
// texts and 32-bit data files), binary files of doubles, the data files read
// back, a calibrator text, and the standard error stream captured around a
// call.
#pragma once

#include "tests/support/ScratchDir.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KORU::TEST::TOOLS
{

// The values as a data file: 32-bit little-endian, no header.
inline std::string DataBytes(const std::vector<int32_t>& values)
{
    std::string bytes;
    for (const int32_t value : values)
    {
        const auto word = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
        {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFFu));
        }
    }
    return bytes;
}

// The values as a binary spectrum file: 64-bit little-endian doubles.
inline std::string DoubleBytes(const std::vector<double>& values)
{
    std::string bytes(values.size() * sizeof(double), '\0');
    if (!values.empty())
    {
        std::memcpy(bytes.data(), values.data(), bytes.size());
    }
    return bytes;
}

inline std::string FileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The data file read back as 32-bit values.
inline std::vector<int32_t> DataValues(const std::string& path)
{
    const std::string bytes = FileContent(path);
    std::vector<int32_t> values(bytes.size() / 4);
    if (!values.empty())
    {
        std::memcpy(values.data(), bytes.data(), values.size() * 4);
    }
    return values;
}

// A folder data set below the scratch folder: "run/acqus", optionally
// "run/fid", "run/pdata/1/procs" and "run/pdata/1/1r". Returns the raw
// folder.
struct CDataSetFiles
{
    CDataSetFiles(std::string acqusText, std::string procsText, std::vector<int32_t> fidValues = {},
                  std::vector<int32_t> realValues = {})
        : acqus(std::move(acqusText)), procs(std::move(procsText)), fid(std::move(fidValues)),
          real(std::move(realValues))
    {
    }

    std::string acqus;
    std::string procs;
    std::vector<int32_t> fid;
    std::vector<int32_t> real;
    bool writeFid = true;
    bool writeProcs = true;
    bool writeReal = true;

    std::string Write(const CScratchDir& dir) const
    {
        dir.Write("run/acqus", acqus);
        if (writeFid)
        {
            dir.Write("run/fid", DataBytes(fid));
        }
        if (writeProcs)
        {
            dir.Write("run/pdata/1/procs", procs);
        }
        if (writeReal)
        {
            dir.Write("run/pdata/1/1r", DataBytes(real));
        }
        return dir.File("run");
    }
};

// The UTF-8 byte-order mark that editors and spreadsheets put before a
// text file's first character.
inline const std::string kByteOrderMark = "\xEF\xBB\xBF";

// A calibrator text of a linear facade: mass = 100 + 0.5 index.
inline std::string LinearCalibratorText()
{
    KORU::QOR::CCalibrator facade(4);
    facade.SetCalibConstants(KORU::QOR::CLinearCalibrationConstants(100.0, 0.5));
    std::ostringstream text;
    text << facade;
    return text.str();
}

// What the call writes to the standard error stream.
template <class Call> std::string CapturedStderr(Call&& call)
{
    ::testing::internal::CaptureStderr();
    call();
    return ::testing::internal::GetCapturedStderr();
}

} // namespace KORU::TEST::TOOLS
