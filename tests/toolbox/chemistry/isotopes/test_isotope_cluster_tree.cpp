// The isotope cluster tree: element set-up and splits, the computation, the
// charge step, the shared element cache and the formulas read back.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/Atoms.h"
#include "toolbox/chemistry/FormulaMass.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace KORU::QOR;
using namespace KORU::QOR::ISOCLUSTERTREE;
using namespace KORU::TEST;

namespace
{

// Drives an isotope cluster tree from a composition through Compute to its peaks and checks
// masses, intensities, formulas and constituents against worked values, second runs or an
// independent merge. Trees share one static element cache, so several tests call ClearCache before
// and after themselves to make entry counts exact and leave nothing behind. A tree built with its
// last argument false empties that cache when destroyed; one built with true leaves its elements
// there. The two lists of this struct run in parallel: entry i of each describes peak i.
struct STreePeaks
{
    std::vector<double> masses;
    std::vector<double> intensities;
};

// The tree lives only inside this call, so with keepCache false the shared cache is emptied before
// the caller sees the peaks. With true the elements stay and can serve the next call.
STreePeaks Compute(const AtomComposition_t& composition, double resolution, double threshold, int32_t charge,
                   bool keepCache = false)
{
    CIsotopeClusterTree tree(composition, resolution, threshold, charge, keepCache);
    tree.Compute();
    STreePeaks peaks;
    tree.GetPeaks(peaks.masses, peaks.intensities);
    return peaks;
}

void ExpectSamePeaks(const STreePeaks& a, const STreePeaks& b)
{
    // Guards the indexing below. ASSERT leaves only this helper, so a calling test carries on
    // after a size mismatch.
    ASSERT_EQ(a.masses.size(), b.masses.size());
    for (size_t i = 0; i < a.masses.size(); ++i)
    {
        EXPECT_NEAR(a.masses[i], b.masses[i], 1e-9);
        EXPECT_NEAR(a.intensities[i], b.intensities[i], 1e-12);
    }
}

} // namespace

