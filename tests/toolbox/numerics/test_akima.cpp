/*
 * Checks the two steps of the interpolation: AkimaSlopes derives one slope per knot, and
 * AkimaValue (one point) or AkimaValues (a list) evaluate the curve from knots and slopes. Some
 * tests chain both steps, others hand in fixed slopes so that the evaluation is judged alone.
 * Status 1 means success and 2431 a refusal of the input. The last argument of the evaluators is a
 * clamp mode, where 0 leaves the curve as it is.
 */
#include "toolbox/numerics/Akima.h"

#include "tests/toolbox/numerics/fixtures/hermite_fixture.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using KORU::QOR::AkimaSlopes;
using KORU::QOR::AkimaValue;
using KORU::QOR::AkimaValues;

// Uneven knots on y = 2x + 1 make each secant 2, so slopes, values and derivatives are known
// without a reference table. The points step by 0.37 from the first knot to about 5.92, so none
// falls beyond the last knot at 6.
TEST(AkimaSlopes, KnotsOnALineGiveItsSlopeAndReproduceIt)
{
    const std::vector<double> x = {0.0, 0.4, 1.5, 1.7, 3.0, 4.25, 6.0};
    std::vector<double> y;
    for (double v : x)
    {
        y.push_back(2.0 * v + 1.0);
    }
    std::vector<double> slopes;
    uint32_t status = 0;
    AkimaSlopes(x, y, slopes, status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(slopes.size(), x.size());
    for (double s : slopes)
    {
        EXPECT_NEAR(s, 2.0, 1e-12);
    }
    std::vector<double> points;
    for (double u = 0.0; u <= 6.0; u += 0.37)
    {
        points.push_back(u);
    }
    std::vector<double> values;
    std::vector<double> derivatives;
    AkimaValues(points, values, derivatives, x, y, slopes, status, 0);
    ASSERT_EQ(status, 1u);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR(values[i], 2.0 * points[i] + 1.0, 1e-12);
        EXPECT_NEAR(derivatives[i], 2.0, 1e-12);
    }
}

// The slopes of a cubic are exact away from the ends, also at large
// abscissae with small steps, where monomial coefficients formed at the raw
// abscissae would cancel.
TEST(AkimaSlopes, KnotsOnACubicGiveItsSlopesAwayFromTheEnds)
{
    struct Case
    {
        const char* name;
        double start;
        double step;
    };
    const Case cases[] = {
        {"unit knots", -3.0, 0.5},
        {"m/z 1000, step 0.001", 1000.0, 0.001},
        {"m/z 5000, step 0.0005", 5000.0, 0.0005},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // y = 1 + 2u - 3u^2 + 4u^3 with u running from 0 to about 1 over the
        // knots: every term matters and the slope never vanishes.
        const double scale = 20.0 * c.step;
        std::vector<double> x;
        std::vector<double> y;
        for (int i = 0; i < 20; ++i)
        {
            x.push_back(c.start + c.step * i);
            // u comes from the stored abscissa, not from i / 20. Near 5000 a double rounds by up
            // to about 4.5e-13, roughly 1e-9 of a 0.0005 step, which would already exceed the
            // 1e-10 tolerance if y did not follow the rounded knot.
            const double u = (x.back() - c.start) / scale;
            y.push_back(1.0 + u * (2.0 + u * (-3.0 + 4.0 * u)));
        }
        std::vector<double> slopes;
        uint32_t status = 0;
        AkimaSlopes(x, y, slopes, status);
        ASSERT_EQ(status, 1u);
        // Runs over knots 3 to 16 of the 20, so each checked knot has at least three neighbours on
        // both sides.
        for (size_t i = 3; i + 3 < x.size(); ++i)
        {
            const double u = (x[i] - c.start) / scale;
            const double exact = (2.0 + u * (-6.0 + 12.0 * u)) / scale;
            EXPECT_NEAR(slopes[i] / exact, 1.0, 1e-10) << "knot " << i;
        }
    }
}

