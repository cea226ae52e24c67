// Elemental isotopomers, merging within the resolution and the isotope
// cluster with its shared isotopomer cache.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/Atoms.h"
#include "toolbox/chemistry/isotopes/ElementalIsotopomer.h"
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// Checks the path from isotope data to a merged peak list, first for one element, then for whole
// formulas. CElementalIsotopomer enumerates the isotope mixtures of n atoms of an element,
// MergeWithinResolution joins masses that the resolution cannot separate, and CIsotopeCluster
// combines the elements into peaks scaled to the largest. Clusters share a static isotopomer cache
// that outlives a single test, so tests that count its entries clear it first. The last tests
// compare the short ways, Calculate and CalculatePeaks, with the separate steps run in the order
// index table, combinations, post-processing, normalisation.
CElementalIsotopomer Isotopomer(const std::string& symbol, uint64_t n, double resolution)
{
    const auto atom = Atom(symbol);
    std::vector<uint64_t> nominal;
    std::vector<double> masses;
    std::vector<double> abundances;
    for (uint64_t i = atom->GetLightestIndex(); i <= atom->GetLastPositiveIndex(); ++i)
    {
        // The range between the two indices may include isotopes of zero abundance. Skipping them
        // here, before any push, keeps the three vectors parallel, with one index meaning the same
        // isotope in each.
        if (atom->GetIsotopeAbundance(i) > 0.0)
        {
            nominal.push_back(static_cast<uint64_t>(atom->GetIsotopeNominalMass(i)));
            masses.push_back(atom->GetIsotopeMass(i));
            abundances.push_back(atom->GetIsotopeAbundance(i));
        }
    }
    return CElementalIsotopomer(symbol, n, nominal, masses, abundances, resolution);
}

} // namespace

TEST(ElementalIsotopomer, CarbonPairListsItsThreeIsotopomers)
{
    const auto c = Atom("C");
    const double a0 = c->GetAbundanceByNominalMass(12);
    const double a1 = c->GetAbundanceByNominalMass(13);
    const double m0 = c->GetMassByNominalMass(12);
    const double m1 = c->GetMassByNominalMass(13);
    CElementalIsotopomer all = Isotopomer("C", 2, 30000.0);
    all.Calculate(0.0);
    ASSERT_EQ(all.GetProbabilities().size(), 3U);
    // These are absolute probabilities, not heights relative to the largest: a0^2, 2 a0 a1 and
    // a1^2 add up to (a0 + a1)^2. They come in order of rising mass.
    EXPECT_NEAR(all.GetProbabilities()[0], a0 * a0, 1e-15);
    EXPECT_NEAR(all.GetProbabilities()[1], 2 * a0 * a1, 1e-15);
    EXPECT_NEAR(all.GetProbabilities()[2], a1 * a1, 1e-15);
    EXPECT_DOUBLE_EQ(all.GetMasses()[0], 2 * m0);
    EXPECT_DOUBLE_EQ(all.GetMasses()[1], m0 + m1);
    EXPECT_DOUBLE_EQ(all.GetMasses()[2], 2 * m1);
    // a1^2 lies below 0.001 a0^2.
    CElementalIsotopomer pruned = Isotopomer("C", 2, 30000.0);
    pruned.Calculate(0.001);
    EXPECT_EQ(pruned.GetProbabilities().size(), 2U);
    CElementalIsotopomer none = Isotopomer("C", 2, 30000.0);
    // The cut is relative to the largest probability, so a threshold above 1 removes even that one
    // and leaves an empty list without an error.
    none.Calculate(1.5);
    EXPECT_TRUE(none.GetProbabilities().empty());
    // Rows: (0,2), (1,1), (2,0).
    EXPECT_EQ(all.GetLabel(0), "^13C2");
    // Labels follow the enumeration rows, in which row i holds i atoms of the lightest isotope.
    // They therefore run against the mass order: label 0 is 13C2, while mass 0 is that of 12C2.
    EXPECT_EQ(all.GetLabel(1), "^12C^13C");
    // The coefficient is the multinomial count of arrangements, here 2! / (1! 1!) = 2.
    EXPECT_DOUBLE_EQ(all.GetCoefficient(1), 2.0);
    CElementalIsotopomer hundred = Isotopomer("C", 100, 30000.0);
    // Only the enumeration runs here, with no cut or merging, so all rows up to 100 can be
    // addressed. Row 98 holds 98 light atoms and thus two heavy ones.
    hundred.CalculateIsotopomers();
    EXPECT_EQ(hundred.GetLabel(98), "^12C98^13C2");
    EXPECT_EQ(hundred.GetLabel(100), "^12C100");
}