TEST(IsotopeClusterTree, LargeElementsAreSplitIntoTwoHalves)
{
    struct SCase
    {
        double count;
        std::vector<std::string> keys;
    };
    // Counts are cut to whole atoms: 2.7 gives C2 and 0.5 gives nothing. Up to 1012 an element
    // stays whole, then it is halved, the odd atom going to the second half: 1013 becomes 506 +
    // 507. The upper bound is on the full count, so 2023 is the last one that yields keys.
    const SCase cases[] = {{1012, {"C1012"}},           {1013, {"C506", "C507"}}, {1500, {"C750", "C750"}},
                           {2023, {"C1011", "C1012"}},  {2024, {}},               {2.7, {"C2"}},
                           {0.5, {}},                   {1e20, {}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        CIsotopeClusterTree::ClearCache();
        CIsotopeClusterTree tree(Entries({{"C", c.count}}), 30000.0, 0.001, 1, true);
        EXPECT_EQ(tree.GetElementKeys(), c.keys);
        tree.Compute();
        std::vector<double> masses;
        tree.GetMasses(masses);
        // A composition that leaves no element must still compute without throwing and report no
        // masses.
        EXPECT_EQ(masses.empty(), c.keys.empty());
        // Equal halves such as 750 + 750 must be one object used twice, which the pointer
        // comparison shows. The cache count of one is exact because the cache was cleared at the
        // start of this case.
        if (c.keys.size() == 2 && c.keys[0] == c.keys[1])
        {
            EXPECT_EQ(tree.GetElements()[0], tree.GetElements()[1]);
            EXPECT_EQ(CIsotopeClusterTree::GetCacheSize(), 1U);
        }
    }
    CIsotopeClusterTree::ClearCache();
}

TEST(IsotopeClusterTree, PeaksAreNormalisedAboveTheThresholdInMassOrder)
{
    for (const std::string formula : {"C6H12O6", "C43H66N12O12S2", "C1500H1000"})
    {
        SCOPED_TRACE(formula);
        const STreePeaks peaks = Compute(Formula(formula), 30000.0, 0.001, 0);
        ASSERT_FALSE(peaks.masses.empty());
        double top = 0.0;
        for (size_t i = 0; i < peaks.masses.size(); ++i)
        {
            // The threshold is strict: a peak exactly at 0.001 would not pass. Masses must rise
            // strictly too, so no two peaks may share a mass.
            EXPECT_GT(peaks.intensities[i], 0.001);
            EXPECT_LE(peaks.intensities[i], 1.0);
            top = std::max(top, peaks.intensities[i]);
            if (i > 0)
            {
                EXPECT_LT(peaks.masses[i - 1], peaks.masses[i]);
            }
        }
        // Exact equality holds because normalising divides the largest intensity by itself.
        EXPECT_EQ(top, 1.0);
    }
    // An empty composition is accepted and gives no peaks rather than an exception.
    EXPECT_TRUE(Compute({}, 30000.0, 0.001, 1).masses.empty());
}

TEST(IsotopeClusterTree, TheChargeEntersOnlyTheReportedPeaks)
{
    const AtomComposition_t glucose = Formula("C6H12O6");
    const STreePeaks neutral = Compute(glucose, 30000.0, 0.001, 0);
    struct SCase
    {
        int32_t charge;
        double divisor;
    };
    // The divisor is the magnitude of the charge, so -1 divides by 1 and keeps the masses
    // positive. Charge 0 also takes 1, which leaves the neutral masses as they are.
    for (const SCase& c : {SCase{2, 2.0}, SCase{-1, 1.0}, SCase{0, 1.0}})
    {
        SCOPED_TRACE(c.charge);
        CIsotopeClusterTree tree(glucose, 30000.0, 0.001, c.charge, false);
        tree.Compute();
        std::vector<double> masses;
        tree.GetMasses(masses);
        ASSERT_EQ(masses.size(), neutral.masses.size());
        for (size_t i = 0; i < masses.size(); ++i)
        {
            // The sign of the charge matters in the subtraction: a positive charge lowers the
            // mass, while -1 raises it by 0.00054857990946.
            EXPECT_NEAR(masses[i], (neutral.masses[i] - c.charge * 0.00054857990946) / c.divisor, 1e-10);
            // The molecules keep their neutral masses.
            EXPECT_DOUBLE_EQ(tree.GetMolecules()[i]->GetMass(), neutral.masses[i]);
        }
    }
    // ConvertToMz needs only the tree's charge, so it works in place before Compute. For charge 2,
    // 1000 becomes (1000 - 2 * 0.00054857990946) / 2 = 499.99945142.
    CIsotopeClusterTree tree(glucose, 30000.0, 0.001, 2, false);
    std::vector<double> values{1000.0};
    tree.ConvertToMz(values);
    EXPECT_DOUBLE_EQ(values[0], 499.99945142009057);
    CIsotopeClusterTree negative(glucose, 30000.0, 0.001, -1, false);
    values = {1000.0};
    negative.ConvertToMz(values);
    EXPECT_DOUBLE_EQ(values[0], 1000.0005485799095);
    // Without computed peaks the first mass is NaN, not zero, so this check has to stay ahead of
    // the Compute call below.
    EXPECT_TRUE(std::isnan(tree.GetFirstPeakMass()));
    tree.Compute();
    EXPECT_DOUBLE_EQ(tree.GetFirstPeakMass(), (neutral.masses[0] - 2 * 0.00054857990946) / 2);
}

TEST(IsotopeClusterTree, ComputabilityFollowsTheLargestCount)
{
    EXPECT_TRUE(CIsotopeClusterTree::IsComputable(Formula("C6H12O6")));
    EXPECT_TRUE(CIsotopeClusterTree::IsComputable({}));
    // 2023 is the largest count that can still be split into two elements, so this limit and the
    // one in the split cases must move together.
    EXPECT_TRUE(CIsotopeClusterTree::IsComputable(Entries({{"C", 2023}})));
    // One element over the limit is enough to refuse the composition, even when a small one comes
    // before it.
    EXPECT_FALSE(CIsotopeClusterTree::IsComputable(Entries({{"H", 10}, {"C", 2024}})));
}

TEST(IsotopeClusterTree, ASingleIsotopeElementOnlyShiftsThePeaks)
{
    const STreePeaks plain = Compute(Formula("C6H12O6"), 30000.0, 0.001, 0);
    const STreePeaks fluorinated = Compute(Formula("C6H12O6F"), 30000.0, 0.001, 0);
    // With a single isotope there is one way to place the atom, with the same weight in every
    // molecule. Normalising cancels that weight, so just this mass is added to each peak.
    const double f = Atom("F")->GetIsotopeMass(Atom("F")->GetLightestIndex());
    ASSERT_EQ(plain.masses.size(), fluorinated.masses.size());
    for (size_t i = 0; i < plain.masses.size(); ++i)
    {
        EXPECT_NEAR(fluorinated.masses[i], plain.masses[i] + f, 1e-9);
        EXPECT_NEAR(fluorinated.intensities[i], plain.intensities[i], 1e-12);
    }
}

TEST(IsotopeClusterTree, AMissingAtomOrResolutionIsRefused)
{
    AtomComposition_t broken = Formula("C6H12O6");
    broken.emplace_back(nullptr, 3.0);
    // The null atom is refused by the constructor, before any Compute. If nothing is thrown, FAIL
    // ends the test; the text is compared as well, because other errors may share the exception
    // type.
    try
    {
        CIsotopeClusterTree tree(broken, 30000.0, 0.001, 1, false);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "CIsotopeClusterTree::initClusterElements: CAtom in AtomComposition_t is a null pointer!");
    }
    // A resolution of zero passes construction and is refused by Compute. A throw from this line
    // would fail the test, as it stands outside EXPECT_THROW.
    CIsotopeClusterTree tree(Formula("H2O"), 0.0, 0.001, 1, false);
    EXPECT_THROW(tree.Compute(), std::runtime_error);
}

