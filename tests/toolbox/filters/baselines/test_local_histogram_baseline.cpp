// The local-histogram baseline (type 28): the window centres, the window
// estimate on normal samples and on the cases that once went wrong (a
// short right walk, equal values), the zero rule of short windows, the
// subtraction switch and refused input.
#include "tests/toolbox/filters/FilterTestSupport.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/filters/baselines/LocalHistogramBaseLine.h"
#include "toolbox/functions/FunctionRegistration.h"

#include "BaseLineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::FILTERS::Axis;

namespace
{

// The window centres and the estimate for a single window are tested through static helpers, then
// the complete filter through the fixture. The filter takes an estimate around each centre, forms
// a baseline and a noise function from them and, unless told otherwise, subtracts the baseline
// from y in place. The word level has two meanings here: for a window it is the height of the
// baseline, while GetLevel on the result yields a noise width. Random data comes from fixed seeds
// and is compared with wide tolerances.
constexpr uint32_t kLocalHistogram = 28;


// A noisy level of 40 with a few tall peaks.
std::vector<double> Noisy(size_t n)
{
    // The generator is seeded anew on each call, so calls with the same n return the same values
    // within one build.
    std::mt19937_64 rng(28);
    std::normal_distribution<double> noise(0.0, 2.0);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        // One point in 97 is raised by 500, starting at index 50. The peaks are too rare to shift
        // the most frequent value, and a length of 50 or less has none.
        y[i] = 40.0 + noise(rng) + (i % 97 == 50 ? 500.0 : 0.0);
    }
    return y;
}

class LocalHistogramBaseLine : public KORU::TEST::FILTERS::BaseLineFilterTest
{
protected:
    // y is a pointer so that a missing y can be passed as well.
    static uint32_t Run(const CLocalHistogramBaseLineParameter& p, const std::vector<double>* x,
                        std::vector<double>* y, CBaseLineResult* result = nullptr)
    {
        return RunFilter(kLocalHistogram, p, x, y, result);
    }
};

TEST(LocalHistogramWindows, DefaultCentresStepByAFifteenthAndListTheEndTwice)
{
    // The step is 30 / 15 = 2, so the centres run 100, 102 and on to 128, followed by 130 twice.
    // That makes 17; the upper bound below allows one more.
    const double w = (130.0 - 100.0) / 15.0;
    const std::vector<double> centres = CLocalHistogramBaseLineImp::WindowCentres(100.0, 130.0, w, 0.0);
    ASSERT_GE(centres.size(), 3u);
    double c = 100.0;
    // The last two entries are the repeated end and are checked separately.
    for (size_t k = 0; k + 2 < centres.size(); ++k)
    {
        EXPECT_EQ(centres[k], c) << k;
        c += w;
    }
    EXPECT_EQ(centres[centres.size() - 1], 130.0);
    EXPECT_EQ(centres[centres.size() - 2], 130.0);
    EXPECT_LE(centres.size(), 18u);

    // A last argument of 0.5 halves the step to 1, which roughly doubles the number of centres.
    const std::vector<double> halved = CLocalHistogramBaseLineImp::WindowCentres(100.0, 130.0, w, 0.5);
    EXPECT_EQ(halved[1], 100.0 + w / 2.0);
    EXPECT_GT(halved.size(), centres.size() + 10);
    // A step lost to rounding ends the walk instead of repeating a centre.
    const std::vector<double> tiny = CLocalHistogramBaseLineImp::WindowCentres(1e17, 1e17 + 64.0, 1e-3, 0.0);
    // Doubles near 1e17 lie 16 apart, so adding 1e-3 changes nothing, and a walk without a check
    // for progress would not end.
    EXPECT_EQ(tiny, (std::vector<double>{1e17, 1e17 + 64.0, 1e17 + 64.0}));
}

// For a normal distribution the full width at half height is 2.3548 sigma, here about 11.8. The
// estimate is read from histogram bins, hence the allowance of 8 percent on the width and a tenth
// of sigma on the mean.
TEST(LocalHistogramWindows, NormalSamplesGiveTheMeanAndTheFullWidthAtHalfHeight)
{
    std::mt19937_64 rng(7);
    const double mu = 100.0;
    const double sigma = 5.0;
    std::normal_distribution<double> normal(mu, sigma);
    RegisterBaseLineFilters();
    std::vector<double> y(40000);
    for (double& v : y)
    {
        v = normal(rng);
    }
    double level = 0.0;
    double noise = 0.0;
    uint32_t status = 0;
    CLocalHistogramBaseLineImp::EstimateWindow(CLocalHistogramBaseLineParameter(), y, 0, y.size(), level, noise,
                                               &status);
    EXPECT_EQ(status, 1u);
    EXPECT_NEAR(level, mu, 0.1 * sigma);
    EXPECT_NEAR(noise, 2.3548 * sigma, 0.08 * 2.3548 * sigma);
}

