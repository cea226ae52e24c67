// The single-spectrum baseline object: windows, sparse data, noise modes,
// the segment-wise form and the robust level with its spread.
#include "tests/support/TransformatorDoubles.h"
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/core/Distributions.h"
#include "toolbox/filters/estimators/BaseLine.h"
#include "toolbox/filters/estimators/HistogramNoise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

// mass = first + step * index.
TransformatorPtr Linear(double first, double step)
{
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(first, step);
}

// Gaussian noise of deviation sigma around the level.
std::vector<double> Gaussian(size_t n, double level, double sigma, uint32_t seed = 3)
{
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(level, sigma);
    std::vector<double> y(n);
    for (double& v : y)
    {
        v = normal(engine);
    }
    return y;
}

struct SRun
{
    SRun()
    {
        RegisterNoiseEstimatorServices();
        baseline.Init(1, {0.0}, {-3.0}, nullptr);
        noise.Init(1, {0.0}, {-4.0}, nullptr);
    }
    uint32_t status = 0;
    CFunction baseline;
    CFunction noise;
    double meanNoise = -1.0;
};

SRun Compute(const std::vector<double>& x, const std::vector<double>& y, uint32_t mode, double width,
             int32_t first, int32_t last, double fraction = 0.5, TransformatorPtr transformator = {})
{
    SRun run;
    CBaseLine object(transformator ? transformator : Linear(x.empty() ? 0.0 : x[0], 0.1));
    run.status = object.Compute(x, y, run.baseline, run.noise, mode, width, first, last, &run.meanNoise, fraction);
    return run;
}

struct RefusalCase
{
    const char* name;
    size_t xSize;
    double width;
    int32_t first;
    int32_t last;
};

TEST(BaseLineCompute, RefusesRangesAndWidthsItCannotLayOutWithNothingChanged)
{
    const std::vector<RefusalCase> cases = {
        {"last at the end of the data", 100, 2.0, 0, 100},
        {"x shorter than y", 99, 2.0, 0, 99},
        {"first negative", 100, 2.0, -1, 99},
        {"zero width", 100, 0.0, 0, 99},
        {"negative width", 100, -2.0, 0, 99},
        {"width not a number", 100, std::numeric_limits<double>::quiet_NaN(), 0, 99},
        {"a range of one point", 100, 2.0, 40, 40},
    };
    const std::vector<double> y = Gaussian(100, 50.0, 2.0);
    for (const RefusalCase& c : cases)
    {
        const std::vector<double> x = Axis(c.xSize, 100.0, 0.1);
        const SRun run = Compute(x, y, 0, c.width, c.first, c.last);
        EXPECT_EQ(run.status, kBaseLineBadRange) << c.name;
        EXPECT_DOUBLE_EQ(run.meanNoise, -1.0) << c.name;
        EXPECT_DOUBLE_EQ(run.baseline.GetValue(105.0, 0), -3.0) << c.name;
        EXPECT_DOUBLE_EQ(run.noise.GetValue(105.0, 0), -4.0) << c.name;
    }
    SRun run;
    CBaseLine empty(TransformatorPtr{});
    EXPECT_EQ(empty.Compute(Axis(100), y, run.baseline, run.noise, 0, 2.0, 0, 99, &run.meanNoise, 0.5),
              kBaseLineBadRange);
}

TEST(BaseLineCompute, OneWindowOverTheRangeTakesThePercentileOfAllItsValues)
{
    // 101 values 0 .. 100 in shuffled order: the median is 50; 100 values
    // give the lower of the two middle values.
    for (size_t n : {101u, 100u})
    {
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
        {
            y[i] = static_cast<double>((i * 37) % n);
        }
        const std::vector<double> x = Axis(n, 100.0, 0.1);
        const SRun run = Compute(x, y, 2, 1e9, 0, static_cast<int32_t>(n) - 1);
        ASSERT_EQ(run.status, 1u) << n;
        const double expected = n == 101 ? 50.0 : 49.0;
        for (double u : {100.0, 103.3, x.back()})
        {
            EXPECT_NEAR(run.baseline.GetValue(u, 0), expected, 1e-9) << n << " at " << u;
        }
        // The quarter percentile instead of the median.
        const SRun quarter = Compute(x, y, 2, 1e9, 0, static_cast<int32_t>(n) - 1, 0.25);
        // The 25th smallest (trunc(25.25 + 0.5), trunc(25 + 0.5)).
        EXPECT_NEAR(quarter.baseline.GetValue(104.0, 0), 24.0, 1e-9) << n;
    }
}

