#include "toolbox/chemistry/SumFormulaGrammar.h"

#include "tests/toolbox/chemistry/ChemistryTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace KORU::SUMFORMULA;
using KORU::TEST::Show;

namespace
{


struct Case
{
    const char* text;
    int32_t kind;
    ElementList expected;
};

void ExpectParses(const Case& c)
{
    EXPECT_EQ(Show(ParseString(c.text, c.kind)), Show(c.expected)) << c.text << " kind " << c.kind;
}

} // namespace

TEST(SumFormulaGrammar, ChemicalFormulasMergeIntoSortedEntries)
{
    const Case cases[] = {
        {"C6H12O6", 1, {{"C", 6}, {"H", 12}, {"O", 6}}},
        {"C 6 H 12 O 6 ", 1, {{"C", 6}, {"H", 12}, {"O", 6}}},
        {"CH3CH2OH", 1, {{"C", 2}, {"H", 6}, {"O", 1}}},
        {"NaCl", 1, {{"Cl", 1}, {"Na", 1}}},
        {"Ca(OH)2", 1, {{"Ca", 1}, {"H", 2}, {"O", 2}}},
        {"(CH3)2CHOH", 1, {{"C", 3}, {"H", 8}, {"O", 1}}},
        {"((CH3)2)2", 1, {{"C", 4}, {"H", 12}}},
        {"^13C2H6", 1, {{"H", 6}, {"^13C", 2}}},
        {"*C2", 1, {{"*C", 2}}},
        {"2H2O", 1, {{"H", 2}, {"O", 1}}},
        // The element pattern reads a capital and one small letter as one
        // symbol: "Cx" is a symbol of its own.
        {"Cx2", 1, {{"Cx", 2}}},
        {"H2O.5", 1, {{"H", 2}, {"O", 0.5}}},
        {"C.", 1, {{"C", 0}}},
        {"X<0.5C0.5N>2", 1, {{"X<0.5C0.5N>", 2}}},
        {"C{13,1}6", 1, {{"C{13,1}", 6}}},
        {":A2", 1, {{":A", 2}}},
        {"_Ac;3", 1, {{"_Ac;", 3}}},
        {"C)2(", 1, {{"(", 1}, {"C", 2}}},
        {"[C2H4]3", 1, {{"[C2H4]", 3}}},
        {"[CH2]", 1, {{"[C1H2]", 1}}},
        {"[C2H4", 1, {{"[C2H4", 1}}},
    };
    for (const Case& c : cases)
    {
        ExpectParses(c);
    }
}

TEST(SumFormulaGrammar, BracketsThatDoNotCheckGiveNothing)
{
    for (const char* text : {"(C2", "C]2", "[[C]]", "]C["})
    {
        EXPECT_TRUE(ParseString(text, 1).empty()) << text;
        EXPECT_FALSE(CheckBrackets(text)) << text;
        ElementList list{{"stale", 1}};
        EXPECT_FALSE(ParseChecked(list, text));
    }
    EXPECT_TRUE(CheckBrackets("C)2("));
    EXPECT_TRUE(CheckBrackets("[C2H4"));
}

TEST(SumFormulaGrammar, AnnotationsStayWithTheirSymbol)
{
    // A brace text with a semicolon is no annotation: the braces are
    // skipped and the numbers after them replace counts.
    const ElementList list = ParseString("C{1;3}2", 1);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, "C");
}

TEST(SumFormulaGrammar, ChargesTravelAsTheirPseudoSymbol)
{
    const Case cases[] = {
        {"C6H12O6^2+", 1, {{"#z", 2}, {"C", 6}, {"H", 12}, {"O", 6}}},
        {"^3-", 1, {{"#z", -3}}},
        {"^1-", 1, {{"#z", -1}}},
        {"^+", 1, {}},
        // A charge beyond the 32-bit range is dropped.
        {"C^99999999999+", 1, {{"C", 1}}},
        {"C^2147483648-", 1, {{"C", 1}}},
        {"C^2147483647+", 1, {{"#z", 2147483647.0}, {"C", 1}}},
    };
    for (const Case& c : cases)
    {
        ExpectParses(c);
    }
}

