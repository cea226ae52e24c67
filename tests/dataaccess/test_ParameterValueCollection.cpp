/*
 * Checks the byte records, lookups and failure behaviour of the typed parameter/value collections,
 * then the bounds of the initial-value tables and the text array helpers. Expected records are
 * composed with CRecordBytes and compared with what Serialize put into an OHeapBinary; composed
 * records also go the other way, through an IHeapBinary into Deserialize. Targets are often filled
 * beforehand, so that a read which should replace them, or should leave them alone, shows its
 * effect. SupportCodeOf turns a failing read into the support code that is compared.
 */
#include "dataaccess/DataAccessException.h"
#include "dataaccess/ParameterValueCollection.h"
#include "foundation/DrlException.h"

#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace KORU::OMRA;
using namespace KORU::DRL::GENERIC;
using KORU::OMRA::TEST::BytesOf;
using KORU::OMRA::TEST::CRecordBytes;
using KORU::OMRA::TEST::SupportCodeOf;

TEST(ParameterValueCollection, EmptyIntCollectionRecord)
{
    ParameterValueCollectionEx<int> values;
    OHeapBinary out;
    values.Serialize(out);
    EXPECT_EQ(BytesOf(out),
              CRecordBytes().Tag("ParameterValueCollectionExInt32").Version(1, 0).ArrayHead(0).Bytes());
    // Tag and version take 8 bytes and the array head the other 8, so even an empty collection has
    // a full record head.
    EXPECT_EQ(out.GetCount(), 16u);
}

// The value type selects the class tag and the form of the value, while the head and the 32-bit id
// in front of each value stay the same. The three records follow one another in the stream with
// nothing between them.
TEST(ParameterValueCollection, RecordLayoutPerValueType)
{
    ParameterValueCollectionEx<int> ints;
    ints.emplace_back(3, -7);
    ParameterValueCollectionEx<double> doubles;
    doubles.emplace_back(4, 0.5);
    ParameterValueCollectionEx<std::vector<double>> lists;
    lists.emplace_back(5, std::vector<double>{1.0, 2.0});

    OHeapBinary out;
    // The caller's flags must neither alter the record form nor be lost: the bytes are compared
    // with the same fixed layout as above, and the flags are read back at the end.
    out.SetStorageFlags(StorageFlags::Length32 | StorageFlags::TupleTag);
    ints.Serialize(out);
    doubles.Serialize(out);
    lists.Serialize(out);
    CRecordBytes expected;
    expected.Tag("ParameterValueCollectionExInt32").Version(1, 0).ArrayHead(1).I32(3).I32(-7);
    expected.Tag("ParameterValueCollectionExReal64").Version(1, 0).ArrayHead(1).I32(4).F64(0.5);
    expected.Tag("ParameterValueCollectionExVecReal64").Version(1, 0).ArrayHead(1).I32(5);
    // A list value brings its own array head, nested after the id. This pair therefore holds id 5,
    // a head for 2 elements and then the two doubles.
    expected.ArrayHead(2).F64(1.0).F64(2.0);
    EXPECT_EQ(BytesOf(out), expected.Bytes());
    EXPECT_EQ(out.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::TupleTag);
}

// The collection is a sequence of pairs, not a map: id 9 occurs twice, around an id 2 with an
// empty list, and all three pairs must come back in that order.
TEST(ParameterValueCollection, RoundTripKeepsOrderAndDuplicates)
{
    ParameterValueCollectionEx<std::vector<double>> values;
    values.emplace_back(9, std::vector<double>{1.5});
    values.emplace_back(2, std::vector<double>{});
    values.emplace_back(9, std::vector<double>{3.0, 4.0});
    for (uint32_t flags : {StorageFlags::Length32, StorageFlags::Length64})
    {
        SCOPED_TRACE(flags);
        OHeapBinary out;
        out.SetStorageFlags(flags);
        values.Serialize(out);
        IHeapBinary in(out);
        in.SetStorageFlags(flags);
        ParameterValueCollectionEx<std::vector<double>> back;
        // This pair must be gone after the read, which shows that Deserialize replaces the content
        // and does not append to it.
        back.emplace_back(1, std::vector<double>{7.0});
        back.Deserialize(in);
        using Pairs = std::vector<std::pair<int32_t, std::vector<double>>>;
        // Compares as plain vectors of pairs, so that ids, values and their order all count.
        EXPECT_EQ(static_cast<const Pairs&>(back), static_cast<const Pairs&>(values));
        EXPECT_TRUE(in.AtEnd());
    }
}

