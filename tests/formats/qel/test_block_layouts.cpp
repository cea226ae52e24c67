/*
 * Builds each block in memory, writes it and compares the resulting bytes with offsets, sizes and
 * type codes worked out by hand, so the tests pin down the binary format itself and not just a
 * write-and-read round trip. Most tests fill a block, turn it into a byte vector and read single
 * fields back at fixed positions. Refusal tests write to a collecting device instead, so they can
 * check both the error code and that no byte got out. The expected numbers are spelled as sums of
 * head, entry and text sizes, which shows where each part starts. A change to any of these numbers
 * means a change to what is stored in files.
 */
#include "LayoutTestSupport.h"

#include "formats/qel/ConditionBlocks.h"
#include "formats/qel/FileBlocks.h"
#include "formats/qel/FixedBlocks.h"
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

// Builds a data item with a fixed GUID, so that only the payload length varies. Tests count 24
// bytes of item head plus the payload: "xy" gives 26 and an empty payload gives 24.
ExtensionRecord Item(const std::string& payload)
{
    ExtensionRecord item;
    item.m_Guid = CGuid("01020304-0506-0708-090a-0b0c0d0e0f10");
    item.m_Payload.Write(payload.data(), payload.size());
    return item;
}

TEST(BlockLayoutTest, InstrumentInfoWithOnlyTheSecondText)
{
    struct Case
    {
        bool withItem;
        // Where the items must start, or 0 when there are none. With the one text "TOF-5" they
        // follow the 40-byte head and 6 text bytes, so at 46.
        uint32_t itemsOffset;
    };
    for (const Case c : {Case{false, 0}, Case{true, 40 + 6}})
    {
        InstrumentInfoBlock block;
        block.m_FirstNumber = 7;
        // Only the middle of the three texts is set, which shows that an empty text takes no space
        // and has offset 0 and length 0, while its neighbour still lands directly after the head.
        block.m_Texts[1] = "TOF-5";
        if (c.withItem)
        {
            block.m_Items.push_back(Item("xy"));
        }
        const std::vector<uint8_t> bytes = Written(block);
        const uint32_t total = 40 + 6 + (c.withItem ? 26 : 0);
        // The size is asserted and not merely expected, because a failed ASSERT_EQ leaves the test
        // at once and the reads at fixed offsets below never run on a vector that is too short.
        ASSERT_EQ(bytes.size(), total);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), total);
        EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 0x24);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 7u);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 0u);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 40u);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 24), 0u);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 28), c.itemsOffset);
        EXPECT_EQ(ValueAt<uint16_t>(bytes, 32), 0u);
        // The stored length counts the closing zero byte: 5 characters give 6. The three text
        // offsets sit at 16, 20 and 24, their lengths at 32, 34 and 36, so the same slot is used
        // in both rows.
        EXPECT_EQ(ValueAt<uint16_t>(bytes, 34), 6u);
        EXPECT_EQ(ValueAt<uint16_t>(bytes, 36), 0u);
        EXPECT_EQ(ValueAt<uint16_t>(bytes, 38), c.withItem ? 1u : 0u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 40), "TOF-5");
        if (c.withItem)
        {
            EXPECT_EQ(ValueAt<uint16_t>(bytes, 46), 26u); // item size
            EXPECT_EQ(ValueAt<uint16_t>(bytes, 48), 24u); // head size
            // The item starts at 46 and its head takes 24 bytes, so the first payload byte is at
            // 70.
            EXPECT_EQ(bytes[46 + 24], 'x');
        }
    }
}

TEST(BlockLayoutTest, SpectrumConditionHeadAndSubBlockOrder)
{
    // With no sub-blocks the block is its 40-byte head, and the sub-block offset at 8 is 0. Fields
    // left unset are stored as markers, 255 in bytes and -1.0 in floats, and not as zero.
    SpectrumConditionBlock empty;
    empty.m_SegmentNumber = 1;
    empty.m_SpectrumNumber = 3;
    empty.m_TimeStamp = 0x1122334455667788ull;
    std::vector<uint8_t> bytes = Written(empty);
    ASSERT_EQ(bytes.size(), 40u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 40u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 0x2002);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 0u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 1u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 3u);
    EXPECT_EQ(ValueAt<uint64_t>(bytes, 24), 0x1122334455667788ull);
    EXPECT_EQ(bytes[32], 255);
    EXPECT_EQ(bytes[33], 255);
    EXPECT_EQ(bytes[34], 255);
    EXPECT_EQ(ValueAt<float>(bytes, 36), -1.0f);

    SpectrumConditionBlock full;
    // The sub-blocks are filled in a different order from the one in which they are written. The
    // order in the file is fixed by the writer: value table, calibration, MS/MS, text table.
    full.m_TextTable.emplace().m_Entries.push_back({0, 4, 0, 0, 0, {"a"}});
    full.m_MSMS.emplace().m_Masses = {500.25f, 250.5f};
    full.m_ValueTable.emplace().m_Entries.push_back({9, {}});
    full.m_Calibration.emplace().m_Payload.Write("cal", 3);
    bytes = Written(full);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 40u);
    // Sizes: value table 16 + 10, calibration 12 + 3, MS/MS 16 + 8, text
    // table 16 + (8 + 2).
    ASSERT_EQ(bytes.size(), 40u + 26 + 15 + 24 + 26);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), bytes.size());
    // Each sub-block starts where the one before ends: 40, then 40 + 26 = 66, 66 + 15 = 81 and 81
    // + 24 = 105. The type code sits 4 bytes into each, so these four reads prove the order.
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 40 + 4), 1u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 66 + 4), 6u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 81 + 4), 5u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 105 + 4), 0x13u);
    // ComputeSize must agree with the bytes really written, since the size field at the start of
    // the block comes before the sub-blocks it has to include.
    EXPECT_EQ(full.ComputeSize(), bytes.size());
}

