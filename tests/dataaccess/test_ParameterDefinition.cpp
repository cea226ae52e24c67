/*
 * Checks parameter definitions: ParameterDefinitionData stores the attributes and marks those
 * present in a bit mask, and ParameterDefinitionEntryImpl offers a filled record through typed
 * getters. Calls report by number: 0 for success, 1 for an attribute that is not there, 2 for one
 * already set, and 3 for an enumeration text that does not parse or a getter of the wrong type.
 * Data is filled first and then handed to an entry.
 */
#include "dataaccess/ParameterDefinitionData.h"
#include "dataaccess/ParameterDefinitionEntryImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace KORU::OMRA;

using IntPairs = std::vector<std::pair<int, std::string>>;
using DoublePairs = std::vector<std::pair<double, std::string>>;

TEST(ParameterDefinitionData, FreshRecordHasNoAttributes)
{
    ParameterDefinitionData<double> data(7, "Temperature");
    EXPECT_EQ(data.GetKey(), 7);
    EXPECT_EQ(data.GetName(), "Temperature");
    EXPECT_EQ(data.GetAttributeFlags(), 0u);
    // The outputs start with recognisable values, so the checks show that a getter returning 1
    // leaves its output alone.
    std::string text = "untouched";
    int32_t number = 99;
    double value = 5.5;
    EXPECT_EQ(data.GetUnit(text), 1);
    EXPECT_EQ(data.GetDimension(number), 1);
    EXPECT_EQ(data.GetDefaultValue(value), 1);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(number, 99);
    EXPECT_EQ(value, 5.5);
}

TEST(ParameterDefinitionData, SettersAreSetOnce)
{
    ParameterDefinitionData<int> data(1, "Mode");
    EXPECT_EQ(data.SetUnit("V"), 0);
    // The second call is refused and the first value stays, as the getter confirms.
    EXPECT_EQ(data.SetUnit("mV"), 2);
    std::string unit;
    EXPECT_EQ(data.GetUnit(unit), 0);
    EXPECT_EQ(unit, "V");

    EXPECT_EQ(data.SetDimension(3), 0);
    EXPECT_EQ(data.SetDimension(4), 2);
    EXPECT_EQ(data.SetDisplayOrder(-2), 0);
    EXPECT_EQ(data.SetDisplayOrder(5), 2);
    EXPECT_EQ(data.SetEnumeration(IntPairs{{1, "On"}}), 0);
    EXPECT_EQ(data.SetEnumeration(IntPairs{{0, "Off"}}), 2);
    // Pairs and text are two ways to set the same attribute, so the text is refused once pairs are
    // stored. The text itself would parse.
    EXPECT_EQ(data.SetEnumerationText("0:Off"), 2);
    IntPairs pairs;
    EXPECT_EQ(data.GetEnumeration(pairs), 0);
    EXPECT_EQ(pairs, (IntPairs{{1, "On"}}));
    int32_t dimension = 0, order = 0;
    data.GetDimension(dimension);
    data.GetDisplayOrder(order);
    EXPECT_EQ(dimension, 3);
    EXPECT_EQ(order, -2);
    // One bit for each of the four attributes: 4 for the unit, 16 for the enumeration, 64 and 256
    // for dimension and display order. Refused calls add nothing.
    EXPECT_EQ(data.GetAttributeFlags(), 4u | 16u | 64u | 256u);
}

TEST(ParameterDefinitionData, FullConstructorSetsItsAttributes)
{
    ParameterDefinitionData<int> data(3, "Polarity", "Ion polarity", "Source", "", "%d",
                                      "0:Positive;1:Negative", 0);
    // 47 is 1 + 2 + 4 + 8 + 32, the attributes this constructor marks regardless of content: the
    // unit counts as set although its text is empty. Bit 16 is added only because the enumeration
    // text parses.
    EXPECT_EQ(data.GetAttributeFlags(), 47u | 16u);
    std::string text;
    EXPECT_EQ(data.GetDisplayName(text), 0);
    EXPECT_EQ(text, "Ion polarity");
    EXPECT_EQ(data.GetFormat(text), 0);
    EXPECT_EQ(text, "%d");

    // The last entry has no colon, so the enumeration fails and bit 16 stays clear. The
    // constructor does not report this, and the default value is still stored.
    ParameterDefinitionData<double> failed(4, "Gain", "", "", "", "", "0:Off;1", 1.5);
    EXPECT_EQ(failed.GetAttributeFlags(), 47u);
    double value = 0;
    EXPECT_EQ(failed.GetDefaultValue(value), 0);
    EXPECT_EQ(value, 1.5);
}

