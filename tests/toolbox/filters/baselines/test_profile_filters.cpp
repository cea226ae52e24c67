// The mean baseline (type 33), the running median (type 32) and the noise
// curve (type 31).
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/ProfileFilters.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/numerics/RunningPercentile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

#include "fixtures/running_median_fixture.inc"

constexpr uint32_t kNoiseCurve = 31;
constexpr uint32_t kRunningMedian = 32;
constexpr uint32_t kMeanBaseLine = 33;

// Builds a rising line with Gaussian noise of sigma 2 and one-point spikes. The engine is seeded,
// so equal arguments give equal data within a build, but std::normal_distribution may yield other
// values with another standard library; the tests therefore compare with references computed from
// the same vector, not with literals.
std::vector<double> Spectrum(size_t n, double offset, uint32_t seed = 5)
{
    std::mt19937 engine(seed);
    std::normal_distribution<double> normal(0.0, 2.0);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        y[i] = offset + 0.01 * static_cast<double>(i) + normal(engine);
        // Single points at the indexes 40, 137, 234 and so on stand 200 above the line, far
        // outside the noise.
        if (i % 97 == 40)
        {
            y[i] += 200.0;
        }
    }
    return y;
}

class ProfileFilters : public KORU::TEST::FILTERS::BaseLineFilterTest
{
};

TEST_F(ProfileFilters, MeanBaselineSubtractsTheBaselineProfile)
{
    const std::vector<double> x = Axis(3000, 100.0, 0.05);
    std::vector<double> y = Spectrum(3000, 500.0);
    // Filter writes its result into y, so the input is kept for the reference calculation below.
    const std::vector<double> original = y;
    CMeanBaselineParameter parameter;
    ASSERT_TRUE(parameter.SetCalibrationTransformator(CreateLinearCalibrationFromAxis(&x, x.size())));
    CFilter filter(kMeanBaseLine, parameter, nullptr);
    uint32_t status = 0;
    filter.Filter(&x, &y, &status);
    ASSERT_EQ(status, 1u);

    // These constants repeat the start and step of the axis above by hand. If the axis changes,
    // they must change with it, or the reference profiles belong to other masses.
    CCalibrator calibrator(CLinearCalibrationConstants(100.0, 0.05));
    const auto profiles = SingleIonNoiseProfiles(original, calibrator, true, false, false, 0.0);
    ASSERT_EQ(profiles.size(), 2u);
    for (size_t i = 0; i < y.size(); i += 131)
    {
        // profiles[0] is the baseline and profiles[1] the noise. Every 131st point is compared,
        // with a tolerance because the two results are not required to agree to the last bit.
        EXPECT_NEAR(y[i], original[i] - profiles[0][i], 1e-6) << i;
    }
    CBaseLineResult result;
    filter.GetResult(result, &status);
    double level = 0.0;
    ASSERT_TRUE(result.GetLevel(level));
    double mean = 0.0;
    for (double v : profiles[1])
    {
        mean += v;
    }
    // The level is one number for the whole spectrum, the mean of the noise profile over its
    // points.
    EXPECT_NEAR(level, mean / static_cast<double>(profiles[1].size()), 1e-6);
    CFunction baseline;
    ASSERT_TRUE(result.GetBaselineFunction(baseline));
    // The baseline function is evaluated at a mass and the profile at an index: index 1500 is mass
    // 100 + 1500 * 0.05 = 175.
    EXPECT_NEAR(baseline.GetValue(x[1500], 0), profiles[0][1500], 1e-6);
}

TEST_F(ProfileFilters, MeanBaselineWithoutCalibrationChangesNothing)
{
    std::vector<double> y = Spectrum(500, 50.0);
    const std::vector<double> original = y;
    CFilter filter(kMeanBaseLine, CMeanBaselineParameter(), nullptr);
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, kNoCalibration);
    EXPECT_EQ(y, original);

    // A spectrum without points has no curves to subtract.
    const std::vector<double> x = Axis(10, 100.0, 0.05);
    // With a calibration set, the run gets past kNoCalibration, so the empty spectrum is what
    // decides the status.
    CMeanBaselineParameter calibrated;
    calibrated.SetCalibrationTransformator(CreateLinearCalibrationFromAxis(&x, x.size()));
    CFilter withCalibration(kMeanBaseLine, calibrated, nullptr);
    std::vector<double> empty;
    withCalibration.Filter(nullptr, &empty, &status);
    EXPECT_EQ(status, kMeanBaseLineNoCurves);
}

