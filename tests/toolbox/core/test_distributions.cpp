#include "toolbox/core/Distributions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace KORU::QOR;

TEST(MeanAbsoluteDifference, EstimatesTheSigmaOfGaussianNoise)
{
    const double sigma = 2.5;
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0.0, sigma);
    std::vector<double> v(200000);
    for (double& x : v)
    {
        x = noise(rng);
    }
    const CDistributions d;
    double result = 0.0;
    EXPECT_EQ(d.MeanAbsoluteDifference(v, 0, static_cast<uint32_t>(v.size()), 1, 20.0, 20.0, result), 1u);
    EXPECT_NEAR(result, sigma, 0.02 * sigma);
}

TEST(MeanAbsoluteDifference, TheSecondPassDropsPairsAboveTheLimits)
{
    // Differences 1, 1, 1, 1, then a spike of 100: e0 = sqrt(pi)/2 * 104/6;
    // with factors 1.5 the pairs touching the spike are dropped and the four
    // unit differences remain.
    const std::vector<double> v{0, 1, 0, 1, 0, 100, 0};
    const CDistributions d;
    double result = 0.0;
    EXPECT_EQ(d.MeanAbsoluteDifference(v, 0, 7, 1, 1.5, 1.5, result), 1u);
    EXPECT_NEAR(result, 0.886226925452758, 1e-15);
}

TEST(MeanAbsoluteDifference, TooFewPairsOrNoneKeptGive2401AndZero)
{
    const std::vector<double> v{1, 2, 3, 4, 5};
    struct Case
    {
        std::vector<double> values;
        uint32_t from, to, distance;
    };
    const Case cases[] = {
        {v, 0, 6, 1},            // to beyond the values
        {v, 0, 1, 1},            // no pair
        {v, 4, 2, 1},            // to before from: the count would wrap unsigned
        {v, 0, 5, 7},            // distance beyond the window
        {{3, 3, 3, 3}, 0, 4, 1}, // every difference 0: nothing below the limits
    };
    const CDistributions d;
    for (const Case& c : cases)
    {
        double result = 9.0;
        EXPECT_EQ(d.MeanAbsoluteDifference(c.values, c.from, c.to, c.distance, 20, 20, result), 2401u)
            << c.from << " " << c.to << " " << c.distance;
        EXPECT_EQ(result, 0.0);
    }
}

TEST(MinimumVarianceMean, LongerRunReplacesTheFirstPairOnlyWhenQuieter)
{
    const std::vector<double> y{5.0, 5.2, 4.8, 5.1, 9.0, 1.0};
    const CDistributions d;
    struct Case
    {
        uint32_t start, maxCount, stride;
        bool plain;
        double mean;
        uint32_t count;
    };
    const Case cases[] = {
        // Four samples: variance 0.021875 / 3 steps beats 0.01 of the pair.
        {0, 4, 1, false, 5.025, 4},
        // Plain variance 0.021875 does not.
        {0, 4, 1, true, 5.1, 2},
        // Downward from index 3: 5.1, 4.8, 5.2, 5.0, then the data end.
        {3, 10, 0xFFFFFFFFu, false, 5.025, 4},
        // No second sample along the stride: the start value alone.
        {5, 10, 1, false, 1.0, 1},
        {0, 10, 0xFFFFFFFFu, false, 5.0, 1},
    };
    for (const Case& c : cases)
    {
        double mean = -1.0;
        uint32_t count = 0;
        EXPECT_EQ(d.MinimumVarianceMean(&mean, y, c.start, c.maxCount, &count, c.stride, c.plain), 1u);
        EXPECT_NEAR(mean, c.mean, 1e-12) << c.start << " " << c.stride;
        EXPECT_EQ(count, c.count) << c.start << " " << c.stride;
    }
    double mean = -1.0;
    uint32_t count = 7;
    EXPECT_EQ(d.MinimumVarianceMean(&mean, y, 6, 4, &count, 1, false), 2405u);
    EXPECT_EQ(mean, -1.0);
    EXPECT_EQ(count, 7u);
}

TEST(PeakMoments, WeightsThePartAboveHalfAroundTheMaximum)
{
    const CDistributions d;
    struct Case
    {
        std::vector<double> y;
        uint32_t left, right;
        double mean, variance;
    };
    const double asymMean = (36.0 * 1 + 100.0 * 2) / 136.0;
    const double asymVar = (36.0 * (1 - asymMean) * (1 - asymMean) + 100.0 * (2 - asymMean) * (2 - asymMean)) / 136.0;
    const Case cases[] = {
        {{0, 2, 8, 10, 8, 2, 0}, 0, 6, 3.0, 128.0 / 228.0},
        {{0, 6, 10, 0, 0}, 0, 4, asymMean, asymVar},
        // A second maximum beyond a dip does not take part.
        {{0, 10, 0, 10, 0}, 0, 4, 1.0, 0.0},
        // A right end beyond the data is cut to it.
        {{0, 2, 8, 10, 8, 2, 0}, 2, 100, 3.0, 128.0 / 228.0},
        // Flat: no weight.
        {{4, 4, 4}, 0, 2, 0.0, 0.0},
        // Empty range.
        {{1, 2, 3}, 2, 1, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        double mean = -1, variance = -1, deviation = -1;
        d.PeakMoments(c.y, c.left, c.right, &mean, &variance, &deviation);
        EXPECT_NEAR(mean, c.mean, 1e-12);
        EXPECT_NEAR(variance, c.variance, 1e-12);
        EXPECT_NEAR(deviation, std::sqrt(c.variance), 1e-12);
    }
}

TEST(ParabolaThroughPoints, RecoversTheParabolaAndRefusesCoincidentX)
{
    const CDistributions d;
    double a = 0, b = 0, c = 0;
    EXPECT_TRUE(d.ParabolaThroughPoints(0, 0, 1, 1, 2, 4, a, b, c));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 0.0);
    EXPECT_EQ(c, 0.0);
    // y = 2x^2 - 3x + 5 through x = -1, 0.5 and 3, points in any order.
    EXPECT_TRUE(d.ParabolaThroughPoints(3, 14, -1, 10, 0.5, 4, a, b, c));
    EXPECT_NEAR(a, 2.0, 1e-12);
    EXPECT_NEAR(b, -3.0, 1e-12);
    EXPECT_NEAR(c, 5.0, 1e-12);

    const double coincident[][6] = {{1, 1, 1, 2, 3, 4}, {1, 1, 2, 2, 2, 3}, {1, 1, 2, 2, 1, 3}};
    for (const auto& p : coincident)
    {
        a = b = c = 7.0;
        EXPECT_FALSE(d.ParabolaThroughPoints(p[0], p[1], p[2], p[3], p[4], p[5], a, b, c));
        EXPECT_EQ(a, 7.0);
        EXPECT_EQ(b, 7.0);
        EXPECT_EQ(c, 7.0);
    }
}
