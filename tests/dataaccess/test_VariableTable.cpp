/*
 * Feeds hand-made variable tables to CGenericVarTab and single values to CVariableVal, and checks
 * what is loaded, how the text list is merged and how bad input fails. The helpers build a table
 * in wire order: TableHead writes the tag, version, texts and entry count, PutEntry appends one
 * entry, and PutValue writes each of the four values in it. The head's count is independent of the
 * entries appended, so a test can make the two disagree. Entries refer to the text list by
 * position, which ties the loaded entries to the merged list.
 */
#include "dataaccess/VariableTable.h"
#include "foundation/DrlException.h"

#include "RecordBytes.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::DRL::GENERIC;
using KORU::OMRA::TEST::CRecordBytes;
using KORU::OMRA::TEST::SupportCodeOf;

namespace
{

// Type 5 has no payload, so its record ends after the type word with 12 bytes; the other types get
// 4 more. An invalid type such as 4 also gets its payload, so a read of it fails because of the
// type and not for lack of bytes.
CRecordBytes& PutValue(CRecordBytes& b, uint32_t type, uint32_t bits = 0)
{
    b.Tag("CVariableVal").Version(1, 1).U32(type);
    if (type != 5)
    {
        b.U32(bits);
    }
    return b;
}

// The parts of an entry that tests vary; PutEntry fixes the rest. The defaults give a valid entry
// for any table with at least one text.
struct EntryFields
{
    uint32_t first = 11;
    uint32_t second = 2;
    std::string secondName = "Second";
    std::string name = "Name";
    // Position in the text list as written in the record, before equal texts are merged.
    uint16_t listIndex = 0;
    // Type of the fourth and last value. Setting it to an invalid type puts the fault at the very
    // end of the entry.
    uint32_t lastValueType = 5;
};

// One entry in the wire order; the second name only for tables from 1.1.
CRecordBytes& PutEntry(CRecordBytes& b, const EntryFields& e, bool withSecondName)
{
    b.U32(e.first).U32(e.second);
    if (withSecondName)
    {
        b.Text(e.secondName);
    }
    b.Text(e.name).U16(e.listIndex).Text("mV").Text("%.2f").Text("");
    b.TextArrayHead(2).Text("0").Text("1").TextArrayHead(2).Text("Off").Text("On");
    PutValue(b, 1, 0x3FC00000u); // 1.5f
    PutValue(b, 2, 0xFFFFFFFEu);
    PutValue(b, 3, 7);
    PutValue(b, e.lastValueType);
    return b;
}

// The count is written as given and not derived from anything, which lets callers claim more
// entries than they append.
CRecordBytes TableHead(uint16_t minor, std::vector<std::string> texts, uint32_t count)
{
    CRecordBytes b;
    b.Tag("CGenericVarTab").Version(1, minor).TextArrayHead(static_cast<uint32_t>(texts.size()));
    for (const std::string& t : texts)
    {
        b.Text(t);
    }
    b.U32(count);
    return b;
}

} // namespace

TEST(GenericVarTab, SecondNameOnlyFromVersion11)
{
    for (uint16_t minor : {uint16_t(0), uint16_t(1)})
    {
        SCOPED_TRACE(minor);
        CRecordBytes b = TableHead(minor, {"Group A"}, 1);
        // A 1.0 table has no bytes for the second name. Reading one there would take the following
        // name in its place and shift all later fields, which the field checks and AtEnd would
        // reveal.
        PutEntry(b, EntryFields{}, minor >= 1);
        IHeapBinary in(b.Bytes().data(), b.Size());
        CGenericVarTab table;
        table.Read(in);
        EXPECT_TRUE(in.AtEnd());
        ASSERT_EQ(table.GetEntries().size(), 1u);
        const CGenericVarTabEntry& e = table.GetEntries()[0];
        EXPECT_EQ(e.m_FirstInteger, 11u);
        EXPECT_EQ(e.m_SecondInteger, 2u);
        EXPECT_EQ(e.m_Name, "Name");
        EXPECT_EQ(e.m_SecondName, minor >= 1 ? "Second" : "");
        EXPECT_EQ(e.m_ThirdText, "mV");
        EXPECT_EQ(e.m_FourthText, "%.2f");
        EXPECT_EQ(e.m_FirstTextList, (std::vector<std::string>{"0", "1"}));
        EXPECT_EQ(e.m_SecondTextList, (std::vector<std::string>{"Off", "On"}));
        EXPECT_EQ(e.m_Values[0].GetType(), 1u);
        EXPECT_EQ(e.m_Values[0].GetFloat(), 1.5f);
        // The bits 0xFFFFFFFE come back as the signed value -2.
        EXPECT_EQ(e.m_Values[1].GetInt(), -2);
        EXPECT_EQ(e.m_Values[2].GetType(), 3u);
        EXPECT_EQ(e.m_Values[2].GetInt(), 7);
        EXPECT_EQ(e.m_Values[3].GetType(), 5u);
        EXPECT_EQ(table.GetTextList(), std::vector<std::string>{"Group A"});
    }
}