TEST(SumFormulaGrammar, SingleLetterCodesAndGroupSequences)
{
    const Case cases[] = {
        {"ACD", 2, {{":A", 1}, {":C", 1}, {":D", 1}}},
        {"A2C", 2, {{":A", 2}, {":C", 1}}},
        {"ab", 2, {{":a", 1}, {":b", 1}}},
        {",", 2, {{":,", 1}}},
        {"12", 2, {}},
        {"_Ac;_Gly;2", 3, {{"_Ac;", 1}, {"_Gly;", 2}}},
        {"C6H12O6", 4, {}},
        {"C6H12O6", 0, {}},
    };
    for (const Case& c : cases)
    {
        ExpectParses(c);
    }
}

TEST(SumFormulaGrammar, DeepParenthesesGiveAnEmptyList)
{
    const auto nested = [](std::size_t depth) {
        return std::string(depth, '(') + "CH2" + std::string(depth, ')') + "2";
    };
    const ElementList ok = ParseString(nested(kMaxParenthesisDepth - 1), 1);
    ASSERT_EQ(ok.size(), 2u);
    EXPECT_EQ(ok[0].second, 2.0);
    EXPECT_TRUE(ParseString(nested(kMaxParenthesisDepth + 1), 1).empty());
    EXPECT_TRUE(ParseString(nested(5000), 1).empty());
}

TEST(SumFormulaGrammar, HostileTextNeverThrows)
{
    for (const std::string& text : {std::string(20000, '<'), std::string(20000, '{'), std::string(20000, '^')})
    {
        EXPECT_NO_THROW(ParseString(text, 1)) << text.substr(0, 3);
    }
}

TEST(SumFormulaGrammar, CompactTextsAndTheirCheck)
{
    EXPECT_EQ(ToCompactString({{"C", 6}, {"H", 12}, {"O", 6}}), "C6H12O6");
    EXPECT_EQ(ToCompactString({{"C", 1e6}, {"H", 2.5e-5}}), "C1000000H0.000025");
    EXPECT_TRUE(ReproducesText("C6 H12", {{"C6", 1}, {"H12", 1}}));
    EXPECT_FALSE(ReproducesText("C6H12", {{"C", 6}, {"H", 12}}));
    // Counts written by the toolkit read back as the same counts.
    for (const double count : {1e6, 2.5e-5, 123456789.0, 0.5})
    {
        const ElementList back = ParseString(ToCompactString({{"C", count}}), 1);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_DOUBLE_EQ(back[0].second, count);
    }
}

// The matches of the three expressions over the fixture texts equal those of
// an independent Perl run (make_grammar_tokens.pl).
TEST(SumFormulaGrammar, ExpressionsMatchAsPerlMatches)
{
    std::ifstream in(std::string(KORU_CHEMISTRY_FIXTURES) + "/grammar_tokens.txt");
    ASSERT_TRUE(in.is_open());
    std::string line;
    int32_t kind = 0;
    std::string text;
    std::vector<std::string> expected;
    std::size_t texts = 0;
    const auto check = [&]() {
        if (text.empty() && expected.empty())
        {
            return;
        }
        std::vector<std::string> actual;
        const boost::regex& re = *ExpressionOfKind(kind);
        const std::size_t groups = re.mark_count();
        boost::regex_grep(
            [&](const boost::smatch& m) {
                std::string row = "M\t" + std::to_string(m.position(static_cast<std::size_t>(0)));
                for (std::size_t g = 1; g <= groups; ++g)
                {
                    row += "\t" + (m[static_cast<int>(g)].matched ? m[static_cast<int>(g)].str() : std::string());
                }
                actual.push_back(row);
                return true;
            },
            text.cbegin(), text.cend(), re);
        // Perl reports an empty match at the very end of the text also
        // right after a match that ends there; the grep stops at such a
        // match instead. That one row is left out.
        std::vector<std::string> perl = expected;
        const std::string emptyAtEnd = "M\t" + std::to_string(text.size()) + std::string(groups, '\t');
        if (!perl.empty() && perl.back() == emptyAtEnd && !actual.empty() && actual.back() != emptyAtEnd)
        {
            perl.pop_back();
        }
        EXPECT_EQ(actual, perl) << "kind " << kind << " text " << text;
        ++texts;
    };
    while (std::getline(in, line))
    {
        if (line.rfind("T\t", 0) == 0)
        {
            check();
            const std::size_t tab = line.find('\t', 2);
            kind = std::stoi(line.substr(2, tab - 2));
            text = line.substr(tab + 1);
            expected.clear();
        }
        else
        {
            expected.push_back(line);
        }
    }
    check();
    EXPECT_GT(texts, 100u);
}