TEST(ElementalIsotopomer, SulphurPairMergesOnlyWhereTheResolutionCannotSeparateIt)
{
    // 32S34S and 33S2 lie about 0.003 apart near 65.94.
    for (const double resolution : {10000.0, 30000.0})
    {
        SCOPED_TRACE(resolution);
        CElementalIsotopomer s2 = Isotopomer("S", 2, resolution);
        s2.Calculate(0.0);
        size_t near66 = 0;
        for (const double m : s2.GetMasses())
        {
            near66 += std::fabs(m - 65.94) < 0.01 ? 1 : 0;
        }
        // The merge window is m / R. At 10000 it is 65.94 / 10000 = 0.0066, wider than the gap of
        // 0.003, so the two become one peak; at 30000 it is 0.0022 and both stay.
        EXPECT_EQ(near66, resolution < 20000.0 ? 1U : 2U);
    }
}

TEST(ElementalIsotopomer, ResolutionZeroIsRefusedOnlyWithIsotopomers)
{
    CElementalIsotopomer c2 = Isotopomer("C", 2, 0.0);
    try
    {
        c2.Calculate(0.001);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Resolution can not be <= 0.0, but is 0");
    }
    // Without isotopes there is nothing to merge, so the resolution of 0 is never objected to.
    CElementalIsotopomer empty("X", 3, {}, {}, {}, 0.0);
    EXPECT_NO_THROW(empty.Calculate(0.001));
    EXPECT_TRUE(empty.GetProbabilities().empty());
    // Twelve isotopes yield no list and no exception either. An empty result therefore does not
    // prove that the threshold removed everything.
    std::vector<uint64_t> twelve(12, 1);
    CElementalIsotopomer many("X", 3, twelve, std::vector<double>(12, 1.0), std::vector<double>(12, 1.0 / 12), 1e4);
    EXPECT_NO_THROW(many.Calculate(0.001));
    EXPECT_TRUE(many.GetProbabilities().empty());
}

