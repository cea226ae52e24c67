/*
 * Tests rank selection, percentiles and the line fit by least absolute deviations, partly with
 * worked samples and partly with seeded random data. Random selections are compared with a full
 * sort, and random fits with an exhaustive search over lines through pairs of points. The
 * functions return a status code, 1 for success, and hand results back through reference
 * arguments. On refusal those arguments must keep their values, so the tests preset them to
 * numbers no result would give.
 */
#include "toolbox/numerics/OrderStatistics.h"
#include "toolbox/numerics/RobustLineFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{

using KORU::QOR::Percentile;
using KORU::QOR::PercentileWithDeviation;
using KORU::QOR::RobustLineFit;
using KORU::QOR::SelectKthSmallest;

TEST(Percentile, NearestRankOfFourValues)
{
    const std::vector<double> sample = {3, 1, 4, 2};
    struct Case
    {
        double p;
        double expected;
    };
    // The rank is p * n with a fraction of one half going up: 0.625 * 4 = 2.5 selects rank 3 and
    // 0.875 * 4 = 3.5 selects rank 4. For p = 0 the rank is raised to 1, the minimum. No
    // interpolation takes place, so the median of four values is the lower middle one, 2.
    const Case cases[] = {{0.5, 2}, {0.0, 1}, {1.0, 4}, {0.875, 4}, {0.25, 1}, {0.625, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.p);
        double value = -1.0;
        EXPECT_EQ(Percentile(sample, 4, value, c.p), 1u);
        EXPECT_EQ(value, c.expected);
    }
    EXPECT_EQ(sample, (std::vector<double>{3, 1, 4, 2}));
}

TEST(Percentile, MedianOfFiveAndDeviationAroundIt)
{
    double value = 0.0;
    double deviation = 0.0;
    EXPECT_EQ(Percentile({9, 2, 7, 4, 5}, 5, value, 0.5), 1u);
    // The rank is 0.5 * 5 = 2.5, taken as 3, in the sorted 2, 4, 5, 7, 9.
    EXPECT_EQ(value, 5.0);
    EXPECT_EQ(PercentileWithDeviation({1, 2, 3, 4}, 4, value, deviation, 0.5), 1u);
    EXPECT_EQ(value, 2.0);
    // The mean absolute distance from the percentile, not from the mean: (1 + 0 + 1 + 2) / 4.
    EXPECT_EQ(deviation, 1.0);
    // Only the first n values count.
    EXPECT_EQ(PercentileWithDeviation({1, 2, 3, 4, 100}, 4, value, deviation, 1.0), 1u);
    EXPECT_EQ(value, 4.0);
    // Around 4 the distances are 3, 2, 1 and 0, so 6 / 4; the fifth value 100 enters neither the
    // rank nor the mean.
    EXPECT_EQ(deviation, 1.5);
}

