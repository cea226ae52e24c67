/*
 * Pins down how a CAtoms object stores isotopes and derives its statistics from them, and then
 * checks the symbol predicates and the exception classes that go with it. Most tests fill an atom
 * through AddIsotope, often by way of MakeAtom, and read the result back through getters. The
 * expected values double as the contract for edge cases: positions past the end, atoms without
 * isotopes, equal abundances and masses too large for 32 bits. Each test builds its own atoms, so
 * the tests can run in any order.
 */
#include "toolbox/chemistry/Atoms.h"
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/ParsingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

struct Isotope
{
    double mass;
    double abundance;
};

// List position becomes isotope index as long as the nominal masses differ; two entries of one
// nominal mass would collapse into one. UpdateStatistics is not called here, so the tests that
// read statistics from the result also require AddIsotope to keep them current.
CAtoms MakeAtom(const std::string& symbol, const std::vector<Isotope>& isotopes, uint64_t z = 6)
{
    CAtoms atom(symbol, z);
    for (const Isotope& isotope : isotopes)
    {
        atom.AddIsotope(isotope.mass, isotope.abundance, 4);
    }
    return atom;
}

} // namespace

TEST(Atoms, IsotopesOfOneNominalMassReplaceEachOtherInPlace)
{
    struct Case
    {
        double first;
        double second;
        int32_t nominal;
    };
    // The pairs are chosen by rounding, not truncation: 12.0 and 12.3 both round to 12, while 12.5
    // and 13.4 both round to 13. Truncation would give 12 and 13 for the second pair and leave two
    // isotopes.
    const Case cases[] = {{12.0, 12.3, 12}, {12.5, 13.4, 13}};
    for (const Case& c : cases)
    {
        CAtoms atom("C", 6);
        atom.AddIsotope(c.first, 0.5, 2);
        atom.AddIsotope(c.second, 0.7, 4);
        EXPECT_EQ(atom.GetIsotopeCount(), 1u) << c.first;
        EXPECT_EQ(atom.GetIsotopeMass(0), c.second);
        EXPECT_EQ(atom.GetIsotopeAbundance(0), 0.7);
        EXPECT_EQ(atom.GetIsotopeNominalMass(0), c.nominal);
        // The valency belongs to the atom, not to the isotope: the 4 of the second call replaces
        // the 2 of the first.
        EXPECT_EQ(atom.GetValency(), 4);
    }
}

TEST(Atoms, NewIsotopesKeepInsertionOrderAndGrowTheArrays)
{
    CAtoms atom("X", 1);
    for (int i = 0; i < 12; ++i)
    {
        // Masses fall from 20 to 9, so a table sorted by mass would hold 9.0 at index 0. Finding
        // 20.0 there shows that callers may rely on insertion order.
        atom.AddIsotope(20.0 - i, 0.1, 1);
    }
    EXPECT_EQ(atom.GetIsotopeCount(), 12u);
    EXPECT_EQ(atom.GetCapacity(), 12u);
    EXPECT_EQ(atom.GetIsotopeMass(0), 20.0);
    EXPECT_EQ(atom.GetIsotopeMass(11), 9.0);
    // Index 12 is one past the last isotope. Reads beyond the count give 0 instead of throwing, so
    // a caller cannot tell a bad index from a stored zero.
    EXPECT_EQ(atom.GetIsotopeMass(12), 0.0);
    EXPECT_EQ(atom.GetIsotopeNominalMass(1000), 0);
}

TEST(Atoms, StatisticsFollowThePositiveIsotopes)
{
    struct Case
    {
        std::vector<double> abundances;
        uint64_t lightest;
        uint64_t lastPositive;
        uint64_t mostAbundant;
        bool zeroRange;
    };
    // Because the masses ascend, the lightest index is the first with a positive abundance. In the
    // first row the isotopes 10 and 11 have abundance 0 and are passed over: lightest is index 2,
    // last positive is index 3, and the range is 13 - 12 = 1.
    const Case cases[] = {
        {{0, 0, 0.25, 0.75}, 2, 3, 3, false},
        {{0, 0, 0, 1}, 3, 3, 3, true},
        // Ties keep the earlier isotope as the most abundant.
        {{0.5, 0.5, 0, 0}, 0, 1, 0, false},
    };
    const double masses[] = {10.0, 11.0, 12.0, 13.0};
    for (const Case& c : cases)
    {
        std::vector<Isotope> isotopes;
        for (std::size_t i = 0; i < 4; ++i)
        {
            isotopes.push_back({masses[i], c.abundances[i]});
        }
        const CAtoms atom = MakeAtom("C", isotopes);
        EXPECT_EQ(atom.GetLightestIndex(), c.lightest);
        EXPECT_EQ(atom.GetLightestMass(), masses[c.lightest]);
        EXPECT_EQ(atom.GetLastPositiveIndex(), c.lastPositive);
        EXPECT_EQ(atom.GetMostAbundantMass(), masses[c.mostAbundant]);
        if (c.zeroRange)
        {
            EXPECT_EQ(atom.GetMassRange(), 0.0);
        }
        else
        {
            EXPECT_EQ(atom.GetMassRange(), masses[c.lastPositive] - masses[c.lightest]);
        }
    }
}

