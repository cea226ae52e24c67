/*
 * Checks that the map reads an unknown name as zero, keeps the first value set for a name and
 * lists its names sorted.
 */
#include "dataaccess/AttributeMap.h"

#include <gtest/gtest.h>

using KORU::OMRA::CAttribMap;

TEST(AttribMap, MissingNameReadsAsZero)
{
    CAttribMap<double> map;
    map.SetValue("zero", 0.0);
    // GetValue alone cannot tell an absent name from a stored zero.
    EXPECT_EQ(map.GetValue("missing"), 0.0);
    EXPECT_EQ(map.GetValue("zero"), 0.0);
}

TEST(AttribMap, FirstValueSetStays)
{
    CAttribMap<double> map;
    map.SetValue("area", 1.0);
    map.SetValue("area", 2.0);
    EXPECT_EQ(map.GetValue("area"), 1.0);
}

TEST(AttribMap, NamesComeInAscendingOrderAndReplaceTheOutput)
{
    CAttribMap<double> map;
    map.SetValue("b", 1.0);
    map.SetValue("a", 2.0);
    std::vector<std::string> names{"stale"};
    map.GetNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
}
