/*
 * Checks the binary form of the MS/MS precursor records and the conversion between their two
 * in-memory shapes. EnhancedMSMSData keeps one node per precursor, while EnhancedMSMSDataEx keeps
 * parallel lists. Expected or damaged input is put together with CRecordBytes, read through
 * IHeapBinary, and compared with what Serialize writes to OHeapBinary. The tests also fix which
 * versions are read, which error codes failures give, and that the caller's stream flags are
 * restored.
 */
#include "dataaccess/DataAccessException.h"
#include "dataaccess/MsMsPrecursor.h"
#include "foundation/DrlException.h"

#include "RecordBytes.h"

#include <gtest/gtest.h>

using namespace KORU::OMRA;
using namespace KORU::DRL::GENERIC;
using KORU::OMRA::TEST::BytesOf;
using KORU::OMRA::TEST::CRecordBytes;
using KORU::OMRA::TEST::SupportCodeOf;

namespace
{

// Gives each field its own value so that swapped fields show up. Base 10 gives isolation mode 10,
// masses 110.5 and 101.25, fragmentation mode 11 and third code 12. The empty third list also
// covers a list of length zero.
EnhancedMSMSDataNode MakeNode(int32_t base)
{
    EnhancedMSMSDataNode node;
    node.m_IsolationMode = base;
    node.m_IsolationMasses = {100.5f + static_cast<float>(base), 101.25f};
    node.m_FragmentationMode = base + 1;
    node.m_FragmentationMasses = {200.0f};
    node.m_ThirdModeCode = base + 2;
    node.m_ThirdValues = {};
    return node;
}

// A version 1.1 node record built from the layout.
CRecordBytes& PutNode11(CRecordBytes& b, int32_t iso, std::vector<float> isoMasses, int32_t frag,
                        int32_t third)
{
    // Fixes the node layout: tag, version, then three groups of a 32-bit code followed by a float
    // list. Only the isolation list is filled here; the other two are written with count 0.
    b.Tag("EnhancedMSMSDataNode").Version(1, 1).I32(iso).ArrayHead(static_cast<uint32_t>(isoMasses.size()));
    for (float m : isoMasses)
    {
        b.F32(m);
    }
    b.I32(frag).ArrayHead(0).I32(third).ArrayHead(0);
    return b;
}

CRecordBytes DefaultExRecord()
{
    CRecordBytes b;
    // The five codes are the header code and the two code pairs, where -1 means unset.
    b.Tag("EnhancedMSMSDataEx").Version(1, 1).I32(-1).I32(-1).I32(-1).I32(-1).I32(-1);
    // Seven empty arrays, in the order isolation modes and masses, fragmentation modes and masses,
    // third codes and values, float pairs.
    for (int i = 0; i < 7; ++i)
    {
        b.ArrayHead(0);
    }
    return b;
}

void ExpectDefaultHeader(const EnhancedMSMSDataEx& ex)
{
    EXPECT_EQ(ex.GetHeaderCode(), -1);
    EXPECT_EQ(ex.GetFirstPair(), MsMsCodePair(-1, -1));
    EXPECT_EQ(ex.GetSecondPair(), MsMsCodePair(-1, -1));
}

} // namespace

TEST(EnhancedMSMSDataEx, DefaultRecordIs84BytesAndReadsBack)
{
    EnhancedMSMSDataEx ex;
    OHeapBinary out;
    // Serialize may change the stream's flags while it writes, but must put back those of the
    // caller, as checked below.
    out.SetStorageFlags(StorageFlags::Length32 | StorageFlags::TupleTag);
    ex.Serialize(out);
    // The size adds up as 8 bytes for tag and version, 5 * 4 for the codes and 7 * 8 for the array
    // heads: 8 + 20 + 56 = 84.
    EXPECT_EQ(out.GetCount(), 84u);
    EXPECT_EQ(BytesOf(out), DefaultExRecord().Bytes());
    EXPECT_EQ(out.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::TupleTag);

    EnhancedMSMSDataEx back;
    // The target already holds a precursor, so the empty lists below prove that reading replaces
    // the content instead of appending to it.
    back.AddPrecursor(MakeNode(1));
    IHeapBinary in(out);
    back.Deserialize(in);
    ExpectDefaultHeader(back);
    EXPECT_TRUE(back.GetIsolationModes().empty());
    EXPECT_TRUE(back.GetIsolationMasses().empty());
    EXPECT_TRUE(back.GetFragmentationModes().empty());
    EXPECT_TRUE(back.GetFragmentationMasses().empty());
    EXPECT_TRUE(back.GetThirdModeCodes().empty());
    EXPECT_TRUE(back.GetThirdValues().empty());
    EXPECT_TRUE(back.GetFloatPairs().empty());
    // The reader must consume the record exactly, or data stored behind it would be read from the
    // wrong place.
    EXPECT_TRUE(in.AtEnd());
}

