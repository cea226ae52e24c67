// One positioned read for a spectrum's condition and the scan behind it:
// the bytes kept for the scan serve its read, the rest of a larger scan
// comes from the file, and a damaged scan fails as it does without them.
// A walk whose reads name the block behind each one is served by one read
// for several rows.
#include "ReaderFixtures.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/reader/BlockFile.h"
#include "formats/qel/reader/ObjectReads.h"
#include "formats/qel/reader/SpectrumReads.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::OMRA::COMRAContentException;
using KORU::TEST::CScratchDir;

namespace
{

constexpr uint64_t kCondition = 64;

std::vector<float> Ramp(size_t count)
{
    std::vector<float> values(count);
    std::iota(values.begin(), values.end(), 0.5f);
    return values;
}

// A file of 64 bytes that are no block, a spectrum condition, the bytes
// between, the scan and the bytes after it.
class BlockLookaheadTest : public ::testing::Test
{
protected:
    void Write(const Bytes& between, const Bytes& scan, const Bytes& after = {})
    {
        Bytes bytes(kCondition, 0);
        const Bytes condition = SpectrumConditionBytes(1, 7, 0, 1, {});
        bytes.insert(bytes.end(), condition.begin(), condition.end());
        bytes.insert(bytes.end(), between.begin(), between.end());
        m_Scan = bytes.size();
        bytes.insert(bytes.end(), scan.begin(), scan.end());
        bytes.insert(bytes.end(), after.begin(), after.end());
        m_File.Close();
        ASSERT_TRUE(m_File.Open(m_Dir.Write("analysis.qel", std::string(bytes.begin(), bytes.end())),
                                CFileAccessLOWSTDIO::ModeReadShared));
    }
    void ReadCondition()
    {
        CSpectrumConditionImpl condition(nullptr, 10);
        ReadSpectrumCondition(m_File, kCondition, condition, &m_Lookahead, m_Scan);
        EXPECT_EQ(condition.GetNumberField(), 7u);
    }
    std::vector<float> ReadScan(CBlockLookahead* lookahead)
    {
        CScanSpectrumImpl scan;
        ReadScanSpectrumBlock(m_File, m_Scan, scan, nullptr, lookahead);
        std::vector<float> values;
        scan.GetIntensities(values);
        return values;
    }
    static uint32_t CodeOf(const std::function<void()>& call) { return ContentCodeOf(call); }

