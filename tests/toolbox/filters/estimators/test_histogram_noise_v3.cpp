// Version 3 of the histogram noise estimator: the removal of peak flanks,
// the segment edges and medians, and the estimate on exponential noise.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV3.h"

#include "tests/toolbox/filters/estimators/fixtures/estimator_fixtures.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

// Point count and requested maximum, with the number of segments expected from them.
struct EdgesCase
{
    uint64_t points;
    uint64_t maxSegments;
    size_t segments;
};

TEST(HistogramNoiseV3, SegmentCountFollowsThePointCount)
{
    // The maximum isn't a hard cap: with a maximum of 2, 1500 points give two segments, but 1000
    // points give six. Very few points still get four, and a maximum of 1 gives a single segment
    // for 10000 points.
    const std::vector<EdgesCase> cases = {
        {10000, 20, 20}, {1500, 20, 9}, {1500, 2, 2}, {1000, 2, 6}, {100000, 20, 20}, {10, 20, 4}, {10000, 1, 1},
    };
    for (const EdgesCase& c : cases)
    {
        std::vector<double> edges;
        CHistogramNoiseV3::SegmentEdges(c.points, edges, 100.0, 400.0, c.maxSegments, 500);
        // There is one edge more than there are segments. This is an assertion because the lines
        // below read the first and last edge. All widths must be equal, for example 300 / 4 = 75
        // for the ten points.
        ASSERT_EQ(edges.size(), c.segments + 1) << c.points << " points, at most " << c.maxSegments;
        EXPECT_DOUBLE_EQ(edges.front(), 100.0);
        EXPECT_DOUBLE_EQ(edges.back(), 400.0);
        for (size_t i = 1; i < edges.size(); ++i)
        {
            EXPECT_NEAR(edges[i] - edges[i - 1], 300.0 / static_cast<double>(c.segments), 1e-9);
        }
    }
}

TEST(HistogramNoiseV3, OneSegmentLiesAtTheMiddleOfTheRange)
{
    const std::vector<double> x = Axis(5000);
    const std::vector<double> y = Noise(5000, 1.0);
    double level = 0.0;
    CFunction function;
    ASSERT_EQ(CHistogramNoiseV3().Estimate(x, y, 200.0, 600.0, 1, 0.0, {}, 1.1, 10, level, function), 1u);
    std::vector<double> positions;
    std::vector<double> levels;
    // The removal cuts its arguments in place, so it works on copies. These steps repeat by hand
    // what the estimate should do with one segment, and the level must agree exactly.
    std::vector<double> xc = x;
    std::vector<double> yc = y;
    CHistogramNoiseV3::RemovePeakRuns(xc, yc, 1.1, 10);
    CHistogramNoiseV3::SegmentMedians(xc, yc, {200.0, 600.0}, positions, levels, 0.0);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_DOUBLE_EQ(positions[0], 400.0);
    EXPECT_DOUBLE_EQ(level, levels[0]);
    // Position 0 lies outside the range of 200 to 600 and still gives the level: with one node the
    // function is constant.
    EXPECT_DOUBLE_EQ(function.GetValue(0.0, 0), levels[0]);
}

// Alternating 12 and 10: every 12 is a peak whose flanks end at once.
std::vector<double> Baseline(size_t pairs)
{
    std::vector<double> y;
    for (size_t i = 0; i < pairs; ++i)
    {
        // 12 over 10 is a ratio of 1.2, above the 1.1 used below, so a flank does begin at every
        // 12. The next 12 ends it after one step, which keeps such runs far shorter than 10
        // points.
        y.push_back(12.0);
        y.push_back(10.0);
    }
    return y;
}