// Plain formula texts (element symbols, counts, brackets) are cut without
// the expression: the tokens, empty ones included, equal the expression's
// on the fixture texts, on hand-picked edge cases and on random texts over
// that alphabet.
TEST(SumFormulaGrammar, PlainFormulaTextsTokenizeAsTheExpressionDoes)
{
    const auto expectSame = [](const std::string& text) {
        ElementList fast;
        ElementList slow;
        Tokenize(text, fast, ChemicalFormula);
        TokenizeByExpression(text, slow, ChemicalFormula);
        ASSERT_EQ(Show(fast), Show(slow)) << text;
        ASSERT_EQ(fast.size(), slow.size()) << text;
        // Counts to the last bit, beyond the digits the text shows.
        for (std::size_t k = 0; k < fast.size(); ++k)
        {
            ASSERT_EQ(fast[k].second, slow[k].second) << text << " token " << k;
        }
    };
    for (const char* text : {"C6H12O6", "Ca(OH)2", "(CH3)2CHOH", "((CH3)2)2", "[C2H4]3", "2H2O", "Cx2", "Cxy5",
                             "H2O.5", "C.", "C..5", ").", "]3.5.", "x", "xy", "C)2(", "[[C]]", "5", ".", "Fe2(SO4)3",
                             "C1.5H.25", "aBc", "Cc3d4", "C999999999999999999999999999", "C999999999999999",
                             "C9007199254740993", "C0000000000000000001", "C123456789012345.6", "(C2)12345678901234567"})
    {
        expectSame(text);
    }
    std::mt19937 random(77);
    // Long digit runs, read to the last bit as strtod reads them.
    for (int round = 0; round < 500; ++round)
    {
        std::string text = "C";
        const std::size_t digits = 14 + random() % 9;
        for (std::size_t k = 0; k < digits; ++k)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        expectSame(text);
    }
    const std::string alphabet = "CHNOSFeclx0123456789..()[]";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 14);
    for (int round = 0; round < 20000; ++round)
    {
        std::string text;
        const std::size_t n = length(random);
        for (std::size_t k = 0; k < n; ++k)
        {
            text += alphabet[pick(random)];
        }
        expectSame(text);
    }
}

// Equal symbols are summed from 0 in text order, for short token lists and
// for long ones alike.
TEST(SumFormulaGrammar, EqualSymbolsSumInTextOrder)
{
    // Carbon's large first count swallows the ones after it only when they
    // are added in text order.
    const double counts[] = {1e16, 0.1, 1.0, 0.7, 1.0, 0.3, 1.0, 2.5, 1.0, 0.2, 1.0, 3.3};
    for (const std::size_t tokens : {std::size_t{6}, std::size_t{31}, std::size_t{33}, std::size_t{120}})
    {
        std::string text;
        double carbon = 0.0;
        double hydrogen = 0.0;
        for (std::size_t k = 0; k < tokens; ++k)
        {
            const double count = counts[k % std::size(counts)];
            std::ostringstream token;
            token.precision(17);
            token << (k % 2 == 1 ? "H" : "C") << count;
            text += token.str();
            (k % 2 == 1 ? hydrogen : carbon) += count;
        }
        const ElementList merged = ParseString(text, ChemicalFormula);
        ASSERT_EQ(merged.size(), 2u) << text;
        EXPECT_EQ(merged[0].first, "C");
        EXPECT_EQ(merged[0].second, carbon) << tokens;
        EXPECT_EQ(merged[1].first, "H");
        EXPECT_EQ(merged[1].second, hydrogen) << tokens;
    }
}