TEST(BaseLineCompute, AWindowOfTooFewPointsIsWidenedOnce)
{
    // Steps of 0.1: a width of 0.5 spans 5 points and becomes 2.0 (20
    // points), the same layout as asking for 2.0 at once.
    const std::vector<double> x = Axis(1000, 100.0, 0.1);
    std::vector<double> y = Gaussian(1000, 50.0, 2.0);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] += 0.05 * static_cast<double>(i);
    }
    const SRun narrow = Compute(x, y, 0, 0.5, 0, 999);
    const SRun wide = Compute(x, y, 0, 2.0, 0, 999);
    const SRun wider = Compute(x, y, 0, 4.0, 0, 999);
    ASSERT_EQ(narrow.status, 1u);
    EXPECT_DOUBLE_EQ(narrow.meanNoise, wide.meanNoise);
    EXPECT_NE(wider.meanNoise, wide.meanNoise);
    for (double u = 100.0; u < 200.0; u += 3.7)
    {
        EXPECT_DOUBLE_EQ(narrow.baseline.GetValue(u, 0), wide.baseline.GetValue(u, 0)) << u;
    }
}

TEST(BaseLineCompute, AShortTailJoinsTheLastWindow)
{
    // 250 points from 100 to 124.9 in windows of 12: the rest after 124 is
    // shorter than half a window, so the second window runs to 124.9 and
    // its last nine points (90) do not make a window of their own.
    std::vector<double> y = Gaussian(250, 0.0, 0.5);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] += i < 121 ? 10.0 : (i < 241 ? 30.0 : 90.0);
    }
    const std::vector<double> x = Axis(250, 100.0, 0.1);
    const SRun run = Compute(x, y, 2, 12.0, 0, 249);
    ASSERT_EQ(run.status, 1u);
    EXPECT_NEAR(run.baseline.GetValue(124.9, 0), 30.0, 3.0);
    EXPECT_NEAR(run.baseline.GetValue(100.0, 0), 10.0, 3.0);
}

TEST(BaseLineCompute, ZeroFilledWindowsGetKnotZeroAndTheNoiseOfTheirMaxima)
{
    // Points 0 .. 200 are zeros with a spike of 50 every 20 points (a sparse
    // window); 201 .. 399 noise around 100.
    std::vector<double> y(400, 0.0);
    for (size_t i = 10; i < 200; i += 20)
    {
        y[i] = 50.0;
    }
    const std::vector<double> noisy = Gaussian(199, 100.0, 2.0);
    std::copy(noisy.begin(), noisy.end(), y.begin() + 201);
    const std::vector<double> x = Axis(400, 100.0, 0.1);
    const SRun run = Compute(x, y, 2, 20.0, 0, 399);
    ASSERT_EQ(run.status, 1u);
    // Knot 0 at the first window's centre (110) and at lo.
    EXPECT_NEAR(run.baseline.GetValue(100.0, 0), 0.0, 1e-9);
    EXPECT_NEAR(run.baseline.GetValue(110.0, 0), 0.0, 1e-9);
    EXPECT_NEAR(run.baseline.GetValue(139.9, 0), 100.0, 2.0);
    // The maxima: mean 50, 98th percentile 50, so the noise is 50 - 0.
    EXPECT_NEAR(run.noise.GetValue(110.0, 0), 50.0, 1e-9);

    // All zeros: no kept maxima, mean of maxima 1.0 and percentile 0, so
    // the window noise is 0 and the mean noise falls back to 1.0.
    const SRun zeros = Compute(x, std::vector<double>(400, 0.0), 2, 20.0, 0, 399);
    ASSERT_EQ(zeros.status, 1u);
    EXPECT_DOUBLE_EQ(zeros.meanNoise, 1.0);
    EXPECT_DOUBLE_EQ(zeros.noise.GetValue(120.0, 0), 0.0);
    EXPECT_DOUBLE_EQ(zeros.baseline.GetValue(120.0, 0), 0.0);
}

struct NoiseModeCase
{
    uint32_t mode;
    double factor;
};

