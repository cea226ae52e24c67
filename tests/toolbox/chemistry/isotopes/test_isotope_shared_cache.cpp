// The shared per-element caches of methods 4, 5 and 6: a table whose carbon
// has other isotopes gets its own pattern in either order and whatever the
// keep-cache flag says, and the caches and stores stay within their bound
// under a sweep of settings.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/isotopes/ComputedStore.h"
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"
#include "toolbox/chemistry/isotopes/SharedCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

// Glucose against a copy of the built-in table, or against a copy whose
// carbon is almost all 13C.
AtomComposition_t Glucose(bool labelled)
{
    return LabelledComposition("C6H12O6", labelled);
}

SPeaks Calculate(const AtomComposition_t& composition, int method, bool keepCache)
{
    CIsoDist dist(composition, 1);
    dist.CalcPeaks(method, 1e-3, 30000.0, keepCache);
    return PeaksOf(dist);
}

double StrongestMass(const SPeaks& peaks)
{
    const auto top = std::max_element(peaks.intensities.begin(), peaks.intensities.end());
    return peaks.masses[static_cast<size_t>(top - peaks.intensities.begin())];
}

} // namespace

TEST(IsotopeSharedCache, EachTableGetsItsOwnPatternInEitherOrder)
{
    const AtomComposition_t natural = Glucose(false);
    const AtomComposition_t labelled = Glucose(true);
    for (const int method : {4, 5, 6})
    {
        ClearSharedCaches();
        const SPeaks freshNatural = Calculate(natural, method, false);
        ClearSharedCaches();
        const SPeaks freshLabelled = Calculate(labelled, method, false);
        // The fresh patterns themselves: the strongest peak of the labelled
        // table (13C6) lies six steps of 1.00335 above the natural one's
        // (12C6), so the two tables' patterns cannot be taken for each other.
        ASSERT_FALSE(freshNatural.masses.empty());
        ASSERT_FALSE(freshLabelled.masses.empty());
        EXPECT_NEAR(StrongestMass(freshLabelled) - StrongestMass(freshNatural), 6 * 1.00335, 1e-3) << method;
        for (const bool keepCache : {true, false})
        {
            for (const bool labelledFirst : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "method " << method << " keepCache " << keepCache
                                                << " labelled first " << labelledFirst);
                ClearSharedCaches();
                const AtomComposition_t& first = labelledFirst ? labelled : natural;
                const AtomComposition_t& second = labelledFirst ? natural : labelled;
                const SPeaks a = Calculate(first, method, keepCache);
                const SPeaks b = Calculate(second, method, keepCache);
                const SPeaks& freshFirst = labelledFirst ? freshLabelled : freshNatural;
                const SPeaks& freshSecond = labelledFirst ? freshNatural : freshLabelled;
                EXPECT_EQ(a.masses, freshFirst.masses);
                EXPECT_EQ(a.intensities, freshFirst.intensities);
                EXPECT_EQ(b.masses, freshSecond.masses);
                EXPECT_EQ(b.intensities, freshSecond.intensities);
                // Calculations that empty the cache at their end leave
                // nothing in it; those that keep it leave each table's
                // carbon and the hydrogen and oxygen the tables share.
                EXPECT_EQ(CIsotopeCluster::GetIsotopomerCacheSize() +
                              ISOCLUSTERTREE::CIsotopeClusterTree::GetCacheSize(),
                          keepCache ? 4U : 0U);
            }
        }
    }
    ClearSharedCaches();
}

// Two atoms of one symbol and count with other isotopes in one composition
// are two elements, not one served twice.
TEST(IsotopeSharedCache, TwoAtomsOfOneSymbolInOneFormulaAreKeptApart)
{
    const AtomComposition_t natural = Glucose(false);
    const AtomComposition_t labelled = Glucose(true);
    AtomComposition_t both = natural;
    both.insert(both.end(), labelled.begin(), labelled.end());
    for (const int method : {4, 5})
    {
        SCOPED_TRACE(method);
        ClearSharedCaches();
        const double single = StrongestMass(Calculate(natural, method, true));
        // The most probable isotopologue holds 12C6 and 13C6: six steps
        // above twice the natural 12C6 (and one electron less removed).
        EXPECT_NEAR(StrongestMass(Calculate(both, method, true)) - 2 * single, 6 * 1.00335, 2e-3);
    }
    ClearSharedCaches();
}

