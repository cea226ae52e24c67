// The convex-hull baselines through the filter handle: refused input and
// ranges, the worker's refusal, the calibration of a run, flat and peaked
// spectra, and what each version leaves in the result.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/ConvexHullBaseLine.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/functions/FunctionRegistration.h"

#include "BaseLineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

// These numbers are both the type ids handed to RunFilter and the keys of the switch in
// ParameterOf, which spells 21 and 22 as literals. If a constant changes, its case label must
// change with it, or the default branch returns the version 1 parameter.
constexpr uint32_t kHullV1 = 6;
constexpr uint32_t kHullV2 = 21;
constexpr uint32_t kHullV3 = 22;

// The caller owns the returned parameter, seen through the base class, which is enough for the
// range setters. Tests that need a version's own settings cast it back. Type 6 has no case of its
// own and lands in the default branch.
std::unique_ptr<CBaseLineParameter> ParameterOf(uint32_t type)
{
    switch (type)
    {
    case 21:
        return std::make_unique<CConvexHullV2BaseLineParameter>();
    case 22:
        return std::make_unique<CConvexHullV3BaseLineParameter>();
    default:
        return std::make_unique<CConvexHullBaseLineParameter>();
    }
}


// The argument is the point index, not the x value. The tests subtract this line from the input to
// get the height a peak should keep: Ramp(300) is 215 and Ramp(700) is 235.
double Ramp(double t)
{
    return 200.0 + 0.05 * t;
}

// A rising baseline with two Gaussian peaks.
std::vector<double> Peaked(size_t n)
{
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        const auto t = static_cast<double>(i);
        // The apexes sit at indexes 300 and 700, so the length chosen by a test decides what it
        // contains: 50 points are practically the bare ramp, 400 or 600 hold the first peak, 1000
        // hold both. At index 300 the value is 215 + 2000 = 2215.
        y[i] = Ramp(t) + 2000.0 * std::exp(-0.5 * std::pow((t - 300.0) / 4.0, 2.0)) +
               800.0 * std::exp(-0.5 * std::pow((t - 700.0) / 5.0, 2.0));
    }
    return y;
}

class ConvexHullBaseLine : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    // The pointers pass through unchecked so that a test can hand in a null y and watch the filter
    // refuse it. The return value is the filter's status.
    static uint32_t Run(uint32_t type, const CBaseLineParameter& p, const std::vector<double>* x,
                        std::vector<double>* y, CBaseLineResult* result = nullptr)
    {
        return RunFilter(type, p, x, y, result);
    }
};

TEST_F(ConvexHullBaseLine, RefusedInputAndRangesChangeNothing)
{
    // The axis runs from 100 to 112.25 in steps of 0.25. That places 500 beyond the data, while
    // 104 and 108 are the x of points 16 and 32, so those two cases fail on the order of the
    // bounds alone.
    const std::vector<double> x = Axis(50, 100.0, 0.25);
    const std::vector<double> y50 = Peaked(50);
    struct SCase
    {
        const char* what;
        size_t points;
        size_t xPoints;
        double rangeStart; // < 0: unset
        double rangeEnd;   // < 0: unset
        uint32_t status;
    } cases[] = {
        {"two points", 2, 2, -1, -1, kHullBadRange},
        {"x of another length", 50, 49, -1, -1, kHullBadRange},
        {"range start beyond the data", 50, 50, 500.0, -1, kHullBadRange},
        {"range start after the range end", 50, 50, 108.0, 104.0, kHullBadRange},
        {"range start at the range end", 50, 50, 104.0, 104.0, kHullBadRange},
    };
    for (const uint32_t type : {kHullV1, kHullV2, kHullV3})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ": " << c.what);
            const std::vector<double> xs(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(c.xPoints));
            std::vector<double> y(y50.begin(), y50.begin() + static_cast<std::ptrdiff_t>(c.points));
            // The exact copy is what proves that a refusal leaves y alone, since even a
            // rounding-sized change would break the comparison below.
            const std::vector<double> before = y;
            auto p = ParameterOf(type);
            if (c.rangeStart >= 0)
            {
                p->SetRangeStart(c.rangeStart);
            }
            if (c.rangeEnd >= 0)
            {
                p->SetRangeEnd(c.rangeEnd);
            }
            // A fresh result for each case means that a baseline function found afterwards could
            // only come from the refused run.
            CBaseLineResult result;
            EXPECT_EQ(Run(type, *p, &xs, &y, &result), c.status);
            EXPECT_EQ(y, before);
            CFunction f;
            EXPECT_FALSE(result.GetBaselineFunction(f));
        }
        // A null y has its own status, distinct from a bad range. The x and the parameter are
        // acceptable here, so the missing y is the only reason to refuse.
        EXPECT_EQ(Run(type, *ParameterOf(type), &x, nullptr), kHullMissingY);
    }
}