TEST(BlockLayoutTest, MSMSParameterBlockLayoutAndLimit)
{
    MSMSParameterBlock block;
    block.m_Masses = {100.5f, 200.25f, 300.0f};
    const std::vector<uint8_t> bytes = Written(block);
    // A 16-byte head and three 4-byte masses make 28. The mass count at 12 is a single byte, which
    // limits a block to 255 masses, and the second mass lies at 16 + 4 = 20.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 16u);
    EXPECT_EQ(bytes[12], 3);
    EXPECT_EQ(ValueAt<float>(bytes, 20), 200.25f);
}

TEST(BlockLayoutTest, LineSpectrumSizesFollowTheLineCount)
{
    LineSpectrumBlock masses;
    // Ten float positions give 52 bytes of record head, 40 of list head and 40 of data, 132 in
    // all. The code at 20 tells which list type follows: 1 for float/float, 2 for double/double, 3
    // for double/float, and 255 when there is none.
    masses.m_pFloatFloat = std::make_shared<LineBlockFF>();
    masses.m_pFloatFloat->m_Positions.assign(10, 1.5f);
    std::vector<uint8_t> bytes = Written(masses);
    ASSERT_EQ(bytes.size(), 132u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 132u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 52u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 1u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 24), 10u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 28), 255u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 52), 10u);
    // List offsets count from the start of the list block at 52, not from the start of the record.
    // Offset 40 therefore means byte 92 of the record, where the first position is read below.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 56), 40u);
    // Slot 0 holds the positions, so the loop starts at 1. The five lists that were left empty
    // must have offset 0.
    for (size_t k = 1; k < 6; ++k)
    {
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 56 + 4 * k), 0u) << k;
    }
    EXPECT_EQ(ValueAt<float>(bytes, 52 + 36), -1.0f);
    EXPECT_EQ(ValueAt<float>(bytes, 92), 1.5f);
    EXPECT_EQ(masses.m_pFloatFloat->m_CountValid, 1);

    // Without a list block the record is only its 52-byte head: the offset at 8 is 0 and the line
    // count is 0.
    LineSpectrumBlock none;
    bytes = Written(none);
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 0u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 255u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 24), 0u);

    // An empty list block is written as its head alone.
    LineSpectrumBlock empty;
    empty.m_pDoubleDouble = std::make_shared<LineBlockDD>();
    bytes = Written(empty);
    // The double/double list head is 44 bytes and not 40, because the value at its offset 36 is a
    // double there and a float in the float/float layout.
    ASSERT_EQ(bytes.size(), 52u + 44);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 2u);
    EXPECT_EQ(ValueAt<double>(bytes, 52 + 36), -1.0);
}