TEST(BaseLineCompute, NoiseModesOfGaussianResidualsGiveTheirMultiplesOfSigma)
{
    // A flat baseline of 100 with sigma 2 noise and a linear slope.
    const size_t n = 20000;
    const std::vector<double> x = Axis(n, 100.0, 0.1);
    std::vector<double> y = Gaussian(n, 100.0, 2.0, 17);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] += 0.01 * static_cast<double>(i);
    }
    const std::vector<NoiseModeCase> cases = {{0, 3.0}, {1, 3.0}, {2, 2.12}, {3, 2.12}};
    for (const NoiseModeCase& c : cases)
    {
        const SRun run = Compute(x, y, c.mode, 100.0, 0, static_cast<int32_t>(n) - 1);
        ASSERT_EQ(run.status, 1u) << c.mode;
        EXPECT_NEAR(run.meanNoise, c.factor * 2.0, 0.06 * c.factor * 2.0) << c.mode;
        EXPECT_NEAR(run.noise.GetValue(1000.0, 0), c.factor * 2.0, 0.15 * c.factor * 2.0) << c.mode;
        // Inside the first and the last window the flat end knots pull the
        // spline off the slope; in between it follows it.
        for (size_t i = 2000; i < n - 2000; i += 1111)
        {
            EXPECT_NEAR(run.baseline.GetValue(x[i], 0), 100.0 + 0.01 * static_cast<double>(i), 0.5) << c.mode;
        }
    }
}

TEST(BaseLineCompute, ModesFourAndFiveLeaveTheNoiseFunction)
{
    const std::vector<double> x = Axis(2000, 100.0, 0.1);
    const std::vector<double> y = Gaussian(2000, 100.0, 2.0);
    for (uint32_t mode : {4u, 5u})
    {
        const SRun run = Compute(x, y, mode, 20.0, 0, 1999);
        ASSERT_EQ(run.status, 1u);
        EXPECT_DOUBLE_EQ(run.meanNoise, 1.0);
        EXPECT_DOUBLE_EQ(run.noise.GetValue(150.0, 0), -4.0);
        EXPECT_NEAR(run.baseline.GetValue(150.0, 0), 100.0, 1.0);
    }
}

struct DistanceCase
{
    const char* name;
    double step;
    uint32_t distances[3];
};

TEST(BaseLineCompute, ModeOneTakesItsDistancesFromThePointsPerMassUnit)
{
    const std::vector<DistanceCase> cases = {
        {"2 points per unit", 0.5, {1, 2, 5}},
        {"4 points per unit", 0.25, {1, 2, 2}},
        {"40 points per unit", 0.025, {4, 8, 20}},
    };
    for (const DistanceCase& c : cases)
    {
        const size_t n = 3001;
        const std::vector<double> x = Axis(n, 100.0, c.step);
        std::vector<double> y = Gaussian(n, 100.0, 2.0, 23);
        // A period of 10 points makes the distances tell apart.
        for (size_t i = 0; i < n; ++i)
        {
            y[i] += 3.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / 10.0);
        }
        // One window: the residuals are y minus its median.
        const SRun run = Compute(x, y, 1, 1e9, 0, static_cast<int32_t>(n) - 1, 0.5, Linear(100.0, c.step));
        ASSERT_EQ(run.status, 1u) << c.name;
        std::vector<double> sorted = y;
        std::nth_element(sorted.begin(), sorted.begin() + 1500, sorted.end());
        std::vector<double> residuals = y;
        for (double& v : residuals)
        {
            v -= sorted[1500];
        }
        CDistributions distributions;
        const double factors[3] = {20.0, 10.0, 5.0};
        double sum = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            double d = 0.0;
            distributions.MeanAbsoluteDifference(residuals, 0, static_cast<uint32_t>(n), c.distances[k], factors[k],
                                                 factors[k], d);
            sum += d;
        }
        EXPECT_NEAR(run.meanNoise, sum, 1e-9 * sum) << c.name;
    }
}

TEST(BaseLineSegments, OneSegmentGivesThreeKnotsAtTheFirstMiddleAndLastIndex)
{
    // y = 0 .. 10: the segment holds 0 .. 9 (the last index takes no part),
    // whose lower median is 4.
    std::vector<double> y(11);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = static_cast<double>(i);
    }
    SRun run;
    CBaseLine object(Linear(100.0, 0.5));
    ASSERT_EQ(object.ComputeSegments(y, run.baseline, run.noise, 2, 11, 1, 0, 10, &run.meanNoise, 0.5), 1u);
    for (double u : {100.0, 102.5, 105.0, 101.3})
    {
        EXPECT_NEAR(run.baseline.GetValue(u, 0), 4.0, 1e-12) << u;
    }
    // Mode 2: the mean absolute deviation about 4 of 0 .. 9 is 2.5.
    EXPECT_NEAR(run.meanNoise, 2.5 * 2.658680776358274, 1e-12);
    EXPECT_NEAR(run.noise.GetValue(103.0, 0), run.meanNoise, 1e-12);
}

