// The four polynomial elements: values inside and outside their bounds, the
// tangent and Gaussian continuations, reversed bounds, and the inverse with
// its continuation solver.
#include "toolbox/core/Function.h"
#include "ElementFunctionSupport.h"
#include "toolbox/functions/ElementFunction.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/functions/PolynomialElems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;
using ElementFunctionTest::Build;

TEST(PolynomialElements, EmptyCoefficientsAndMissingBoundsGiveThePlainPolynomial)
{
    CSpec1dElementFunction zero = Build(7, {0.0, 1.0}, {});
    EXPECT_EQ(zero.GetValue(3.0, 1), 0.0);
    EXPECT_EQ(zero.GetDerivative(3.0, 1), 0.0);
    const std::vector<double> c{1.0, -2.0, 0.5};
    // Type 9 is left out because a single x value gives it the bounds [1e-10, 1] instead of none,
    // as a later test shows.
    for (uint32_t type : {7u, 8u, 10u})
    {
        CSpec1dElementFunction f = Build(type, {4.0}, c);
        for (double x : {-1e6, 0.0, 3.0, 1e6})
        {
            // The coefficients and x values make each term exact in a double, even at 1e6, so the
            // order of evaluation can't matter and exact equality is fair.
            EXPECT_EQ(f.GetValue(x, 1), 1.0 - 2.0 * x + 0.5 * x * x) << type << " " << x;
            EXPECT_EQ(f.GetDerivative(x, 1), -2.0 + x) << type << " " << x;
        }
    }
    CSpec1dElementFunction cubic = Build(7, {0.0}, {1.0, 2.0, 3.0, 4.0});
    CSpec1dIntPolynomElemXAll e(0, {1.0, 2.0, 3.0, 4.0});
    // The gradient holds one entry per coefficient, each of them 0, rather than the powers of x,
    // which would be four ones at x = 1.
    EXPECT_EQ(e.GetParameterGradient(cubic, 1.0, 1), (std::vector<double>(4, 0.0)));
}

TEST(PolynomialElements, CopyExtensionIsTheIdentityBeyondTheToleranceOfItsBounds)
{
    CSpec1dElementFunction f = Build(8, {0.0, 10.0}, {1.0, 2.0});
    // Half a tolerance beyond the bound still uses the polynomial, about 21, while two tolerances
    // beyond it return x itself, about 10. The function therefore jumps at its bound, and its
    // derivative outside is that of the identity.
    const double inside = 10.0 + 0.5e-10;
    const double outside = 10.0 + 2e-10;
    EXPECT_EQ(f.GetValue(inside, 1), 1.0 + 2.0 * inside);
    EXPECT_EQ(f.GetValue(outside, 1), outside);
    EXPECT_EQ(f.GetDerivative(outside, 1), 1.0);
    EXPECT_EQ(f.GetValue(-3.0, 1), -3.0);
}