TEST(BlockLayoutTest, LineLayoutsPlaceTheirListsByElementType)
{
    struct Case
    {
        std::function<void(LineSpectrumBlock&)> fill;
        uint32_t code;
        uint64_t size;
        // Expected offsets of the six lists, relative to the list block. The slot is fixed by the
        // kind of list and not by how many are present, and 0 marks a missing one.
        std::array<uint32_t, 6> offsets;
    };
    const Case cases[] = {
        {[](LineSpectrumBlock& r)
         {
             r.m_pFloatFloat = std::make_shared<LineBlockFF>();
             r.m_pFloatFloat->m_Positions.assign(3, 1.0f);
             // Values B belong to slot 3. The three float positions fill 40 to 52, so this list
             // starts at 52 while the slots between stay 0.
             r.m_pFloatFloat->m_ValuesB.assign(3, 2.0f);
         },
         1,
         52 + 40 + 12 + 12,
         {40, 0, 0, 52, 0, 0}},
        {[](LineSpectrumBlock& r)
         {
             r.m_pDoubleDouble = std::make_shared<LineBlockDD>();
             r.m_pDoubleDouble->m_Positions.assign(3, 1.0);
             // Three doubles take 24 bytes, so the intensities start at 44 + 24 = 68.
             r.m_pDoubleDouble->m_Intensities.assign(3, 2.0);
         },
         2,
         52 + 44 + 24 + 24,
         {44, 68, 0, 0, 0, 0}},
        {[](LineSpectrumBlock& r)
         {
             r.m_pDoubleFloat = std::make_shared<LineBlockDF>();
             r.m_pDoubleFloat->m_Positions.assign(10, 1.0);
             r.m_pDoubleFloat->m_Intensities.assign(10, 2.0f);
             // The element size differs by list here: ten double positions take 80 bytes and ten
             // float intensities 40. The offsets run 40, 40 + 80 = 120 and 120 + 40 = 160, the
             // last one in slot 5.
             r.m_pDoubleFloat->m_ValuesD.assign(10, 3.0f);
         },
         3,
         52 + 40 + 80 + 40 + 40,
         {40, 120, 0, 0, 0, 160}},
    };
    for (const Case& c : cases)
    {
        LineSpectrumBlock record;
        c.fill(record);
        // The size function is checked next to the written length because it has to give the same
        // number without writing anything.
        EXPECT_EQ(LineSpectrumBlockSize(record), c.size);
        const std::vector<uint8_t> bytes = Written(record);
        ASSERT_EQ(bytes.size(), c.size) << c.code;
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), c.code);
        for (size_t k = 0; k < 6; ++k)
        {
            EXPECT_EQ(ValueAt<uint32_t>(bytes, 56 + 4 * k), c.offsets[k]) << c.code << " list " << k;
        }
    }
}

TEST(BlockLayoutTest, LineListsOfDifferentLengthsAreRefusedBeforeWriting)
{
    LineSpectrumBlock record;
    record.m_pFloatFloat = std::make_shared<LineBlockFF>();
    record.m_pFloatFloat->m_Positions.assign(10, 1.0f);
    // Nine intensities against ten positions. The head has one line count for all lists, so lists
    // of unequal length could not be described by it.
    record.m_pFloatFloat->m_Intensities.assign(9, 1.0f);
    CCollectingDevice device;
    std::string text;
    EXPECT_EQ(ContentCode([&] { WriteLineSpectrumBlock(CBlockSink(device), record); }, &text), 5u);
    EXPECT_NE(text.find("different lengths"), std::string::npos);
    // The check has to come before the head goes out, otherwise the device would be left with part
    // of a record. Asking only for the size gives the same code, so a caller learns of the
    // mismatch at either step.
    EXPECT_TRUE(device.m_Bytes.empty());
    EXPECT_EQ(ContentCode([&] { (void)LineSpectrumBlockSize(record); }), 5u);
}

TEST(BlockLayoutTest, ScanSpectrumHeadAndData)
{
    ScanSpectrumBlock record;
    record.m_ParentNumber = 3;
    record.m_OwnNumber = 1;
    record.m_DataType = ScanDataReal32;
    // Four floats after a 44-byte head make 60 bytes. The count at 24 is in elements for this data
    // type, so it is 4 and not 16.
    record.m_Real32.m_Own = {1.0f, 2.0f, 3.0f, 4.0f};
    EXPECT_EQ(ScanSpectrumBlockSize(record), 60u);
    CCollectingDevice device;
    WriteScanSpectrumBlock(CBlockSink(device), record);
    const std::vector<uint8_t>& bytes = device.m_Bytes;
    ASSERT_EQ(bytes.size(), 60u);
    // The write count matters as well as the bytes: the samples must go to the device as one piece
    // and not value by value.
    EXPECT_EQ(device.m_Writes, 2); // the head, then the data in one write
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 60u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 0x1001);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 44u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 3u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 1u);
    EXPECT_EQ(bytes[20], 9);
    EXPECT_EQ(bytes[21], 4);
    EXPECT_EQ(bytes[22], 255);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 24), 4u);
    EXPECT_EQ(ValueAt<float>(bytes, 32), -1.0f);
    EXPECT_EQ(ValueAt<float>(bytes, 40), -1.0f);
    EXPECT_EQ(ValueAt<float>(bytes, 56), 4.0f);

    ScanSpectrumBlock packed;
    // Compressed data is counted in bytes, so five bytes give a count of 5 and a size of 44 + 5 =
    // 49. The type before compression is kept at 22, which holds 255 in the uncompressed record
    // above.
    packed.m_DataType = ScanDataCompressed;
    packed.m_UncompressedDataType = ScanDataReal64;
    packed.m_Compressed.m_Own = {1, 2, 3, 4, 5};
    CCollectingDevice second;
    WriteScanSpectrumBlock(CBlockSink(second), packed);
    EXPECT_EQ(second.m_Bytes.size(), 49u);
    EXPECT_EQ(second.m_Bytes[21], 1);
    EXPECT_EQ(second.m_Bytes[22], 10);
    EXPECT_EQ(ValueAt<uint32_t>(second.m_Bytes, 24), 5u);
}