// The old tree of a calculator is destroyed after the new one is built, and
// empties the cache the new one had just filled.
TEST(IsotopeClusterTree, ATreeStillComputesAfterAnotherTreeEmptiedTheCache)
{
    const AtomComposition_t composition = Formula("C43H66N12O12S2");
    auto first = std::make_unique<CIsotopeClusterTree>(composition, 30000.0, 0.001, 1, false);
    first->Compute();
    STreePeaks a;
    first->GetPeaks(a.masses, a.intensities);
    // The second tree has to exist before the first is reset; only then does the first one's
    // destructor clear entries the second may depend on.
    CIsotopeClusterTree second(composition, 30000.0, 0.001, 1, false);
    first.reset();
    EXPECT_EQ(CIsotopeClusterTree::GetCacheSize(), 0U);
    // The second tree must therefore reach its elements without the cache, through references of
    // its own.
    second.Compute();
    STreePeaks b;
    second.GetPeaks(b.masses, b.intensities);
    ExpectSamePeaks(a, b);
}

TEST(IsotopeClusterTree, ASecondComputeGivesTheSamePeaks)
{
    CIsotopeClusterTree tree(Formula("C43H66N12O12S2"), 30000.0, 0.001, 1, false);
    tree.Compute();
    STreePeaks a;
    tree.GetPeaks(a.masses, a.intensities);
    const std::string formula = tree.GetFormulaString();
    // Computing again must replace the earlier results. If it appended, the peak count would
    // double and the size check in ExpectSamePeaks would stop there.
    tree.Compute();
    STreePeaks b;
    tree.GetPeaks(b.masses, b.intensities);
    ExpectSamePeaks(a, b);
    // Molecules and peak components pair up by index, which other tests rely on when they read
    // both at position i.
    EXPECT_EQ(tree.GetMolecules().size(), tree.GetPeakComponents().size());
    EXPECT_EQ(tree.GetFormulaString(), formula);
}