TEST(ElementalIsotopomer, MergingWithinResolutionCapsTheWindowAndKeepsMassOrder)
{
    struct SCase
    {
        const char* name;
        std::vector<double> masses;
        std::vector<double> intensities;
        std::vector<double> outMasses;
        std::vector<double> outIntensities;
    };
    // Merged intensities add up and the mass is their weighted mean: (3 * 100.0 + 1 * 100.001) / 4
    // = 100.00025. The "apart" input is unsorted on purpose: the output must be in mass order with
    // each intensity still beside its mass. Lists of unequal length come back without masses.
    const SCase cases[] = {
        {"joined at the weighted mean", {100.0, 100.001}, {3.0, 1.0}, {100.00025}, {4.0}},
        {"apart", {100.02, 100.0}, {1.0, 1.0}, {100.0, 100.02}, {1.0, 1.0}},
        // R = 10: m / R = 10, capped at 0.25; 100.3 stays apart from 100.0,
        // and 100.2 joins the nearer 100.3.
        {"window capped", {100.0, 100.3, 100.2}, {1.0, 1.0, 2.0}, {100.0, (100.3 + 2 * 100.2) / 3}, {1.0, 3.0}},
        {"lengths differ", {1.0}, {1.0, 2.0}, {}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> m = c.masses;
        std::vector<double> p = c.intensities;
        // The vectors are changed in place, hence the copies. The case name selects the
        // resolution, so renaming "window capped" would run that case at 30000 and change its
        // result.
        MergeWithinResolution(std::string(c.name) == "window capped" ? 10.0 : 30000.0, m, p);
        ASSERT_EQ(m.size(), c.outMasses.size());
        for (size_t i = 0; i < m.size(); ++i)
        {
            EXPECT_NEAR(m[i], c.outMasses[i], 1e-9);
            EXPECT_DOUBLE_EQ(p[i], c.outIntensities[i]);
        }
    }
}

TEST(IsotopeCluster, CarbonPairGivesTwoPeaks)
{
    const auto c = Atom("C");
    CIsotopeCluster cluster(Formula("C2"));
    // A value of 0 means that the counts were accepted; otherwise the member holds the count that
    // was too large.
    ASSERT_EQ(cluster.m_nMaxAtomCount, 0U);
    EXPECT_EQ(cluster.m_vElementKeys, (std::vector<std::string>{"C2"}));
    cluster.Calculate();
    // 13C2 has only about 1.2e-4 of the height of 12C2 and falls below the default threshold,
    // which leaves two of the three isotopomers.
    ASSERT_EQ(cluster.m_vPeakMasses.size(), 2U);
    EXPECT_DOUBLE_EQ(cluster.m_vPeakMasses[0], 2 * c->GetMassByNominalMass(12));
    EXPECT_DOUBLE_EQ(cluster.m_vPeakIntensities[0], 1.0);
    EXPECT_DOUBLE_EQ(cluster.m_vPeakMasses[1], c->GetMassByNominalMass(12) + c->GetMassByNominalMass(13));
    // Scaling to the largest peak turns 2 a0 a1 / a0^2 into 2 a1 / a0.
    EXPECT_NEAR(cluster.m_vPeakIntensities[1],
                2 * c->GetAbundanceByNominalMass(13) / c->GetAbundanceByNominalMass(12), 1e-12);
}

TEST(IsotopeCluster, CountsAndSizesDecideTheKeysAndTheStatus)
{
    struct SCase
    {
        std::vector<std::pair<std::string, double>> entries;
        uint64_t status;
        std::vector<std::string> keys;
    };
    // A count of 1000 is the largest accepted; with 1001 the status is that count and the keys are
    // gone, including the one of the valid hydrogen. Fractions are treated in two steps: 0.4 drops
    // the entry, while 0.7 keeps it under the whole count 0, as "H0". Repeated elements are not
    // added together.
    const SCase cases[] = {
        {{{"C", 1000}}, 0, {"C1000"}},
        {{{"H", 2}, {"N", 1001}}, 1001, {}},
        {{{"C", 6}, {"H", 0.4}}, 0, {"C6"}},
        {{{"C", 6}, {"H", 0.7}}, 0, {"C6", "H0"}},
        {{{"C", 6}, {"C", 6}, {"C", 7}}, 0, {"C6", "C6", "C7"}},
        {{}, 0, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.keys.size());
        // The cache is static, so entries from earlier clusters would otherwise still be in it.
        CIsotopeCluster::ClearIsotopomerCache();
        CIsotopeCluster cluster(Entries(c.entries), 30000.0, 0.001, true);
        EXPECT_EQ(cluster.m_nMaxAtomCount, c.status);
        EXPECT_EQ(cluster.m_vElementKeys, c.keys);
        if (c.status == 0)
        {
            cluster.Calculate();
            EXPECT_EQ(cluster.m_vPeakMasses.empty(), c.keys.empty());
        }
    }
    // Two equal entries share one cache entry and act as two factors.
    CIsotopeCluster::ClearIsotopomerCache();
    CIsotopeCluster twice(Entries({{"C", 6}, {"C", 6}}), 30000.0, 0.001, true);
    // The size is checked before Calculate, which shows that the constructor already fills the
    // cache.
    EXPECT_EQ(CIsotopeCluster::GetIsotopomerCacheSize(), 1U);
    twice.Calculate();
    CIsotopeCluster once(Entries({{"C", 12}}), 30000.0, 0.001, true);
    once.Calculate();
    ASSERT_GE(twice.m_vPeakMasses.size(), 2U);
    // Two factors C6 must act like one C12. The rounding and the small terms cut from each factor
    // differ, so the comparison has a tolerance.
    EXPECT_NEAR(twice.m_vPeakIntensities[1], once.m_vPeakIntensities[1], 1e-9);
    // n = 0 changes nothing.
    CIsotopeCluster withZero(Entries({{"C", 12}, {"H", 0.7}}), 30000.0, 0.001, false);
    withZero.Calculate();
    EXPECT_EQ(withZero.m_vPeakMasses, once.m_vPeakMasses);
}

TEST(IsotopeCluster, AMissingElementIsAnErrorNotAnEmptySuccess)
{
    AtomComposition_t broken = Formula("C6H12O6");
    // The null entry comes last, after three valid elements, so a check of the first entry alone
    // would miss it.
    broken.emplace_back(nullptr, 1.0);
    try
    {
        CIsotopeCluster cluster(broken);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(),
                     "CIsotopeCluster::BuildElementalIsotopomers: CAtom in AtomComposition_t is a null pointer!");
    }
    // The cluster refuses resolution 0 while it is being constructed; a bare CElementalIsotopomer
    // does so only in Calculate.
    EXPECT_THROW(CIsotopeCluster(Formula("C6H12O6"), 0.0, 0.001, false), std::runtime_error);
}