TEST(BlockLayoutTest, ScanOfUnknownDataTypeCannotBeSizedOrWritten)
{
    ScanSpectrumBlock record;
    // A type outside the known ones has no element size, so neither a length nor a head can be
    // produced. Sizing and writing report the same code with different messages, which tells the
    // two paths apart.
    record.m_DataType = 8;
    std::string text;
    EXPECT_EQ(ContentCode([&] { (void)ScanSpectrumBlockSize(record); }, &text), 5u);
    EXPECT_EQ(text, "ScanSpectrumBlock::size");
    CCollectingDevice device;
    EXPECT_EQ(ContentCode([&] { WriteScanSpectrumBlock(CBlockSink(device), record); }, &text), 5u);
    EXPECT_EQ(text, "writing scan: unknown data type for intensities");
    EXPECT_TRUE(device.m_Bytes.empty());
}

TEST(BlockLayoutTest, TypedTextEntryWritesEveryTextWithItsZeroByte)
{
    TypedStringBlock block;
    // The first and third numbers are given as 0, yet the entry is stored with size 14 and count
    // 3, so both are derived from the texts. The size is 8 for the entry head plus 3 + 1 + 2 for
    // the texts.
    block.m_Entries.push_back({0, 12, 0, 1, 0, {"ab", "", "c"}});
    const std::vector<uint8_t> bytes = Written(block);
    ASSERT_EQ(bytes.size(), 16u + 14);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 16u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12), 1u);
    EXPECT_EQ(bytes[14], 11);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 16), 14u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 18), 12u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 20), 3u);
    EXPECT_EQ(bytes[22], 1);
    // The empty middle text still leaves its own zero byte. Without it a reader that splits at
    // zeros would find two texts where the count says three.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()),
              (std::vector<uint8_t>{'a', 'b', 0, 0, 'c', 0}));
}

TEST(BlockLayoutTest, VariableTableSizesAndHeads)
{
    struct Case
    {
        // Each row builds and writes its own block type and returns only bytes, so four unrelated
        // types can share one loop of checks.
        std::function<std::vector<uint8_t>()> write;
        uint16_t type;
        uint32_t headSize;
        uint32_t size;
        uint8_t valueType;
    };
    const Case cases[] = {
        {[]
         {
             VarTabValueBlock b;
             // Value entries have a fixed size of 10 bytes, so three of them add 30 to the 16-byte
             // head.
             b.m_Entries.resize(3);
             return Written(b);
         },
         1, 16, 16 + 30, 0},
        {[]
         {
             VarTabStringBlockExtended b;
             b.m_Header.m_Key = {1, 2, 3, 4};
             b.m_Entries.push_back({0, 5, 0, 0, "abc"});
             // An empty text in this table adds no zero byte: the entry is its 8-byte head alone,
             // whereas "abc" takes 8 + 4 = 12. This differs from the typed text entries, where an
             // empty text still takes one byte.
             b.m_Entries.push_back({0, 6, 0, 0, ""});
             return Written(b);
         },
         14, 20, 20 + 12 + 8, 0},
        {[]
         {
             TypedIntBlockExtended b;
             // The extended tables have a 20-byte head, four bytes more than the plain ones. Three
             // 4-byte integers after the 8-byte entry head give 20 + 8 + 12 = 40.
             b.m_Entries.push_back({0, 1, 0, 1, 0, {1, 2, 3}});
             return Written(b);
         },
         0x21, 20, 20 + 8 + 12, 5},
        {[]
         {
             TypedDoubleBlock b;
             b.m_Entries.push_back({0, 1, 0, 0, 0, {2.5}});
             // An entry without values is still written as its 8-byte head, so it keeps its place
             // in the table.
             b.m_Entries.push_back({0, 2, 0, 1, 0, {}});
             return Written(b);
         },
         0x12, 16, 16 + 16 + 8, 10},
    };
    for (const Case& c : cases)
    {
        const std::vector<uint8_t> bytes = c.write();
        ASSERT_EQ(bytes.size(), c.size) << c.type;
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), c.size);
        EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), c.type);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), c.headSize);
        EXPECT_EQ(bytes[14], c.valueType);
    }
    // The four extra head bytes of an extended table hold the key, at 16 to 19. Entries therefore
    // start at 20 and not at 16.
    VarTabStringBlockExtended keyed;
    keyed.m_Header.m_Key = {1, 2, 3, 4};
    keyed.m_Entries.push_back({0, 5, 0, 7, "abc"});
    const std::vector<uint8_t> bytes = Written(keyed);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.begin() + 20),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 20), 12u); // entry size
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 22), 5u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 24), 4u); // text length with zero
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 26), 7u);
}