TEST(LocalHistogramWindows, EdgeWindowsGiveSoundLevelAndNoise)
{
    struct SCase
    {
        const char* what;
        std::vector<double> y;
        // A negative level switches off the exact checks of both level and noise for that case.
        double level;
        double noise; // < 0: only checked to be at least 0
    } cases[] = {
        // The right half-height walk reaches the last bin at K + 2.
        {"one low value and four equal", {0, 10, 10, 10, 10}, -1.0, -1.0},
        {"all equal", std::vector<double>(30, 6.5), 6.5, 0.0},
        {"two values", {3.0, 3.0}, 3.0, 0.0},
    };
    RegisterBaseLineFilters();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        double level = -1.0;
        // Starting at -1 makes the check for noise of at least 0 fail if the estimate never writes
        // it.
        double noise = -1.0;
        uint32_t status = 0;
        CLocalHistogramBaseLineImp::EstimateWindow(CLocalHistogramBaseLineParameter(), c.y, 0, c.y.size(), level,
                                                   noise, &status);
        EXPECT_EQ(status, 1u);
        EXPECT_TRUE(std::isfinite(level));
        EXPECT_GE(noise, 0.0);
        if (c.level >= 0.0)
        {
            EXPECT_DOUBLE_EQ(level, c.level);
            EXPECT_DOUBLE_EQ(noise, c.noise);
        }
    }
    // Both start at 1 to show that a refused window still sets its outputs to 0 and does not leave
    // them as they were.
    double level = 1.0;
    double noise = 1.0;
    uint32_t status = 0;
    CLocalHistogramBaseLineImp::EstimateWindow(CLocalHistogramBaseLineParameter(), {4.0}, 0, 1, level, noise, &status);
    EXPECT_EQ(status, kLocalHistogramShortWindow);
    EXPECT_EQ(level, 0.0);
    EXPECT_EQ(noise, 0.0);
}

TEST_F(LocalHistogramBaseLine, NoisyLevelIsRemovedAndTheResultHoldsBothFunctions)
{
    const std::vector<double> x = Axis(3000, 200.0, 0.1);
    std::vector<double> y = Noisy(3000);
    CBaseLineResult result;
    EXPECT_EQ(Run(CLocalHistogramBaseLineParameter(), &x, &y, &result), 1u);
    CFunction baseline;
    CFunction noise;
    ASSERT_TRUE(result.GetBaselineFunction(baseline));
    ASSERT_TRUE(result.GetNoiseFunction(noise));
    // The position 350 lies in the middle of the axis, which runs from 200 to 499.9.
    EXPECT_NEAR(baseline.GetValue(350.0, 0), 40.0, 1.5);
    double level = 0.0;
    ASSERT_TRUE(result.GetLevel(level));
    // This is the noise width: with a standard deviation of 2 it is about 4.7, far from the
    // baseline height of 40.
    EXPECT_NEAR(level, 2.3548 * 2.0, 2.0);
    // Corrected values keep their sign: negative noise stays negative.
    EXPECT_LT(*std::min_element(y.begin(), y.end()), 0.0);
}

