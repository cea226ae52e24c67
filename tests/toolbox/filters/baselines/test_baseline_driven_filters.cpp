// The smoothing filters that run a baseline filter through the factory, over
// the real baseline rows: the data reduction (type 30) in mode 0 takes its
// noise from the median baseline (type 5), the wavelet denoising (type 26)
// without a noise function takes it from the convex-hull baseline version 2
// (type 21).
#include "tests/toolbox/filters/baselines/BaseLineTestSupport.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterResults.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/smoothing/ReduceData.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "wun/CalibrationServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;
using KORU::TEST::FILTERS::PeakSpectrum;

namespace
{

class BaseLineDrivenFilters : public KORU::TEST::FILTERS::BaseLineFilterTest
{
};

// The noise profile at x that the baseline filter `type` hands out for y.
template <class Parameter>
std::vector<double> BaseLineNoise(uint32_t type, const std::vector<double>& x, std::vector<double> y)
{
    uint32_t status = 0;
    CFilter filter(type, Parameter(), &status);
    filter.Filter(&x, &y, &status);
    EXPECT_EQ(status, 1u) << "baseline " << type;
    CBaseLineResult result;
    filter.GetResult(result, &status);
    CFunction noise;
    EXPECT_TRUE(result.GetNoiseFunction(noise)) << "baseline " << type;
    std::vector<double> profile;
    noise.GetValues(x, profile);
    EXPECT_EQ(profile.size(), x.size());
    return profile;
}

// Spread of a - b around its mean.
double Spread(const std::vector<double>& a, const std::vector<double>& b, size_t from, size_t to)
{
    double sum = 0.0, squares = 0.0;
    for (size_t i = from; i < to; ++i)
    {
        const double d = a[i] - b[i];
        sum += d;
        squares += d * d;
    }
    const double count = static_cast<double>(to - from);
    const double mean = sum / count;
    return std::sqrt(squares / count - mean * mean);
}

TEST_F(BaseLineDrivenFilters, DataReductionOverTheMedianNoiseDropsPointsAndKeepsEveryPeakMaximum)
{
    // Peaks of 100 every 250 points on an offset of 100 and a slope, under
    // sigma 2 noise; the axis is linear in mass.
    const size_t n = 20000;
    const std::vector<double> x0 = Axis(n, 100.0, 0.05);
    const std::vector<double> y0 = PeakSpectrum(n, 100.0, 0.002, 29);
    std::vector<double> x = x0, y = y0;

    uint32_t status = 0;
    CReduceDataParameter p;
    ASSERT_TRUE(p.SetMode(0));
    CFilter filter(30, p, &status);
    ASSERT_EQ(status, 1u);
    filter.FilterAxis(&x, &y, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(x.size(), y.size());
    EXPECT_LT(x.size(), n / 2) << "the noise should let most baseline points go";
    EXPECT_GE(x.size(), n / 250) << "no more than the peaks and ends may be left";

    // Every point left is an input point, in order, whose intensity may have
    // been smoothed but only strictly within the median's noise there; both
    // end points stay.
    const std::vector<double> noise = BaseLineNoise<CMedianBaseLineParameter>(5, x0, y0);
    ASSERT_EQ(noise.size(), n);
    ASSERT_FALSE(x.empty());
    EXPECT_EQ(x.front(), x0.front());
    EXPECT_EQ(x.back(), x0.back());
    size_t j = 0;
    for (size_t k = 0; k < x.size(); ++k)
    {
        while (j < n && x0[j] != x[k])
            ++j;
        ASSERT_LT(j, n) << "point " << k << " at " << x[k] << " is not an input point or out of order";
        EXPECT_LT(std::fabs(y[k] - y0[j]), noise[j]) << "at " << x[k];
        ++j;
    }

    // Each peak's maximum is kept at its place, within the noise of its height.
    for (size_t c = 125; c + 3 < n; c += 250)
    {
        const auto top = std::max_element(y0.begin() + static_cast<std::ptrdiff_t>(c - 3),
                                          y0.begin() + static_cast<std::ptrdiff_t>(c + 4));
        const double at = x0[static_cast<size_t>(top - y0.begin())];
        const auto kept = std::find(x.begin(), x.end(), at);
        ASSERT_NE(kept, x.end()) << "the peak at " << c << " lost its maximum";
        EXPECT_LT(std::fabs(y[static_cast<size_t>(kept - x.begin())] - *top),
                  noise[static_cast<size_t>(top - y0.begin())])
            << c;
    }
}

TEST_F(BaseLineDrivenFilters, WaveletDenoisingOverTheHullNoiseReducesTheNoiseAndKeepsThePeakHeights)
{
    // Gaussian peaks of 40 to 120 (sigma 4 points) on a sloped baseline,
    // under sigma 2 noise.
    const size_t n = 4096;
    const std::vector<double> x = Axis(n, 200.0, 0.02);
    std::vector<double> clean(n);
    const double heights[] = {40.0, 60.0, 80.0, 100.0, 120.0};
    std::vector<size_t> centres;
    for (size_t i = 0; i < n; ++i)
        clean[i] = 20.0 + 0.002 * static_cast<double>(i);
    for (size_t k = 0; k < std::size(heights); ++k)
    {
        const size_t c = 400 + 800 * k;
        centres.push_back(c);
        for (size_t i = c - 40; i <= c + 40; ++i)
        {
            const double d = (static_cast<double>(i) - static_cast<double>(c)) / 4.0;
            clean[i] += heights[k] * std::exp(-0.5 * d * d);
        }
    }
    std::mt19937 engine(71);
    std::normal_distribution<double> normal(0.0, 2.0);
    std::vector<double> y = clean;
    for (double& v : y)
        v += normal(engine);
    const std::vector<double> noisy = y;

    CWaveletDenoisingVerbatimParameter p;
    uint32_t status = 0;
    CFilter filter(26, p, &status);
    ASSERT_EQ(status, 1u);
    filter.Filter(&x, &y, &status);
    ASSERT_EQ(status, 1u);
    ASSERT_EQ(y.size(), n);

    const std::vector<double> hull = BaseLineNoise<CConvexHullV2BaseLineParameter>(21, x, noisy);
    // The hull's noise estimate (floored at 1) follows the sigma 2 noise, not
    // the peaks.
    for (size_t i = 0; i < n; i += 256)
    {
        EXPECT_GE(hull[i], 1.0) << i;
        EXPECT_LT(hull[i], 6.0) << i;
    }
    const double before = Spread(noisy, clean, 0, n);
    const double after = Spread(y, clean, 0, n);
    // The defaults shrink only the two finest levels, hard, at about the
    // noise level: that takes out about a tenth of the noise's spread, never
    // none, and must not add any.
    EXPECT_LT(after, 0.95 * before) << "before " << before << " after " << after;

    for (size_t k = 0; k < centres.size(); ++k)
    {
        const size_t c = centres[k];
        const double top = *std::max_element(y.begin() + static_cast<std::ptrdiff_t>(c - 8),
                                             y.begin() + static_cast<std::ptrdiff_t>(c + 9));
        EXPECT_NEAR(top, clean[c], 0.1 * heights[k]) << "peak at " << c;
    }
}

} // namespace
