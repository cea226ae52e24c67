/*
 * Checks that QEL blocks are read back from their stored layout, and that damaged blocks are
 * refused. Round-trip tests fill a block, encode it with Written, decode it with ReadBack and
 * compare the fields. Other tests assemble the bytes by hand with CBytes, or patch an encoded
 * block through SetU32 and SetU16, to reach layouts that the writer would not give them. ReadBack
 * also requires the reader to stop exactly at the end of the bytes, so its input must hold one
 * block and nothing after it. Expected failures are compared by the code that ContentCode returns.
 */
#include "LayoutTestSupport.h"

#include "formats/qel/ConditionBlocks.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/MetaInfoBlocks.h"
#include "formats/qel/QuickInfoRecord.h"
#include "formats/qel/SpectrumBlocks.h"
#include "formats/qel/VarTabBlocks.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA::QEL;
using namespace KORU::OMRA::QEL::TEST;
using KORU::DRL::GENERIC::CGuid;

namespace
{

// Reads a block of type Block from bytes and checks that the reader ends
// right after it.
template <class Block> Block ReadBack(const std::vector<uint8_t>& bytes)
{
    // The reader starts at offset 0. If Read throws, the position check below is not reached and
    // the exception goes on to the caller, which the refusal tests rely on.
    CBlockReader in(bytes);
    Block block;
    block.Read(in);
    EXPECT_EQ(in.Tell(), bytes.size());
    return block;
}

// Overwrites four bytes in place to falsify one field of an encoded block. memcpy is used because
// the offset need not be aligned for a uint32_t. There is no bounds check, so offset + 4 must lie
// within the vector.
void SetU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

// The two-byte counterpart of SetU32, with the same demand on the caller: offset + 2 must lie
// within the vector.
void SetU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value)
{
    std::memcpy(bytes.data() + offset, &value, 2);
}

TEST(BlockReadingTest, ConditionsRoundTripWithTheirTables)
{
    SpectrumConditionBlock spectrum;
    spectrum.m_SpectrumNumber = 12;
    spectrum.m_Polarity = 1;
    spectrum.m_ConditionValue = 2.5f;
    // The tables are optional members, so emplace both creates the table and marks it as present
    // for the writer.
    spectrum.m_IntTable.emplace().m_Entries.push_back({0, 3, 0, 1, 0, {-1, 7}});
    spectrum.m_StringTable.emplace().m_Entries.push_back({0, 8, 0, 0, "tag"});
    spectrum.m_MSMS.emplace().m_Masses = {301.5f};
    spectrum.m_Calibration.emplace().m_Payload.Write("calibration", 11);
    const SpectrumConditionBlock back = ReadBack<SpectrumConditionBlock>(Written(spectrum));
    EXPECT_EQ(back.m_SpectrumNumber, 12u);
    EXPECT_EQ(back.m_Polarity, 1);
    EXPECT_EQ(back.m_ConditionValue, 2.5f);
    ASSERT_TRUE(back.m_IntTable && back.m_StringTable && back.m_MSMS && back.m_Calibration);
    EXPECT_EQ(back.m_IntTable->m_Entries, spectrum.m_IntTable->m_Entries);
    EXPECT_EQ(back.m_StringTable->m_Entries, spectrum.m_StringTable->m_Entries);
    EXPECT_EQ(back.m_MSMS->m_Masses, std::vector<float>{301.5f});
    EXPECT_EQ(back.m_Calibration->m_Payload, spectrum.m_Calibration->m_Payload);
    // Tables that were not set must come back absent, not as empty tables.
    EXPECT_FALSE(back.m_DoubleTable || back.m_TextTable || back.m_ValueTable);

    SegmentConditionBlock segment;
    segment.m_SegmentNumber = 2;
    // The empty text in the middle has to survive; losing it would shift "yz" to the second place.
    segment.m_TextTable.emplace().m_Entries.push_back({0, 1, 0, 1, 0, {"x", "", "yz"}});
    // The reference points into the vector and is used until the end of the test, so no further
    // table may be appended to m_DoubleTables after this line.
    auto& keyed = segment.m_DoubleTables.emplace_back();
    // Four different bytes, among them 0 and 255, show that the key is kept byte by byte and in
    // order.
    keyed.m_Header.m_Key = {0, 254, 3, 255};
    keyed.m_Entries.push_back({0, 4, 0, 0, 0, {1.25}});
    const SegmentConditionBlock segmentBack = ReadBack<SegmentConditionBlock>(Written(segment));
    ASSERT_TRUE(segmentBack.m_TextTable);
    EXPECT_EQ(segmentBack.m_TextTable->m_Entries, segment.m_TextTable->m_Entries);
    ASSERT_EQ(segmentBack.m_DoubleTables.size(), 1u);
    EXPECT_EQ(segmentBack.m_DoubleTables[0].m_Header.m_Key, keyed.m_Header.m_Key);
    EXPECT_EQ(segmentBack.m_DoubleTables[0].m_Entries, keyed.m_Entries);
}