TEST(Atoms, AverageMassAndVariancesWeighTheAbundances)
{
    // The mean is 12 * 0.75 + 14 * 0.25 = 12.5. The squared deviations 0.25 and 2.25, weighted the
    // same way, give 0.1875 + 0.5625 = 0.75. Whole-number masses make the nominal results equal to
    // the exact ones.
    const CAtoms atom = MakeAtom("C", {{12.0, 0.75}, {14.0, 0.25}});
    EXPECT_DOUBLE_EQ(atom.GetAverageMass(), 12.5);
    EXPECT_DOUBLE_EQ(atom.GetAverageNominalMass(), 12.5);
    EXPECT_DOUBLE_EQ(atom.GetMassVariance(), 0.25 * 0.75 + 2.25 * 0.25);
    EXPECT_DOUBLE_EQ(atom.GetNominalMassVariance(), 0.75);
}

TEST(Atoms, WithoutIsotopesTheLightestMassIsTenThousand)
{
    CAtoms atom("C", 6);
    // A new atom reports 0 until the statistics are computed. Computing them without isotopes
    // leaves 10000 as the lightest mass while the other results stay 0, so code that reads the
    // lightest mass should check the isotope count first.
    EXPECT_EQ(atom.GetLightestMass(), 0.0);
    atom.UpdateStatistics();
    EXPECT_EQ(atom.GetLightestMass(), 10000.0);
    EXPECT_EQ(atom.GetMostAbundantMass(), 0.0);
    EXPECT_EQ(atom.GetAverageMass(), 0.0);
    EXPECT_EQ(atom.GetMassRange(), 0.0);
}

TEST(Atoms, NormalisationScalesToOneOrSharesEqually)
{
    struct Case
    {
        std::vector<double> abundances;
        std::vector<double> expected;
    };
    // If the abundances sum to 0 there is nothing to scale by, and each of the four isotopes gets
    // 1/4. Otherwise each is divided by the sum: 0.01 / 0.03 = 1/3 and 0.02 / 0.03 = 2/3.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0.25, 0.25, 0.25, 0.25}},
        {{0.01, 0.02}, {1.0 / 3.0, 2.0 / 3.0}},
        {{0.5, 0.5}, {0.5, 0.5}},
    };
    for (const Case& c : cases)
    {
        std::vector<Isotope> isotopes;
        for (std::size_t i = 0; i < c.abundances.size(); ++i)
        {
            // Masses one unit apart keep the nominal masses distinct, so no isotope replaces
            // another.
            isotopes.push_back({10.0 + static_cast<double>(i), c.abundances[i]});
        }
        CAtoms atom = MakeAtom("C", isotopes);
        atom.NormalizeAbundances();
        for (std::size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(atom.GetIsotopeAbundance(i), c.expected[i]) << c.abundances[0] << " " << i;
        }
    }
}

TEST(Atoms, ReduceToIsotopeMakesAnIsotopeSpecificAtom)
{
    CAtoms atom = MakeAtom("C", {{12.0, 0.9893}, {13.0033548378, 0.0107}});
    atom.SetName("Carbon");
    // Index 1 is the isotope of nominal mass 13, which supplies the "^13" put before the symbol.
    // Its abundance becomes 1 and the arrays shrink to one entry, while the name and atomic number
    // survive.
    atom.ReduceToIsotope(1);
    EXPECT_EQ(atom.GetSymbol(), "^13C");
    EXPECT_TRUE(atom.IsIsotopeSpecific());
    EXPECT_FALSE(atom.IsLabelled());
    EXPECT_EQ(atom.GetIsotopeCount(), 1u);
    EXPECT_EQ(atom.GetCapacity(), 1u);
    EXPECT_EQ(atom.GetIsotopeMass(0), 13.0033548378);
    EXPECT_EQ(atom.GetIsotopeAbundance(0), 1.0);
    EXPECT_EQ(atom.GetIsotopeMass(1), 0.0);
    EXPECT_EQ(atom.GetLightestMass(), 13.0033548378);
    EXPECT_EQ(atom.GetName(), "Carbon");
    EXPECT_EQ(atom.GetAtomicNumber(), 6u);

    CAtoms unchanged = MakeAtom("C", {{12.0, 1.0}});
    // The single isotope has index 0, so index 1 is out of range and the call leaves the atom as
    // it was.
    unchanged.ReduceToIsotope(1);
    EXPECT_EQ(unchanged.GetSymbol(), "C");
}

