/*
 * Small hand-built peak lists pin down how ClusterPeaks divides peaks into lists of indices: a
 * wide mass step cuts first, and a run still longer than the limit is then cut at weak peaks.
 * MakeRun supplies a run without gaps and resets every height, so a test lowers its chosen peaks
 * after that call. The outcome is compared with exact index ranges or, where the heights are
 * irregular or the limit tiny, checked for a complete ordered partition.
 */
#include "toolbox/annotation/deisotoping/PatternFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace KORU::QOR;
using namespace KORU::QOR::PatternFit;

namespace
{

// n peaks 1.0 apart (never a gap), intensity 100 except the listed weak
// positions.
void MakeRun(size_t n, std::vector<double>& masses, std::vector<double>& intensities)
{
    masses.resize(n);
    intensities.assign(n, 100.0);
    for (size_t i = 0; i < n; ++i)
    {
        masses[i] = 200.0 + static_cast<double>(i);
    }
}

// Both ends belong to the range: Range(0, 59) holds 60 indices.
Cluster Range(uint64_t first, uint64_t last)
{
    Cluster c;
    for (uint64_t i = first; i <= last; ++i)
    {
        c.push_back(i);
    }
    return c;
}

// Every peak exactly once, in ascending order.
void ExpectPartition(const ClusterList& clusters, size_t n)
{
    // Runs on across the cluster borders, so a lost, repeated or swapped index shows up as a
    // mismatch, and the comparison after the loop catches peaks missing at the end.
    uint64_t next = 0;
    for (const Cluster& c : clusters)
    {
        ASSERT_FALSE(c.empty());
        for (uint64_t index : c)
        {
            EXPECT_EQ(index, next++);
        }
    }
    EXPECT_EQ(next, n);
}

} // namespace

TEST(PatternFitClusters, StepOfExactlyTheGapOpensACluster)
{
    ClusterList clusters;
    // The steps are 4.5 and 5.0, both exact in binary, so the second equals the gap without
    // rounding and shows that the border value itself cuts.
    ClusterPeaks({200.0, 204.5, 209.5}, {1.0, 1.0, 1.0}, 5.0, 100, clusters);
    EXPECT_EQ(clusters, (ClusterList{{0, 1}, {2}}));
}

TEST(PatternFitClusters, NoPeaksGiveNoCluster)
{
    // The stale entry shows that the list is emptied even when there is nothing to put in.
    ClusterList clusters{{7}};
    ClusterPeaks({}, {}, 5.0, 100, clusters);
    EXPECT_TRUE(clusters.empty());
}

TEST(PatternFitClusters, NaNStepNeverCuts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ClusterList clusters;
    SplitAtMassGaps({200.0, nan, 300.0, 400.0}, 5.0, clusters);
    // 200 -> NaN and NaN -> 300 are NaN steps; 300 -> 400 cuts.
    EXPECT_EQ(clusters, (ClusterList{{0, 1, 2}, {3}}));
}

TEST(PatternFitClusters, LongRunOfCloseSteps)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    struct Case
    {
        size_t n;
        size_t weak;
        ClusterList expected;
    };
    const Case cases[] = {
        // 100 stay whole.
        {100, 50, {Range(0, 99)}},
        // 101: one cut at the weakest of 25..75, which opens the second piece.
        {101, 60, {Range(0, 59), Range(60, 100)}},
        // A weak peak outside 25..75 is not the cut: the first of the
        // equally strong positions, 25, is.
        {101, 10, {Range(0, 24), Range(25, 100)}},
        // 125: repeated cuts, the weakest closing the piece before it.
        {125, 60, {Range(0, 60), Range(61, 124)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        MakeRun(c.n, masses, intensities);
        intensities[c.weak] = 1.0;
        ClusterList clusters;
        ClusterPeaks(masses, intensities, 5.0, 100, clusters);
        EXPECT_EQ(clusters, c.expected);
    }
}

TEST(PatternFitClusters, RepeatedCutsKeepPiecesWithinTheLimit)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    MakeRun(1000, masses, intensities);
    for (size_t i = 0; i < intensities.size(); ++i)
    {
        intensities[i] = 100.0 + std::sin(static_cast<double>(i) * 0.37) * 50.0;
    }
    ClusterList clusters;
    ClusterPeaks(masses, intensities, 5.0, 100, clusters);
    ExpectPartition(clusters, masses.size());
    // Nine pieces could hold at most 8 x 100 + 101 = 901 of the 1000 peaks, so the size limits
    // below imply at least ten. Stopping here on failure also keeps back() from being called on an
    // empty list.
    ASSERT_GT(clusters.size(), 9u);
    for (size_t i = 0; i + 1 < clusters.size(); ++i)
    {
        // The earliest cut is at position 25 and closes its own piece, which gives 0..25, or 26
        // peaks.
        EXPECT_GE(clusters[i].size(), 26u);
        EXPECT_LE(clusters[i].size(), 100u);
    }
    EXPECT_LE(clusters.back().size(), 101u);
}

TEST(PatternFitClusters, LastPieceOfARepeatedCutMayHoldOneMoreThanTheLimit)
{
    // 127 peaks, weakest at 25: piece 0..25, then 101 peaks remain (127 - 26 -
    // 1 = 100 <= limit) and stay together.
    std::vector<double> masses;
    std::vector<double> intensities;
    MakeRun(127, masses, intensities);
    intensities[25] = 1.0;
    ClusterList clusters;
    ClusterPeaks(masses, intensities, 5.0, 100, clusters);
    EXPECT_EQ(clusters, (ClusterList{Range(0, 25), Range(26, 126)}));
}

TEST(PatternFitClusters, TiesCutAtTheFirstWeakest)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    MakeRun(101, masses, intensities);
    // Both weak peaks lie inside 25..75 and are equally low, so the order of the search alone
    // decides between 40 and 70.
    intensities[40] = 1.0;
    intensities[70] = 1.0;
    ClusterList clusters;
    ClusterPeaks(masses, intensities, 5.0, 100, clusters);
    EXPECT_EQ(clusters, (ClusterList{Range(0, 39), Range(40, 100)}));
}

TEST(PatternFitClusters, SmallLimitsStillTerminateAndPartition)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    MakeRun(17, masses, intensities);
    for (uint64_t limit : {0u, 1u, 2u, 3u})
    {
        SCOPED_TRACE(limit);
        ClusterList clusters;
        // A search range derived from so small a limit can shrink to nothing. A cut that made no
        // progress would never return, and an empty piece fails in ExpectPartition; piece sizes
        // are deliberately left unchecked.
        ClusterPeaks(masses, intensities, 5.0, limit, clusters);
        ExpectPartition(clusters, masses.size());
    }
}

TEST(PatternFitClusters, ShortIntensityColumnLeavesClustersUncut)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    MakeRun(150, masses, intensities);
    // 150 peaks exceed the limit and would be cut, but ten intensities cannot rank them, so the
    // gap-free run stays whole.
    intensities.resize(10);
    ClusterList clusters;
    ClusterPeaks(masses, intensities, 5.0, 100, clusters);
    EXPECT_EQ(clusters, (ClusterList{Range(0, 149)}));
}