TEST(BlockReadingTest, MetaInformationAndInstrumentInformationRoundTrip)
{
    AnalysisMetaInfoBlock meta;
    meta.m_Name = "analysis";
    meta.m_TimeValue = 99;
    auto& description = meta.m_Description.emplace();
    description.m_Texts[AnalysisDescriptionBlock::SampleName] = "sample";
    description.m_Texts[AnalysisDescriptionBlock::AnalysisDescription] = "last";
    VarTabDescEntryBlock definition;
    definition.m_Id = 4;
    definition.m_Texts[VarTabDescEntryBlock::Group] = "g";
    definition.m_Texts[VarTabDescEntryBlock::Format] = "%.2f";
    // The second entry is left at its defaults, so the reader has to step over an entry without
    // texts and still count it.
    meta.m_Definitions.emplace().m_Entries = {definition, VarTabDescEntryBlock{}};
    // The first two calibrations stay empty. All three must come back, with the single payload
    // byte still at index 2, so empty ones may not be dropped.
    meta.m_Calibrations.resize(3);
    meta.m_Calibrations[2].m_Payload.Write("c", 1);
    const AnalysisMetaInfoBlock back = ReadBack<AnalysisMetaInfoBlock>(Written(meta));
    EXPECT_EQ(back.m_Name, "analysis");
    EXPECT_EQ(back.m_TimeValue, 99u);
    ASSERT_TRUE(back.m_Description && back.m_Definitions);
    EXPECT_EQ(back.m_Description->m_Texts, description.m_Texts);
    ASSERT_EQ(back.m_Definitions->m_Entries.size(), 2u);
    EXPECT_EQ(back.m_Definitions->m_Entries[0].m_Texts, definition.m_Texts);
    EXPECT_EQ(back.m_Definitions->m_Entries[0].m_Id, 4u);
    ASSERT_EQ(back.m_Calibrations.size(), 3u);
    EXPECT_EQ(back.m_Calibrations[2].m_Payload.GetCount(), 1u);

    InstrumentInfoBlock instrument;
    // As with the text table, the empty middle text must keep its place.
    instrument.m_Texts = {"a", "", "c"};
    instrument.m_Items.emplace_back().m_Payload.Write("xyz", 3);
    const InstrumentInfoBlock info = ReadBack<InstrumentInfoBlock>(Written(instrument));
    EXPECT_EQ(info.m_Texts, instrument.m_Texts);
    ASSERT_EQ(info.m_Items.size(), 1u);
    EXPECT_EQ(info.m_Items[0].m_Payload, instrument.m_Items[0].m_Payload);
}