TEST(EnhancedMSMSDataEx, ConversionAndRoundTripKeepPrecursorOrder)
{
    EnhancedMSMSData data;
    data.SetHeaderCode(3);
    data.SetFirstPair({4, 5});
    data.SetSecondPair({6, 7});
    data.SetNodes({MakeNode(10), MakeNode(20)});
    data.SetFloatPairs({{1.5f, 2.5f}});

    // The conversion turns the node list into parallel lists: entry i of each per-precursor list
    // belongs to node i. All six must keep the same length and order.
    const EnhancedMSMSDataEx ex(data);
    EXPECT_EQ(ex.GetHeaderCode(), 3);
    EXPECT_EQ(ex.GetFirstPair(), MsMsCodePair(4, 5));
    EXPECT_EQ(ex.GetSecondPair(), MsMsCodePair(6, 7));
    EXPECT_EQ(ex.GetIsolationModes(), (std::vector<int32_t>{10, 20}));
    EXPECT_EQ(ex.GetIsolationMasses(),
              (std::vector<std::vector<float>>{{110.5f, 101.25f}, {120.5f, 101.25f}}));
    EXPECT_EQ(ex.GetFragmentationModes(), (std::vector<int32_t>{11, 21}));
    EXPECT_EQ(ex.GetFragmentationMasses(), (std::vector<std::vector<float>>{{200.0f}, {200.0f}}));
    EXPECT_EQ(ex.GetThirdModeCodes(), (std::vector<int32_t>{12, 22}));
    // A node with an empty list still needs its empty entry, otherwise later precursors would
    // shift to a lower index.
    EXPECT_EQ(ex.GetThirdValues(), (std::vector<std::vector<float>>{{}, {}}));
    EXPECT_EQ(ex.GetFloatPairs(), (std::vector<MsMsFloatPair>{{1.5f, 2.5f}}));

    OHeapBinary out;
    // A different flag from the default-record test, set on both writer and reader, so the round
    // trip is checked under a second setting.
    out.SetStorageFlags(StorageFlags::Length64);
    ex.Serialize(out);
    IHeapBinary in(out);
    in.SetStorageFlags(StorageFlags::Length64);
    EnhancedMSMSDataEx back;
    back.Deserialize(in);
    EXPECT_EQ(back.GetIsolationMasses(), ex.GetIsolationMasses());
    EXPECT_EQ(back.GetFragmentationModes(), ex.GetFragmentationModes());
    EXPECT_EQ(back.GetThirdModeCodes(), ex.GetThirdModeCodes());
    EXPECT_EQ(back.GetFloatPairs(), ex.GetFloatPairs());
    EXPECT_EQ(back.GetSecondPair(), ex.GetSecondPair());
    EXPECT_TRUE(in.AtEnd());
}

TEST(EnhancedMSMSDataEx, OldFragmentationCodesAreTranslatedOnlyAtVersion10)
{
    for (uint16_t minor : {uint16_t(0), uint16_t(1)})
    {
        SCOPED_TRACE(minor);
        CRecordBytes b;
        b.Tag("EnhancedMSMSDataEx").Version(1, minor).I32(-1).I32(-1).I32(-1).I32(-1).I32(-1);
        // Empty isolation modes and masses come first, so the next array is read as the
        // fragmentation modes.
        b.ArrayHead(0).ArrayHead(0);
        b.ArrayHead(3).I32(5).I32(6).I32(1);
        b.ArrayHead(0).ArrayHead(0).ArrayHead(0).ArrayHead(0);
        IHeapBinary in(b.Bytes().data(), b.Size());
        EnhancedMSMSDataEx ex;
        ex.Deserialize(in);
        // At version 1.0 the stored 5 becomes 128 and 6 becomes 256, while 1 stays as it is. At
        // 1.1 the same numbers are already current codes, and translating them would corrupt them.
        EXPECT_EQ(ex.GetFragmentationModes(),
                  minor == 0 ? (std::vector<int32_t>{128, 256, 1}) : (std::vector<int32_t>{5, 6, 1}));
    }
}

