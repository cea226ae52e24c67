// The function implementation base and the geometry it stands on: the
// element search in first-match and sum mode, the derivative, the inverse
// with its three phases, the list forms and copies; points and bars.
#include "toolbox/functions/FixedElems.h"
#include "toolbox/functions/FunctionImp.h"
#include "toolbox/functions/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace KORU::QOR;

namespace
{

// A polyline over bars [x_(i-1), x_i] that uses the base's own search.
class CBarsFunction : public CFunctionImp
{
public:
    explicit CBarsFunction(uint32_t levels) : m_nSearchLevels(levels) {}
    std::unique_ptr<IFunctionImp> Clone() const override { return std::make_unique<CBarsFunction>(*this); }
    void Init(const std::vector<double>& x, const std::vector<double>& y, uint32_t*) override
    {
        m_nLevels = m_nSearchLevels;
        for (double v : x)
        {
            AddPoint(v);
        }
        m_vValues = y;
        for (uint32_t i = 1; i < x.size(); ++i)
        {
            const uint32_t e = AddGeomElem(std::make_unique<CBar1dElem>(i - 1, i));
            AddFuncElem(std::make_unique<CLinear1dElem>(e, i - 1, i));
        }
    }
    uint32_t GetType() const override { return 2; }

private:
    uint32_t m_nSearchLevels;
};

// f given as a formula, counting its evaluations, to drive the inverse.
class CFormulaFunction : public CBarsFunction
{
public:
    explicit CFormulaFunction(std::function<double(double)> f) : CBarsFunction(1), m_f(std::move(f)) {}
    double GetValue(double x, uint32_t) override
    {
        ++m_nCalls;
        return m_f(x);
    }
    int m_nCalls = 0;

private:
    std::function<double(double)> m_f;
};

CBarsFunction Polyline(uint32_t levels, const std::vector<double>& x, const std::vector<double>& y)
{
    CBarsFunction f(levels);
    f.Init(x, y, nullptr);
    return f;
}

} // namespace

TEST(FunctionElementSearch, FirstMatchOutsideEveryElementGivesZeroWithTheCursorBackAtTheStart)
{
    CBarsFunction f = Polyline(1, {0.0, 1.0, 2.0}, {1.0, 3.0, 2.0});
    EXPECT_DOUBLE_EQ(f.GetValue(1.5, 1), 2.5);
    EXPECT_EQ(f.Cursor(), 0u); // wrapped after the hit on the last element
    EXPECT_EQ(f.GetValue(0.5, 1), 2.0);
    EXPECT_EQ(f.Cursor(), 1u);
    EXPECT_EQ(f.GetValue(2.1, 1), 0.0);
    EXPECT_EQ(f.Cursor(), 0u);
    // Twice at one x: the same value although the cursor moved past the hit.
    EXPECT_EQ(f.GetValue(0.25, 1), f.GetValue(0.25, 1));

    // Without elements the search ends at once.
    CBarsFunction empty = Polyline(1, {0.0}, {1.0});
    EXPECT_EQ(empty.GetValue(0.0, 1), 0.0);
    EXPECT_EQ(empty.Cursor(), 0u);
}

TEST(FunctionElementSearch, SumModeAddsEveryElementThatHoldsX)
{
    CBarsFunction f = Polyline(0, {0.0, 1.0, 2.0}, {1.0, 3.0, 2.0});
    EXPECT_DOUBLE_EQ(f.GetValue(0.5, 1), 2.0);
    // Both bars hold their shared point (tolerance 1e-8).
    EXPECT_DOUBLE_EQ(f.GetValue(1.0, 1), 6.0);
    EXPECT_EQ(f.GetValue(3.0, 1), 0.0);
}

TEST(FunctionElementSearch, DerivativeIsTheCentralDifferenceAndListsStopAtTheShorterLength)
{
    CBarsFunction f = Polyline(1, {0.0, 1.0, 2.0}, {1.0, 3.0, 2.0});
    EXPECT_NEAR(f.GetDerivative(0.5, 1), 2.0, 1e-9);
    EXPECT_NEAR(f.GetDerivative(1.0, 1), 0.5, 1e-6); // half up, half down
    std::vector<double> y(2, 9.0);
    f.GetValues({0.5, 1.5, 0.25}, y);
    EXPECT_EQ(y.size(), 2u);
    EXPECT_DOUBLE_EQ(y[1], 2.5);
    f.GetDerivatives({0.5, 1.5, 0.25}, y);
    EXPECT_NEAR(y[1], -1.0, 1e-9);
}