// A version below 1.0 is not an error. Deserialize returns after the tag and version, leaves the
// pair (5, 6.0) in place and does not skip the body, so the stream stands at offset 8, in front of
// the array head.
TEST(ParameterValueCollection, OlderVersionKeepsTheContent)
{
    CRecordBytes b;
    b.Tag("ParameterValueCollectionExReal64").Version(0, 9).ArrayHead(1).I32(1).F64(2.0);
    IHeapBinary in(b.Bytes().data(), b.Size());
    ParameterValueCollectionEx<double> values;
    values.emplace_back(5, 6.0);
    values.Deserialize(in);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], std::make_pair(5, 6.0));
    EXPECT_EQ(in.Tell(), 8);
}

TEST(ParameterValueCollection, FindValueTakesTheFirstPair)
{
    ParameterValueCollectionEx<double> values;
    values.emplace_back(1, 10.0);
    values.emplace_back(2, 20.0);
    values.emplace_back(1, 30.0);
    double value = -1.0;
    EXPECT_TRUE(values.FindValue(value, 1));
    EXPECT_EQ(value, 10.0);
    // The output is reset to a marker because a miss must leave it untouched; callers can thus
    // preset a default and ignore the return value.
    value = -1.0;
    EXPECT_FALSE(values.FindValue(value, 3));
    EXPECT_EQ(value, -1.0);
}

// Each instantiation has its own class id. Changing one of these would break whoever identifies
// the class by it.
TEST(ParameterValueCollection, ClassGuids)
{
    CGuid guid;
    ParameterValueCollectionEx<int>().GetClassGuid(guid);
    EXPECT_EQ(guid.ToString(), "2a1b7298-02b6-4384-bc47-912342e9a59e");
    ParameterValueCollectionEx<double>().GetClassGuid(guid);
    EXPECT_EQ(guid.ToString(), "f5ca6623-ab07-4f35-9c53-0461c9140534");
    ParameterValueCollectionEx<std::vector<double>>().GetClassGuid(guid);
    EXPECT_EQ(guid.ToString(), "ec8600f5-471d-4233-a9d7-38ee94935e86");
}

TEST(ParameterValueCollection, BadRecordsFailWithoutChangingTheCollection)
{
    CRecordBytes inflated;
    // The count promises 0x7FFFFFFF pairs while the 8 bytes behind it hold only one.
    inflated.Tag("ParameterValueCollectionExInt32").Version(1, 0).ArrayHead(0x7FFFFFFF).I32(1).I32(2);
    CRecordBytes inflatedInner;
    inflatedInner.Tag("ParameterValueCollectionExInt32").Version(1, 0).ArrayHead(1).I32(1);
    CRecordBytes wrongTag;
    wrongTag.Tag("ParameterValueCollectionExReal64").Version(1, 0).ArrayHead(0);
    CRecordBytes full;
    // Two complete pairs. With the last byte cut off, the first pair is still readable, yet the
    // old content must survive; pairs may therefore not go straight into the collection while the
    // record is being read.
    full.Tag("ParameterValueCollectionExInt32").Version(1, 0).ArrayHead(2).I32(1).I32(2).I32(3).I32(4);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t code;
    };
    const Case cases[] = {
        {"inflated count", inflated.Bytes(), 21},  {"missing value", inflatedInner.Bytes(), 21},
        {"wrong class tag", wrongTag.Bytes(), 25}, {"cut in the last pair", full.Prefix(full.Size() - 1), 21},
        {"cut in the count", full.Prefix(10), 21},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IHeapBinary in(c.bytes.data(), c.bytes.size());
        // The failing read must put these flags back too, so restoring them cannot depend on
        // reaching the normal end of Deserialize.
        in.SetStorageFlags(StorageFlags::Length32 | StorageFlags::TupleTag);
        ParameterValueCollectionEx<int> values;
        values.emplace_back(8, 9);
        EXPECT_EQ(SupportCodeOf([&] { values.Deserialize(in); }), c.code);
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0], std::make_pair(8, 9));
        EXPECT_EQ(in.GetStorageFlags(), StorageFlags::Length32 | StorageFlags::TupleTag);
    }

    // Inner double list claiming more values than remain.
    CRecordBytes inner;
    // 0x10000000 doubles would need 2 GiB, but nothing follows the inner head. The limit thus has
    // to hold for nested lists as well as for the outer count.
    inner.Tag("ParameterValueCollectionExVecReal64").Version(1, 0).ArrayHead(1).I32(1).ArrayHead(0x10000000);
    IHeapBinary in(inner.Bytes().data(), inner.Size());
    ParameterValueCollectionEx<std::vector<double>> lists;
    EXPECT_EQ(SupportCodeOf([&] { lists.Deserialize(in); }), 21);
}