    CScratchDir m_Dir{"qellookahead"};
    CFileAccessLOWSTDIO m_File;
    CBlockLookahead m_Lookahead;
    uint64_t m_Scan = 0;
};

TEST_F(BlockLookaheadTest, ScanThatCameWithTheConditionNeedsNoReadOfItsOwn)
{
    const std::vector<float> values = Ramp(20);
    Write({}, PlainScanBytes(7, 3, values));
    ReadCondition();
    EXPECT_EQ(m_Lookahead.m_Block, m_Scan);
    // With the file closed only the kept bytes can give the scan.
    m_File.Close();
    EXPECT_EQ(ReadScan(&m_Lookahead), values);
    EXPECT_EQ(m_Lookahead.m_Block, 0u) << "kept bytes serve one read";
}

TEST_F(BlockLookaheadTest, LargerScanTakesItsRestFromTheFile)
{
    const std::vector<float> values = Ramp(5000);
    Write(Bytes(300, 0xAB), PlainScanBytes(7, 3, values), Bytes(16, 0xCD));
    ReadCondition();
    ASSERT_EQ(m_Lookahead.m_Block, m_Scan);
    EXPECT_LT(m_Lookahead.m_Size, values.size() * sizeof(float));
    EXPECT_EQ(ReadScan(&m_Lookahead), values);
}

TEST_F(BlockLookaheadTest, BytesAreKeptOnlyForTheNamedBlockCloseBehind)
{
    const std::vector<float> values = Ramp(8);
    // More than 64 KiB between the condition and the scan: nothing kept.
    Write(Bytes(70000, 0), PlainScanBytes(7, 3, values));
    ReadCondition();
    EXPECT_EQ(m_Lookahead.m_Block, 0u);
    EXPECT_EQ(ReadScan(&m_Lookahead), values);

    // Bytes kept for one block are dropped by the read of another.
    Write({}, PlainScanBytes(7, 3, values));
    ReadCondition();
    CSpectrumConditionImpl again(nullptr, 10);
    ReadSpectrumCondition(m_File, kCondition, again, &m_Lookahead);
    EXPECT_EQ(m_Lookahead.m_Block, 0u);
    EXPECT_EQ(ReadScan(&m_Lookahead), values);
}

// A scan read from kept bytes stays its own while the condition and scan
// reads go on with other values (the analysis written anew each time).
TEST_F(BlockLookaheadTest, ScanFromKeptBytesKeepsItsValuesThroughLaterReads)
{
    const auto valuesOf = [](size_t count, float base)
    {
        std::vector<float> values = Ramp(count);
        for (float& value : values)
        {
            value += base;
        }
        return values;
    };
    std::vector<std::pair<std::vector<float>, std::shared_ptr<CScanSpectrumImpl>>> held;
    // Scans wholly in the kept bytes, and larger ones that read their rest.
    for (const size_t count : {1000u, 3000u, 900u, 20u, 1010u})
    {
        const std::vector<float> values = valuesOf(count, 10000.0f * static_cast<float>(held.size()));
        Write({}, PlainScanBytes(7, 3, values));
        ReadCondition();
        ASSERT_EQ(m_Lookahead.m_Block, m_Scan);
        auto scan = std::make_shared<CScanSpectrumImpl>();
        ReadScanSpectrumBlock(m_File, m_Scan, *scan, nullptr, &m_Lookahead);
        held.emplace_back(values, scan);
        for (const auto& [expected, kept] : held)
        {
            std::vector<float> got;
            kept->GetIntensities(got);
            ASSERT_EQ(got, expected) << "after the scan of " << count;
        }
    }
}

// A file of 64 bytes that are no block and rows of a condition and its
// scan, read as a walk does: each condition read keeps bytes for its scan
// with the reach given, each scan read names the next row's condition.
class BlockWalkTest : public ::testing::Test
{
protected:
    void Write(const std::vector<Bytes>& scans)
    {
        Bytes bytes(kCondition, 0);
        m_Rows.clear();
        for (size_t row = 0; row < scans.size(); ++row)
        {
            const uint64_t condition = bytes.size();
            const Bytes conditionBytes = SpectrumConditionBytes(1, static_cast<uint32_t>(row + 1), 0, 1, {});
            bytes.insert(bytes.end(), conditionBytes.begin(), conditionBytes.end());
            m_Rows.push_back({condition, bytes.size()});
            bytes.insert(bytes.end(), scans[row].begin(), scans[row].end());
        }
        m_File.Close();
        ASSERT_TRUE(m_File.Open(m_Dir.Write("analysis.qel", std::string(bytes.begin(), bytes.end())),
                                CFileAccessLOWSTDIO::ModeReadShared));
    }
    uint32_t ReadCondition(size_t row)
    {
        CSpectrumConditionImpl condition(nullptr, 10);
        ReadSpectrumCondition(m_File, m_Rows[row].first, condition, &m_Lookahead, m_Rows[row].second);
        return condition.GetNumberField();
    }
    std::vector<float> ReadScan(size_t row)
    {
        CScanSpectrumImpl scan;
        const uint64_t next = row + 1 < m_Rows.size() ? m_Rows[row + 1].first : 0;
        ReadScanSpectrumBlock(m_File, m_Rows[row].second, scan, nullptr, &m_Lookahead, next);
        std::vector<float> values;
        scan.GetIntensities(values);
        return values;
    }

