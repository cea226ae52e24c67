/*
 * Exercises CElementComposition, which scales a block of elements to a target mass and reports the
 * element counts as numbers or text. Block 1 is the part that is scaled, and block 2 is an
 * optional fixed addition. CalcComp produces whole counts and CalcCompVar fractional ones; both
 * store their result in the records of block 1, which the string methods then read. A calculation
 * or ResetNumbers therefore has to come before reading block 1 counts. Each composition here gets
 * its own copy of the built-in table.
 */
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/ElementComposition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace KORU::QOR;

namespace
{

// Copying the built-in table keeps whatever one test does to its table away from the others.
std::shared_ptr<CPerioTab> Table()
{
    return std::make_shared<CPerioTab>(*CPerioTab::GetBuiltInTable());
}

// Keyed by symbol, so comparisons do not depend on the order of records in a block. If a symbol
// occurred twice, the later record would win.
std::map<std::string, double> Numbers(const CompElementList& block)
{
    std::map<std::string, double> numbers;
    for (const CCompElement& record : block)
    {
        numbers[record.Get_Symbol()] = record.Get_Number();
    }
    return numbers;
}

} // namespace

TEST(ElementComposition, DefaultBlockTurnsAMassIntoAnIntegralComposition)
{
    CElementComposition composition(Table());
    EXPECT_EQ(composition.GetStatus(), 1u);
    EXPECT_NEAR(composition.GetMonoMass1(), 111.0543, 1e-4);
    EXPECT_TRUE(composition.GetBlock2().empty());
    // The return value is the mass of the whole-number composition, not the mass asked for. C45
    // N12 O13 weighs about 915.97, and 83 hydrogens fill most of the remaining 84.03, which ends
    // at 999.62.
    const double mass = composition.CalcComp(1000.0, false);
    EXPECT_NEAR(mass, 999.62025577369, 1e-9);
    EXPECT_EQ(Numbers(composition.GetBlock1()),
              (std::map<std::string, double>{{"C", 45}, {"N", 12}, {"O", 13}, {"S", 0}, {"H", 83}}));
    // Carbon comes first, hydrogen second and the rest follow alphabetically. Elements with count
    // 0 stay in the text, as S does. The flag changes nothing here because no count is 1.
    EXPECT_EQ(composition.GetCompStringTotal(true), "C 45 H 83 N 12 O 13 S 0 ");
    EXPECT_EQ(composition.GetCompStringTotal(false), "C 45 H 83 N 12 O 13 S 0 ");
    EXPECT_EQ(composition.GetCompStringForMass(1000.0), "C 45 H 83 N 12 O 13 S 0 ");
    EXPECT_EQ(composition.GetCompString(true), "C45 H83 N12 O13 S0 ");
    // Every block-1 record knows its share of the block's average mass.
    double fractions = 0.0;
    for (const CCompElement& record : composition.GetBlock1())
    {
        fractions += record.Get_MassFraction();
        EXPECT_EQ(record.Get_State(), 0u);
    }
    EXPECT_NEAR(fractions, 1.0, 1e-12);
}

TEST(ElementComposition, SmallMassesClampNumbersAtZero)
{
    CElementComposition composition(Table());
    const double mass = composition.CalcComp(50.0, false);
    // C2 N1 O1 already weighs about 54.0, above the requested 50. Filling up with hydrogen would
    // need a negative count, so H stops at 0 and the returned mass exceeds the target.
    EXPECT_EQ(Numbers(composition.GetBlock1()),
              (std::map<std::string, double>{{"C", 2}, {"N", 1}, {"O", 1}, {"S", 0}, {"H", 0}}));
    EXPECT_NEAR(mass, 53.99798862436, 1e-9);
}