// The stored list A, B, A shrinks to A, B on loading, so stored positions have to be translated: 2
// becomes 0, while 1 and 0 stay. An index kept as stored would point past the end of the merged
// list.
TEST(GenericVarTab, EqualTextsShareOnePosition)
{
    CRecordBytes b = TableHead(1, {"A", "B", "A"}, 3);
    EntryFields e;
    e.listIndex = 2;
    PutEntry(b, e, true);
    e.listIndex = 1;
    PutEntry(b, e, true);
    e.listIndex = 0;
    PutEntry(b, e, true);
    IHeapBinary in(b.Bytes().data(), b.Size());
    CGenericVarTab table;
    table.Read(in);
    EXPECT_EQ(table.GetTextList(), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(table.GetEntries().size(), 3u);
    EXPECT_EQ(table.GetEntries()[0].m_ListIndex, 0u);
    EXPECT_EQ(table.GetEntries()[1].m_ListIndex, 1u);
    EXPECT_EQ(table.GetEntries()[2].m_ListIndex, 0u);
}

TEST(GenericVarTab, ReadingReplacesThePreviousTable)
{
    CGenericVarTab table;
    // Both the entry and its text must disappear, although the table read next is empty and brings
    // nothing to overwrite them with.
    table.AddEntry(CGenericVarTabEntry{}, "Old");
    CRecordBytes b = TableHead(1, {}, 0);
    IHeapBinary in(b.Bytes().data(), b.Size());
    table.Read(in);
    EXPECT_TRUE(table.GetEntries().empty());
    EXPECT_TRUE(table.GetTextList().empty());
}

TEST(GenericVarTab, AddEntryAndFindOrAddText)
{
    CGenericVarTab table;
    EXPECT_EQ(table.FindOrAddText("x"), 0u);
    EXPECT_EQ(table.FindOrAddText("X"), 1u); // case-sensitive
    EXPECT_EQ(table.FindOrAddText("x"), 0u);
    CGenericVarTabEntry entry;
    // AddEntry must ignore this position and set its own from the text: "X" is found at 1, and "y"
    // is new and gets 2. The return value is the position of the entry, not that of the text.
    entry.m_ListIndex = 99;
    EXPECT_EQ(table.AddEntry(entry, "X"), 0u);
    EXPECT_EQ(table.AddEntry(entry, "y"), 1u);
    EXPECT_EQ(table.GetEntries()[0].m_ListIndex, 1u);
    EXPECT_EQ(table.GetEntries()[1].m_ListIndex, 2u);
}

TEST(VariableVal, TypeFiveConsumesTwelveBytes)
{
    CRecordBytes b;
    // The extra word belongs to no value. It must remain unread, or the next record in a table
    // would start 4 bytes late.
    PutValue(b, 5).U32(0xDEADBEEF);
    IHeapBinary in(b.Bytes().data(), b.Size());
    CVariableVal value;
    value.Read(in);
    EXPECT_EQ(value.GetType(), 5u);
    EXPECT_EQ(in.Tell(), 12);
}

TEST(VariableVal, InvalidTypesAndVersions)
{
    // Types 1, 2, 3 and 5 are read elsewhere in these tests; here come the gap at 4, both
    // neighbours of the range and the largest word.
    for (uint32_t type : {0u, 4u, 6u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(type);
        CRecordBytes b;
        b.Tag("CVariableVal").Version(1, 1).U32(type).U32(0);
        IHeapBinary in(b.Bytes().data(), b.Size());
        CVariableVal value;
        try
        {
            value.Read(in);
            ADD_FAILURE() << "type accepted";
        }
        catch (const CDrlSuppException& e)
        {
            EXPECT_EQ(e.GetSuppCode(), 1u);
            EXPECT_STREQ(e.what(), "CDrlSuppException::Trying to read a CVariableVal of type INVALID");
        }
    }
    // Both neighbours of 1.1 are refused, so unlike the table, which reads 1.0 and 1.1, the value
    // does not accept another minor version.
    for (uint16_t minor : {uint16_t(0), uint16_t(2)})
    {
        CRecordBytes b;
        b.Tag("CVariableVal").Version(1, minor).U32(5);
        IHeapBinary in(b.Bytes().data(), b.Size());
        CVariableVal value;
        EXPECT_EQ(SupportCodeOf([&] { value.Read(in); }), 32);
    }
}

// Truncated, inflated and inconsistent tables fail through the foundation's
// support exception. A count that the bytes left cannot hold fails before any
// entry is read; a fault inside the entries keeps those read before it.
TEST(GenericVarTab, BadTablesFailCleanly)
{
    CRecordBytes twoEntries = TableHead(1, {"A"}, 2);
    PutEntry(twoEntries, EntryFields{}, true);
    const std::size_t firstEntryEnd = twoEntries.Size();
    PutEntry(twoEntries, EntryFields{}, true);

    CRecordBytes badIndex = TableHead(1, {"A", "B"}, 2);
    PutEntry(badIndex, EntryFields{}, true);
    EntryFields outside;
    // The list has two texts, so 1 is the last valid position and 2 is the first one outside.
    outside.listIndex = 2;
    PutEntry(badIndex, outside, true);

    CRecordBytes badValue = TableHead(1, {"A"}, 2);
    PutEntry(badValue, EntryFields{}, true);
    EntryFields invalid;
    invalid.lastValueType = 4;
    PutEntry(badValue, invalid, true);

    CRecordBytes inflatedEntries = TableHead(1, {"A"}, 0xFFFFFFFFu);
    PutEntry(inflatedEntries, EntryFields{}, true);
    CRecordBytes inflatedTexts;
    inflatedTexts.Tag("CGenericVarTab").Version(1, 1).TextArrayHead(0x7FFFFFFF).Text("A");
    CRecordBytes inflatedTextLength = TableHead(1, {"A"}, 1);
    inflatedTextLength.U32(1).U32(2).U32(0xBFAB271Du).U32(0xFFFFFFF0u);

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t code;
        std::size_t entriesLeft;
    };
    const Case cases[] = {
        {"cut in the second entry", twoEntries.Prefix(firstEntryEnd + 30), 21, 0},
        {"cut after the first entry", twoEntries.Prefix(firstEntryEnd), 21, 0},
        {"list index equal to the list size", badIndex.Bytes(), 1, 1},
        {"invalid value type in the second entry", badValue.Bytes(), 1, 1},
        {"inflated entry count", inflatedEntries.Bytes(), 21, 0},
        {"inflated text list", inflatedTexts.Bytes(), 21, 0},
        {"inflated text length", inflatedTextLength.Bytes(), 21, 0},
        {"wrong tag", CRecordBytes().Tag("CGenericVarTabX").Version(1, 1).Bytes(), 25, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IHeapBinary in(c.bytes.data(), c.bytes.size());
        CGenericVarTab table;
        EXPECT_EQ(SupportCodeOf([&] { table.Read(in); }), c.code);
        EXPECT_EQ(table.GetEntries().size(), c.entriesLeft);
    }

    // Every shorter prefix of a valid table fails with the out-of-bounds code.
    for (std::size_t n = 0; n < twoEntries.Size(); ++n)
    {
        const std::vector<uint8_t> bytes = twoEntries.Prefix(n);
        IHeapBinary in(bytes.data(), bytes.size());
        CGenericVarTab table;
        EXPECT_EQ(SupportCodeOf([&] { table.Read(in); }), 21) << "cut to " << n;
    }
}