TEST(IsotopeCluster, CachedIsotopomersServeOnlyTheirOwnResolutionAndThreshold)
{
    CIsotopeCluster::ClearIsotopomerCache();
    const AtomComposition_t s2 = Formula("S2");
    auto peaks = [&](double resolution, double threshold, bool keep) {
        CIsotopeCluster cluster(s2, resolution, threshold, keep);
        cluster.Calculate();
        return cluster.m_vPeakMasses;
    };
    const auto lowAlone = peaks(10000.0, 0.0, false);
    const auto highAlone = peaks(30000.0, 0.0, false);
    // The test needs inputs whose results differ. S2 has the close pair near 65.94 that merges at
    // 10000 and not at 30000, so a list served for the wrong resolution would show up below.
    ASSERT_NE(lowAlone.size(), highAlone.size());
    EXPECT_EQ(peaks(10000.0, 0.0, true), lowAlone);
    EXPECT_EQ(peaks(30000.0, 0.0, true), highAlone);
    // Both entries have the same element and count, so the resolution must be part of what
    // identifies an entry.
    EXPECT_EQ(CIsotopeCluster::GetIsotopomerCacheSize(), 2U);
    // A cluster built before another one empties the cache still calculates.
    CIsotopeCluster first(s2, 10000.0, 0.0, false);
    auto second = std::make_unique<CIsotopeCluster>(s2, 10000.0, 0.0, false);
    // Once this cluster is gone the whole shared cache is empty, including the two entries counted
    // above. A cluster that is still alive must not depend on finding its isotopomers there.
    second.reset();
    EXPECT_EQ(CIsotopeCluster::GetIsotopomerCacheSize(), 0U);
    first.Calculate();
    EXPECT_EQ(first.m_vPeakMasses, lowAlone);
}

// Computed isotopomer lists are kept across clusters; an atom of the same
// symbol and count with other isotope data must get its own list, even after
// the shared cache has been emptied, and must not displace the natural one.
TEST(IsotopeCluster, KeptIsotopomersServeOnlyTheirOwnIsotopeData)
{
    // This atom has carbon's symbol and, with ten atoms, the same key "C10" as the natural
    // element. Only its isotope data, half 12C and half 13C, tell the two apart.
    auto even = std::make_shared<CAtoms>("C", 6);
    even->AddIsotope(12.0, 0.5, 4);
    even->AddIsotope(13.0033548378, 0.5, 4);
    const auto peaksOf = [](const AtomComposition_t& composition) {
        CIsotopeCluster cluster(composition, 30000.0, 0.001, false);
        cluster.Calculate();
        return std::make_pair(cluster.m_vPeakMasses, cluster.m_vPeakIntensities);
    };
    // The order matters: the natural list is computed first so that a wrong reuse would reach the
    // mixed atom, and it is asked for again at the end to show that the mixed one did not replace
    // it.
    const auto natural = peaksOf(Formula("C10"));
    const auto mixed = peaksOf(AtomComposition_t{{even, 10.0}});
    // Binomial: C(10, k) / C(10, 5) at 120 + 1.00335 k.
    const double binomial[] = {1, 10, 45, 120, 210, 252, 210, 120, 45, 10, 1};
    // The smallest heights are 1 / 252, about 0.004, and lie above the threshold of 0.001, so all
    // eleven peaks remain.
    ASSERT_EQ(mixed.first.size(), 11U);
    for (size_t k = 0; k <= 10; ++k)
    {
        EXPECT_NEAR(mixed.second[k], binomial[k] / 252.0, 1e-12) << k;
        EXPECT_NEAR(mixed.first[k], 120.0 + 1.0033548378 * static_cast<double>(k), 1e-9) << k;
    }
    EXPECT_EQ(peaksOf(Formula("C10")), natural);
    // Natural C10 loses its rarest peaks to the threshold. The differing count confirms that the
    // two atoms really have different lists.
    EXPECT_LT(natural.first.size(), 11U);
}

