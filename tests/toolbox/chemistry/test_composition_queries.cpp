/*
 * Checks the functions that answer questions about a parsed composition: counts, ratios, nominal
 * mass, ring and double bond value, plausibility, mass percentages and the monoisotopic peak.
 * Compose turns a formula into a composition using the table from CPerioTab::GetInstance(), so the
 * expected numbers depend on the isotope data in that table. Most expectations can be worked out
 * by hand, and the last test compares percentages with rows of a fixture file. Zero denominators
 * are answered differently by the ratio functions and by CheckPlausibility, and both conventions
 * are fixed here.
 */
#include "toolbox/chemistry/ChemToolsException.h"
#include "toolbox/chemistry/CompositionQueries.h"

#include "tests/toolbox/chemistry/ChemistryTestSupport.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>

using namespace KORU::QOR;
using KORU::SUMFORMULA::CSumFormula;
using KORU::SUMFORMULA::ElementList;

namespace
{

AtomComposition_t Compose(const std::string& formula)
{
    AtomComposition_t composition;
    ParseAtomComposition(composition, CPerioTab::GetInstance(), formula, 1);
    return composition;
}

// CheckPlausibility reports this for a ratio whose denominator is 0, even when the numerator is 0
// too. The values stay finite, unlike those of GetRatio.
const double kLargest = std::numeric_limits<double>::max();

// The six outputs of CheckPlausibility.
struct Plausibility
{
    double hc = 0.0;
    double cn = 0.0;
    double co = 0.0;
    bool nitrogenRule = false;
    bool evenElectron = false;
    double rdb = 0.0;

    // Compares the six fields exactly, without a tolerance, so two ways of computing the same
    // composition must agree to the last bit.
    bool operator==(const Plausibility&) const = default;
};

// A null pointer selects the overload without summaries. A pointer to an empty vector still
// selects the one with summaries, which lets a test compare both paths.
Plausibility Check(const AtomComposition_t& composition, const std::vector<CompositionSummary_t>* summaries = nullptr)
{
    Plausibility p;
    if (summaries != nullptr)
    {
        CheckPlausibility(composition, *summaries, 0, false, p.hc, p.cn, p.co, p.nitrogenRule, p.evenElectron, p.rdb);
    }
    else
    {
        CheckPlausibility(composition, 0, false, p.hc, p.cn, p.co, p.nitrogenRule, p.evenElectron, p.rdb);
    }
    return p;
}
// GetRatio gives this for a nonzero count over zero; zero over zero gives 1 instead.
const float kInf = std::numeric_limits<float>::infinity();

} // namespace

TEST(CompositionQueries, CountsByElementAndByAtom)
{
    const AtomComposition_t composition = Compose("H12D2");
    // The element count covers every hydrogen isotope, 12 + 2 = 14, while the atom count below
    // keeps H and D apart.
    EXPECT_EQ(GetElementCount(composition, "H"), 14.0f);
    EXPECT_EQ(GetAtomCount(composition, "H"), 12.0f);
    EXPECT_EQ(GetAtomCount(composition, "D"), 2.0f);
    EXPECT_EQ(GetDeuteriumCount(composition), 2u);
    EXPECT_EQ(GetElementCount(composition, "Xx"), 0.0f);
    EXPECT_EQ(GetAtomCount(composition, "Xx"), 0.0f);
    // The braces make the argument a uint64_t, so the lookup goes by atomic number rather than by
    // symbol.
    EXPECT_EQ(GetCount(composition, uint64_t{1}), 14.0f);
    // Deuterium written as ^2H is counted just like D.
    EXPECT_EQ(GetDeuteriumCount(Compose("^2H3C")), 3u);
    // An entry with an empty symbol matches by atomic number alone and collects H and D, while the
    // entry "D" gets just its own 2. Carbon is absent and gives 0, so the result keeps one value
    // per request, in request order.
    EXPECT_EQ(GetCounts(composition, {CAtomsCore("", 1), CAtomsCore("D", 1), CAtomsCore("", 6)}),
              (std::vector<float>{14.0f, 2.0f, 0.0f}));
}

TEST(CompositionQueries, RatiosOfElementsAndAtoms)
{
    const AtomComposition_t glucose = Compose("C6H12O6");
    EXPECT_EQ(GetRatio({}, 6, 6), 1.0f);
    EXPECT_EQ(GetRatio(glucose, 1, 6), 2.0f);
    // Six carbons over no nitrogen: 6 / 0 gives infinity rather than an exception.
    EXPECT_EQ(GetRatio(glucose, 6, 7), kInf);
    EXPECT_EQ(GetRatioOfElements(glucose, "H", "C"), 2.0f);
    EXPECT_EQ(GetRatioOfElements(glucose, "Xx", "Yy"), 1.0f);
    EXPECT_EQ(GetRatioOfAtoms(Compose("H12D2C2"), "D", "C"), 1.0f);
    // Ratios of atoms do not merge isotopes: 12 H over 2 D is 6, where an element count would put
    // 14 on top.
    EXPECT_EQ(GetRatioOfAtoms(Compose("H12D2C2"), "H", "D"), 6.0f);
}

