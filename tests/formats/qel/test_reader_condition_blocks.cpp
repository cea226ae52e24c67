/*
 * Block bytes are built in memory, written behind 64 filler bytes to a scratch file and read back
 * through the reader functions for conditions, meta information, instrument information and
 * extensions. The tests then look at the record or getters of the object that was filled, or, for
 * damaged blocks, at the content code the read fails with. One file handle serves a whole test, so
 * each new block replaces the one before it, and a read has to finish before the next block is
 * written.
 */
#include "ReaderFixtures.h"

#include "dataaccess/DataAccessException.h"
#include "formats/qel/reader/ObjectReads.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CGuid;
using KORU::OMRA::COMRAContentException;
using KORU::TEST::CScratchDir;

namespace
{

// Items are written and looked up with this one id, so its value does not matter as long as both
// sides use the same constant.
const CGuid kItemKind("0a0b0c0d-0102-0304-0506-0708090a0b0c");

class ConditionBlockTest : public ::testing::Test
{
protected:
    // Blocks start away from the beginning of the file, so a reader that ignored the offset it was
    // given would meet zeros instead of a block head.
    static constexpr uint64_t kOffset = 64;

    // Returns the fixture's own handle, opened on a file that holds just this block, so the
    // reference shows the new bytes after the next call. The open is checked with EXPECT because
    // gtest's ASSERT macros need a function that returns void; after a failed open the test
    // therefore runs on.
    const CFileAccessLOWSTDIO& FileWith(const Bytes& block)
    {
        Bytes bytes(kOffset, 0);
        bytes.insert(bytes.end(), block.begin(), block.end());
        // A loop calls this several times with the same file name, so the handle from the previous
        // round is released before the file is written again.
        m_File.Close();
        EXPECT_TRUE(m_File.Open(m_Dir.Write("analysis.qel", std::string(bytes.begin(), bytes.end())),
                                CFileAccessLOWSTDIO::ModeReadShared));
        return m_File;
    }
    static uint32_t CodeOf(const std::function<void()>& call) { return ContentCodeOf(call); }