// The parse of an enumeration text: result of SetEnumerationText and the
// pairs that become visible.
TEST(ParameterDefinitionData, EnumerationTextParse)
{
    struct Case
    {
        const char* text;
        int32_t result;
        IntPairs pairs;
    };
    // Entries are split at semicolons and empty ones skipped. Each must then give exactly two
    // parts around the colon, where a double colon counts as one separator. One bad entry fails
    // the whole text: "0:Off;1" gives 3. A key that is no number only drops its pair, so
    // "1:On;x:Bad" succeeds with one pair. Number parsing skips leading blanks and stops at the
    // first other character, so " 7abc" gives 7. An empty text succeeds with no pairs, but
    // separators alone fail.
    const Case cases[] = {
        {"0:Off;1:On", 0, {{0, "Off"}, {1, "On"}}},
        {"2:Two;1:One", 0, {{2, "Two"}, {1, "One"}}},
        {"0:Off;;1:On", 0, {{0, "Off"}, {1, "On"}}},
        {";0:Off;", 0, {{0, "Off"}}},
        {"1:On;x:Bad", 0, {{1, "On"}}},
        {" 7abc:Seven", 0, {{7, "Seven"}}},
        {"3::Three", 0, {{3, "Three"}}},
        {"", 0, {}},
        {"0:Off;1", 3, {}},
        {";", 3, {}},
        {";;;", 3, {}},
        {"0:a:b", 3, {}},
        {":Off", 3, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ParameterDefinitionData<int> data(1, "x");
        EXPECT_EQ(data.SetEnumerationText(c.text), c.result);
        // The placeholder pair tells a replaced output from an untouched one. On success it must
        // be gone, even when the result is an empty list.
        IntPairs pairs{{-1, "untouched"}};
        const int32_t got = data.GetEnumeration(pairs);
        if (c.result == 0)
        {
            EXPECT_EQ(got, 0);
            EXPECT_EQ(pairs, c.pairs);
        }
        else
        {
            EXPECT_EQ(got, 1);
            EXPECT_EQ(pairs, (IntPairs{{-1, "untouched"}}));
            // A failed parse leaves the attribute open for a later attempt.
            EXPECT_EQ(data.SetEnumerationText("5:Five"), 0);
        }
    }
}

TEST(ParameterDefinitionData, TextEnumerationTakesTheFirstWord)
{
    ParameterDefinitionData<std::string> data(1, "Detector");
    // A text key is the first word before the colon, so " low gain" becomes "low". A key of blanks
    // has no word, and its pair is dropped without failing the parse.
    EXPECT_EQ(data.SetEnumerationText(" low gain:Low;high:High;   :Blank"), 0);
    ParameterDefinitionData<std::string>::Enumeration pairs;
    ASSERT_EQ(data.GetEnumeration(pairs), 0);
    EXPECT_EQ(pairs, (ParameterDefinitionData<std::string>::Enumeration{{"low", "Low"}, {"high", "High"}}));
}

TEST(ParameterDefinitionEntry, EnumerationAsOneText)
{
    ParameterDefinitionData<int> ints(1, "a");
    ints.SetEnumerationText("2:Two;1:One");
    std::string text;
    EXPECT_EQ(ParameterDefinitionEntryImpl<int>(ints).GetEnumeration(text), 0);
    // Pairs keep the order in which they were given; they are not sorted by key.
    EXPECT_EQ(text, "2:Two;1:One");

    ParameterDefinitionData<double> doubles(2, "b");
    doubles.SetEnumerationText("0.1234567:Small;2.5:Mid;1e10:Big");
    EXPECT_EQ(ParameterDefinitionEntryImpl<double>(doubles).GetEnumeration(text), 0);
    // Keys are written with six significant digits, so 0.1234567 is rounded and 1e10 changes its
    // form. The text is therefore not an exact copy of the stored numbers.
    EXPECT_EQ(text, "0.123457:Small;2.5:Mid;1e+10:Big");

    // Bit set by the full constructor, but nothing to show.
    ParameterDefinitionData<int> empty(3, "c", "", "", "", "", "", 0);
    EXPECT_EQ(empty.GetAttributeFlags() & 16u, 16u);
    text = "untouched";
    // Unlike the getter for pairs, which returns 0 for an empty enumeration, the text getter needs
    // at least one pair.
    EXPECT_EQ(ParameterDefinitionEntryImpl<int>(empty).GetEnumeration(text), 1);
    EXPECT_EQ(text, "untouched");

    // Pairs left over from a failed parse stay invisible.
    ParameterDefinitionData<int> failed(4, "d");
    EXPECT_EQ(failed.SetEnumerationText("0:Off;1"), 3);
    EXPECT_EQ(ParameterDefinitionEntryImpl<int>(failed).GetEnumeration(text), 1);
}

// Which typed getters an entry of each value type answers (0 or 1) and which
// it refuses with 3.
template <typename T> std::shared_ptr<IParameterDefinitionEntry> MakeEntry()
{
    // The record has only a key and a name, so a matching getter can answer no better than 1.
    return std::make_shared<ParameterDefinitionEntryImpl<T>>(ParameterDefinitionData<T>(1, "p"));
}

TEST(ParameterDefinitionEntry, TypedGettersMatchTheValueType)
{
    struct Case
    {
        std::shared_ptr<IParameterDefinitionEntry> entry;
        // List types are 16 times the code of their element type: 1, 2 and 3 become 16, 32 and 48.
        int32_t type;
        // int, double, text, int list, double list, text list defaults; int and double enumeration pairs
        bool accepts[8];
    };
    const Case cases[] = {
        {MakeEntry<int>(), 1, {true, false, false, false, false, false, true, false}},
        {MakeEntry<double>(), 2, {false, true, false, false, false, false, false, true}},
        {MakeEntry<std::string>(), 3, {false, false, true, false, false, false, false, false}},
        {MakeEntry<std::vector<int>>(), 16, {false, false, false, true, false, false, true, false}},
        {MakeEntry<std::vector<double>>(), 32, {false, false, false, false, true, false, false, true}},
        {MakeEntry<std::vector<std::string>>(), 48, {false, false, false, false, false, true, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.entry->GetType(), c.type);
        int i = 0;
        double d = 0;
        std::string s;
        std::vector<int> vi;
        std::vector<double> vd;
        std::vector<std::string> vs;
        IntPairs ip;
        DoublePairs dp;
        // The type of each argument selects the overload, and the order must match the columns of
        // accepts.
        const int32_t got[8] = {c.entry->GetDefaultValue(i),  c.entry->GetDefaultValue(d),
                                c.entry->GetDefaultValue(s),  c.entry->GetDefaultValue(vi),
                                c.entry->GetDefaultValue(vd), c.entry->GetDefaultValue(vs),
                                c.entry->GetEnumeration(ip),  c.entry->GetEnumeration(dp)};
        for (int k = 0; k < 8; ++k)
        {
            EXPECT_EQ(got[k], c.accepts[k] ? 1 : 3) << "getter " << k;
        }
    }
}

TEST(ParameterDefinitionEntry, DefaultValueOfTheMatchingType)
{
    ParameterDefinitionData<std::vector<double>> data(9, "Coefficients");
    data.SetDefaultValue({1.0, 2.0});
    ParameterDefinitionEntryImpl<std::vector<double>> entry(data);
    std::vector<double> value;
    EXPECT_EQ(entry.GetDefaultValue(value), 0);
    EXPECT_EQ(value, (std::vector<double>{1.0, 2.0}));

    ParameterDefinitionEntryImpl<int> intEntry(ParameterDefinitionData<int>(1, "n", "", "", "", "", "", 4));
    double d = 8.0;
    // An int default is not converted to double: the getter refuses and leaves the output alone.
    EXPECT_EQ(intEntry.GetDefaultValue(d), 3);
    EXPECT_EQ(d, 8.0);
}

TEST(ParameterDefinitionEntry, Equality)
{
    auto make = [](int dimension, const std::string& unit)
    {
        ParameterDefinitionData<int> data(5, "Stage", "MS stage", "MS", unit, "%d", "1:MS;2:MS2", 1);
        data.SetDimension(dimension);
        return ParameterDefinitionEntryImpl<int>(data);
    };
    // The dimension does not take part in the comparison, whereas the unit does.
    EXPECT_TRUE(make(1, "").IsEqual(make(2, "")));
    EXPECT_FALSE(make(1, "").IsEqual(make(1, "x")));

    ParameterDefinitionEntryImpl<double> asDouble(
        ParameterDefinitionData<double>(5, "Stage", "MS stage", "MS", "", "%d", "1:MS;2:MS2", 1.0));
    ParameterDefinitionEntryImpl<int> asInt(
        ParameterDefinitionData<int>(5, "Stage", "MS stage", "MS", "", "%d", "1:MS;2:MS2", 1));
    // All fields agree, with 1 and 1.0 as defaults, so only the value type tells the two apart. It
    // is checked in both directions because either entry may be the one asked.
    EXPECT_FALSE(asInt.IsEqual(asDouble));
    EXPECT_FALSE(asDouble.IsEqual(asInt));

    // List defaults compare element by element.
    ParameterDefinitionData<std::vector<int>> a(1, "v"), b(1, "v");
    a.SetDefaultValue({1, 2});
    b.SetDefaultValue({1, 3});
    EXPECT_FALSE(ParameterDefinitionEntryImpl<std::vector<int>>(a).IsEqual(
        ParameterDefinitionEntryImpl<std::vector<int>>(b)));

    // Fields count whether or not their bit is set: pairs left over from a
    // failed parse make two otherwise blank records differ.
    ParameterDefinitionData<int> leftOver(1, "e"), blank(1, "e");
    EXPECT_EQ(leftOver.SetEnumerationText("0:Off;1"), 3);
    EXPECT_EQ(leftOver.GetAttributeFlags(), blank.GetAttributeFlags());
    EXPECT_FALSE(
        ParameterDefinitionEntryImpl<int>(leftOver).IsEqual(ParameterDefinitionEntryImpl<int>(blank)));

    ParameterDefinitionData<double> nan(1, "n");
    nan.SetDefaultValue(std::nan(""));
    ParameterDefinitionEntryImpl<double> nanEntry(nan);
    // NaN is unequal to itself, so the entry does not even equal itself. IsEqual must not take a
    // shortcut for identical objects.
    EXPECT_FALSE(nanEntry.IsEqual(nanEntry));
}
