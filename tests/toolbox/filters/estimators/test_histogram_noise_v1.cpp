// Version 1 of the histogram noise estimator: maxima, segment counts, the
// two-line level and the fall-backs for too few maxima and points.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV1.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

struct SegmentCase
{
    size_t maxima;
    uint64_t maxSegments;
    size_t segments;
};

TEST(HistogramNoiseV1, SegmentCountFollowsTheNumberOfMaxima)
{
    const std::vector<SegmentCase> cases = {{600, 20, 4}, {500, 20, 10}, {500, 2, 2}, {3000, 20, 20}, {600, 1, 1}};
    for (const SegmentCase& c : cases)
    {
        const std::vector<double> y = Comb(c.maxima);
        const std::vector<double> x = Axis(y.size());
        std::vector<uint64_t> maxima;
        CHistogramNoise::FindLocalMaxima(x, y, x.front() - 1.0, x.back() + 1.0, maxima);
        ASSERT_EQ(maxima.size(), c.maxima);
        std::vector<double> positions;
        std::vector<double> levels;
        CHistogramNoise::EstimateSegmentLevels(x, y, x.front() - 1.0, x.back() + 1.0, false, c.maxSegments, 2.5,
                                               positions, levels);
        EXPECT_EQ(positions.size(), c.segments) << c.maxima << " maxima, at most " << c.maxSegments;
        EXPECT_EQ(levels.size(), c.segments);
        // Equal maxima: every segment's values are equal, so its level is
        // the floor.
        for (double level : levels)
        {
            EXPECT_DOUBLE_EQ(level, 2.5);
        }
    }
}

TEST(HistogramNoiseV1, SegmentBoundsLieHalfWayBetweenTheMaximaAtTheBounds)
{
    // 600 maxima at the odd indices: bounds 150, 300, 450 and 599, so the
    // first boundary lies between maxima 150 and 151 (indices 301 and 303).
    const std::vector<double> y = Comb(600);
    const std::vector<double> x = Axis(y.size());
    const double start = x.front() - 1.0;
    const double end = x.back() + 1.0;
    std::vector<double> positions;
    std::vector<double> levels;
    CHistogramNoise::EstimateSegmentLevels(x, y, start, end, false, 20, 0.0, positions, levels);
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_DOUBLE_EQ(positions[0], (start + x[302]) / 2.0);
    EXPECT_DOUBLE_EQ(positions[1], (x[302] + x[602]) / 2.0);
    EXPECT_DOUBLE_EQ(positions[2], (x[602] + x[902]) / 2.0);
    EXPECT_DOUBLE_EQ(positions[3], (x[902] + end) / 2.0);
}

TEST(HistogramNoiseV1, TooFewMaximaMakeOneSegmentOverEveryPointInRange)
{
    std::vector<double> y = Comb(29);
    y.resize(200, 0.0);
    const std::vector<double> x = Axis(y.size());
    std::vector<double> positions;
    std::vector<double> levels;
    const double start = x.front() - 1.0;
    const double end = x.back() + 1.0;
    CHistogramNoise::EstimateSegmentLevels(x, y, start, end, false, 20, 0.0, positions, levels);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_DOUBLE_EQ(positions[0], (start + end) / 2.0);
}

struct FewPointsCase
{
    const char* name;
    size_t points;
    double floor;
    double expectedLevel;
};