TEST(EnhancedMSMSDataEx, VersionBelow10KeepsTheContent)
{
    CRecordBytes b;
    // The 77 stands where the header code would be. Reading must stop before it, without an
    // exception.
    b.Tag("EnhancedMSMSDataEx").Version(0, 9).I32(77);
    IHeapBinary in(b.Bytes().data(), b.Size());
    EnhancedMSMSDataEx ex;
    ex.AddPrecursor(MakeNode(1));
    ex.Deserialize(in);
    EXPECT_EQ(ex.GetIsolationModes(), (std::vector<int32_t>{1}));
    ExpectDefaultHeader(ex);
    // Only tag and version, four bytes each, were consumed.
    EXPECT_EQ(in.Tell(), 8);
}

TEST(EnhancedMSMSData, RecordLayout)
{
    EnhancedMSMSData data;
    data.SetHeaderCode(2);
    data.SetFirstPair({1, -1});
    EnhancedMSMSDataNode node;
    node.m_IsolationMode = 1;
    node.m_IsolationMasses = {500.25f};
    node.m_FragmentationMode = 2;
    node.m_ThirdModeCode = -1;
    data.SetNodes({node});
    data.SetFloatPairs({{1.0f, 2.0f}});

    CRecordBytes expected;
    // The header code, both code pairs and the node count follow the version. Each node is then a
    // complete record with its own tag and version.
    expected.Tag("EnhancedMSMS").Version(1, 1).I32(2).I32(1).I32(-1).I32(-1).I32(-1).ArrayHead(1);
    PutNode11(expected, 1, {500.25f}, 2, -1);
    // The count is in pairs, not floats: one element is followed by two values.
    expected.ArrayHead(1).F32(1.0f).F32(2.0f);

    OHeapBinary out;
    out.SetStorageFlags(StorageFlags::Length32 | StorageFlags::TupleTag);
    data.Serialize(out);
    EXPECT_EQ(BytesOf(out), expected.Bytes());
    EXPECT_EQ(out.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::TupleTag);

    IHeapBinary in(out);
    in.SetStorageFlags(StorageFlags::Length32 | StorageFlags::TupleTag);
    EnhancedMSMSData back;
    back.Deserialize(in);
    EXPECT_EQ(back.GetHeaderCode(), 2);
    EXPECT_EQ(back.GetFirstPair(), MsMsCodePair(1, -1));
    // Compares whole nodes, so the empty lists and the third code that were not checked one by one
    // are covered too.
    EXPECT_EQ(back.GetNodes(), std::vector<EnhancedMSMSDataNode>{node});
    EXPECT_EQ(back.GetFloatPairs(), (std::vector<MsMsFloatPair>{{1.0f, 2.0f}}));
    EXPECT_EQ(in.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::TupleTag);
    EXPECT_TRUE(in.AtEnd());
}

TEST(EnhancedMSMSData, BareNodeArrayReadsWithUnsetHeader)
{
    CRecordBytes b;
    // The stream starts with an array head instead of a record tag. The reader has to tell the two
    // apart, take the nodes and leave header and float pairs unset.
    b.ArrayHead(2);
    PutNode11(b, 1, {10.0f}, 2, 3);
    PutNode11(b, 4, {}, 5, 6);
    IHeapBinary in(b.Bytes().data(), b.Size());
    EnhancedMSMSData data;
    data.Deserialize(in);
    EXPECT_EQ(data.GetHeaderCode(), -1);
    EXPECT_EQ(data.GetFirstPair(), MsMsCodePair(-1, -1));
    ASSERT_EQ(data.GetNodes().size(), 2u);
    EXPECT_EQ(data.GetNodes()[0].m_IsolationMasses, std::vector<float>{10.0f});
    EXPECT_EQ(data.GetNodes()[1].m_FragmentationMode, 5);
    EXPECT_TRUE(data.GetFloatPairs().empty());
    EXPECT_TRUE(in.AtEnd());
}