TEST(CompositionQueries, NominalMassRdbAndTheNitrogenRule)
{
    struct Case
    {
        const char* formula;
        int32_t charge;
        uint64_t nominal;
        double rdb;
        bool evenElectron;
        bool nitrogenRule;
    };
    // The rdb value is 1 + C - H/2 + N/2: for C6H12O6 it is 1 + 6 - 6 = 1, and for C2H5 it is 1 +
    // 2 - 2.5 = 0.5. A half value goes with evenElectron being false. Charge 1 flips that flag for
    // glucose but leaves rdb at 1.
    const Case cases[] = {
        {"C6H12O6", 0, 180, 1.0, true, true},
        {"C6H12O6", 1, 180, 1.0, false, true},
        {"CH5N", 0, 31, 0.0, true, true},
        {"C6H6", 0, 78, 4.0, true, true},
        {"CH4", 0, 16, 0.0, true, true},
        {"C2H5", 0, 29, 0.5, false, true},
    };
    for (const Case& c : cases)
    {
        const AtomComposition_t composition = Compose(c.formula);
        EXPECT_EQ(GetNominalMass(composition), c.nominal) << c.formula;
        EXPECT_EQ(GetRDB(composition), c.rdb) << c.formula;
        bool nitrogenRule = false;
        bool evenElectron = false;
        // The expected values are 0 or more, so -1 would reveal an output that was not written.
        double rdb = -1.0;
        CheckNitrogenRule(composition, c.charge, false, nitrogenRule, evenElectron, rdb);
        EXPECT_EQ(rdb, c.rdb) << c.formula;
        EXPECT_EQ(evenElectron, c.evenElectron) << c.formula << " " << c.charge;
        EXPECT_EQ(nitrogenRule, c.nitrogenRule) << c.formula << " " << c.charge;
    }
    // The composition rule rounds most abundant masses: CHCl3 gives 118.
    EXPECT_EQ(GetNominalMass(Compose("CHCl3")), 118u);
    // 1e30 carbon atoms weigh about 1.2e31, far above the 1.8e19 a uint64_t can hold, so the sum
    // has to saturate before the conversion.
    EXPECT_EQ(GetNominalMass(AtomComposition_t{{CPerioTab::GetInstance()->FindConstAtom("C"), 1e30}}),
              std::numeric_limits<uint64_t>::max());
}

TEST(CompositionQueries, PlausibilityRatios)
{
    const Plausibility glucose = Check(Compose("C6H12O6"));
    EXPECT_EQ(glucose.hc, 2.0);
    EXPECT_EQ(glucose.co, 1.0);
    EXPECT_EQ(glucose.cn, kLargest);
    EXPECT_TRUE(glucose.nitrogenRule && glucose.evenElectron);
    const Plausibility nitrogen = Check(Compose("N2"));
    EXPECT_EQ(nitrogen.hc, kLargest);
    EXPECT_EQ(nitrogen.co, kLargest);
    // Nitrogen is the denominator here, so no carbon over two nitrogens is a true 0. The two
    // ratios above divide by a carbon count of 0.
    EXPECT_EQ(nitrogen.cn, 0.0);
}

TEST(CompositionQueries, PlausibilityWithBuildingBlockSummaries)
{
    GroupList groups{{Compose("C3H5NO"), 2.0}, {Compose("H2O"), 1.0}};
    std::vector<CompositionSummary_t> summaries;
    GetSummaries(groups, true, summaries);
    // Asserted, not just expected, because the lines below index both entries.
    ASSERT_EQ(summaries.size(), 2u);
    EXPECT_EQ(summaries[0].carbon, 3u);
    EXPECT_EQ(summaries[0].hydrogen, 5u);
    EXPECT_EQ(summaries[0].nitrogen, 1u);
    EXPECT_EQ(summaries[0].oxygen, 1u);
    EXPECT_EQ(summaries[0].nominalMass, 71u);
    // Carbon adds 2, hydrogen takes away 1 and nitrogen adds 1, while oxygen counts 0: 6 - 5 + 1 =
    // 2. The sum describes one block; the multiplicity of 2 is stored beside it, not multiplied
    // in.
    EXPECT_EQ(summaries[0].valencySum, 2.0 * 3 - 5 + 1 + 0);
    EXPECT_EQ(summaries[0].multiplicity, 2.0);
    EXPECT_EQ(summaries[1].nominalMass, 18u);

    // Ala-Ala (C6H12N2O3) from its two residues and a water.
    EXPECT_EQ(Check({}, &summaries), Check(Compose("C6H12N2O3")));
    // Without summaries the composition alone counts.
    const std::vector<CompositionSummary_t> none;
    EXPECT_EQ(Check(Compose("C6H12O6"), &none), Check(Compose("C6H12O6")));

    // Each group's nominal mass is multiplied by its multiplicity: 142 for the two residues plus
    // 18 for water gives 160. The shared form of the list must give the same total.
    EXPECT_EQ(GetNominalMass(groups), 2 * 71 + 18);
    SharedGroupList shared;
    ToSharedGroups(groups, shared);
    EXPECT_EQ(GetNominalMass(shared), 2 * 71 + 18);
    // Multiplicities are truncated there.
    EXPECT_EQ(GetNominalMass(GroupList{{Compose("H2O"), 1.9}}), 18);
}