TEST(IsotopeCluster, PruningKeepsTheProbabilityOfEveryNominalMassThatKeepsAPeak)
{
    // The very high resolution and the threshold of 0 keep the combinations unmerged and uncut, so
    // that the later call to PruneCombinations is the only cut.
    CIsotopeCluster cluster(Formula("C10H16N2O3S"), 1e9, 0.0, false);
    cluster.BuildIndexTable();
    cluster.CalculateCombinations();
    cluster.SortCombinationsByProbability();
    auto bins = [&]() {
        std::map<long, double> out;
        // The lightest mass is looked up again on each call, so the bins before and after pruning
        // match only if the lightest combination survives. It does here, as the all-light
        // combination is also the most probable one.
        const double m0 = *std::min_element(cluster.m_vMasses.begin(), cluster.m_vMasses.end());
        for (size_t i = 0; i < cluster.m_vMasses.size(); ++i)
        {
            out[std::lround(cluster.m_vMasses[i] - m0)] += cluster.m_vProbabilities[i];
        }
        return out;
    };
    const auto all = bins();
    const size_t before = cluster.m_vMasses.size();
    cluster.PruneCombinations(0.001);
    const auto kept = bins();
    // These two checks make sure that pruning removed single combinations and also whole nominal
    // masses; without that the loop below would prove nothing.
    ASSERT_LT(cluster.m_vMasses.size(), before);
    ASSERT_LT(kept.size(), all.size());
    for (const auto& [bin, p] : kept)
    {
        // The probability of removed combinations passes to the survivors of the same nominal
        // mass, so the sum of the bin stays. A bin that loses all its combinations is missing from
        // kept and is not compared.
        EXPECT_NEAR(p, all.at(bin), 1e-12) << bin;
    }
}

TEST(IsotopeCluster, TooManyCombinationsAreRefusedBeforeAnythingIsSized)
{
    CIsotopeCluster cluster(Formula("C900H1000N300O300S10"), 30000.0, 0.0, false);
    // No single count exceeds 1000, so the constructor accepts the formula. The refusal has to
    // come from the number of combinations, which is already available before Calculate.
    ASSERT_EQ(cluster.m_nMaxAtomCount, 0U);
    EXPECT_GT(cluster.GetCombinationCount(), CIsotopeCluster::kMaxCombinationCount);
    EXPECT_THROW(cluster.Calculate(), std::length_error);
    EXPECT_TRUE(cluster.m_vPeakMasses.empty());
}

TEST(IsotopeCluster, ListingsWriteCombinationsAndRecomputedPeaks)
{
    CIsotopeCluster cluster(Formula("C2"), 30000.0, 0.0, false);
    cluster.Calculate();
    std::ostringstream combinations;
    cluster.WriteCombinations(combinations);
    // Mass order after the calculation: 12C2, 12C13C, 13C2.
    EXPECT_EQ(combinations.str().substr(0, 13), "    1:    24\t");
    EXPECT_NE(combinations.str().find("(^13C2)"), std::string::npos);
    std::ostringstream peaks;
    cluster.WritePeaks(peaks);
    std::istringstream lines(peaks.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.substr(0, 11), "  24.0000; ");
    // WritePeaks leaves the stream in fixed notation, so a caller who goes on writing numbers to
    // it gets that format too.
    EXPECT_TRUE(peaks.flags() & std::ios::fixed);
    EXPECT_EQ(cluster.m_vPeakMasses.size(), 3U);
    // An index row has one entry for each element, and C2 has one element.
    EXPECT_EQ(cluster.GetIndexRow(0).size(), 1U);
}

