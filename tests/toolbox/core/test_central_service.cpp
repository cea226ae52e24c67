/*
 * Checks small numeric helpers: line and parabola fits, percentiles, rank selection, comparison
 * with a tolerance and saturating conversion to integers. The service members tested here, apart
 * from the polynomial fit, answer 1 for success or a refusal code, and what a refusal does to the
 * output arguments differs between them, so marker values pin it down. The polynomial fit throws
 * instead. Rank selection works in place on the caller's array, so the tests hand it a fresh copy
 * for each call on data.
 */
#include "toolbox/core/CentralService.h"
#include "toolbox/core/NearlyEqual.h"
#include "toolbox/core/NumericCast.h"
#include "toolbox/core/QORException.h"
#include "toolbox/core/Selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace KORU::QOR;

TEST(CentralServiceFitLine, RecoversAnExactLine)
{
    CCentralService service;
    double a0 = 0.0, a1 = 0.0;
    // The points lie on y = 3 + 2x, for instance 3 + 2 * 4 = 11, so a0 is the intercept and a1 the
    // slope.
    EXPECT_EQ(service.FitLine({1, 2, 3, 4}, {5, 7, 9, 11}, a0, a1), 1u);
    EXPECT_NEAR(a0, 3.0, 1e-12);
    EXPECT_NEAR(a1, 2.0, 1e-12);
}

TEST(CentralServiceFitLine, Refusals)
{
    CCentralService service;
    double a0 = 9.0, a1 = 9.0;
    // Lists of different length are refused before the outputs are touched, so both 9s stay. With
    // equal x values the outputs become 0, so a caller cannot count on keeping its old values
    // after each kind of failure.
    EXPECT_EQ(service.FitLine({1, 2}, {1}, a0, a1), 2400u);
    EXPECT_EQ(a0, 9.0);
    EXPECT_EQ(a1, 9.0);
    EXPECT_EQ(service.FitLine({2, 2, 2}, {1, 2, 3}, a0, a1), 2403u);
    EXPECT_EQ(a0, 0.0);
    EXPECT_EQ(a1, 0.0);
}

TEST(CentralServiceFitQuadratic, RecoversAnExactParabolaAndRefuses)
{
    CCentralService service;
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    std::vector<double> x{0, 1, 2, 3, 4};
    std::vector<double> y;
    for (double v : x)
    {
        // The coefficients go from the constant term to the square: x = 4 gives 1.5 - 8 + 4 =
        // -2.5.
        y.push_back(1.5 - 2.0 * v + 0.25 * v * v);
    }
    EXPECT_EQ(service.FitQuadratic(x, y, a0, a1, a2), 1u);
    EXPECT_NEAR(a0, 1.5, 1e-10);
    EXPECT_NEAR(a1, -2.0, 1e-10);
    EXPECT_NEAR(a2, 0.25, 1e-10);

    struct Case
    {
        std::vector<double> x, y;
        uint32_t status;
    };
    // In order: lists of different length, two points where a parabola needs three, and four
    // points sharing one x, which leave the curve undetermined. Unlike the line fit, this one
    // zeroes its outputs for 2400 as well.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2}, 2400},
        {{1, 2}, {1, 2}, 2401},
        {{1, 1, 1, 1}, {1, 2, 3, 4}, 2403},
    };
    for (const Case& c : cases)
    {
        a0 = a1 = a2 = 5.0;
        EXPECT_EQ(service.FitQuadratic(c.x, c.y, a0, a1, a2), c.status);
        EXPECT_EQ(a0, 0.0);
        EXPECT_EQ(a1, 0.0);
        EXPECT_EQ(a2, 0.0);
    }
}