// The secant is (6 - 2) / (3 - 1) = 2 and serves as the slope at both knots. AkimaValues carries
// that line past the ends: at -1 it gives 2 + 2 * (-2) = -2, at 5 it gives 10. All numbers are
// small integers, so exact comparison holds.
TEST(AkimaSlopes, TwoKnotsExtrapolateTheSecant)
{
    const std::vector<double> x = {1.0, 3.0};
    const std::vector<double> y = {2.0, 6.0};
    std::vector<double> slopes;
    uint32_t status = 0;
    AkimaSlopes(x, y, slopes, status);
    ASSERT_EQ(status, 1u);
    EXPECT_EQ(slopes, (std::vector<double>{2.0, 2.0}));
    std::vector<double> values;
    std::vector<double> derivatives;
    AkimaValues({-1.0, 2.0, 5.0}, values, derivatives, x, y, slopes, status, 0);
    EXPECT_EQ(values, (std::vector<double>{-2.0, 4.0, 10.0}));
    EXPECT_EQ(derivatives, (std::vector<double>{2.0, 2.0, 2.0}));
}

// The slopes are 1 on purpose: continuing the end tangents would give 4.5 at -0.5 and 7.5 at 3.5,
// not the end values 5 and 7. The derivative starts at 9 so that the expected zero must have been
// written.
TEST(AkimaValue, OutsideTheKnotsTheEndValueWithDerivativeZero)
{
    const std::vector<double> x = {0.0, 1.0, 2.0, 3.0};
    const std::vector<double> y = {5.0, 1.0, 4.0, 7.0};
    const std::vector<double> t = {1.0, 1.0, 1.0, 1.0};
    struct Case
    {
        double u;
        double value;
    };
    for (const Case& c : {Case{-0.5, 5.0}, Case{3.5, 7.0}})
    {
        double value = 0.0;
        double derivative = 9.0;
        uint32_t status = 0;
        AkimaValue(c.u, value, derivative, x, y, t, status, 0);
        EXPECT_EQ(status, 1u);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(derivative, 0.0);
    }
}