TEST(BlockReadingTest, FileBlocksRoundTrip)
{
    FileIndexBlock index;
    // Two lists of different length are filled and the others stay empty; comparing m_Lists as a
    // whole also shows that no entry slips into a neighbouring list.
    index.m_Lists[FileIndexBlock::SpectrumConditions] = {{1, 100}, {2, 300}};
    index.m_Lists[FileIndexBlock::Extensions] = {{2, 500}};
    const FileIndexBlock indexBack = ReadBack<FileIndexBlock>(Written(index));
    EXPECT_EQ(indexBack.m_Lists, index.m_Lists);

    QuickInfoTableBlock table;
    // Record 0 keeps its defaults while record 1 carries masses and calibration data, so records
    // of different size follow each other in one table.
    table.m_Records.resize(2);
    table.m_Records[1].PrecursorMasses = {1.0f, 2.0f};
    table.m_Records[1].CalibrationData = {5, 6};
    const QuickInfoTableBlock tableBack = ReadBack<QuickInfoTableBlock>(Written(table));
    ASSERT_EQ(tableBack.m_Records.size(), 2u);
    EXPECT_EQ(tableBack.m_Records[1].PrecursorMasses, table.m_Records[1].PrecursorMasses);
    EXPECT_EQ(tableBack.m_Records[1].CalibrationData, table.m_Records[1].CalibrationData);
    // 255 is what an untouched record holds, and it must come through as it is.
    EXPECT_EQ(tableBack.m_Records[0].Polarity, 255);

    CompressionDescriptionBlock description;
    description.m_Entries.push_back(
        {0, 0, 0x1001, CGuid("aabbccdd-0011-2233-4455-66778899aabb"), "zlib 1.2"});
    const CompressionDescriptionBlock back = ReadBack<CompressionDescriptionBlock>(Written(description));
    ASSERT_EQ(back.m_Entries.size(), 1u);
    EXPECT_EQ(back.m_Entries[0].m_Name, "zlib 1.2");
    EXPECT_EQ(back.m_Entries[0].m_Guid, description.m_Entries[0].m_Guid);
}

TEST(BlockReadingTest, ConditionWithoutSubBlockOffsetLoadsNoTables)
{
    SpectrumConditionBlock block;
    block.m_IntTable.emplace().m_Entries.resize(1);
    std::vector<uint8_t> bytes = Written(block);
    // Bytes 8 to 11 hold the offset of the sub-blocks. With 0 there the table is still in the
    // bytes but is not loaded, and ReadBack shows that the reader nevertheless moves on to the end
    // of the block.
    SetU32(bytes, 8, 0);
    const SpectrumConditionBlock back = ReadBack<SpectrumConditionBlock>(bytes);
    EXPECT_FALSE(back.m_IntTable);
}

TEST(BlockReadingTest, SegmentLoadsEveryExtendedTableAndTheFirstPlainOne)
{
    // Head, two plain value tables (the second one ignored) and three
    // extended value tables, built field by field.
    CBytes b;
    // Writes one value table with a single 10-byte entry: 2 bytes of id and 8 zeros. A plain table
    // has a 16-byte head, an extended one 20, where the extra 4 bytes are the key and its first
    // byte repeats the id. The tables are therefore 26 and 30 bytes long.
    const auto valueTable = [&b](uint16_t type, uint32_t headSize, uint16_t id)
    {
        b.Head(headSize + 10, type).U32(headSize).U16(1).U8(0).U8(0);
        if (headSize == 20)
        {
            b.U8(static_cast<uint8_t>(id)).Zeros(3);
        }
        b.U16(id).Zeros(8);
    };
    // The segment head takes 20 bytes, then come two plain and three extended tables: 20 + 52 + 90
    // = 162. The first number after the head repeats 20, the place where the tables begin.
    const uint32_t total = 20 + 2 * 26 + 3 * 30;
    b.Head(total, 0x2001).U32(20).U32(0).U32(1);
    // Plain and extended tables alternate, so the ignored one with id 200 lies between extended
    // ones. Skipping it must neither end the loading nor disturb the order 1, 2, 3.
    valueTable(1, 16, 100);
    valueTable(13, 20, 1);
    valueTable(1, 16, 200);
    valueTable(13, 20, 2);
    valueTable(13, 20, 3);
    const SegmentConditionBlock back = ReadBack<SegmentConditionBlock>(b.Bytes());
    ASSERT_TRUE(back.m_ValueTable);
    EXPECT_EQ(back.m_ValueTable->m_Entries[0].m_Id, 100u);
    ASSERT_EQ(back.m_ValueTables.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(back.m_ValueTables[i].m_Entries[0].m_Id, i + 1);
        EXPECT_EQ(back.m_ValueTables[i].m_Header.m_Key[0], i + 1);
    }
}

