// Convex-hull baseline version 1 against SciPy: the natural cubic spline
// through the anchors equals scipy.interpolate.CubicSpline with natural
// ends at every x of the spectrum, inside the anchors and beyond them, and
// the filter subtracts exactly that spline (negative results set to 0).
// fixtures/make_hull_spline_fixture.py writes the spectrum, the anchors the
// construction gives on it and SciPy's spline through them.
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/ConvexHull.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/core/SplineNumerics.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
#include "fixtures/hull_spline_fixture.inc"
} // namespace

using namespace KORU::QOR;

namespace
{

constexpr uint32_t kHullV1 = 6;
constexpr uint32_t kSquareSmoothing = 3;
constexpr double kStiffness = 0.8;
constexpr double kNaturalEnd = 1e100;
// The filter works on the points from the range's start index up to the
// one before its end index: 0 to n - 2 without a range, and 40 to 259 for
// the range x[40] to x[260].
constexpr int32_t kRangeFirst = 40;
constexpr int32_t kRangeLast = 259;

struct SCase
{
    const char* what;
    bool ranged;
    const std::vector<double>& anchorX;
    const std::vector<double>& anchorY;
    const std::vector<double>& baseline;
};

const SCase kCases[] = {
    {"no range: indexes 0 to 298", false, kHullSplineWholeAnchorX, kHullSplineWholeAnchorY, kHullSplineWholeBaseline},
    {"indexes 40 to 259", true, kHullSplineRangeAnchorX, kHullSplineRangeAnchorY, kHullSplineRangeBaseline},
};

// Relative to the spectrum's scale: the spline values lie in the hundreds.
double Tolerance(double expected)
{
    return 1e-9 * std::max(1.0, std::fabs(expected));
}

class ConvexHullSplineReference : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:

    // The anchors of version 1 with stiffness 0.8 on the interval first..last:
    // the box smoothing of half-width 7 over the whole spectrum, the simple
    // hull construction with arch width 255, the anchors between x[first]
    // and x[last], and no end anchor on the x of the last interior one.
    static void VersionOneAnchors(int32_t first, int32_t last, std::vector<double>& bx, std::vector<double>& by)
    {
        const std::vector<double>& x = kHullSplineX;
        std::vector<double> smoothed = kHullSplineY;
        CSquareParameter square;
        square.SetWidth(7);
        square.SetCycles(1);
        uint32_t status = 0;
        CFilter smoothing(kSquareSmoothing, square, &status);
        ASSERT_EQ(status, 1u);
        smoothing.Filter(&x, &smoothed, &status);
        ASSERT_EQ(status, 1u);
        CConvexHullConstruction hull;
        hull.SetCurvatureDivisor(4000.0);
        std::vector<double> hx;
        std::vector<double> hy;
        hull.BuildHullPoints(x, smoothed, first, last, HullArchWidth(kStiffness), EHullForm::Simple, hx, hy);
        const auto a = static_cast<size_t>(first);
        const auto e = static_cast<size_t>(last);
        CConvexHullConstruction::BuildAnchors(hx, hy, {x[a], x[a], x[e], x[e]}, bx, by);
        if (bx.size() >= 2 && bx[bx.size() - 1] == bx[bx.size() - 2])
        {
            bx.pop_back();
            by.pop_back();
        }
    }
};

int32_t FirstIndex(const SCase& c)
{
    return c.ranged ? kRangeFirst : 0;
}

int32_t LastIndex(const SCase& c)
{
    return c.ranged ? kRangeLast : static_cast<int32_t>(kHullSplineX.size()) - 2;
}

TEST_F(ConvexHullSplineReference, ConstructionGivesTheFixturesAnchors)
{
    // The SciPy spline below is only a reference while the construction
    // still yields the anchors it was computed through.
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> bx;
        std::vector<double> by;
        VersionOneAnchors(FirstIndex(c), LastIndex(c), bx, by);
        ASSERT_EQ(bx.size(), c.anchorX.size());
        for (size_t k = 0; k < bx.size(); ++k)
        {
            EXPECT_DOUBLE_EQ(bx[k], c.anchorX[k]) << k;
            EXPECT_DOUBLE_EQ(by[k], c.anchorY[k]) << k;
        }
    }
}

TEST_F(ConvexHullSplineReference, NaturalSplineEqualsScipysAtEveryXInsideAndBeyondTheAnchors)
{
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> second;
        ASSERT_EQ(SplineSecondDerivatives(c.anchorX, c.anchorY, kNaturalEnd, kNaturalEnd, second), 1u);
        // Natural ends: no curvature at the first and last anchor.
        EXPECT_EQ(second.front(), 0.0);
        EXPECT_NEAR(second.back(), 0.0, 1e-12);
        std::vector<double> values(kHullSplineX.size());
        ASSERT_EQ(SplineInterpolateVector(c.anchorX, c.anchorY, second, kHullSplineX, values), 1u);
        for (size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_NEAR(values[i], c.baseline[i], Tolerance(c.baseline[i])) << "x = " << kHullSplineX[i];
        }
    }
}

TEST_F(ConvexHullSplineReference, VersionOneSubtractsScipysSplineAndSetsNegativeValuesToZero)
{
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CConvexHullBaseLineParameter p;
        if (c.ranged)
        {
            p.SetRangeStart(kHullSplineX[static_cast<size_t>(kRangeFirst)]);
            p.SetRangeEnd(kHullSplineX[static_cast<size_t>(kRangeLast) + 1]);
        }
        CFilter filter(kHullV1, p, nullptr);
        std::vector<double> y = kHullSplineY;
        uint32_t status = 0;
        filter.Filter(&kHullSplineX, &y, &status);
        ASSERT_EQ(status, 1u);
        // The spline is subtracted over the whole spectrum, continued beyond
        // the anchors of a range.
        for (size_t i = 0; i < y.size(); ++i)
        {
            const double expected = std::max(0.0, kHullSplineY[i] - c.baseline[i]);
            EXPECT_NEAR(y[i], expected, Tolerance(kHullSplineY[i])) << "x = " << kHullSplineX[i];
        }
    }
}

} // namespace
