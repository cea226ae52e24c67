/*
 * Checks the integration of sampled curves, where area and error estimate come back by reference
 * and the return value tells the outcome. IntegrateUnequallySpaced needs four points or more,
 * IntegrateRange picks a method by the number of points between two inclusive indices,
 * IntegrateAll takes a whole curve, and TrapezoidSum assumes unit spacing. Code 1 means success,
 * 800 unequal lengths, 801 too few points, 802 unusable abscissae, and 803 a null pointer or an
 * index or count outside the curve. Integrating backwards negates the area.
 */
#include "toolbox/numerics/AreaIntegration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using KORU::QOR::IntegrateAll;
using KORU::QOR::IntegrateRange;
using KORU::QOR::IntegrateUnequallySpaced;
using KORU::QOR::TrapezoidSum;

// The method is exact for cubics, so its error estimate must vanish too. From 0 to 4 the area is
// 4^4 / 4 = 64, and the descending case gives -64.
TEST(IntegrateUnequallySpaced, CubicsIntegrateExactly)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
    };
    const std::vector<Case> cases = {
        {"unit steps", {0, 1, 2, 3, 4}},
        {"four points", {0, 1, 2.5, 4}},
        {"uneven steps", {0, 0.3, 1.1, 1.5, 2.9, 3.2, 4}},
        {"descending", {4, 3, 2, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> y;
        for (double v : c.x)
        {
            y.push_back(v * v * v);
        }
        double area = 0.0;
        double error = 1.0;
        ASSERT_EQ(IntegrateUnequallySpaced(c.x.data(), y.data(), static_cast<uint32_t>(c.x.size()), area, error), 1);
        const double exact = (std::pow(c.x.back(), 4) - std::pow(c.x.front(), 4)) / 4.0;
        EXPECT_NEAR(area, exact, 1e-12);
        EXPECT_NEAR(error, 0.0, 1e-12);
    }
}

// The expected area is the method's own result, not the integral 1 - cos(3) = 1.9899925, from
// which it differs by about 4e-6. The error estimate is signed and far larger than that
// difference.
TEST(IntegrateUnequallySpaced, SineOnUnevenPointsWithItsErrorEstimate)
{
    const std::vector<double> x = {0, 0.5, 1.5, 2, 3};
    std::vector<double> y;
    for (double v : x)
    {
        y.push_back(std::sin(v));
    }
    double area = 0.0;
    double error = 0.0;
    ASSERT_EQ(IntegrateUnequallySpaced(x.data(), y.data(), 5, area, error), 1);
    EXPECT_NEAR(area, 1.98998850780718, 1e-13);
    EXPECT_NEAR(error, -0.00734625397244, 1e-13);
}

TEST(IntegrateUnequallySpaced, BadAbscissaeAndShortCurvesAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        int32_t status;
    };
    const std::vector<Case> cases = {
        {"zero step", {0, 1, 1, 2}, 802},
        {"change of direction", {0, 1, 0.5, 2}, 802},
        {"three points", {0, 1, 2}, 801},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<double> y(c.x.size(), 1.0);
        double area = 5.0;
        double error = 5.0;
        EXPECT_EQ(IntegrateUnequallySpaced(c.x.data(), y.data(), static_cast<uint32_t>(c.x.size()), area, error),
                  c.status);
        // Codes 801 and 802 clear both outputs, whereas the null pointer case below leaves the
        // area as it was.
        EXPECT_EQ(area, 0.0);
        EXPECT_EQ(error, 0.0);
    }
    double area = 5.0;
    double error = 5.0;
    const double y[4] = {1, 1, 1, 1};
    EXPECT_EQ(IntegrateUnequallySpaced(nullptr, y, 4, area, error), 803);
    EXPECT_EQ(area, 5.0);
}