TEST(Percentile, BadFractionsAndEmptySamplesLeaveTheOutputsUnchanged)
{
    struct Case
    {
        const char* name;
        std::vector<double> sample;
        uint64_t n;
        double p;
    };
    // NaN is neither below 0 nor above 1, so two plain comparisons for bad values would let it
    // through. The last row has data but a count of 0, which is treated like an empty sample.
    const std::vector<Case> cases = {
        {"below zero", {1, 2, 3, 4}, 4, -0.01},
        {"above one", {1, 2, 3, 4}, 4, 1.01},
        {"NaN", {1, 2, 3, 4}, 4, std::numeric_limits<double>::quiet_NaN()},
        {"empty sample", {}, 0, 0.5},
        {"count zero", {1, 2}, 0, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double value = -7.0;
        double deviation = -8.0;
        EXPECT_EQ(Percentile(c.sample, c.n, value, c.p), 1801u);
        EXPECT_EQ(PercentileWithDeviation(c.sample, c.n, value, deviation, c.p), 1801u);
        EXPECT_EQ(value, -7.0);
        EXPECT_EQ(deviation, -8.0);
    }
}

TEST(SelectKthSmallest, RanksZeroAndOneGiveTheMinimum)
{
    // Ranks count from 1, and 0 is taken as 1. The array is rebuilt for each rank because the
    // selection reorders it.
    for (uint64_t k : {0u, 1u})
    {
        std::vector<double> a = {5, 3, 8, 1, 9, 2};
        EXPECT_EQ(SelectKthSmallest(k, a.size(), a.data()), 1.0);
    }
    std::vector<double> single = {4};
    EXPECT_EQ(SelectKthSmallest(1, 1, single.data()), 4.0);
}

TEST(SelectKthSmallest, LeavesTheArrayPartitionedAroundRankK)
{
    std::mt19937 rng(3);
    for (int trial = 0; trial < 300; ++trial)
    {
        const auto n = static_cast<size_t>(std::uniform_int_distribution<int>(1, 40)(rng));
        std::vector<double> a(n);
        for (double& v : a)
        {
            // Ten possible values for up to 40 elements make ties frequent, the case in which
            // partitioning loops are most easily wrong.
            v = std::uniform_int_distribution<int>(0, 9)(rng);
        }
        std::vector<double> sorted = a;
        std::sort(sorted.begin(), sorted.end());
        const auto k = static_cast<uint64_t>(std::uniform_int_distribution<size_t>(1, n)(rng));
        const double value = SelectKthSmallest(k, n, a.data());
        ASSERT_EQ(value, sorted[k - 1]);
        ASSERT_EQ(a[k - 1], value);
        for (size_t i = 0; i < n; ++i)
        {
            // Both comparisons admit equality, since duplicates of the selected value may lie on
            // either side. k is at least 1, so k - 1 cannot wrap around.
            ASSERT_TRUE(i < k - 1 ? a[i] <= value : a[i] >= value) << "trial " << trial << " i " << i;
        }
        std::sort(a.begin(), a.end());
        ASSERT_EQ(a, sorted); // a permutation of the input
    }
}

// The least sum of absolute deviations over all lines through two points
// with distinct x: a least-absolute-deviation line passes through two data
// points.
double BestAbsoluteDeviation(const std::vector<double>& x, const std::vector<double>& y)
{
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < x.size(); ++i)
    {
        for (size_t j = i + 1; j < x.size(); ++j)
        {
            // A vertical pair has no finite slope and would divide by zero. If every x were equal,
            // no line would be tried and the start value would survive, so callers must exclude
            // such samples.
            if (x[i] == x[j])
            {
                continue;
            }
            const double b = (y[j] - y[i]) / (x[j] - x[i]);
            const double a = y[i] - b * x[i];
            double sum = 0.0;
            for (size_t k = 0; k < x.size(); ++k)
            {
                sum += std::fabs(y[k] - (a + b * x[k]));
            }
            best = std::min(best, sum);
        }
    }
    // Returned as a mean per point, to match the deviation that RobustLineFit reports.
    return best / static_cast<double>(x.size());
}

TEST(RobustLineFit, FindsTheLeastAbsoluteDeviationLineOfIntegerAbscissae)
{
    double a = 9.0;
    double b = 9.0;
    double deviation = 9.0;
    // The line y = x leaves residuals 1, 0, 0, 0 and 1, so the mean deviation is 2 / 5 = 0.4. A
    // least-squares fit would be tilted by the two end points.
    ASSERT_EQ(RobustLineFit({-2, -1, 0, 1, 2}, {-1, -1, 0, 1, 3}, 5, a, b, deviation), 1u);
    EXPECT_DOUBLE_EQ(b, 1.0);
    EXPECT_NEAR(a, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(deviation, 0.4);
}

// The search ends within 0.01 standard errors of the slope, so the
// deviation may stay a little above the best one.
TEST(RobustLineFit, RandomLinesComeCloseToTheBestDeviation)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; ++trial)
    {
        const auto n = static_cast<size_t>(std::uniform_int_distribution<int>(5, 25)(rng));
        std::vector<double> x(n);
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
        {
            x[i] = std::uniform_int_distribution<int>(-10, 10)(rng);
            y[i] = 2.0 * x[i] + 1.0 + std::normal_distribution<double>(0.0, 3.0)(rng);
        }
        // Integer abscissae can all coincide by chance; the fit refuses such a sample, and the
        // reference search has no line for it.
        if (std::all_of(x.begin(), x.end(), [&](double v) { return v == x[0]; }))
        {
            continue;
        }
        double a = 0.0;
        double b = 0.0;
        double deviation = 0.0;
        ASSERT_EQ(RobustLineFit(x, y, n, a, b, deviation), 1u);
        const double best = BestAbsoluteDeviation(x, y);
        // Half a percent of slack covers the finite search width. The reference is a true minimum,
        // so the fit cannot beat it beyond rounding.
        ASSERT_LE(deviation, best * 1.005) << "trial " << trial;
        // The reported deviation belongs to the reported line.
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            sum += std::fabs(y[i] - (a + b * x[i]));
        }
        // Guards against returning the deviation of one trial slope together with the coefficients
        // of another.
        ASSERT_NEAR(deviation, sum / static_cast<double>(n), 1e-9) << "trial " << trial;
    }
}

