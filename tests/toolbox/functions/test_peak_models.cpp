// Parameter functors, their least-squares routines, the multiple-Gauss model
// and its Jacobian, the EMG maximum and width searches, the pattern functors
// and the pattern set. EMG widths and the ten-Gaussian fit come from
// fixtures/make_peak_model_fixtures.py (mpmath, SciPy).
#include "toolbox/core/BaseException.h"
#include "toolbox/functions/EMGFwhmFunctor.h"
#include "toolbox/functions/FunctorLeastSquares.h"
#include "toolbox/functions/MultipleGaussFunctor.h"
#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/functions/PatternFunctors.h"
#include "toolbox/functions/PatternSetFunctor.h"
#include "toolbox/numerics/LevenbergMarquardt.h"
#include "toolbox/numerics/PeakProfiles.h"

#include "tests/toolbox/functions/fixtures/peak_model_fixtures.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

using namespace KORU::QOR;

namespace
{

// Computes each point from its index instead of adding up the step, so rounding errors do not
// accumulate along the grid. The last point is from + step * (count - 1): Grid(0.0, 0.05, 401)
// ends at 20.
std::vector<double> Grid(double from, double step, size_t count)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = from + step * static_cast<double>(i);
    return x;
}

// Model values at x, through the residuals against zero data.
std::vector<double> ModelOf(CParameterFunctor& f, const std::vector<double>& x)
{
    std::vector<double> y(x.size(), 0.0);
    // Residuals overwrites its second argument with model minus data, so zero data leaves the
    // model itself. This holds for modes whose heights are parameters, such as mode 1 used here; a
    // mode that solves its heights from the data would fit them to the zeros.
    f.Residuals(x, y, -1);
    return y;
}

// Two Gaussians on 0 .. 20, references (position, width, height).
const std::vector<double> kTwoPeaks = {8.0, 0.7, 40.0, 11.0, 1.1, 24.0};

} // namespace

TEST(TestParameterFunctor, ClosedFormModelsAndTheirJacobians)
{
    CParameterFunctor parabola(1, 1, 0);
    EXPECT_EQ(parabola.SetParameters({3.0}), 1u);
    // The numbers follow (p x)^2 with p = 3 and x = 2: the value is 6^2 = 36, and the derivative
    // by p is 2 p x^2 = 2 * 3 * 4 = 24.
    EXPECT_EQ(parabola.Value(2.0), 36.0);
    double j = 0.0;
    EXPECT_EQ(parabola.Jacobian({2.0}, {0.0}, &j), 1u);
    EXPECT_EQ(j, 24.0);

    CParameterFunctor exponentials(1, 2, 0);
    EXPECT_EQ(exponentials.SetParameters({1.0, 0.0, 0.0}), 3u);
    // The buffer starts at 7.0, so the zeros checked below must have been written. Entries lie
    // parameter by parameter, with the points running inside: jac[0] and jac[1] are the first
    // parameter's column at x = 1 and x = 2. The return value 6 counts 3 parameters times 2
    // points.
    std::vector<double> jac(3 * 2, 7.0);
    EXPECT_EQ(exponentials.Jacobian({1.0, 2.0}, {0.0, 0.0}, jac.data()), 6u);
    // With both rates 0 the two exponentials cancel, so the value and the derivative by the
    // amplitude are 0 at any x.
    EXPECT_EQ(exponentials.Value(1.5), 0.0);
    EXPECT_EQ(jac[0], 0.0);
    EXPECT_EQ(jac[1], 0.0);
    // Too short a list for the kind is refused.
    EXPECT_EQ(exponentials.SetParameters({1.0, 2.0}), 0u);
    // The refused list must leave the earlier parameters in place, not overwrite the first two of
    // them.
    std::vector<double> held;
    exponentials.GetParameters(held);
    EXPECT_EQ(held, (std::vector<double>{1.0, 0.0, 0.0}));

    // Types outside 1 to 3 give the test models with the first integer as
    // kind; kind 5 is 0 everywhere and offers no Jacobian.
    for (const uint32_t type : {0u, 7u}) {
        CParameterFunctor other(type, 5, 0);
        other.SetParameters({2.0});
        EXPECT_EQ(other.Value(3.0), 0.0);
        EXPECT_EQ(other.Jacobian({1.0}, {1.0}, &j), 0u);
    }
}

TEST(TestParameterFunctor, FitterFallsBackToDifferencesWithoutJacobian)
{
    // y = 2 (exp(0.3 x) - exp(-0.5 x)) fitted from a nearby start, once with
    // the analytic Jacobian (kind 2) and once through a kind that refuses
    // none but offers none: both land on the generating parameters.
    const std::vector<double> x = Grid(0.0, 0.25, 40);
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        y[i] = 2.0 * (std::exp(0.3 * x[i]) - std::exp(-0.5 * x[i]));
    CParameterFunctor model(1, 2, 0);
    // Negating the amplitude and swapping the two rates gives the same curve, so the data alone do
    // not fix the order. The start, with a positive amplitude and a positive first rate, leads the
    // fit to (2, 0.3, -0.5) and not to (-2, -0.5, 0.3).
    model.SetParameters({1.5, 0.25, -0.4});
    CLevenbergMarquardt fitter;
    uint32_t info = 0;
    uint32_t evaluations = 0;
    fitter.Fit(x, y, model, 1e-12, 500, 0, &info, &evaluations);
    EXPECT_GE(info, 1u);
    EXPECT_LE(info, 4u);
    std::vector<double> p;
    model.GetParameters(p);
    EXPECT_NEAR(p[0], 2.0, 1e-8);
    EXPECT_NEAR(p[1], 0.3, 1e-9);
    EXPECT_NEAR(p[2], -0.5, 1e-9);
}

TEST(FunctorLeastSquares, ReshapingKeepsTheSharedBlock)
{
    DenseMatrix source(2, 3);
    for (uint64_t r = 0; r < 2; ++r)
        for (uint64_t c = 0; c < 3; ++c)
            source(r, c) = static_cast<double>(10 * r + c);
    // The target starts at 5 by 5 to show that the transpose sets the shape itself: 2 by 3 becomes
    // 3 by 2.
    DenseMatrix t(5, 5);
    AssignTranspose(t, source);
    ASSERT_EQ(t.Rows(), 3u);
    ASSERT_EQ(t.Columns(), 2u);
    for (uint64_t r = 0; r < 3; ++r)
        for (uint64_t c = 0; c < 2; ++c)
            EXPECT_EQ(t(r, c), source(c, r));

    DenseMatrix target(2, 2);
    target(0, 0) = 1.0;
    target(1, 0) = 2.0;
    target(0, 1) = 3.0;
    target(1, 1) = 4.0;
    DenseMatrix scratch(3, 3);
    // The target takes the shape of the second argument, 3 by 3, and keeps the 2 by 2 block common
    // to both shapes. The second argument serves as working space: it comes back with 2 rows, the
    // target's former count, so its old shape and content are gone after the call.
    ResizeKeepOverlap(target, scratch);
    ASSERT_EQ(target.Rows(), 3u);
    EXPECT_EQ(target(0, 0), 1.0);
    EXPECT_EQ(target(1, 0), 2.0);
    EXPECT_EQ(target(0, 1), 3.0);
    EXPECT_EQ(target(1, 1), 4.0);
    EXPECT_EQ(scratch.Rows(), 2u);
}