TEST(HistogramNoiseV3, AWidePeakRunIsRemovedAndANarrowSpikeStays)
{
    // A peak whose flanks fall by more than 10 % per point over 12 points
    // (10 .. 21), then a 3-point spike (33 .. 35) with its feet at 10.
    std::vector<double> y = Baseline(5);
    // The gentlest step is 100 to 90, a ratio of about 1.11, which still passes 1.1. A flatter top
    // would split the run.
    const std::vector<double> peak = {15, 25, 40, 60, 80, 100, 90, 80, 60, 40, 25, 15};
    y.insert(y.end(), peak.begin(), peak.end());
    const std::vector<double> middle = {10, 12, 10, 12, 10, 12, 10, 12, 10, 12, 10};
    y.insert(y.end(), middle.begin(), middle.end());
    const std::vector<double> spike = {20, 30, 20};
    y.insert(y.end(), spike.begin(), spike.end());
    const std::vector<double> tail = {10, 12, 10, 12, 10, 12, 10};
    y.insert(y.end(), tail.begin(), tail.end());
    std::vector<double> x = Axis(y.size(), 0.0, 1.0);

    // Of the 43 points, 10 to 21 go while the feet at 9 and 22 stay. The final point is dropped as
    // well, hence the end minus one, and 30 points remain. Positions are cut at the same places as
    // intensities.
    std::vector<double> expectedY(y.begin(), y.begin() + 10);
    expectedY.insert(expectedY.end(), y.begin() + 22, y.end() - 1);
    std::vector<double> expectedX(x.begin(), x.begin() + 10);
    expectedX.insert(expectedX.end(), x.begin() + 22, x.end() - 1);

    CHistogramNoiseV3::RemovePeakRuns(x, y, 1.1, 10);
    EXPECT_EQ(y, expectedY);
    EXPECT_EQ(x, expectedX);
}

TEST(HistogramNoiseV3, RunRemovalKeepsEverythingWhenNoPointSurvivesOrLengthsDiffer)
{
    const std::vector<double> original = {1, 2, 4, 8, 16, 8, 4, 2, 1};
    std::vector<double> y = original;
    std::vector<double> x = Axis(y.size(), 0.0, 1.0);
    // No mark is below 0: nothing survives, so nothing is cut.
    CHistogramNoiseV3::RemovePeakRuns(x, y, 1.1, 0);
    EXPECT_EQ(y, original);
    EXPECT_EQ(x.size(), original.size());

    // Runs too short to remove: only the last point goes.
    CHistogramNoiseV3::RemovePeakRuns(x, y, 1.1, 4294967295u);
    EXPECT_EQ(y, std::vector<double>(original.begin(), original.end() - 1));

    std::vector<double> shortX = {0.0, 1.0};
    // The intensities are restored because the call before cut their last point. With two
    // positions for nine values the removal must leave them as they are.
    y = original;
    CHistogramNoiseV3::RemovePeakRuns(shortX, y, 1.1, 10);
    EXPECT_EQ(y, original);
}

TEST(HistogramNoiseV3, SegmentMediansAreTwiceTheLowerMedianAndEmptySegmentsTakeTheFloor)
{
    const std::vector<double> x = {0, 1, 2, 3, 10, 11};
    const std::vector<double> edges = {1, 3, 6, 12};
    for (double floor : {2.5, -4.0})
    {
        std::vector<double> y = {4, 2, 6, 8, 5, 7};
        std::vector<double> positions;
        std::vector<double> levels;
        // A point on an inner edge belongs to the segment on its left. Position 3 therefore joins
        // the first one, whose sorted values 2, 4, 6, 8 have the lower median 4 and give 8. That
        // leaves the middle segment empty, and it takes the floor, with a negative floor counting
        // as 0. The last one holds 5 and 7 and gives 2 * 5 = 10.
        CHistogramNoiseV3::SegmentMedians(x, y, edges, positions, levels, floor);
        // The points left of the first edge count in the first segment.
        EXPECT_EQ(positions, (std::vector<double>{2.0, 4.5, 9.0}));
        EXPECT_EQ(levels, (std::vector<double>{8.0, std::max(floor, 0.0), 10.0})) << floor;
    }
    // One point: twice its value; three: twice the one below the median.
    std::vector<double> y = {9, 3, 1, 2};
    std::vector<double> positions;
    std::vector<double> levels;
    // The values 3, 1, 2 of the second segment sort to 1, 2, 3, and the 1 is taken, not the true
    // median 2. For odd counts the pick lies one below the middle.
    CHistogramNoiseV3::SegmentMedians({0, 5, 6, 7}, y, {0, 1, 8}, positions, levels, 0.0);
    EXPECT_EQ(levels, (std::vector<double>{18.0, 2.0}));
}