TEST(HistogramNoiseV1, TooFewPointsInRangeMakeOneNode)
{
    // y = 0, 3, 1, 4, 2, 5, ...: the smallest step is 2.
    const std::vector<FewPointsCase> cases = {
        {"steps above the floor", 29, 0.0, 2.0},
        {"floor above the steps", 29, 7.0, 7.0},
        {"two points", 2, 0.5, 3.0},
    };
    for (const FewPointsCase& c : cases)
    {
        std::vector<double> y(c.points);
        for (size_t i = 0; i < y.size(); ++i)
        {
            y[i] = static_cast<double>(i / 2) + (i % 2 == 1 ? 3.0 : 0.0);
        }
        const std::vector<double> x = Axis(y.size());
        double level = 0.0;
        CFunction function;
        ASSERT_EQ(CHistogramNoise().Estimate(x, y, x.front() - 1.0, x.back() + 1.0, false, 20, c.floor, level,
                                             function),
                  1u)
            << c.name;
        const double expected = c.points == 2 ? std::max(3.0, c.floor) : c.expectedLevel;
        EXPECT_DOUBLE_EQ(level, expected) << c.name;
        // One node: a constant function.
        EXPECT_DOUBLE_EQ(function.GetValue(x.front(), 0), expected) << c.name;
        EXPECT_DOUBLE_EQ(function.GetValue(x.back() + 50.0, 0), expected) << c.name;
        std::vector<double> positions;
        std::vector<double> levels;
        CHistogramNoise::EstimateSegmentLevels(x, y, x.front() - 1.0, x.back() + 1.0, false, 20, c.floor,
                                               positions, levels);
        ASSERT_EQ(positions.size(), 1u);
        EXPECT_DOUBLE_EQ(positions[0], (x.front() + x.back()) / 2.0) << c.name;
    }
}

TEST(HistogramNoiseV1, OneOrNoPointInRangeGivesTheFloor)
{
    const std::vector<double> x = Axis(50);
    const std::vector<double> y = Noise(50, 3.0);
    std::vector<double> positions;
    std::vector<double> levels;
    // Only x[10] lies strictly inside.
    CHistogramNoise::EstimateSegmentLevels(x, y, x[9], x[11], false, 20, 4.0, positions, levels);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_DOUBLE_EQ(levels[0], 4.0);
    EXPECT_DOUBLE_EQ(positions[0], x[0]);

    CHistogramNoise::EstimateSegmentLevels({}, {}, 0.0, 1.0, false, 20, 4.0, positions, levels);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_DOUBLE_EQ(levels[0], 4.0);
    EXPECT_DOUBLE_EQ(positions[0], 0.0);
}

TEST(HistogramNoiseV1, LocalMaximaCountTwoPointPlateausAtTheirFirstPointAndStayInRange)
{
    const std::vector<double> y = {0, 5, 1, 3, 3, 1, 2, 2, 2, 0, 4, 0, 0, 9, 0};
    const std::vector<double> x = Axis(y.size(), 0.0, 1.0);
    std::vector<uint64_t> maxima;
    CHistogramNoise::FindLocalMaxima(x, y, -1.0, 100.0, maxima);
    // 13 lies beyond n - 3; the three-point plateau at 6 does not count.
    EXPECT_EQ(maxima, (std::vector<uint64_t>{1, 3, 10}));
    CHistogramNoise::FindLocalMaxima(x, y, 2.0, 9.0, maxima);
    EXPECT_EQ(maxima, (std::vector<uint64_t>{3}));
    CHistogramNoise::FindLocalMaxima(x, {1, 2, 1}, -1.0, 100.0, maxima);
    EXPECT_TRUE(maxima.empty());
}

// The maxima one by one: positions 1 .. n - 3 with x at or above start,
// the scan ending at the first x beyond end.
std::vector<uint64_t> PlainMaxima(const std::vector<double>& x, const std::vector<double>& y, double start,
                                  double end)
{
    std::vector<uint64_t> out;
    for (size_t i = 1; i + 3 <= y.size(); ++i)
    {
        if (x[i] < start)
        {
            continue;
        }
        if (x[i] > end)
        {
            break;
        }
        if (y[i] > y[i - 1] && (y[i] > y[i + 1] || (y[i] == y[i + 1] && y[i + 1] > y[i + 2])))
        {
            out.push_back(i);
        }
    }
    return out;
}

TEST(HistogramNoiseV1, LocalMaximaOfLongSpectraAreThoseOfThePlainScan)
{
    // Long enough for the scan in blocks: a range that starts inside, x that
    // passes the end and comes back (the scan stops at the first point
    // beyond it), plateaus of small integers and a NaN.
    const size_t n = 300001;
    std::vector<double> y = Noise(n, 20.0, 5, 100.0);
    for (size_t i = 0; i < n; i += 97)
    {
        y[i] = std::floor(y[i] / 16.0);
        y[i + 1 < n ? i + 1 : i] = y[i];
    }
    y[150001] = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> x = Axis(n, 0.0, 1.0);
    std::vector<double> back = x;
    back[200000] = 1e9;
    struct SCase
    {
        const std::vector<double>* x;
        double start;
        double end;
    };
    const SCase cases[] = {{&x, -1.0, 1e12}, {&x, 70000.5, 260000.0}, {&back, -1.0, 1e6}, {&back, 131072.0, 1e6}};
    for (const SCase& c : cases)
    {
        std::vector<uint64_t> maxima;
        CHistogramNoise::FindLocalMaxima(*c.x, y, c.start, c.end, maxima);
        EXPECT_EQ(maxima, PlainMaxima(*c.x, y, c.start, c.end)) << c.start << " " << c.end;
    }
}