TEST(BaseLineSegments, TheLastSegmentRunsUpToTheLastIndex)
{
    // 0 .. 10 in three segments of 3: [0, 3), [3, 6), [6, 10), with lower
    // medians 1, 4 and 7 at the middle indices 1, 4 and 8.
    std::vector<double> y(11);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = static_cast<double>(i);
    }
    SRun run;
    CBaseLine object(Linear(0.0, 1.0));
    ASSERT_EQ(object.ComputeSegments(y, run.baseline, run.noise, 3, 11, 3, 0, 10, &run.meanNoise, 0.5), 1u);
    EXPECT_NEAR(run.baseline.GetValue(1.0, 0), 1.0, 1e-12);
    EXPECT_NEAR(run.baseline.GetValue(4.0, 0), 4.0, 1e-12);
    EXPECT_NEAR(run.baseline.GetValue(8.0, 0), 7.0, 1e-12);
    EXPECT_NEAR(run.baseline.GetValue(10.0, 0), 7.0, 1e-12);
}

TEST(BaseLineSegments, DifferenceModesMeasureTheResidualsAboutTheSegmentLevel)
{
    // One segment of 40 points per mass unit over 0 .. 2999 (the last index
    // takes no part): the level is the 1500th smallest value, and modes 0
    // and 1 take the mean absolute differences of y minus that level at
    // distance 1, and at 4, 8 and 20.
    const size_t n = 3001;
    std::vector<double> y = Gaussian(n, 100.0, 2.0, 23);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] += 3.0 * std::sin(2.0 * M_PI * static_cast<double>(i) / 10.0);
    }
    std::vector<double> sorted(y.begin(), y.end() - 1);
    std::nth_element(sorted.begin(), sorted.begin() + 1499, sorted.end());
    const double level = sorted[1499];
    std::vector<double> residuals(y.begin(), y.end() - 1);
    for (double& v : residuals)
    {
        v -= level;
    }
    CDistributions distributions;
    const auto len = static_cast<uint32_t>(residuals.size());
    const auto difference = [&](uint32_t distance, double factor)
    {
        double d = 0.0;
        distributions.MeanAbsoluteDifference(residuals, 0, len, distance, factor, factor, d);
        return d;
    };
    const double expected[2] = {3.0 * difference(1, 20.0),
                                difference(4, 20.0) + difference(8, 10.0) + difference(20, 5.0)};

    CBaseLine object(Linear(100.0, 0.025));
    for (int32_t mode : {0, 1})
    {
        SRun run;
        ASSERT_EQ(object.ComputeSegments(y, run.baseline, run.noise, mode, static_cast<int32_t>(n), 1, 0,
                                         static_cast<int32_t>(n) - 1, &run.meanNoise, 0.5),
                  1u)
            << mode;
        EXPECT_NEAR(run.baseline.GetValue(137.5, 0), level, 1e-9) << mode;
        EXPECT_NEAR(run.meanNoise, expected[mode], 1e-9 * expected[mode]) << mode;
        EXPECT_NEAR(run.noise.GetValue(137.5, 0), expected[mode], 1e-9 * expected[mode]) << mode;
    }
}

TEST(BaseLineSegments, ZeroFilledSegmentsAndOtherModes)
{
    SRun run;
    CBaseLine object(Linear(0.0, 1.0));
    // All zeros: sparse without stored maxima, so the level is the minimum
    // and the noise 0.
    ASSERT_EQ(object.ComputeSegments(std::vector<double>(100, 0.0), run.baseline, run.noise, 3, 100, 1, 0, 99,
                                     &run.meanNoise, 0.5),
              1u);
    EXPECT_DOUBLE_EQ(run.baseline.GetValue(50.0, 0), 0.0);
    EXPECT_DOUBLE_EQ(run.meanNoise, 0.0);

    // Zeros with spikes of 8: level 0, noise from the spikes' median above
    // it; mode 0 on such a segment is mode 2.
    std::vector<double> spiky(100, 0.0);
    for (size_t i = 5; i < 100; i += 10)
    {
        spiky[i] = 8.0;
    }
    SRun two;
    SRun zero;
    ASSERT_EQ(object.ComputeSegments(spiky, two.baseline, two.noise, 2, 100, 1, 0, 99, &two.meanNoise, 0.5), 1u);
    ASSERT_EQ(object.ComputeSegments(spiky, zero.baseline, zero.noise, 0, 100, 1, 0, 99, &zero.meanNoise, 0.5), 1u);
    EXPECT_DOUBLE_EQ(two.baseline.GetValue(50.0, 0), 0.0);
    EXPECT_NEAR(two.meanNoise, 8.0 * 2.658680776358274, 1e-12);
    EXPECT_DOUBLE_EQ(zero.meanNoise, two.meanNoise);

    // A mode outside 0 to 3 takes the level with noise 0.
    std::vector<double> y = Gaussian(100, 40.0, 1.0);
    SRun other;
    ASSERT_EQ(object.ComputeSegments(y, other.baseline, other.noise, 7, 100, 1, 0, 99, &other.meanNoise, 0.5), 1u);
    EXPECT_DOUBLE_EQ(other.meanNoise, 0.0);
    EXPECT_NEAR(other.baseline.GetValue(50.0, 0), 40.0, 1.0);
}

