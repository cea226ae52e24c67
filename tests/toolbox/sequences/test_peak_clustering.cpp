// Tolerance clustering of the peaks of many spectra (selectors 3 and 5) and
// its axis result.
#include "SequenceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace KORU::TEST::SEQUENCES
{
namespace
{

// Feeds small peak lists to sequence operations with selectors 3 and 5 and compares the gathered
// masses, counts and intensities with values worked out by hand. MakeOperation builds an operation
// from named settings, Add passes it one spectrum and returns the status, where 1 is success, and
// ResultOf with ColumnsOf turns the gathered state into plain vectors. Clusters build up inside
// the operation from call to call, so the order of the Add calls matters. Sizes are asserted
// before elements are read, because an index past the end would be undefined.
TEST(PeakClustering, TheFirstSpectrumAloneCountsItsSeedingPeakOnce)
{
    auto filter = MakeOperation({.selector = 3, .subMode = 3});
    ASSERT_EQ(Add(*filter, {{100.0, 100.05, 100.3, 101.0}, {2.0, 4.0, 5.0, 7.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), 3u);
    // Selector 3 takes the plain mean, (100.0 + 100.05) / 2 = 100.025; weighting by the
    // intensities 2 and 4 would give about 100.033.
    EXPECT_DOUBLE_EQ(r.x[0], 100.025);
    EXPECT_EQ(r.x[1], 100.3);
    EXPECT_EQ(r.x[2], 101.0);
    EXPECT_EQ(r.counts, (Values{2.0, 1.0, 1.0}));
    EXPECT_DOUBLE_EQ(r.y[0], 3.0);
    EXPECT_EQ(r.y[1], 5.0);
    EXPECT_EQ(r.y[2], 7.0);
}

TEST(PeakClustering, IdenticalListsGiveEveryClusterCountTwoAtItsMass)
{
    for (const uint32_t selector : {3u, 5u})
    {
        SCOPED_TRACE(selector);
        auto filter = MakeOperation({.selector = selector, .subMode = 3});
        const Values x{100.0, 200.0, 300.5};
        ASSERT_EQ(Add(*filter, {x, {1.0, 2.0, 3.0}}), 1u);
        ASSERT_EQ(Add(*filter, {x, {3.0, 2.0, 1.0}}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        EXPECT_EQ(r.x, x);
        EXPECT_EQ(r.counts, (Values{2.0, 2.0, 2.0}));
        // Intensities are averaged per cluster: (1 + 3) / 2, (2 + 2) / 2 and (3 + 1) / 2 are all
        // 2.
        EXPECT_EQ(r.y, (Values{2.0, 2.0, 2.0}));
    }
}

TEST(PeakClustering, APeakThatWouldStretchTheClusterJoinsWithoutMovingItOrStartsItsOwn)
{
    // One peak per spectrum, each within the tolerance 0.1 of the running
    // cluster mass; the fourth would move the mass beyond 0.1 of the
    // lowest member.
    const Values peaks{100.0, 100.09, 100.14, 100.175};
    auto counted = MakeOperation({.selector = 3, .subMode = 3});
    auto weighted = MakeOperation({.selector = 5, .subMode = 3});
    for (const double m : peaks)
    {
        ASSERT_EQ(Add(*counted, {{m}, {1.0}}), 1u);
        ASSERT_EQ(Add(*weighted, {{m}, {1.0}}), 1u);
    }
    // The fourth peak lies about 0.098 from this mean of 100.0767, but taking it in would give
    // 100.10125, more than 0.1 above 100.0. Selector 3 then counts it without moving the mass,
    // while selector 5 opens a new cluster.
    const double mean3 = (100.0 + 100.09 + 100.14) / 3.0;
    Columns r = ColumnsOf(ResultOf(*counted));
    ASSERT_EQ(r.x.size(), 1u);
    EXPECT_NEAR(r.x[0], mean3, 1e-9);
    EXPECT_EQ(r.counts[0], 4.0);
    r = ColumnsOf(ResultOf(*weighted));
    ASSERT_EQ(r.x.size(), 2u);
    EXPECT_NEAR(r.x[0], mean3, 1e-9);
    EXPECT_EQ(r.x[1], 100.175);
    EXPECT_EQ(r.counts, (Values{3.0, 1.0}));
}

TEST(PeakClustering, AZeroIntensityPeakJoiningAClusterWithoutIntensityLeavesItsMass)
{
    auto filter = MakeOperation({.selector = 5, .subMode = 3});
    ASSERT_EQ(Add(*filter, {{100.0}, {0.0}}), 1u);
    // An intensity-weighted mean would be 0 / 0 here, so the mass has to stay put while the count
    // still rises.
    ASSERT_EQ(Add(*filter, {{100.05}, {0.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x.size(), 1u);
    EXPECT_EQ(r.x[0], 100.0);
    EXPECT_EQ(r.counts[0], 2.0);
}

TEST(PeakClustering, RelativeToleranceJoinsByPpmAndTheReciprocalOneWins)
{
    struct Case
    {
        const char* name;
        OpSettings settings;
        size_t clusters;
    };
    // At mass 1000, 10 ppm is 0.01, between the two distances 0.005 and 0.02. The last row sets
    // both relative tolerances; its single cluster shows that the 10 ppm is not the one applied.
    const std::vector<Case> cases = {
        {"ppm 10: 0.005 joins, 0.02 does not", {.selector = 3, .subMode = 3, .ppm = 10.0}, 2},
        {"absolute 0.1 joins both", {.selector = 3, .subMode = 3}, 1},
        {"reciprocal over ppm", {.selector = 3, .subMode = 3, .ppm = 10.0, .reciprocal = 1e-3}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto filter = MakeOperation(c.settings);
        ASSERT_EQ(Add(*filter, {{1000.0}, {1.0}}), 1u);
        ASSERT_EQ(Add(*filter, {{1000.005, 1000.02}, {1.0, 1.0}}), 1u);
        const Columns r = ColumnsOf(ResultOf(*filter));
        EXPECT_EQ(r.x.size(), c.clusters);
    }
}

TEST(PeakClustering, PeaksOfOneCallNeverJoinTheClustersItCreates)
{
    auto filter = MakeOperation({.selector = 3, .subMode = 3});
    ASSERT_EQ(Add(*filter, {{100.0}, {1.0}}), 1u);
    // Peaks are matched against the clusters left by earlier calls, so 200.0 and 200.05 stay apart
    // although 0.1 would cover them. Within the very first spectrum such neighbours do merge.
    ASSERT_EQ(Add(*filter, {{200.0, 200.05, 300.0, 300.01}, {1.0, 1.0, 1.0, 1.0}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_EQ(r.x, (Values{100.0, 200.0, 200.05, 300.0, 300.01}));
    EXPECT_TRUE(std::is_sorted(r.x.begin(), r.x.end()));
}

TEST(PeakClustering, SubModeTwoGivesPlainWeightedSums)
{
    auto filter = MakeOperation({.selector = 3, .subMode = 2});
    ASSERT_EQ(Add(*filter, {{100.0, 150.0}, {1.0, 10.0}, 2.0}), 1u);
    ASSERT_EQ(Add(*filter, {{100.0, 150.0}, {1.0, 10.0}, 3.0}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    EXPECT_EQ(r.occurrences, (Values{1.0, 1.0}));
    // The sums are not divided by the total weight: 1 * 2 + 1 * 3 = 5 and 10 * 2 + 10 * 3 = 50.
    EXPECT_EQ(r.y, (Values{5.0, 50.0}));
}

TEST(PeakClustering, NewClustersOfACallWithoutTheFixedColumnsStartThemAtZero)
{
    auto filter = MakeOperation({.selector = 3, .subMode = 2});
    ASSERT_EQ(Add(*filter, {{100.0, 200.0}, {1.0, 1.0}, 1.0, {}, {{5.0, 6.0}, {7.0, 8.0}}}), 1u);
    // One column instead of two: a new cluster at 300 and a join at 200.
    ASSERT_EQ(Add(*filter, {{200.0, 300.0}, {1.0, 1.0}, 1.0, {}, {{50.0, 60.0}}}), 1u);
    const Columns r = ColumnsOf(ResultOf(*filter));
    ASSERT_EQ(r.x, (Values{100.0, 200.0, 300.0}));
    ASSERT_EQ(r.extra.size(), 2u);
    // The first call fixes two columns. The single column of the second call is left out entirely,
    // so the join at 200 keeps 6 and 8 instead of adding 50.
    EXPECT_EQ(r.extra[0], (Values{5.0, 6.0, 0.0}));
    EXPECT_EQ(r.extra[1], (Values{7.0, 8.0, 0.0}));
}

TEST(PeakClustering, TheResultNormalisesACloneAndNotTheCallersCalibration)
{
    const TransformatorPtr tof = TOFAxis();
    tof->SetIndexOffset(7.0);
    auto filter = MakeOperation({.selector = 3, .subMode = 3});
    CSpectrumDataParameter data;
    ASSERT_TRUE(data.SetCalibrationTransformator(tof));
    Values x{500.0, 700.0};
    Values y{1.0, 1.0};
    uint32_t status = 0;
    filter->FilterWithData(&x, &y, data, &status);
    ASSERT_EQ(status, 1u);
    const CSpectraSeqFilterResult result = ResultOf(*filter);
    TransformatorPtr out;
    ASSERT_TRUE(result.GetCalibrationTransformator(out));
    // The offset is reset in the transformator of the result, while the one in the caller's data
    // must still read 7.
    EXPECT_EQ(out->GetIndexOffset(), 0.0);
    TransformatorPtr held;
    ASSERT_TRUE(data.GetCalibrationTransformator(held));
    EXPECT_EQ(held->GetIndexOffset(), 7.0);
    EXPECT_TRUE(held->IsEqual(tof));
}

} // namespace
} // namespace KORU::TEST::SEQUENCES