TEST(ElementComposition, MostAbundantMassesCanBeUsed)
{
    // Iron's lightest isotope (54) is not its most abundant one (56).
    CElementComposition composition(Table(), "C 1 Fe 1 H 2", "");
    EXPECT_GT(composition.GetMostAbundantMass1(), composition.GetMonoMass1());
    // Iron enters with 56, the nominal mass of its most abundant isotope; using the lightest one
    // would give 68 instead of 70.
    EXPECT_NEAR(composition.GetNominalMass1(), 12.0 + 56.0 + 2.0, 1e-12);
    const double mono = composition.CalcComp(700.0, false);
    const double most = composition.CalcComp(700.0, true);
    EXPECT_NE(mono, most);
    EXPECT_NEAR(most, 700.0, 2.0);
}

TEST(ElementComposition, CountTextsFollowTheIntegralRule)
{
    struct Case
    {
        const char* block;
        bool showOnes;
        const char* total;
    };
    // Whole counts are set off by a space, others follow the symbol directly with six decimals.
    // The test for a whole count is one-sided: 6.00005 prints as 6, but 5.99995 stays fractional.
    // Without carbon the order is purely alphabetical, and a carbon count of 0 means no carbon,
    // hence "Br 1 C 0 H 2".
    const Case cases[] = {
        {"C 1 H 2 Br 1", true, "C 1 H 2 Br 1 "},
        {"C 1 H 2 Br 1", false, "CH 2 Br"},
        {"C 0 H 2 Br 1", true, "Br 1 C 0 H 2 "},
        {"C 4.5 H 2", true, "C4.500000 H 2 "},
        {"C 6.00005 H 5.99995", true, "C 6 H5.999950 "},
        // Any symbol with the letter C counts as carbon, but not Co or Cl.
        {"Ca 1 Br 1 H 2", true, "H 2 Br 1 Ca 1 "},
        {"Co 1 Br 1 H 2", true, "Br 1 Co 1 H 2 "},
        {"Cl 1 Br 1 H 2", true, "Br 1 Cl 1 H 2 "},
    };
    for (const Case& c : cases)
    {
        CElementComposition composition(Table(), c.block, "");
        // Before any numbers are set nothing counts as carbon.
        EXPECT_FALSE(CElementComposition::HasCarbon(composition.GetBlock1())) << c.block;
        // Loads the counts written in the block text into the numbers that the string methods
        // print. No mass calculation has run here to fill them.
        composition.ResetNumbers();
        EXPECT_EQ(composition.GetCompStringTotal(c.showOnes), c.total) << c.block;
    }
}

TEST(ElementComposition, NegativeCountsRoundHalfAwayFromZero)
{
    CElementComposition composition(Table(), "C 1 H 1", "");
    // Scaling a block of one C and one H by -3.00005 gives -3.00005 of each. That is close enough
    // to count as whole, and it must print as -3, not -2 or -4.
    for (const double factor : {-3.0, -3.00005})
    {
        composition.CalcCompVar(factor * composition.GetMonoMass1());
        EXPECT_EQ(composition.GetCompStringTotal(true), "C -3 H -3 ") << factor;
    }
}

TEST(ElementComposition, BlockTwoIsAddedOnceAndMerged)
{
    CElementComposition composition(Table(), CElementComposition::kDefaultBlock, "H 2 Na 1");
    EXPECT_NEAR(composition.GetMonoMass2(), 2 * 1.00782503207 + 22.98976928, 1e-6);
    // Block 2's mass is added to the target and taken off again inside, which leaves 1000 for
    // block 1 and the same 83 hydrogens as without block 2. The text then shows 83 + 2 = 85.
    composition.CalcComp(1000.0 + composition.GetMonoMass2(), false);
    EXPECT_EQ(composition.GetCompStringTotal(true), "C 45 H 85 N 12 Na 1 O 13 S 0 ");
    // The merge works on a copy: block 1 keeps its own hydrogen.
    EXPECT_EQ(Numbers(composition.GetBlock1())["H"], 83.0);
    const double scaled = composition.CalcCompVar(composition.GetMonoMass1() * 2.0);
    // Fractional counts need no rounding, so the requested mass comes back unchanged up to
    // floating-point error. Block 2 is not scaled along: sodium stays at 1.
    EXPECT_NEAR(scaled, composition.GetMonoMass1() * 2.0, 1e-9);
    EXPECT_EQ(Numbers(composition.GetBlock2())["Na"], 1.0);
}