    CScratchDir m_Dir{"qelwalk"};
    CFileAccessLOWSTDIO m_File;
    CBlockLookahead m_Lookahead;
    // The offsets of each row's condition and scan.
    std::vector<std::pair<uint64_t, uint64_t>> m_Rows;
};

std::vector<float> RowValues(size_t row, size_t count)
{
    std::vector<float> values = Ramp(count);
    for (float& value : values)
    {
        value += 1000.0f * static_cast<float>(row);
    }
    return values;
}

TEST_F(BlockWalkTest, OneReadServesTheRowsItReached)
{
    constexpr size_t kRows = 6;
    std::vector<Bytes> scans;
    for (size_t row = 0; row < kRows; ++row)
    {
        scans.push_back(PlainScanBytes(static_cast<uint32_t>(row + 1), 3, RowValues(row, 100)));
    }
    Write(scans);
    m_Lookahead.m_Reach = 64 << 10;
    ASSERT_EQ(ReadCondition(0), 1u);
    // With the file closed only the kept bytes can give the rows.
    m_File.Close();
    for (size_t row = 0; row < kRows; ++row)
    {
        if (row > 0)
        {
            ASSERT_EQ(ReadCondition(row), row + 1) << "row " << row;
        }
        ASSERT_EQ(ReadScan(row), RowValues(row, 100)) << "row " << row;
    }
    EXPECT_EQ(m_Lookahead.m_Block, 0u) << "the last scan names no block behind it";
}

// Without a reach, and with rows that overrun the bytes read, every block
// still comes whole: a condition whose start alone was kept is read again
// with the bytes behind it, a scan takes its rest from the file.
TEST_F(BlockWalkTest, RowsBeyondTheKeptBytesComeFromTheFile)
{
    struct Case
    {
        const char* label;
        uint64_t reach;
        size_t count;
    };
    for (const Case& c : {Case{"no reach", 0, 1000}, Case{"reach of about a row", 4400, 1000},
                          Case{"scans larger than the reach", 8192, 5000}})
    {
        std::vector<Bytes> scans;
        for (size_t row = 0; row < 5; ++row)
        {
            scans.push_back(PlainScanBytes(static_cast<uint32_t>(row + 1), 3, RowValues(row, c.count)));
        }
        Write(scans);
        m_Lookahead = CBlockLookahead();
        m_Lookahead.m_Reach = c.reach;
        for (size_t row = 0; row < scans.size(); ++row)
        {
            ASSERT_EQ(ReadCondition(row), row + 1) << c.label << ", row " << row;
            ASSERT_EQ(ReadScan(row), RowValues(row, c.count)) << c.label << ", row " << row;
        }
    }
}

// A damaged scan inside the bytes of a walk fails as a read from the file
// does, and the rows behind it read as before.
TEST_F(BlockWalkTest, DamagedScanInTheKeptBytesFailsAsAReadFromTheFile)
{
    Bytes damaged = PlainScanBytes(2, 3, RowValues(1, 4));
    damaged[24] = 200;
    Write({PlainScanBytes(1, 3, RowValues(0, 4)), damaged, PlainScanBytes(3, 3, RowValues(2, 4))});
    const uint32_t plain = ContentCodeOf(
        [&]
        {
            CScanSpectrumImpl scan;
            ReadScanSpectrumBlock(m_File, m_Rows[1].second, scan, nullptr);
        });
    ASSERT_NE(plain, 0u);
    m_Lookahead.m_Reach = 64 << 10;
    ReadCondition(0);
    EXPECT_EQ(ReadScan(0), RowValues(0, 4));
    ReadCondition(1);
    EXPECT_EQ(ContentCodeOf([&] { ReadScan(1); }), plain);
    EXPECT_EQ(ReadCondition(2), 3u);
    EXPECT_EQ(ReadScan(2), RowValues(2, 4));
}

struct DamagedScanCase
{
    const char* label;
    std::function<Bytes()> scan;
};

class DamagedScanBehindCondition : public BlockLookaheadTest,
                                   public ::testing::WithParamInterface<DamagedScanCase>
{
};

// Each damaged scan gives the error that a read without kept bytes gives.
TEST_P(DamagedScanBehindCondition, FailsAsAReadFromTheFile)
{
    Write({}, GetParam().scan());
    const uint32_t plain = CodeOf([&] { ReadScan(nullptr); });
    ASSERT_NE(plain, 0u);
    ReadCondition();
    EXPECT_EQ(CodeOf([&] { ReadScan(&m_Lookahead); }), plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedScanBehindCondition,
    ::testing::Values(
        DamagedScanCase{"CutInsideItsHead", [] { return Bytes{0x30, 0, 0, 0, 1}; }},
        DamagedScanCase{"CutInsideItsValues",
                        []
                        {
                            Bytes scan = PlainScanBytes(7, 3, Ramp(100));
                            scan.resize(scan.size() - 40);
                            return scan;
                        }},
        DamagedScanCase{"CountBeyondItsSize",
                        []
                        {
                            Bytes scan = PlainScanBytes(7, 3, Ramp(4));
                            scan[24] = 200;
                            return scan;
                        }}),
    [](const ::testing::TestParamInfo<DamagedScanCase>& caseInfo) { return std::string(caseInfo.param.label); });

} // namespace
