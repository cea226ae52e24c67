// The cubic spline numerics: second derivatives for natural, clamped and
// mixed ends against SciPy, evaluation of one point, of a list and of an
// array, and what short or empty tables give.
#include "toolbox/core/CentralService.h"
#include "toolbox/core/SplineNumerics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

// One reference case: the knots with their end slopes, the expected second derivatives, and the
// expected values at the listed points.
struct SplineFixture
{
    const char* name;
    double firstSlope;
    double lastSlope;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> y2;
    std::vector<double> points;
    std::vector<double> values;
};

#include "tests/toolbox/functions/fixtures/spline_fixture.inc"

// Largest magnitude in the list but at least 1, so a tolerance built on it never falls below its
// factor when all values are small. For {-4, 2} it is 4, for {0.1} it is 1.
double Scale(const std::vector<double>& v)
{
    double s = 1.0;
    for (double e : v)
    {
        s = std::max(s, std::fabs(e));
    }
    return s;
}

} // namespace

TEST(SplineNumerics, AllThreeEvaluatorsAgreeWithTheReferenceAtBetweenAndBeyondTheKnots)
{
    for (const SplineFixture& c : kSplineFixtures)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> y2;
        // The evaluations below use these computed derivatives, not the reference ones, so the
        // whole chain from knots to values is checked.
        ASSERT_EQ(SplineSecondDerivatives(c.x, c.y, c.firstSlope, c.lastSlope, y2), 1u);
        ASSERT_EQ(y2.size(), c.x.size());
        const double y2Scale = Scale(c.y2);
        for (size_t i = 0; i < y2.size(); ++i)
        {
            EXPECT_NEAR(y2[i], c.y2[i], 1e-12 * y2Scale) << i;
        }

        const double tol = 1e-12 * Scale(c.values);
        // Sized in advance, because an output shorter than the points is rejected. The preset -1
        // would show up wherever nothing was written.
        std::vector<double> vector(c.points.size(), -1.0);
        ASSERT_EQ(SplineInterpolateVector(c.x, c.y, y2, c.points, vector), 1u);
        std::vector<double> array(c.points.size(), -1.0);
        ASSERT_EQ(SplineInterpolateArray(c.x, c.y, y2, c.points.data(), array.data(), c.points.size()), 1u);
        for (size_t i = 0; i < c.points.size(); ++i)
        {
            double one = -1.0;
            ASSERT_EQ(SplineInterpolate(c.x, c.y, y2, c.points[i], one), 1u);
            EXPECT_NEAR(one, c.values[i], tol) << "point " << c.points[i];
            EXPECT_NEAR(vector[i], c.values[i], tol) << "point " << c.points[i];
            EXPECT_NEAR(array[i], c.values[i], tol) << "point " << c.points[i];
        }
    }
}

TEST(SplineNumerics, NaturalSplineThroughThreePointsHasTheKnownSecondDerivatives)
{
    std::vector<double> y2;
    // End slopes of 1e30 ask for natural ends, with second derivative 0. The middle one then
    // follows from 2 * (1 + 1) * m = 6 * (-1 - 1), so m = -3.
    EXPECT_EQ(SplineSecondDerivatives({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0}, 1e30, 1e30, y2), 1u);
    EXPECT_EQ(y2, (std::vector<double>{0.0, -3.0, 0.0}));
    // At a knot the value is the knot's value.
    double y = 0.0;
    EXPECT_EQ(SplineInterpolate({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0}, y2, 1.0, y), 1u);
    EXPECT_EQ(y, 1.0);
}

TEST(SplineNumerics, TwoNaturalKnotsGiveTheStraightLineAlsoBeyondThem)
{
    const std::vector<double> x{1.0, 3.0};
    const std::vector<double> ya{2.0, 6.0};
    std::vector<double> y2;
    // 1e10 already counts as natural. Taken as real slopes, such values would give large second
    // derivatives instead of zeros.
    ASSERT_EQ(SplineSecondDerivatives(x, ya, 1e10, 1e10, y2), 1u);
    EXPECT_EQ(y2, (std::vector<double>{0.0, 0.0}));
    // The knots lie on y = 2x. The points -1 and 5 are outside them and must continue the end
    // interval's line, not stop at the knot's value.
    for (double at : {-1.0, 2.0, 5.0})
    {
        double y = 0.0;
        SplineInterpolate(x, ya, y2, at, y);
        EXPECT_DOUBLE_EQ(y, 2.0 * at) << at;
    }
}