TEST_F(ConvexHullBaseLine, VersionOneOnTooFewPointsForItsSmoothingKeepsYAndReportsTheRefusal)
{
    // s = 0.8 smooths with half-width 7: 3 to 7 points are refused with
    // 1902 and y stays as it was.
    for (size_t n = 3; n <= 7; ++n)
    {
        const std::vector<double> x = Axis(n, 100.0, 0.25);
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i)
        {
            // The seven values are -1, 1, 3, 0, 2, -1, 1. The negative ones matter: version 1 sets
            // negative results to 0, so a run that got as far as clipping would show up in the
            // comparison.
            y[i] = static_cast<double>((i * 7) % 5) - 1.0;
        }
        const std::vector<double> before = y;
        EXPECT_EQ(Run(kHullV1, CConvexHullBaseLineParameter(), &x, &y), 1902u) << n;
        EXPECT_EQ(y, before) << n;
    }
}

TEST_F(ConvexHullBaseLine, VersionsTwoAndThreeOnTooFewPointsForTheirSmoothingKeepYAndStillEstimateTheNoise)
{
    // The range 105 to 106 holds the four points 20 to 23: the half-width 4
    // smoothing refuses them, y is restored and no baseline function is
    // made, but the noise estimate still runs on the unchanged y and its
    // status is the filter's.
    const std::vector<double> x = Axis(50, 100.0, 0.25);
    const std::vector<double> input = Peaked(50);
    for (const uint32_t type : {kHullV2, kHullV3})
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        std::unique_ptr<CBaseLineParameter> p = ParameterOf(type);
        p->SetRangeStart(105.0);
        p->SetRangeEnd(106.0);
        SHistogramNoiseChoice choice;
        if (type == kHullV2)
        {
            // The expected noise for version 2 comes from these fixed settings, whereas version 3
            // derives its choice from the parameter. The version field counts noise estimators,
            // not hull versions.
            choice.version = 1;
            choice.maxSegments = 100;
            choice.floor = 1.0;
        }
        else
        {
            choice = ChooseHistogramNoise(dynamic_cast<const CConvexHullV3BaseLineParameter&>(*p));
        }
        double expectedLevel = 0.0;
        CFunction expectedNoise;
        // The estimate is computed on the untouched input and over the parameter's range, giving
        // the status, level and function the filter must arrive at when it skips the baseline.
        const uint32_t expected = EstimateHistogramNoise(choice, x, input, 105.0, 106.0, expectedLevel, expectedNoise);
        std::vector<double> y = input;
        CBaseLineResult result;
        EXPECT_EQ(Run(type, *p, &x, &y, &result), expected);
        EXPECT_EQ(y, input);
        CFunction f;
        EXPECT_FALSE(result.GetBaselineFunction(f));
        EXPECT_TRUE(result.GetNoiseFunction(f));
        // A level of -1 is a starting value that differs from the 0 used for the expected level,
        // so the two variables do not agree merely by being left alone.
        double level = -1.0;
        ASSERT_TRUE(result.GetLevel(level));
        EXPECT_EQ(level, expectedLevel);
    }
}

TEST_F(ConvexHullBaseLine, FlatSpectrumBecomesZero)
{
    const std::vector<double> x = Axis(200, 100.0, 0.25);
    for (const uint32_t type : {kHullV1, kHullV2, kHullV3})
    {
        std::vector<double> y(200, 55.0);
        // The status is dropped on purpose: for versions 2 and 3 it can be the noise estimate's,
        // which says nothing about whether the baseline was removed.
        Run(type, *ParameterOf(type), &x, &y);
        for (size_t i = 0; i < y.size(); ++i)
        {
            EXPECT_NEAR(y[i], 0.0, 1e-9) << type << " at " << i;
        }
    }
}