TEST(BlockReadingTest, DescriptionTextsReachToTheNextNonZeroOffset)
{
    // Text 1 at 64, text 2 absent, text 3 at 70, text 10 at 74; total 80.
    CBytes b;
    // 8 bytes of head, ten offsets of 4 bytes and 16 zeros put the first text at 64. "first" with
    // its zero ends at 70, "thr" with its zero at 74.
    b.Head(80, 0x3003).U32(64).U32(0).U32(70).Zeros(6 * 4).U32(74).Zeros(16);
    b.Text("first").Text("thr").Raw({'l', 'a', 's', 't', 0, 0});
    ASSERT_EQ(b.Size(), 80u);
    const AnalysisDescriptionBlock back = ReadBack<AnalysisDescriptionBlock>(b.Bytes());
    EXPECT_EQ(back.m_Texts[0], "first");
    EXPECT_EQ(back.m_Texts[1], "");
    EXPECT_EQ(back.m_Texts[2], "thr");
    // The tenth text spans bytes 74 to 79, six in all; the two zeros at its end are not part of
    // the result.
    EXPECT_EQ(back.m_Texts[9], "last");

    // Offsets out of order give empty texts, never a negative length; the
    // last present text reaches to the end of the block.
    CBytes disorder;
    // Text 1 starts at 68, but the next non-zero offset is 64, so its length would be -4 and it
    // comes back empty. Text 2 runs from 64 to the end at 72: the zero between "abc" and "efg"
    // stays, the last one is dropped, which leaves 7 characters.
    disorder.Head(72, 0x3003).U32(68).U32(64).Zeros(8 * 4).Zeros(16).Text("abc").Text("efg");
    const AnalysisDescriptionBlock odd = ReadBack<AnalysisDescriptionBlock>(disorder.Bytes());
    EXPECT_EQ(odd.m_Texts[0], "");
    EXPECT_EQ(odd.m_Texts[1], std::string("abc\0efg", 7));
}

TEST(BlockReadingTest, TypedTextEntriesMustSplitIntoTheirCount)
{
    struct Case
    {
        std::vector<uint8_t> payload;
        uint16_t count;
        std::vector<std::string> texts;
    };
    // Each text must end with a zero byte, and the number of texts must equal the stored count.
    // "ab", 0, "cd" lacks the final zero, and "a", 0 holds one text where the count says 2 or 0,
    // so these give no values. "a", 0, 0 splits into "a" and an empty text.
    const Case cases[] = {
        {{'a', 'b', 0, 'c', 'd', 0}, 2, {"ab", "cd"}},
        {{'a', 'b', 0, 'c', 'd'}, 2, {}},
        {{'a', 0, 0}, 2, {"a", ""}},
        {{'a', 0}, 2, {}},
        {{'a', 0}, 0, {}},
    };
    for (const Case& c : cases)
    {
        // The entry size includes its own 8 bytes in front of the payload: six payload bytes make
        // an entry of 14 and, with the 16-byte block head, a block of 30.
        const uint32_t entrySize = 8 + static_cast<uint32_t>(c.payload.size());
        CBytes b;
        b.Head(16 + entrySize, 0x13).U32(16).U16(1).U8(11).U8(0);
        b.U16(static_cast<uint16_t>(entrySize)).U16(1).U16(c.count).U8(1).U8(0).Raw(c.payload);
        const TypedStringBlock back = ReadBack<TypedStringBlock>(b.Bytes());
        // The entry itself is kept even when its payload does not fit the count; just its values
        // stay empty, and nothing is thrown.
        ASSERT_EQ(back.m_Entries.size(), 1u);
        EXPECT_EQ(back.m_Entries[0].m_Values, c.texts) << c.payload.size();
    }
}