TEST(Atoms, RelativeIsotopeMassesLieOnTheCyclicGrid)
{
    struct Case
    {
        std::vector<Isotope> isotopes;
        int32_t charge;
        int32_t period;
        std::vector<double> expected;
    };
    // Each offset from the average mass is divided by the charge and folded into one period.
    // Masses 1 and 3 average 2, giving offsets -1 and 1, and -1 + 64 = 63. Charge 2 halves them to
    // 63.5 and 0.5, while charge 0 leaves them undivided. Masses 0 and 200 give -100 + 128 = 28
    // and 100 - 64 = 36.
    const Case cases[] = {
        {{{1.0, 0.5}, {3.0, 0.5}}, 0, 64, {63.0, 1.0}},
        {{{1.0, 0.5}, {3.0, 0.5}}, 2, 64, {63.5, 0.5}},
        // Offsets beyond one period on either side are folded as well.
        {{{0.0, 0.5}, {200.0, 0.5}}, 1, 64, {28.0, 36.0}},
        {{{5.0, 1.0}}, 1, 64, {0.0}},
    };
    for (const Case& c : cases)
    {
        const CAtoms atom = MakeAtom("X", c.isotopes, 1);
        std::vector<double> out;
        atom.GetRelativeIsotopeMasses(c.charge, c.period, out);
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << i;
            EXPECT_GE(out[i], 0.0);
            // The range is half open: 0 may occur but the period itself may not, so the truncated
            // value can serve as an index into a grid of that many points.
            EXPECT_LT(out[i], static_cast<double>(c.period));
        }
    }
    const CAtoms atom = MakeAtom("X", {{1.0, 0.5}, {3.0, 0.5}}, 1);
    std::vector<double> out;
    // Folding needs a positive period; zero and negative values are refused. The charge is 0 in
    // both calls and is accepted elsewhere, so the period alone causes the exception.
    EXPECT_THROW(atom.GetRelativeIsotopeMasses(0, 0, out), std::invalid_argument);
    EXPECT_THROW(atom.GetFoldedMassOffsets(0, -3, out), std::invalid_argument);
}