TEST(PolynomialElements, TangentExtensionContinuesWithTheSlopeAtTheNearerBound)
{
    // 1 + x + x^2 on [1, 2]: tangent 3 + 3 (x - 1) below, 7 + 5 (x - 2) above.
    CSpec1dElementFunction f = Build(9, {1.0, 2.0}, {1.0, 1.0, 1.0});
    EXPECT_DOUBLE_EQ(f.GetValue(1.5, 1), 1.0 + 1.5 + 2.25);
    // Below the range the tangent at 1 gives 3 + 3 (0 - 1) = 0, and above it the tangent at 2
    // gives 7 + 5 (4 - 2) = 17. Values and slopes stay continuous at both bounds.
    EXPECT_DOUBLE_EQ(f.GetValue(0.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(f.GetValue(4.0, 1), 17.0);
    EXPECT_DOUBLE_EQ(f.GetDerivative(4.0, 1), 5.0);
    EXPECT_DOUBLE_EQ(f.GetDerivative(-9.0, 1), 3.0);

    // Reversed bounds are put in order rather than recursing without end.
    CSpec1dElementFunction reversed = Build(9, {2.0, 1.0}, {1.0, 1.0, 1.0});
    for (double x : {0.0, 1.5, 4.0})
    {
        EXPECT_EQ(reversed.GetValue(x, 1), f.GetValue(x, 1)) << x;
    }

    // One or three x values give [1e-10, 1]; a negative bound becomes 0.
    struct Case
    {
        std::vector<double> x;
        double lower, upper;
    };
    for (const Case& c : {Case{{5.0}, 1e-10, 1.0}, Case{{1.0, 2.0, 3.0}, 1e-10, 1.0}, Case{{-2.0, 3.0}, 0.0, 3.0}})
    {
        const CSpec1dElementFunction g = Build(9, c.x, {0.0, 1.0});
        // A cast to a reference throws if Build returned another element type, so the bounds are
        // never read from the wrong class.
        const auto& e = dynamic_cast<const CSpec1dRealPolynomElemXDerivExt&>(g.Element());
        EXPECT_EQ(e.Lower(), c.lower);
        EXPECT_EQ(e.Upper(), c.upper);
    }
}

TEST(PolynomialElements, TangentExtensionKeepsItsPrefactorDerivativeRule)
{
    // a = 1, b = 1: value x (1 + x); the derivative takes x^(a + b - 1) = x
    // as the prefactor's part, giving x * 1 rather than 1 + 2x, as the
    // stored calibrations were computed.
    CSpec1dElementFunction f = Build(9, {1.0, 3.0}, {1.0, 1.0}, {1, 1, 1, 1});
    EXPECT_DOUBLE_EQ(f.GetValue(1.5, 1), 1.5 * 2.5);
    // At 1.5 the value is 3.75. The ordinary derivative would be 1 + 2 * 1.5 = 4, where the rule
    // kept here gives 1.5.
    EXPECT_DOUBLE_EQ(f.GetDerivative(1.5, 1), 1.5);
}

TEST(PolynomialElements, HPCOffsetFadesAsAGaussianOutsideAndReversedBoundsAreOrdered)
{
    // P(x) = 0.5 + 1.01 x on [10, 20], w = 1.
    CSpec1dElementFunction f = Build(10, {10.0, 20.0, 1.0}, {0.5, 1.01});
    // P(20) = 20.7, so the offset from the identity is 0.7. Outside it is scaled by exp(-((x - 20)
    // / w)^2), giving about 21.258 at 21.
    const double offset = 0.5 + 1.01 * 20.0 - 20.0;
    EXPECT_DOUBLE_EQ(f.GetValue(20.0, 1), 0.5 + 1.01 * 20.0);
    EXPECT_NEAR(f.GetValue(21.0, 1) - 21.0, offset * std::exp(-1.0), 1e-13);
    // Forty widths out the factor exp(-1600) underflows to 0, which leaves the identity.
    EXPECT_NEAR(f.GetValue(60.0, 1), 60.0, 1e-12);
    EXPECT_NEAR(f.GetDerivative(21.0, 1), 1.0 - offset * 2.0 * std::exp(-1.0), 1e-12);

    CSpec1dElementFunction reversed = Build(10, {20.0, 10.0, 1.0}, {0.5, 1.01});
    const std::vector<double> points{0.0, 9.0, 15.0, 21.0, 40.0};
    std::vector<double> listed;
    // The list form must put the bounds in order as the single form does. The points lie below,
    // inside and above the range, so each branch is compared.
    reversed.GetValues(points, listed);
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(reversed.GetValue(points[i], 1), f.GetValue(points[i], 1)) << points[i];
        EXPECT_EQ(listed[i], f.GetValue(points[i], 1)) << points[i];
    }
}

TEST(PolynomialElements, InverseReachesTheDoubleResolutionOfATargetOfZero)
{
    // f = 10 (x - 1234.56789): the best residual at 0 is about 1e-12, above
    // the tolerance floor of 1e-13.
    RegisterFunctionObjects();
    // Registration has to come first, since CFunction is built here from a kind number alone.
    for (uint32_t kind : {4u, 5u, 9u})
    {
        // The start values of status and residual would fail the checks, so a pass means that the
        // calls wrote them.
        uint32_t status = 9;
        const CFunction f(kind, {1000.0, 2000.0}, {-12345.6789, 10.0}, &status);
        double residual = 1.0;
        // The arguments after the target are the start value and the two ends of the search range.
        // Doubles near 1234.57 lie about 2.3e-13 apart, and the slope of 10 turns that into steps
        // of about 2.3e-12 in f, so the solver has to accept the best x it can represent.
        const double x = f.GetInverseValue(0.0, 1234.0, 1200.0, 1300.0, &status, &residual);
        EXPECT_EQ(status, 1u) << kind;
        EXPECT_NEAR(x, 1234.56789, 1e-9) << kind;
        EXPECT_LT(std::fabs(residual), 1e-11) << kind;

        std::vector<double> xs;
        std::vector<uint32_t> statuses;
        std::vector<double> residuals;
        f.GetInverseValues({0.0, 1e-3, 0.0}, xs, 1234.0, 1200.0, 1300.0, statuses, residuals);
        EXPECT_EQ(statuses, (std::vector<uint32_t>{1, 1, 1})) << kind;
        // A target of 1e-3 over a slope of 10 moves x by 1e-4. Returning to 0 afterwards checks
        // that a solved neighbour doesn't spoil the next solution.
        EXPECT_NEAR(xs[1], 1234.56789 + 1e-4, 1e-9) << kind;
    }
}

TEST(PolynomialElements, ContinuationSolverChainsTargetsAndKeepsTheLastSolutionOutsideTheRange)
{
    // x^2 on [1, 3] (copy extension): f(lower) = 1, f(upper) = 9.
    CSpec1dElementFunction f = Build(8, {0.0, 10.0}, {0.0, 0.0, 1.0});
    std::vector<double> xs;
    std::vector<uint32_t> statuses;
    std::vector<double> residuals;
    // 20 lies above f(3) = 9 and so has no solution in the range. It is placed before 2.25 to show
    // that a failed target doesn't stop the chain.
    f.GetInverseValues({4.0, 6.25, 20.0, 2.25}, xs, 1.5, 1.0, 3.0, statuses, residuals);
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_EQ(statuses, (std::vector<uint32_t>{1, 1, 0, 1}));
    EXPECT_NEAR(xs[0], 2.0, 1e-10);
    EXPECT_NEAR(xs[1], 2.5, 1e-10);
    EXPECT_EQ(xs[2], xs[1]); // no sign change: the previous solution stays
    // The residual belongs to the x that was kept: 6.25 - 20 = -13.75.
    EXPECT_NEAR(residuals[2], xs[1] * xs[1] - 20.0, 1e-9);
    EXPECT_NEAR(xs[3], 1.5, 1e-10);

    // The outputs still hold four entries from the call before, so this shows that they are
    // emptied and not merely left alone.
    f.GetInverseValues({}, xs, 1.5, 1.0, 3.0, statuses, residuals);
    EXPECT_TRUE(xs.empty());
    EXPECT_TRUE(statuses.empty());
}