TEST(HistogramNoiseV3, ExponentialNoiseGivesTwiceItsMedian)
{
    const std::vector<double>& y = kExponentialNoise;
    const std::vector<double> x = Axis(y.size());
    std::vector<double> xc = x;
    std::vector<double> yc = y;
    CHistogramNoiseV3::RemovePeakRuns(xc, yc, 1.1, 4294967295u);
    std::vector<double> edges;
    // The edges use the full point count and range, although the copies have already lost their
    // last point.
    CHistogramNoiseV3::SegmentEdges(y.size(), edges, x.front(), x.back(), kExponentialSegments, 500);
    std::vector<double> positions;
    std::vector<double> levels;
    CHistogramNoiseV3::SegmentMedians(xc, yc, edges, positions, levels, 0.0);
    ASSERT_EQ(levels.size(), kExponentialLevels.size());
    for (size_t i = 0; i < levels.size(); ++i)
    {
        EXPECT_NEAR(levels[i], kExponentialLevels[i], 1e-12) << i;
    }

    double level = 0.0;
    CFunction function;
    ASSERT_EQ(CHistogramNoiseV3().Estimate(x, y, x.front(), x.back(), kExponentialSegments, 0.0, {}, 1.1,
                                           4294967295u, level, function),
              1u);
    // The median of an exponential distribution is ln 2 times its scale, so twice that is about
    // 1.386 times the scale. Single segments hold fewer points and scatter more, hence 15 % for
    // them against 5 % for the level.
    const double expected = 2.0 * std::log(2.0) * kExponentialScale;
    EXPECT_NEAR(level, expected, 0.05 * expected);
    for (double v : levels)
    {
        EXPECT_NEAR(v, expected, 0.15 * expected);
    }
    // The function must pass through its nodes, here the third segment's middle.
    EXPECT_NEAR(function.GetValue(positions[2], 0), levels[2], 1e-12);
}

TEST(HistogramNoiseV3, TheFloorRampRaisesTheSegmentLevels)
{
    const std::vector<double>& y = kExponentialNoise;
    const std::vector<double> x = Axis(y.size());
    double plain = 0.0;
    double ramped = 0.0;
    CFunction function;
    ASSERT_EQ(CHistogramNoiseV3().Estimate(x, y, x.front(), x.back(), 6, 0.0, {}, 1.1, 10, plain, function), 1u);
    // Only the ramp argument differs from the plain run. Its 1000 is more than ten times the plain
    // level, so the result shows the ramp alone.
    ASSERT_EQ(CHistogramNoiseV3().Estimate(x, y, x.front(), x.back(), 6, 0.0, {0.0, 1000.0, 0.0, -1.0}, 1.1, 10,
                                           ramped, function),
              1u);
    EXPECT_LT(plain, 100.0);
    EXPECT_DOUBLE_EQ(ramped, 1000.0);
}

TEST(HistogramNoiseV3, OnlyThePointsOfYAreRead)
{
    const std::vector<double> y = Noise(3000, 1.0);
    const std::vector<double> x = Axis(3000);
    const std::vector<double> longX = Axis(3200);
    double level = 0.0;
    double longLevel = 0.0;
    CFunction function;
    CFunction longFunction;
    ASSERT_EQ(CHistogramNoiseV3().Estimate(x, y, x.front(), x.back(), 20, 0.0, {}, 1.1, 10, level, function), 1u);
    // The range is still taken from the shorter axis. With the end of the longer one the segments
    // would be wider and the levels could differ for that reason alone.
    ASSERT_EQ(CHistogramNoiseV3().Estimate(longX, y, x.front(), x.back(), 20, 0.0, {}, 1.1, 10, longLevel,
                                           longFunction),
              1u);
    EXPECT_DOUBLE_EQ(longLevel, level);

    double untouched = -3.0;
    // One position too few is enough for a refusal, and the level must keep its old value.
    EXPECT_EQ(CHistogramNoiseV3().Estimate(Axis(2999), y, x.front(), x.back(), 20, 0.0, {}, 1.1, 10, untouched,
                                           function),
              kNoiseSegmentsFailed);
    EXPECT_DOUBLE_EQ(untouched, -3.0);
}

TEST(HistogramNoiseV3, AnEmptySpectrumGivesTheFloor)
{
    double level = -1.0;
    CFunction function;
    // No points at all count as success, in line with the rule that a segment without points takes
    // the floor. Both outputs are written with 1.5.
    ASSERT_EQ(CHistogramNoiseV3().Estimate({}, {}, 0.0, 10.0, 20, 1.5, {}, 1.1, 10, level, function), 1u);
    EXPECT_DOUBLE_EQ(level, 1.5);
    EXPECT_DOUBLE_EQ(function.GetValue(5.0, 0), 1.5);
}

} // namespace
