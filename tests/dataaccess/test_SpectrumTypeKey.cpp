#include "dataaccess/SpectrumTypeKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using KORU::OMRA::SpectrumTypeKey;

namespace
{
const SpectrumTypeKey kInvalid(255, 255, 255, 0xFFFFFFFFu);
}

TEST(SpectrumTypeKey, DefaultIsTheValidFullyGeneralKey)
{
    SpectrumTypeKey key;
    EXPECT_EQ(key, SpectrumTypeKey(254, 254, 254, 0));
    EXPECT_EQ(key.WildcardCount(), 4u);
    EXPECT_TRUE(key.IsValid());
}

TEST(SpectrumTypeKey, ValidityPerField)
{
    EXPECT_FALSE(SpectrumTypeKey(255, 0, 0, 1).IsValid());
    EXPECT_FALSE(SpectrumTypeKey(0, 255, 0, 1).IsValid());
    EXPECT_FALSE(SpectrumTypeKey(0, 0, 255, 1).IsValid());
    EXPECT_FALSE(SpectrumTypeKey(0, 0, 0, 0xFFFFFFFFu).IsValid());
    // 255 in the value is an ordinary value, not the invalid marker.
    EXPECT_TRUE(SpectrumTypeKey(0, 0, 0, 255).IsValid());
}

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
    EXPECT_FALSE(
        SpectrumTypeKey::Merge(SpectrumTypeKey(0, 254, 2, 0), SpectrumTypeKey(1, 254, 2, 5)).IsValid());
}

TEST(SpectrumTypeKey, OrderPutsSpecificKeysFirst)
{
    const SpectrumTypeKey specific(0, 1, 2, 7);
    const SpectrumTypeKey oneWildcard(0, 254, 2, 7);
    EXPECT_TRUE(specific < oneWildcard);
    EXPECT_TRUE(oneWildcard < SpectrumTypeKey());
    EXPECT_TRUE(specific < SpectrumTypeKey(1, 0, 0, 1));
    EXPECT_FALSE(SpectrumTypeKey(1, 0, 0, 1) < specific);
    // Same wildcard count: field order, value compared as unsigned.
    EXPECT_TRUE(SpectrumTypeKey(0, 1, 2, 7) < SpectrumTypeKey(0, 1, 2, 0x80000000u));
    EXPECT_TRUE(SpectrumTypeKey(0, 1, 3, 1) < SpectrumTypeKey(0, 2, 0, 1));
    EXPECT_FALSE(specific < specific);

    std::vector<SpectrumTypeKey> keys{SpectrumTypeKey(), oneWildcard, SpectrumTypeKey(1, 0, 0, 1), specific};
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<SpectrumTypeKey>{specific, SpectrumTypeKey(1, 0, 0, 1), oneWildcard,
                                                  SpectrumTypeKey()}));
}