// Keep-cache calculations of averagine-like formulas at a resolution per
// call: every call adds new keys, yet neither cache ever holds more than its
// bound, and the results stay those of a fresh calculation.
TEST(IsotopeSharedCache, TheCachesStayWithinTheirBoundUnderASweepOfResolutions)
{
    ClearSharedCaches();
    const AtomComposition_t peptide = Formula("C43H66N12O12S2");
    size_t mostClusters = 0;
    size_t mostTrees = 0;
    for (int i = 0; i < 300; ++i)
    {
        const double resolution = 10000.0 + 37.0 * i;
        for (const int method : {4, 5})
        {
            CIsoDist dist(peptide, 1);
            dist.CalcPeaks(method, 1e-3, resolution, true);
        }
        mostClusters = std::max(mostClusters, CIsotopeCluster::GetIsotopomerCacheSize());
        mostTrees = std::max(mostTrees, ISOCLUSTERTREE::CIsotopeClusterTree::GetCacheSize());
        ASSERT_LE(CIsotopeCluster::GetIsotopomerCacheSize(), CSharedCache<CElementalIsotopomer>::kMaxEntries);
        ASSERT_LE(ISOCLUSTERTREE::CIsotopeClusterTree::GetCacheSize(),
                  CSharedCache<ISOCLUSTERTREE::CClusterElement>::kMaxEntries);
    }
    // Five elements a call, 1,500 keys in all: the bound was reached.
    EXPECT_GT(mostClusters, CSharedCache<CElementalIsotopomer>::kMaxEntries - 5);
    EXPECT_GT(mostTrees, CSharedCache<ISOCLUSTERTREE::CClusterElement>::kMaxEntries - 5);
    for (const int method : {4, 5})
    {
        const SPeaks kept = Calculate(peptide, method, true);
        ClearSharedCaches();
        EXPECT_EQ(Calculate(peptide, method, false).masses, kept.masses) << method;
    }
    ClearSharedCaches();
}

// The bound itself, for the shared cache and the computed store alike: a
// new key beyond the bound starts over, a key already held does not.
TEST(IsotopeSharedCache, ACacheBeyondItsBoundStartsOverButKeepsAKeyItHolds)
{
    CSharedCache<int> cache;
    CComputedStore<int> store;
    const auto key = [](size_t i) { return ElementDataKey{"C", {static_cast<double>(i), 1.0, 2.0}}; };
    const size_t bound = CSharedCache<int>::kMaxEntries;
    ASSERT_EQ(CComputedStore<int>::kMaxEntries, bound);
    for (size_t i = 0; i < bound; ++i)
    {
        cache.Publish(key(i), std::make_shared<const int>(static_cast<int>(i)));
        store.Keep(key(i), std::make_shared<const int>(static_cast<int>(i)));
    }
    EXPECT_EQ(cache.Size(), bound);
    EXPECT_EQ(store.Size(), bound);
    // Publishing a held key hands back the held entry and empties nothing.
    EXPECT_EQ(*cache.Publish(key(3), std::make_shared<const int>(-1)), 3);
    store.Keep(key(3), std::make_shared<const int>(-1));
    EXPECT_EQ(cache.Size(), bound);
    EXPECT_EQ(store.Size(), bound);
    cache.Publish(key(bound), std::make_shared<const int>(0));
    store.Keep(key(bound), std::make_shared<const int>(0));
    EXPECT_EQ(cache.Size(), 1U);
    EXPECT_EQ(store.Size(), 1U);
    EXPECT_EQ(cache.Find(key(3)), nullptr);
    EXPECT_NE(cache.Find(key(bound)), nullptr);
    for (size_t i = 0; i < 5 * bound; ++i)
    {
        cache.Publish(key(i), std::make_shared<const int>(0));
        store.Keep(key(i), std::make_shared<const int>(0));
        ASSERT_LE(cache.Size(), bound);
        ASSERT_LE(store.Size(), bound);
    }
}