TEST(IsotopeClusterTree, CachedElementsServeOnlyTheirOwnResolutionAndThreshold)
{
    // 32S34S3 and 33S2 32S2-like pairs lie about 0.003 apart near 130 u: merged
    // at R = 10000, apart at 1e6.
    const AtomComposition_t s4 = Formula("S4");
    for (const double threshold : {1e-5, 0.0})
    {
        SCOPED_TRACE(threshold);
        CIsotopeClusterTree::ClearCache();
        const STreePeaks lowAlone = Compute(s4, 1e4, threshold, 0);
        const STreePeaks highAlone = Compute(s4, 1e6, threshold, 0);
        // If both resolutions gave the same number of peaks, serving the wrong cached element
        // could go unnoticed below.
        ASSERT_NE(lowAlone.masses.size(), highAlone.masses.size());
        const STreePeaks low = Compute(s4, 1e4, threshold, 0, true);
        const STreePeaks high = Compute(s4, 1e6, threshold, 0, true);
        ExpectSamePeaks(low, lowAlone);
        ExpectSamePeaks(high, highAlone);
        // S4 is a single element, so two entries mean that each resolution has its own key and the
        // second tree did not reuse the first one's element.
        EXPECT_EQ(CIsotopeClusterTree::GetCacheSize(), 2U);
    }
    CIsotopeClusterTree::ClearCache();
}

TEST(IsotopeClusterTree, TheCombinationCountIsTheTreesOwn)
{
    CIsotopeClusterTree big(Entries({{"C", 1000}}), 30000.0, 0.001, 1, true);
    big.Compute();
    // Carbon has two isotopes here, so 1000 atoms can hold 0 to 1000 of the heavier one: 1001
    // combinations.
    EXPECT_EQ(big.m_nMaxCombinationCount, 1001U);
    CIsotopeClusterTree water(Formula("H2O"), 30000.0, 0.001, 1, true);
    // Two hydrogens give 3 combinations and one oxygen gives 3, so the maximum is 3. It is known
    // after construction, without Compute. A maximum shared between trees would still read 1001
    // from the carbon tree.
    EXPECT_EQ(water.m_nMaxCombinationCount, 3U);
    CIsotopeClusterTree::ClearCache();
}

TEST(IsotopeClusterTree, TooManyMoleculesAreRefusedBeforeAnythingIsSized)
{
    // Each count is at or below 2023, so construction succeeds. The refusal comes from Compute,
    // because the component counts of the split elements multiply into too many molecules.
    CIsotopeClusterTree tree(Formula("C1300H2020N350O400S10"), 30000.0, 0.001, 1, false);
    EXPECT_GT(tree.m_nMaxAtomCount, CIsotopeClusterTree::kSplitAtomCount);
    EXPECT_THROW(tree.Compute(), std::length_error);
    // A refused computation leaves the tree without peaks, not with a partly filled list.
    EXPECT_TRUE(tree.GetPeakComponents().empty());
}

TEST(IsotopeClusterTree, SetPeaksNormalisesWithoutReordering)
{
    CIsotopeClusterTree tree(Formula("H2O"));
    // Intensities are divided by the largest, here 2.0, giving 0.25, 1.0 and 0.5. The masses stay
    // in the order given, unlike those of a computed tree.
    tree.SetPeaks({20.0, 18.0, 19.0}, {0.5, 2.0, 1.0});
    STreePeaks peaks;
    tree.GetPeaks(peaks.masses, peaks.intensities);
    EXPECT_EQ(peaks.masses, (std::vector<double>{20.0, 18.0, 19.0}));
    EXPECT_EQ(peaks.intensities, (std::vector<double>{0.25, 1.0, 0.5}));
    std::vector<std::string> formulas;
    // Peaks set from outside carry no isotopologue, yet each still gets an empty string so that
    // the formulas line up with the masses.
    tree.GetFormulaStrings(formulas);
    EXPECT_EQ(formulas, (std::vector<std::string>{"", "", ""}));
    // A second call replaces the three earlier peaks instead of adding to them.
    tree.SetPeaks({1.0}, {3.0});
    tree.GetPeaks(peaks.masses, peaks.intensities);
    EXPECT_EQ(peaks.intensities, (std::vector<double>{1.0}));
    // A negative or NaN intensity and a NaN mass are each refused, even if another peak in the
    // list is valid.
    EXPECT_THROW(tree.SetPeaks({1.0, 2.0}, {1.0, -1.0}), std::runtime_error);
    EXPECT_THROW(tree.SetPeaks({1.0, 2.0}, {1.0, std::numeric_limits<double>::quiet_NaN()}), std::runtime_error);
    EXPECT_THROW(tree.SetPeaks({std::numeric_limits<double>::quiet_NaN()}, {1.0}), std::runtime_error);
}