TEST(Atoms, NominalMassSaturatesInsteadOfOverflowing)
{
    EXPECT_EQ(CAtoms::NominalMassOf(12.3), 12);
    EXPECT_EQ(CAtoms::NominalMassOf(12.5), 13);
    // Converting a double outside the int32_t range is undefined behaviour in C++, so the limits
    // have to be applied before the cast. NaN compares false with either limit and needs its own
    // answer, 0.
    EXPECT_EQ(CAtoms::NominalMassOf(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(CAtoms::NominalMassOf(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(CAtoms::NominalMassOf(std::nan("")), 0);
}

TEST(Atoms, SymbolFlagsComeFromTheFirstCharacter)
{
    struct Case
    {
        const char* symbol;
        bool isotope;
        bool labelled;
    };
    // A caret marks an isotope and the five other marks a label; no row sets both flags. The empty
    // symbol has no first character to inspect and must give false for both.
    const Case cases[] = {{"^13C", true, false}, {"#C", false, true}, {"'C", false, true}, {"*C", false, true},
                          {"@C", false, true},   {"`C", false, true}, {"C", false, false}, {"", false, false}};
    for (const Case& c : cases)
    {
        const CAtoms atom(c.symbol);
        EXPECT_EQ(atom.IsIsotopeSpecific(), c.isotope) << c.symbol;
        EXPECT_EQ(atom.IsLabelled(), c.labelled) << c.symbol;
        EXPECT_EQ(atom.GetName(), c.symbol);
    }
}

TEST(Atoms, EqualityComparesTheNumberAndSymbolsUnlessOneIsEmpty)
{
    EXPECT_TRUE(CAtomsCore("C", 6) == CAtomsCore("C", 6));
    // An empty symbol acts as a wildcard for the atomic number. Equality is therefore not
    // transitive: "" matches both "C" and "^13C" of number 6, yet those two differ. Do not use it
    // where an equivalence relation is needed, such as for hash keys.
    EXPECT_TRUE(CAtomsCore("", 6) == CAtomsCore("^13C", 6));
    EXPECT_FALSE(CAtomsCore("C", 6) == CAtomsCore("^13C", 6));
    EXPECT_FALSE(CAtomsCore("C", 6) == CAtomsCore("C", 7));
    EXPECT_TRUE(IsSameElement(CAtomsCore(), CAtomsCore()));
}

TEST(Atoms, CopyAssignmentCopiesEveryField)
{
    CAtoms source = MakeAtom("^13C", {{13.0033548378, 1.0}});
    source.SetUserDefined(true);
    source.SetMixture(true);
    source.SetName("thirteen");
    // The target starts with more isotopes than the source, so the assignment has to shrink it.
    // The later read of index 1 would show hydrogen's 2.0 if old entries stayed visible.
    CAtoms target = MakeAtom("H", {{1.0, 0.5}, {2.0, 0.5}, {3.0, 0.0}}, 1);
    target = source;
    EXPECT_EQ(target.GetSymbol(), "^13C");
    EXPECT_EQ(target.GetAtomicNumber(), 6u);
    EXPECT_TRUE(target.IsUserDefined() && target.IsMixture() && target.IsIsotopeSpecific());
    EXPECT_EQ(target.GetName(), "thirteen");
    EXPECT_EQ(target.GetIsotopeCount(), 1u);
    EXPECT_EQ(target.GetIsotopeMass(1), 0.0);
    EXPECT_EQ(target.GetAverageMass(), source.GetAverageMass());
}

TEST(Atoms, CapacityNeverDropsBelowTheCount)
{
    CAtoms atom = MakeAtom("C", {{12.0, 0.5}, {13.0, 0.5}, {14.0, 0.0}});
    // A request below the count is raised to the count, so no isotope is cut off; the third one
    // can still be found by its nominal mass. Clearing, in contrast, sets the capacity back to 10.
    atom.SetCapacity(1);
    EXPECT_EQ(atom.GetCapacity(), 3u);
    EXPECT_EQ(atom.GetMassByNominalMass(14), 14.0);
    atom.ClearIsotopes();
    EXPECT_EQ(atom.GetIsotopeCount(), 0u);
    EXPECT_EQ(atom.GetCapacity(), 10u);
    EXPECT_EQ(atom.GetMassByNominalMass(12), 0.0);
}

TEST(ParsingTools, WellFormedSymbolsFollowTheMarkAndDigitRules)
{
    struct Case
    {
        const char* symbol;
        bool wellFormed;
    };
    // The accepted shapes are one capital with an optional small letter, preceded by nothing, by a
    // label mark, or by a caret with digits. "^C" lacks the digits, "CO" has two capitals, and
    // "#^13C" combines two marks.
    const Case cases[] = {
        {"C", true},   {"Ca", true},   {"#C", true},    {"^13C", true},  {"^13Ca", true}, {"CO", false},
        {"C13", false}, {"^C", false}, {"C^13", false}, {"C-", false},   {"", false},     {"#^13C", false},
        {"\xC3\xA9", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CParsingTools::IsWellFormedAtomSymbol(c.symbol), c.wellFormed) << c.symbol;
    }
}

TEST(ParsingTools, CharacterClassesAreAsciiOnly)
{
    EXPECT_TRUE(CParsingTools::IsNumberChar(','));
    EXPECT_TRUE(CParsingTools::IsNumberChar('.'));
    EXPECT_FALSE(CParsingTools::IsNumberChar('-'));
    // In Latin-1 these bytes are an upper and a lower case letter, and they are negative where
    // char is signed. A test built on the locale functions could accept them or be called with an
    // invalid argument.
    EXPECT_FALSE(CParsingTools::IsUpperCase('\xC3'));
    EXPECT_FALSE(CParsingTools::IsLowerCase('\xE9'));
    EXPECT_TRUE(CParsingTools::IsIsotopeMark('^'));
    EXPECT_FALSE(CParsingTools::IsLabelMark('^'));
}

TEST(ChemToolsExceptions, CarryTheirCodesIdentifiersAndTexts)
{
    struct Case
    {
        // Held by value as the base class, so the derived part is sliced off. Code, identifier and
        // text must therefore live in the base; GetSymbol needs the derived type and is checked
        // separately below.
        ChemToolsException error;
        int32_t code;
        const char* id;
        const char* message;
    };
    const Case cases[] = {
        {PeriotabInitException(), 600, "PERIOTAB_NOTINIT", "Periodic table not initialized correctly."},
        {PeriotabAtomsymbolNotWellFormedException("X1"), 604, "PERIOTAB_ATOMSYMBOL_NOTWELLFORMED",
         "The atom symbol X1isn't well-formed."},
        {AtomicNumberMissingException(), 606, "PERIOTAB_ATOMICNUMBER_MISSING",
         "No atom for that number in periodic table."},
        {NoSuchAtomException("Xx"), -1, "NoSuchAtomException", "Requested atom does not exist"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.error.GetErrorCode(), c.code);
        EXPECT_EQ(c.error.GetErrorId(), c.id);
        EXPECT_STREQ(c.error.what(), c.message);
    }
    EXPECT_EQ(NoSuchAtomException("Xx").GetSymbol(), "Xx");
}