TEST(SplineNumerics, TinyIntermediateTermsBecomeExactZero)
{
    // Three points on a line: the intermediate term is a rounding residue.
    std::vector<double> y2;
    ASSERT_EQ(SplineSecondDerivatives({0.0, 0.1, 0.3}, {0.0, 0.1, 0.3}, 1e30, 1e30, y2), 1u);
    // An exact comparison on purpose: a residue of rounding size would pass with a tolerance but
    // fails here.
    EXPECT_EQ(y2, (std::vector<double>{0.0, 0.0, 0.0}));
    // A clamped first end with the slope of the first interval: u[0] = 0, and
    // the line stays a line.
    ASSERT_EQ(SplineSecondDerivatives({0.0, 1.0, 2.0}, {0.0, 2.0, 4.0}, 2.0, 1e30, y2), 1u);
    EXPECT_EQ(y2, (std::vector<double>{0.0, 0.0, 0.0}));
}

TEST(SplineNumerics, ArrayFormKeepsItsPrecisionFarFromTheOrigin)
{
    // Knots at 1000 + 0.01 k: an expansion in powers of x itself loses the
    // result to cancellation; the local expansion equals the a/b formula.
    std::vector<double> x;
    std::vector<double> ya;
    for (int k = 0; k < 10; ++k)
    {
        // Only ten knots, the last at 1000.09, with strongly changing values so that the curve
        // really bends.
        x.push_back(1000.0 + 0.01 * k);
        ya.push_back(std::sin(k * 1.3) * 4.0);
    }
    std::vector<double> y2;
    ASSERT_EQ(SplineSecondDerivatives(x, ya, 1e30, 1e30, y2), 1u);
    std::vector<double> points;
    for (int i = -5; i < 100; ++i)
    {
        // Runs from 999.995 to 1000.099, so points before the first knot and after the last are
        // covered too.
        points.push_back(1000.0 + 0.001 * i);
    }
    std::vector<double> array(points.size());
    ASSERT_EQ(SplineInterpolateArray(x, ya, y2, points.data(), array.data(), points.size()), 1u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        double one = 0.0;
        SplineInterpolate(x, ya, y2, points[i], one);
        // The bound is absolute. Cubes of x are near 1e9 here, where neighbouring doubles are
        // already about 1e-7 apart.
        EXPECT_NEAR(array[i], one, 1e-11) << points[i];
    }
}

TEST(SplineNumerics, ListsInAnyOrderGiveWhatSinglePointsGive)
{
    const std::vector<double> x{0.0, 1.0, 2.5, 3.0, 4.5, 6.0};
    const std::vector<double> ya{0.0, 2.0, -1.0, 0.5, 3.0, 1.0};
    std::vector<double> y2;
    // Mixed ends: natural at the first knot, clamped to slope 0.5 at the last.
    SplineSecondDerivatives(x, ya, 1e30, 0.5, y2);
    // An evaluator that starts each search from the previous interval must also be able to step
    // back. Both lists contain knots and points beyond either end, and the second repeats a point.
    const std::vector<std::vector<double>> orders = {
        {7.0, 5.9, 4.6, 3.0, 2.4, 0.9, 0.0, -1.0},  // descending
        {0.1, 5.5, 0.2, 2.6, -3.0, 8.0, 1.0, 1.0}, // jumps both ways
    };
    for (const auto& points : orders)
    {
        std::vector<double> vector(points.size());
        std::vector<double> array(points.size());
        ASSERT_EQ(SplineInterpolateVector(x, ya, y2, points, vector), 1u);
        ASSERT_EQ(SplineInterpolateArray(x, ya, y2, points.data(), array.data(), points.size()), 1u);
        for (size_t i = 0; i < points.size(); ++i)
        {
            double one = 0.0;
            SplineInterpolate(x, ya, y2, points[i], one);
            // The list form must match the single form almost to the last bit. The array form gets
            // a small absolute tolerance, since it evaluates the cubic through a different
            // expansion.
            EXPECT_DOUBLE_EQ(vector[i], one) << points[i];
            EXPECT_NEAR(array[i], one, 1e-12) << points[i];
        }
    }
}