TEST(BlockLayoutTest, SegmentConditionWritesPlainThenExtendedTables)
{
    SegmentConditionBlock block;
    block.m_StartNumber = 9;
    block.m_SegmentNumber = 2;
    // The tables are set in the reverse of their order in the file. The writer puts the plain text
    // table (2) first, then the extended value table (13), then the two extended double tables
    // (34), starting at 20, 36, 56 and 76. Tables without entries are written as bare heads.
    block.m_DoubleTables.resize(2);
    block.m_ValueTables.resize(1);
    block.m_StringTable.emplace();
    const std::vector<uint8_t> bytes = Written(block);
    ASSERT_EQ(bytes.size(), 20u + 16 + 20 + 20 + 20);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 20u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 9u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 2u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 20 + 4), 2u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 36 + 4), 13u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 56 + 4), 34u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 76 + 4), 34u);

    AnalysisConditionBlock condition;
    EXPECT_EQ(Written(condition).size(), 20u);
    // The text table is set before the integer table but comes second in the file: type 0x11 at
    // 20, type 0x13 at 36. Each is a 16-byte head, so the total is 20 + 16 + 16 = 52.
    condition.m_StringTable.emplace();
    condition.m_IntTable.emplace();
    const std::vector<uint8_t> withTables = Written(condition);
    ASSERT_EQ(withTables.size(), 52u);
    EXPECT_EQ(ValueAt<uint32_t>(withTables, 8), 20u);
    EXPECT_EQ(ValueAt<uint16_t>(withTables, 20 + 4), 0x11u);
    EXPECT_EQ(ValueAt<uint16_t>(withTables, 36 + 4), 0x13u);
}

TEST(BlockLayoutTest, MetaInformationHeadTextAndSubBlocks)
{
    AnalysisMetaInfoBlock block;
    block.m_Name = "run7";
    block.m_StartNumber = 4;
    block.m_TimeStampBase = 1000;
    block.m_Day = 24;
    block.m_Month = 12;
    block.m_Year = 2023;
    block.m_Hour = 18;
    auto& description = block.m_Description.emplace();
    description.m_Texts[AnalysisDescriptionBlock::FileText] = "/data/analysis.qel";
    description.m_Texts[AnalysisDescriptionBlock::Operator] = "ann";
    description.m_InstrumentType = 3;
    auto& definitions = block.m_Definitions.emplace();
    VarTabDescEntryBlock entry;
    entry.m_Id = 17;
    entry.m_Texts[VarTabDescEntryBlock::Name] = "Voltage";
    entry.m_Texts[VarTabDescEntryBlock::Unit] = "V";
    definitions.m_Entries.push_back(entry);
    block.m_Calibrations.resize(2);
    // Only the second calibration gets a payload. The first is still written, as a 12-byte head,
    // so the position in the list is kept.
    block.m_Calibrations[1].m_Payload.Write("xyz", 3);

    const std::vector<uint8_t> bytes = Written(block);
    // Fixed part first, then each text with its zero byte: the path has 18 characters and "ann"
    // has 3, giving 64 + 19 + 4 = 87.
    const uint32_t descriptionSize = 64 + 19 + 4;
    // Table head 12, entry head 20, "Voltage" 8 and "V" 2 make 42. Only the last 30 belong to the
    // entry itself, which is the entry size checked below.
    const uint32_t definitionsSize = 12 + 20 + 8 + 2;
    const uint32_t total = 60 + 5 + descriptionSize + definitionsSize + 12 + 15;
    ASSERT_EQ(bytes.size(), total);
    EXPECT_EQ(block.ComputeSize(), total);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), total);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 0xBFA00005u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 60u);
    // The name occupies 60 to 64 with its zero byte, so the sub-blocks start at 65. Nothing is
    // padded to an even or aligned address.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 65u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 4u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 24), 5u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 32), 1000u);
    EXPECT_EQ(bytes[48], 24);
    EXPECT_EQ(bytes[49], 12);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 50), 2023u);
    EXPECT_EQ(bytes[58], 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 60), "run7");

    // The description: texts 1 and 3 from 64, the others 0.
    const size_t d = 65;
    EXPECT_EQ(ValueAt<uint16_t>(bytes, d + 4), 0x3003);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, d + 8), 64u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, d + 12), 0u);
    // Text offsets count from the start of the description, so the second stored text begins at 64
    // + 19 = 83. The unset slot before it stays 0.
    EXPECT_EQ(ValueAt<uint32_t>(bytes, d + 16), 64u + 19);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, d + 52), 3u);
    // The definition table and its entry.
    const size_t t = d + descriptionSize;
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 4), 0x3002);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 8), 12u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 10), 1u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 12), 30u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 14), 17u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 12 + 8), 20u);
    // Offsets inside an entry count from the entry: the name starts after its 20-byte head and the
    // unit after the 8 name bytes, at 28.
    EXPECT_EQ(ValueAt<uint16_t>(bytes, t + 12 + 18), 28u);
    // The calibrations follow.
    const size_t c = t + definitionsSize;
    EXPECT_EQ(ValueAt<uint32_t>(bytes, c), 12u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, c + 4), 6u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, c + 8), 16u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, c + 12), 15u);

    AnalysisMetaInfoBlock bare;
    const std::vector<uint8_t> head = Written(bare);
    ASSERT_EQ(head.size(), 60u);
    // With no name and no sub-blocks both offsets are 0, so a reader must test for 0 before
    // following them.
    EXPECT_EQ(ValueAt<uint32_t>(head, 12), 0u);
    EXPECT_EQ(ValueAt<uint32_t>(head, 16), 0u);
}

