// The packed denoising: over the packed layout it thresholds exactly what
// the coefficient-structure denoising thresholds (pinned against PyWavelets
// there), for every guidance, estimator and shrinkage; the packed guide
// pyramid holds block means; refused settings leave x as it was.
#include "tests/toolbox/filters/smoothing/DenoisingSignal.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

using DenoisingFixture::Signal;

// The values stay between 0.1 and 0.3 and vary along the spectrum. Every guide value is therefore
// positive, and the shaped thresholds differ from position to position.
std::vector<double> Guide(size_t n)
{
    std::vector<double> g(n);
    for (size_t i = 0; i < n; ++i)
        g[i] = 0.2 + 0.1 * std::sin(0.05 * static_cast<double>(i));
    return g;
}

TEST(WaveletDenoisePacked, ThresholdsWhatTheCoefficientDenoisingThresholds)
{
    uint32_t s = 0;
    const CWavelet coiflet4(2, s);
    ASSERT_EQ(s, 1u);
    // 100 points have to be padded, while 128 is already a power of two. Six levels leave two
    // approximation values of 128.
    for (const size_t n : {size_t{100}, size_t{128}})
        for (int32_t guidance = -1; guidance <= 2; ++guidance)
            for (uint32_t estimator = 0; estimator <= 7; ++estimator)
                for (uint32_t shrinkage = 0; shrinkage <= 1; ++shrinkage)
                    for (const int32_t levels : {1, 3, 6})
                    {
                        SCOPED_TRACE(testing::Message() << "n " << n << " guidance " << guidance << " estimator "
                                                        << estimator << " shrinkage " << shrinkage << " levels "
                                                        << levels);
                        // Both calls overwrite their vector, so each one starts from its own copy
                        // of the signal.
                        std::vector<double> packed = Signal(n), expected = Signal(n);
                        ASSERT_EQ(coiflet4.Denoise(expected, Guide(n), levels, shrinkage, estimator, guidance, 1, 0.8),
                                  1);
                        ASSERT_EQ(
                            coiflet4.DenoisePacked(packed, Guide(n), levels, shrinkage, estimator, guidance, 1, 0.8),
                            1);
                        // The packed result keeps its padding just as the other one does, so the
                        // sizes must agree before the values are compared.
                        ASSERT_EQ(packed.size(), expected.size());
                        for (size_t i = 0; i < packed.size(); ++i)
                            ASSERT_NEAR(packed[i], expected[i], 1e-9) << i;
                    }
}

TEST(WaveletDenoisePacked, GuidePyramidHoldsBlockMeansAndEmptyLevelsEstimateNothing)
{
    const std::vector<double> g{1, 3, 5, 7, 2, 4, 6, 8};
    std::vector<double> pyramid;
    CWavelet::BuildPackedGuidePyramid(g, pyramid, 3);
    // Level l lies in [n >> l, n >> (l - 1)). Level 1 fills 4 .. 7 with the pair means 2, 6, 3, 7,
    // level 2 fills 2 .. 3 with 4 and 5, and level 3 puts 4.5 at index 1. Index 0, the
    // approximation slot, is 0.
    EXPECT_EQ(pyramid, (std::vector<double>{0, 4.5, 4, 5, 2, 6, 3, 7}));

    EXPECT_EQ(CWavelet::LevelMeanAbsPlusDeviation(g, 4, 8), -1.0); // range [0, 1): one value
    EXPECT_EQ(CWavelet::LevelMeanAbsPlusDeviation(g, 9, 8), -1.0); // empty
    // Level 1 of 8 covers indices 4 .. 7 with 2, 4, 6, 8. The 50th percentile is the second
    // smallest magnitude, 4, and not the midpoint 5.
    EXPECT_EQ(CWavelet::LevelPercentileOfMagnitudes(g, 1, 8, 50.0), 4.0);
    std::vector<double> t(8, -1.0);
    // The mean (2 + 4 + 6 + 8) / 4 = 5 goes into the level's own range. The -1 entries below it
    // show that the other levels are untouched.
    CWavelet::LevelMeanFill(g, 1, 8, t);
    EXPECT_EQ(t, (std::vector<double>{-1, -1, -1, -1, 5, 5, 5, 5}));
}

TEST(WaveletDenoisePacked, LevelsOutsideTheVectorOrItsTargetWriteNothing)
{
    const std::vector<double> g{1, 3, 5, 7, 2, 4, 6, 8};
    struct Case
    {
        const char* name;
        int32_t level;
        size_t n;
        size_t target;
    };
    // Level 1 of 64 covers 32 .. 63, beyond the 8 guide values. Level 1 of 8 covers 4 .. 7, of
    // which a target of 5 could take just index 4, and even that one must not be written. Level 70
    // exceeds the width of a 64-bit shift, so it has to be caught before the range is computed.
    for (const Case& c : {Case{"level 0", 0, 8, 8}, Case{"negative level", -1, 8, 8}, Case{"level 70", 70, 8, 8},
                          Case{"n beyond the guide", 1, 64, 64}, Case{"short target", 1, 8, 5},
                          Case{"empty target", 2, 8, 0}})
    {
        // No mean or shaped threshold of this positive guide is -1, so any write would show.
        std::vector<double> t(c.target, -1.0);
        CWavelet::LevelMeanFill(g, c.level, c.n, t);
        EXPECT_EQ(t, std::vector<double>(c.target, -1.0)) << c.name;
        CWavelet::ShapeLevelThresholds(g, c.level, c.n, t, 2.0);
        EXPECT_EQ(t, std::vector<double>(c.target, -1.0)) << c.name;
    }
}

TEST(WaveletDenoisePacked, RefusedSettingsLeaveXUnchanged)
{
    uint32_t s = 0;
    const CWavelet haar(CWavelet::kHaar, s);
    struct Case
    {
        uint32_t shrinkage, estimator;
        int32_t guidance, mode;
        size_t guide;
        int32_t status;
    };
    // The codes are those of Denoise. The last row has 99 guide values for 100 points.
    const Case cases[] = {{2, 0, 0, 0, 100, 5}, {0, 8, 0, 0, 100, 6}, {0, 0, 3, 0, 100, 7},
                          {0, 0, 0, 2, 100, 8}, {0, 0, 0, 0, 99, 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        std::vector<double> x = Signal(100);
        EXPECT_EQ(haar.DenoisePacked(x, Guide(c.guide), 3, c.shrinkage, c.estimator, c.guidance, c.mode, 1.0),
                  c.status);
        // Equality also covers the length: x must not come back padded.
        EXPECT_EQ(x, Signal(100));
    }
}

} // namespace