// A narrow window far from x = 0 (the root masses of a time-of-flight
// spectrum from 600 to 605): the sums up to x^4 agree in nearly all their
// digits, yet the fit must still find the line that the points lie on.
TEST(CentralServiceFitQuadratic, FindsTheLineOfANarrowWindowFarFromZero)
{
    CCentralService service;
    const double first = std::sqrt(600.0);
    // 2000 points make 1999 steps. Since y is the index, y = (x - first) / step, so the slope is 1
    // / step, about 19600, and the intercept is -first / step, about -481000. The checks on a0 and
    // a1 are scaled to that size.
    const double step = (std::sqrt(605.0) - first) / 1999.0;
    std::vector<double> x(2000);
    std::vector<double> y(2000);
    for (size_t i = 0; i < x.size(); ++i)
    {
        x[i] = first + step * static_cast<double>(i);
        y[i] = static_cast<double>(i);
    }
    double a0 = 0.0, a1 = 0.0, a2 = 0.0;
    ASSERT_EQ(service.FitQuadratic(x, y, a0, a1, a2), 1u);
    EXPECT_NEAR(a2, 0.0, 1e-6);
    EXPECT_NEAR(a1 * step, 1.0, 1e-9);
    EXPECT_NEAR(a0, -first / step, 1e-9 * first / step);
    for (size_t i = 0; i < x.size(); i += 111)
    {
        // The large intercept and slope terms nearly cancel in this window, so good coefficients
        // alone do not prove good fitted values. The curve itself is compared at every 111th
        // point.
        EXPECT_NEAR(a0 + (a1 + a2 * x[i]) * x[i], y[i], 1e-6) << i;
    }
}

// This program links the toolbox foundation alone: the numerics library,
// which fills the polynomial-fit slot as it loads, is not there. The member
// reports no status, so the missing fit is raised rather than handed out as
// zeros, and the lists stay as they were.
TEST(CentralServiceFitPolynomial, WithoutTheNumericsLibraryTheFitIsRaisedAsMissing)
{
    CCentralService service;
    std::vector<double> c{7.0};
    // c and e differ in length and are filled with 7, so a resize before the throw would show just
    // like an overwrite.
    std::vector<double> e{7.0, 7.0, 7.0, 7.0, 7.0};
    try
    {
        service.FitPolynomial({0.0, 1.0, 2.0}, {1.0, 3.0, 5.0}, 2, c, e);
        FAIL() << "no exception";
    }
    catch (const CQORBaseException& error)
    {
        EXPECT_EQ(error.GetCode(), 1108u);
        EXPECT_STREQ(error.what(), "Function not implemented");
    }
    EXPECT_EQ(c, std::vector<double>{7.0});
    EXPECT_EQ(e, std::vector<double>(5, 7.0));
}

TEST(CentralServicePercentile, MedianAndMeanAbsoluteDeviation)
{
    CCentralService service;
    const std::vector<double> values{5, 1, 4, 2, 3};
    double p = 0.0, dev = 0.0;
    EXPECT_EQ(service.GetPercentileAndDeviation(values, 5, p, dev, 0.5), 1u);
    EXPECT_EQ(p, 3.0);
    // The distances of 5, 1, 4, 2 and 3 from the median 3 add up to 6, and 6 / 5 = 1.2.
    EXPECT_DOUBLE_EQ(dev, (2 + 2 + 1 + 1 + 0) / 5.0);
    EXPECT_EQ(service.GetPercentileAndDeviation(values, 5, p, dev, 0.0), 1u);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(service.GetPercentileAndDeviation(values, 5, p, dev, 1.0), 1u);
    EXPECT_EQ(p, 5.0);
    // Only the first count values take part; the input keeps its order.
    EXPECT_EQ(service.GetPercentileAndDeviation(values, 2, p, dev, 0.0), 1u);
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(values[0], 5.0);
}

