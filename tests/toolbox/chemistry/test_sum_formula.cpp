/*
 * Checks sum formulas from parsing through arithmetic, comparison and output, along with the
 * expander that replaces labels, groups and bracket units by their definitions. A formula is built
 * from text, a notation kind and optional definitions, or from ready element lists, and keeps a
 * sorted list of elements with counts plus an optional charge. Most checks compare that list
 * through Show, which prints name=count pairs, so they cover order as well as values.
 */
#include "toolbox/chemistry/FormulaExpander.h"
#include "toolbox/chemistry/SumFormula.h"

#include "tests/toolbox/chemistry/ChemistryTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

using namespace KORU::SUMFORMULA;
using KORU::TEST::Show;

namespace
{


CSumFormula Formula(const std::string& text)
{
    return CSumFormula(text, ChemicalFormula);
}

const DefinitionList kResidues = {{"A", "C3H5NO"}, {"G", "C2H3NO"}};

} // namespace

TEST(SumFormula, ElementsComeInElementOrderWithTheirCanonicalText)
{
    struct Case
    {
        const char* text;
        const char* elements;
        const char* canonical;
    };
    // C comes first, then H, then the remaining names in character order, so Cl precedes Na and
    // ^13C follows H. Repeated elements are summed: CH3CH2OH has 3 + 2 + 1 = 6 H.
    const Case cases[] = {
        {"C6H12O6", "C=6 H=12 O=6 ", "C 6 H 12 O 6 "},
        {"H2O", "H=2 O=1 ", "H 2 O 1 "},
        {"CH3CH2OH", "C=2 H=6 O=1 ", "C 2 H 6 O 1 "},
        {"NaCl", "Cl=1 Na=1 ", "Cl 1 Na 1 "},
        {"CHCl3", "C=1 H=1 Cl=3 ", "C 1 H 1 Cl 3 "},
        {"C1.5", "C=1.5 ", "C 1.5 "},
        {"^13CCH4", "C=1 H=4 ^13C=1 ", "C 1 H 4 ^13C 1 "},
        {"", "", ""},
        // Counts are written so that they read back.
        {"C1000000", "C=1e+06 ", "C 1000000 "},
        {"C0.000025", "C=2.5e-05 ", "C 0.000025 "},
    };
    for (const Case& c : cases)
    {
        const CSumFormula formula = Formula(c.text);
        EXPECT_EQ(Show(formula.GetElements()), c.elements) << c.text;
        EXPECT_EQ(formula.GetString(), c.canonical) << c.text;
        // The canonical text must parse back to an equal formula, which is why counts are written
        // there without an exponent, unlike in Show.
        EXPECT_EQ(Formula(formula.GetString()), formula) << c.text;
    }
    EXPECT_EQ(Formula("OHC"), Formula("CHO"));
}

TEST(SumFormula, ChargeIsTakenFromTheText)
{
    const CSumFormula charged = Formula("C6H12O6^2+");
    EXPECT_TRUE(charged.HasCharge());
    EXPECT_EQ(charged.GetCharge(), 2);
    // The charge is kept apart from the elements, so it appears neither as a count nor among the
    // entries.
    EXPECT_EQ(charged.GetCount("#z"), 0.0);
    EXPECT_EQ(charged.GetNumberOfEntries(), 3u);

    const CSumFormula anion = Formula("^1-");
    EXPECT_TRUE(anion.GetElements().empty());
    EXPECT_EQ(anion.GetCharge(), -1);

    CSumFormula neutral = Formula("H2O");
    EXPECT_FALSE(neutral.HasCharge());
    neutral.SetCharge(3);
    EXPECT_TRUE(neutral.HasCharge());
    neutral.SetCharge(CSumFormula::kNoCharge);
    EXPECT_FALSE(neutral.HasCharge());
    // The number does not fit a 32-bit integer, and the formula then reports no charge instead of
    // a truncated one.
    EXPECT_FALSE(Formula("C^99999999999+").HasCharge());
}