TEST(CompositionQueries, MassPercentages)
{
    const auto percentages = GetMassPercentages(Compose("CH4"));
    ASSERT_EQ(percentages->size(), 2u);
    EXPECT_EQ((*percentages)[0].first, "C");
    // Carbon contributes 12.0107 of about 16.0425, which is 74.868 percent. The values are
    // percentages and not fractions.
    EXPECT_NEAR((*percentages)[0].second, 74.868, 1e-3);
    EXPECT_NEAR((*percentages)[1].second, 25.132, 1e-3);
    EXPECT_TRUE(GetMassPercentages({})->empty());
    // An element with count 0 still gets an entry. The total mass is 0 as well, so its share is 0
    // / 0 and comes out as NaN, which callers have to expect.
    const auto zero = ComputeElementMassPercentages(Compose("C0"));
    EXPECT_TRUE(std::isnan((*zero)[0].second));
}

TEST(CompositionQueries, MonoisotopicPeakOfAFormula)
{
    double mass = 0.0;
    double probability = 0.0;
    GetMonoisotopicPeak(CSumFormula("C6H12O6", 1), mass, probability);
    EXPECT_NEAR(mass, 180.0633881022, 180.0633881022 * 1e-12);
    EXPECT_NEAR(probability, 0.9226329790503718, 0.9226329790503718 * 1e-12);
    EXPECT_EQ(GetMonoisotopicMass(CSumFormula("", 1)), 0.0);
    // The probability is a product over the atoms, and an empty product is 1.
    EXPECT_EQ(GetMonoisotopicProbability(CSumFormula("", 1)), 1.0);
    const auto table = CPerioTab::GetInstance();
    EXPECT_EQ(GetMonoisotopicMass(CSumFormula("^13C2", 1)), 2.0 * 13.0033548378);
    // A fixed isotope still counts with its natural abundance: two ^13C atoms give the abundance
    // of mass 13 squared, not 1.
    EXPECT_DOUBLE_EQ(GetMonoisotopicProbability(CSumFormula("^13C2", 1)),
                     std::pow(table->FindConstAtom("C")->GetAbundanceByNominalMass(13), 2.0));
}

TEST(CompositionQueries, MonoisotopicPeakRefusesBeforeWriting)
{
    struct Case
    {
        const char* token;
        bool lexical;
    };
    // The flag separates two kinds of failure. In "^1.5C" and "^C" the text after the caret is no
    // whole number, so the conversion throws; "^99C" converts well but names an isotope the table
    // lacks.
    const Case cases[] = {{"^1.5C", true}, {"^C", true}, {"Xx", false}, {"[C2H4]", false}, {"^99C", false},
                          {"^13Xx", false}};
    for (const Case& c : cases)
    {
        double mass = -7.0;
        double probability = -7.0;
        // Hydrogen comes first and is valid, so a function that added into its outputs as it went
        // would have changed them before reaching the bad token. The -7 values must survive, which
        // means results are written after the last element has succeeded.
        const CSumFormula formula(ElementList{{"H", 2.0}, {c.token, 1.0}}, {}, 1);
        if (c.lexical)
        {
            EXPECT_THROW(GetMonoisotopicPeak(formula, mass, probability), boost::bad_lexical_cast) << c.token;
        }
        else
        {
            EXPECT_THROW(GetMonoisotopicPeak(formula, mass, probability), NoSuchAtomException) << c.token;
        }
        EXPECT_EQ(mass, -7.0) << c.token;
        EXPECT_EQ(probability, -7.0) << c.token;
    }
}

// Average masses and mass percentages against the isotopes of
// python3-periodictable (make_formula_masses.py).
TEST(CompositionQueries, PercentagesAgreeWithTheReferenceTable)
{
    const auto rows = KORU::TEST::FixtureRows("formula_masses.txt", "P");
    for (const auto& row : rows)
    {
        const std::string& formula = row.at(1);
        const std::string& symbol = row.at(2);
        const double share = std::stod(row.at(3));
        std::map<std::string, double> mine;
        const auto percentages = GetMassPercentages(Compose(formula));
        for (const auto& [s, v] : *percentages)
        {
            // Adds up entries that share a symbol. A symbol missing from the result reads as 0
            // below and fails against a positive share.
            mine[s] += v;
        }
        EXPECT_NEAR(mine[symbol], share, share * 1e-5) << formula << " " << symbol;
    }
    // Guards against a fixture that is empty or cut short, for which the loop would pass without
    // checking anything.
    EXPECT_GE(rows.size(), 10u);
}
