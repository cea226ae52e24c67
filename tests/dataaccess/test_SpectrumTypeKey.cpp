/*
 * Checks the four-field spectrum key: its wildcards and invalid markers, how two keys merge, how
 * keys sort and how they are stored. A wildcard is 254 in the three code fields and 0 in the
 * value; the invalid marker is 255 in a code field and 0xFFFFFFFF in the value. Merge can produce
 * the markers that IsValid looks for, and the sort order depends on the wildcard count. The record
 * tests write and read single keys and finally a map, which relies on that order.
 */
#include "dataaccess/SpectrumTypeKey.h"
#include "foundation/DrlException.h"

#include "RecordBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace KORU::DRL::GENERIC;
using KORU::OMRA::SpectrumTypeKey;
using KORU::OMRA::TEST::BytesOf;
using KORU::OMRA::TEST::CRecordBytes;
using KORU::OMRA::TEST::SupportCodeOf;

namespace
{
// Carries the invalid marker in all four fields; the marker in the value is 32 bits wide, unlike
// the 255 of the code fields.
const SpectrumTypeKey kInvalid(255, 255, 255, 0xFFFFFFFFu);
}

TEST(SpectrumTypeKey, DefaultIsTheValidFullyGeneralKey)
{
    SpectrumTypeKey key;
    EXPECT_EQ(key, SpectrumTypeKey(254, 254, 254, 0));
    EXPECT_EQ(key.WildcardCount(), 4u);
    EXPECT_TRUE(key.IsValid());
}

// A single marker in any field makes the whole key invalid. The other fields are concrete here, so
// that each line tests one field only.
TEST(SpectrumTypeKey, ValidityPerField)
{
    EXPECT_FALSE(SpectrumTypeKey(255, 0, 0, 1).IsValid());
    EXPECT_FALSE(SpectrumTypeKey(0, 255, 0, 1).IsValid());
    EXPECT_FALSE(SpectrumTypeKey(0, 0, 255, 1).IsValid());
    EXPECT_FALSE(SpectrumTypeKey(0, 0, 0, 0xFFFFFFFFu).IsValid());
    // 255 in the value is an ordinary value, not the invalid marker.
    EXPECT_TRUE(SpectrumTypeKey(0, 0, 0, 255).IsValid());
}

// Merging goes field by field: a wildcard yields to the other side, equal values stay, and
// different values give the invalid marker. For (0,254,2,0) and (1,254,2,5) this means 0 against 1
// gives 255, 254 stays a wildcard, 2 stays, and 0 yields to 5.
TEST(SpectrumTypeKey, Merge)
{
    struct Case
    {
        SpectrumTypeKey a, b, expected;
    };
    const Case cases[] = {
        {SpectrumTypeKey(), SpectrumTypeKey(0, 1, 2, 7), SpectrumTypeKey(0, 1, 2, 7)},
        {SpectrumTypeKey(0, 1, 2, 7), SpectrumTypeKey(), SpectrumTypeKey(0, 1, 2, 7)},
        {SpectrumTypeKey(0, 254, 2, 0), SpectrumTypeKey(1, 254, 2, 5), SpectrumTypeKey(255, 254, 2, 5)},
        {SpectrumTypeKey(0, 1, 2, 3), SpectrumTypeKey(0, 1, 2, 4), SpectrumTypeKey(0, 1, 2, 0xFFFFFFFFu)},
        {SpectrumTypeKey(0, 1, 2, 3), SpectrumTypeKey(0, 1, 2, 3), SpectrumTypeKey(0, 1, 2, 3)},
        // The invalid marker is a concrete value that disagrees with anything but itself or a wildcard.
        {kInvalid, SpectrumTypeKey(), kInvalid},
        {SpectrumTypeKey(255, 1, 2, 3), SpectrumTypeKey(0, 1, 2, 3), SpectrumTypeKey(255, 1, 2, 3)},
    };
    for (const Case& c : cases)
    {
        SpectrumTypeKey r = SpectrumTypeKey::Merge(c.a, c.b);
        EXPECT_EQ(r, c.expected) << r.PolarityCode << "," << r.AcquisitionModeCode << "," << r.FurtherModeCode
                                 << "," << r.KeyValue;
    }
    // A conflict is not reported by Merge itself; callers learn of it by asking the result for
    // IsValid.
    EXPECT_FALSE(
        SpectrumTypeKey::Merge(SpectrumTypeKey(0, 254, 2, 0), SpectrumTypeKey(1, 254, 2, 5)).IsValid());
}