TEST(BlockReadingTest, MSMSBlockIsReadWithoutTypeCheckAndEndsAtItsSize)
{
    // Count 0, a block size beyond its head: nothing read, position at end.
    const std::vector<uint8_t> empty = CBytes().Head(24, 5).U32(16).U8(0).Zeros(3).Zeros(8).Bytes();
    const MSMSParameterBlock none = ReadBack<MSMSParameterBlock>(empty);
    EXPECT_TRUE(none.m_Masses.empty());
    // Another version is accepted for this block.
    const std::vector<uint8_t> other = CBytes().Head(20, 5, 0xBFA1).U32(16).U8(1).Zeros(3).F32(7.5f).Bytes();
    EXPECT_EQ(ReadBack<MSMSParameterBlock>(other).m_Masses, std::vector<float>{7.5f});
}

TEST(BlockReadingTest, ScanBlocksReadTheirStoredValues)
{
    // The head ends at 44, the number stored right after the type and size fields. Byte 20 is the
    // data type and bytes 24 to 27 the count, here 4, so 4 floats of 4 bytes fill the block up to
    // 60.
    std::vector<uint8_t> bytes = CBytes()
                                     .Head(60, 0x1001)
                                     .U32(44)
                                     .U32(1)
                                     .U32(1)
                                     .U8(9)
                                     .U8(4)
                                     .U8(255)
                                     .U8(0)
                                     .U32(4)
                                     .U32(0)
                                     .F32(-1)
                                     .F32(-1)
                                     .F32(-1)
                                     .F32(1)
                                     .F32(2)
                                     .F32(3)
                                     .F32(4)
                                     .Bytes();
    {
        CBlockReader in(bytes);
        ScanSpectrumBlock record;
        ReadScanSpectrumBlock(in, record);
        EXPECT_EQ(record.m_Real32.Values().size(), 4u);
        EXPECT_EQ(record.m_Real32.m_ByteSize, 16u);
        EXPECT_EQ(record.m_Real32.Values()[3], 4.0f);
        EXPECT_EQ(in.Tell(), 60u);
    }
    // Only the data type byte changes. An unknown type is reported with code 5, not with the code
    // 100 of a block that is too short.
    bytes[20] = 8;
    CBlockReader in(bytes);
    ScanSpectrumBlock record;
    std::string text;
    EXPECT_EQ(ContentCode([&] { ReadScanSpectrumBlock(in, record); }, &text), 5u);
    EXPECT_EQ(text, "reading scan: unknown data type for intensities");

    ScanSpectrumBlock packed;
    packed.m_DataType = ScanDataCompressed;
    packed.m_UncompressedDataType = ScanDataReal64;
    // These bytes are not unpacked by the reader; they come back exactly as stored, along with the
    // type they would have after unpacking.
    packed.m_Compressed.m_Own = {9, 9, 9};
    const std::vector<uint8_t> stored = Written(packed);
    CBlockReader again(stored);
    ScanSpectrumBlock back;
    ReadScanSpectrumBlock(again, back);
    EXPECT_EQ(back.m_DataType, ScanDataCompressed);
    EXPECT_EQ(back.m_UncompressedDataType, ScanDataReal64);
    EXPECT_EQ(back.m_Compressed.m_Own, packed.m_Compressed.m_Own);
}