TEST_F(ConvexHullBaseLine, PeaksStandOnAZeroBaselineAndVersionOneLeavesTheResultEmpty)
{
    const std::vector<double> x = Axis(1000, 100.0, 0.25);
    const std::vector<double> input = Peaked(1000);
    std::vector<double> y = input;
    CBaseLineResult result;
    EXPECT_EQ(Run(kHullV1, CConvexHullBaseLineParameter(), &x, &y, &result), 1u);
    EXPECT_TRUE(std::all_of(y.begin(), y.end(), [](double v) { return v >= 0.0; }));
    // Far from the peaks the baseline is removed; the apexes keep their
    // height over the baseline.
    for (const size_t i : {0u, 50u, 150u, 500u, 900u})
    {
        EXPECT_NEAR(y[i], 0.0, 1e-6) << i;
    }
    // The last point lies after the interval, where the box smoothing's
    // clamped end bends the anchors a little below the ramp.
    EXPECT_LT(y[999], 5.0);
    // The expected height is 2215 - 215 = 2000, and 800 for the second peak. The tolerance of 1
    // leaves room for the spline to differ slightly from the ramp beneath a peak, where no anchors
    // lie on the ramp.
    EXPECT_NEAR(y[300], input[300] - Ramp(300.0), 1.0);
    EXPECT_NEAR(y[700], input[700] - Ramp(700.0), 1.0);
    CFunction f;
    double level = 0.0;
    EXPECT_FALSE(result.GetBaselineFunction(f));
    EXPECT_FALSE(result.GetNoiseFunction(f));
    EXPECT_FALSE(result.GetLevel(level));
}