TEST(BlockLayoutTest, ExtensionBlockLayout)
{
    ExtensionBlock block;
    block.m_ParentType = 0x2002;
    block.m_OwnerNumber = 5;
    block.m_OwnNumber = 2;
    // The 28-byte head is followed by items of 28 and 24 bytes. The second starts at 28 + 28 = 56,
    // found by adding the size stored at the front of the first.
    block.m_Items = {Item("abcd"), Item("")};
    const std::vector<uint8_t> bytes = Written(block);
    ASSERT_EQ(bytes.size(), 28u + 28 + 24);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 0x4004);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 8), 28u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 12), 0x2002u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 16), 5u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 2u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 24), 2u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 28), 28u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 56), 24u);
}

TEST(BlockLayoutTest, FileIndexWithTwoSegmentsAndNoSpectra)
{
    FileIndexBlock index;
    // A list entry takes 12 bytes, a 4-byte number and an 8-byte value. Two entries after the
    // 64-byte head give 88, and the second one has its number at 76 and its value at 80.
    index.m_Lists[FileIndexBlock::Segments] = {{1, 1000}, {2, 2000}};
    const std::vector<uint8_t> bytes = Written(index);
    ASSERT_EQ(bytes.size(), 88u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 0), 88u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 10u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 8), 2u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 12), 64u);
    for (size_t k = 1; k < 6; ++k)
    {
        // The head keeps a count and an offset for each of six lists, 8 bytes per pair from offset
        // 8. An empty list has 0 in both, so its offset does not point at the data area.
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 8 + 8 * k), 0u);
        EXPECT_EQ(ValueAt<uint32_t>(bytes, 12 + 8 * k), 0u);
    }
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 76), 2u);
    EXPECT_EQ(ValueAt<uint64_t>(bytes, 80), 2000u);

    index.m_Lists[FileIndexBlock::Extensions] = {{3, 77}};
    const std::vector<uint8_t> more = Written(index);
    EXPECT_EQ(ValueAt<uint32_t>(more, 8 + 8 * 5), 1u);
    // The new list uses the last pair, slot 5. Its data starts at 88, directly behind the
    // segments, because the four empty lists between them take no space.
    EXPECT_EQ(ValueAt<uint32_t>(more, 12 + 8 * 5), 88u);
}

TEST(BlockLayoutTest, IndexEntriesCarryNumberSequenceAndOffset)
{
    struct Case
    {
        IndexEntry entry;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {{0x2002, 1, 0, 4096}, CBytes().U16(0x2002).Zeros(6).U32(1).U32(0).U64(4096).Bytes()},
        {{0x3001, 0, 0, 188}, CBytes().U16(0x3001).Zeros(6).U32(0).U32(0).U64(188).Bytes()},
    };
    for (const Case& c : cases)
    {
        CBlockWriter out;
        c.entry.Encode(out);
        EXPECT_EQ(out.ToVector(), c.bytes);
    }
    CBlockWriter tableHead;
    IndexTableHead().Encode(tableHead);
    EXPECT_EQ(tableHead.ToVector(), CBytes().Head(18, 0x7002).U16(42).U64(0).Bytes());
    CBlockWriter quickHead;
    QuickInfoTableHead().Encode(quickHead);
    EXPECT_EQ(quickHead.ToVector(), CBytes().Head(20, 0x7004).U16(44).Zeros(10).Bytes());
}

