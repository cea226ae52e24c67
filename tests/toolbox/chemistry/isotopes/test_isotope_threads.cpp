// The isotope calculator on several threads at once, each with its own
// calculators, against two periodic tables whose carbon differs: every
// result equals the one-thread result bit for bit. Also run under the
// thread sanitizer (scripts/test.sh), which reports any data race in the
// shared caches, the computed stores or the methods themselves.
#include "IsotopeTestSupport.h"

#include "toolbox/chemistry/PerioTab.h"
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace KORU::QOR;
using namespace KORU::TEST;

namespace
{

double ThresholdOf(int method)
{
    return method == 7 ? 0.01 : 1e-3;
}

SPeaks Calculate(const AtomComposition_t& composition, int method, bool keepCache)
{
    CIsoDist dist(composition, 1);
    dist.CalcPeaks(method, ThresholdOf(method), 30000.0, keepCache);
    return PeaksOf(dist);
}

bool Same(const SPeaks& a, const SPeaks& b)
{
    return a.masses == b.masses && a.intensities == b.intensities;
}

struct SCase
{
    size_t composition;
    int method;
};

// Runs every case on each of the threads, thread t on the compositions of
// table t % 2 only, keeping the cache on every other pair of threads, and
// counts the results that differ from the fresh one-thread results.
int CountDifferences(const std::vector<AtomComposition_t>& compositions, const std::vector<int>& methods,
                     size_t threads, int rounds)
{
    std::map<std::pair<size_t, int>, SPeaks> fresh;
    for (size_t c = 0; c < compositions.size(); ++c)
    {
        for (const int method : methods)
        {
            ClearSharedCaches();
            fresh[{c, method}] = Calculate(compositions[c], method, false);
        }
    }
    ClearSharedCaches();
    std::atomic<int> differences{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
    {
        pool.emplace_back([&, t] {
            const bool keepCache = (t / 2) % 2 == 0;
            try
            {
                for (int r = 0; r < rounds; ++r)
                {
                    for (size_t c = t % 2; c < compositions.size(); c += 2)
                    {
                        for (const int method : methods)
                        {
                            if (!Same(Calculate(compositions[c], method, keepCache), fresh.at({c, method})))
                            {
                                ++differences;
                            }
                        }
                    }
                }
            }
            catch (...)
            {
                ++failures;
            }
        });
    }
    for (std::thread& thread : pool)
    {
        thread.join();
    }
    ClearSharedCaches();
    EXPECT_EQ(failures.load(), 0);
    return differences.load();
}

} // namespace

// Eight threads on each table, methods 4, 5 and 6 with and without the
// kept cache: no thread is ever served the other table's elements.
TEST(IsotopeThreads, SixteenThreadsOnTwoTablesGetTheirOwnTablesPatterns)
{
    const std::vector<AtomComposition_t> compositions{LabelledComposition("C6H12O6", false),
                                                      LabelledComposition("C6H12O6", true)};
    for (const int method : {4, 5, 6})
    {
        ASSERT_FALSE(Same(Calculate(compositions[0], method, false), Calculate(compositions[1], method, false)));
    }
    EXPECT_EQ(CountDifferences(compositions, {4, 5, 6}, 16, 20), 0);
}

// Every method, the fine structure (method 7) included, on four threads
// over two tables and two formulas.
TEST(IsotopeThreads, EveryMethodOnSeveralThreadsGivesTheOneThreadResult)
{
    const std::vector<AtomComposition_t> compositions{
        LabelledComposition("C6H12O6", false), LabelledComposition("C6H12O6", true), LabelledComposition("C43H66N12O12S2", false),
        LabelledComposition("C43H66N12O12S2", true)};
    EXPECT_EQ(CountDifferences(compositions, {1, 2, 3, 4, 5, 6, 7, 8}, 4, 3), 0);
}
