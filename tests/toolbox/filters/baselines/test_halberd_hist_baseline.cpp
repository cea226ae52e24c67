// The ion-trap histogram baseline (type 8): the histogram noise on built
// bin counts, the scale factor and derivative passes, floors, and refused
// input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/HalberdHistBaseLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr uint32_t kHalberd = 8;

// A value in the middle of logarithmic bin b (3 bins per decade).
double InBin(double b, double offset = 0.5)
{
    return std::pow(10.0, (b + offset) / 3.0);
}

double Level(const CHalberdHistBaseLineParameter& p, std::vector<double> y, uint32_t* status = nullptr)
{
    RegisterBaseLineFilters();
    CFilter filter(kHalberd, p, nullptr);
    uint32_t s = 0;
    filter.Filter(nullptr, &y, &s);
    if (status != nullptr)
    {
        *status = s;
    }
    CBaseLineResult result;
    filter.GetResult(result, &s);
    double level = -1.0;
    EXPECT_TRUE(result.GetLevel(level));
    return level;
}

TEST(HalberdHistogramNoise, HalfHeightIsInterpolatedAboveTheModeAndTheLimitStopsTwoBinsUp)
{
    // Counts 100, 60, 50, 90 in bins 10 to 13: smoothed 120, 110, 100, 106,
    // 30; half the mode is 60.
    std::vector<double> values;
    const int counts[] = {100, 60, 50, 90};
    for (int b = 0; b < 4; ++b)
    {
        values.insert(values.end(), static_cast<size_t>(counts[b]), InBin(10.0 + b));
    }
    // Unlimited: the walk ends in bin 13, then 13 + (106 - 60) / (106 - 30).
    EXPECT_NEAR(CHalberdHistBaseLineImp::HistogramNoise(values, 1.0, false),
                std::pow(10.0, (13.0 + 46.0 / 76.0) / 3.0), 1e-9);
    // Limited to bin 12, whose right neighbour is higher: bin 12 itself.
    EXPECT_DOUBLE_EQ(CHalberdHistBaseLineImp::HistogramNoise(values, 1.0, true), 1e4);
    // The factor scales the values before the histogram and divides after.
    std::vector<double> scaled = values;
    for (double& v : scaled)
    {
        v /= 8.0;
    }
    EXPECT_DOUBLE_EQ(CHalberdHistBaseLineImp::HistogramNoise(scaled, 8.0, true), 1e4 / 8.0);
}

TEST(HalberdHistBaseLine, AllZerosGiveAmplitudeOneOverTheFactorAndTheFloors)
{
    const std::vector<double> zeros(100, 0.0);
    EXPECT_EQ(CHalberdHistBaseLineImp::HistogramNoise(zeros, 4.0, true), 0.25);
    struct SCase
    {
        bool a;
        bool b;
        double expected;
    } cases[] = {{false, false, 0.0}, {true, false, 3.0}, {true, true, 5.0}, {false, true, 5.0}};
    for (const SCase& c : cases)
    {
        CHalberdHistBaseLineParameter p;
        if (c.a)
        {
            p.SetLevelFloorA(3.0);
        }
        if (c.b)
        {
            p.SetLevelFloorB(5.0);
        }
        EXPECT_EQ(Level(p, zeros), c.expected);
    }
}

TEST(HalberdHistBaseLine, StartOrderAboveTheOrderRunsNoDerivativeAndScalesByWidthToTheOrder)
{
    // f = 2^3 = 8; a constant whose scaled value lies low in bin 10 falls
    // within the amplitude, so the level is 5 f c. A derivative would make
    // it 0.
    CHalberdHistBaseLineParameter p;
    p.SetStartDerivative(5);
    p.SetDerivative(3);
    p.SetDerivativeWidth(2);
    const double c = InBin(10.0, 0.2) / 8.0;
    EXPECT_NEAR(Level(p, std::vector<double>(50, c)), 5.0 * 8.0 * c, 1e-9 * c);
}

TEST(HalberdHistBaseLine, DerivativeWidthZeroCountsAsOne)
{
    CHalberdHistBaseLineParameter p;
    p.SetStartDerivative(2);
    p.SetDerivativeWidth(0);
    const double c = InBin(7.0, 0.2);
    const double level = Level(p, std::vector<double>(50, c));
    EXPECT_NEAR(level, 5.0 * c, 1e-9 * c);
}

TEST(HalberdHistBaseLine, DerivativesRemoveAConstantAndYStays)
{
    // Two derivative passes of a constant leave zeros: amplitude 1 / f and
    // level 0. y itself is not touched.
    CHalberdHistBaseLineParameter p;
    std::vector<double> y(60, 42.0);
    RegisterBaseLineFilters();
    CFilter filter(kHalberd, p, nullptr);
    uint32_t status = 0;
    filter.Filter(nullptr, &y, &status);
    EXPECT_EQ(status, 1u);
    EXPECT_EQ(y, std::vector<double>(60, 42.0));
    CBaseLineResult result;
    filter.GetResult(result, &status);
    double level = -1.0;
    ASSERT_TRUE(result.GetLevel(level));
    EXPECT_NEAR(level, 0.0, 1e-9);
}

TEST(HalberdHistBaseLine, MissingYGives1901AndAnotherParameterClass1940)
{
    RegisterBaseLineFilters();
    CFilter filter(kHalberd);
    uint32_t status = 0;
    filter.Filter(nullptr, nullptr, &status);
    EXPECT_EQ(status, kHalberdMissingY);
    filter.SetParameter(CTangentialBaseLineParameter(), &status);
    EXPECT_EQ(status, kBaseLineParameterRefused);
}

} // namespace