TEST(HistogramNoiseV1, TwoLineLevelMeetsTheFlattestAndTheSteepestLine)
{
    // Flattest slope 1 at index 2, steepest 10 at index 4: the line through
    // (2, 3) with slope 1 meets the line through (4, 20) with slope 10 at
    // abscissa 2 + 1/3... from index 2: C = 3 + (21 / 9 - 2) = 10 / 3.
    double level = 0.0;
    ASSERT_EQ(CHistogramNoise::TwoLineLevel({1, 2, 3, 10, 20}, {1, 1, 1, 8, 10}, level), 1u);
    EXPECT_NEAR(level, 10.0 / 3.0, 1e-12);

    // Parallel lines that do not coincide meet at infinity: the caller must
    // treat such a level as failed.
    ASSERT_EQ(CHistogramNoise::TwoLineLevel({0, 1, 2, 3, 4 + 1e-7}, {1, 1, 1, 1, 1}, level), 1u);
    EXPECT_FALSE(std::isfinite(level));

    EXPECT_EQ(CHistogramNoise::TwoLineLevel({1, 2}, {1, 1}, level), kNoiseSingleNode);
    EXPECT_EQ(CHistogramNoise::TwoLineLevel({1, 2, 3}, {1, 1}, level), kNoiseSegmentsFailed);
}

TEST(HistogramNoiseV1, PeaksAddedToTheSameNoiseDoNotPullTheLevelDown)
{
    // One segment of noise maxima; then strong peaks (a few points each) on
    // the same noise. Their crests raise the top of the sorted curve, which
    // alone would move the meeting point of the two lines far to the left.
    const std::vector<double> noise = Noise(20000, 20.0, 5, 100.0);
    const std::vector<double> x = Axis(noise.size());
    for (const bool logarithmic : {true, false})
    {
        std::vector<double> positions;
        std::vector<double> alone;
        CHistogramNoise::EstimateSegmentLevels(x, noise, x.front() - 1.0, x.back() + 1.0, logarithmic, 1, 1.0,
                                               positions, alone);
        ASSERT_EQ(alone.size(), 1u);
        for (const size_t peaks : {1u, 10u, 60u})
        {
            std::vector<double> y = noise;
            for (size_t k = 0; k < peaks; ++k)
            {
                AddPeak(y, (static_cast<double>(k) + 0.5) * static_cast<double>(y.size()) / static_cast<double>(peaks),
                        2000.0, 3.0);
            }
            std::vector<double> levels;
            CHistogramNoise::EstimateSegmentLevels(x, y, x.front() - 1.0, x.back() + 1.0, logarithmic, 1, 1.0,
                                                   positions, levels);
            ASSERT_EQ(levels.size(), 1u);
            EXPECT_GT(levels[0], 0.5 * alone[0]) << peaks << " peaks, logarithmic " << logarithmic;
            EXPECT_LT(levels[0], 1.5 * alone[0]) << peaks << " peaks, logarithmic " << logarithmic;
        }
    }
}

TEST(HistogramNoiseV1, OneThreadAndAllGiveTheSameSegmentLevels)
{
    const std::vector<double> y = Noise(200000, 20.0, 9, 100.0);
    const std::vector<double> x = Axis(y.size());
    for (const bool logarithmic : {true, false})
    {
        std::vector<std::vector<double>> levels;
        for (const int threads : {1, std::max(2, omp_get_num_procs())})
        {
            const int before = omp_get_max_threads();
            omp_set_num_threads(threads);
            std::vector<double> positions;
            levels.emplace_back();
            CHistogramNoise::EstimateSegmentLevels(x, y, x.front() - 1.0, x.back() + 1.0, logarithmic, 100, 1.0,
                                                   positions, levels.back());
            omp_set_num_threads(before);
        }
        EXPECT_EQ(levels[0].size(), 100u);
        EXPECT_EQ(levels[0], levels[1]) << "logarithmic " << logarithmic;
    }
}