TEST(RobustLineFit, PointsOnALineGiveZeroDeviation)
{
    // Points without scatter make the slope's standard error, the scale of the search, zero up to
    // rounding, and the fit must still end with the exact line.
    const std::vector<double> x = {0.5, 1.5, 2.0, 4.0, 7.25};
    std::vector<double> y;
    for (double v : x)
    {
        y.push_back(3.0 - 0.75 * v);
    }
    double a = 0.0;
    double b = 0.0;
    double deviation = 1.0;
    ASSERT_EQ(RobustLineFit(x, y, x.size(), a, b, deviation), 1u);
    EXPECT_NEAR(b, -0.75, 1e-12);
    EXPECT_NEAR(a, 3.0, 1e-12);
    EXPECT_NEAR(deviation, 0.0, 1e-12);
}

TEST(RobustLineFit, EqualAbscissaeAreRefusedWithTheOutputsUnchanged)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
    };
    // 0.1 has no exact binary form, so a spread computed from sums of x and x squared may come out
    // as a tiny residue instead of 0; the sample must be refused even so. A single point is the
    // same case with one abscissa.
    const std::vector<Case> cases = {
        {"all x equal", {0.1, 0.1, 0.1}, {1, 2, 3}},
        {"one point", {1}, {2}},
        {"no points", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double a = 5.0;
        double b = 6.0;
        double deviation = 7.0;
        EXPECT_EQ(RobustLineFit(c.x, c.y, c.x.size(), a, b, deviation), 2403u);
        EXPECT_EQ(a, 5.0);
        EXPECT_EQ(b, 6.0);
        EXPECT_EQ(deviation, 7.0);
    }
}

TEST(RobustLineFitSlopeFunction, SignSumOfTheResidualsAroundTheMedianIntercept)
{
    double deviation = 0.0;
    double intercept = 0.0;
    // Slope 0 over y = x: residuals -1 0 1 2, intercept the mean of the two
    // middle ones (0.5); the residuals' signs weight the x.
    const double f = KORU::QOR::RobustLineFitSlopeFunction(0.0, {-1, 0, 1, 2}, {-1, 0, 1, 2}, deviation, intercept);
    // With an even count the two middle residuals, 0 and 1, are averaged, unlike Percentile, which
    // picks one of the values.
    EXPECT_EQ(intercept, 0.5);
    // The plain sum of absolute distances from the intercept, 4 in total, not yet divided by the
    // number of points.
    EXPECT_EQ(deviation, 1.5 + 0.5 + 0.5 + 1.5);
    // Each x is added with the sign of its residual about 0.5, giving 1 + 0 + 1 + 2 = 4. A
    // positive sum means a larger slope would lower the deviation, in line with the true slope of
    // 1; the best slope is where the sign changes.
    EXPECT_EQ(f, -(-1.0) - 0.0 + 1.0 + 2.0);
    // Without points there is no median to take, so the sum and the deviation are both 0.
    EXPECT_EQ(KORU::QOR::RobustLineFitSlopeFunction(1.0, {}, {}, deviation, intercept), 0.0);
    EXPECT_EQ(deviation, 0.0);
}

} // namespace
