// The convex-hull baselines through the filter handle: refused input and
// ranges, the worker's refusal, the calibration of a run, flat and peaked
// spectra, and what each version leaves in the result.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/ConvexHullBaseLine.h"
#include "toolbox/functions/FunctionRegistration.h"

#include "BaseLineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

constexpr uint32_t kHullV1 = 6;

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
        y[i] = Ramp(t) + 2000.0 * std::exp(-0.5 * std::pow((t - 300.0) / 4.0, 2.0)) +
               800.0 * std::exp(-0.5 * std::pow((t - 700.0) / 5.0, 2.0));
    }
    return y;
}

class ConvexHullBaseLine : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterFunctionObjects();
        RegisterBaseLineFilters();
    }

    static uint32_t Run(uint32_t type, const CBaseLineParameter& p, const std::vector<double>* x,
                        std::vector<double>* y, CBaseLineResult* result = nullptr)
    {
        CFilter filter(type, p, nullptr);
        uint32_t status = 0;
        filter.Filter(x, y, &status);
        if (result != nullptr)
        {
            uint32_t copied = 0;
            filter.GetResult(*result, &copied);
            EXPECT_EQ(copied, 1u);
        }
        return status;
    }
};

TEST_F(ConvexHullBaseLine, RefusedInputAndRangesChangeNothing)
{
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
    for (const uint32_t type : {kHullV1})
    {
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ": " << c.what);
            const std::vector<double> xs(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(c.xPoints));
            std::vector<double> y(y50.begin(), y50.begin() + static_cast<std::ptrdiff_t>(c.points));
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
            CBaseLineResult result;
            EXPECT_EQ(Run(type, *p, &xs, &y, &result), c.status);
            EXPECT_EQ(y, before);
            CFunction f;
            EXPECT_FALSE(result.GetBaselineFunction(f));
        }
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
            y[i] = static_cast<double>((i * 7) % 5) - 1.0;
        }
        const std::vector<double> before = y;
        EXPECT_EQ(Run(kHullV1, CConvexHullBaseLineParameter(), &x, &y), 1902u) << n;
        EXPECT_EQ(y, before) << n;
    }
}

TEST_F(ConvexHullBaseLine, FlatSpectrumBecomesZero)
{
    const std::vector<double> x = Axis(200, 100.0, 0.25);
    for (const uint32_t type : {kHullV1})
    {
        std::vector<double> y(200, 55.0);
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
    CConvexHullBaseLineImp filter;
    uint32_t status = 0;
    filter.Filter(nullptr, &withoutX, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_FALSE(filter.GetTransformator());
    TransformatorPtr held;
    EXPECT_FALSE(dynamic_cast<const CBaseFilterParameter&>(*filter.GetParameter()).GetCalibrationTransformator(held));
    EXPECT_EQ(filter.GetCurvatureDivisor(), 4000.0);
    filter.Filter(&indexes, &withX, &status);
    EXPECT_EQ(withoutX, withX);
}

} // namespace