TEST(HistogramNoiseV1, ANonFiniteSegmentLevelFallsBackToTheFloor)
{
    // Maxima 100, 101, ... between zeros: the sorted values rise by exactly
    // 1 and every slope is 1, so the two lines coincide (no intersection).
    std::vector<double> y(2 * 60 + 3, 0.0);
    for (size_t k = 0; k < 60; ++k)
    {
        y[2 * k + 1] = 100.0 + static_cast<double>(k);
    }
    const std::vector<double> x = Axis(y.size());
    std::vector<double> positions;
    std::vector<double> levels;
    CHistogramNoise::EstimateSegmentLevels(x, y, x.front() - 1.0, x.back() + 1.0, false, 1, 1.5, positions, levels);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_DOUBLE_EQ(levels[0], 1.5);
}

TEST(HistogramNoiseV1, AnXShorterThanYIsRefusedWithNothingWritten)
{
    const std::vector<double> y = Noise(100, 1.0);
    const std::vector<double> x = Axis(99);
    double level = -7.0;
    RegisterNoiseEstimatorServices();
    CFunction function(1, {0.0}, {42.0}, nullptr);
    EXPECT_EQ(CHistogramNoise().Estimate(x, y, 0.0, 1e9, false, 20, 0.0, level, function), kNoiseSegmentsFailed);
    EXPECT_DOUBLE_EQ(level, -7.0);
    EXPECT_DOUBLE_EQ(function.GetValue(150.0, 0), 42.0);
}

TEST(HistogramNoiseV1, NoiseLevelOfPeaksOverNoiseFollowsTheNoise)
{
    // Doubling the noise doubles the level; the peaks do not reach it. The
    // line along the steep part needs a dense population of peaks: with a
    // few large ones alone it meets the flat line below zero.
    const std::vector<double> x = Axis(60000);
    const std::vector<double> quiet = NoisyPeaks(60000, 1.0, 3000);
    std::vector<double> loud = quiet;
    for (double& v : loud)
    {
        v *= 2.0;
    }
    double quietLevel = 0.0;
    double loudLevel = 0.0;
    CFunction quietFunction;
    CFunction loudFunction;
    ASSERT_EQ(CHistogramNoise().Estimate(x, quiet, x.front(), x.back(), false, 20, 0.0, quietLevel, quietFunction),
              1u);
    ASSERT_EQ(CHistogramNoise().Estimate(x, loud, x.front(), x.back(), false, 20, 0.0, loudLevel, loudFunction), 1u);
    EXPECT_GT(quietLevel, 0.5);
    EXPECT_LT(quietLevel, 6.0);
    EXPECT_NEAR(loudLevel, 2.0 * quietLevel, 1e-9 * loudLevel);
    EXPECT_EQ(quietFunction.GetKind(), kNoiseFunctionAkima);

    double logLevel = 0.0;
    CFunction logFunction;
    ASSERT_EQ(CHistogramNoise().Estimate(x, quiet, x.front(), x.back(), true, 20, 0.0, logLevel, logFunction), 1u);
    EXPECT_GT(logLevel, 0.1);
    EXPECT_LT(logLevel, 10.0);
}

TEST(HistogramNoiseV1, NeighbourSpacingIsTheGapToTheNearerNeighbour)
{
    std::vector<uint64_t> spacing;
    CHistogramNoise::NeighbourSpacing({}, spacing);
    EXPECT_TRUE(spacing.empty());
    CHistogramNoise::NeighbourSpacing({7}, spacing);
    EXPECT_EQ(spacing, (std::vector<uint64_t>{0}));
    CHistogramNoise::NeighbourSpacing({2, 5, 6, 20}, spacing);
    EXPECT_EQ(spacing, (std::vector<uint64_t>{3, 1, 1, 14}));
}

} // namespace
