/*
 * Runs the text and time-stamp helpers over tables of inputs and expected results. Each
 * parameterised suite pairs a small struct of literals with one test body, so covering a new input
 * means adding a row to the table below that body. Helpers that work in place get a fresh copy of
 * the text, and output arguments start with old content where leaving it behind would be an error.
 * The date-time tests at the end tell two kinds of bad text apart: text whose form is not
 * recognised leaves the value as it was, while recognised text with an impossible field throws.
 */
#include "dataaccess/DataAccessException.h"
#include "dataaccess/StringHelpers.h"
#include "foundation/DrlException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KORU::OMRA;
using namespace KORU::OMRA::StringUtil;
using KORU::DRL::GENERIC::CDateTime;

namespace
{

struct TextCase
{
    const char* input;
    const char* expected;
};

class TrimCases : public ::testing::TestWithParam<TextCase>
{
};

// The order matters: one line feed goes from each end first, and blanks and tabs go afterwards.
// "\n a \n" therefore becomes "a", but "\t\nword" keeps its line feed, because the tab still hid
// it when line feeds were removed.
TEST_P(TrimCases, RemovesOneLineFeedEachSideThenBlanksAndTabs)
{
    std::string text = GetParam().input;
    Trim(text);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TrimCases,
                         ::testing::Values(TextCase{"", ""}, TextCase{"\n word", "word"},
                                           TextCase{"\n\nword", "\nword"}, TextCase{"word\n\n", "word\n"},
                                           TextCase{" \t word \t ", "word"}, TextCase{"\n", ""},
                                           TextCase{"\n\n", ""}, TextCase{" \t ", ""},
                                           TextCase{" a b ", "a b"}, TextCase{"\t\nword", "\nword"},
                                           TextCase{"\n a \n", "a"}));

struct StripCase
{
    const char* input;
    const char* expected;
};

class StripCases : public ::testing::TestWithParam<StripCase>
{
};

// An opening bracket is removed without a closing one and the other way round, at most one per
// side, so "<<a>>" gives "<a>". A text of a single character stays as it is, even if it is a
// bracket, whereas "<>" becomes empty.
TEST_P(StripCases, RemovesEachBracketIndependently)
{
    std::string text = GetParam().input;
    StripEnclosing(text, '<', '>');
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StripCases,
                         ::testing::Values(StripCase{"<", "<"}, StripCase{">", ">"}, StripCase{"", ""},
                                           StripCase{"abc>", "abc"}, StripCase{"<abc", "abc"},
                                           StripCase{"<abc>", "abc"}, StripCase{"<>", ""},
                                           StripCase{"<<a>>", "<a>"}, StripCase{"a<b>c", "a<b>c"}));

TEST(CaseConversion, EveryCharacterIncludingHighBytes)
{
    // The last byte lies outside ASCII and must come through both conversions unchanged, as must
    // the digit, the dot and the underscore.
    std::string text = "Analysis.qel_IDX 1\xE4";
    ToUpper(text);
    EXPECT_EQ(text, "ANALYSIS.QEL_IDX 1\xE4");
    ToLower(text);
    EXPECT_EQ(text, "analysis.qel_idx 1\xE4");
}

struct SplitCase
{
    const char* text;
    std::vector<std::string> parts;
};

class SplitCases : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitCases, DropsEmptyPieces)
{
    // The old entries must be gone afterwards: the helper replaces the content of the vector and
    // does not append to it.
    std::vector<std::string> parts{"left", "over"};
    SplitText(parts, ';', GetParam().text);
    EXPECT_EQ(parts, GetParam().parts);
}

// Pieces of length zero are dropped, but a blank is a piece: " ; " gives two entries of one blank
// each, while ";;;" gives none.
INSTANTIATE_TEST_SUITE_P(Table, SplitCases,
                         ::testing::Values(SplitCase{";one;;two;", {"one", "two"}}, SplitCase{"one", {"one"}},
                                           SplitCase{"", {}}, SplitCase{";;;", {}},
                                           SplitCase{"a;b;c", {"a", "b", "c"}},
                                           SplitCase{" ; ", {" ", " "}}));

struct FindCase
{
    const char* text;
    const char* pattern;
    std::string::size_type position;
};