TEST(SplineNumerics, EmptyShortAndSingleKnotTablesReadNothingOutsideTheLists)
{
    const std::vector<double> none;
    const std::vector<double> points{0.5, 1.5, 2.5};
    struct Case
    {
        const char* name;
        std::vector<double> xa, ya, y2a;
        size_t outputSize;
        uint32_t status;
    };
    // A table whose y or second-derivative list is shorter than the knots has its own status. An
    // output that is too short shares the status of an empty input.
    const Case cases[] = {
        {"no knots", {}, {}, {}, 3, kSplineEmptyInput},
        {"values one short", {0.0, 1.0, 2.0}, {0.0, 1.0}, {0.0, 0.0, 0.0}, 3, kSplineShortTable},
        {"second derivatives one short", {0.0, 1.0, 2.0}, {0.0, 1.0, 2.0}, {0.0, 0.0}, 3, kSplineShortTable},
        {"output shorter than the points", {0.0, 1.0, 2.0}, {0.0, 1.0, 2.0}, {0.0, 0.0, 0.0}, 2, kSplineEmptyInput},
        {"empty output", {0.0, 1.0, 2.0}, {0.0, 1.0, 2.0}, {0.0, 0.0, 0.0}, 0, kSplineEmptyInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> out(c.outputSize, 9.0);
        EXPECT_EQ(SplineInterpolateVector(c.xa, c.ya, c.y2a, points, out), c.status);
        // Every failure still leaves one zero per point, so the outputs of two and no elements
        // have grown to three and no 9.0 survives.
        EXPECT_EQ(out, (std::vector<double>{0.0, 0.0, 0.0}));
        // The other rows differ only in the size of the output vector. The single and array forms
        // take no such vector, and the tables of those rows are valid for them.
        if (c.outputSize == 3)
        {
            double y = 9.0;
            EXPECT_EQ(SplineInterpolate(c.xa, c.ya, c.y2a, 1.0, y), c.status);
            EXPECT_EQ(y, 0.0);
            std::vector<double> array(3, 9.0);
            EXPECT_EQ(SplineInterpolateArray(c.xa, c.ya, c.y2a, points.data(), array.data(), 3), c.status);
            EXPECT_EQ(array, (std::vector<double>{0.0, 0.0, 0.0}));
        }
    }

    std::vector<double> y2{7.0};
    EXPECT_EQ(SplineSecondDerivatives(none, none, 0.0, 0.0, y2), kSplineEmptyInput);
    // The old 7.0 is gone: on empty input the result is cleared, so no stale derivatives remain.
    EXPECT_TRUE(y2.empty());
    EXPECT_EQ(SplineSecondDerivatives({0.0, 1.0}, {0.0}, 0.0, 0.0, y2), kSplineShortTable);

    // One knot: second derivative 0 and the knot's value everywhere, with no
    // division by a zero interval.
    ASSERT_EQ(SplineSecondDerivatives({2.0}, {5.0}, 0.0, 0.0, y2), 1u);
    EXPECT_EQ(y2, (std::vector<double>{0.0}));
    std::vector<double> out(3);
    // The points lie on both sides of the knot at 2.0 and all give its value.
    EXPECT_EQ(SplineInterpolateVector({2.0}, {5.0}, y2, points, out), 1u);
    EXPECT_EQ(out, (std::vector<double>{5.0, 5.0, 5.0}));
    double y = 0.0;
    EXPECT_EQ(SplineInterpolate({2.0}, {5.0}, y2, -4.0, y), 1u);
    EXPECT_EQ(y, 5.0);
}

TEST(SplineNumerics, CentralServiceForwardsTheSecondDerivatives)
{
    CCentralService service;
    std::vector<double> y2;
    // Same knots as in the direct three-point test, so the same -3 is expected through the
    // service.
    EXPECT_EQ(service.GetSplineSecondDerivatives({0.0, 1.0, 2.0}, {0.0, 1.0, 0.0}, 1e30, 1e30, y2), 1u);
    EXPECT_EQ(y2, (std::vector<double>{0.0, -3.0, 0.0}));
    // The failure status is passed through unchanged as well.
    EXPECT_EQ(service.GetSplineSecondDerivatives({}, {}, 1e30, 1e30, y2), kSplineEmptyInput);
}