// With y = x^2 the chosen method shows in the result: indices 1 to 2 give the trapezoid (1 + 4) /
// 2 = 2.5 and not the exact 7/3, while three or more points give the exact area, such as (64 - 1)
// / 3 = 21 for 1 to 4. The error is 0 even for the trapezoid.
TEST(IntegrateRange, MethodFollowsTheNumberOfPoints)
{
    const std::vector<double> x = {0, 1, 2, 3, 4, 5};
    const std::vector<double> y = {0, 1, 4, 9, 16, 25};
    struct Case
    {
        const char* name;
        uint32_t i0;
        uint32_t i1;
        double area;
    };
    const Case cases[] = {
        {"one point", 2, 2, 0.0},
        {"two points: trapezoid", 1, 2, 2.5},
        {"three points: the parabola", 0, 2, 8.0 / 3.0},
        {"three points reversed", 2, 0, -8.0 / 3.0},
        {"whole curve", 0, 5, 125.0 / 3.0},
        {"whole curve reversed", 5, 0, -125.0 / 3.0},
        {"inner range", 1, 4, 63.0 / 3.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        double area = 9.0;
        double error = 9.0;
        ASSERT_EQ(IntegrateRange(x, y, c.i0, c.i1, area, error), 1);
        EXPECT_NEAR(area, c.area, 1e-12);
        EXPECT_NEAR(error, 0.0, 1e-12);
    }
}

TEST(IntegrateRange, RefusalsLeaveTheOutputsUntouched)
{
    double area = 9.0;
    double error = 9.0;
    EXPECT_EQ(IntegrateRange({0, 1, 2}, {0, 1}, 0, 1, area, error), 800);
    EXPECT_EQ(IntegrateRange({0, 1, 2}, {0, 1, 2}, 0, 3, area, error), 803);
    EXPECT_EQ(IntegrateRange({0, 1, 2}, {0, 1, 2}, 3, 0, area, error), 803);
    EXPECT_EQ(IntegrateRange({}, {}, 0, 0, area, error), 803);
    EXPECT_EQ(area, 9.0);
    EXPECT_EQ(error, 9.0);
    // Four points meet the zero step and are refused, but ending at index 2 leaves three points,
    // and that path returns 1.
    EXPECT_EQ(IntegrateRange({0, 1, 1, 2}, {0, 1, 2, 3}, 0, 3, area, error), 802);
    EXPECT_EQ(IntegrateRange({0, 1, 1, 2}, {0, 1, 2, 3}, 0, 2, area, error), 1);
    EXPECT_EQ(area, 0.0); // three points with a zero step
}

// An empty curve returns 0, which is neither success nor one of the refusal codes, and leaves the
// area alone. A count of 5 for three points is refused.
TEST(IntegrateAll, WholeCurveAndEmptyCurve)
{
    double area = 9.0;
    double error = 9.0;
    EXPECT_EQ(IntegrateAll({}, {}, 0, area, error), 0);
    EXPECT_EQ(area, 9.0);
    EXPECT_EQ(IntegrateAll({0, 1, 2, 3, 4}, {0, 1, 8, 27, 64}, 5, area, error), 1);
    EXPECT_NEAR(area, 64.0, 1e-12);
    EXPECT_EQ(IntegrateAll({0, 1, 2}, {0, 1, 8}, 5, area, error), 803);
}

// Indices 0 to 2 give 1.5 + 2.5 = 4, and 2 to 0 gives -4. Halves are exact in binary, so plain
// equality is enough.
TEST(TrapezoidSum, UnitSpacingInEitherDirection)
{
    const std::vector<double> y = {1, 2, 3, 5};
    struct Case
    {
        uint32_t i0;
        uint32_t i1;
        double area;
    };
    const Case cases[] = {{0, 2, 4.0}, {0, 3, 8.0}, {1, 1, 0.0}, {2, 0, -4.0}, {3, 2, -4.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.i0 << " .. " << c.i1);
        double area = 9.0;
        double error = 9.0;
        ASSERT_EQ(TrapezoidSum(y, c.i0, c.i1, area, error), 1);
        EXPECT_EQ(area, c.area);
        EXPECT_EQ(error, 0.0);
    }
    double area = 9.0;
    double error = 9.0;
    EXPECT_EQ(TrapezoidSum(y, 3, 4, area, error), 803);
    EXPECT_EQ(TrapezoidSum({}, 0, 0, area, error), 803);
    EXPECT_EQ(area, 9.0);
}

} // namespace