struct SegmentRefusal
{
    const char* name;
    size_t ySize;
    int32_t n;
    int32_t segments;
    int32_t first;
    int32_t last;
};

TEST(BaseLineSegments, RangesWithoutSegmentsAreRefusedWithNothingChanged)
{
    const std::vector<SegmentRefusal> cases = {
        {"n below the last index", 100, 50, 1, 0, 60},
        {"y shorter than n", 50, 100, 1, 0, 49},
        {"a negative segment count", 100, 100, -1, 0, 99},
        {"first negative", 100, 100, 1, -1, 99},
        {"first beyond last", 100, 100, 1, 0, -1},
        {"more segments than indices", 100, 100, 200, 0, 99},
        {"segments of one point", 100, 100, 60, 0, 99},
    };
    CBaseLine object(Linear(0.0, 1.0));
    for (const SegmentRefusal& c : cases)
    {
        SRun run;
        const std::vector<double> y(c.ySize, 5.0);
        EXPECT_EQ(object.ComputeSegments(y, run.baseline, run.noise, 3, c.n, c.segments, c.first, c.last,
                                         &run.meanNoise, 0.5),
                  kBaseLineBadRange)
            << c.name;
        EXPECT_DOUBLE_EQ(run.meanNoise, -1.0) << c.name;
        EXPECT_DOUBLE_EQ(run.baseline.GetValue(1.0, 0), -3.0) << c.name;
    }
}

TEST(RobustLevelAndSpread, GivesTheMeanAndDeviationOfNormalValuesDespiteOutliers)
{
    std::vector<double> values = Gaussian(10000, 50.0, 2.0, 29);
    values.insert(values.end(), 300, 500.0);
    double level = 0.0;
    double spread = 0.0;
    ASSERT_EQ(RobustLevelAndSpread(values, static_cast<int32_t>(values.size()), level, spread), 1u);
    EXPECT_NEAR(level, 50.0, 0.1);
    EXPECT_NEAR(spread, 2.0, 0.1);

    ASSERT_EQ(RobustLevelAndSpread(std::vector<double>(7, 3.5), 7, level, spread), 1u);
    EXPECT_DOUBLE_EQ(level, 3.5);
    EXPECT_DOUBLE_EQ(spread, 0.0);

    // Only the first n values count.
    ASSERT_EQ(RobustLevelAndSpread({1.0, 1.0, 1.0, 9.0, 9.0}, 3, level, spread), 1u);
    EXPECT_DOUBLE_EQ(level, 1.0);
}

TEST(RobustLevelAndSpread, WithoutValuesIsRefusedWithTheOutputsUntouched)
{
    double level = -1.0;
    double spread = -2.0;
    EXPECT_EQ(RobustLevelAndSpread({}, 5, level, spread), kBaseLineBadRange);
    EXPECT_EQ(RobustLevelAndSpread({1.0, 2.0}, 0, level, spread), kBaseLineBadRange);
    EXPECT_EQ(RobustLevelAndSpread({1.0, 2.0}, -3, level, spread), kBaseLineBadRange);
    EXPECT_DOUBLE_EQ(level, -1.0);
    EXPECT_DOUBLE_EQ(spread, -2.0);
}

TEST(SelectValuesInRange, KeepsTheOrderAndTheSizeOfTheOutput)
{
    std::vector<double> out;
    uint32_t count = 99;
    ASSERT_EQ(SelectValuesInRange({5, 1, 7, 3, 9, 4}, 5, out, count, 3.0, 7.0), 1u);
    EXPECT_EQ(count, 3u);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 3), (std::vector<double>{5, 7, 3}));
    // A longer output keeps its size.
    out.assign(10, -1.0);
    SelectValuesInRange({5, 1, 7}, 3, out, count, 0.0, 2.0);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(out.size(), 10u);
    EXPECT_DOUBLE_EQ(out[0], 1.0);
    EXPECT_DOUBLE_EQ(out[1], -1.0);
}

} // namespace