TEST(EnhancedMSMSData, RecordVersionMustBe11)
{
    CRecordBytes b;
    // The body is complete, so only the version can cause the refusal. Unlike EnhancedMSMSDataEx,
    // this record does not accept 1.0, although its nodes may be of that version.
    b.Tag("EnhancedMSMS").Version(1, 0).I32(2).I32(1).I32(-1).I32(-1).I32(-1).ArrayHead(0).ArrayHead(0);
    IHeapBinary in(b.Bytes().data(), b.Size());
    EnhancedMSMSData data;
    try
    {
        data.Deserialize(in);
        FAIL() << "version 1.0 accepted";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 32u);
        EXPECT_NE(e.GetMessage().find("Found V1.0 but expecting V1.1"), std::string::npos) << e.GetMessage();
    }
}

TEST(EnhancedMSMSData, OtherTagNamesTheExpectedRecord)
{
    CRecordBytes b;
    b.Tag("EnhancedMSMSDataEx").Version(1, 1);
    IHeapBinary in(b.Bytes().data(), b.Size());
    // An unusual flag value, so the last check shows that the flags are restored even when
    // Deserialize leaves by an exception.
    in.SetStorageFlags(0x1F);
    EnhancedMSMSData data;
    try
    {
        data.Deserialize(in);
        FAIL() << "wrong tag accepted";
    }
    catch (const CDrlSuppException& e)
    {
        EXPECT_EQ(e.GetSuppCode(), 25u);
        // The closing bracket matters: the tag found also begins with EnhancedMSMS, and without
        // the bracket its name would match too.
        EXPECT_NE(e.GetMessage().find("(EnhancedMSMS)"), std::string::npos) << e.GetMessage();
    }
    EXPECT_EQ(in.GetStorageFlags(), 0x1Fu);
}

TEST(EnhancedMSMSDataNode, Version10ListsAreDoubles)
{
    CRecordBytes b;
    // Version 1.0 nodes store 8-byte values that are narrowed to float on reading. Reading them as
    // 4-byte floats would misplace every later field. The numbers chosen are exact in both types,
    // so they can be compared with equality.
    b.Tag("EnhancedMSMSDataNode").Version(1, 0).I32(1).ArrayHead(2).F64(1.5).F64(2.25);
    b.I32(2).ArrayHead(1).F64(-3.0).I32(3).ArrayHead(0);
    IHeapBinary in(b.Bytes().data(), b.Size());
    EnhancedMSMSDataNode node;
    node.Read(in);
    EXPECT_EQ(node.m_IsolationMasses, (std::vector<float>{1.5f, 2.25f}));
    EXPECT_EQ(node.m_FragmentationMasses, (std::vector<float>{-3.0f}));
    EXPECT_EQ(node.m_ThirdModeCode, 3);
    EXPECT_TRUE(in.AtEnd());
}

TEST(EnhancedMSMSDataNode, UnknownVersionIsAVersionException)
{
    CRecordBytes b;
    // Everything after the version is well formed, so the failure can only come from the version
    // itself.
    b.Tag("EnhancedMSMSDataNode").Version(2, 0).I32(1).ArrayHead(0).I32(2).ArrayHead(0).I32(3).ArrayHead(0);
    IHeapBinary in(b.Bytes().data(), b.Size());
    EnhancedMSMSDataNode node;
    try
    {
        node.Read(in);
        FAIL() << "version 2.0 accepted";
    }
    catch (const COMRAVersionException& e)
    {
        EXPECT_EQ(e.GetCode(), 304u);
        EXPECT_STREQ(e.what(), "EnhancedMSMSDataNode::Deserialize");
        // Source name and line are checked as fixed values. The reader must go on reporting them
        // even if its code moves.
        EXPECT_EQ(e.GetSourceFile(), "EnhancedMSMSData");
        EXPECT_EQ(e.GetLine(), 189u);
        // The major version sits above 16 bits of minor version: 2.0 gives 2 * 65536 + 0 =
        // 0x20000.
        EXPECT_EQ(e.GetFoundVersion(), 0x20000u);
    }
}

TEST(MsMsRecords, ClassGuids)
{
    CGuid guid;
    EnhancedMSMSData().GetClassGuid(guid);
    // The ids are compared as literal text, so a changed id or a mix-up of the two classes fails
    // here.
    EXPECT_EQ(guid.ToString(), "bf94f629-5e79-482a-b9a4-0ee3d67d71ac");
    EnhancedMSMSDataEx().GetClassGuid(guid);
    EXPECT_EQ(guid.ToString(), "7f5b1fe6-8386-46a9-af97-eb79ca9cc248");
}

