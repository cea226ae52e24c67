/*
 * Tests the formula tokenizer stage by stage and as a whole. A text is turned into character
 * classes, reduced to its outermost brackets, marked and split into parts; expansion uses brackets
 * and multipliers to give a flat formula, which is then normalised into words and parsed into
 * symbols and counts. Counts written by expansion must be readable by the parser, so both
 * directions are checked together. Failure cases pin the return value and also what is left in the
 * output.
 */
#include "toolbox/chemistry/ParsingTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

const CParsingTools kTools;

// Only the outermost group carries a multiplier: Nested(2) is "((CH2))2". The expansion is
// therefore C2H4 at any depth that is accepted.
std::string Nested(std::size_t depth)
{
    return std::string(depth, '(') + "CH2" + std::string(depth, ')') + "2";
}

} // namespace

TEST(FormulaTokenizer, ExpandsBracketGroups)
{
    struct Case
    {
        const char* input;
        const char* expanded;
    };
    // Groups are worked from the inside out: in ((CH3)2N)3P the inner group gives C2H6N, and the
    // multiplier 3 turns that into C6H18N3 before P follows.
    const Case cases[] = {
        {"Fe2(SO4)3", "Fe2S3O12"},
        {"(CH3)2CO", "C2H6CO"},
        {"C(CH3)3OH", "CC3H9OH"},
        {"Ca(OH)2", "CaO2H2"},
        {"((CH3)2N)3P", "C6H18N3P"},
        {"C2(H2O)10", "C2H20O10"},
        {"(CH3)", "CH3"},
        {"H2(O)", "H2O"},
        {"C6 H12 O6", "C6H12O6"},
        // A decimal multiplier counts by its integer part.
        {"(CH2)2.5", "C2H4"},
        {"(CH2)2", "C2H4"},
        // Symbols of different parts are not merged.
        {"CH2(CH2)2", "CH2C2H4"},
        // Counts are written back in plain decimal, never with an exponent.
        {"(CH0.00002)2", "C2H0.00004"},
        {"(C500000)3", "C1500000"},
        {"(C0.5)3", "C1.5"},
    };
    for (const Case& c : cases)
    {
        std::string out;
        EXPECT_TRUE(kTools.ExpandFormula(c.input, out)) << c.input;
        EXPECT_EQ(out, c.expanded) << c.input;
    }
}

TEST(FormulaTokenizer, ExpandedCountsReadBack)
{
    struct Case
    {
        const char* input;
        const char* symbol;
        double count;
    };
    const Case cases[] = {
        {"(CH0.00002)2", "H", 0.00004}, {"(C500000)3", "C", 1500000.0}, {"(C0.000000001)3", "C", 3e-9}};
    // Feeds the expanded text to the parser, which would misread a count such as 3e-09. The
    // element checked is the last one in each formula, hence back().
    for (const Case& c : cases)
    {
        std::string out;
        ASSERT_TRUE(kTools.ExpandFormula(c.input, out)) << c.input;
        std::vector<std::string> symbols;
        std::vector<double> counts;
        ASSERT_TRUE(kTools.ParseFormula(out, symbols, counts)) << out;
        EXPECT_EQ(symbols.back(), c.symbol) << out;
        EXPECT_DOUBLE_EQ(counts.back(), c.count) << out;
    }
}

TEST(FormulaTokenizer, RefusesUnbalancedEmptyAndUnreadableInput)
{
    struct Case
    {
        const char* input;
        const char* out;
    };
    // On failure the output holds the input without its blanks, unexpanded, as "C (H2" to "C(H2"
    // shows.
    const Case cases[] = {
        {"C(H", "C(H"},
        {")(", ")("},
        {"C (H2", "C(H2"},
        // An inner formula that does not read fails the whole expansion.
        {"(2H)3", "(2H)3"},
    };
    for (const Case& c : cases)
    {
        // The old content shows that a failed call still overwrites the output.
        std::string out = "stale";
        EXPECT_FALSE(kTools.ExpandFormula(c.input, out)) << c.input;
        EXPECT_EQ(out, c.out) << c.input;
    }
    std::string out;
    EXPECT_FALSE(kTools.ExpandFormula("", out));
    // ExpandBrackets works in place, so after a failure the caller must find its text as it was.
    std::string text = "C(H";
    EXPECT_FALSE(kTools.ExpandBrackets(text));
    EXPECT_EQ(text, "C(H");
}

TEST(FormulaTokenizer, DeepNestingFailsCleanlyAtTheLimit)
{
    std::string out;
    // The limit itself is still accepted and one level more is refused, which pins the boundary
    // exactly. The depth of 100000 checks that far deeper input is refused too, without exhausting
    // the stack.
    ASSERT_TRUE(kTools.ExpandFormula(Nested(CParsingTools::kMaxNestingDepth), out));
    EXPECT_EQ(out, "C2H4");
    EXPECT_FALSE(kTools.ExpandFormula(Nested(CParsingTools::kMaxNestingDepth + 1), out));
    EXPECT_EQ(out, Nested(CParsingTools::kMaxNestingDepth + 1));
    EXPECT_FALSE(kTools.ExpandFormula(Nested(100000), out));
}