class FindCases : public ::testing::TestWithParam<FindCase>
{
};

TEST_P(FindCases, FirstWholeOccurrence)
{
    EXPECT_EQ(FindSubstring(GetParam().text, GetParam().pattern), GetParam().position);
}

// An empty pattern is found at 0 in "abc" but not in an empty text, which differs from
// std::string::find. The comparison respects case, so "b" is not found in "ABC".
INSTANTIATE_TEST_SUITE_P(Table, FindCases,
                         ::testing::Values(FindCase{"abcdef", "ef", 4},
                                           FindCase{"abcde", "efg", std::string::npos},
                                           FindCase{"abab", "ab", 0}, FindCase{"xabab", "bab", 2},
                                           FindCase{"", "", std::string::npos},
                                           FindCase{"ab", "abc", std::string::npos}, FindCase{"abc", "", 0},
                                           FindCase{"ABC", "b", std::string::npos}));

struct RemoveCase
{
    const char* text;
    const char* part;
    const char* expected;
};

class RemoveCases : public ::testing::TestWithParam<RemoveCase>
{
};

TEST_P(RemoveCases, RemovesEveryOccurrenceWithoutRegardToCase)
{
    std::string text = GetParam().text;
    RemoveNoCase(text, GetParam().part);
    EXPECT_EQ(text, GetParam().expected);
}

// Matches are taken from left to right without overlap, so "XXXX" loses "xx" twice and ends empty.
// An empty part removes nothing.
INSTANTIATE_TEST_SUITE_P(Table, RemoveCases,
                         ::testing::Values(RemoveCase{"COMPRESSOR_X.dll", ".DLL", "COMPRESSOR_X"},
                                           RemoveCase{"a.DLLb.dLlc", ".dll", "abc"},
                                           RemoveCase{"aabb", "ab", "ab"}, // a removal is not searched again
                                           RemoveCase{"nothing", "xyz", "nothing"},
                                           RemoveCase{"keep", "", "keep"}, RemoveCase{"", "x", ""},
                                           RemoveCase{"XXXX", "xx", ""}));

TEST(TimeStamps, TicksPerSecondAndMicroseconds)
{
    // The result is the whole-number quotient of 1000000 and the base. A base of 3 gives 333333,
    // and a base above a million gives 0 without an error.
    EXPECT_EQ(TicksPerSecond(1), 1000000u);
    EXPECT_EQ(TicksPerSecond(100), 10000u);
    EXPECT_EQ(TicksPerSecond(999999), 1u);
    EXPECT_EQ(TicksPerSecond(3), 333333u);
    EXPECT_EQ(TicksPerSecond(2000000), 0u);
    EXPECT_DOUBLE_EQ(MicrosecondsToSeconds(1500000), 1.5);
    EXPECT_DOUBLE_EQ(MicrosecondsToSeconds(0), 0.0);
    // The largest 64-bit value has more digits than a double can hold, so this compares within the
    // few units of rounding that EXPECT_DOUBLE_EQ allows.
    EXPECT_DOUBLE_EQ(MicrosecondsToSeconds(18446744073709551615ull), 18446744073709.551615);
}

TEST(TimeStamps, ZeroBaseIsAContentErrorNotADivisionByZero)
{
    try
    {
        (void)TicksPerSecond(0);
        FAIL() << "no exception";
    }
    catch (const COMRAContentException& e)
    {
        EXPECT_EQ(e.GetCode(), 18u);
        EXPECT_STREQ(e.what(), "invalid time stamp base");
    }
}

// ------------------------------------------------------------ date-time texts

struct ParseCase
{
    const char* text;
    bool parsed;
    // These fields are read only when parsed is true; the rows for refused texts fill them with
    // zeros.
    int year, month, day, hour, minute, second;
};