TEST(IsotopeClusterTree, FormulasNameTheMostProbableIsotopologue)
{
    CIsotopeClusterTree ethanol(Formula("C2H6O"), 30000.0, 0.001, 1, false);
    // Before Compute there is no most probable isotopologue, so the string is empty and nothing is
    // thrown.
    EXPECT_EQ(ethanol.GetFormulaString(), "");
    ethanol.Compute();
    EXPECT_EQ(ethanol.GetFormulaString(), "^12C2^1H6^16O");
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<std::string> formulas;
    ethanol.GetPeaks(masses, intensities, formulas);
    ASSERT_EQ(formulas.size(), masses.size());
    // The second peak lies one nominal mass up, and one 13C among two carbons is far likelier
    // there than one 2H among six hydrogens.
    EXPECT_EQ(formulas[1], "^12C^13C^1H6^16O");

    // Split elements: both halves' multiplicities count, so the M+1 peak of
    // C1500H1000 is the one-13C isotopologue, not the 2H one.
    CIsotopeClusterTree big(Formula("C1500H1000"), 30000.0, 1e-6, 0, false);
    big.Compute();
    big.GetPeaks(masses, intensities, formulas);
    // The tree is neutral, so its masses compare directly with this sum. About 16 of the 1500
    // carbons are expected to be 13C, which puts the M+1 peak near 2e-5 of the top: kept by the
    // 1e-6 threshold, lost at 0.001.
    const double m0 = 1500 * 12.0 + 1000 * Atom("H")->GetIsotopeMass(0);
    // The list size stands for "not found"; the assertion after the loop catches it before
    // formulas is indexed.
    size_t m1 = masses.size();
    for (size_t i = 0; i < masses.size(); ++i)
    {
        if (std::fabs(masses[i] - (m0 + 1.003)) < 0.3)
        {
            m1 = i;
        }
    }
    ASSERT_LT(m1, masses.size());
    // The two halves of 750 are added up in the text: 750 + 749 carbons of 12C make 1499, and the
    // single 13C carries no number.
    EXPECT_EQ(formulas[m1], "^12C1499^13C^1H1000");
    // An odd split writes each element once.
    CIsotopeClusterTree odd(Formula("C1501H10"), 30000.0, 0.001, 0, false);
    odd.Compute();
    // The comma expression calls GetPeaks first and then yields formulas itself, so the loop runs
    // over the list just filled.
    for (const std::string& f : (odd.GetPeaks(masses, intensities, formulas), formulas))
    {
        // Equal first and last positions mean one occurrence. The halves 750 and 751 are different
        // elements, so their texts have to be joined.
        EXPECT_EQ(f.find("^12C"), f.rfind("^12C")) << f;
    }
}

TEST(IsotopeClusterTree, ConstituentsOfAMergedElementAddUpToTheMolecule)
{
    // At R = 1000, 17O2 and 16O18O of O2 lie 0.0042 apart and merge.
    CIsotopeClusterTree tree(Formula("O2"), 1000.0, 0.0, 0, false);
    tree.Compute();
    bool sawMerged = false;
    for (const ComponentPtr& molecule : tree.GetMolecules())
    {
        std::vector<std::string> f;
        std::vector<double> p;
        std::vector<double> m;
        // Fresh lists for every molecule keep the sum below to this molecule's constituents.
        collectConstituents(*molecule, f, p, m);
        double sum = 0.0;
        for (const double v : p)
        {
            sum += v;
        }
        EXPECT_NEAR(sum, molecule->GetWeight(), 1e-12 * molecule->GetWeight());
        if (f.size() == 2)
        {
            sawMerged = true;
            EXPECT_NE(f[0], f[1]);
        }
    }
    // Without this the test could pass with no merged molecule seen, and the check that two
    // constituents differ would never have run.
    EXPECT_TRUE(sawMerged);

    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<std::vector<double>> cm;
    std::vector<std::vector<double>> cp;
    std::vector<std::vector<std::string>> cf;
    tree.GetPeaksWithConstituents(masses, intensities, cm, cp, cf);
    ASSERT_EQ(cf.size(), masses.size());
    for (size_t i = 0; i < cp.size(); ++i)
    {
        for (size_t j = 1; j < cp[i].size(); ++j)
        {
            // Constituents of a peak are listed by falling weight, so the first one is the most
            // probable.
            EXPECT_GE(cp[i][j - 1], cp[i][j]);
        }
    }
    EXPECT_EQ(cf[0], (std::vector<std::string>{"^16O2"}));
}