TEST(BlockLayoutTest, FileHeaderQInformationAndCompressionDescription)
{
    FileHeader header;
    // Only the first of the three 64-bit offsets is set. The two others must be written as 0, and
    // the total is 8 + 4 + 3 * 8 = 36.
    header.m_MetaInfoOffset = 136;
    CBlockWriter out;
    header.Encode(out);
    EXPECT_EQ(out.ToVector(), CBytes().Head(36, 9).U32(0xBFA00005u).U64(136).U64(0).U64(0).Bytes());

    QInformation q = QInformation::WriterPreset();
    q.m_Head.m_Size = 76;
    q.m_Flags[QInformation::kCompressionFlag] = QInformation::kCompressed;
    CBlockWriter qBytes;
    q.Encode(qBytes);
    const std::vector<uint8_t> bytes = qBytes.ToVector();
    ASSERT_EQ(bytes.size(), 76u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 72, bytes.end()), (std::vector<uint8_t>{1, 1, 2, 1}));

    CompressionDescriptionBlock none;
    // An empty description still writes its 12-byte head, with the head size as a 16-bit number
    // and the compressor count as one byte.
    EXPECT_EQ(Written(none), CBytes().Head(12, 0x4003).U16(12).U8(0).U8(0).Bytes());
    CompressionDescriptionBlock one;
    one.m_Entries.push_back({0, 0, 0x1001, CGuid("01020304-0506-0708-090a-0b0c0d0e0f10"), "zlib"});
    const std::vector<uint8_t> entry = Written(one);
    ASSERT_EQ(entry.size(), 12u + 24 + 5);
    EXPECT_EQ(entry[10], 1);
    // The entry size covers its 24-byte fixed part and the name with its zero byte, 24 + 5 = 29.
    // The name thus starts at 12 + 24 = 36 in the block.
    EXPECT_EQ(ValueAt<uint16_t>(entry, 12), 29u);
    EXPECT_EQ(ValueAt<uint16_t>(entry, 14), 5u);
    EXPECT_EQ(ValueAt<uint32_t>(entry, 16), 0x1001u);
    EXPECT_EQ(ValueAt<uint32_t>(entry, 20), 0x01020304u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.data()) + 36), "zlib");
}

TEST(BlockLayoutTest, QuickInformationRecordTableAndCompanionEntry)
{
    QuickInfoRecord record;
    record.TimeStamp = 1500;
    record.SegmentNumber = 1;
    record.SpectrumNumber = 2;
    record.SpectrumKinds = 3;
    record.PrecursorMasses = {400.0f, 200.0f};
    record.CalibrationData = {9, 8, 7};
    CBlockWriter out;
    record.Encode(out);
    const std::vector<uint8_t> bytes = out.ToVector();
    // The record has 60 fixed bytes, then two masses of 4 bytes, then three calibration bytes. The
    // masses start at 60 and the calibration data at 68, both counted from the record, and the
    // size at 0 is 71.
    ASSERT_EQ(bytes.size(), 60u + 8 + 3);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 0), 71u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 2), 60u);
    EXPECT_EQ(ValueAt<uint16_t>(bytes, 4), 68u);
    EXPECT_EQ(ValueAt<uint64_t>(bytes, 8), 1500u);
    EXPECT_EQ(ValueAt<uint32_t>(bytes, 20), 2u);
    EXPECT_EQ(ValueAt<float>(bytes, 28), -1.0f);
    EXPECT_EQ(bytes[48], 255);
    EXPECT_EQ(bytes[50], 2);
    EXPECT_EQ(bytes[51], 255);
    EXPECT_EQ(ValueAt<float>(bytes, 52), -1.0f);
    EXPECT_EQ(ValueAt<float>(bytes, 64), 200.0f);
    EXPECT_EQ(bytes[70], 7);

    QuickInfoRecord plain;
    CBlockWriter plainBytes;
    plain.Encode(plainBytes);
    // Without masses and calibration data both offsets are 0 rather than 60, so they also tell
    // whether the part is present.
    EXPECT_EQ(ValueAt<uint16_t>(plainBytes.ToVector(), 2), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(plainBytes.ToVector(), 4), 0u);

    QuickInfoTableBlock table;
    table.m_Records = {record, plain};
    table.m_InstrumentFamily = 4;
    const std::vector<uint8_t> tableBytes = Written(table);
    // Records vary in length (71 and 60 here), so a reader steps through the table by the size at
    // the front of each record.
    ASSERT_EQ(tableBytes.size(), 20u + 71 + 60);
    EXPECT_EQ(ValueAt<uint16_t>(tableBytes, 8), 20u);
    EXPECT_EQ(ValueAt<uint16_t>(tableBytes, 10), 4u);
    EXPECT_EQ(ValueAt<uint32_t>(tableBytes, 16), 2u);

    QuickInfoEntry entry;
    entry.Record = record;
    entry.Items = {Item("ab")};
    CBlockWriter entryBytes;
    entry.Encode(entryBytes);
    const std::vector<uint8_t> e = entryBytes.ToVector();
    ASSERT_EQ(e.size(), 12u + 71 + 26);
    EXPECT_EQ(ValueAt<uint32_t>(e, 0), 109u);
    EXPECT_EQ(ValueAt<uint16_t>(e, 4), 12u);
    // The items follow the record, so their offset is 12 + 71 = 83. It depends on the record's
    // variable length and cannot be a constant.
    EXPECT_EQ(ValueAt<uint16_t>(e, 8), 83u);
    EXPECT_EQ(ValueAt<uint16_t>(e, 10), 1u);
    QuickInfoEntry withoutItems;
    CBlockWriter w;
    withoutItems.Encode(w);
    EXPECT_EQ(ValueAt<uint16_t>(w.ToVector(), 8), 0u);
    EXPECT_EQ(ValueAt<uint16_t>(w.ToVector(), 10), 0u);
}