TEST_F(LocalHistogramBaseLine, SubtractFalseLeavesYAndThreePointWindowsCountAsZero)
{
    const std::vector<double> x = Axis(300, 0.0, 1.0);
    const std::vector<double> input = Noisy(300);
    CLocalHistogramBaseLineParameter keep;
    // The estimate still runs, so the result must hold the baseline and the level although y stays
    // as it was.
    keep.SetSubtractBaseLine(false);
    std::vector<double> y = input;
    CBaseLineResult result;
    EXPECT_EQ(Run(keep, &x, &y, &result), 1u);
    EXPECT_EQ(y, input);
    CFunction baseline;
    double level = 0.0;
    EXPECT_TRUE(result.GetBaselineFunction(baseline));
    EXPECT_TRUE(result.GetLevel(level));

    // Windows 2.5 wide hold three points: level 0 and noise 0 at every
    // centre. Only the knot after the last window keeps that window's
    // estimate, which reaches the last point alone.
    CLocalHistogramBaseLineParameter narrow;
    narrow.SetOption2(2.5);
    y = input;
    CBaseLineResult zero;
    EXPECT_EQ(Run(narrow, &x, &y, &zero), 1u);
    // Subtracting a baseline of exactly 0 changes no bit, so the comparison is exact. The last
    // point is left out because the final knot reaches it.
    EXPECT_EQ(std::vector<double>(y.begin(), y.end() - 1), std::vector<double>(input.begin(), input.end() - 1));
    ASSERT_TRUE(zero.GetLevel(level));
    EXPECT_LT(level, 0.1);

    // Windows narrower than the spacing between centres that miss every
    // point: nothing read outside them, level 0.
    CLocalHistogramBaseLineParameter empty;
    empty.SetOption2(0.3);
    // The first centre falls halfway between the points at 0 and 1, so a window 0.3 wide around it
    // is empty.
    empty.SetRangeStart(0.5);
    y = input;
    EXPECT_EQ(Run(empty, &x, &y), 1u);
}

TEST_F(LocalHistogramBaseLine, RangeLimitsTheCorrection)
{
    const std::vector<double> x = Axis(600, 0.0, 1.0);
    const std::vector<double> input = Noisy(600);
    CLocalHistogramBaseLineParameter p;
    // The start lies between two points, so index 100 stays and 101 is the first inside. The end
    // lies on a point, which counts as inside.
    p.SetRangeStart(100.5);
    p.SetRangeEnd(399.0);
    std::vector<double> y = input;
    EXPECT_EQ(Run(p, &x, &y), 1u);
    for (size_t i = 0; i < y.size(); ++i)
    {
        if (i <= 100 || i > 399)
        {
            EXPECT_EQ(y[i], input[i]) << i;
        }
    }
    // The loop asserts nothing about the points inside the range, so this line shows that a
    // correction took place at all.
    EXPECT_NE(y[250], input[250]);
}

TEST_F(LocalHistogramBaseLine, BadInputGives1901AndChangesNothing)
{
    const std::vector<double> x = Axis(50);
    const std::vector<double> input = Noisy(50);
    CLocalHistogramBaseLineParameter zeroWidth;
    zeroWidth.SetOption2(0.0);
    CLocalHistogramBaseLineParameter negativeWidth;
    negativeWidth.SetOption2(-3.0);
    CLocalHistogramBaseLineParameter nanWidth;
    // NaN fails every ordered comparison, so a test for a width of 0 or less does not catch it.
    // Infinity passes as positive and needs its own test.
    nanWidth.SetOption2(std::numeric_limits<double>::quiet_NaN());
    CLocalHistogramBaseLineParameter infiniteWidth;
    infiniteWidth.SetOption2(std::numeric_limits<double>::infinity());
    CLocalHistogramBaseLineParameter reversed;
    reversed.SetRangeStart(40.0);
    reversed.SetRangeEnd(10.0);
    const std::vector<double> shortX = Axis(49);
    struct SCase
    {
        const char* what;
        const CLocalHistogramBaseLineParameter* p;
        const std::vector<double>* x;
    } cases[] = {
        {"no x", nullptr, nullptr},
        {"x of another length", nullptr, &shortX},
        {"window width 0", &zeroWidth, &x},
        {"negative window width", &negativeWidth, &x},
        {"window width NaN", &nanWidth, &x},
        {"infinite window width", &infiniteWidth, &x},
        {"range start after its end", &reversed, &x},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<double> y = input;
        CBaseLineResult result;
        EXPECT_EQ(Run(c.p != nullptr ? *c.p : CLocalHistogramBaseLineParameter(), c.x, &y, &result),
                  kLocalHistogramBadInput);
        EXPECT_EQ(y, input);
        CFunction f;
        // A refused run must not leave a baseline function in the result, or a caller could take
        // it for a valid one.
        EXPECT_FALSE(result.GetBaselineFunction(f));
    }
    // A single point is refused even though x and y have the same length.
    std::vector<double> one{1.0};
    const std::vector<double> oneX{0.0};
    EXPECT_EQ(Run(CLocalHistogramBaseLineParameter(), &oneX, &one), kLocalHistogramBadInput);
    EXPECT_EQ(Run(CLocalHistogramBaseLineParameter(), &x, nullptr), kLocalHistogramBadInput);
}

} // namespace