TEST(IsotopeClusterTree, NominalShiftWindowsFollowTheMagnitudeOfTheCharge)
{
    struct SCase
    {
        int32_t charge;
        uint64_t shift;
        double centre; // nominal offset above the first peak, in m/z
        double half;
    };
    // Both columns scale with the magnitude of the charge: the centre is shift / |charge| and the
    // half width 0.5 / |charge|. Charge 2 with shift 1 gives 0.5 and 0.25; charge 0 counts as 1.
    const SCase cases[] = {{1, 0, 0.0, 0.5}, {1, 1, 1.0, 0.5}, {2, 0, 0.0, 0.25},
                           {2, 1, 0.5, 0.25}, {-1, 1, 1.0, 0.5}, {0, 2, 2.0, 0.5}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.charge * 10 + static_cast<int32_t>(c.shift));
        CIsotopeClusterTree tree(Formula("C43H66N12O12S2"), 1e6, 0.0001, c.charge, false);
        tree.Compute();
        std::vector<double> all;
        tree.GetMasses(all);
        std::vector<double> masses;
        std::vector<double> intensities;
        tree.GetPeaksAtNominalShift(masses, intensities, c.shift);
        std::vector<double> expected;
        for (const double m : all)
        {
            // Offsets are taken from the first reported peak, which is already in m/z, not from a
            // nominal mass worked out from the formula.
            if (std::fabs(m - (all[0] + c.centre)) < c.half)
            {
                expected.push_back(m);
            }
        }
        // Keeps the comparison from passing on two empty lists. Exact equality then works because
        // both sides hold the same reported values in the same order.
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(masses, expected);
    }
}

TEST(IsotopeClusterTree, DumpListsMoleculesAndTheirDistinctConstituents)
{
    CIsotopeClusterTree tree(Formula("O2"), 1000.0, 0.0, 2, false);
    tree.Compute();
    std::ostringstream out;
    tree.Dump(out);
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "O2 Isotope Cluster Tree at R=1000, charge = 2");
    std::getline(lines, line);
    const double m16 = Atom("O")->GetIsotopeMass(Atom("O")->GetLightestIndex());
    std::ostringstream first;
    // The expected text is written through a stream with default formatting, so the number is
    // rounded just as in the dump.
    first << "^16O2\t" << MassToMz(2 * m16, 2) << "\t";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the rest of the line stays open.
    EXPECT_EQ(line.rfind(first.str(), 0), 0U) << line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("   ---> ^16O2\t", 0), 0U) << line;
    size_t arrows = 0;
    size_t molecules = 0;
    while (std::getline(lines, line))
    {
        (line.rfind("   ---> ", 0) == 0 ? arrows : molecules) += 1;
    }
    EXPECT_EQ(molecules + 1, tree.GetMolecules().size());
    // O2 has six isotope combinations, and merging leaves five molecules. One molecule line and
    // one arrow were read above, so four molecule lines and five arrows remain.
    EXPECT_EQ(arrows, tree.GetMolecules().size()); // the merged one lists two
}