    CScratchDir m_Dir{"qelconditions"};
    // Declared after the directory and so destroyed before it, which closes the file while its
    // directory object still exists.
    CFileAccessLOWSTDIO m_File;
};

TEST_F(ConditionBlockTest, SpectrumConditionLoadsOneOfEachKindInItsOrder)
{
    // The text bytes are given with their length, 6 for "ab\0cd\0", because a string built from
    // the bare literal would stop at the first zero byte and lose "cd".
    const Bytes block = SpectrumConditionBytes(
        2, 5, 123456, 1,
        {TypedTable<double>(18, {{7, {2.5}}}), MsmsBytes({400.25f, 200.5f}),
         TypedTable<int>(17, {{3, {1, 2}}}), TypedTable<int>(17, {{4, {9}}}),
         CalibrationBlockBytes(TestCalibrationPayload(1.0, 2.0)), ValueTable(1, {{8, 3.0}}),
         TypedTextTable(19, {{11, 2, std::string("ab\0cd\0", 6)}})});
    CSpectrumConditionImpl condition(nullptr, 10);
    ReadSpectrumCondition(FileWith(block), kOffset, condition);
    const SpectrumConditionBlock& record = condition.GetRecord();
    EXPECT_EQ(record.m_SegmentNumber, 2u);
    EXPECT_EQ(record.m_SpectrumNumber, 5u);
    EXPECT_EQ(record.m_TimeStamp, 123456u);
    EXPECT_EQ(record.m_Polarity, 1u);
    // The lines below dereference these tables, so a missing one has to end the test here.
    ASSERT_TRUE(record.m_IntTable && record.m_DoubleTable && record.m_TextTable && record.m_MSMS &&
                record.m_Calibration && record.m_ValueTable);
    // Only the first type-17 sub-block counts.
    ASSERT_EQ(record.m_IntTable->m_Entries.size(), 1u);
    // The values come from the entry with id 3; the second type-17 table, with id 4 and value 9,
    // leaves no trace.
    EXPECT_EQ(record.m_IntTable->m_Entries[0].m_Values, (std::vector<int>{1, 2}));
    EXPECT_EQ(record.m_MSMS->m_Masses, (std::vector<float>{400.25f, 200.5f}));
    EXPECT_EQ(record.m_TextTable->m_Entries[0].m_Values, (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(record.m_Calibration->m_Payload.GetCount(), 26u);
    // In a spectrum condition the type-19 texts go to the text table, so the string table stays
    // unset. An analysis condition puts the same type into its string table.
    EXPECT_FALSE(record.m_StringTable);
    std::vector<float> masses;
    condition.GetPrecursorMasses(masses);
    EXPECT_EQ(masses.size(), 2u);
}

TEST_F(ConditionBlockTest, ConditionWithoutSubBlockOffsetHasNoTables)
{
    // The sub-block bytes are there, but the head does not point at them.
    Bytes block = SpectrumConditionBytes(1, 1, 0, 0, {TypedTable<int>(17, {{3, {1}}})});
    // Numbers are stored low byte first, so clearing this one byte makes the offset zero only
    // while the offset is below 256.
    block[8] = 0;
    CSpectrumConditionImpl condition(nullptr, 1);
    ReadSpectrumCondition(FileWith(block), kOffset, condition);
    EXPECT_FALSE(condition.GetRecord().m_IntTable);
    EXPECT_FALSE(condition.GetRecord().m_Calibration);
}

TEST_F(ConditionBlockTest, TypedTextEntryThatDoesNotEndItsLastTextHasNoTexts)
{
    // Entry 11 declares two texts, but its five bytes end without a zero after "cd". Entry 12 is
    // properly ended but declares three texts and holds two. Each entry stays in the table and
    // loses all its texts, including the readable "ab".
    const Bytes block = SpectrumConditionBytes(
        1, 1, 0, 0,
        {TypedTextTable(19, {{11, 2, std::string("ab\0cd", 5)}, {12, 3, std::string("ab\0cd\0", 6)}})});
    CSpectrumConditionImpl condition(nullptr, 1);
    ReadSpectrumCondition(FileWith(block), kOffset, condition);
    ASSERT_TRUE(condition.GetRecord().m_TextTable);
    const auto& entries = condition.GetRecord().m_TextTable->m_Entries;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].m_Values.empty());
    // Two texts found where three were declared.
    EXPECT_TRUE(entries[1].m_Values.empty());
}

TEST_F(ConditionBlockTest, SegmentConditionKeepsEveryExtendedTableInFileOrder)
{
    // Tables of type 13 and type 1 alternate, so the order check also covers gaps between tables
    // of one kind. All of type 13 are kept, with ids 1, 2, 3, while for type 1 the first wins: id
    // 5 stays and id 6 is dropped.
    const Bytes block = SegmentConditionBytes(
        3, {ValueTable(13, {{1, 1.0}}, std::array<uint8_t, 4>{0, 1, 0, 0}), ValueTable(1, {{5, 5.0}}),
            ValueTable(13, {{2, 2.0}}, std::array<uint8_t, 4>{1, 1, 0, 0}), ValueTable(1, {{6, 6.0}}),
            ValueTable(13, {{3, 3.0}}, std::array<uint8_t, 4>{1, 254, 0, 0}),
            TypedTable<double>(34, {{9, {0.5}}}, std::array<uint8_t, 4>{0, 0, 0, 0})});
    CSegmentConditionImpl segment(nullptr);
    ReadSegmentCondition(FileWith(block), kOffset, segment);
    const SegmentConditionBlock& record = segment.GetRecord();
    EXPECT_EQ(record.m_SegmentNumber, 3u);
    ASSERT_EQ(record.m_ValueTables.size(), 3u);
    EXPECT_EQ(record.m_ValueTables[0].m_Entries[0].m_Id, 1u);
    EXPECT_EQ(record.m_ValueTables[1].m_Entries[0].m_Id, 2u);
    EXPECT_EQ(record.m_ValueTables[2].m_Entries[0].m_Id, 3u);
    ASSERT_TRUE(record.m_ValueTable);
    EXPECT_EQ(record.m_ValueTable->m_Entries[0].m_Id, 5u);
    EXPECT_EQ(record.m_DoubleTables.size(), 1u);
    // The key index is built from the tables read.
    EXPECT_EQ(segment.GetKeyIndex(CSegmentConditionImpl::ListDefinedValues).size(), 3u);
}

// A sub-block head of size 0 would keep the walk in place, and one that
// reaches past its container would read the next block: both are content
// errors, as is a container whose size reaches past the file.
TEST_F(ConditionBlockTest, SubBlocksOutsideTheirContainerAreContentErrors)
{
    Bytes zeroSize =
        SegmentConditionBytes(1, {TypedTable<int>(17, {{3, {1}}}), TypedTable<int>(33, {{4, {2}}})});
    // Bytes 20 to 23 hold the size of the first sub-block, which starts right behind the
    // container's head.
    zeroSize[20] = zeroSize[21] = zeroSize[22] = zeroSize[23] = 0;
    Bytes tooLong = SegmentConditionBytes(1, {TypedTable<int>(17, {{3, {1}}})});
    // With a single sub-block that ends where the container ends, one more byte is enough to reach
    // outside.
    tooLong[20] += 1;
    Bytes pastFile = SegmentConditionBytes(1, {});
    // The container's own size is in its first bytes, and nothing follows it in the file, so 8
    // more bytes cannot be there.
    pastFile[0] += 8;
    Bytes tinyHead = SegmentConditionBytes(1, {TypedTable<int>(17, {{3, {1}}})});
    // A size of 7 would move the walk forward, so a test for zero alone would let it pass; it has
    // to be refused as well.
    tinyHead[20] = 7;
    tinyHead[21] = tinyHead[22] = tinyHead[23] = 0;
    for (const Bytes& block : {zeroSize, tooLong, pastFile, tinyHead})
    {
        CSegmentConditionImpl segment(nullptr);
        EXPECT_EQ(CodeOf([&] { ReadSegmentCondition(FileWith(block), kOffset, segment); }), 100u);
    }
}

TEST_F(ConditionBlockTest, WrongContainerTypeFailsTheBlockCheck)
{
    CAnalysisConditionImpl condition;
    // The block is well formed and merely of another type, which gives code 8, distinct from the
    // 100 for sizes that do not fit.
    EXPECT_EQ(
        CodeOf([&] { ReadAnalysisCondition(FileWith(SegmentConditionBytes(1, {})), kOffset, condition); }),
        8u);
}

TEST_F(ConditionBlockTest, AnalysisConditionLoadsItsThreeTypedTables)
{
    // The value table at the end has no part in the checks below; it shows that a further kind of
    // sub-block does not make the read fail.
    const Bytes block = AnalysisConditionBytes(
        {TypedTable<int>(17, {{1, {10}}}), TypedTable<double>(18, {{2, {0.5, 1.5}}}),
         TypedTextTable(19, {{3, 1, std::string("lens\0", 5)}}), ValueTable(1, {{4, 1.0}})});
    CAnalysisConditionImpl condition;
    ReadAnalysisCondition(FileWith(block), kOffset, condition);
    const AnalysisConditionBlock& record = condition.GetRecord();
    ASSERT_TRUE(record.m_IntTable && record.m_DoubleTable && record.m_StringTable);
    EXPECT_EQ(record.m_DoubleTable->m_Entries[0].m_Values, (std::vector<double>{0.5, 1.5}));
    EXPECT_EQ(record.m_StringTable->m_Entries[0].m_Values, std::vector<std::string>{"lens"});
}

TEST_F(ConditionBlockTest, MetaInformationLoadsNameDescriptionDefinitionsAndCalibrations)
{
    // The position in the array decides which getter returns a text: 0 the file text, 2 the
    // operator, 4 the software version, 8 the sample name.
    std::array<std::string, 10> texts;
    texts[2] = "operator";
    texts[3] = "Wexacontrol";
    texts[4] = "2.1";
    texts[0] = "first";
    texts[8] = "sample";
    // The second description holds only empty texts. The getters below still return the first
    // one's texts, so a later description must not replace an earlier one, whereas both
    // calibrations are kept.
    const Bytes block =
        MetaInfoBytes("run 7", 4, 10,
                      {DescriptionBytes(texts), CalibrationBlockBytes(TestCalibrationPayload(0.0, 1.0)),
                       DefinitionsBytes({{7, 10, {"Temperature", "Source", "Temp.", "", "%.1f", "K"}}}),
                       CalibrationBlockBytes(TestCalibrationPayload(1.0, 1.0)), DescriptionBytes({})});
    CAnalysisMetaInfoImpl metaInfo(0);
    ReadAnalysisMetaInfo(FileWith(block), kOffset, metaInfo);
    std::string text;
    metaInfo.GetAnalysisName(text);
    EXPECT_EQ(text, "run 7");
    metaInfo.GetFileText(text);
    EXPECT_EQ(text, "first");
    metaInfo.GetOperator(text);
    EXPECT_EQ(text, "operator");
    metaInfo.GetAcquisitionSoftwareVersion(text);
    EXPECT_EQ(text, "2.1");
    metaInfo.GetSampleName(text);
    EXPECT_EQ(text, "sample");
    uint32_t base = 0;
    EXPECT_EQ(metaInfo.GetTimeStampBase(base), 10u);
    EXPECT_EQ(metaInfo.GetNumberField(), 4u);
    EXPECT_EQ(metaInfo.GetRecord().m_Calibrations.size(), 2u);
    ASSERT_TRUE(metaInfo.GetRecord().m_Definitions);
    ASSERT_EQ(metaInfo.GetRecord().m_Definitions->m_Entries.size(), 1u);
    EXPECT_EQ(metaInfo.GetRecord().m_Definitions->m_Entries[0].m_Texts[0], "Temperature");
    // The empty text at index 3 has to keep its place; if it were skipped, "K" would move from
    // index 5 to 4.
    EXPECT_EQ(metaInfo.GetRecord().m_Definitions->m_Entries[0].m_Texts[5], "K");
}

TEST_F(ConditionBlockTest, InstrumentInformationAndExtensionKeepTheirItems)
{
    CInstrumentInfoImpl info;
    // The empty first text and the item with an empty payload both count: the texts behind keep
    // their positions, and the second item is stored with its id.
    ReadInstrumentInfo(FileWith(InstrumentInfoBytes(11, 12, {"", "TOF-5", "serial 9"},
                                                    {DataItem(kItemKind, "abc"), DataItem(kItemKind, "")})),
                       kOffset, info);
    std::string text;
    info.GetText1(text);
    EXPECT_EQ(text, "");
    info.GetText2(text);
    EXPECT_EQ(text, "TOF-5");
    info.GetText3(text);
    EXPECT_EQ(text, "serial 9");
    uint32_t number = 0;
    EXPECT_EQ(info.GetNumber2(number), 12u);
    ASSERT_EQ(info.GetRecord().m_Items.size(), 2u);
    EXPECT_EQ(info.GetRecord().m_Items[0].m_Payload.GetCount(), 3u);
    EXPECT_EQ(info.GetRecord().m_Items[1].m_Guid, kItemKind);

    CExtensionDataImpl extension;
    ReadSpectrumExtension(FileWith(ExtensionBytes(4, 2, {DataItem(kItemKind, "payload")})), kOffset,
                          extension);
    // Owner and own number differ, so reading them in the wrong order would show.
    EXPECT_EQ(extension.GetRecord().m_OwnerNumber, 4u);
    EXPECT_EQ(extension.GetRecord().m_OwnNumber, 2u);
    EXPECT_TRUE(extension.HasExtension(kItemKind));
}

TEST_F(ConditionBlockTest, ItemCountsBeyondTheBlockAreRefusedBeforeAnythingIsRead)
{
    Bytes block = ExtensionBytes(1, 1, {DataItem(kItemKind, "x")});
    // 0x7FFFFFFF items declared.
    block[24] = block[25] = block[26] = 0xFF;
    // With the low byte first, FF FF FF 7F is 2147483647, the largest signed 32-bit value. A check
    // for negative counts would not catch it; the count has to be held against the size of the
    // block, which has room for one item.
    block[27] = 0x7F;
    CExtensionDataImpl extension;
    EXPECT_EQ(CodeOf([&] { ReadSpectrumExtension(FileWith(block), kOffset, extension); }), 100u);
}

} // namespace
