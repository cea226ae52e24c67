/*
 * Samples known polynomials, hands them to CPolynomialFit through SetData and checks that a plain
 * or robust fit gives the coefficients back. Coefficients run in ascending powers, so index k
 * belongs to x to the power k. Status 1 means success and 2400 or 2403 a refusal. Data, modes,
 * held values and weights stay in the object between calls, so a later fit sees what earlier
 * setters left.
 */
#include "toolbox/numerics/PolynomialFit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KORU::QOR;

namespace
{

std::vector<double> Cubic(const std::vector<double>& x, const std::vector<double>& p)
{
    std::vector<double> y;
    for (double v : x)
    {
        double s = 0.0;
        // Horner's rule from the highest power down; testing k before the decrement stops the
        // unsigned index after 0. For p = {1, 2, 0.5} and v = 2, s runs 0.5, 3, 7.
        for (size_t k = p.size(); k-- > 0;)
        {
            s = s * v + p[k];
        }
        y.push_back(s);
    }
    return y;
}

} // namespace

TEST(PolynomialFit, NewObjectState)
{
    CPolynomialFit fit;
    EXPECT_EQ(fit.GetStatus(), 1u);
    EXPECT_EQ(fit.GetOrder(), 0u);
    // The leftover entry shows that Evaluate replaces the output: one zero per abscissa while
    // nothing is fitted.
    std::vector<double> out{1.0};
    fit.Evaluate({1.0, 2.0}, out);
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0}));
}

TEST(PolynomialFit, FitsAllCoefficientsOfAnExactPolynomial)
{
    const std::vector<double> x{10, 20, 30, 40, 50, 60};
    const std::vector<double> p{3.0, -0.5, 0.01, 2e-4};
    CPolynomialFit fit;
    EXPECT_EQ(fit.SetData(x, Cubic(x, p), 3), 1u);
    std::vector<double> c;
    EXPECT_EQ(fit.FitCoefficients(c), 1u);
    ASSERT_EQ(c.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(c[k], p[k], 1e-9 * (1 + std::fabs(p[k])));
    }
    for (double r : fit.GetResiduals())
    {
        EXPECT_NEAR(r, 0.0, 1e-9);
    }
}

TEST(PolynomialFit, HeldCoefficientKeepsItsValue)
{
    const std::vector<double> x{1, 2, 3, 4, 5};
    CPolynomialFit fit;
    fit.SetData(x, Cubic(x, {1.0, 2.0, 0.5}), 2);
    // Mode 0 holds a coefficient at its set value. Order 2 has the indices 0 to 2, so both setters
    // answer 0 for index 3.
    EXPECT_EQ(fit.SetCoefficientMode(0, 2), 1u);
    EXPECT_EQ(fit.SetCoefficientValue(0.5, 2), 1u);
    EXPECT_EQ(fit.SetCoefficientMode(0, 3), 0u);
    EXPECT_EQ(fit.SetCoefficientValue(1.0, 3), 0u);
    std::vector<double> c;
    EXPECT_EQ(fit.FitCoefficients(c), 1u);
    EXPECT_EQ(c[2], 0.5);
    EXPECT_NEAR(c[0], 1.0, 1e-10);
    EXPECT_NEAR(c[1], 2.0, 1e-10);

    // Held at a wrong value, the free ones absorb what they can.
    fit.SetCoefficientValue(0.0, 2);
    // Over the abscissae 1 to 5, x squared has the least-squares slope 2 * 3 = 6, so the expected
    // slope is 5.
    EXPECT_EQ(fit.FitCoefficients(c), 1u);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_NEAR(c[1], 2.0 + 0.5 * 6.0, 1e-9); // least-squares line through the parabola
}

TEST(PolynomialFit, Refusals)
{
    CPolynomialFit fit;
    EXPECT_EQ(fit.SetData({1, 2}, {1}, 2), 2400u);
    EXPECT_EQ(fit.GetOrder(), 0u);
    EXPECT_EQ(fit.SetData({}, {}, 1), 2400u);

    // Fewer points than free coefficients.
    CPolynomialFit few;
    few.SetData({1, 2}, {1, 2}, 2);
    EXPECT_EQ(few.Fit(), 2400u);
    // Weights of another length.
    CPolynomialFit weights;
    weights.SetData({1, 2, 3}, {1, 2, 3}, 1);
    weights.SetWeights({1.0});
    EXPECT_EQ(weights.Fit(), 2400u);
    EXPECT_EQ(weights.FitRobust(), 2400u);
    // Every coefficient held: nothing is fitted, the previous status stays.
    CPolynomialFit held;
    held.SetData({1, 2, 3}, {1, 2, 3}, 1);
    held.SetCoefficientMode(0, 0);
    held.SetCoefficientMode(0, 1);
    EXPECT_EQ(held.Fit(), 1u);
    // Identical abscissae leave the normal equations singular.
    CPolynomialFit singular;
    // The sums are n = 3, sum x = 6 and sum x^2 = 12, so the determinant 3 * 12 - 6 * 6 is 0.
    singular.SetData({2, 2, 2}, {1, 2, 3}, 1);
    EXPECT_EQ(singular.Fit(), 2403u);
}

TEST(PolynomialFit, RobustFitIgnoresAnOutlier)
{
    std::vector<double> x, y;
    for (int i = 1; i <= 12; ++i)
    {
        x.push_back(i);
        y.push_back(2.0 + 0.5 * i + 1e-4 * ((i * 7) % 5 - 2));
    }
    // The ripple stays within 2e-4 of the line, while this sample (i = 6) jumps from 5 to 55; the
    // robust fit has to bring its weight to exactly 0.
    y[5] += 50.0;
    CPolynomialFit fit;
    fit.SetData(x, y, 1);
    EXPECT_EQ(fit.FitRobust(), 1u);
    std::vector<double> c;
    fit.GetCoefficients(c);
    EXPECT_NEAR(c[0], 2.0, 1e-2);
    EXPECT_NEAR(c[1], 0.5, 1e-3);
    EXPECT_EQ(fit.GetWeights()[5], 0.0);
}
