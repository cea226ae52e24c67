/*
 * Checks fuzzy membership curves and the operators that combine degrees, using values that can be
 * worked out by hand. Each test builds a table of named calls with expected degrees and passes it
 * to one shared helper, which evaluates them. The curve functions take their shape points first
 * and the position last; the compensatory operators take the blending factor last.
 */
#include "toolbox/numerics/FuzzyMembership.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

using KORU::QOR::CFuzzyMembership;

// The call is stored as a function and not as its result, so it runs inside the helper, where a
// failure can be tied to the name.
struct Case
{
    const char* name;
    std::function<double()> degree;
    double expected;
};

// The trace adds the case name to a failure message, which would otherwise point to the same line
// for every case. A failed case does not stop the others.
void ExpectDegrees(const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.degree(), c.expected, 1e-12);
    }
}

TEST(FuzzyMembership, RampsAndTrapezoids)
{
    const CFuzzyMembership f;
    // A ramp is (x - a) / (b - a) limited to 0 and 1, so reversed ends give a falling one: (2 -
    // 10) / (0 - 10) = 0.8. With equal ends the quotient is undefined and 0.5 is expected. The
    // falling trapezoid side gives (4 - 3) / (4 - 2) = 0.5.
    ExpectDegrees({
        {"rising ramp midway", [&] { return f.Ramp(0, 10, 5); }, 0.5},
        {"rising ramp below", [&] { return f.Ramp(0, 10, -1); }, 0.0},
        {"rising ramp above", [&] { return f.Ramp(0, 10, 11); }, 1.0},
        {"falling ramp", [&] { return f.Ramp(10, 0, 2); }, 0.8},
        {"falling ramp beyond", [&] { return f.Ramp(10, 0, -2); }, 1.0},
        {"flat ramp", [&] { return f.Ramp(3, 3, 100); }, 0.5},
        {"trapezoid falling side", [&] { return f.Trapezoid(0, 1, 2, 4, 3); }, 0.5},
        {"trapezoid rising side", [&] { return f.Trapezoid(0, 1, 2, 4, 0.25); }, 0.25},
        {"trapezoid top start", [&] { return f.Trapezoid(0, 1, 2, 4, 1); }, 1.0},
        {"trapezoid top end", [&] { return f.Trapezoid(0, 1, 2, 4, 2); }, 1.0},
        {"trapezoid foot", [&] { return f.Trapezoid(0, 1, 2, 4, 0); }, 0.0},
        {"trapezoid far foot", [&] { return f.Trapezoid(0, 1, 2, 4, 4); }, 0.0},
    });
}

TEST(FuzzyMembership, GaussianShouldersAndPlateaus)
{
    const CFuzzyMembership f;
    // The first shoulder argument is where the degree is one half, the second where it reaches 1.
    // The degree is 2 to the power -(d / w)^2, with d the distance from the full point and w the
    // width: for (6, 5, 7), d = 2 and w = 1 give 1/16 = 0.0625.
    ExpectDegrees({
        {"shoulder at its half point", [&] { return f.GaussShoulder(4, 5, 4); }, 0.5},
        {"shoulder beyond its full point", [&] { return f.GaussShoulder(4, 5, 6); }, 1.0},
        {"shoulder two widths away", [&] { return f.GaussShoulder(6, 5, 7); }, 0.0625},
        {"shoulder facing down", [&] { return f.GaussShoulder(6, 5, 4); }, 1.0},
        {"shoulder far beyond its width", [&] { return f.GaussShoulder(4, 5, -5000); }, 0.0},
        {"plateau start", [&] { return f.GaussPlateau(1, 2, 3, 4, 2); }, 1.0},
        {"plateau inside", [&] { return f.GaussPlateau(1, 2, 3, 4, 2.5); }, 1.0},
        {"plateau end", [&] { return f.GaussPlateau(1, 2, 3, 4, 3); }, 1.0},
        {"plateau lower half point", [&] { return f.GaussPlateau(1, 2, 3, 4, 1); }, 0.5},
        {"plateau upper half point", [&] { return f.GaussPlateau(1, 2, 3, 4, 4); }, 0.5},
        {"plateau upper side", [&] { return f.GaussPlateau(1, 2, 3, 4, 5); }, 0.0625},
    });
}