TEST(ElementComposition, RefusesWhatItCannotCompute)
{
    EXPECT_THROW(CElementComposition(Table(), "C 2 Xx 1", ""), NoSuchAtomException);
    EXPECT_THROW(CElementComposition(Table(), "C 2", "Xx 1"), NoSuchAtomException);
    // An empty block and one whose counts are 0 both have mass 0, and no factor can scale that to
    // a target.
    EXPECT_THROW(CElementComposition(Table(), "", ""), std::invalid_argument);
    EXPECT_THROW(CElementComposition(Table(), "C 0", ""), std::invalid_argument);

    CElementComposition composition(Table());
    composition.CalcComp(1000.0, false);
    // Taken after a successful calculation, so the loop can show that a refused mass leaves the
    // earlier counts in place. The mass must be checked before any record is changed. 1e300 is
    // finite, yet refused as well.
    const auto before = Numbers(composition.GetBlock1());
    for (const double mass : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              1e300, -1e300})
    {
        EXPECT_THROW(composition.CalcComp(mass, false), std::invalid_argument) << mass;
        EXPECT_THROW(composition.CalcCompVar(mass), std::invalid_argument) << mass;
        EXPECT_EQ(Numbers(composition.GetBlock1()), before) << mass;
    }
}

TEST(ElementComposition, AtomPropertiesBySymbol)
{
    const CElementComposition composition(Table());
    double mass = -1.0;
    EXPECT_EQ(composition.GetAtomMonoMass("C", mass), 1u);
    EXPECT_EQ(mass, 12.0);
    EXPECT_EQ(composition.GetAtomMostAbundantMass("O", mass), 1u);
    EXPECT_EQ(mass, 15.99491461956);
    EXPECT_EQ(composition.GetAtomAveMass("H", mass), 1u);
    EXPECT_NEAR(mass, 1.00794, 1e-5);
    EXPECT_EQ(composition.GetAtomAveNominalMass("H", mass), 1u);
    EXPECT_NEAR(mass, 1.0, 1e-3);
    mass = -1.0;
    // The return value tells success (1) from an unknown symbol (601). On failure the output keeps
    // its old value, so callers must test the code before using the mass.
    EXPECT_EQ(composition.GetAtomMonoMass("Xx", mass), 601u);
    EXPECT_EQ(mass, -1.0);
}

TEST(ElementComposition, DumpWritesOneLinePerBlockOneRecord)
{
    const CElementComposition composition(Table(), "C 2 H 4", "");
    std::ostringstream out;
    composition.Dump(out);
    // Masses appear with the stream's default six significant digits, so 1.00782503207 becomes
    // 1.00783. Abund shows the count from the block text and is there without a prior calculation.
    EXPECT_EQ(out.str(), "Sym C Mass: 12 AveMass: 12.0107 Abund: 2\nSym H Mass: 1.00783 AveMass: 1.00794 Abund: 4\n");
}

TEST(ElementComposition, CopiesShareTheTableAndKeepTheirNumbers)
{
    CElementComposition original(Table());
    original.CalcComp(1000.0, false);
    CElementComposition copy(original);
    // Recalculating the copy must not touch the original, so the records are copied even though
    // the table is shared.
    copy.CalcComp(500.0, false);
    EXPECT_EQ(Numbers(original.GetBlock1())["C"], 45.0);
    EXPECT_LT(Numbers(copy.GetBlock1())["C"], 45.0);
    copy = original;
    EXPECT_EQ(Numbers(copy.GetBlock1())["C"], 45.0);
}