TEST(CentralServicePercentile, RefusesBadFractionAndNoValues)
{
    CCentralService service;
    double p = 7.0, dev = 7.0;
    EXPECT_EQ(service.GetPercentileAndDeviation({1, 2}, 2, p, dev, 1.5), 1801u);
    // NaN compares false with both bounds, so a check for "below 0 or above 1" would let it
    // through. It has to be refused like 1.5.
    EXPECT_EQ(service.GetPercentileAndDeviation({1, 2}, 2, p, dev, std::nan("")), 1801u);
    EXPECT_EQ(service.GetPercentileAndDeviation({}, 3, p, dev, 0.5), 1801u);
    EXPECT_EQ(p, 7.0);
    // A count beyond the values is cut to their number.
    EXPECT_EQ(service.GetPercentileAndDeviation({1, 2}, 1000, p, dev, 1.0), 1u);
    EXPECT_EQ(p, 2.0);
}

TEST(CentralServicePercentile, NearestRankOfOneToFour)
{
    struct Case
    {
        double fraction;
        uint32_t status;
        double percentile; // -1: left untouched
    };
    // With four values the rank follows from fraction * 4: 0.5 gives rank 2, 0.875 gives 3.5 and
    // goes up to rank 4, and 0 gives rank 0, which is raised to 1.
    const Case cases[] = {
        {0.5, 1, 2.0}, {0.0, 1, 1.0}, {1.0, 1, 4.0}, {0.875, 1, 4.0},
        {-0.01, 1801, -1.0}, {1.01, 1801, -1.0}, {std::nan(""), 1801, -1.0},
    };
    CCentralService service;
    const std::vector<double> values{3, 1, 4, 2};
    for (const Case& c : cases)
    {
        double p = -1.0;
        EXPECT_EQ(service.GetPercentile(values, 4, p, c.fraction), c.status) << c.fraction;
        EXPECT_EQ(p, c.percentile) << c.fraction;
        double q = -1.0, dev = -1.0;
        EXPECT_EQ(service.GetPercentileAndDeviation(values, 4, q, dev, c.fraction), c.status) << c.fraction;
        EXPECT_EQ(q, c.percentile) << c.fraction;
        if (c.status != 1)
        {
            EXPECT_EQ(dev, -1.0);
        }
    }
    double p = 0.0, dev = 0.0;
    EXPECT_EQ(service.GetPercentileAndDeviation(values, 4, p, dev, 0.5), 1u);
    // The distances of 3, 1, 4 and 2 from the percentile 2 are 1, 1, 2 and 0, and 4 / 4 = 1.
    EXPECT_DOUBLE_EQ(dev, 1.0);
    EXPECT_EQ(values, (std::vector<double>{3, 1, 4, 2}));
}

TEST(SelectRank, AgreesWithASortedCopyForEveryRank)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 9); // many equal values
    for (size_t n : {1u, 2u, 3u, 5u, 16u, 101u})
    {
        std::vector<double> data(n);
        for (double& v : data)
        {
            v = pick(rng);
        }
        std::vector<double> sorted = data;
        std::sort(sorted.begin(), sorted.end());
        // Ranks count from 1. The loop also asks for 0 and n + 1, which must act like 1 and n: for
        // n = 3, k = 4 gives the third smallest value.
        for (uint64_t k = 0; k <= n + 1; ++k)
        {
            // The call reorders its array, so each rank starts again from the unsorted data and
            // not from what the previous call left behind.
            std::vector<double> work = data;
            const double got = SelectRank(work.data(), n, k);
            const uint64_t rank = std::clamp<uint64_t>(k, 1, n);
            ASSERT_EQ(got, sorted[rank - 1]) << "n " << n << " k " << k;
            // Partitioned around the chosen position.
            for (uint64_t i = 0; i < n; ++i)
            {
                if (i < rank - 1)
                {
                    ASSERT_LE(work[i], got);
                }
                if (i > rank - 1)
                {
                    ASSERT_GE(work[i], got);
                }
            }
        }
    }
    EXPECT_EQ(SelectRank(nullptr, 0, 1), 0.0);
}