TEST(FunctorLeastSquares, SingularSystemGetsTheMinimumNormSolution)
{
    EXPECT_EQ(MinimalLeastSquaresWorkspace(1, 1, 1), 5);
    // Two identical profiles: A = a (1 1; 1 1), b = c (1, 1). The minimum-
    // norm solution gives each c / (2a).
    const double a = 4.0;
    const double c = 6.0;
    for (const bool queried : {true, false}) {
        DenseMatrix m(2, 2);
        m(0, 0) = m(0, 1) = m(1, 0) = m(1, 1) = a;
        // The second column stays a right-hand side of zeros, whose answer must be 0. The solution
        // replaces rhs, so the matrices are built anew for each of the two solvers.
        DenseMatrix rhs(2, 2);
        rhs(0, 0) = c;
        rhs(1, 0) = c;
        std::vector<double> s;
        const int info = queried ? SolveLeastSquaresQueried(m, rhs, s) : SolveLeastSquares(m, rhs);
        EXPECT_EQ(info, 0);
        EXPECT_NEAR(rhs(0, 0), c / (2.0 * a), 1e-14);
        EXPECT_NEAR(rhs(1, 0), c / (2.0 * a), 1e-14);
        EXPECT_EQ(rhs(0, 1), 0.0);
    }
}

TEST(FunctorLeastSquares, SolverKeepingItsSystemsAnswersAsEveryFreshSolve)
{
    // Singular systems (two equal profiles and a third), which go to the
    // SVD; every solve of the sequence, kept answers taken back or not, must
    // give what a fresh solve of that system gives, bit for bit.
    auto system = [](double overlap, double third, double rhs0)
    {
        // Entries are written on and above the diagonal and not below it, the same half that the
        // pattern set test fills for SolveCachedNormalEquations.
        DenseMatrix m(3, 3);
        m(0, 0) = m(0, 1) = m(1, 1) = 4.0;
        m(1, 2) = overlap;
        m(2, 2) = third;
        return std::pair<DenseMatrix, std::vector<double>>{m, {rhs0, 6.0, 1.0}};
    };
    struct SStep
    {
        const char* name;
        double overlap, third, rhs0;
        bool queried;
    };
    // The steps change one ingredient at a time, so an answer kept under too coarse a key would
    // turn up as a wrong one. -0.0 and 0.0 compare equal although their bits differ, and "queried"
    // repeats the first system through the other solver call.
    const SStep steps[] = {
        {"first", 0.5, 2.0, 6.0, false},
        {"same again", 0.5, 2.0, 6.0, false},
        {"another right-hand side", 0.5, 2.0, 7.0, false},
        {"another product", 0.25, 2.0, 6.0, false},
        {"the first again", 0.5, 2.0, 6.0, false},
        {"-0 for 0", -0.0, 2.0, 6.0, false},
        {"0", 0.0, 2.0, 6.0, false},
        {"queried", 0.5, 2.0, 6.0, true},
        {"a diagonal", 0.5, 3.0, 6.0, false},
    };
    CNormalEquationsSolver solver;
    // In the second round the solver meets the same systems again with its kept answers from the
    // first.
    for (int round = 0; round < 2; ++round)
        for (const SStep& step : steps) {
            const auto [products, rhs] = system(step.overlap, step.third, step.rhs0);
            std::vector<double> fresh;
            const int freshInfo = SolveCachedNormalEquations(products, rhs, step.queried, fresh);
            std::vector<double> got;
            EXPECT_EQ(solver.Solve(products, rhs, step.queried, got), freshInfo) << step.name;
            ASSERT_EQ(got.size(), fresh.size()) << step.name;
            // Equality of doubles treats -0.0 and 0.0 as the same, so the sign bits are compared
            // apart from the values.
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(std::signbit(got[i]), std::signbit(fresh[i])) << step.name << " " << i;
            EXPECT_EQ(got, fresh) << step.name;
        }
    // More systems than are kept: the oldest one is solved anew.
    for (size_t k = 0; k <= CNormalEquationsSolver::kRecent; ++k) {
        // The third diagonal entry is 2 + k, so no two systems of this loop are equal and the kept
        // ones must give way to new ones.
        const auto [products, rhs] = system(0.5, 2.0 + static_cast<double>(k), 6.0);
        std::vector<double> fresh;
        std::vector<double> got;
        SolveCachedNormalEquations(products, rhs, false, fresh);
        solver.Solve(products, rhs, false, got);
        EXPECT_EQ(got, fresh) << k;
    }
}