// A side of zero width is the limit of ever narrower ones: a step.
TEST(FuzzyMembership, ZeroWidthSidesAreSteps)
{
    const CFuzzyMembership f;
    // The formula would divide by zero here, so the edge needs its own rule. A plateau includes
    // its edge with 1, while a zero-width shoulder gives 0.5 at the edge and 0 on both sides,
    // having no direction to face.
    ExpectDegrees({
        {"plateau below a zero-width lower side", [&] { return f.GaussPlateau(2, 2, 3, 4, 1.9); }, 0.0},
        {"plateau far below a zero-width lower side", [&] { return f.GaussPlateau(2, 2, 3, 4, -1e6); }, 0.0},
        {"plateau at a zero-width edge", [&] { return f.GaussPlateau(2, 2, 3, 3, 2); }, 1.0},
        {"plateau beyond a zero-width upper side", [&] { return f.GaussPlateau(1, 2, 3, 3, 3.1); }, 0.0},
        {"tiny width below, for comparison", [&] { return f.GaussPlateau(2 - 1e-300, 2, 3, 4, 1.9); }, 0.0},
        {"zero-width shoulder at its edge", [&] { return f.GaussShoulder(5, 5, 5); }, 0.5},
        {"zero-width shoulder beyond its edge", [&] { return f.GaussShoulder(5, 5, 7); }, 0.0},
        {"zero-width shoulder before its edge", [&] { return f.GaussShoulder(5, 5, 3); }, 0.0},
    });
}

TEST(FuzzyMembership, LogisticCurve)
{
    const CFuzzyMembership f;
    // The second argument marks the 0.05 point, where the odds are 1 to 19. Symmetry about the
    // half point gives 0.95 at 12, and placing the mark above the half point makes the curve fall.
    ExpectDegrees({
        {"half point", [&] { return f.Logistic(10, 8, 10); }, 0.5},
        {"five per cent point", [&] { return f.Logistic(10, 8, 8); }, 0.05},
        {"mirrored point", [&] { return f.Logistic(10, 8, 12); }, 0.95},
        {"falling curve", [&] { return f.Logistic(10, 12, 12); }, 0.05},
    });
}

TEST(FuzzyMembership, CompensatoryOperatorsBlendMeanAndExtreme)
{
    const CFuzzyMembership f;
    // The result is gamma times the extreme plus (1 - gamma) times the mean: 0.5 * 0.2 + 0.5 * 0.5
    // = 0.35. In the weighted case the weights affect only the mean, (3 * 0.2 + 0.6) / 4 = 0.3,
    // and the maximum stays 0.6, giving 0.45.
    ExpectDegrees({
        {"and of two", [&] { return f.CompensatoryAnd(0.2, 0.8, 0.5); }, 0.35},
        {"or of two", [&] { return f.CompensatoryOr(0.2, 0.8, 0.5); }, 0.65},
        {"and with gamma 0 is the mean", [&] { return f.CompensatoryAnd(0.2, 0.8, 0.0); }, 0.5},
        {"and with gamma 1 is the minimum", [&] { return f.CompensatoryAnd(0.2, 0.8, 1.0); }, 0.2},
        {"or with gamma 1 is the maximum", [&] { return f.CompensatoryOr(0.2, 0.8, 1.0); }, 0.8},
        {"and of three", [&] { return f.CompensatoryAnd(0.3, 0.6, 0.9, 0.5); }, 0.45},
        {"or of three", [&] { return f.CompensatoryOr(0.3, 0.6, 0.9, 0.5); }, 0.75},
        {"and of four", [&] { return f.CompensatoryAnd(1, 1, 1, 0, 0.5); }, 0.375},
        {"or of four", [&] { return f.CompensatoryOr(0, 0, 0, 1, 0.5); }, 0.625},
        {"weighted or", [&] { return f.WeightedCompensatoryOr(0.2, 3, 0.6, 1, 0.5); }, 0.45},
        {"difference", [&] { return f.CompensatoryDifference(0.2, 0.8, 0.5); }, 0.55},
    });
}

} // namespace
