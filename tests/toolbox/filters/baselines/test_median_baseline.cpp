// The median baseline (type 5): removal of flat and sloped baselines under
// noise and peaks, the window count, the index range and its bounds, the
// noise modes, refused input, and spectra whose minimum is not 0.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/MedianBaseLine.h"
#include "toolbox/filters/estimators/BaseLine.h"
#include "toolbox/functions/FunctionRegistration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

constexpr uint32_t kMedian = 5;

std::vector<double> Spectrum(size_t n, double offset, double slope, uint32_t seed = 13)
{
    return KORU::TEST::FILTERS::PeakSpectrum(n, offset, slope, seed);
}

bool NearPeak(size_t i)
{
    const size_t r = i % 250;
    return r >= 120 && r <= 130;
}

class MedianBaseLine : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    static uint32_t Run(const CMedianBaseLineParameter& p, const std::vector<double>* x, std::vector<double>* y,
                        CBaseLineResult* result = nullptr)
    {
        return RunFilter(kMedian, p, x, y, result);
    }
};

TEST_F(MedianBaseLine, RemovesFlatAndSlopedBaselinesAndKeepsThePeaks)
{
    for (double slope : {0.0, 0.02})
    {
        const size_t n = 20000;
        const std::vector<double> x = Axis(n, 100.0, 0.05);
        std::vector<double> y = Spectrum(n, 100.0, slope);
        CMedianBaseLineParameter p;
        CBaseLineResult result;
        ASSERT_EQ(Run(p, &x, &y, &result), 1u) << slope;
        double sum = 0.0;
        size_t count = 0;
        for (size_t i = 0; i < n; ++i)
        {
            if (!NearPeak(i))
            {
                sum += y[i];
                ++count;
            }
        }
        EXPECT_NEAR(sum / static_cast<double>(count), 0.0, 0.5) << slope;
        for (size_t c = 2125; c + 2000 < n; c += 2500)
        {
            EXPECT_NEAR(y[c], 100.0, 3.0 * 2.0) << slope << " peak at " << c;
        }
        double level = 0.0;
        EXPECT_TRUE(result.GetLevel(level));
        EXPECT_NEAR(level, 3.0 * 2.0, 1.0) << slope;
    }
}

TEST_F(MedianBaseLine, TheWindowCountFollowsThePointsAndTheWindowOptions)
{
    struct Case
    {
        size_t n;
        double windows;
    };
    // Without x and calibration the masses are the indexes; one window per
    // 1000 points, at most 15, at least 1.
    for (const Case& c : std::vector<Case>{{5001, 5}, {30001, 15}, {900, 1}})
    {
        std::vector<double> y = Spectrum(c.n, 50.0, 0.0);
        const std::vector<double> original = y;
        CMedianBaseLineParameter p;
        CBaseLineResult result;
        ASSERT_EQ(Run(p, nullptr, &y, &result), 1u) << c.n;

        const std::vector<double> indexes = Axis(c.n);
        CBaseLine object(CreateLinearCalibrationFromAxis(nullptr, c.n));
        CFunction baseline;
        CFunction noise;
        double mean = 0.0;
        const auto last = static_cast<int32_t>(c.n - 1);
        ASSERT_EQ(object.Compute(indexes, original, baseline, noise, 0, static_cast<double>(last) / c.windows, 0,
                                 last, &mean, 0.5),
                  1u);
        for (size_t i = 0; i < c.n; i += 97)
        {
            EXPECT_NEAR(y[i], original[i] - baseline.GetValue(static_cast<double>(i), 0), 1e-9) << c.n << " " << i;
        }
    }
}

TEST_F(MedianBaseLine, TheCallersXStaysAndOnlyTheRangeChanges)
{
    const size_t n = 6000;
    std::vector<double> x = Axis(n, 100.0, 0.05);
    // Unequal steps: the filter's own linear calibration gives other masses.
    for (size_t i = 0; i < n; ++i)
    {
        x[i] += 1e-3 * std::sin(static_cast<double>(i));
    }
    const std::vector<double> xBefore = x;
    std::vector<double> y = Spectrum(n, 100.0, 0.0);
    const std::vector<double> original = y;
    CMedianBaseLineParameter p;
    p.SetRangeStart(150.0);
    p.SetRangeEnd(300.0);
    ASSERT_EQ(Run(p, &x, &y), 1u);
    EXPECT_EQ(x, xBefore);
    // Masses 150 and 300 are the indexes 1000 and 4000.
    for (size_t i = 0; i < n; ++i)
    {
        if (i < 1000 || i > 4000)
        {
            ASSERT_EQ(y[i], original[i]) << i;
        }
    }
    EXPECT_NEAR(y[2500], original[2500] - 100.0, 6.0);
}

