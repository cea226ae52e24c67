// Scan values are read where the block was read to, not copied: a scan
// object must keep its own values however many reads come after it, and a
// value is never read through a misaligned pointer.
#include "ReaderFixtures.h"

#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/reader/SpectrumReads.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::TEST::CScratchDir;

namespace
{

// A scan block of count values of type T, numbered n, and its values as
// doubles. Every scan's values differ from every other's.
template <typename T> Bytes TypedScan(uint8_t type, uint32_t n, uint32_t count, std::vector<double>& expected)
{
    std::vector<T> values(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const double value = 100000.0 * (n + 1) + i + (std::is_floating_point_v<T> ? 0.25 : 0.0);
        values[i] = static_cast<T>(std::is_signed_v<T> && n % 2 == 1 ? -value : value);
    }
    expected.assign(values.begin(), values.end());
    return ScanBytes(n + 1, n + 1, type, sizeof(T), 255, count, ValueBytes(values));
}

Bytes ScanOfType(uint8_t type, uint32_t n, uint32_t count, std::vector<double>& expected)
{
    switch (type)
    {
    case ScanDataInt32:
        return TypedScan<int32_t>(type, n, count, expected);
    case ScanDataUInt32:
        return TypedScan<uint32_t>(type, n, count, expected);
    case ScanDataInt64:
        return TypedScan<int64_t>(type, n, count, expected);
    case ScanDataReal64:
        return TypedScan<double>(type, n, count, expected);
    default:
        return TypedScan<float>(type, n, count, expected);
    }
}

std::vector<double> ValuesOf(CScanSpectrumImpl& scan)
{
    std::vector<double> values;
    scan.GetIntensities(values);
    return values;
}

struct StoredScan
{
    uint8_t type;
    uint32_t count;
};

// Scans of every plain type, small and large, in an order that makes the
// working buffer grow, shrink and grow again.
const StoredScan kScans[] = {{ScanDataReal32, 5000}, {ScanDataReal32, 20},   {ScanDataReal32, 12000},
                             {ScanDataReal64, 3000}, {ScanDataInt64, 300},   {ScanDataInt32, 4000},
                             {ScanDataUInt32, 1},    {ScanDataReal32, 0},    {ScanDataInt64, 9000},
                             {ScanDataReal64, 40},   {ScanDataUInt32, 2500}, {ScanDataReal32, 1000}};

class ScanValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bytes bytes(16, 0xEE);
        for (uint32_t n = 0; n < std::size(kScans); ++n)
        {
            m_Offsets.push_back(bytes.size());
            m_Expected.emplace_back();
            const Bytes block = ScanOfType(kScans[n].type, n, kScans[n].count, m_Expected.back());
            bytes.insert(bytes.end(), block.begin(), block.end());
        }
        ASSERT_TRUE(m_File.Open(m_Dir.Write("analysis.qel", std::string(bytes.begin(), bytes.end())),
                                CFileAccessLOWSTDIO::ModeReadShared));
    }
    std::shared_ptr<CScanSpectrumImpl> Read(size_t n)
    {
        auto scan = std::make_shared<CScanSpectrumImpl>();
        ReadScanSpectrumBlock(m_File, m_Offsets[n], *scan, nullptr);
        return scan;
    }

    CScratchDir m_Dir{"qelscanvalues"};
    CFileAccessLOWSTDIO m_File;
    std::vector<uint64_t> m_Offsets;
    std::vector<std::vector<double>> m_Expected;
};

// Some scans are held while the thread reads on, others are dropped right
// after their read as in the usual loop: every held one keeps its values.
TEST_F(ScanValuesTest, ScanHeldPastLaterReadsKeepsItsOwnValues)
{
    std::vector<std::pair<size_t, std::shared_ptr<CScanSpectrumImpl>>> held;
    for (int round = 0; round < 2; ++round)
    {
        for (size_t n = 0; n < std::size(kScans); ++n)
        {
            auto scan = Read(n);
            EXPECT_EQ(ValuesOf(*scan), m_Expected[n]) << n;
            if ((n + static_cast<size_t>(round)) % 3 != 0)
            {
                held.emplace_back(n, scan);
            }
            for (auto& [which, kept] : held)
            {
                ASSERT_EQ(ValuesOf(*kept), m_Expected[which]) << "scan " << which << " after reading " << n;
            }
        }
        // Drop every other held scan, so that buffers are let go of while
        // others stay held.
        for (size_t k = held.size(); k-- > 0;)
        {
            if (k % 2 == 0)
            {
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    // A held object read again takes the new block's values; the others
    // keep theirs.
    ASSERT_GE(held.size(), 2u);
    ReadScanSpectrumBlock(m_File, m_Offsets[2], *held.front().second, nullptr);
    held.front().first = 2;
    for (auto& [which, kept] : held)
    {
        EXPECT_EQ(ValuesOf(*kept), m_Expected[which]) << which;
    }
}

// The block lies in a shared buffer at every offset from an 8-byte
// boundary: values that are misaligned for their type are copied (the
// sanitizer fails any read through a misaligned pointer), aligned ones may
// be viewed, and either way the record still has them when the caller
// lets go of the buffer.
TEST(ScanValuesInSharedBytes, ValuesAtEveryAlignmentReadAsStored)
{
    for (const uint8_t type : {ScanDataInt64, ScanDataReal64, ScanDataInt32, ScanDataUInt32, ScanDataReal32})
    {
        for (size_t lead = 0; lead < 8; ++lead)
        {
            std::vector<double> expected;
            const Bytes block = ScanOfType(type, 3, 600, expected);
            auto shared = std::make_shared<std::vector<uint8_t>>();
            shared->reserve(lead + block.size());
            shared->assign(lead, 0xEE);
            shared->insert(shared->end(), block.begin(), block.end());
            CBlockReader in(shared->data() + lead, block.size(), 0);
            ScanSpectrumBlock record;
            ReadScanSpectrumBlock(in, record, shared);
            shared.reset();
            std::vector<double> values;
            ConvertScanValues(record, values);
            EXPECT_EQ(values, expected) << "type " << int(type) << ", lead " << lead;
            EXPECT_EQ(record.GetNumberOfEntries(), 600u);
        }
    }
}

} // namespace
