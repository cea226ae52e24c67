// The denoising members of the wavelet bank: thresholding and the level
// estimates against PyWavelets and numpy, the whole denoising against
// wavedec, threshold and waverec, noise-profile shaping, refused settings,
// and levels whose estimate has no meaning as a threshold.
#include "WaveletFixture.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;
using namespace WaveletFixture;

namespace
{

TEST(WaveletDenoise, SoftAndHardThresholdsMatchPywtThreshold)
{
    for (size_t i = 0; i < 37; ++i)
    {
        EXPECT_DOUBLE_EQ(CWavelet::SoftThreshold(kCoefficients[i], kThreshold), kSoft[i]) << i;
        EXPECT_DOUBLE_EQ(CWavelet::HardThreshold(kCoefficients[i], kThreshold), kHard[i]) << i;
    }
    // These inputs sit on and around the threshold of 2. Soft moves the survivors towards zero by
    // 2, so 3 gives 1 and 2 gives 0. Hard keeps a magnitude equal to the threshold, so 2 stays 2
    // while 1 becomes 0.
    const double in[] = {-3, -2, -1, 0, 1, 2, 3};
    const double soft[] = {-1, 0, 0, 0, 0, 0, 1};
    const double hard[] = {-3, -2, 0, 0, 0, 2, 3};
    for (size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ(CWavelet::SoftThreshold(in[i], 2.0), soft[i]);
        EXPECT_EQ(CWavelet::HardThreshold(in[i], 2.0), hard[i]);
    }
}

TEST(WaveletDenoise, LevelEstimatesMatchNumpy)
{
    const std::vector<double> d(kCoefficients, kCoefficients + 37);
    for (uint32_t e = 0; e < 8; ++e)
        EXPECT_NEAR(CWavelet::EstimateLevel(d, e), kEstimates[e], 1e-12) << e;
    // One value has no spread to estimate, so the result is the marker -1 and not a usable
    // threshold. Callers have to check the sign before they threshold with it.
    EXPECT_EQ(CWavelet::MeanAbsPlusDeviation({4.0}), -1.0);
    // A single coefficient: k = 1 picks it for every percentile.
    EXPECT_EQ(CWavelet::PercentileOfMagnitudes({-2.5}, 40.0), 2.5);
}

TEST(WaveletDenoise, DenoiseMatchesWavedecThresholdWaverec)
{
    uint32_t status = 0;
    const CWavelet w(2, status);
    for (uint32_t shrinkage : {0u, 1u})
    {
        SCOPED_TRACE(shrinkage);
        std::vector<double> x(kSignal, kSignal + 64);
        // With guidance -1 the empty guide is accepted, although x holds 64 values. Denoise works
        // in place, which is why x is built afresh from kSignal for each shrinkage.
        ASSERT_EQ(w.Denoise(x, {}, kFixtureLevels, shrinkage, 3, -1, 0, 1.0), 1);
        const double* expected = shrinkage == 0 ? kDenoisedSoft : kDenoisedHard;
        ASSERT_EQ(x.size(), 64u);
        for (size_t i = 0; i < 64; ++i)
            EXPECT_NEAR(x[i], expected[i], 1e-9) << i;
    }
}

TEST(WaveletDenoise, EstimatorZeroWithoutGuidanceKeepsTheSignalAndShortInputIsPadded)
{
    uint32_t status = 0;
    const CWavelet w(2, status);
    std::vector<double> x = {3, 1, 4, 1, 5};
    // Padding mode 1 repeats the last value, so five points grow to eight with three extra fives.
    // The vector stays padded on return, and a caller that wants the old length has to cut it
    // back.
    ASSERT_EQ(w.Denoise(x, {}, 2, 1, 0, -1, 1, 1.0), 1);
    const std::vector<double> padded = {3, 1, 4, 1, 5, 5, 5, 5};
    ASSERT_EQ(x.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(x[i], padded[i], 1e-9);
}

TEST(WaveletDenoise, RefusedSettingsLeaveTheInput)
{
    struct Case
    {
        uint32_t shrinkage, estimator;
        int32_t guidance, mode;
        size_t guideLength;
        int32_t status;
    };
    // Each row breaks one setting: shrinkage 2 gives 5, estimator 8 gives 6, guidance 3 or -2
    // gives 7, mode 2 gives 8. In the last row guidance 1 gets a guide of 4 values for 5 points,
    // which gives 9.
    const Case cases[] = {
        {2, 0, -1, 0, 5, 5}, {1, 8, -1, 0, 5, 6}, {1, 0, 3, 0, 5, 7},
        {1, 0, -2, 0, 5, 7}, {1, 0, -1, 2, 5, 8}, {1, 0, 1, 0, 4, 9},
    };
    const CWavelet w;
    for (const Case& c : cases)
    {
        std::vector<double> x = {1, 2, 3, 4, 5};
        EXPECT_EQ(w.Denoise(x, std::vector<double>(c.guideLength, 1.0), 2, c.shrinkage, c.estimator, c.guidance,
                            c.mode, 1.0),
                  c.status);
        // The length is compared too, so a refusal has to come before x is padded.
        EXPECT_EQ(x, (std::vector<double>{1, 2, 3, 4, 5}));
    }
}

TEST(WaveletDenoise, ConstantNoiseProfileGivesTheLevelEstimateOrTheConstant)
{
    CWaveletCoefficients pyramid;
    // Each level halves the one before it: 16 values give details of 8, 4 and 2. The means of a
    // constant are that constant, and the approximation is filled with zeros.
    CWavelet::BuildGuidePyramid(std::vector<double>(16, 0.75), pyramid, 3);
    ASSERT_EQ(pyramid.m_vDetails.size(), 3u);
    EXPECT_EQ(pyramid.m_vDetails[2], std::vector<double>(2, 0.75));
    EXPECT_EQ(pyramid.m_vApproximation, std::vector<double>(2, 0.0));

    std::vector<double> shaped;
    // A constant profile has no range to scale by, so each threshold is the level value 2.5
    // unchanged.
    CWavelet::ShapeThresholds(pyramid.m_vDetails[0], shaped, 2.5);
    EXPECT_EQ(shaped, std::vector<double>(8, 2.5));
    std::vector<double> filled(8, 0.0);
    CWavelet::FillMean(pyramid.m_vDetails[0], filled);
    EXPECT_EQ(filled, std::vector<double>(8, 0.75));

    // Guidance 2 compares every detail with the constant: hard thresholding
    // keeps magnitudes of at least 0.75 and zeroes the rest.
    CWaveletCoefficients c;
    c.m_vApproximation = {9, 9};
    // The levels hold 8, 4 and 2 values like those of the guide pyramid, so each coefficient has a
    // guide value to be compared with.
    c.m_vDetails = {{0.5, -0.8, 0.75, -0.1, 2, 0, 0.7, -3}, {0.74, -0.76, 1, 0}, {-0.2, 5}};
    ASSERT_EQ(CWavelet::DenoiseCoefficients(c, pyramid, 1, 3, 2, 1.0), 1);
    EXPECT_EQ(c.m_vDetails[0], (std::vector<double>{0, -0.8, 0.75, 0, 2, 0, 0, -3}));
    EXPECT_EQ(c.m_vDetails[1], (std::vector<double>{0, -0.76, 1, 0}));
    EXPECT_EQ(c.m_vDetails[2], (std::vector<double>{0, 5}));
    EXPECT_EQ(c.m_vApproximation, (std::vector<double>{9, 9}));
}

TEST(WaveletDenoise, PairwiseMeansPairFromTheEndAndShapingRunsFromPointEightToOnePointTwo)
{
    std::vector<double> means;
    // An odd count leaves the first value without a partner: (5, 7) gives 6, (1, 3) gives 2, and
    // 100 is dropped.
    CWavelet::PairwiseMeans({100, 1, 3, 5, 7}, means);
    EXPECT_EQ(means, (std::vector<double>{2, 6}));
    std::vector<double> shaped;
    // The profile's range 0 to 10 is mapped linearly to factors 0.8 to 1.2 on the level value 10.
    // The middle value 5 gets factor 1.0 and so 10.
    CWavelet::ShapeThresholds({0, 5, 10}, shaped, 10.0);
    ASSERT_EQ(shaped.size(), 3u);
    EXPECT_DOUBLE_EQ(shaped[0], 8.0);
    EXPECT_DOUBLE_EQ(shaped[1], 10.0);
    EXPECT_DOUBLE_EQ(shaped[2], 12.0);
}

TEST(WaveletDenoise, ANegativeEstimateOrAnEmptyLevelThresholdsNothing)
{
    // Estimator 1 on a one-coefficient level gives -1: soft thresholding
    // with it would move the coefficient by 1.
    for (int32_t guidance : {-1, 0, 1})
    {
        SCOPED_TRACE(guidance);
        CWaveletCoefficients c;
        c.m_vApproximation = {1};
        // The empty first level has nothing to estimate from and must not stop the second level
        // from being handled.
        c.m_vDetails = {{}, {0.25}};
        CWaveletCoefficients guide;
        guide.m_vDetails = {{}, {1.0}};
        ASSERT_EQ(CWavelet::DenoiseCoefficients(c, guide, 0, 1, guidance, 1.0), 1);
        // Soft thresholding with -1 would give 0.25 + 1 = 1.25, so an unchanged 0.25 shows that
        // the level was skipped.
        EXPECT_EQ(c.m_vDetails[1], std::vector<double>{0.25});
        EXPECT_TRUE(c.m_vDetails[0].empty());
    }
}

} // namespace