TEST(FunctionInverse, BracketNewtonAndBisectionCases)
{
    struct Case
    {
        const char* name;
        std::vector<double> x, y;
        double target, start, lower, upper;
        uint32_t status;
        double expected;
    };
    const Case cases[] = {
        {"Newton inside", {0.0, 1.0, 2.0}, {0.0, 2.0, 4.0}, 3.0, 0.5, 0.0, 2.0, 1, 1.5},
        // No sign change of f - y: the start back with status 0.
        {"no sign change", {0.0, 1.0, 2.0}, {0.0, 2.0, 4.0}, 5.0, 0.5, 0.0, 2.0, 0, 0.5},
        // The start already solves, outside the bracket: status 1.
        {"start outside but solved", {0.0, 1.0, 2.0, 4.0}, {0.0, 10.0, 10.0, 5.0}, 5.0, 4.0, 0.0, 2.0, 1, 4.0},
        // A flat first piece throws Newton out of the bracket: bisection.
        {"Newton leaves the bracket", {0.0, 1.0, 2.0}, {0.0, 0.1, 4.0}, 2.0, 0.5, 0.0, 2.0, 1, 1.0 + 1.9 / 3.9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBarsFunction f = Polyline(1, c.x, c.y);
        uint32_t status = 9;
        double residual = 9.0;
        const double x = f.GetInverseValue(c.target, c.start, c.lower, c.upper, &status, &residual);
        EXPECT_EQ(status, c.status);
        EXPECT_NEAR(x, c.expected, 1e-9);
        EXPECT_NEAR(residual, f.GetValue(x, 1) - c.target, 1e-12);
    }
}

TEST(FunctionInverse, TargetZeroEndsWithStatusZeroAfterAFewPassesNearTheRoot)
{
    // x^2 - 2 is never exactly 0 for a double x: the tolerance 0 is never met.
    CFormulaFunction f([](double x) { return x * x - 2.0; });
    uint32_t status = 9;
    double residual = 9.0;
    const double x = f.GetInverseValue(0.0, 0.2, 0.0, 2.0, &status, &residual);
    EXPECT_EQ(status, 0u);
    EXPECT_NEAR(x, std::sqrt(2.0), 4e-16);
    EXPECT_LT(std::fabs(residual), 1e-15);
    // The bisection stops once its midpoint stays put instead of running out
    // its 10,000 passes.
    EXPECT_LT(f.m_nCalls, 4000);
}

TEST(FunctionInverse, ListsChainTheirStartsAndAnEmptyTargetListEmptiesTheOutputs)
{
    CFormulaFunction f([](double x) { return x * x * x; });
    std::vector<double> xs(3, 0.0);
    std::vector<uint32_t> statuses;
    std::vector<double> residuals;
    f.GetInverseValues({1.0, 8.0, 27.0}, xs, 0.9, 0.0, 4.0, statuses, residuals);
    ASSERT_EQ(statuses.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(statuses[i], 1u);
        EXPECT_NEAR(xs[i], static_cast<double>(i + 1), 1e-9);
    }
    std::vector<double> untouched{4.0, 5.0};
    f.GetInverseValues({}, untouched, 0.9, 0.0, 4.0, statuses, residuals);
    EXPECT_EQ(untouched, (std::vector<double>{4.0, 5.0}));
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(residuals.empty());
}

TEST(FunctionImplementationCopy, CopyEvaluatesLikeItsSourceFromAFreshCursor)
{
    CBarsFunction f = Polyline(1, {0.0, 1.0, 2.0, 4.0}, {1.0, 3.0, 2.0, 0.0});
    f.GetValue(1.5, 1);
    ASSERT_EQ(f.Cursor(), 2u);
    const std::unique_ptr<IFunctionImp> copy = f.Clone();
    EXPECT_EQ(static_cast<CBarsFunction&>(*copy).Cursor(), 0u);
    for (double x : {0.0, 0.3, 1.0, 2.7, 4.0, 5.0})
    {
        EXPECT_EQ(copy->GetValue(x, 1), f.GetValue(x, 1)) << x;
    }
    std::vector<double> xs;
    copy->GetXValues(xs);
    EXPECT_EQ(xs, (std::vector<double>{0.0, 1.0, 2.0, 4.0}));
}

TEST(GeometryBar, ToleranceOnlyForAscendingPointsAndMiddleIndexOnlyAsThirdPoint)
{
    CBarsFunction ascending = Polyline(1, {0.0, 1.0, 2.0, 3.0, 4.0}, {0, 0, 0, 0, 0});
    const CBar1dElem bar(0, 4, 2);
    EXPECT_TRUE(bar.Contains(ascending, 4.0 + 0.5e-8));
    EXPECT_FALSE(bar.Contains(ascending, 4.0 + 2e-8));
    EXPECT_TRUE(bar.Contains(ascending, -0.5e-8));
    EXPECT_EQ(bar.GetPointCount(), 2u);
    EXPECT_EQ(bar.GetLength(ascending), 4.0);
    EXPECT_EQ(bar.GetMeasure(), 4.0);
    EXPECT_EQ(bar.GetPointIndex(2), 2u);
    EXPECT_EQ(bar.GetPointIndex(3), 0u);

    // Points in descending order: the closed interval, no tolerance.
    CBarsFunction descending = Polyline(1, {2.0, 1.0}, {0, 0});
    const CBar1dElem reversed(0, 1);
    EXPECT_TRUE(reversed.Contains(descending, 1.0));
    EXPECT_TRUE(reversed.Contains(descending, 2.0));
    EXPECT_FALSE(reversed.Contains(descending, 2.0 + 0.5e-8));

    // Assignment takes only another bar's indices.
    CBar1dElem target(0, 1);
    target = CSpec1dElem();
    EXPECT_EQ(target.GetPointIndex(1), 1u);
    target = bar;
    EXPECT_EQ(target.GetPointIndex(2), 2u);
}

TEST(GeometryRegion, SpecElementHoldsItsClosedSpanInEitherOrder)
{
    CBarsFunction same = Polyline(1, {3.0, 3.0}, {0, 0});
    const CSpec1dElem region;
    EXPECT_TRUE(region.Contains(same, 3.0));
    EXPECT_FALSE(region.Contains(same, 3.0 + 1e-12));
    CBarsFunction reversed = Polyline(1, {5.0, 1.0}, {0, 0});
    EXPECT_TRUE(region.Contains(reversed, 2.0));
    EXPECT_EQ(region.GetLength(reversed), 4.0);

    CGeomPoint1d p(2.5);
    CGeomPoint1d q(7.0);
    q = p;
    EXPECT_EQ(q.GetCoordinate(), 2.5);
    const CGeomPoint1d copy(q);
    EXPECT_EQ(copy.GetDimension(), 1u);
}