// On the first interval both ends are 0 and the slopes are -1 and 0, so the cubic dips to (-1 - 0)
// / 8 = -0.125 at the middle, with derivative 0.25. Mode 1 lifts the value to the interval's bound
// 0 and sets the derivative to 0; mode -1 gives the same as mode 0 here.
TEST(AkimaValue, ClampModesBoundTheValueByTheIntervalEnds)
{
    const std::vector<double> x = {0.0, 1.0, 2.0};
    const std::vector<double> y = {0.0, 0.0, 1.0};
    const std::vector<double> t = {-1.0, 0.0, 1.0};
    struct Case
    {
        int32_t mode;
        double value;
        double derivative;
    };
    const Case cases[] = {{0, -0.125, 0.25}, {-1, -0.125, 0.25}, {1, 0.0, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        double value = 0.0;
        double derivative = 0.0;
        uint32_t status = 0;
        AkimaValue(0.5, value, derivative, x, y, t, status, c.mode);
        EXPECT_EQ(status, 1u);
        EXPECT_DOUBLE_EQ(value, c.value);
        EXPECT_DOUBLE_EQ(derivative, c.derivative);
        std::vector<double> values;
        std::vector<double> derivatives;
        AkimaValues({0.5}, values, derivatives, x, y, t, status, c.mode);
        EXPECT_DOUBLE_EQ(values[0], c.value);
        EXPECT_DOUBLE_EQ(derivatives[0], c.derivative);
    }
}

TEST(AkimaValues, EqualsTheReferenceCubicHermiteSplineForGivenSlopes)
{
    std::vector<double> values;
    std::vector<double> derivatives;
    uint32_t status = 0;
    AkimaValues(kHermitePoints, values, derivatives, kHermiteX, kHermiteY, kHermiteSlopes, status, 0);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(values.size(), kHermitePoints.size());
    for (size_t i = 0; i < kHermitePoints.size(); ++i)
    {
        SCOPED_TRACE(kHermitePoints[i]);
        // The tolerance is absolute near zero and grows with the size of the reference value, so
        // large values are compared relatively.
        EXPECT_NEAR(values[i], kHermiteValues[i], 1e-11 * (1.0 + std::fabs(kHermiteValues[i])));
        EXPECT_NEAR(derivatives[i], kHermiteDerivatives[i], 1e-10 * (1.0 + std::fabs(kHermiteDerivatives[i])));
        double value = 0.0;
        double derivative = 0.0;
        AkimaValue(kHermitePoints[i], value, derivative, kHermiteX, kHermiteY, kHermiteSlopes, status, 0);
        EXPECT_NEAR(value, kHermiteValues[i], 1e-11 * (1.0 + std::fabs(kHermiteValues[i])));
    }
}

// Knots must strictly ascend and match y in length, even when there are just two of them.
TEST(Akima, UnusableKnotsAreRefusedWithTheOutputsUntouched)
{
    struct Case
    {
        const char* name;
        std::vector<double> x;
        std::vector<double> y;
    };
    const std::vector<Case> cases = {
        {"lengths differ", {0, 1, 2, 3}, {0, 1, 2}},
        {"repeated knot", {0, 1, 1, 3}, {0, 1, 2, 3}},
        {"descending knots", {3, 2, 1, 0}, {0, 1, 2, 3}},
        {"two equal knots", {1, 1}, {0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One slope per abscissa, so the refusal stems from the knots and not from the number of
        // slopes.
        const std::vector<double> t(c.x.size(), 1.0);
        double value = -3.0;
        double derivative = -4.0;
        uint32_t status = 0;
        AkimaValue(1.5, value, derivative, c.x, c.y, t, status, 0);
        EXPECT_EQ(status, 2431u);
        EXPECT_EQ(value, -3.0);
        EXPECT_EQ(derivative, -4.0);
        // One element against two requested points: a refused call may neither resize these
        // vectors nor overwrite them.
        std::vector<double> values = {7.0};
        std::vector<double> derivatives = {8.0};
        AkimaValues({0.5, 1.5}, values, derivatives, c.x, c.y, t, status, 0);
        EXPECT_EQ(status, 2431u);
        EXPECT_EQ(values, std::vector<double>{7.0});
        EXPECT_EQ(derivatives, std::vector<double>{8.0});
        std::vector<double> slopes = {9.0};
        AkimaSlopes(c.x, c.y, slopes, status);
        EXPECT_EQ(status, 2431u);
    }
}

// The knots are valid here, so the two slopes for three knots alone cause the refusal.
TEST(AkimaValue, SlopesOfAnotherLengthThanTheKnotsAreRefused)
{
    double value = -3.0;
    double derivative = -4.0;
    uint32_t status = 0;
    AkimaValue(0.5, value, derivative, {0, 1, 2}, {0, 1, 4}, {1, 2}, status, 0);
    EXPECT_EQ(status, 2431u);
    EXPECT_EQ(value, -3.0);
}

// Zero and one knot are answered before slopes matter: a single knot is accepted with an empty
// slope list, although the lengths differ, and its value 4 holds at 2.0, away from the knot.
TEST(AkimaValue, NoKnotGivesZeroAndOneKnotItsValue)
{
    double value = -1.0;
    double derivative = -1.0;
    uint32_t status = 0;
    AkimaValue(2.0, value, derivative, {}, {}, {}, status, 0);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(derivative, 0.0);
    AkimaValue(2.0, value, derivative, {1.0}, {4.0}, {}, status, 0);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(value, 4.0);
    EXPECT_EQ(derivative, 0.0);
}

} // namespace