TEST(ParameterDescriptors, InitialisationValues)
{
    EXPECT_EQ(ParameterDescriptors::GetIntInitValue(0), 0);
    EXPECT_EQ(ParameterDescriptors::GetIntInitValue(4), 255);
    EXPECT_EQ(ParameterDescriptors::GetIntInitValue(6), 255);
    EXPECT_EQ(ParameterDescriptors::GetIntInitValue(7), -1);
    EXPECT_EQ(ParameterDescriptors::GetFloatInitValue(3), -1.0f);
    EXPECT_EQ(ParameterDescriptors::GetFloatPairInitValue(0), std::make_pair(-1.0f, -1.0f));
    EXPECT_TRUE(ParameterDescriptors::GetDoubleListInitValue(0).empty());
}

// Valid indices run from 0 to the number of entries minus 1. The first index past each table and a
// negative one are tried; -1 must appear as -1 in the text, so the index has to stay signed until
// it is reported.
TEST(ParameterDescriptors, IndexOutsideATableIsAnIndexException)
{
    struct Case
    {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[] { ParameterDescriptors::GetIntInitValue(8); },
         "invalid index for initialization value: 8 , maximum number of entries : 8"},
        {[] { ParameterDescriptors::GetIntInitValue(-1); },
         "invalid index for initialization value: -1 , maximum number of entries : 8"},
        {[] { ParameterDescriptors::GetFloatInitValue(4); },
         "invalid index for initialization value: 4 , maximum number of entries : 4"},
        {[] { ParameterDescriptors::GetFloatPairInitValue(1); },
         "invalid index for initialization value: 1 , maximum number of entries : 1"},
        {[] { ParameterDescriptors::GetDoubleListInitValue(1); },
         "invalid index for initialization value: 1 , maximum number of entries : 1"},
    };
    for (const Case& c : cases)
    {
        try
        {
            c.call();
            ADD_FAILURE() << "no exception for " << c.text;
        }
        catch (const COMRAInvalidIndexException& e)
        {
            EXPECT_STREQ(e.what(), c.text);
            // Code, source name and line number are the same for all four getters, so they belong
            // to the expected error report and do not follow the place of the call.
            EXPECT_EQ(e.GetCode(), 32u);
            EXPECT_EQ(e.GetSourceFile(), "ParameterDescriptors");
            EXPECT_EQ(e.GetLine(), 24u);
        }
    }
}

TEST(TextCArray, ElementsInTheTextForm)
{
    OHeapBinary out;
    WriteCArray(out, {"a", ""});
    EXPECT_EQ(BytesOf(out), CRecordBytes().ArrayHead(2).Text("a").Text("").Bytes());
    IHeapBinary in(out);
    // ReadCArray must drop this element, and the empty second text must survive as an element of
    // its own.
    std::vector<std::string> back{"stale"};
    ReadCArray(in, back);
    EXPECT_EQ(back, (std::vector<std::string>{"a", ""}));

    CRecordBytes inflated;
    // 0x40000000 times 4 is 2^32, which a 32-bit product would turn into 0, so a size check on
    // this count needs wider arithmetic or a division. The failed read leaves the earlier result
    // in the list.
    inflated.ArrayHead(0x40000000).Text("a");
    IHeapBinary bad(inflated.Bytes().data(), inflated.Size());
    EXPECT_EQ(SupportCodeOf([&] { ReadCArray(bad, back); }), 21);
    EXPECT_EQ(back, (std::vector<std::string>{"a", ""}));
}