TEST(IsotopeClusterTree, TreesOfDifferentFormulasComputeOnTwoThreads)
{
    const std::vector<std::string> formulas{"C43H66N12O12S2", "C222H349N61O66S2", "C6H12O6", "C1500H1000"};
    std::vector<STreePeaks> expected;
    for (const std::string& f : formulas)
    {
        expected.push_back(Compute(Formula(f), 30000.0, 0.001, 1, true));
    }
    // The expected peaks were computed with the cache kept, so clearing it makes the threads fill
    // it themselves.
    CIsotopeClusterTree::ClearCache();
    // Both slots exist before the threads start and each thread appends only to its own, so the
    // results need no lock.
    std::vector<std::vector<STreePeaks>> got(2);
    auto run = [&](size_t t) {
        for (int round = 0; round < 3; ++round)
        {
            for (size_t i = t; i < formulas.size(); i += 2)
            {
                // The middle round does not keep the cache, so its trees empty it while the other
                // thread may be in the middle of a computation.
                got[t].push_back(Compute(Formula(formulas[i]), 30000.0, 0.001, 1, round % 2 == 0));
            }
        }
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    for (size_t t = 0; t < 2; ++t)
    {
        for (size_t k = 0; k < got[t].size(); ++k)
        {
            // Each round adds two results per thread, so k % 2 selects the formula. For t = 1 and
            // k = 3 this is 1 + 2 * 1 = 3, the last formula.
            const size_t i = t + 2 * (k % 2);
            ExpectSamePeaks(got[t][k], expected[i]);
        }
    }
}

namespace
{

// The merge the tree's peaks must equal, built from the node operations:
// every molecule (first element's component changing fastest) as a node of
// one component per element, merged by resolution, normalised, pruned and
// sorted by mass, masses converted to m/z.
struct SReferencePeak
{
    double mass;
    double intensity;
    size_t molecules;
};

// Needs a tree that has been computed, since it reads the components of its elements. It takes
// only those and the settings from the tree, not its peaks, so the two results can be compared.
std::vector<SReferencePeak> MergeOfEveryMolecule(const CIsotopeClusterTree& tree)
{
    const auto& elements = tree.GetElements();
    ComponentList molecules;
    std::vector<size_t> digit(elements.size(), 0);
    double count = 1.0;
    for (const auto& element : elements)
    {
        count *= static_cast<double>(element->GetComponentCount());
    }
    for (size_t m = 0; m < static_cast<size_t>(count); ++m)
    {
        auto molecule = std::make_shared<CTreeComponent>();
        for (size_t i = 0; i < elements.size(); ++i)
        {
            molecule->attachElement(elements[i]->GetComponents()[digit[i]]);
        }
        molecule->setPeak(true);
        molecules.push_back(molecule);
        // Counts like an odometer: the first digit steps, and one that reaches its component count
        // returns to 0 and carries. With counts 2 and 3 the order is (0,0), (1,0), (0,1), (1,1),
        // (0,2), (1,2).
        for (size_t i = 0; i < elements.size(); ++i)
        {
            if (++digit[i] < elements[i]->GetComponentCount())
            {
                break;
            }
            digit[i] = 0;
        }
    }
    ComponentList merged = mergeByResolution(molecules, tree.GetResolution(), true);
    ComponentList peaks;
    normaliseCopies(merged, peaks);
    // Both lists are pruned together so that index i still means the same peak in each; the loop
    // below takes the mass from one and the weight from the other.
    pruneByThreshold(peaks, merged, tree.GetThreshold());
    std::vector<SReferencePeak> out;
    for (size_t i = 0; i < peaks.size(); ++i)
    {
        // A node that is itself a molecule was not merged and counts as one; otherwise its
        // children are the molecules merged into it.
        const size_t members = merged[i]->IsMolecule() ? 1 : merged[i]->GetChildren().size();
        out.push_back({MassToMz(merged[i]->GetMass(), tree.GetCharge()), peaks[i]->GetWeight(), members});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.mass < b.mass; });
    return out;
}

} // namespace