TEST(BlockReadingTest, LineBlocksReadTheListsOfTheirLayout)
{
    LineSpectrumBlock record;
    record.m_pDoubleFloat = std::make_shared<LineBlockDF>();
    record.m_pDoubleFloat->m_Positions.assign(10, 1.25);
    record.m_pDoubleFloat->m_Intensities.assign(10, 7.0f);
    record.m_pDoubleFloat->m_ValuesC.assign(10, 3.0f);
    record.m_pDoubleFloat->m_BlockValue = 0.5f;
    const std::vector<uint8_t> bytes = Written(record);
    // Ten doubles take 80 bytes and ten floats 40, which accounts for the positions, the
    // intensities and the C values. The whole block is 252 bytes long.
    EXPECT_EQ(bytes.size(), 52u + 40 + 80 + 40 + 40);
    CBlockReader in(bytes);
    LineSpectrumBlock back;
    // The record already holds lines of another layout. Reading has to clear them, otherwise a
    // reused record would offer two layouts at once.
    back.m_pFloatFloat = std::make_shared<LineBlockFF>();
    ReadLineSpectrumBlock(in, back);
    EXPECT_FALSE(back.m_pFloatFloat);
    ASSERT_TRUE(back.m_pDoubleFloat);
    EXPECT_EQ(back.m_pDoubleFloat->m_Positions, record.m_pDoubleFloat->m_Positions);
    EXPECT_EQ(back.m_pDoubleFloat->m_ValuesC, record.m_pDoubleFloat->m_ValuesC);
    EXPECT_TRUE(back.m_pDoubleFloat->m_ValuesA.empty());
    EXPECT_EQ(back.m_pDoubleFloat->m_BlockValue, 0.5f);

    // Layout code 255: no lines at all.
    LineSpectrumBlock none;
    const std::vector<uint8_t> empty = Written(none);
    CBlockReader emptyIn(empty);
    LineSpectrumBlock noLines;
    ReadLineSpectrumBlock(emptyIn, noLines);
    EXPECT_FALSE(noLines.m_pFloatFloat || noLines.m_pDoubleDouble || noLines.m_pDoubleFloat);
}