class ParseDateTimeCases : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseDateTimeCases, SetsTheValueOrLeavesItUntouched)
{
    const ParseCase& c = GetParam();
    // The 456 milliseconds make an untouched value differ from a parsed one, whose milliseconds
    // are expected to be 0.
    const CDateTime before(1999, 12, 31, 1, 2, 3, 456);
    CDateTime value = before;
    ParseDateTime(value, c.text, '-', ':', 'T');
    if (!c.parsed)
    {
        EXPECT_EQ(value, before) << c.text;
        // The variant that returns its result has no earlier value to keep, so it reports the same
        // refusal as an invalid date-time.
        EXPECT_FALSE(ParseDateTimeString(c.text, '-', ':', 'T').IsValid()) << c.text;
        return;
    }
    // A fraction and a zone offset are accepted but have no effect: "07:08:09.123+02:00" still
    // gives 7:08:09 with 0 milliseconds.
    const CDateTime expected(c.year, c.month, c.day, c.hour, c.minute, c.second, 0);
    EXPECT_EQ(value, expected) << c.text;
    EXPECT_EQ(ParseDateTimeString(c.text, '-', ':', 'T'), expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseDateTimeCases,
    ::testing::Values(ParseCase{"2008-05-06T07:08:09", true, 2008, 5, 6, 7, 8, 9},
                      ParseCase{"  <2008-05-06T07:08:09>\t", true, 2008, 5, 6, 7, 8, 9},
                      ParseCase{"\n2008-05-06T07:08:09.123+02:00\n", true, 2008, 5, 6, 7, 8, 9},
                      ParseCase{"Tue May 06 07:08:09 2008", true, 2008, 5, 6, 7, 8, 9},
                      ParseCase{"Thu Oct  9 23:59:01 2008", true, 2008, 10, 9, 23, 59, 1},
                      ParseCase{"wed dec 31 00:00:00 2008", true, 2008, 12, 31, 0, 0, 0},
                      ParseCase{"2008-05-06T07:08:09Z", false, 0, 0, 0, 0, 0, 0},
                      ParseCase{"Tue May 06 07:08:09 UTC 2008", false, 0, 0, 0, 0, 0, 0},
                      ParseCase{"Tue Foo 06 07:08:09 2008", false, 0, 0, 0, 0, 0, 0},
                      ParseCase{"2008-05-06", false, 0, 0, 0, 0, 0, 0},
                      ParseCase{"", false, 0, 0, 0, 0, 0, 0},
                      ParseCase{"not a date", false, 0, 0, 0, 0, 0, 0},
                      // numbers beyond their fields are not read at all
                      ParseCase{"70000-05-06T07:08:09", false, 0, 0, 0, 0, 0, 0},
                      ParseCase{"2008-4294967297-01T00:00:00", false, 0, 0, 0, 0, 0, 0}));

TEST(ParseDateTimeCases, IllegalFieldsAreRefusedNotWrapped)
{
    CDateTime value;
    // Here the form is right but a field is out of range. Month 257 would turn into 1 if it were
    // cut to a byte, so it checks that the range test comes before any narrowing. Month 4294967295
    // still fits 32 bits and throws, while 4294967297 in the table above does not fit and is not
    // read at all.
    for (const char* text : {"2008-13-06T07:08:09", "2008-05-06T24:08:09", "2008-257-01T00:00:00",
                             "2008-4294967295-01T00:00:00", "Tue May 32 07:08:09 2008"})
    {
        try
        {
            ParseDateTime(value, text, '-', ':', 'T');
            ADD_FAILURE() << "no exception for " << text;
        }
        catch (const KORU::DRL::GENERIC::CDrlSuppException& e)
        {
            EXPECT_EQ(e.GetSuppCode(), 49u) << text;
        }
        catch (...)
        {
            ADD_FAILURE() << "other exception for " << text;
        }
        // The returning variant does not let the exception out; it answers with an invalid value.
        EXPECT_FALSE(ParseDateTimeString(text, '-', ':', 'T').IsValid()) << text;
    }
    // The same value went through each failed call, so this shows that none of them stored part of
    // a date before throwing.
    EXPECT_FALSE(value.IsValid());
}

TEST(ParseDateTimeCases, OtherSeparators)
{
    CDateTime value;
    // The separators are arguments for all three places, and a blank may stand between date and
    // time.
    ParseDateTime(value, "2008/05/06 07.08.09", '/', '.', ' ');
    EXPECT_EQ(value, CDateTime(2008, 5, 6, 7, 8, 9, 0));
}

} // namespace