TEST(SumFormula, ArithmeticAddsSubtractsAllOrNothingAndScales)
{
    const CSumFormula glucose = Formula("C6H12O6");
    const CSumFormula water = Formula("H2O");
    EXPECT_EQ(Show((glucose - water).GetElements()), "C=6 H=10 O=5 ");
    // O would fall to 1 - 2 = -1, so the whole subtraction is dropped and H keeps its 2 as well.
    // The next case is refused because water has no C to take from.
    EXPECT_EQ(Show((water - Formula("H2O2")).GetElements()), "H=2 O=1 ");
    EXPECT_EQ(Show((water - Formula("CH2")).GetElements()), "H=2 O=1 ");
    EXPECT_EQ(Show((water + Formula("NaCl")).GetElements()), "H=2 Cl=1 Na=1 O=1 ");
    EXPECT_EQ(Show((Formula("C2H4") * 1.5).GetElements()), "C=3 H=6 ");
    EXPECT_EQ(Show((2.0 * water).GetElements()), "H=4 O=2 ");

    const CSumFormula none = Formula("CH4") - Formula("CH4");
    // Elements that reach zero stay in the list, so this result differs from an empty formula
    // although neither is less than the other. Both <= and >= can therefore hold without equality.
    EXPECT_EQ(Show(none.GetElements()), "C=0 H=0 ");
    const CSumFormula empty;
    EXPECT_NE(none, empty);
    EXPECT_FALSE(none < empty);
    EXPECT_FALSE(empty < none);
    EXPECT_TRUE(none <= empty && none >= empty);
}

TEST(SumFormula, OrderingAndContainment)
{
    EXPECT_TRUE(Formula("CH4") < Formula("CH5"));
    EXPECT_TRUE(Formula("CH4") < Formula("CH4O"));
    EXPECT_TRUE(Formula("C2") > Formula("C"));
    EXPECT_FALSE(Formula("C") < Formula("C"));

    const CSumFormula glucose = Formula("C6H12O6");
    EXPECT_TRUE(glucose.Contains(Formula("H2O")));
    EXPECT_TRUE(Formula("H2O").IsContainedIn(glucose));
    EXPECT_FALSE(Formula("H2O").Contains(glucose));
    // A required count of zero is met even by a formula that lacks the element.
    EXPECT_TRUE(Formula("H2O").Contains(CSumFormula(ElementList{{"N", 0.0}}, {}, ChemicalFormula)));
    EXPECT_FALSE(Formula("H2O").Contains(Formula("N")));
}

TEST(SumFormula, CountsRatiosAndTotals)
{
    const CSumFormula glucose = Formula("C6H12O6");
    EXPECT_EQ(glucose.GetCount("H"), 12.0);
    EXPECT_EQ(glucose.GetCount("N"), 0.0);
    EXPECT_EQ(glucose.GetRatio("H", "C"), 2.0);
    // An absent divisor gives 0 instead of a division by zero.
    EXPECT_EQ(glucose.GetRatio("H", "N"), 0.0);
    EXPECT_EQ(glucose.GetTotalCount(), 24.0);
}

TEST(SumFormula, ReadyListsAreTakenUnmergedAndSorted)
{
    // Ready lists are sorted but equal names are not summed: both C entries remain, ordered by
    // their counts.
    const CSumFormula fromList(ElementList{{"O", 1}, {"H", 2}, {"C", 2}, {"C", 1}}, {}, ChemicalFormula);
    EXPECT_EQ(Show(fromList.GetElements()), "C=1 C=2 H=2 O=1 ");
    EXPECT_TRUE(fromList.GetUnexpandedElements().empty());

    // Counts beyond the number of names are ignored, here the 99, while too few counts throw, as
    // checked below.
    const CSumFormula fromInts({"N", "C"}, std::vector<int32_t>{2, 3, 99}, {}, ChemicalFormula);
    EXPECT_EQ(Show(fromInts.GetElements()), "C=3 N=2 ");
    const CSumFormula fromDoubles({"H"}, std::vector<double>{0.5}, {}, ChemicalFormula);
    EXPECT_EQ(Show(fromDoubles.GetElements()), "H=0.5 ");

    EXPECT_THROW(CSumFormula({"C", "H"}, std::vector<int32_t>{1}, {}, ChemicalFormula), std::invalid_argument);
    EXPECT_THROW(CSumFormula({"C", "H"}, std::vector<double>{}, {}, ChemicalFormula), std::invalid_argument);
}

TEST(SumFormula, CopiesAreIndependentAndAssignmentKeepsDefinitions)
{
    const CSumFormula defined(":A", kResidues, ChemicalFormula);
    CSumFormula copy(defined);
    EXPECT_EQ(copy.GetDefinitions(), kResidues);
    copy *= 2.0;
    EXPECT_EQ(defined.GetCount("C"), 3.0);
    EXPECT_EQ(copy.GetCount("C"), 6.0);

    CSumFormula assigned = Formula("H2O");
    assigned = defined;
    // Unlike the copy constructor, assignment does not bring the source's definitions along.
    // Equality still holds, so it does not look at definitions.
    EXPECT_TRUE(assigned.GetDefinitions().empty());
    EXPECT_EQ(assigned, defined);

    assigned = std::string("NaCl");
    EXPECT_EQ(Show(assigned.GetElements()), "Cl=1 Na=1 ");
}