// Blocks whose lengths, counts or offsets claim more than the block holds are
// refused with "reading incomplete" before anything is allocated from them.
TEST(BlockReadingTest, HostileLengthsCountsAndOffsetsAreRefused)
{
    struct Case
    {
        const char* what;
        std::function<void()> read;
    };
    // Every case below starts from a validly written block and falsifies as little as possible, so
    // the refusal can be traced to the field named in the case. This count claims 4294967295
    // values where a single double is stored.
    ScanSpectrumBlock scanRecord;
    scanRecord.m_DataType = ScanDataReal64;
    scanRecord.m_Real64.m_Own = {1.0};
    std::vector<uint8_t> scan = Written(scanRecord);
    SetU32(scan, 24, 0xFFFFFFFFu);

    LineSpectrumBlock lineRecord;
    lineRecord.m_pFloatFloat = std::make_shared<LineBlockFF>();
    lineRecord.m_pFloatFloat->m_Positions.assign(2, 1.0f);
    std::vector<uint8_t> lines = Written(lineRecord);
    // 0x40000000 floats of 4 bytes are 2^32 bytes, which becomes 0 in 32-bit arithmetic, so the
    // size has to be computed in a wider type or by division.
    SetU32(lines, 52, 0x40000000u);

    TypedIntBlock typed;
    typed.m_Entries.push_back({0, 1, 0, 1, 0, {1, 2}});
    std::vector<uint8_t> typedBytes = Written(typed);
    SetU16(typedBytes, 16 + 4, 3); // three values in an entry of two

    VarTabStringBlock strings;
    strings.m_Entries.push_back({0, 1, 0, 0, "abc"});
    std::vector<uint8_t> zeroEntry = Written(strings);
    SetU16(zeroEntry, 12, 65535); // count
    SetU16(zeroEntry, 16, 0);     // entry size 0 would never advance

    SpectrumConditionBlock condition;
    condition.m_IntTable.emplace();
    std::vector<uint8_t> zeroSubBlock = Written(condition);
    // The first sub-block starts at 40, right after the condition head, and its first field is its
    // size. With 0 the reader would find the same sub-block again and again.
    SetU32(zeroSubBlock, 40, 0);

    std::vector<uint8_t> beyond = Written(condition);
    // The size claimed is one byte more than the vector holds, the smallest possible excess.
    SetU32(beyond, 0, static_cast<uint32_t>(beyond.size() + 1));

    FileIndexBlock index;
    index.m_Lists[0] = {{1, 2}};
    std::vector<uint8_t> indexBytes = Written(index);
    // Claims 268435456 entries for a list that holds one.
    SetU32(indexBytes, 8, 0x10000000u);

    QuickInfoTableBlock table;
    table.m_Records.resize(1);
    table.m_Records[0].PrecursorMasses = {1.0f};
    std::vector<uint8_t> shortRecord = Written(table);
    SetU16(shortRecord, 20, 10); // record size below its fixed part
    std::vector<uint8_t> massesBeyond = Written(table);
    // The record starts at byte 20 of the block and keeps its mass count at byte 50. 200 masses
    // need 800 bytes, while the record has 60 fixed bytes and room for one mass.
    massesBeyond[20 + 50] = 200; // 200 masses in a record of 64 bytes

    CompressionDescriptionBlock compression;
    compression.m_Entries.push_back({0, 0, 0x1001, CGuid(), "name"});
    std::vector<uint8_t> compressionBytes = Written(compression);
    SetU16(compressionBytes, 14, 500); // name longer than its entry

    // The lambdas capture the byte vectors by reference and run in the loop below, while those
    // vectors are still alive.
    const Case cases[] = {
        {"scan count",
         [&]
         {
             CBlockReader in(scan);
             ScanSpectrumBlock r;
             ReadScanSpectrumBlock(in, r);
         }},
        {"line count",
         [&]
         {
             CBlockReader in(lines);
             LineSpectrumBlock r;
             ReadLineSpectrumBlock(in, r);
         }},
        {"typed value count", [&] { ReadBack<TypedIntBlock>(typedBytes); }},
        {"text entry size 0", [&] { ReadBack<VarTabStringBlock>(zeroEntry); }},
        {"sub-block size 0", [&] { ReadBack<SpectrumConditionBlock>(zeroSubBlock); }},
        {"block beyond its bytes", [&] { ReadBack<SpectrumConditionBlock>(beyond); }},
        {"index list count", [&] { ReadBack<FileIndexBlock>(indexBytes); }},
        {"record below 60 bytes", [&] { ReadBack<QuickInfoTableBlock>(shortRecord); }},
        {"masses beyond the record", [&] { ReadBack<QuickInfoTableBlock>(massesBeyond); }},
        {"compressor name beyond its entry",
         [&] { ReadBack<CompressionDescriptionBlock>(compressionBytes); }},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ContentCode(c.read), 100u) << c.what;
    }
}

TEST(BlockReadingTest, WrongBlockTypeNamesTheAbsoluteOffset)
{
    AnalysisConditionBlock condition;
    const std::vector<uint8_t> bytes = Written(condition);
    std::vector<uint8_t> padded(100, 0);
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    // The reader covers the padded bytes but is told that they begin at 4000. Seek counts from the
    // start of those bytes, while the exception text adds the base: 4000 + 100 = 4100. The types
    // in the text are 0x2001 (8193) and 0x2003 (8195).
    CBlockReader file(padded.data(), padded.size(), 4000);
    file.Seek(100);
    SegmentConditionBlock segment;
    std::string text;
    EXPECT_EQ(ContentCode([&] { segment.Read(file); }, &text), 8u);
    EXPECT_NE(text.find("expected resource type: 8193, got: 8195 current offset: 4100;"), std::string::npos)
        << text;
}

} // namespace
