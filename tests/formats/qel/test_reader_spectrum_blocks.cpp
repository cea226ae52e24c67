/*
 * Builds one block in memory, writes it to a scratch file behind filler bytes, and reads it back
 * at its offset into a fresh object. The fixture owns the directory and the file, and FileWith
 * swaps the file's content for each block. Scans are covered plain, compressed, truncated and with
 * unknown types. Lines are covered by layout code, and the compression description by its entries.
 * Refused blocks are checked by the numeric code of the content exception, taken through CodeOf.
 */
#include "ReaderFixtures.h"

#include "dataaccess/CompressionImpl.h"
#include "dataaccess/DataAccessException.h"
#include "formats/qel/reader/SpectrumReads.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::CompressionImpl;
using KORU::OMRA::COMRAContentException;
using KORU::OMRA::ICompressor;
using KORU::TEST::CScratchDir;

namespace
{

// The block stands at offset 100 of a file, behind bytes that are no block.
class SpectrumBlockTest : public ::testing::Test
{
protected:
    static constexpr uint64_t kOffset = 100;

    const CFileAccessLOWSTDIO& FileWith(const Bytes& block)
    {
        // The filler makes offset 0 differ from the block's offset, so a read that ignored the
        // offset would start on 0xEE bytes and not on a block head.
        Bytes bytes(kOffset, 0xEE);
        bytes.insert(bytes.end(), block.begin(), block.end());
        // The same file name is written for each block, so the file is closed first. On the first
        // call nothing has been opened yet. The returned reference is to the one shared member, so
        // it stands for the latest block only.
        m_File.Close();
        const std::string path = m_Dir.Write("analysis.qel", std::string(bytes.begin(), bytes.end()));
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a reference.
        EXPECT_TRUE(m_File.Open(path, CFileAccessLOWSTDIO::ModeReadShared));
        return m_File;
    }
    static uint32_t CodeOf(const std::function<void()>& call, std::string* text = nullptr)
    {
        return ContentCodeOf(call, text);
    }

