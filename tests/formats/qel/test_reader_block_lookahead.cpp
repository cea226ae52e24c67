// One positioned read for a spectrum's condition and the scan behind it:
// the bytes kept for the scan serve its read, the rest of a larger scan
// comes from the file, and a damaged scan fails as it does without them.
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