TEST(IsotopeCluster, ClustersOfDifferentFormulasCalculateOnTwoThreads)
{
    const std::vector<std::string> formulas{"C43H66N12O12S2", "C222H349N61O66S2", "C6H12O6", "C100H150N30O30S3"};
    std::vector<std::vector<double>> expected;
    // The expected lists are computed on one thread before the others start.
    for (const std::string& f : formulas)
    {
        CIsotopeCluster cluster(Formula(f), 30000.0, 0.001, true);
        cluster.Calculate();
        expected.push_back(cluster.m_vPeakIntensities);
    }
    // Each thread appends only to its own inner list and the outer size is fixed beforehand, so
    // the results need no lock.
    std::vector<std::vector<std::vector<double>>> got(2);
    auto run = [&](size_t t) {
        for (int round = 0; round < 4; ++round)
        {
            // The step of 2 gives thread 0 the formulas 0 and 2, and thread 1 the formulas 1 and
            // 3.
            for (size_t i = t; i < formulas.size(); i += 2)
            {
                // The last argument is false in even rounds and true in odd ones, so clusters that
                // keep the shared cache and clusters that do not can overlap on the two threads.
                CIsotopeCluster cluster(Formula(formulas[i]), 30000.0, 0.001, round % 2 == 1);
                cluster.Calculate();
                got[t].push_back(cluster.m_vPeakIntensities);
            }
        }
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    // Both threads hold references to locals of this test, so they must end before the results are
    // read and before those locals go away.
    a.join();
    b.join();
    for (size_t t = 0; t < 2; ++t)
    {
        for (size_t k = 0; k < got[t].size(); ++k)
        {
            // Each round appends two lists, so k % 2 picks the formula within the round: for t = 1
            // and k = 3 that is 1 + 2 * 1 = 3, the last formula.
            EXPECT_EQ(got[t][k], expected[t + 2 * (k % 2)]);
        }
    }
}

// Calculate finds the combinations above the cut by a walk and the
// nominal-mass sums by a convolution; the result is that of the steps that
// form, sort and prune every combination: the same combinations (by row),
// masses and rescaled probabilities, and the same peaks.
TEST(IsotopeCluster, TheWalkKeepsWhatTheFullEnumerationKeeps)
{
    struct SCase
    {
        const char* formula;
        double resolution;
        double threshold;
    };
    const SCase cases[] = {{"C222H349N61O66S2", 30000.0, 0.001}, {"C222H349N61O66S2", 1e9, 1e-5},
                           {"C43H66N12O12S2", 30000.0, 0.0001},  {"CCl4", 1e9, 0.001},
                           {"C4H12Sn", 30000.0, 0.001},          {"C6H12O6", 30000.0, 0.0}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.formula << " at R = " << c.resolution << ", " << c.threshold);
        CIsotopeCluster direct(Formula(c.formula), c.resolution, c.threshold, false);
        direct.Calculate();
        CIsotopeCluster full(Formula(c.formula), c.resolution, c.threshold, false);
        // The steps build on each other and have to run in this order; Calculate reaches the same
        // state without forming every combination.
        full.BuildIndexTable();
        full.CalculateCombinations();
        full.PostProcess();
        full.NormalizePeaks();
        ASSERT_EQ(direct.m_vCombinationRows.size(), full.m_vCombinationRows.size());
        ASSERT_FALSE(full.m_vCombinationRows.empty());
        // The two ways may store the combinations in different orders, so they are matched by row
        // number and not by position.
        std::map<uint64_t, size_t> fullAt;
        for (size_t i = 0; i < full.m_vCombinationRows.size(); ++i)
        {
            fullAt[full.m_vCombinationRows[i]] = i;
        }
        for (size_t i = 0; i < direct.m_vCombinationRows.size(); ++i)
        {
            const auto at = fullAt.find(direct.m_vCombinationRows[i]);
            ASSERT_NE(at, fullAt.end()) << direct.m_vCombinationRows[i];
            // The masses must agree exactly, while the probabilities get a relative tolerance
            // because their nominal-mass sums are added up in another way.
            EXPECT_EQ(direct.m_vMasses[i], full.m_vMasses[at->second]);
            EXPECT_NEAR(direct.m_vProbabilities[i], full.m_vProbabilities[at->second],
                        1e-13 * full.m_vProbabilities[at->second]);
            EXPECT_NEAR(direct.m_vRelativeProbabilities[i], full.m_vRelativeProbabilities[at->second], 1e-13);
            EXPECT_EQ(direct.GetIndexRow(i), full.GetIndexRow(at->second));
        }
        ASSERT_EQ(direct.m_vPeakMasses.size(), full.m_vPeakMasses.size());
        for (size_t i = 0; i < full.m_vPeakMasses.size(); ++i)
        {
            EXPECT_NEAR(direct.m_vPeakMasses[i], full.m_vPeakMasses[i], 1e-12 * full.m_vPeakMasses[i]);
            EXPECT_NEAR(direct.m_vPeakIntensities[i], full.m_vPeakIntensities[i], 1e-13);
        }
    }
}