// Every truncation of a valid record fails with the out-of-bounds code and
// leaves the stream's flags as they were.
TEST(MsMsRecords, TruncatedRecordsFailCleanly)
{
    EnhancedMSMSData data;
    // Two nodes and a float pair make the cuts fall inside nested records and lists, not just in
    // the header.
    data.SetNodes({MakeNode(1), MakeNode(2)});
    data.SetFloatPairs({{1.0f, 2.0f}});
    OHeapBinary dataBytes;
    data.Serialize(dataBytes);
    OHeapBinary exBytes;
    EnhancedMSMSDataEx(data).Serialize(exBytes);

    const std::vector<uint8_t> records[] = {BytesOf(dataBytes), BytesOf(exBytes)};
    for (std::size_t r = 0; r < 2; ++r)
    {
        // Runs from the empty stream to one byte short of the full record. The full length is left
        // out because it reads successfully.
        for (std::size_t n = 0; n < records[r].size(); ++n)
        {
            SCOPED_TRACE(testing::Message() << "record " << r << " cut to " << n);
            IHeapBinary in(records[r].data(), n);
            in.SetStorageFlags(StorageFlags::Length32 | StorageFlags::OptionalTag);
            const int64_t code = SupportCodeOf(
                [&]
                {
                    if (r == 0)
                    {
                        // A fresh object for each cut, so nothing from an earlier attempt can
                        // influence the result.
                        EnhancedMSMSData().Deserialize(in);
                    }
                    else
                    {
                        EnhancedMSMSDataEx().Deserialize(in);
                    }
                });
            EXPECT_EQ(code, 21);
            EXPECT_EQ(in.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::OptionalTag);
        }
    }
}

// Counts that claim more elements than the record holds are refused before
// anything of their size is allocated.
TEST(MsMsRecords, InflatedCountsAreRefused)
{
    CRecordBytes exModes;
    exModes.Tag("EnhancedMSMSDataEx")
        .Version(1, 1)
        .I32(-1)
        .I32(-1)
        .I32(-1)
        .I32(-1)
        .I32(-1)
        .ArrayHead(0x7FFFFFFF);
    CRecordBytes exInner;
    exInner.Tag("EnhancedMSMSDataEx").Version(1, 1).I32(-1).I32(-1).I32(-1).I32(-1).I32(-1).ArrayHead(0);
    // The outer count of 1 is plausible and only the inner one is inflated, so the check has to be
    // repeated for each nested list.
    exInner.ArrayHead(1).ArrayHead(0xFFFFFFFF);
    CRecordBytes nodes;
    // 0x40000000 times any element size divisible by four wraps to 0 in 32 bits, so a size check
    // done in 32-bit arithmetic would let it pass.
    nodes.Tag("EnhancedMSMS").Version(1, 1).I32(-1).I32(-1).I32(-1).I32(-1).I32(-1).ArrayHead(0x40000000);
    CRecordBytes bare;
    bare.ArrayHead(0xFFFFFFFF);
    CRecordBytes nodeMasses;
    // The same trap for 8-byte doubles: 0x20000000 * 8 is exactly 2^32.
    nodeMasses.ArrayHead(1).Tag("EnhancedMSMSDataNode").Version(1, 0).I32(1).ArrayHead(0x20000000);

    struct Case
    {
        const char* name;
        // Refers to the records above without copying them, so they must outlive the table.
        const CRecordBytes& bytes;
        bool ex;
    };
    const Case cases[] = {{"Ex isolation modes", exModes, true},
                          {"Ex inner mass list", exInner, true},
                          {"node array", nodes, false},
                          {"bare node array", bare, false},
                          {"version 1.0 node doubles", nodeMasses, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IHeapBinary in(c.bytes.Bytes().data(), c.bytes.Size());
        // An inflated count gives the same code 21 as a truncated record, since both ask for more
        // bytes than the stream has.
        EXPECT_EQ(SupportCodeOf(
                      [&]
                      {
                          if (c.ex)
                          {
                              EnhancedMSMSDataEx().Deserialize(in);
                          }
                          else
                          {
                              EnhancedMSMSData().Deserialize(in);
                          }
                      }),
                  21);
    }
}