TEST_F(ProfileFilters, RunningMedianInteriorEqualsTheReferenceMedianFilter)
{
    CRunningMedianParameter parameter;
    parameter.SetWindow(kRunningMedianWindow);
    parameter.SetFraction(0.5);
    parameter.SetFlag(false);
    CFilter filter(kRunningMedian, parameter, nullptr);
    std::vector<double> y = kRunningMedianInput;
    // 77 is a marker: a successful running median does not write the status, so the value must
    // still be there after the run.
    uint32_t status = 77;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 77u);
    ASSERT_EQ(y.size(), kRunningMedianExpected.size());
    // Only points with h neighbours on both sides are compared; the ends are left out. With a
    // window of 5, h is 2, and of 20 points the indexes 2 to 17 count. Writing i + h < size avoids
    // an unsigned subtraction that would wrap for a short vector.
    const size_t h = kRunningMedianWindow / 2;
    for (size_t i = h; i + h < y.size(); ++i)
    {
        EXPECT_DOUBLE_EQ(y[i], kRunningMedianExpected[i]) << i;
    }
}

TEST_F(ProfileFilters, RunningMedianWithAnotherParameterUsesTheDefaultsAndReadsTheCallersObject)
{
    // A parameter of another type is accepted here, and the run then equals a window of 10000, the
    // fraction 0.5 and the last flag true. The 20000 points leave room for that window.
    const std::vector<double> original = Spectrum(20000, 80.0);
    std::vector<double> expected;
    ASSERT_EQ(RunningPercentileFilter(original, 10000, 0.5, expected, true, true), 1u);
    CSlidingBaseLineParameter sliding;
    CFilter filter(kRunningMedian, sliding, nullptr);
    std::vector<double> y = original;
    filter.Filter(nullptr, &y, nullptr);
    EXPECT_EQ(y, expected);

    // The filter reads the referenced object at each run.
    CRunningMedianParameter parameter;
    // The order matters: the object is handed over first and changed afterwards. A filter that had
    // copied it would still run with the old window and flag. The object must stay alive for as
    // long as the filter runs with it.
    filter.SetParameter(parameter, nullptr);
    parameter.SetWindow(51);
    parameter.SetFlag(false);
    y = original;
    filter.Filter(nullptr, &y, nullptr);
    ASSERT_EQ(RunningPercentileFilter(original, 51, 0.5, expected, true, false), 1u);
    EXPECT_EQ(y, expected);
}

TEST_F(ProfileFilters, ARunningMedianWindowLongerThanTheSpectrumLeavesIt)
{
    std::vector<double> y = Spectrum(100, 10.0);
    const std::vector<double> original = y;
    // The filter keeps a reference: the parameter outlives it.
    const CRunningMedianParameter parameter;
    CFilter filter(kRunningMedian, parameter, nullptr);
    // The status starts at 1 so that 1811 can only come from the run. Unlike success, this refusal
    // writes the status.
    uint32_t status = 1;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 1811u);
    EXPECT_EQ(y, original);
}

TEST_F(ProfileFilters, NoiseCurveReplacesYByTheVersion2NoiseFunction)
{
    const std::vector<double> x = Axis(20000, 100.0, 0.05);
    const std::vector<double> original = Spectrum(20000, 0.0, 9);
    CMeanBaselineParameter parameter;
    // No calibration is set on the parameter: the curve takes its masses from x, which the next
    // test shows to be required.
    CFilter filter(kNoiseCurve, parameter, nullptr);
    std::vector<double> y = original;
    filter.Filter(&x, &y, nullptr);

    double level = 0.0;
    CFunction expected;
    // The reference must use the same settings as the filter, including the range from 0 to the
    // last mass. It reads original, because y already holds the curve by now.
    ASSERT_EQ(CHistogramNoiseV2().Estimate(x, original, 0.0, x.back(), false, false, 20, 1.0, {}, level, expected, 0,
                                           false, false, false, false, false, 2),
              1u);
    for (size_t i = 0; i < y.size(); i += 977)
    {
        EXPECT_DOUBLE_EQ(y[i], expected.GetValue(x[i], 0)) << i;
    }
    // Equality alone would also hold for two curves of zeros, so one point must be positive.
    EXPECT_GT(y[10000], 0.0);
}

TEST_F(ProfileFilters, NoiseCurveWithoutParameterOrUsableXLeavesY)
{
    const std::vector<double> x = Axis(2000, 100.0, 0.05);
    const std::vector<double> original = Spectrum(2000, 0.0);
    std::vector<double> y = original;
    CFilter bare(kNoiseCurve);
    bare.Filter(&x, &y, nullptr);
    EXPECT_EQ(y, original);

    CMeanBaselineParameter parameter;
    CFilter filter(kNoiseCurve, parameter, nullptr);
    // y is not reset between the calls that follow, since each must leave it as it was. x is in
    // turn missing, empty and one point shorter than y.
    filter.Filter(nullptr, &y, nullptr);
    EXPECT_EQ(y, original);
    const std::vector<double> empty;
    filter.Filter(&empty, &y, nullptr);
    EXPECT_EQ(y, original);
    const std::vector<double> shorter = Axis(1999, 100.0, 0.05);
    filter.Filter(&shorter, &y, nullptr);
    EXPECT_EQ(y, original);
}

} // namespace