TEST(FormulaTokenizer, ClassesAndMarkersRenderAsText)
{
    const std::vector<int32_t> codes = kTools.ClassifyCharacters("Fe2(SO4)3");
    // Only the digits behind a closing bracket are class n; the 2 of Fe2 and the 4 inside the
    // group count as ordinary text x.
    EXPECT_EQ(kTools.ClassesToText(codes), "xxx(xxx)n");
    const std::vector<int32_t> outer = kTools.KeepOuterBrackets(codes);
    // The ones stand at the positions of the opening and closing bracket, 3 and 7 counted from
    // zero.
    EXPECT_EQ(kTools.MarkersToText(kTools.MarkBracketPairs(outer)), "000100010");
    // Inner brackets and their multiplier turn into x, so only the outer group remains to split
    // at. The decimal point belongs to the multiplier, hence three n for 3.5.
    EXPECT_EQ(kTools.ClassesToText(kTools.KeepOuterBrackets(kTools.ClassifyCharacters("((CH3)2N)3.5P"))),
              "(xxxxxxx)nnnx");
    EXPECT_TRUE(kTools.AreBracketsBalanced({}));
    // The numbers of opening and closing brackets match here, so the check has to follow their
    // order and not just count them.
    EXPECT_FALSE(kTools.AreBracketsBalanced(kTools.ClassifyCharacters(")(")));
}

TEST(FormulaTokenizer, SplitsAtOuterGroups)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> parts;
    };
    // A multiplier stays with the group it follows, and text between groups becomes a part of its
    // own. Adjacent groups produce no empty part between them.
    const Case cases[] = {
        {"C(CH3)3OH", {"C", "(CH3)3", "OH"}},
        {"(CH3)2CO", {"(CH3)2", "CO"}},
        {"H2(O)", {"H2", "(O)"}},
        {"(A)(B)2", {"(A)", "(B)2"}},
    };
    for (const Case& c : cases)
    {
        // The stages depend on each other in this order: classes, outer brackets, pair markers,
        // then the split, which needs both the markers and the classes.
        const std::vector<int32_t> outer = kTools.KeepOuterBrackets(kTools.ClassifyCharacters(c.text));
        EXPECT_EQ(kTools.SplitAtBrackets(c.text, kTools.MarkBracketPairs(outer), outer), c.parts) << c.text;
    }
}

TEST(FormulaTokenizer, NormalisesIntoSymbolAndCountWords)
{
    struct Case
    {
        const char* input;
        const char* normalized;
    };
    // A symbol without a count gets the count 1, and a decimal comma becomes a point. A caret or
    // star starts a new symbol word, so C^13CH4 yields C, ^13C and H separately.
    const Case cases[] = {
        {"C6H12O6", "C 6 H 12 O 6"},   {"C2H5OH", "C 2 H 5 O 1 H 1"},   {"CaCl2", "Ca 1 Cl 2"},
        {"^13C2H6", "^13C 2 H 6"},     {"C1,5H3", "C 1.5 H 3"},         {"CH3C*H3", "C 1 H 3 C 1 *H 3"},
        {"", ""},                      {"C^13CH4", "C 1 ^13C 1 H 4"},
    };
    for (const Case& c : cases)
    {
        // The empty input must clear this old content.
        std::string out = "stale";
        kTools.NormalizeFormula(c.input, out);
        EXPECT_EQ(out, c.normalized) << c.input;
    }
}

TEST(FormulaTokenizer, ParsesPairsAndSumsRepeatedSymbols)
{
    struct Case
    {
        const char* formula;
        bool ok;
        std::vector<std::string> symbols;
        std::vector<double> counts;
    };
    // Repeated symbols are summed at their first position: CH3CH2OH gives C 1 + 1 = 2, H 3 + 2 + 1
    // = 6 and O 1.
    const Case cases[] = {
        {"CH3CH2OH", true, {"C", "H", "O"}, {2, 6, 1}},
        {"^13CH4", true, {"^13C", "H"}, {1, 4}},
        {"C1,5H3", true, {"C", "H"}, {1.5, 3}},
        // A leading digit leaves a symbol word where a count belongs.
        {"2H", false, {"2"}, {}},
        {"", true, {}, {}},
        // A symbol without a count word, and counts that are no numbers.
        {"^13", false, {}, {}},
        {"H2^13", false, {"H"}, {2}},
        {"2nan", false, {}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> symbols;
        std::vector<double> counts;
        EXPECT_EQ(kTools.ParseFormula(c.formula, symbols, counts), c.ok) << c.formula;
        // A refused formula with no expected counts is checked by its return value alone. "H2^13"
        // shows that pairs read before the failure stay in the outputs.
        if (c.ok || !c.counts.empty())
        {
            EXPECT_EQ(symbols, c.symbols) << c.formula;
            EXPECT_EQ(counts, c.counts) << c.formula;
        }
    }
}

TEST(FormulaTokenizer, CountTextsArePlainDecimal)
{
    struct Case
    {
        double count;
        const char* text;
    };
    // Fractions keep six significant digits, as 1/3 and 6.00005 show, while whole numbers are
    // written in full, so 123456789 loses nothing.
    const Case cases[] = {
        {2.0, "2"},           {4.5, "4.5"},          {0.0001, "0.0001"},      {999999.0, "999999"},
        {1e6, "1000000"},     {2.5e-5, "0.000025"},  {123456789.0, "123456789"}, {1.0 / 3.0, "0.333333"},
        {0.0, "0"},           {6.00005, "6.00005"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CParsingTools::FormatCount(c.count), c.text) << c.count;
    }
}