TEST_F(MedianBaseLine, TheRangeIsClippedToTheTransformatorsIndexBounds)
{
    const size_t n = 6000;
    const std::vector<double> x = Axis(n, 100.0, 0.05);
    std::vector<double> y = Spectrum(n, 100.0, 0.0);
    const std::vector<double> original = y;
    const auto bounded = Koru::WUN::Transformation::CreateIndexBoundsChecker(
        CreateLinearCalibrationFromAxis(&x, n), 1000.0, 5000.0);
    ASSERT_TRUE(bounded);
    CMedianBaseLineParameter p;
    ASSERT_TRUE(p.SetCalibrationTransformator(bounded));
    ASSERT_EQ(Run(p, &x, &y), 1u);
    EXPECT_EQ(y[999], original[999]);
    EXPECT_EQ(y[5001], original[5001]);
    EXPECT_NE(y[1000], original[1000]);
    EXPECT_NE(y[5000], original[5000]);
}

TEST_F(MedianBaseLine, RefusedSpectraChangeNothing)
{
    const std::vector<double> x = Axis(100, 100.0, 0.05);
    std::vector<double> y = Spectrum(100, 10.0, 0.0);
    const std::vector<double> original = y;
    CMedianBaseLineParameter p;
    const std::vector<double> shorter = Axis(99, 100.0, 0.05);
    EXPECT_EQ(Run(p, &shorter, &y), kMedianBadSpectrum);
    std::vector<double> one = {5.0};
    EXPECT_EQ(Run(p, nullptr, &one), kMedianBadSpectrum);
    EXPECT_EQ(one, std::vector<double>{5.0});
    EXPECT_EQ(Run(p, &x, nullptr), kMedianMissingY);
    // Descending x has no linear calibration.
    std::vector<double> descending(x.rbegin(), x.rend());
    EXPECT_EQ(Run(p, &descending, &y), kMedianBadSpectrum);
    EXPECT_EQ(y, original);

    // A range of one point: the baseline object refuses it; the result gets
    // empty functions and no level.
    CMedianBaseLineParameter point;
    point.SetRangeStart(102.0);
    point.SetRangeEnd(102.0);
    CBaseLineResult result;
    EXPECT_EQ(Run(point, &x, &y, &result), kBaseLineBadRange);
    EXPECT_EQ(y, original);
    double level = 0.0;
    EXPECT_FALSE(result.GetLevel(level));
    CFunction baseline;
    ASSERT_TRUE(result.GetBaselineFunction(baseline));
    EXPECT_FALSE(baseline.HasImplementation());

    CFilter filter(kMedian);
    uint32_t status = 0;
    filter.SetParameter(CConvexHullBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
}

TEST_F(MedianBaseLine, NoiseModesFourAndFiveFillTheNoiseFunction)
{
    const size_t n = 6000;
    const std::vector<double> x = Axis(n, 100.0, 0.05);
    for (uint32_t mode : {4u, 5u})
    {
        std::vector<double> y = Spectrum(n, 100.0, 0.0);
        CMedianBaseLineParameter p;
        p.SetNoiseMode(mode);
        CBaseLineResult result;
        ASSERT_EQ(Run(p, &x, &y, &result), 1u) << mode;
        CFunction noise;
        ASSERT_TRUE(result.GetNoiseFunction(noise));
        ASSERT_TRUE(noise.HasImplementation()) << mode;
        EXPECT_GT(noise.GetValue(250.0, 0), 0.0) << mode;
        EXPECT_LT(noise.GetValue(250.0, 0), 30.0) << mode;
        double level = 0.0;
        ASSERT_TRUE(result.GetLevel(level));
        // The baseline object computes no noise in these modes: mean 1.0.
        EXPECT_DOUBLE_EQ(level, 1.0) << mode;
    }
}

// Noise mode 4 measures the residual's spread: twice the median of its
// magnitudes, about 1.35 standard deviations of Gaussian noise (2 times the
// normal quantile at 0.75), whatever the baseline under it; a residual that
// is mostly 0 (sparse counts) is held at the floor of 1.0.
TEST_F(MedianBaseLine, NoiseModeFourFollowsTheResidualsSpreadAboveItsFloor)
{
    const size_t n = 20000;
    const std::vector<double> x = Axis(n, 100.0, 0.05);
    struct SCase
    {
        const char* name;
        double offset;
        double sigma;     // Gaussian noise; 0 for counts
        double countRate; // Poisson counts per point; 0 for Gaussian noise
        double expected;
    };
    const double twiceMedianMagnitude = 2.0 * 0.6744897501960817;
    const SCase cases[] = {
        {"sigma 5 over 100", 100.0, 5.0, 0.0, twiceMedianMagnitude * 5.0},
        {"sigma 50 over 1000", 1000.0, 50.0, 0.0, twiceMedianMagnitude * 50.0},
        {"sigma 0.2 over 100, below the floor", 100.0, 0.2, 0.0, 1.0},
        {"counts at 0.05 per point", 0.0, 0.0, 0.05, 1.0},
    };
    for (const SCase& c : cases)
    {
        std::mt19937_64 random(21);
        std::normal_distribution<double> normal(0.0, c.sigma > 0.0 ? c.sigma : 1.0);
        std::poisson_distribution<int> counts(c.countRate > 0.0 ? c.countRate : 1.0);
        std::vector<double> y(n);
        for (double& v : y)
        {
            v = c.countRate > 0.0 ? counts(random) : c.offset + normal(random);
        }
        CMedianBaseLineParameter p;
        p.SetNoiseMode(4);
        p.CHistogramNoiseParameter::SetOption3(1.0);
        CBaseLineResult result;
        ASSERT_EQ(Run(p, &x, &y, &result), 1u) << c.name;
        CFunction noise;
        ASSERT_TRUE(result.GetNoiseFunction(noise)) << c.name;
        for (const double mass : {200.0, 600.0, 1000.0})
        {
            EXPECT_NEAR(noise.GetValue(mass, 0), c.expected, 0.08 * c.expected) << c.name << " at " << mass;
        }
    }
}

// Spectra whose minimum is not 0 but is taken by many points: noise-free,
// alternating or integer-valued data. Their windows are not zero-filled,
// so the baseline is the median of their values, removed from y, and the
// noise that of their values, not the height of their peaks.
struct FloorCase
{
    const char* name;
    std::vector<double> y;
    double baseline; // the median of the values (the lower middle one of an even count)
    double noise;    // the largest mean noise expected
};

std::vector<FloorCase> FloorCases()
{
    const size_t n = 1000;
    std::vector<FloorCase> cases;
    FloorCase alternating{"strictly alternating 49 and 51", std::vector<double>(n), 49.0, 10.0};
    for (size_t i = 0; i < n; ++i)
    {
        alternating.y[i] = i % 2 == 0 ? 49.0 : 51.0;
    }
    cases.push_back(alternating);
    cases.push_back({"noise-free and flat", std::vector<double>(n, 7.5), 7.5, 1.0});
    FloorCase peak{"flat with one peak of 1000", std::vector<double>(n, 5.0), 5.0, 10.0};
    for (size_t i = 0; i < n; ++i)
    {
        const double d = (static_cast<double>(i) - 500.0) / 3.0;
        peak.y[i] += 1000.0 * std::exp(-0.5 * d * d);
    }
    cases.push_back(peak);
    FloorCase counts{"counts of 3 and 4, a third at the minimum", std::vector<double>(n), 4.0, 10.0};
    for (size_t i = 0; i < n; ++i)
    {
        counts.y[i] = i % 3 == 0 ? 3.0 : 4.0;
    }
    cases.push_back(counts);
    return cases;
}

TEST_F(MedianBaseLine, AMinimumOtherThanZeroIsNoZeroFillAndTheBaselineIsRemoved)
{
    for (const FloorCase& c : FloorCases())
    {
        SCOPED_TRACE(c.name);
        // Defaults on the slope-1 axis of the indexes: one window.
        std::vector<double> y = c.y;
        CMedianBaseLineParameter p;
        CBaseLineResult result;
        ASSERT_EQ(Run(p, nullptr, &y, &result), 1u);
        CFunction baseline;
        ASSERT_TRUE(result.GetBaselineFunction(baseline));
        double baselineOff = 0.0;
        double removedOff = 0.0;
        for (size_t i = 0; i < y.size(); ++i)
        {
            baselineOff =
                std::max(baselineOff, std::fabs(baseline.GetValue(static_cast<double>(i), 0) - c.baseline));
            removedOff = std::max(removedOff, std::fabs(y[i] - (c.y[i] - c.baseline)));
        }
        EXPECT_LT(baselineOff, 1e-9);
        EXPECT_LT(removedOff, 1e-9);
        double level = 0.0;
        ASSERT_TRUE(result.GetLevel(level));
        EXPECT_LE(level, c.noise);
    }
}

} // namespace