// Fewer wildcards sort first, whatever the fields hold; only keys with equal counts are compared
// field by field. A search from the front therefore meets specific keys before general ones.
TEST(SpectrumTypeKey, OrderPutsSpecificKeysFirst)
{
    const SpectrumTypeKey specific(0, 1, 2, 7);
    const SpectrumTypeKey oneWildcard(0, 254, 2, 7);
    EXPECT_TRUE(specific < oneWildcard);
    EXPECT_TRUE(oneWildcard < SpectrumTypeKey());
    // Neither key has a wildcard, so the first field decides with 0 before 1. The value is 1 and
    // not 0 because 0 would count as a wildcard and change the rank.
    EXPECT_TRUE(specific < SpectrumTypeKey(1, 0, 0, 1));
    EXPECT_FALSE(SpectrumTypeKey(1, 0, 0, 1) < specific);
    // Same wildcard count: field order, value compared as unsigned.
    EXPECT_TRUE(SpectrumTypeKey(0, 1, 2, 7) < SpectrumTypeKey(0, 1, 2, 0x80000000u));
    // The second field decides, 1 before 2, although the third fields compare the other way round.
    EXPECT_TRUE(SpectrumTypeKey(0, 1, 3, 1) < SpectrumTypeKey(0, 2, 0, 1));
    // A key must not be less than itself; std::sort and std::map both need a strict order.
    EXPECT_FALSE(specific < specific);

    std::vector<SpectrumTypeKey> keys{SpectrumTypeKey(), oneWildcard, SpectrumTypeKey(1, 0, 0, 1), specific};
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<SpectrumTypeKey>{specific, SpectrumTypeKey(1, 0, 0, 1), oneWildcard,
                                                  SpectrumTypeKey()}));
}

// ---------------------------------------------------------------------------
// Record form
// ---------------------------------------------------------------------------

TEST(SpectrumTypeKeyRecord, WritesTagVersionAndFourFields)
{
    OHeapBinary out;
    out.SetStorageFlags(StorageFlags::Length64 | StorageFlags::TupleTag);
    SpectrumTypeKey(0, 1, 2, 7).Write(out);
    EXPECT_EQ(BytesOf(out),
              CRecordBytes().Tag("SpectrumTypeKey").Version(1, 0).U32(0).U32(1).U32(2).U32(7).Bytes());
    // 8 bytes of tag and version plus four 32-bit fields make 24. The codes are stored as 32-bit
    // words, so the record is larger than their value range would need.
    EXPECT_EQ(out.GetCount(), SpectrumTypeKey::RecordSize);
    EXPECT_EQ(out.GetStorageFlags(), StorageFlags::Length64 | StorageFlags::TupleTag);
}

TEST(SpectrumTypeKeyRecord, VersionDecidesWhetherFieldsAreRead)
{
    struct Case
    {
        uint16_t major, minor;
        bool fieldsRead;
    };
    // The major version decides: 0.9 stops after the 8 bytes of tag and version and keeps the key,
    // while 1.0, 1.7 and 2.0 all have their fields read, up to offset 24.
    const Case cases[] = {{0, 9, false}, {1, 0, true}, {1, 7, true}, {2, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        CRecordBytes bytes;
        bytes.Tag("SpectrumTypeKey").Version(c.major, c.minor).U32(1).U32(3).U32(5).U32(9);
        IHeapBinary in(bytes.Bytes().data(), bytes.Size());
        SpectrumTypeKey key(0, 0, 0, 1);
        key.Read(in);
        if (c.fieldsRead)
        {
            EXPECT_EQ(key, SpectrumTypeKey(1, 3, 5, 9));
            EXPECT_EQ(in.Tell(), 24);
        }
        else
        {
            EXPECT_EQ(key, SpectrumTypeKey(0, 0, 0, 1));
            EXPECT_EQ(in.Tell(), 8);
        }
    }
}

TEST(SpectrumTypeKeyRecord, BadRecordsLeaveTheKeyAndFlags)
{
    CRecordBytes good;
    good.Tag("SpectrumTypeKey").Version(1, 0).U32(1).U32(3).U32(5).U32(9);
    CRecordBytes wrongTag;
    wrongTag.Tag("SpectrumTypeKeyX").Version(1, 0).U32(1).U32(3).U32(5).U32(9);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        int64_t code;
    };
    const Case cases[] = {
        {"truncated in the last field", good.Prefix(21), 21},
        {"only tag and version", good.Prefix(8), 21},
        {"truncated tag", good.Prefix(3), 21},
        {"wrong tag", wrongTag.Bytes(), 25},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IHeapBinary in(c.bytes.data(), c.bytes.size());
        // A flag pattern that the read must restore even when it leaves through an exception.
        in.SetStorageFlags(0x1F);
        SpectrumTypeKey key(0, 0, 0, 1);
        EXPECT_EQ(SupportCodeOf([&] { key.Read(in); }), c.code);
        EXPECT_EQ(key, SpectrumTypeKey(0, 0, 0, 1));
        EXPECT_EQ(in.GetStorageFlags(), 0x1Fu);
    }
}

// The map form stores keys and values together; reading must rebuild the same order, since the map
// sorts by the key's own comparison.
TEST(SpectrumTypeKeyRecord, RoundTripThroughTheMapForm)
{
    std::map<SpectrumTypeKey, int32_t> map{{SpectrumTypeKey(), 1}, {SpectrumTypeKey(1, 2, 3, 4), 2}};
    OHeapBinary out;
    Write(out, map);
    IHeapBinary in(out);
    std::map<SpectrumTypeKey, int32_t> back;
    Read(in, back);
    EXPECT_EQ(back, map);
    // Most specific key first.
    EXPECT_EQ(back.begin()->first, SpectrumTypeKey(1, 2, 3, 4));
}
