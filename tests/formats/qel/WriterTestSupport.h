// Helpers of the QEL writer tests: whole-file reads, the framed records of
// a companion file taken apart field by field (independently of the
// companion reader), fresh data objects, and a log handler that keeps
// every line.
#pragma once

#include "dataaccess/LogHandler.h"
#include "formats/qel/objects/ExtensionData.h"
#include "formats/qel/objects/InstrumentInfo.h"
#include "formats/qel/objects/LineSpectrum.h"
#include "formats/qel/objects/ScanSpectrum.h"
#include "formats/qel/objects/SegmentCondition.h"
#include "formats/qel/objects/SpectrumCondition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace KORU::OMRA::QEL::TEST
{

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

template <typename T> T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof(T) > bytes.size())
    {
        ADD_FAILURE() << "offset " << offset << " beyond " << bytes.size() << " bytes";
        return value;
    }
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The bodies of the complete framed records from offset 152 on, and whether
// the file ends with the 12-byte end record right after them.
struct FramedRecords
{
    std::vector<std::vector<uint8_t>> m_Bodies;
    bool m_bEndRecord = false;
};

inline FramedRecords ReadFramedRecords(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadAll(path);
    FramedRecords records;
    size_t at = 152;
    while (at + 12 <= bytes.size())
    {
        const uint16_t type = At<uint16_t>(bytes, at + 4);
        if (type == 0x5003)
        {
            records.m_bEndRecord = at + 12 == bytes.size();
            break;
        }
        if (type != 0x5001)
        {
            ADD_FAILURE() << "no frame head at " << at;
            break;
        }
        const uint32_t framed = At<uint32_t>(bytes, at + 8);
        if (framed < 24 || at + framed > bytes.size())
        {
            break; // an incomplete last record
        }
        records.m_Bodies.emplace_back(bytes.begin() + static_cast<long>(at + 12),
                                      bytes.begin() + static_cast<long>(at + framed - 12));
        EXPECT_EQ(At<uint16_t>(bytes, at + framed - 8), 0x5002) << "frame tail at " << at + framed - 12;
        at += framed;
    }
    return records;
}

// One index-companion entry.
struct IndexRecord
{
    uint16_t m_Type;
    uint32_t m_Number;
    uint32_t m_Sequence;
    uint64_t m_Offset;
};

// The entries of "analysis.qel_idx" (the first record is the table head).
inline std::vector<IndexRecord> ReadIndexRecords(const std::string& path)
{
    const FramedRecords records = ReadFramedRecords(path);
    std::vector<IndexRecord> entries;
    for (size_t k = 1; k < records.m_Bodies.size(); ++k)
    {
        const auto& body = records.m_Bodies[k];
        EXPECT_EQ(body.size(), 24u);
        entries.push_back(
            {At<uint16_t>(body, 0), At<uint32_t>(body, 8), At<uint32_t>(body, 12), At<uint64_t>(body, 16)});
    }
    return entries;
}

inline VarTabTypeListPtr NoDefinitions()
{
    return std::make_shared<const VarTabTypeList>();
}

inline std::shared_ptr<CSpectrumConditionImpl> NewCondition()
{
    return std::make_shared<CSpectrumConditionImpl>(NoDefinitions(), 1);
}

inline std::shared_ptr<CSegmentConditionImpl> NewSegment()
{
    return std::make_shared<CSegmentConditionImpl>(NoDefinitions());
}

inline std::shared_ptr<CScanSpectrumImpl> NewScan(std::vector<float> intensities)
{
    auto scan = std::make_shared<CScanSpectrumImpl>();
    scan->SetIntensityData(intensities);
    return scan;
}

inline std::shared_ptr<CLineSpectrumImpl> NewLine(std::vector<double> positions,
                                                  std::vector<double> intensities)
{
    auto line = std::make_shared<CLineSpectrumImpl>(256u);
    line->SetPositions(positions);
    line->SetIntensities(intensities);
    return line;
}

// Keeps every log line with its level; installed with threshold 1 for the
// life of the object.
class CCapturedLog : public KORU::OMRA::COMRALogHandler
{
public:
    void HandleLogLine(const std::string& line, uint32_t level) override
    {
        m_Lines.emplace_back(line, level);
    }
    size_t Count(uint32_t level, const std::string& part) const
    {
        size_t n = 0;
        for (const auto& line : m_Lines)
        {
            n += line.second == level && line.first.find(part) != std::string::npos ? 1u : 0u;
        }
        return n;
    }
    std::vector<std::pair<std::string, uint32_t>> m_Lines;
};

class CLogCapture
{
public:
    CLogCapture() : m_pLog(std::make_shared<CCapturedLog>())
    {
        KORU::OMRA::COMRALogHandler::SetLogHandler(m_pLog);
        KORU::OMRA::COMRALogHandler::SetLogLevel(1);
    }
    ~CLogCapture()
    {
        KORU::OMRA::COMRALogHandler::SetLogHandler(nullptr);
        KORU::OMRA::COMRALogHandler::SetLogLevel(256);
    }
    CCapturedLog& operator*() const { return *m_pLog; }
    CCapturedLog* operator->() const { return m_pLog.get(); }

private:
    std::shared_ptr<CCapturedLog> m_pLog;
};

} // namespace KORU::OMRA::QEL::TEST