TEST(SumFormula, DefinitionsExpandLabelsAndGroups)
{
    struct Case
    {
        const char* text;
        int32_t kind;
        DefinitionList definitions;
        const char* elements;
    };
    // AG adds C3H5NO and C2H3NO to C5H8N2O2. An undefined label stays as an entry such as :X, and
    // of two definitions with the same name the first one counts. GroupSequence takes nothing from
    // plain letters.
    const Case cases[] = {
        {"AG", SingleLetterCode, kResidues, "C=5 H=8 N=2 O=2 "},
        {"A2", SingleLetterCode, kResidues, "C=6 H=10 N=2 O=2 "},
        {"AX", SingleLetterCode, {{"A", "C3H5NO"}}, "C=3 H=5 :X=1 N=1 O=1 "},
        {"_Ac;OH", ChemicalFormula, {{"Ac", "C2H3O"}}, "C=2 H=4 O=2 "},
        {"_Ac;OH", ChemicalFormula, {}, "H=1 O=1 _Ac;=1 "},
        {":A2H2O", ChemicalFormula, {{"A", "C3H5NO"}}, "C=6 H=12 N=2 O=3 "},
        // Without a group or a label a chemical formula is not expanded.
        {"[C2H4]2", ChemicalFormula, {{"C 2H 4", "Xe"}}, "[C2H4]=2 "},
        {"A", SingleLetterCode, {{"A", "C3H5NO"}, {"A", "N2"}}, "C=3 H=5 N=1 O=1 "},
        {"AG", GroupSequence, kResidues, ""},
    };
    for (const Case& c : cases)
    {
        const CSumFormula formula(c.text, c.definitions, c.kind);
        EXPECT_EQ(Show(formula.GetElements()), c.elements) << c.text;
    }
    // A charge written inside a definition carries over to the formula that uses it.
    const CSumFormula charged("A", {{"A", "C3H5NO^1+"}}, SingleLetterCode);
    EXPECT_EQ(charged.GetCharge(), 1);
    // The 2 applies to the group before it, so C is 2 + 2 * 2 = 6 and H is 3 + 2 * 3 = 9.
    EXPECT_EQ(Show(CSumFormula("_Gly;_Ac;2", {{"Gly", "C2H3NO"}, {"Ac", "C2H3O"}}, GroupSequence).GetElements()),
              "C=6 H=9 N=1 O=3 ");
}

TEST(FormulaExpander, BracketUnitsAreLookedUpByTheirExpandedContent)
{
    CFormulaExpander expander({{"[C2H4]", 2.0}, {":A", 1.0}, {"[C2H4", 1.0}});
    // The key must be spelled the way ExpandBracket writes the content, "C 2H 4", or the unit
    // [C2H4] is not found.
    expander.SetDefinitions({{"C 2H 4", "N2"}, {"A", "O"}});
    EXPECT_TRUE(expander.Expand());
    // After expansion the count 2 has moved into the token text and the entry's own count is 1.
    // The token with an unclosed bracket passes through unchanged.
    EXPECT_EQ(Show(expander.GetTokens()), "[N2]2=1 O=1 [C2H4=1 ");
    EXPECT_EQ(expander.ToString(), "([N2]2)1(O)1([C2H4)1");
    EXPECT_EQ(expander.ExpandBracket("[C2H4]"), "C 2H 4");
    EXPECT_EQ(expander.Lookup("missing"), "missing");
    EXPECT_TRUE(CFormulaExpander::IsGroupToken("_Ac;"));
    EXPECT_FALSE(CFormulaExpander::IsGroupToken("_Ac"));
    EXPECT_TRUE(CFormulaExpander::IsLabelToken(":A"));
    EXPECT_FALSE(CFormulaExpander::IsLabelToken(":AB"));
    // Equal numbers of brackets are not enough; a closing one must not come before its opening
    // one.
    EXPECT_FALSE(CFormulaExpander::BracketsBalanced("]["));
}

TEST(SumFormula, MergedDefinitionsSortStablyByName)
{
    const DefinitionList merged = CSumFormula::MergeDefinitions({{{"B", "x"}, {"A", "y"}}, {{"A", "z"}}});
    // The stable order keeps y from the earlier list ahead of z. As the first definition of a name
    // is the one used, the order of the merged lists decides which wins.
    EXPECT_EQ(merged, (DefinitionList{{"A", "y"}, {"A", "z"}, {"B", "x"}}));
}

TEST(SumFormula, StreamsWriteTheCanonicalText)
{
    std::ostringstream out;
    out << Formula("H2O") << std::pair<std::string, double>("C", 2.5);
    EXPECT_EQ(out.str(), "H 2 O 1 C 2.5 ");
}