TEST(SelectRank, NaNValuesStayInsideTheArray)
{
    // The result with NaN in the data is unspecified; the scans must not
    // run past the array (the sanitizers watch).
    const double nan = std::nan("");
    // A comparison with NaN is false either way, which can mislead a scan that relies on the pivot
    // to stop it. The samples have nothing but NaN, NaN between numbers, and NaN ahead of a
    // falling list.
    std::vector<std::vector<double>> samples = {{nan, nan, nan}, {1, nan, 3, nan, 0, 2}, {nan, 5, 4, 3, 2, 1}};
    for (auto& s : samples)
    {
        for (uint64_t k = 1; k <= s.size(); ++k)
        {
            std::vector<double> work = s;
            (void)SelectRank(work.data(), work.size(), k);
        }
    }
}

TEST(NearlyEqual, NaNRulesAndTolerances)
{
    const double nan = std::nan("");
    EXPECT_FALSE(IsNearlyEqualToFirst(1e-14, 1.0, nan));
    EXPECT_FALSE(IsNearlyEqualToFirst(1e-14, nan, 1.0));
    // Two NaN values count as equal, unlike with ==, while NaN against a number is unequal in
    // either order.
    EXPECT_TRUE(IsNearlyEqualToFirst(1e-14, nan, nan));
    // The tolerance scales with the first value. Around 0 it shrinks to nothing, so even 1e-300 is
    // too far, while around 1 a distance of 5e-15 passes and 5e-14 does not.
    EXPECT_FALSE(IsNearlyEqualToFirst(1e-14, 0.0, 1e-300));
    EXPECT_TRUE(IsNearlyEqualToFirst(1e-14, 1.0, 1.0 + 5e-15));
    EXPECT_FALSE(IsNearlyEqualToFirst(1e-14, 1.0, 1.0 + 5e-14));
    EXPECT_TRUE(IsNearlyEqual(1e-14, nan, nan));
    const double inf = std::numeric_limits<double>::infinity();
    // inf - inf is NaN, so a test on the difference alone would call two equal infinities unequal.
    EXPECT_TRUE(IsNearlyEqual(1e-14, inf, inf));
    EXPECT_FALSE(IsNearlyEqual(1e-14, inf, -inf));
    EXPECT_TRUE(IsNearlyEqualVector(1e-14, {}, {}));
    EXPECT_FALSE(IsNearlyEqualVector(1e-14, {1.0}, {1.0, 2.0}));
    EXPECT_TRUE(IsNearlyEqualVector(1e-14, {1.0, nan}, {1.0, nan}));
}

TEST(NumericCast, TruncationSaturatesAndMapsNaNToZero)
{
    struct Case
    {
        double value;
        int32_t expected;
    };
    // A plain cast is undefined once the truncated value does not fit. 2147483647.5 still
    // truncates to the maximum, while 1e300 is held there. The minimum is written as a difference
    // because 2147483648 does not fit a 32-bit int.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.2, 0},
        {std::nan(""), 0},
        {1e300, 2147483647},
        {-1e300, -2147483647 - 1},
        {std::numeric_limits<double>::infinity(), 2147483647},
        {2147483647.5, 2147483647},
        {-2147483648.0, -2147483647 - 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
    }
}

TEST(NumericCast, Int64TruncationSaturatesAndMapsNaNToZero)
{
    struct Case
    {
        double value;
        int64_t expected;
    };
    // The 64-bit limits lie near 9.22e18 in size, so 1e19 saturates on either side, while 4.5e18
    // fits and a double holds it exactly.
    const Case cases[] = {
        {-2.9, -2},
        {std::nan(""), 0},
        {1e19, std::numeric_limits<int64_t>::max()},
        {-1e19, std::numeric_limits<int64_t>::min()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::min()},
        {4.5e18, 4500000000000000000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TruncateToInt64(c.value), c.expected) << c.value;
    }
}
