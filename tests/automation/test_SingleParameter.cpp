// Single parameters: numbers, texts and integers turned into the text of
// their enumeration.
#include "automation/adapter/SingleParameter.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <stdexcept>
#include <string>

namespace
{

using namespace KORU::HALBERDACCESS;

TEST(SingleParameterTest, NumberAnswersOnlyAsNumber)
{
    const CSingleParameter p("Mass", "MS", 12.5);
    EXPECT_EQ(p.GetType(), SingleParameterNumber);
    EXPECT_EQ(p.GetName(), "Mass");
    EXPECT_EQ(p.GetGroup(), "MS");
    double value = 0.0;
    EXPECT_TRUE(p.GetValue(value));
    EXPECT_EQ(value, 12.5);
    std::string text = "untouched";
    EXPECT_FALSE(p.GetText(text));
    EXPECT_EQ(text, "untouched");
}

TEST(SingleParameterTest, TextAnswersOnlyAsText)
{
    const CSingleParameter p("Instrument Type", "Other", std::string("abc"));
    EXPECT_EQ(p.GetType(), SingleParameterText);
    std::string text;
    EXPECT_TRUE(p.GetText(text));
    EXPECT_EQ(text, "abc");
    double value = -3.0;
    EXPECT_FALSE(p.GetValue(value));
    EXPECT_EQ(value, -3.0);
}

struct EnumerationCase
{
    int32_t value;
    const char* enumeration;
    // nullptr: the parameter stays a number.
    const char* text;
};

class EnumerationTest : public ::testing::TestWithParam<EnumerationCase>
{
};

TEST_P(EnumerationTest, NamesTheValueOrStaysANumber)
{
    const EnumerationCase& c = GetParam();
    const CSingleParameter p("Polarity", "Scan", c.value, c.enumeration);
    std::string text;
    double value = 0.0;
    if (c.text == nullptr)
    {
        EXPECT_EQ(p.GetType(), SingleParameterNumber);
        EXPECT_TRUE(p.GetValue(value));
        EXPECT_EQ(value, static_cast<double>(c.value));
        EXPECT_FALSE(p.GetText(text));
    }
    else
    {
        EXPECT_EQ(p.GetType(), SingleParameterText);
        EXPECT_TRUE(p.GetText(text));
        EXPECT_EQ(text, c.text);
        EXPECT_FALSE(p.GetValue(value));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationTest,
    ::testing::Values(EnumerationCase{1, "0:Off;1:On", "On"}, EnumerationCase{0, "0:Off;1:On", "Off"},
                      EnumerationCase{2, "0:Off;1:On", nullptr}, EnumerationCase{7, "", nullptr},
                      EnumerationCase{1, "1:first;1:second", "first"},
                      EnumerationCase{-4, "-4:minus four", "minus four"},
                      // The text half is used with its blanks.
                      EnumerationCase{3, "3: three ", " three "}, EnumerationCase{5, "5:", ""},
                      EnumerationCase{2147483647, "2147483647:max", "max"}));

struct MalformedCase
{
    const char* enumeration;
    // nullptr: the number conversion fails.
    const char* message;
};

class MalformedEnumerationTest : public ::testing::TestWithParam<MalformedCase>
{
};

TEST_P(MalformedEnumerationTest, ConstructorThrows)
{
    const MalformedCase& c = GetParam();
    if (c.message != nullptr)
    {
        try
        {
            CSingleParameter p("Name", "Group", 1, c.enumeration);
            FAIL() << "accepted " << c.enumeration;
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    else
    {
        EXPECT_THROW(CSingleParameter("Name", "Group", 1, c.enumeration), boost::bad_lexical_cast);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedEnumerationTest,
                         ::testing::Values(
                             // Empty pieces stay in the list and fail, also before the value is
                             // looked up.
                             MalformedCase{"0:Off;1:On;", "Expected two halves in "},
                             MalformedCase{";1:On", "Expected two halves in "},
                             MalformedCase{"0:Off;;1:On", "Expected two halves in "},
                             MalformedCase{"0:a:b", "Expected two halves in 0:a:b"},
                             MalformedCase{"1On", "Expected two halves in 1On"},
                             MalformedCase{"x:Off", nullptr}, MalformedCase{" 1:On", nullptr},
                             MalformedCase{"1 :On", nullptr}, MalformedCase{":On", nullptr},
                             MalformedCase{"1.5:On", nullptr}, MalformedCase{"2147483648:big", nullptr}));

} // namespace
