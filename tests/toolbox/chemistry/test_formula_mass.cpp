/*
 * Tests formula masses along two routes that must agree: functions that take a formula text, and
 * sums that run over a parsed composition. Compose joins the routes by parsing a text against the
 * process-wide table, so its result can serve as the reference for the text functions. Listed and
 * random texts are compared bit for bit, while a fixture of reference masses checks the values
 * within tolerances. The remaining tests pin the edges: charge zero, unknown symbols, saturating
 * and negative counts, empty compositions and entries without an atom.
 */
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/CompositionQueries.h"
#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/IsotopeSums.h"
#include "toolbox/core/NumericCast.h"

#include "tests/toolbox/chemistry/ChemistryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace KORU::QOR;

namespace
{

// An unknown symbol leaves this helper as NoSuchAtomException, and the comparison of texts with
// compositions relies on that to sort out unreadable texts. The atoms come from the process-wide
// table, the same one the text functions use.
AtomComposition_t Compose(const std::string& formula)
{
    AtomComposition_t composition;
    ParseAtomComposition(composition, CPerioTab::GetInstance(), formula, 1);
    return composition;
}

const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(FormulaMass, MassToMzRemovesElectronsPerCharge)
{
    struct Case
    {
        double mass;
        int32_t charge;
        double mz;
    };
    // The electron mass is taken off once per positive charge and the result divided by the size
    // of the charge: for 1000 and charge 2, (1000 - 2 * 0.00054858) / 2 = 499.99945142. Charge -1
    // adds one electron and the result stays positive. Charge 0 returns the mass itself, with no
    // division.
    const Case cases[] = {
        {1000.0, 0, 1000.0},
        {1000.0, 2, 499.99945142009057},
        {1000.0, -1, 1000.0005485799095},
        {1000.0, 1, 999.99945142009054},
    };
    for (const Case& c : cases)
    {
        // The comparison is exact, so even a reordering of the arithmetic that moves the last bit
        // fails here.
        EXPECT_EQ(MassToMz(c.mass, c.charge), c.mz) << c.charge;
    }
}

TEST(FormulaMass, FormulaFunctionsUseTheProcessWideTable)
{
    const auto table = CPerioTab::GetInstance();
    const double h1 = table->FindConstAtom("H")->GetMassByNominalMass(1);
    const double o16 = table->FindConstAtom("O")->GetMassByNominalMass(16);
    // Charge 0 gives the plain mass. Equality is exact, so the expected value is summed hydrogen
    // first, then oxygen.
    EXPECT_EQ(GetMonoisotopicMz("H2O", 0), 2.0 * h1 + o16);
    EXPECT_EQ(GetMonoisotopicMz("H2O", 1), MassToMz(2.0 * h1 + o16, 1));
    EXPECT_EQ(GetNominalMass("C6H12O6"), 180);
    EXPECT_EQ(GetElementRatio("C6H12O6", "H", "C"), 2.0f);
    // Glucose has no nitrogen, so the ratio 6 / 0 is reported as infinity and not as an exception.
    EXPECT_EQ(GetElementRatio("C6H12O6", "C", "N"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(GetElementCount("C6H12O6", "O"), 6.0f);
    // Xx is no element of the table, yet asking for its count gives 0. Only an unknown symbol
    // inside the formula itself raises.
    EXPECT_EQ(GetElementCount("C6H12O6", "Xx"), 0.0f);
    EXPECT_NEAR(GetAverageMz("C6H12O6", 0), 180.156, 1e-3);
    // For carbon, hydrogen and oxygen the lightest isotope with an abundance is also the most
    // abundant one, so both masses coincide.
    EXPECT_NEAR(GetMostAbundantMz("C6H12O6", 0), GetMonoisotopicMz("C6H12O6", 0), 1e-12);
    // The lightest isotope, not the most abundant: iron 54 here.
    EXPECT_NEAR(GetMonoisotopicMz("Fe2(SO4)3", 0), 395.734, 1e-3);
    // Iron 56 replaces iron 54 twice, which adds about 2 * 1.995 to 395.734 and gives roughly
    // 399.72.
    EXPECT_GT(GetMostAbundantMz("Fe2(SO4)3", 0), 399.0);
    // The nominal mass here is the average nominal mass, truncated; the
    // composition form rounds most-abundant masses instead.
    EXPECT_EQ(GetNominalMass("CHCl3"), 119);
    // 200000000 carbons weigh about 2.4e9 nominal units, more than an int32_t holds, so the result
    // stops at the largest value 2147483647 and does not wrap.
    EXPECT_EQ(GetNominalMass("C200000000"), 2147483647);
}

TEST(FormulaMass, UnknownSymbolsRaiseFromEveryFormulaFunction)
{
    // The elements asked for by the ratio and count calls are known ones, so the exception can
    // come only from Xx in the formula text.
    const std::function<void()> calls[] = {
        [] { GetAverageMz("XxH2", 1); },          [] { GetMostAbundantMz("XxH2", 1); },
        [] { GetMonoisotopicMz("XxH2", 1); },     [] { GetNominalMass("XxH2"); },
        [] { GetElementRatio("XxH2", "H", "C"); }, [] { GetElementCount("XxH2", "H"); },
        [] { MakeAtomComposition("XxH2"); },
    };
    for (const auto& call : calls)
    {
        EXPECT_THROW(call(), NoSuchAtomException);
    }
    // The table's own lookup reports the same symbol with a null pointer; raising is what the
    // formula functions add.
    EXPECT_FALSE(CPerioTab::GetInstance()->FindConstAtom("Xx"));
}

// Plain texts (symbols and digit counts) are summed straight from the text;
// every text must still give, bit for bit, the sums over the composition
// that the sum formula builds: the same merged counts, added in the same
// element order.
TEST(FormulaMass, MassesOfTextsAreTheSumsOverTheirCompositions)
{
    // Takes the composition as the reference for one text. If the composition cannot be built
    // because of an unknown symbol, the text functions must raise the same exception, and there
    // are no sums left to compare.
    const auto expectSameSums = [](const std::string& text) {
        AtomComposition_t composition;
        try
        {
            composition = Compose(text);
        }
        catch (const NoSuchAtomException&)
        {
            EXPECT_THROW(GetMonoisotopicMz(text, 0), NoSuchAtomException) << text;
            EXPECT_THROW(GetNominalMass(text), NoSuchAtomException) << text;
            return;
        }
        // With charge 0 the m/z functions return the mass unchanged, which makes them directly
        // comparable with the sums.
        EXPECT_EQ(GetMonoisotopicMz(text, 0), ComputeMonoisotopicMass(composition)) << text;
        EXPECT_EQ(GetMostAbundantMz(text, 0), ComputeFormulaMass(composition)) << text;
        EXPECT_EQ(GetAverageMz(text, 0), ComputeAverageMass(composition)) << text;
        // A charge other than 0 shows that the text route applies the same electron correction as
        // MassToMz.
        EXPECT_EQ(GetMonoisotopicMz(text, -2), MassToMz(ComputeMonoisotopicMass(composition), -2)) << text;
        // The text form truncates the average nominal mass, so the reference must be truncated
        // too; rounding it would differ for fractions of one half and above.
        EXPECT_EQ(GetNominalMass(text), TruncateToInt32(ComputeAverageNominalMass(composition))) << text;
    };
    // Builds one text of 35 different symbols, Ac3Ag3Al3 and so on, to cover formulas with many
    // distinct elements. Carbon and hydrogen stand in the middle of the text but come first in the
    // summing order.
    std::string manyElements;
    for (const char* symbol : {"Ac", "Ag", "Al", "Ar", "As", "Au", "B",  "Ba", "Be", "Bi", "Br", "C",
                               "Ca", "Cd", "Ce", "Cl", "Co", "Cr", "Cs", "Cu", "F",  "Fe", "Ga", "Ge",
                               "H",  "He", "I",  "K",  "Kr", "Li", "Mg", "Mn", "N",  "Na", "O"})
    {
        manyElements += std::string(symbol) + "3";
    }
    const std::string texts[] = {
        // Element order: carbon, hydrogen, then byte order, whatever the
        // order in the text; repeated symbols merged, zero counts kept.
        "C6H12O6", "O6H12C6", "HC", "ClCCa", "CaClC2", "NaNNa3", "SiS2Se", "H2OH2O", "C0H4", "D2OH",
        "Uuo2Br", "C 10 H 2 0 O", " N a C l ", "C000012", "ICIBIF",
        // Counts at the edge of exact digit-by-digit reading, and sums of
        // them beyond the doubles' exact integers.
        "C999999999999999H7", "C1234567890123456H7", "C999999999999999C999999999999999C3",
        manyElements,
        // Texts the grammar reads in its own ways.
        "Fe2(SO4)3", "[CH2]2O", "C2.5H6", "C2,5H6", "^13C2H6", "C6H12O6^2+", "CH3:B", "c6h6", "6CH4", "C6H6<x>",
        "", "   ", "(", "C)",
    };
    for (const std::string& text : texts)
    {
        expectSameSums(text);
    }

    // The fixed seed lets a failing text come up again on the next run, and each failure message
    // prints the text.
    std::mt19937 random(77);
    const char* symbols[] = {"C", "H", "N", "O", "S", "Cl", "Ca", "Na", "P", "Br", "F", "Si", "D", "Se", "I", "Co"};
    for (int n = 0; n < 3000; ++n)
    {
        std::string text;
        // The remainder lies between 0 and 8, so a text has one to nine symbols and is never
        // empty.
        const int tokens = 1 + static_cast<int>(random() % 9);
        for (int t = 0; t < tokens; ++t)
        {
            text += symbols[random() % std::size(symbols)];
            // Each symbol gets one of five endings: no count, one digit (zero included), up to
            // three digits, up to ten digits, or two numbers run together with up to twenty
            // digits. The last kind goes past the integers a double holds exactly.
            switch (random() % 5)
            {
            case 0:
                break;
            case 1:
                text += std::to_string(random() % 10);
                break;
            case 2:
                text += std::to_string(random() % 1000);
                break;
            case 3:
                text += std::to_string(random());
                break;
            default:
                text += std::to_string(random()) + std::to_string(random());
                break;
            }
            if (random() % 8 == 0)
            {
                // Adding 1 to the size lets the blank also land at the very end. It may fall
                // inside a symbol or a count, as in "C l" or "1 2".
                text.insert(random() % (text.size() + 1), " ");
            }
        }
        expectSameSums(text);
    }
}

TEST(FormulaMass, EstimateUnitCountFollowsTheIsotopeRatio)
{
    struct Case
    {
        double a;
        double b;
        int32_t charge;
        double r;
        int32_t expected;
    };
    // The first row gives 37, and the same row with charge 2 gives 0. A zero in either of the
    // first two values also gives 0. The two rows with 1e-300 pin extreme quotients: one result
    // lies just under the int32_t maximum, the other is 0.
    const Case cases[] = {
        {1.0, 0.5, 1, 500.0, 37},   {1.0, 0.5, 1, 11.0, 0},       {0.0, 0.5, 1, 500.0, 0},
        {1.0, 0.0, 1, 500.0, 0},    {1.0, 0.5, 2, 500.0, 0},      {1.0, 0.06, 1, 12.0, 1},
        {1e-300, 1.0, 1, 500.0, 2147483643}, {1e-300, 1e10, 1, 500.0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EstimateUnitCount(c.a, c.b, c.charge, c.r), c.expected) << c.a << " " << c.b << " " << c.r;
    }
}

TEST(IsotopeSums, SumsOverTheEntries)
{
    const auto table = CPerioTab::GetInstance();
    AtomComposition_t block;
    // The counts are fractional on purpose of the check below: the sums must multiply by them as
    // they are, without rounding to whole atoms.
    for (const auto& [symbol, count] : std::initializer_list<std::pair<const char*, double>>{
             {"C", 4.9384}, {"H", 7.7583}, {"N", 1.3577}, {"O", 1.4773}, {"S", 0.0417}})
    {
        block.emplace_back(table->FindConstAtom(symbol), count);
    }
    // Five fractional products are added, so the comparison allows the few last-place units that
    // EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(ComputeLightestNominalMass(block),
                     4.9384 * 12 + 7.7583 * 1 + 1.3577 * 14 + 1.4773 * 16 + 0.0417 * 32);
    const AtomComposition_t empty;
    // All eight sums share one signature, which lets the same empty, filled and broken
    // compositions run through each of them.
    const std::function<double(const AtomComposition_t&)> sums[] = {
        ComputeLightestNominalMass, ComputeMonoisotopicMass,   ComputeFormulaMass,  ComputeAverageMass,
        ComputeAverageNominalMass,  ComputeMassSpread,         ComputeMassVariance, ComputeNominalMassVariance};
    for (const auto& sum : sums)
    {
        EXPECT_EQ(sum(empty), 0.0);
        EXPECT_GE(sum(block), 0.0);
    }
    // The single entry has a count but no atom. Every sum must raise on it instead of following
    // the null pointer.
    const AtomComposition_t broken{{nullptr, 1.0}};
    for (const auto& sum : sums)
    {
        EXPECT_THROW(sum(broken), std::runtime_error);
    }
    uint32_t c = 9;
    uint32_t h = 9;
    uint32_t n = 9;
    uint32_t o = 9;
    EXPECT_THROW(CountCHNO(broken, c, h, n, o), std::runtime_error);
    // The loop above already demands the exception, so this block looks only at its text, which
    // names the function that was called.
    try
    {
        ComputeMonoisotopicMass(broken);
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "ComputeMonoisotopicMass: CAtom in AtomComposition_t is a null pointer!");
    }
}

TEST(IsotopeSums, CountsAndRatios)
{
    const auto table = CPerioTab::GetInstance();
    // The outputs start at 9 so that one left unwritten would show up as a wrong count.
    uint32_t c = 9;
    uint32_t h = 9;
    uint32_t n = 9;
    uint32_t o = 9;
    // Counts are rounded to the nearest integer: 4.5 becomes 5 and 7.49 becomes 7. Elements
    // missing from the composition are written as 0, not left at their old value.
    CountCHNO({{table->FindConstAtom("C"), 4.5}, {table->FindConstAtom("H"), 7.49}}, c, h, n, o);
    EXPECT_EQ(c, 5u);
    EXPECT_EQ(h, 7u);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(o, 0u);
    CountCHNO({}, c, h, n, o);
    EXPECT_EQ(c + h + n + o, 0u);
    // A total below zero is reported as 0 and does not wrap round in the unsigned output. With or
    // without the deuterium the hydrogen total is negative: 2 - 5 = -3, or -5.
    GetCHNOCounts({{table->FindConstAtom("D"), 2.0}, {table->FindConstAtom("H"), -5.0}}, c, h, n, o);
    EXPECT_EQ(h, 0u);

    const AtomComposition_t glucose = Compose("C6H12O6");
    // These keys name the elements by atomic number, 1 and 6, and give the same 12 / 6 = 2 as the
    // forms that take symbols.
    const CAtomsCore hydrogen("", 1);
    const CAtomsCore carbon("", 6);
    EXPECT_EQ(ComputeElementRatio(glucose, hydrogen, carbon), 2.0f);
    EXPECT_EQ(ComputeElementRatio(glucose, carbon, carbon), 1.0f);
    // With no entries both counts are zero, and the answer is still infinity rather than NaN.
    EXPECT_EQ(GetAtomRatio({}, carbon, hydrogen), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ComputeElementRatio(glucose, "H", "C"), 2.0f);
    EXPECT_EQ(ComputeElementRatio(glucose, "C", "N"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ComputeElementCount(glucose, "H"), 12.0f);
}

TEST(IsotopeSums, ParityPredicates)
{
    // The flag chooses what is asked for: true accepts values that end in one half, of either
    // sign, and false accepts whole numbers.
    EXPECT_TRUE(IsHalfIntegral(2.5, true));
    EXPECT_FALSE(IsHalfIntegral(3.0, true));
    EXPECT_TRUE(IsHalfIntegral(3.0, false));
    EXPECT_TRUE(IsHalfIntegral(-2.5, true));
    // Starting from this accepted row, setting the second flag or raising the number to 3 refuses
    // it, and changing the first flag along with the second accepts it again.
    EXPECT_TRUE(CheckParity(true, false, false, 0, false));
    EXPECT_FALSE(CheckParity(true, true, false, 0, false));
    EXPECT_FALSE(CheckParity(true, false, false, 3, false));
    EXPECT_TRUE(CheckParity(false, true, false, 0, false));
}

// Masses of the built-in table against python3-periodictable, the source
// of its data (make_formula_masses.py): the monoisotopic and most abundant
// masses agree to 1e-9 relative, average masses to 1e-5 (the data differ in
// the last digits of a few compositions).
TEST(IsotopeSums, MassesAgreeWithTheReferenceTable)
{
    // After the row mark each row holds the formula, then the monoisotopic, the average and the
    // most abundant mass, in that order.
    const auto rows = KORU::TEST::FixtureRows("formula_masses.txt", "M");
    for (const auto& row : rows)
    {
        const std::string& formula = row.at(1);
        const double mono = std::stod(row.at(2));
        const double average = std::stod(row.at(3));
        const double most = std::stod(row.at(4));
        const AtomComposition_t composition = Compose(formula);
        // EXPECT_NEAR takes an absolute bound, so the relative tolerance is multiplied by the
        // expected mass.
        EXPECT_NEAR(ComputeMonoisotopicMass(composition), mono, mono * 1e-9) << formula;
        EXPECT_NEAR(ComputeFormulaMass(composition), most, most * 1e-9) << formula;
        EXPECT_NEAR(ComputeAverageMass(composition), average, average * 1e-5) << formula;
    }
    // A fixture without rows would pass the loop unnoticed; this bound makes it fail.
    EXPECT_GE(rows.size(), 4u);
}
