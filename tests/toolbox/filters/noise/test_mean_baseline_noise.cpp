// The iterative mean baseline and noise.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace KORU::QOR;

// mass = 100 + 0.25 i.
CCalibrator Linear()
{
    return CCalibrator(CLinearCalibrationConstants(100.0, 0.25));
}

TEST(MeanBaselineNoise, WindowSpansTheRelativeMassRangeAroundTheMidpoint)
{
    CCalibrator calibrator = Linear();
    // 400 points: masses 100 .. 199.75, midpoint 149.875 (not the
    // x(0) + 0.5 x(n - 1) of the single-ion window), F = 1.15.
    const std::vector<double> y(400, 0.0);
    const double m = 149.875;
    const auto expected = static_cast<int32_t>(calibrator.MassToIndex(m * 1.15)) -
                          static_cast<int32_t>(calibrator.MassToIndex(m / 1.15));
    EXPECT_EQ(MeanBaselineWindowLength(y, calibrator), expected);
    EXPECT_NEAR(expected, (m * 1.15 - m / 1.15) / 0.25, 1.0);
}

TEST(MeanBaselineNoise, FlatSpectrumStopsAfterOnePassWithZeroSeries)
{
    CCalibrator calibrator = Linear();
    const std::vector<double> y(300, 50.0);
    const auto passes = MeanBaselineNoiseIterate(y, calibrator, true, true, false, 0.0);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], std::vector<double>(300, 0.0));
    EXPECT_EQ(passes[1], std::vector<double>(300, 0.0));
}

TEST(MeanBaselineNoise, OptionsChooseTheSeries)
{
    CCalibrator calibrator = Linear();
    std::vector<double> y(300);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = 10.0 + static_cast<double>((i * 37) % 11);
    }
    y[100] = 1000.0;
    y[220] = 800.0;
    const auto both = MeanBaselineNoiseIterate(y, calibrator, true, false, false, 0.0);
    const auto noise = MeanBaselineNoiseIterate(y, calibrator, false, false, false, 0.0);
    const auto history = MeanBaselineNoiseIterate(y, calibrator, false, true, false, 0.0);
    ASSERT_EQ(both.size(), 2u);
    ASSERT_EQ(noise.size(), 1u);
    EXPECT_EQ(both[1], noise[0]);
    ASSERT_GE(history.size(), 2u);
    EXPECT_EQ(history.size() % 2, 0u);
    EXPECT_LE(history.size(), 40u);
    // The last recorded pair is the final one unless the last pass diverged.
    EXPECT_EQ(history[history.size() - 1], noise[0]);
    // The baseline settles near the level of the noise, the peaks left out.
    EXPECT_NEAR(both[0][150], 15.0, 3.0);
    EXPECT_NEAR(both[0][100], 15.0, 3.0);
    EXPECT_GT(noise[0][150], 3.0);
    EXPECT_LT(noise[0][150], 30.0);
    // Empty spectra give empty series.
    const auto empty = MeanBaselineNoiseIterate({}, calibrator, true, false, false, 0.0);
    ASSERT_EQ(empty.size(), 2u);
    EXPECT_TRUE(empty[0].empty() && empty[1].empty());
    EXPECT_TRUE(MeanBaselineNoiseIterate({}, calibrator, true, true, false, 0.0).empty());
}

TEST(MeanBaselineNoise, ValuesBelowTwoCountAsZero)
{
    CCalibrator calibrator = Linear();
    // 1.99 counts as 0.0 and so the spectrum is flat at 0: all series 0.
    const auto low = MeanBaselineNoiseIterate(std::vector<double>(300, 1.99), calibrator, true, false, false, 0.0);
    EXPECT_EQ(low[0], std::vector<double>(300, 0.0));
    EXPECT_EQ(low[1], std::vector<double>(300, 0.0));
    // 2.0 stays: the start noise is 2.0, and no point lies within 4/3 of the
    // zero start baseline, so again nothing enters.
    const auto two = MeanBaselineNoiseIterate(std::vector<double>(300, 2.0), calibrator, true, true, false, 0.0);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], std::vector<double>(300, 0.0));
}

TEST(MeanBaselineNoise, HandComputedPass)
{
    // y = [1, 2, 3, 10], A = 0, B = 6 (limit 4), W = 2 (h = 1): points 0, 1,
    // 2 enter the mean, 10 does not.
    const std::vector<double> y = {1.0, 2.0, 3.0, 10.0};
    std::vector<double> c;
    std::vector<double> d;
    MeanBaselineNoisePass(y, std::vector<double>(4, 0.0), std::vector<double>(4, 6.0), 2, c, d, false, 0.0, false);
    // Step i takes point i into the mean (10 exceeds the limit 4) and records
    // the deviation of the centre i - 1 from the mean of the accepted points
    // among i - 1 .. i; each entry leaves two steps later.
    // i=1: mean 1.5 -> C[0]; y[0] - 1.5 = -0.5 recorded; noise 3 * 0.5.
    // i=2: mean 2.5 -> C[1]; y[1] - 2.5 = -0.5 recorded; noise 1.5 -> D[0].
    // i=3: 10 refused, so no deviation; mean 3 -> C[2]; step 1's entry
    //      leaves; noise 1.5 -> D[1].
    // i=4: past the data the limit is 0: mean 0 -> C[3]; y[3] - 0 = 10 is
    //      refused; step 2's entry leaves; noise 0 -> D[2]. i=5: 0 -> D[3].
    EXPECT_EQ(c, (std::vector<double>{1.5, 2.5, 3.0, 0.0}));
    EXPECT_EQ(d, (std::vector<double>{1.5, 1.5, 0.0, 0.0}));
}

TEST(MeanBaselineNoise, ThresholdAndWindowGuards)
{
    const std::vector<double> y = {5.0, 5.0, 5.0, 5.0, 5.0};
    const std::vector<double> a(5, 5.0);
    const std::vector<double> b(5, 3.0);
    std::vector<double> c;
    std::vector<double> d;
    // Only values above the threshold may enter the mean.
    MeanBaselineNoisePass(y, a, b, 3, c, d, true, 5.0, false);
    EXPECT_EQ(c, std::vector<double>(5, 0.0));
    MeanBaselineNoisePass(y, a, b, 3, c, d, true, 4.0, false);
    EXPECT_EQ(c, std::vector<double>(5, 5.0));
    // A window of 0 counts as 1; one far beyond n stays within the queues.
    MeanBaselineNoisePass(y, a, b, 0, c, d, false, 0.0, false);
    EXPECT_EQ(c, std::vector<double>(5, 5.0));
    MeanBaselineNoisePass(y, a, b, 1000, c, d, false, 0.0, false);
    EXPECT_EQ(c.size(), 5u);
    EXPECT_EQ(d.size(), 5u);
}

} // namespace