// The peaks alone (what the calculator reads) are the peaks of the steps
// that form, sort, prune and merge every combination: summed per nominal
// mass where the resolution window keeps the nominal masses apart, and
// merged as the steps merge them where it cannot (narrow windows, fine
// structure, a threshold of 0, an element of wide mass defects).
TEST(IsotopeCluster, ThePeaksAloneAreThePeaksOfTheFullEnumeration)
{
    struct SCase
    {
        const char* formula;
        double resolution;
        double threshold;
    };
    // The window m / R, capped at 0.25, decides which way is taken. For the first formula, of
    // about 5000 u, it is 0.17 at 30000 and 0.017 at 300000, whereas at 100 the cap applies. The
    // second formula, of about 10000 u, would have 0.33 at 30000 and is capped as well.
    const SCase cases[] = {{"C222H349N61O66S2", 30000.0, 0.001},   {"C444H698N122O132S4", 30000.0, 0.001},
                           {"C222H349N61O66S2", 60000.0, 0.001},   {"C222H349N61O66S2", 300000.0, 0.001},
                           {"C222H349N61O66S2", 1e9, 1e-5},        {"C222H349N61O66S2", 100.0, 0.001},
                           {"C43H66N12O12S2", 0.2, 0.001},         {"C10H16N2O3S", 30000.0, 0.0},   
                           {"C100H150N30O30S3", 30000.0, 0.0001}, {"C6H12O6", 30000.0, 0.001},
                           {"C4H12Sn", 30000.0, 0.001},            {"CCl4", 1e9, 0.001},
                           {"C2", 30000.0, 0.001}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.formula << " at R = " << c.resolution << ", " << c.threshold);
        CIsotopeCluster peaks(Formula(c.formula), c.resolution, c.threshold, false);
        // Only the peak lists are read from this cluster; the comparison makes no use of its
        // combination members.
        peaks.CalculatePeaks();
        CIsotopeCluster full(Formula(c.formula), c.resolution, c.threshold, false);
        full.BuildIndexTable();
        full.CalculateCombinations();
        full.PostProcess();
        full.NormalizePeaks();
        // Without this check two empty lists would pass as equal.
        ASSERT_FALSE(full.m_vPeakMasses.empty());
        ASSERT_EQ(peaks.m_vPeakMasses.size(), full.m_vPeakMasses.size());
        ASSERT_EQ(peaks.m_vPeakIntensities.size(), full.m_vPeakIntensities.size());
        for (size_t i = 0; i < full.m_vPeakMasses.size(); ++i)
        {
            EXPECT_NEAR(peaks.m_vPeakMasses[i], full.m_vPeakMasses[i], 1e-12 * full.m_vPeakMasses[i]) << i;
            EXPECT_NEAR(peaks.m_vPeakIntensities[i], full.m_vPeakIntensities[i], 1e-13) << i;
        }
    }
}