TEST_F(ConvexHullBaseLine, WithoutXOrCalibrationTheIndexesServeAndTheParameterKeepsNoCalibration)
{
    std::vector<double> withX = Peaked(400);
    std::vector<double> withoutX = withX;
    const std::vector<double> indexes = Axis(400, 0.0, 1.0);
    // The implementation class is used directly instead of the handle, because the test looks at
    // its transformator, parameter and curvature divisor after the run.
    CConvexHullBaseLineImp filter;
    uint32_t status = 0;
    filter.Filter(nullptr, &withoutX, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_FALSE(filter.GetTransformator());
    TransformatorPtr held;
    EXPECT_FALSE(dynamic_cast<const CBaseFilterParameter&>(*filter.GetParameter()).GetCalibrationTransformator(held));
    EXPECT_EQ(filter.GetCurvatureDivisor(), 4000.0);
    // The same object filters again, now with the indexes given as x. Exact equality therefore
    // also requires that the first run left nothing behind that alters the second.
    filter.Filter(&indexes, &withX, &status);
    EXPECT_EQ(withoutX, withX);
}

TEST_F(ConvexHullBaseLine, LeadingZerosStayAndTheBaselineStartsAtTheFirstMaximum)
{
    const std::vector<double> x = Axis(1000, 100.0, 0.25);
    std::vector<double> input = Peaked(1000);
    // The step from 0 to Ramp(50) = 202.5 begins a rise that continues up the ramp into the first
    // peak, which is why the maximum ending it lies as far on as index 300.
    std::fill(input.begin(), input.begin() + 50, 0.0);
    for (const uint32_t type : {kHullV2, kHullV3})
    {
        std::vector<double> y = input;
        CBaseLineResult result;
        Run(type, *ParameterOf(type), &x, &y, &result);
        // The interval starts where the rise after the zeros ends: the apex
        // of the first peak. Up to there the baseline is 0 and y stays.
        for (size_t i = 0; i < 300; ++i)
        {
            // Equality is exact because a baseline of 0 must not alter these points even by
            // rounding. The loop stops before 300, the apex where the interval starts.
            ASSERT_EQ(y[i], input[i]) << type << " at " << i;
        }
        CFunction baseline;
        ASSERT_TRUE(result.GetBaselineFunction(baseline));
        EXPECT_NEAR(y[500], 0.0, 1.0) << type;
        EXPECT_NEAR(y[700], input[700] - Ramp(700.0), 5.0) << type;
    }
}

TEST_F(ConvexHullBaseLine, ClipNegativeDecidesWhetherNegativeValuesStay)
{
    const std::vector<double> x = Axis(600, 100.0, 0.25);
    std::vector<double> input = Peaked(600);
    // Lowering only every seventh point leaves its neighbours on the ramp, so the smoothed line
    // stays above the dips and subtraction makes them negative.
    for (size_t i = 0; i < input.size(); i += 7)
    {
        input[i] -= 3.0; // dips below the hull's smoothed line
    }
    for (const uint32_t type : {kHullV2, kHullV3})
    {
        for (const bool clip : {true, false})
        {
            std::unique_ptr<CBaseLineParameter> p = ParameterOf(type);
            if (type == kHullV2)
            {
                dynamic_cast<CConvexHullV2BaseLineParameter&>(*p).SetClipNegative(clip);
            }
            else
            {
                dynamic_cast<CConvexHullV3BaseLineParameter&>(*p).SetClipNegative(clip);
            }
            std::vector<double> y = input;
            Run(type, *p, &x, &y);
            const double lowest = *std::min_element(y.begin(), y.end());
            if (clip)
            {
                // Clipping writes an exact 0, so no tolerance is used; a smallest value that was
                // merely tiny and positive would mean that nothing had been clipped.
                EXPECT_EQ(lowest, 0.0) << type;
            }
            else
            {
                EXPECT_LT(lowest, 0.0) << type;
            }
        }
    }
}

TEST_F(ConvexHullBaseLine, VersionThreeGivesVersionTwosBaselineAndBothFillTheResult)
{
    // No anchor distance and 399 points: the thinning merges nothing but
    // the end anchor, so the two refinements must give the same baseline.
    // (Where it merges, version 3's 0.99999999 rule may pick another of
    // near-equal gaps.)
    const std::vector<double> x = Axis(400, 300.0, 1.0);
    std::vector<double> input = Peaked(400);
    std::vector<double> y2 = input;
    std::vector<double> y3 = input;
    CBaseLineResult r2;
    CBaseLineResult r3;
    CConvexHullV2BaseLineParameter p2;
    CConvexHullV3BaseLineParameter p3;
    p2.SetMinAnchorDistance(0.0);
    p3.SetMinAnchorDistance(0.0);
    Run(kHullV2, p2, &x, &y2, &r2);
    Run(kHullV3, p3, &x, &y3, &r3);
    EXPECT_EQ(y2, y3);
    CFunction b2;
    CFunction b3;
    CFunction noise;
    double level = 0.0;
    ASSERT_TRUE(r2.GetBaselineFunction(b2));
    ASSERT_TRUE(r3.GetBaselineFunction(b3));
    // The positions include the first and last x, 300 and 699, so the ends of the two functions
    // are compared as well as the inside.
    for (const double at : {300.0, 310.0, 340.0, 500.0, 699.0})
    {
        EXPECT_EQ(b2.GetValue(at, 0), b3.GetValue(at, 0)) << at;
    }
    for (const CBaseLineResult* r : {&r2, &r3})
    {
        EXPECT_TRUE(r->GetNoiseFunction(noise));
        EXPECT_TRUE(r->GetLevel(level));
    }
}

TEST_F(ConvexHullBaseLine, VersionThreeRunsTheEstimatorItsSettingsChoose)
{
    const std::vector<double> x = Axis(3000, 500.0, 0.01);
    std::vector<double> input = Peaked(3000);
    // The fixed seed makes runs repeatable. The expected level is computed from the same data, so
    // the test does not depend on the particular numbers the distribution yields.
    std::mt19937_64 rng(22);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (double& v : input)
    {
        v += noise(rng);
    }
    struct SCase
    {
        bool option4;
        bool option11;
        uint32_t version;
    } cases[] = {{true, false, 1}, {false, true, 3}, {false, false, 2}, {true, true, 1}};
    // The table fixes the precedence: option 4 gives estimator 1 even when option 11 is set too,
    // option 11 alone gives 3, and neither gives 2.
    for (const SCase& c : cases)
    {
        CConvexHullV3BaseLineParameter p;
        if (c.option4)
        {
            p.CHistogramNoiseParameter::SetOption4(true);
        }
        if (c.option11)
        {
            p.SetOption11(true);
        }
        std::vector<double> y = input;
        CBaseLineResult result;
        const uint32_t status = Run(kHullV3, p, &x, &y, &result);
        SHistogramNoiseChoice choice = ChooseHistogramNoise(p);
        EXPECT_EQ(choice.version, c.version);
        double expectedLevel = 0.0;
        CFunction expectedFunction;
        // The reference estimate takes y after the run, not the input, because the filter
        // estimates noise on the spectrum with its baseline already removed. Passing the input
        // would measure the ramp as well.
        EXPECT_EQ(status, EstimateHistogramNoise(choice, x, y, x.front(), x.back(), expectedLevel, expectedFunction));
        double level = 0.0;
        ASSERT_TRUE(result.GetLevel(level));
        EXPECT_EQ(level, expectedLevel) << c.version;
    }
}

} // namespace
