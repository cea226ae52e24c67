/*
 * Checks the minimiser and the root finder of CBrentSolver on functions whose answers are known in
 * closed form. Each function is wrapped in a CountingFunctor, which the solver calls and whose
 * counter the test reads afterwards, so the cost in evaluations can be pinned down along with the
 * result. Result and status come back through reference arguments. The tests preload both, so that
 * a call which must write them, or must leave the result alone, can be told apart. Status 1 means
 * success, while kNoConvergence goes with an unchanged result.
 */
#include "toolbox/numerics/BrentSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{

using KORU::QOR::CBrentSolver;

// A function object that counts its evaluations.
class CountingFunctor : public KORU::QOR::CDoubleFunctor
{
public:
    explicit CountingFunctor(std::function<double(double)> f) : m_f(std::move(f)) {}

    double Value(double x) override
    {
        ++evaluations;
        return m_f(x);
    }
    uint32_t Values(const std::vector<double>& x, std::vector<double>& out) override
    {
        out.resize(x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            // Goes through Value so that points evaluated in a batch are counted one by one as
            // well.
            out[i] = Value(x[i]);
        }
        return 1;
    }

    int evaluations = 0;

private:
    std::function<double(double)> m_f;
};

double Parabola(double x)
{
    return (x - 1.3) * (x - 1.3);
}

TEST(BrentMinimize, FindsTheParabolaMinimumInFourteenEvaluations)
{
    CountingFunctor f(Parabola);
    double x = -1.0;
    uint32_t status = 0;
    CBrentSolver().Minimize(0.0, 4.0, f, 1e-4, x, status);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(x, 1.3, 1e-4);
    // An exact count: a change to the step rule or the stop test shows up here even if the minimum
    // is still found.
    EXPECT_EQ(f.evaluations, 14);
}

TEST(BrentMinimize, ExchangedEndsGiveTheSameResult)
{
    CountingFunctor f1(Parabola);
    CountingFunctor f2(Parabola);
    double x1 = 0.0, x2 = 0.0;
    uint32_t s1 = 0, s2 = 0;
    CBrentSolver().Minimize(0.0, 4.0, f1, 1e-6, x1, s1);
    CBrentSolver().Minimize(4.0, 0.0, f2, 1e-6, x2, s2);
    EXPECT_EQ(s1, 1u);
    EXPECT_EQ(s2, 1u);
    // Exact equality, because both orders of the ends must lead through the same sequence of
    // points.
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(f1.evaluations, f2.evaluations);
}

TEST(BrentMinimize, ZeroWidthIntervalGivesItsEndWithoutEvaluating)
{
    CountingFunctor f(Parabola);
    double x = 0.0;
    uint32_t status = 0;
    CBrentSolver().Minimize(2.5, 2.5, f, 1e-4, x, status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(f.evaluations, 0);
}

TEST(BrentMinimize, MonotonicFunctionsEndAtTheLowerEnd)
{
    struct Case
    {
        std::function<double(double)> f;
        double expected;
    };
    // The minimum lies on an end of the interval: at 0 for x and at 4 for -x.
    const Case cases[] = {{[](double x) { return x; }, 0.0}, {[](double x) { return -x; }, 4.0}};
    for (const Case& c : cases)
    {
        CountingFunctor f(c.f);
        double x = -100.0;
        uint32_t status = 0;
        CBrentSolver().Minimize(0.0, 4.0, f, 1e-4, x, status);
        EXPECT_EQ(status, 1u);
        // Twice the tolerance passed to Minimize.
        EXPECT_NEAR(x, c.expected, 2e-4);
    }
}

TEST(BrentMinimize, NonConvergenceIsReportedAndLeavesTheOutput)
{
    // A tolerance of 0 becomes one that the stop test cannot meet.
    CountingFunctor f(Parabola);
    double x = 42.0;
    uint32_t status = 1;
    CBrentSolver().Minimize(0.0, 4.0, f, 0.0, x, status);
    EXPECT_EQ(status, CBrentSolver::kNoConvergence);
    EXPECT_EQ(x, 42.0);
    // One evaluation for the starting point and one for each iteration up to the limit.
    EXPECT_EQ(f.evaluations, 1 + CBrentSolver::kIterationLimit);
}

TEST(BrentFindRoot, FindsTheSquareRootOfTwoFromEitherOrder)
{
    const double ends[][2] = {{0.0, 2.0}, {2.0, 0.0}};
    for (const auto& e : ends)
    {
        CountingFunctor f([](double x) { return x * x - 2.0; });
        double root = 0.0;
        uint32_t status = 0;
        CBrentSolver().FindRoot(e[0], e[1], f, 1e-12, root, status);
        EXPECT_EQ(status, 1u);
        EXPECT_NEAR(root, std::sqrt(2.0), 1e-12);
    }
}

TEST(BrentFindRoot, ZeroAtTheSecondAbscissaEndsAtOnce)
{
    CountingFunctor f([](double x) { return x - 3.0; });
    double root = 0.0;
    uint32_t status = 0;
    CBrentSolver().FindRoot(0.0, 3.0, f, 1e-12, root, status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(root, 3.0);
    // The two ends are evaluated first. Since f(3) = 0, no iteration follows.
    EXPECT_EQ(f.evaluations, 2);
}

TEST(BrentFindRoot, WithoutSignChangeEndsNearTheSmallestResidual)
{
    CountingFunctor f([](double x) { return x * x + 1.0; });
    double root = 99.0;
    uint32_t status = 0;
    // f(-1) = 2 and f(2) = 5 have the same sign, and the smallest value, 1, is at 0. Status 1
    // therefore does not prove that a root was found; a caller who needs one has to look at the
    // function value.
    CBrentSolver().FindRoot(-1.0, 2.0, f, 1e-4, root, status);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(root, 0.0, 1e-3);
}

TEST(BrentFindRoot, NonConvergenceIsReportedAndLeavesTheOutput)
{
    // A function that fails everywhere (NaN) leaves only bisection toward
    // the first abscissa; 100 halvings of the interval do not reach the
    // tolerance.
    CountingFunctor f([](double) { return std::numeric_limits<double>::quiet_NaN(); });
    double root = 7.0;
    uint32_t status = 1;
    // After 100 halvings the interval is still about 1e300 / 1.3e30 = 8e269 wide.
    CBrentSolver().FindRoot(0.0, 1e300, f, 0.0, root, status);
    EXPECT_EQ(status, CBrentSolver::kNoConvergence);
    EXPECT_EQ(root, 7.0);
    EXPECT_EQ(f.evaluations, 2 + CBrentSolver::kIterationLimit);
}

} // namespace