// Where every nominal mass makes one peak at the resolution the tree sums
// the peaks from the elements' nominal-mass sums; elsewhere (fine structure
// resolved, or nominal masses run together) it merges molecule by molecule.
// Either way the peaks, and the molecules the peak nodes hold, are those of
// the merge of every molecule node.
TEST(IsotopeClusterTree, PeaksEqualTheMergeOfEveryMoleculeNode)
{
    struct SCase
    {
        const char* formula;
        double resolution;
        int32_t charge;
        double threshold;
    };
    const SCase cases[] = {
        {"C222H349N61O66S2", 30000.0, 1, 0.001}, // one peak per nominal mass
        {"C222H349N61O66S2", 3.0e5, 0, 0.001},   // the fine structure partly resolved
        {"C6H12O6", 30000.0, 0, 0.0001},         {"C8H10N4O2", 1000.0, -2, 0.001},
        {"CCl4", 5000.0, 1, 0.001},              {"C43H66N12O12S2", 1.0e5, 2, 0.0005},
        {"C100H150", 200.0, 1, 0.001}, // the nominal masses run together
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.formula << " at R = " << c.resolution);
        CIsotopeClusterTree tree(Formula(c.formula), c.resolution, c.threshold, c.charge, false);
        tree.Compute();
        std::vector<double> masses;
        std::vector<double> intensities;
        tree.GetPeaks(masses, intensities);
        const std::vector<SReferencePeak> reference = MergeOfEveryMolecule(tree);
        ASSERT_EQ(masses.size(), reference.size());
        ASSERT_FALSE(masses.empty());
        const ComponentList& nodes = tree.GetPeakComponents();
        ASSERT_EQ(nodes.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i)
        {
            EXPECT_NEAR(masses[i], reference[i].mass, 1e-9 * reference[i].mass) << i;
            EXPECT_NEAR(intensities[i], reference[i].intensity, 1e-12) << i;
            // Peak nodes hold the reported m/z and the normalised intensity, and they must equal
            // the lists exactly, not just within a tolerance.
            EXPECT_EQ(nodes[i]->GetMass(), masses[i]) << i;
            EXPECT_EQ(nodes[i]->GetWeight(), intensities[i]) << i;
            const ComponentPtr& molecule = tree.GetMolecules()[i];
            EXPECT_EQ(molecule->IsMolecule() ? 1 : molecule->GetChildren().size(), reference[i].molecules) << i;
        }
    }
}

// Computed elements are kept across trees; an atom of the same symbol and
// count with other isotope data must not be served another atom's element,
// whether the shared cache was emptied in between or still holds the other
// atom's element (keep-cache trees, in both orders).
TEST(IsotopeClusterTree, KeptElementsServeOnlyTheirOwnIsotopeData)
{
    // Same symbol and atom count as natural carbon but two equally likely isotopes, so a lookup by
    // "C10" alone would confuse the two.
    auto even = std::make_shared<CAtoms>("C", 6);
    even->AddIsotope(12.0, 0.5, 4);
    even->AddIsotope(13.0033548378, 0.5, 4);
    const AtomComposition_t natural = Entries({{"C", 10}});
    const AtomComposition_t mixed{{even, 10.0}};
    CIsotopeClusterTree::ClearCache();
    const STreePeaks before = Compute(natural, 30000.0, 0.001, 0);
    for (const bool keepCache : {false, true})
    {
        SCOPED_TRACE(keepCache);
        const STreePeaks peaks = Compute(mixed, 30000.0, 0.001, 0, keepCache);
        // Binomial: C(10, k) / C(10, 5) at 120 + 1.00335 k.
        const double binomial[] = {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1};
        ASSERT_EQ(peaks.intensities.size(), 11U);
        for (size_t k = 0; k <= 10; ++k)
        {
            // The outermost peaks have 1 / 252, about 0.004, which is above the threshold of
            // 0.001, so all eleven are expected.
            EXPECT_NEAR(peaks.intensities[k], binomial[k] / 252.0, 1e-12) << k;
            EXPECT_NEAR(peaks.masses[k], 120.0 + 1.0033548378 * static_cast<double>(k), 1e-9) << k;
        }
        ExpectSamePeaks(Compute(natural, 30000.0, 0.001, 0, keepCache), before);
    }
    // The natural element is in the cache now; the other atom is served its own.
    EXPECT_EQ(Compute(mixed, 30000.0, 0.001, 0, true).intensities.size(), 11U);
    CIsotopeClusterTree::ClearCache();
}
