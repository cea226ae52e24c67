#include "foundation/DrlException.h"
#include "foundation/Guid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace KORU::DRL::GENERIC;

namespace
{

const GUID kSample{0x6F53011E, 0xF635, 0x45CE, {0x98, 0xB3, 0xAA, 0x4B, 0x69, 0xA4, 0x42, 0x47}};
const char* const kSampleText = "6f53011e-f635-45ce-98b3-aa4b69a44247";

} // namespace

// ---- GUID text form ----------------------------------------------------

TEST(GuidText, NilGuidIsAllZeroAndFalse)
{
    CGuid nil;
    EXPECT_EQ(nil.ToString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_TRUE(nil.IsNil());
    EXPECT_TRUE(nil.IsEmpty());
    EXPECT_FALSE(static_cast<bool>(nil));
}

TEST(GuidText, ToStringIsLowerCaseGroupsOfDataFields)
{
    CGuid g(kSample);
    EXPECT_EQ(g.ToString(), kSampleText);
    EXPECT_FALSE(g.IsNil());
    EXPECT_TRUE(static_cast<bool>(g));
    // Leading zeros of each field are kept.
    EXPECT_EQ(CGuid(GUID{0x1, 0x2, 0x3, {0, 1, 0, 0, 0, 0, 0, 0xA}}).ToString(),
              "00000001-0002-0003-0001-00000000000a");
}

struct ParseCase
{
    const char* text;
    bool ok;
};

class GuidParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(GuidParse, AcceptsOnlyTheGuidForms)
{
    bool ok = !GetParam().ok;
    CGuid g = CGuid::TryParse(GetParam().text, ok);
    EXPECT_EQ(ok, GetParam().ok);
    if (GetParam().ok)
        EXPECT_EQ(g, CGuid(kSample));
    else
        EXPECT_TRUE(g.IsNil());
}

INSTANTIATE_TEST_SUITE_P(Forms, GuidParse,
                         ::testing::Values(ParseCase{"6f53011e-f635-45ce-98b3-aa4b69a44247", true},
                                           ParseCase{"6F53011E-F635-45CE-98B3-AA4B69A44247", true},
                                           ParseCase{"6f53011E-F635-45ce-98B3-aa4b69A44247", true},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247}", true},
                                           ParseCase{"(6F53011E-F635-45CE-98B3-AA4B69A44247)", true},
                                           // Mixed enclosing characters.
                                           ParseCase{"(6f53011e-f635-45ce-98b3-aa4b69a44247}", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247)", false},
                                           ParseCase{"[6f53011e-f635-45ce-98b3-aa4b69a44247]", false},
                                           // 35, 37 and 39 characters.
                                           ParseCase{"6f53011e-f635-45ce-98b3-aa4b69a4424", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a44247}x", false},
                                           ParseCase{"", false},
                                           // Right length, wrong content.
                                           ParseCase{"6f53011e-f635-45ce-98b3-aa4b69a4424g", false},
                                           ParseCase{"6f53011e+f635-45ce-98b3-aa4b69a44247", false},
                                           ParseCase{"6f53011ef-635-45ce-98b3-aa4b69a44247", false},
                                           ParseCase{"6f53011e-f635-45ce-98b3aaa4b69a44247-", false},
                                           ParseCase{"6f53011e-f635-45ce-98b3- a4b69a44247a", false},
                                           ParseCase{"{6f53011e-f635-45ce-98b3-aa4b69a4424 }", false}));

TEST(GuidText, StringConstructorParsesOrThrows)
{
    EXPECT_EQ(CGuid(std::string(kSampleText)), CGuid(kSample));
    EXPECT_EQ(CGuid("{6F53011E-F635-45CE-98B3-AA4B69A44247}"), CGuid(kSample));
    EXPECT_THROW(CGuid(std::string("not a guid")), GuidGenerationException);
    EXPECT_THROW(CGuid(static_cast<const char*>(nullptr)), GuidGenerationException);
    try
    {
        CGuid bad("(6f53011e-f635-45ce-98b3-aa4b69a44247}");
        FAIL() << "no exception";
    }
    catch (const GuidGenerationException& e)
    {
        EXPECT_STREQ(e.what(), "DRL Base Exception");
        EXPECT_EQ(e.GetLine(), -1);
    }
}

TEST(GuidText, TextRoundTripsThroughParse)
{
    for (int i = 0; i < 50; ++i)
    {
        const CGuid g = CGuid::Generate();
        bool ok = false;
        EXPECT_EQ(CGuid::TryParse(g.ToString(), ok), g);
        EXPECT_TRUE(ok);
    }
}

// ---- GUID value semantics ----------------------------------------------

TEST(GuidValue, CopiesAndGetGuidKeepAllSixteenBytes)
{
    CGuid a(kSample);
    CGuid b;
    b = a;
    CGuid c(b);
    c = c;
    GUID out{};
    c.GetGuid(out);
    EXPECT_EQ(out, kSample);
    EXPECT_EQ(a, c);
}

TEST(GuidValue, OrderingFollowsFieldsAsUnsignedNumbers)
{
    // Data1 with the top bit set orders after Data1 = 1.
    EXPECT_TRUE(CGuid(GUID{1, 0, 0, {}}) < CGuid(GUID{0x80000000u, 0, 0, {}}));
    EXPECT_FALSE(CGuid(GUID{0x80000000u, 0, 0, {}}) < CGuid(GUID{1, 0, 0, {}}));
    // Only Data4 differs: the first differing byte decides, not a later one.
    const CGuid low(GUID{7, 7, 7, {1, 2, 3, 4, 5, 6, 7, 0xFF}});
    const CGuid high(GUID{7, 7, 7, {1, 2, 3, 5, 0, 0, 0, 0}});
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_FALSE(low < low);

    // A map keyed by GUID keeps distinct keys apart.
    std::map<CGuid, int> byGuid{{low, 1}, {high, 2}, {CGuid(), 3}};
    EXPECT_EQ(byGuid.size(), 3u);
    EXPECT_EQ(byGuid.begin()->second, 3);
}

TEST(GuidValue, GeneratedGuidsAreDistinctVersionFour)
{
    const CGuid a = CGuid::Generate();
    const CGuid b = CGuid::Generate();
    EXPECT_FALSE(a.IsNil());
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.ToString()[14], '4');
}