// Values beyond their field's width are refused before any byte of the
// block is written.
TEST(BlockLayoutTest, ValuesBeyondTheirFieldsAreRefusedBeforeWriting)
{
    // With the closing zero byte this needs 65536, one more than a 16-bit length can hold. The
    // other string, one character shorter, needs exactly 65535 and still fits as a text.
    const std::string longText(65535, 'x');
    const std::string longestText(65534, 'x');
    struct Case
    {
        const char* what;
        std::function<void(const CBlockSink&)> write;
    };
    const Case cases[] = {
        {"256 precursor masses",
         [](const CBlockSink& s)
         {
             SpectrumConditionBlock b;
             // The excess lies in a nested block. The outer block must therefore check its
             // sub-blocks before it writes its own head, or 40 bytes would already be out when the
             // error is found.
             b.m_MSMS.emplace().m_Masses.assign(256, 1.0f);
             b.Write(s);
         }},
        {"65535-character instrument text",
         [&](const CBlockSink& s)
         {
             InstrumentInfoBlock b;
             // A valid text comes first on purpose: a writer that checked each text just before
             // writing it would send out this one before reaching the bad one.
             b.m_Texts[0] = "fine";
             b.m_Texts[2] = longText;
             b.Write(s);
         }},
        {"65535-character analysis name",
         [&](const CBlockSink& s)
         {
             AnalysisMetaInfoBlock b;
             b.m_Name = longText;
             b.Write(s);
         }},
        {"text table entry of 65536 bytes",
         [&](const CBlockSink& s)
         {
             SegmentConditionBlock b;
             // The text alone would fit its length field, but the entry head added to it carries
             // the entry size past 65535.
             b.m_StringTable.emplace().m_Entries.push_back({0, 1, 0, 0, longestText});
             b.Write(s);
         }},
        {"typed entry of 65536 bytes",
         [](const CBlockSink& s)
         {
             AnalysisConditionBlock b;
             // 8191 doubles take 65528 bytes, and the 8-byte entry head makes 65536, the smallest
             // size that no longer fits.
             b.m_DoubleTable.emplace().m_Entries.push_back({0, 1, 0, 1, 0, std::vector<double>(8191, 1.0)});
             b.Write(s);
         }},
        {"65536 table entries",
         [](const CBlockSink& s)
         {
             VarTabValueBlock b;
             // Here no single entry is too large. It is the 16-bit entry count that overflows, and
             // cut to its width 65536 would be stored as 0.
             b.m_Entries.resize(65536);
             b.Write(s);
         }},
        {"definition entry of 65536 bytes",
         [&](const CBlockSink& s)
         {
             AnalysisMetaInfoBlock b;
             VarTabDescEntryBlock entry;
             entry.m_Texts[VarTabDescEntryBlock::Name] = longestText;
             b.m_Definitions.emplace().m_Entries.push_back(entry);
             b.Write(s);
         }},
        {"data item of 65536 bytes",
         [](const CBlockSink& s)
         {
             ExtensionBlock b;
             // The 24-byte item head counts towards the item size, so the payload is chosen to
             // bring the sum to exactly 65536.
             b.m_Items.emplace_back().m_Payload.Resize(65536 - 24);
             b.Write(s);
         }},
        {"quick-information record of 65536 bytes",
         [](const CBlockSink& s)
         {
             QuickInfoTableBlock b;
             b.m_Records.emplace_back().CalibrationData.assign(65536 - 60, 1);
             b.Write(s);
         }},
        {"256 precursor masses in a quick-information record",
         [](const CBlockSink& s)
         {
             QuickInfoTableBlock b;
             b.m_Records.emplace_back().PrecursorMasses.assign(256, 1.0f);
             b.Write(s);
         }},
        {"256 compressors",
         [](const CBlockSink& s)
         {
             CompressionDescriptionBlock b;
             // The compressor count is one byte, so 255 is the most a description can hold.
             b.m_Entries.resize(256);
             b.Write(s);
         }},
    };
    for (const Case& c : cases)
    {
        CCollectingDevice device;
        // The name of the case is added to each message, since a failure inside the loop would
        // otherwise not show which row caused it.
        EXPECT_EQ(ContentCode([&] { c.write(CBlockSink(device)); }), 5u) << c.what;
        EXPECT_TRUE(device.m_Bytes.empty()) << c.what;
    }
    // The largest values that fit are written.
    InstrumentInfoBlock fits;
    fits.m_Texts[0] = longestText;
    EXPECT_EQ(Written(fits).size(), 40u + 65535);
    MSMSParameterBlock most;
    most.m_Masses.assign(255, 1.0f);
    EXPECT_EQ(Written(most).size(), 16u + 1020);
}

} // namespace