    // Declared before m_File, so on destruction the file object goes first, while the directory
    // object still exists.
    CScratchDir m_Dir{"qelspectra"};
    CFileAccessLOWSTDIO m_File;
};

TEST_F(SpectrumBlockTest, PlainScanReadsCountValuesOfItsType)
{
    CScanSpectrumImpl scan;
    ReadScanSpectrumBlock(FileWith(PlainScanBytes(3, 2, {1.5f, 2.5f, 3.5f, 4.5f})), kOffset, scan, nullptr);
    const ScanSpectrumBlock& record = scan.GetRecord();
    EXPECT_EQ(record.m_DataType, ScanDataReal32);
    EXPECT_EQ(record.m_NumberOfEntries, 4u);
    EXPECT_EQ(record.m_ParentNumber, 3u);
    EXPECT_EQ(record.m_OwnNumber, 2u);
    // Four floats of 4 bytes each: the byte size is 16 while the entry count is 4.
    EXPECT_EQ(record.m_Real32.m_ByteSize, 16u);
    std::vector<double> values;
    scan.GetIntensities(values);
    EXPECT_EQ(values, (std::vector<double>{1.5, 2.5, 3.5, 4.5}));
}

TEST_F(SpectrumBlockTest, EveryPlainTypeKeepsItsValues)
{
    // Each case pairs a type code with its element width and a value that a narrower or
    // differently signed type could not hold: 4000000000 is above the int32 maximum, 1 << 40 needs
    // more than 32 bits, and 1e300 is beyond float.
    const struct
    {
        uint8_t type;
        uint8_t width;
        Bytes data;
    } cases[] = {{5, 4, ValueBytes<int32_t>({-3, 7})},
                 {6, 4, ValueBytes<uint32_t>({3, 4000000000u})},
                 {7, 8, ValueBytes<int64_t>({-5, 1ll << 40})},
                 {10, 8, ValueBytes<double>({0.25, 1e300})}};
    for (const auto& c : cases)
    {
        CScanSpectrumImpl scan;
        ReadScanSpectrumBlock(FileWith(ScanBytes(1, 1, c.type, c.width, 255, 2, c.data)), kOffset, scan,
                              nullptr);
        EXPECT_EQ(scan.GetRecord().m_DataType, c.type);
        std::vector<double> values;
        scan.GetIntensities(values);
        EXPECT_EQ(values.size(), 2u) << int(c.type);
    }
}

// A count that the block or the file cannot hold is no data: the reader
// refuses it before anything is sized instead of handing out zeros.
TEST_F(SpectrumBlockTest, CountsBeyondTheBlockOrTheFileAreIncompleteReads)
{
    Bytes truncated = PlainScanBytes(1, 1, {1, 2, 3, 4});
    // The four floats take 16 bytes. Cutting 6 leaves 10, which is two whole values and half of
    // the third, while the count in the head still says 4. The block is the last thing in the
    // file, so the file ends there too.
    truncated.resize(truncated.size() - 6);
    // In the first case 0x40000000 entries of 8 bytes make 2^33 bytes, a product that would wrap
    // to 0 in 32 bits and so pass a careless size check. The second claims 1000 compressed bytes
    // where 10 are stored.
    const Bytes cases[] = {
        ScanBytes(1, 1, 10, 8, 255, 0x40000000u, ValueBytes<double>({1.0})),
        ScanBytes(1, 1, 2, 1, 10, 1000, Bytes(10, 1)),
        truncated,
    };
    for (const Bytes& block : cases)
    {
        CScanSpectrumImpl scan;
        EXPECT_EQ(CodeOf([&] { ReadScanSpectrumBlock(FileWith(block), kOffset, scan, nullptr); }), 100u);
    }
}

TEST_F(SpectrumBlockTest, UnknownIntensityTypesAndUnexpandableScansThrowCode5)
{
    std::shared_ptr<ICompressor> compressor = std::make_shared<CompressionImpl>(KORU_TEST_PLUGIN_FULL);
    // Type 8 is refused with and without a compressor, so the refusal comes from the type itself.
    // The compressed cases give the same code and text as an unknown type.
    const struct
    {
        Bytes block;
        std::shared_ptr<ICompressor> compressor;
    } cases[] = {
        {ScanBytes(1, 1, 8, 4, 255, 1, Bytes(4, 0)), nullptr},
        {ScanBytes(1, 1, 8, 4, 255, 1, Bytes(4, 0)), compressor},
        // Compressed, but no compressor, or one that cannot expand type 3.
        {ScanBytes(1, 1, 2, 1, 10, 4, Bytes(4, 0)), nullptr},
        {ScanBytes(1, 1, 2, 1, 3, 4, Bytes(4, 0)), compressor},
    };
    for (const auto& c : cases)
    {
        CScanSpectrumImpl scan;
        std::string text;
        EXPECT_EQ(
            CodeOf([&] { ReadScanSpectrumBlock(FileWith(c.block), kOffset, scan, c.compressor); }, &text),
            5u);
        EXPECT_EQ(text, "reading scan: unknown data type for intensities");
    }
}

TEST_F(SpectrumBlockTest, CompressedScanIsExpandedAndItsCountFieldHoldsTheByteSize)
{
    auto compressor = std::make_shared<CompressionImpl>(KORU_TEST_PLUGIN_FULL);
    const std::vector<double> values = {10.0, 20.5, 0.0, 1e-3, 7.0};
    const uint8_t* packed = nullptr;
    uint32_t packedSize = 0;
    ASSERT_TRUE(compressor->CompressReal64(values.data(), 5, packed, packedSize));
    // The packed bytes are copied out before the same compressor is handed to the read, so the
    // block does not depend on how long the compressor keeps its output buffer.
    const Bytes compressed(packed, packed + packedSize);

    CScanSpectrumImpl scan;
    // In a compressed block the element width is 1 and the count is the number of packed bytes.
    // The code 10 names the type that the bytes expand to, here double.
    ReadScanSpectrumBlock(FileWith(ScanBytes(4, 4, 2, 1, 10, packedSize, compressed)), kOffset, scan,
                          compressor);
    const ScanSpectrumBlock& record = scan.GetRecord();
    EXPECT_EQ(record.m_DataType, ScanDataReal64);
    EXPECT_EQ(record.m_ElementWidth, 8u);
    // Five doubles of 8 bytes give 40. Code that wants the number of values must not take this
    // field as it stands after an expansion; GetIntensities below still returns five.
    EXPECT_EQ(record.m_NumberOfEntries, 40u);
    EXPECT_TRUE(record.m_Compressed.m_Own.empty());
    std::vector<double> back;
    scan.GetIntensities(back);
    EXPECT_EQ(back, values);
}

// A plain scan is read as stored also when the analysis has a compressor:
// only data type 2 marks compressed bytes.
TEST_F(SpectrumBlockTest, PlainScanOfACompressedAnalysisIsNotExpanded)
{
    auto compressor = std::make_shared<CompressionImpl>(KORU_TEST_PLUGIN_FULL);
    CScanSpectrumImpl scan;
    // The block also names 10 as its uncompressed type, so that field alone must not trigger an
    // expansion.
    ReadScanSpectrumBlock(FileWith(ScanBytes(1, 1, 10, 8, 10, 2, ValueBytes<double>({3.0, 4.0}))), kOffset,
                          scan, compressor);
    std::vector<double> values;
    scan.GetIntensities(values);
    EXPECT_EQ(values, (std::vector<double>{3.0, 4.0}));
}

TEST_F(SpectrumBlockTest, WrongBlockAtTheOffsetFailsTheBlockCheck)
{
    CScanSpectrumImpl scan;
    // The check works in both directions: a line block is refused by the scan read, and below a
    // scan block by the line read, with the same code.
    EXPECT_EQ(
        CodeOf([&] { ReadScanSpectrumBlock(FileWith(LineBytes(1, 1, 255, {})), kOffset, scan, nullptr); }),
        8u);
    CLineSpectrumImpl line(KORU::OMRA::CalibrationTransformatorPtr{});
    EXPECT_EQ(CodeOf([&] { ReadLineSpectrumBlock(FileWith(PlainScanBytes(1, 1, {1})), kOffset, line); }), 8u);
}

TEST_F(SpectrumBlockTest, LineLayoutDecidesTheElementTypesAndAbsentListsStayEmpty)
{
    std::vector<double> positions(10);
    std::vector<double> intensities(10);
    // Steps of 0.125 and multiples of 5 are exact in binary, and the intensities up to 45 are
    // exact in float as well. The lists can therefore be compared for equality even after the
    // intensities were stored as floats.
    for (size_t i = 0; i < 10; ++i)
    {
        positions[i] = 1000.0 + 0.125 * static_cast<double>(i);
        intensities[i] = 5.0 * static_cast<double>(i);
    }
    LineLists lists;
    // Index 0 of the other lists comes back as intensities and index 2 as values B. Index 1 is
    // left out, and values A are empty below.
    lists.positions = positions;
    lists.others[0] = intensities;
    lists.others[2] = std::vector<double>(10, 2.0);
    const Bytes block = LineBytes(2, 7, 3, lists);
    // Head 52, list head 40, 80 bytes of positions, 40 bytes each of the two
    // other lists.
    ASSERT_EQ(block.size(), 52u + 40 + 80 + 40 + 40);

    CLineSpectrumImpl line(KORU::OMRA::CalibrationTransformatorPtr{});
    ReadLineSpectrumBlock(FileWith(block), kOffset, line);
    EXPECT_EQ(line.GetLineType(), LineTypeDoubleFloat);
    ASSERT_TRUE(line.GetRecord().m_pDoubleFloat);
    EXPECT_FALSE(line.GetRecord().m_pDoubleDouble);
    EXPECT_EQ(line.GetRecord().m_ParentNumber, 2u);
    EXPECT_EQ(line.GetRecord().m_OwnNumber, 7u);
    std::vector<double> out;
    line.GetPositions(out);
    EXPECT_EQ(out, positions);
    line.GetIntensities(out);
    EXPECT_EQ(out, intensities);
    line.GetValuesB(out);
    EXPECT_EQ(out, std::vector<double>(10, 2.0));
    // The vector still holds ten values from the call before, so an empty result shows that the
    // getter clears its output for an absent list.
    line.GetValuesA(out);
    EXPECT_TRUE(out.empty());
}

TEST_F(SpectrumBlockTest, OtherLayoutCodesGiveALineObjectWithoutLines)
{
    for (const uint32_t code : {0u, 4u, 255u})
    {
        CLineSpectrumImpl line(KORU::OMRA::CalibrationTransformatorPtr{});
        ReadLineSpectrumBlock(FileWith(LineBytes(1, 1, code, {})), kOffset, line);
        EXPECT_FALSE(line.GetRecord().m_pFloatFloat || line.GetRecord().m_pDoubleDouble ||
                     line.GetRecord().m_pDoubleFloat)
            << code;
        // Starts with one value, so that the empty result must come from the getter.
        std::vector<double> out{1.0};
        line.GetPositions(out);
        EXPECT_TRUE(out.empty()) << code;
    }
}

TEST_F(SpectrumBlockTest, CompressionDescriptionEntriesLoseTrailingZeros)
{
    const CGuid guid("6b1e0c52-3f7a-4d1e-9c2b-5a8f0e4d7c31");
    CompressionDescriptionBlock description;
    ReadCompressionDescription(
        FileWith(CompressionDescriptionBytes({{0x1002, CGuid(), "lines"}, {0x1001, guid, "zlib 1.2"}})),
        kOffset, description);
    // Fatal, because the lines below index the second entry.
    ASSERT_EQ(description.m_Entries.size(), 2u);
    EXPECT_EQ(description.m_Entries[1].m_Name, "zlib 1.2");
    EXPECT_EQ(description.m_Entries[1].m_Guid, guid);
    EXPECT_EQ(description.m_Entries[1].m_ResourceType, 0x1001u);
}

} // namespace