TEST(MultipleGaussFunctor, ParametersByMode)
{
    // Modes 3 and 4 give every peak peak 0's width; mode 4 holds positions.
    struct SCase
    {
        uint32_t mode;
        std::vector<double> free;
        std::vector<double> expected; // effective (position, width, height) per peak
    };
    // Free values act on the references (8, 0.7, 40) and (11, 1.1, 24): a position moves by 0.1
    // per unit, while widths and heights are multiplied. In mode 1, 1.0 gives 8 + 0.1 = 8.1, 1.1
    // gives 0.77 and 0.5 gives 20. Mode 2 drops the heights, mode 3 puts one shared width factor
    // ahead of the positions, mode 4 has that factor alone, and mode 5 takes width and height per
    // peak.
    const SCase cases[] = {
        {1, {1.0, 1.1, 0.5, -2.0, 0.9, 0.25}, {8.1, 0.77, 20.0, 10.8, 0.99, 6.0}},
        {2, {1.0, 1.1, -2.0, 0.9}, {8.1, 0.77, 20.0, 10.8, 0.99, 12.0}},
        {3, {1.2, 1.0, -2.0}, {8.1, 0.84, 20.0, 10.8, 0.84, 12.0}},
        {4, {1.2}, {8.0, 0.84, 20.0, 11.0, 0.84, 12.0}},
        {5, {1.1, 0.5, 0.9, 0.25}, {8.0, 0.77, 20.0, 11.0, 0.99, 6.0}},
    };
    for (const auto& c : cases) {
        CParameterFunctor f(2, 2, c.mode);
        EXPECT_EQ(f.SetParameters(kTwoPeaks), 6u);
        std::vector<double> p;
        f.GetParameters(p);
        // Before any free vector is set, the heights are 40 / 2 = 20 and 24 / 2 = 12. These halves
        // remain in the expected values of modes 2 to 4, because setting free parameters does not
        // solve the heights; Residuals does that.
        EXPECT_EQ(p, (std::vector<double>{8.0, c.mode == 3 || c.mode == 4 ? 0.7 : 0.7, 20.0, 11.0,
                                          c.mode == 3 || c.mode == 4 ? 0.7 : 1.1, 12.0}))
            << "mode " << c.mode << ": half the reference heights";
        EXPECT_EQ(f.SetFreeParameters(c.free), c.free.size());
        f.GetParameters(p);
        ASSERT_EQ(p.size(), 6u);
        for (size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(p[k], c.expected[k], 1e-12) << "mode " << c.mode << " entry " << k;
        std::vector<double> back;
        f.GetFreeParameters(back);
        // The free vector comes back exactly as it was set, not recomputed from the effective
        // values, where rounding could change the last digits.
        EXPECT_EQ(back, c.free) << "mode " << c.mode;
        // A free vector shorter than the mode needs is refused.
        EXPECT_EQ(f.SetFreeParameters({}), 0u) << "mode " << c.mode;
    }
    CParameterFunctor f(2, 2, 1);
    EXPECT_EQ(f.SetParameters({1.0, 2.0, 3.0}), 0u);
    // Six values are the right count for two peaks in mode 1, yet they are refused: the references
    // were turned down just above, and free values need accepted references to act on.
    EXPECT_EQ(f.SetFreeParameters({0.0, 1.0, 1.0, 0.0, 1.0, 1.0}), 0u);
}

TEST(MultipleGaussFunctor, ModeOneValueSkipsOnlyExactlyZeroHeights)
{
    CParameterFunctor f(2, 2, 1);
    f.SetParameters(kTwoPeaks);
    // Peak 0 has a height factor of exactly 0, and peak 1 an effective height of about 24 *
    // (1e-300 / 24) = 1e-300. The value at 8 must therefore be that of peak 1 alone, however tiny:
    // a height threshold instead of the test for exact zero would give 0.
    f.SetFreeParameters({0.0, 1.0, 0.0, 0.0, 1.0, 1e-300 / 24.0});
    EXPECT_EQ(f.Value(8.0), GaussValue(8.0, 11.0, 1.1, 1e-300, 1));
    EXPECT_GT(f.Value(11.0), 0.0);
}

TEST(MultipleGaussFunctor, SolvedHeightsReproduceAnExactSum)
{
    // Data = the two peaks at 0.6 and 1.5 times their reference heights:
    // modes 2 to 4 solve those factors with residuals near 0, and a second
    // call with the same data gives the same residuals.
    const std::vector<double> x = Grid(0.0, 0.05, 401);
    std::vector<double> y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = GaussValue(x[k], 8.0, 0.7, 24.0, 1) + GaussValue(x[k], 11.0, 0.7, 36.0, 1);
    // Both widths are 0.7 because modes 3 and 4 give every peak the width of peak 0. With the 1.1
    // of kTwoPeaks they could not reproduce the sum. The solved heights are 0.6 * 40 = 24 and 1.5
    // * 24 = 36.
    const std::vector<double> reference = {8.0, 0.7, 40.0, 11.0, 0.7, 24.0};
    for (const uint32_t mode : {2u, 3u, 4u}) {
        CParameterFunctor f(2, 2, mode);
        f.SetParameters(reference);
        // Residuals replaces the data it is given, so each call works on a copy of y.
        std::vector<double> r = y;
        EXPECT_EQ(f.Residuals(x, r, -1), 1) << mode;
        for (const double v : r)
            EXPECT_NEAR(v, 0.0, 1e-10) << mode;
        std::vector<double> p;
        f.GetParameters(p);
        EXPECT_NEAR(p[2], 24.0, 1e-10) << mode;
        EXPECT_NEAR(p[5], 36.0, 1e-10) << mode;
        std::vector<double> again = y;
        f.Residuals(x, again, -1);
        EXPECT_EQ(again, r) << mode;
    }
}

TEST(MultipleGaussFunctor, NewDataRecomputesEveryCachedProfile)
{
    // After a call on one grid, a call on another grid of the same length
    // must give what a fresh model gives there.
    const std::vector<double> x1 = Grid(0.0, 0.05, 401);
    // This grid has 401 points like the first but runs from 2 to 18, so the number of points is no
    // sign that a kept profile still fits.
    const std::vector<double> x2 = Grid(2.0, 0.04, 401);
    std::vector<double> y(401, 1.0);
    CParameterFunctor used(2, 2, 2);
    CParameterFunctor fresh(2, 2, 2);
    used.SetParameters(kTwoPeaks);
    fresh.SetParameters(kTwoPeaks);
    std::vector<double> r = y;
    used.Residuals(x1, r, -1);
    // The first call left residuals in r; without this reset the second call would take them for
    // measurements and the comparison with the fresh model would fail for the wrong reason.
    r = y;
    used.Residuals(x2, r, -1);
    std::vector<double> expected = y;
    fresh.Residuals(x2, expected, -1);
    EXPECT_EQ(r, expected);
}

TEST(MultipleGaussFunctor, PeakBelowTheFloorEverywhereGetsHeightZero)
{
    const std::vector<double> x = Grid(0.0, 0.05, 201);
    std::vector<double> y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = GaussValue(x[k], 5.0, 0.5, 10.0, 1);
    CParameterFunctor f(2, 2, 2);
    // The grid ends at 10, while the second peak reaches down to 500 - 7 * 0.5 = 496.5. Its
    // profile is 0 at every point, which leaves the data with nothing to say about its height; the
    // solve must still succeed and report 0 for it.
    f.SetParameters({5.0, 0.5, 10.0, 500.0, 0.5, 10.0});
    std::vector<double> r = y;
    EXPECT_EQ(f.Residuals(x, r, -1), 1);
    std::vector<double> p;
    f.GetParameters(p);
    EXPECT_NEAR(p[2], 10.0, 1e-10);
    EXPECT_EQ(p[5], 0.0);
}

TEST(MultipleGaussFunctor, ModeOneJacobianMatchesCentralDifferences)
{
    const std::vector<double> x = Grid(4.0, 0.02, 501);
    const std::vector<double> y(x.size(), 0.0);
    CParameterFunctor f(2, 2, 1);
    f.SetParameters(kTwoPeaks);
    const std::vector<double> at = {0.5, 1.05, 0.9, -0.4, 0.95, 1.1};
    f.SetFreeParameters(at);
    std::vector<double> jac(6 * x.size());
    // No flags set: every peak counts as on.
    ASSERT_EQ(f.Jacobian(x, y, jac.data()), 6 * x.size());
    for (size_t c = 0; c < 6; ++c) {
        std::vector<double> plus = at;
        std::vector<double> minus = at;
        // A central difference errs with the square of the step, so 1e-5 is small enough for the
        // tolerance below and large enough to stay clear of rounding.
        const double h = 1e-5;
        plus[c] += h;
        minus[c] -= h;
        f.SetFreeParameters(plus);
        const auto rp = ModelOf(f, x);
        f.SetFreeParameters(minus);
        const auto rm = ModelOf(f, x);
        // The tolerance is relative to the largest entry of the column. Position, width and height
        // columns differ in size, and entries near 0 have no useful relative error of their own.
        double scale = 0.0;
        for (size_t k = 0; k < x.size(); ++k)
            scale = std::max(scale, std::fabs(jac[c * x.size() + k]));
        for (size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(jac[c * x.size() + k], (rp[k] - rm[k]) / (2 * h), 1e-6 * scale) << c << " " << k;
        // Puts the model back at the tested vector; the comparison after the loop evaluates it
        // there.
        f.SetFreeParameters(at);
    }
    // The residuals with no flags equal the model of both peaks.
    const auto model = ModelOf(f, x);
    for (size_t k = 0; k < x.size(); k += 50)
        EXPECT_NEAR(model[k], f.Value(x[k]), 1e-12);
}

TEST(MultipleGaussFunctor, FlagsSwitchPeaksInModeOneButNotInModeFive)
{
    const std::vector<double> x = Grid(4.0, 0.05, 201);
    const std::vector<double> y(x.size(), 0.0);
    const size_t m = x.size();
    CParameterFunctor one(2, 2, 1);
    one.SetParameters(kTwoPeaks);
    one.SetPeakFlags({0, 1});
    std::vector<double> jac(6 * m, 9.0);
    // The return value counts the entries of the one peak that is on, 3 columns of m points, while
    // the buffer still holds 6 columns. The columns of the peak that is off are written as zeros
    // in their usual place, so those of peak 1 start at 3 m.
    EXPECT_EQ(one.Jacobian(x, y, jac.data()), 3 * m);
    for (size_t k = 0; k < 3 * m; ++k)
        ASSERT_EQ(jac[k], 0.0);
    double peak1 = 0.0;
    for (size_t k = 3 * m; k < 6 * m; ++k)
        peak1 = std::max(peak1, std::fabs(jac[k]));
    EXPECT_GT(peak1, 0.0);
    const auto residual = ModelOf(one, x);
    // With peak 0 off, the model is peak 1 at half its reference height, 24 / 2 = 12.
    for (size_t k = 0; k < m; ++k)
        EXPECT_NEAR(residual[k], GaussValue(x[k], 11.0, 1.1, 12.0, 1), 1e-12);

    CParameterFunctor five(2, 2, 5);
    five.SetParameters(kTwoPeaks);
    five.SetPeakFlags({0, 1});
    std::vector<double> jac5(4 * m, 9.0);
    // Mode 5 has two columns per peak, width and height, so two peaks give 4 m entries. The full
    // count and the nonzero columns of peak 0 below show that its flag has no effect here.
    EXPECT_EQ(five.Jacobian(x, y, jac5.data()), 4 * m);
    double peak0 = 0.0;
    for (size_t k = 0; k < 2 * m; ++k)
        peak0 = std::max(peak0, std::fabs(jac5[k]));
    EXPECT_GT(peak0, 0.0);
    // Beyond 7 widths of peak 0 (x > 12.9) its columns are 0.
    for (size_t k = 0; k < m; ++k) {
        // The cut is at 8 + 4.9 = 12.9, which is also a grid point, 4 + 178 * 0.05. The 1e-9 keeps
        // rounding from deciding whether that point counts as beyond the cut.
        if (x[k] > 8.0 + 7.0 * 0.7 + 1e-9) {
            EXPECT_EQ(jac5[k], 0.0);
        }
    }
}

TEST(MultipleGaussFunctor, ZeroHeightStillGivesAHeightColumn)
{
    const std::vector<double> x = Grid(6.0, 0.1, 41);
    const std::vector<double> y(x.size(), 0.0);
    CParameterFunctor f(2, 1, 5);
    f.SetParameters({8.0, 0.7, 40.0});
    // The height factor is 0, so the model is 0 everywhere, but its derivative by that factor is
    // still the reference peak of height 40. Obtaining the column as model divided by factor would
    // give 0 / 0, and a column of zeros would keep a fit from ever raising the peak again.
    f.SetFreeParameters({1.0, 0.0});
    std::vector<double> jac(2 * x.size());
    f.Jacobian(x, y, jac.data());
    for (size_t k = 0; k < x.size(); ++k) {
        ASSERT_TRUE(std::isfinite(jac[k]));
        EXPECT_NEAR(jac[x.size() + k], GaussValue(x[k], 8.0, 0.7, 40.0, 1), 1e-12);
    }
}

TEST(MultipleGaussFunctor, DifferenceJacobianLeavesTheFreeVectorAndResolvesSmallOffsets)
{
    // A narrow peak at 1000: the position column must not vanish although the
    // offset starts at 0, and must match a central difference.
    // No point lies at a 7-width cut, where the profiles jump.
    const std::vector<double> x = Grid(999.90037, 0.001, 201);
    std::vector<double> y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = GaussValue(x[k], 1000.0004, 0.01, 50.0, 1) + GaussValue(x[k], 1000.03, 0.012, 20.0, 1);
    for (const uint32_t mode : {2u, 3u, 4u}) {
        CParameterFunctor f(2, 2, mode);
        f.SetParameters({1000.0, 0.01, 60.0, 1000.03, 0.012, 30.0});
        std::vector<double> before;
        f.GetFreeParameters(before);
        const size_t columns = before.size();
        std::vector<double> jac(columns * x.size());
        EXPECT_EQ(f.Jacobian(x, y, jac.data()), columns * x.size()) << mode;
        std::vector<double> after;
        f.GetFreeParameters(after);
        // The columns come from moving the free vector, and the caller must find it unchanged, to
        // the last bit, when the call returns.
        EXPECT_EQ(after, before) << mode;
        for (size_t c = 0; c < columns; ++c) {
            std::vector<double> plus = before;
            std::vector<double> minus = before;
            plus[c] += 1e-5;
            minus[c] -= 1e-5;
            std::vector<double> rp = y;
            std::vector<double> rm = y;
            f.SetFreeParameters(plus);
            // Modes 2 to 4 solve the heights anew in each Residuals call, so this difference
            // includes how the heights respond to the moved parameter. The Jacobian has to include
            // that response too, or it would not match.
            f.Residuals(x, rp, -1);
            f.SetFreeParameters(minus);
            f.Residuals(x, rm, -1);
            f.SetFreeParameters(before);
            double scale = 0.0;
            for (size_t k = 0; k < x.size(); ++k)
                scale = std::max(scale, std::fabs((rp[k] - rm[k]) / 2e-5));
            // A column of zeros would make the tolerance below 0 and let two vanishing columns
            // agree, so the test first asks that the parameter has an effect.
            EXPECT_GT(scale, 0.0) << mode << " column " << c;
            for (size_t k = 0; k < x.size(); ++k)
                EXPECT_NEAR(jac[c * x.size() + k], (rp[k] - rm[k]) / 2e-5, 1e-3 * scale)
                    << mode << " column " << c << " point " << k;
        }
    }
}

TEST(MultipleGaussFunctor, FitOfTenGaussiansAgreesWithCurveFitInModesOneAndTwo)
{
    // Both modes must reach the same minimum. The heights enter the model linearly, so solving
    // them for each trial of positions and widths, as mode 2 does, leaves the best fit where a
    // search over all parameters finds it.
    for (const uint32_t mode : {1u, 2u}) {
        CParameterFunctor f(2, 10, mode);
        ASSERT_EQ(f.SetParameters(kTenGaussReference), 30u);
        CLevenbergMarquardt fitter;
        uint32_t info = 0;
        uint32_t evaluations = 0;
        fitter.Fit(kTenGaussX, kTenGaussY, f, 1e-12, 20000, 0, &info, &evaluations);
        EXPECT_GE(info, 1u) << mode;
        EXPECT_LE(info, 4u) << mode;
        if (mode == 2) {
            // The heights are solved at the last vector the fitter set.
            std::vector<double> r = kTenGaussY;
            f.Residuals(kTenGaussX, r, -1);
        }
        std::vector<double> p;
        f.GetParameters(p);
        ASSERT_EQ(p.size(), kTenGaussFit.size());
        for (size_t k = 0; k < p.size(); ++k)
            EXPECT_NEAR(p[k], kTenGaussFit[k], 1e-6 * std::fabs(kTenGaussFit[k])) << "mode " << mode << " " << k;
    }
}

TEST(EMGFwhmFunctor, HalfMaximumFunctionAndItsSingleValue)
{
    CEMGFwhmFunctor f(0.0, 1.0, 0.5, 2.0, 0.8);
    CRandomDeviates holder;
    double p = 0.0;
    double v = 0.0;
    EMGMaximum(holder, p, v, 0.0, 1.0, 0.5, 2.0);
    CEMGFwhmFunctor atMax(0.0, 1.0, 0.5, 2.0, v);
    // The function is half the maximum minus the profile: at the top it is 0.5 v - v = -0.5 v, and
    // it crosses 0 at the two half-height points whose distance is the width.
    EXPECT_NEAR(atMax.Value(p), -0.5 * v, 1e-15);
    std::vector<double> out = {0.0, 0.0};
    // Three points go in, but just the first is evaluated and out[0] alone is written. The caller
    // provides the size of out, and an empty vector stays empty.
    f.Values({1.0, 2.0, 3.0}, out);
    EXPECT_EQ(out[0], f.Value(1.0));
    EXPECT_EQ(out[1], 0.0);
    std::vector<double> none;
    f.Values({1.0}, none);
    EXPECT_TRUE(none.empty());
}

TEST(EMGFwhmFunctor, MaximumAndWidthMatchTheReference)
{
    for (const auto& c : kEMGWidthCases) {
        CRandomDeviates holder;
        double position = 0.0;
        double maximum = 0.0;
        double width = 0.0;
        EMGFullWidthHalfMaximum(holder, position, maximum, width, c.mean, c.sigma, c.tau, c.area);
        ASSERT_EQ(holder.GetStatus(), 1u) << c.sigma << " " << c.tau;
        // The profile is flat at its top: a shift by a small fraction e of its width changes the
        // value by about e^2. Position can therefore be pinned down far less sharply than height,
        // and 5e-5 squared is 2.5e-9, within the 1e-8 allowed for the maximum.
        const double scale = c.sigma + c.tau;
        EXPECT_NEAR(position, c.position, 5e-5 * scale) << c.sigma << " " << c.tau;
        EXPECT_NEAR(maximum, c.maximum, 1e-8 * c.maximum) << c.sigma << " " << c.tau;
        EXPECT_NEAR(width, c.width, 1e-5 * c.width) << c.sigma << " " << c.tau;
    }
    // Below tau = 1e-6 sigma: the Gaussian's full width.
    CRandomDeviates holder;
    double position = 0.0;
    double maximum = 0.0;
    double width = 0.0;
    // 1e-7 is below 1e-6 * 2, so the closed form applies: position at the mean, height area /
    // (sigma sqrt(2 pi)), about 0.1995, and width 2 sqrt(2 ln 2) sigma, about 4.71.
    EMGFullWidthHalfMaximum(holder, position, maximum, width, 3.0, 2.0, 1e-7, 1.0);
    EXPECT_EQ(position, 3.0);
    EXPECT_NEAR(maximum, 1.0 / (2.0 * std::sqrt(2.0 * std::numbers::pi)), 1e-15);
    EXPECT_NEAR(width, 2.3548200450309493 * 2.0, 1e-5);
}

TEST(EMGFwhmFunctor, FailedMaximumSearchSetsTheStatusAndWritesNothing)
{
    CRandomDeviates holder;
    // The values of -1 show that a failed search leaves the outputs as they were, so the status in
    // the holder is what a caller has to check.
    double position = -1.0;
    double maximum = -1.0;
    double width = -1.0;
    EMGFullWidthHalfMaximum(holder, position, maximum, width, std::numeric_limits<double>::quiet_NaN(), 1.0, 0.5,
                            1.0);
    EXPECT_EQ(holder.GetStatus(), CRandomDeviates::kSearchFailed);
    EXPECT_EQ(position, -1.0);
    EXPECT_EQ(maximum, -1.0);
    EXPECT_EQ(width, -1.0);
}

TEST(PatternFunctors, GaussPatternPadsCutsAndShifts)
{
    CGaussPatternFunctor g({100.0, 101.0, 102.0}, 0.5, {1.0});
    // One intensity for three positions is filled up with zeros. The value at 101 is therefore
    // just the tail of the line at 100, two widths away.
    EXPECT_EQ(g.GetIntensities(), (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_EQ(g.Value(100.0), 1.0);
    EXPECT_EQ(g.Value(101.0), GaussValue(101.0, 100.0, 0.5, 1.0, 1));
    CGaussPatternFunctor single({100.0}, 0.5, {1.0});
    // A line ends 7 widths from its centre, here at 100 + 3.5 = 103.5, so 103.6 gives exactly 0.
    EXPECT_EQ(single.Value(103.6), 0.0);
    // The first position goes to 200 and the others keep their distance from it. The target is
    // absolute, so a repeated call changes nothing.
    EXPECT_EQ(g.ShiftTo(200.0), 3u);
    EXPECT_EQ(g.GetPositions(), (std::vector<double>{200.0, 201.0, 202.0}));
    g.ShiftTo(200.0);
    EXPECT_EQ(g.GetPositions(), (std::vector<double>{200.0, 201.0, 202.0}));
    std::vector<double> out = {5.0};
    // The returned 3 matches the number of lines, not of points: with no points at all it stays 3
    // while the output is emptied.
    EXPECT_EQ(g.Values({}, out), 3u);
    EXPECT_TRUE(out.empty());
    const std::vector<double> x = Grid(198.0, 0.01, 500);
    g.Values(x, out);
    for (size_t k = 0; k < x.size(); k += 7)
        EXPECT_NEAR(out[k], g.Value(x[k]), 1e-15);
    EXPECT_THROW(CGaussPatternFunctor({}, 0.5, {1.0}), EXCEPTION::CBaseException);
}

TEST(PatternFunctors, GaussPatternProfileEqualsTheWalkOverEveryPoint)
{
    // The profile skips the points left of each line's reach by bisection:
    // it must equal, bit for bit, the walk over all points, also where a
    // line's cut falls exactly on a grid point, where lines lie beyond either
    // end of the grid, and for widths that are not positive.
    struct SCase
    {
        const char* name;
        std::vector<double> positions;
        double width;
    };
    const SCase cases[] = {
        {"lines inside", {201.0, 202.0, 203.5}, 0.05},
        {"cut on a grid point", {200.7}, 0.1}, // 200.7 - 7 * 0.1 = 200.0, a grid point
        {"left of the grid", {150.0, 199.9}, 0.03},
        {"right of the grid", {204.9, 260.0}, 0.2},
        {"wide", {202.0}, 30.0},
        {"zero width", {202.0}, 0.0},
        {"negative width", {202.0}, -0.1},
    };
    const std::vector<double> x = Grid(200.0, 0.01, 500);
    for (const SCase& c : cases) {
        CGaussPatternFunctor g(c.positions, c.width, std::vector<double>(c.positions.size(), 2.5));
        std::vector<double> out;
        g.Values(x, out);
        std::vector<double> walk(x.size(), 0.0);
        // Adds the lines in the order of the pattern, starting from zeros. Rounding depends on the
        // order of additions, so another order could differ in the last bit and fail the exact
        // comparison.
        for (const double mean : c.positions)
            AddGaussProfiles(x.data(), walk.data(), static_cast<uint32_t>(x.size()), mean, c.width, 2.5, true, 1);
        EXPECT_EQ(out, walk) << c.name;
    }
}

TEST(PatternFunctors, EMGPatternPeaksAtItsIntensity)
{
    // The smallest tau, 1e-9, is under 1e-6 times the width 0.01, the ratio below which the width
    // search above answers with the plain Gaussian.
    for (const double tau : {0.002, 0.02, 1e-9}) {
        CEMGPatternFunctor e({500.0}, 0.01, tau, {10.0});
        double top = 0.0;
        // The scan misses the top by at most half a step, 5e-6, or 5e-4 widths. For a Gaussian
        // that lowers the top by about 10 * (5e-4)^2 / 2 = 1.3e-6, inside the tolerance of 1e-5.
        for (const double x : Grid(499.95, 1e-5, 15000))
            top = std::max(top, e.Value(x));
        EXPECT_NEAR(top, 10.0, 1e-5) << tau;
        std::vector<double> out;
        const std::vector<double> x = Grid(499.9, 0.001, 300);
        e.Values(x, out);
        for (size_t k = 0; k < x.size(); k += 11)
            EXPECT_NEAR(out[k], e.Value(x[k]), 1e-12 * 10.0) << tau;
    }
    // A failed maximum search leaves the intensities as given, and says so.
    CEMGPatternFunctor failed({500.0}, std::numeric_limits<double>::quiet_NaN(), 0.5, {10.0});
    EXPECT_EQ(failed.GetStatus(), CRandomDeviates::kSearchFailed);
    EXPECT_EQ(failed.GetIntensities(), (std::vector<double>{10.0}));
}

TEST(PatternSetFunctor, WindowsOfTheGrid)
{
    struct SCase
    {
        double first, second;
        bool has;
        size_t lo, hi;
    };
    // Bounds are grid indices. A lower bound below 0 starts at 0, and an upper one past the end
    // stops at 9. An upper bound under the lower one shrinks the window to a single point, as 5
    // and 2 give 5 to 5, but a negative upper bound opens it to the end of the grid. A window that
    // starts beyond the grid does not exist, and lo and hi are then not checked.
    const SCase cases[] = {{-3.7, 4.0, true, 0, 4}, {5.0, 2.0, true, 5, 5}, {0.0, -4.0, true, 0, 9},
                           {3.0, 40.0, true, 3, 9}, {12.0, 14.0, false, 0, 0}, {2.4, 6.6, true, 2, 7}};
    for (const auto& c : cases) {
        CGaussPatternFunctor p({1.0}, 1.0, {1.0});
        p.SetLowerBound(c.first);
        p.SetUpperBound(c.second);
        size_t lo = 0;
        size_t hi = 0;
        EXPECT_EQ(CEMGaussPatternFunctorImp::Window(p, 10, lo, hi), c.has) << c.first << " " << c.second;
        if (c.has) {
            EXPECT_EQ(lo, c.lo) << c.first << " " << c.second;
            EXPECT_EQ(hi, c.hi) << c.first << " " << c.second;
        }
    }
}

TEST(PatternSetFunctor, SolvesTheWeightsOfPatternsOnTheirWindows)
{
    const std::vector<double> x = Grid(0.0, 0.1, 200);
    CGaussPatternFunctor a({5.0, 6.0}, 0.2, {1.0, 0.5});
    CGaussPatternFunctor b({14.0, 15.0}, 0.3, {1.0, 0.8});
    a.SetLowerBound(30.0);
    a.SetUpperBound(80.0);
    b.SetLowerBound(120.0);
    b.SetUpperBound(500.0); // clipped to the grid's end
    std::vector<double> y(x.size());
    // The data are each pattern at its reference weight, 2 and 0.5, times a factor, 3 and 7. The
    // solve must find the factors, and GetParameters reports the products 6 and 3.5.
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = 2.0 * 3.0 * a.Value(x[k]) + 0.5 * 7.0 * b.Value(x[k]);
    for (const uint32_t mode : {2u, 3u}) {
        // The set works through pointers and moves the patterns themselves, so each mode gets its
        // own copies; otherwise mode 3 would start from what mode 2 left behind.
        CGaussPatternFunctor pa = a;
        CGaussPatternFunctor pb = b;
        CParameterFunctor f(3, std::vector<CPatternFunctor*>{&pa, &pb}, mode);
        EXPECT_EQ(f.GetFirstInteger(), 2u);
        EXPECT_EQ(f.SetParameters({5.0, 2.0, 14.0, 0.5}), 4u);
        EXPECT_EQ(f.SetFreeParameters({3.0, -1.0}), 2u);
        // In mode 2 a free value of 3.0 moves the pattern by 0.1 * 3 to 5.3, while mode 3 accepts
        // the two values but holds the position. The offsets then go back to 0 for mode 2, since
        // the data belong to unmoved patterns.
        EXPECT_EQ(pa.GetReferencePosition(), mode == 2 ? 5.3 : 5.0) << mode;
        if (mode == 2)
            f.SetFreeParameters({0.0, 0.0});
        std::vector<double> r = y;
        EXPECT_EQ(f.Residuals(x, r, -1), 1) << mode;
        std::vector<double> p;
        f.GetParameters(p);
        EXPECT_NEAR(p[1], 6.0, 1e-10) << mode;
        EXPECT_NEAR(p[3], 3.5, 1e-10) << mode;
        for (size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(r[k], 0.0, 1e-9) << mode << " " << k;
    }
}

TEST(PatternSetFunctor, ResidualsFollowEveryChangeSinceTheLastEvaluation)
{
    // Three overlapping patterns; each case changes something between two
    // evaluations, and the second must equal a first evaluation of a set
    // built with the change already made.
    struct SState
    {
        std::vector<double> x = Grid(0.0, 0.1, 200);
        std::vector<double> y;
        CGaussPatternFunctor a{{5.0, 6.0}, 0.2, {1.0, 0.5}};
        CGaussPatternFunctor b{{8.0, 9.0}, 0.3, {1.0, 0.8}};
        CGaussPatternFunctor c{{11.0}, 0.25, {1.0}};
    };
    struct SCase
    {
        const char* name;
        void (*change)(SState&, CParameterFunctor&);
    };
    const SCase cases[] = {
        {"measurements", [](SState& s, CParameterFunctor&) { for (double& v : s.y) v = 1.3 * v + 0.01; }},
        {"one pattern moved", [](SState&, CParameterFunctor& f) { f.SetFreeParameters({0.0, 1.5, 0.0}); }},
        {"a window bound", [](SState& s, CParameterFunctor&) { s.b.SetLowerBound(75.0); }},
        {"the grid", [](SState& s, CParameterFunctor&) { s.x = Grid(0.05, 0.1, 200); }},
        {"the reference weights",
         [](SState&, CParameterFunctor& f) { f.SetParameters({5.0, 2.0, 8.0, 1.5, 11.0, 0.5}); }},
    };
    // Both runs build the same state and make the same change; they differ just in the evaluation
    // before it. Equal results mean that nothing kept from that evaluation outlived what it was
    // computed from.
    auto evaluate = [](const SCase& c, bool before)
    {
        SState s;
        s.a.SetLowerBound(30.0);
        s.a.SetUpperBound(90.0);
        s.b.SetLowerBound(60.0);
        s.b.SetUpperBound(120.0);
        s.c.SetLowerBound(90.0);
        s.c.SetUpperBound(150.0);
        for (const double v : s.x)
            s.y.push_back(3.0 * s.a.Value(v + 0.05) + 2.0 * s.b.Value(v) + s.c.Value(v - 0.1));
        CParameterFunctor f(3, std::vector<CPatternFunctor*>{&s.a, &s.b, &s.c}, 2);
        f.SetParameters({5.0, 2.0, 8.0, 1.0, 11.0, 1.0});
        f.SetFreeParameters({0.5, 0.0, -0.5});
        std::vector<double> r = s.y;
        if (before)
            f.Residuals(s.x, r, -1);
        c.change(s, f);
        // Reloads the measurements after the change, both because the first evaluation overwrote r
        // and because one case alters s.y itself.
        r = s.y;
        f.Residuals(s.x, r, -1);
        std::vector<double> p;
        f.GetParameters(p);
        // The weights are appended to the residuals, so one comparison covers both results.
        r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    for (const SCase& c : cases)
        EXPECT_EQ(evaluate(c, true), evaluate(c, false)) << c.name;
}

TEST(PatternSetFunctor, WeightsSolveTheNormalEquationsOfTheValuesAboveTheFloor)
{
    // Lines seven widths apart leave gaps of exact zeros inside a profile,
    // and a profile ends inside its window; the products and right-hand
    // sides must count exactly the grid points where both (or the one)
    // profile exceeds 1e-12, summed in grid order, whatever part of a window
    // they skip.
    const std::vector<double> x = Grid(0.0, 0.05, 400);
    // The lines of a reach 7 * 0.2 = 1.4 to either side and cover 3.6 to 6.4 and 7.6 to 10.4, with
    // exact zeros between. Its window runs from 3 to 12.5, so the profile also ends inside it.
    CGaussPatternFunctor a({5.0, 9.0}, 0.2, {1.0, 0.6});
    CGaussPatternFunctor b({6.9, 8.0}, 0.15, {0.7, 1.0});
    CGaussPatternFunctor c({12.0, 12.4, 16.0}, 0.5, {1.0, 0.9, 0.3});
    const double bounds[3][2] = {{60.0, 250.0}, {120.0, 200.0}, {150.0, 399.0}};
    std::vector<CPatternFunctor*> patterns = {&a, &b, &c};
    for (size_t j = 0; j < 3; ++j) {
        patterns[j]->SetLowerBound(bounds[j][0]);
        patterns[j]->SetUpperBound(bounds[j][1]);
    }
    std::vector<double> y(x.size());
    for (size_t k = 0; k < x.size(); ++k)
        y[k] = 3.0 * a.Value(x[k] + 0.02) + 2.0 * b.Value(x[k]) + c.Value(x[k] - 0.03) + 0.1 * std::sin(x[k]);
    const std::vector<double> references = {5.0, 2.0, 6.9, 1.5, 12.0, 0.5};
    CParameterFunctor f(3, patterns, 2);
    ASSERT_EQ(f.SetParameters(references), 6u);
    f.SetFreeParameters({0.0, 0.0, 0.0});
    std::vector<double> r = y;
    ASSERT_EQ(f.Residuals(x, r, -1), 1);
    std::vector<double> fitted;
    f.GetParameters(fitted);

    constexpr double floor = 1e-12;
    std::vector<std::vector<double>> profiles(3);
    size_t lo[3] = {};
    size_t hi[3] = {};
    for (size_t j = 0; j < 3; ++j) {
        ASSERT_TRUE(CEMGaussPatternFunctorImp::Window(*patterns[j], x.size(), lo[j], hi[j]));
        const std::vector<double> window(x.begin() + static_cast<std::ptrdiff_t>(lo[j]),
                                         x.begin() + static_cast<std::ptrdiff_t>(hi[j] + 1));
        patterns[j]->Values(window, profiles[j]);
        // The solve works on profiles already scaled by their reference weights, so its unknowns
        // are factors. That is why the final check multiplies them by the references again.
        for (double& v : profiles[j])
            v *= references[2 * j + 1];
    }
    // Outside its window a pattern counts as 0, so the sums over the whole grid below pick up just
    // the points that two windows share.
    auto at = [&](size_t j, size_t g) { return g >= lo[j] && g <= hi[j] ? profiles[j][g - lo[j]] : 0.0; };
    DenseMatrix products(3, 3);
    std::vector<double> rhs(3, 0.0);
    bool gapInside = false;
    for (size_t r0 = 0; r0 < 3; ++r0) {
        for (size_t g = lo[r0]; g <= hi[r0]; ++g) {
            if (at(r0, g) > floor)
                rhs[r0] += y[g] * at(r0, g);
            // Notes a point of exact 0 right after one above the floor. The cut makes this step
            // sharp: at 7 widths a line still has exp(-24.5), about 2.3e-11, of its height. The
            // assertion after the loops makes sure the data contain such a step.
            gapInside = gapInside || (g > lo[r0] && at(r0, g) == 0.0 && at(r0, g - 1) > floor);
        }
        for (size_t c0 = r0; c0 < 3; ++c0) {
            double sum = 0.0;
            for (size_t g = 0; g < x.size(); ++g)
                if (at(r0, g) > floor && at(c0, g) > floor)
                    sum += at(r0, g) * at(c0, g);
            products(r0, c0) = sum;
        }
    }
    ASSERT_TRUE(gapInside);
    std::vector<double> weights;
    ASSERT_EQ(SolveCachedNormalEquations(products, rhs, false, weights), 0);
    for (size_t j = 0; j < 3; ++j)
        EXPECT_EQ(fitted[2 * j + 1], references[2 * j + 1] * weights[j]) << j;
}

TEST(PatternSetFunctor, ModeOneWeightsAreParameters)
{
    CGaussPatternFunctor a({5.0}, 0.2, {1.0});
    CGaussPatternFunctor b({14.0}, 0.3, {1.0});
    CParameterFunctor f(3, std::vector<CPatternFunctor*>{&a, &b}, 1);
    f.SetParameters({6.0, 2.0, 13.0, 0.5});
    std::vector<double> p;
    f.GetParameters(p);
    // The references move the patterns at once, a from 5 to 6. Before any free value is set the
    // weights are 1.2 times the references: 2 * 1.2 = 2.4 and 0.5 * 1.2 = 0.6.
    EXPECT_EQ(p, (std::vector<double>{6.0, 2.4, 13.0, 0.6}));
    EXPECT_EQ(a.GetReferencePosition(), 6.0);
    EXPECT_EQ(f.Value(6.0), 2.4);
    const std::vector<double> x = {5.0, 6.0, 13.0};
    std::vector<double> y = {1.0, 1.0, 1.0};
    EXPECT_EQ(f.Residuals(x, y, -1), 1);
    // The sign is model minus data: 2.4 - 1 = 1.4 at the first pattern and 0.6 - 1 = -0.4 at the
    // second.
    EXPECT_NEAR(y[1], 1.4, 1e-12);
    EXPECT_NEAR(y[2], -0.4, 1e-12);
}

TEST(PatternSetFunctor, ProfilesTakenBackAfterAStepEqualFreshOnes)
{
    // A numeric Jacobian moves one pattern per column and the previous one
    // back; the set keeps each pattern's profile from before its last change
    // and takes it back when it is needed again. Every evaluation of the
    // walk below must give, bit for bit, what a set built at that state
    // gives in its first evaluation, also where a point is left and reached
    // again across a change of window, grid or marked pattern.
    struct SStep
    {
        std::vector<double> offsets;
        double lowerB;
        double gridStart;
        bool markB;
        double measurementScale = 1.0;
    };
    const std::vector<double> base = {0.5, 0.0, -0.5};
    const SStep walk[] = {
        {base, 60.0, 0.0, false},
        {{0.5 + 1e-8, 0.0, -0.5}, 60.0, 0.0, false}, // column 1
        {{0.5, 1e-8, -0.5}, 60.0, 0.0, false},       // column 2: a back
        {{0.5, 0.0, -0.5 + 1e-8}, 60.0, 0.0, false}, // column 3: b back
        {base, 60.0, 0.0, false},                    // c back
        {{0.5 + 1e-8, 0.0, -0.5}, 75.0, 0.0, false}, // a moved, b's window narrowed
        {base, 60.0, 0.0, false},                    // both back: b's spare is the narrow one
        {{0.5, 1e-8, -0.5}, 60.0, 0.05, false},      // a new grid
        {base, 60.0, 0.0, false},                    // back to the first grid
        {{0.5, 1e-8, -0.5}, 60.0, 0.0, false},
        {base, 60.0, 0.0, true},                     // b back, but marked dirty
        {{0.6, 0.1, -0.4}, 60.0, 0.0, false},        // a trial step moving all
        {base, 60.0, 0.0, false},
        {{0.5 + 1e-8, 0.0, -0.5}, 60.0, 0.0, false, 1.5}, // new measurements
        {base, 60.0, 0.0, false, 1.5},
        {{0.5, 1e-8, -0.5}, 60.0, 0.0, false},            // the first ones again
        {base, 60.0, 0.0, false},
    };
    struct SSet
    {
        std::vector<double> y;
        CGaussPatternFunctor a{{5.0, 6.0}, 0.2, {1.0, 0.5}};
        CGaussPatternFunctor b{{8.0, 9.0}, 0.3, {1.0, 0.8}};
        CGaussPatternFunctor c{{11.0}, 0.25, {1.0}};
        // Declared after the patterns because it is built from their addresses. A copy of an SSet
        // would still point at the patterns of the original.
        CEMGaussPatternFunctorImp f{std::vector<CPatternFunctor*>{&a, &b, &c}, 2};
        SSet()
        {
            a.SetLowerBound(30.0);
            a.SetUpperBound(90.0);
            // The lower bound of b is missing here because Evaluate sets it on each step.
            b.SetUpperBound(120.0);
            c.SetLowerBound(90.0);
            c.SetUpperBound(150.0);
            for (const double v : Grid(0.0, 0.1, 200))
                y.push_back(3.0 * a.Value(v + 0.05) + 2.0 * b.Value(v) + c.Value(v - 0.1));
            f.SetParameters({5.0, 2.0, 8.0, 1.0, 11.0, 1.0});
        }
        std::vector<double> Evaluate(const SStep& s)
        {
            b.SetLowerBound(s.lowerB);
            f.SetFreeParameters(s.offsets);
            // The mark follows the new offsets, so it falls on b after it has returned to its base
            // position, where a kept profile would otherwise look usable.
            if (s.markB)
                f.MarkPatternDirty(1);
            std::vector<double> r = y;
            for (double& v : r)
                v *= s.measurementScale;
            f.Residuals(Grid(s.gridStart, 0.1, 200), r, -1);
            std::vector<double> p;
            f.GetParameters(p);
            r.insert(r.end(), p.begin(), p.end());
            return r;
        }
    };
    SSet kept;
    for (size_t i = 0; i < std::size(walk); ++i) {
        // A new set for each step has nothing kept from earlier ones, while kept carries its
        // history through the whole walk.
        SSet fresh;
        EXPECT_EQ(kept.Evaluate(walk[i]), fresh.Evaluate(walk[i])) << "step " << i;
    }
}
