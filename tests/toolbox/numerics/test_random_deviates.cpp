/*
 * Checks CRandomDeviates against the standard 64-bit Mersenne twister and against the moments of
 * its two distributions. The generator state lives in each object and starts from a fixed seed, so
 * two objects stay in step only while they make the same calls in the same order.
 */
#include "toolbox/numerics/RandomDeviates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;

TEST(CRandomDeviates, DefaultSeedGivesTheSameSequenceOnEveryObject)
{
    CRandomDeviates a;
    CRandomDeviates b;
    EXPECT_EQ(a.GetStatus(), 1u);
    // The first draw is the documented 64-bit Mersenne twister's first output
    // for its default seed, shifted to 53 bits.
    std::mt19937_64 reference(5489u);
    // Dropping 11 of 64 bits leaves 53, which a double holds exactly, so the result lies in [0, 1)
    // and can be compared for equality.
    const double first = static_cast<double>(reference() >> 11) * 0x1.0p-53;
    const double da = a.Uniform();
    EXPECT_EQ(da, first);
    EXPECT_EQ(b.Uniform(), da);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(a.Uniform(), b.Uniform());
        EXPECT_EQ(a.Normal(2.0, 3.0), b.Normal(2.0, 3.0));
    }
    // A copy continues the same sequence.
    CRandomDeviates c = a;
    EXPECT_EQ(c.Normal(0.0, 1.0), a.Normal(0.0, 1.0));
}

TEST(CRandomDeviates, UniformAndNormalMomentsLieWithinFourStandardErrors)
{
    constexpr int kDraws = 1000000;
    CRandomDeviates d;
    double sumU = 0.0;
    double minU = 1.0;
    double maxU = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const double u = d.Uniform();
        sumU += u;
        minU = std::min(minU, u);
        maxU = std::max(maxU, u);
    }
    EXPECT_GE(minU, 0.0);
    EXPECT_LT(maxU, 1.0);
    // One standard error is about 2.9e-4 here, so the mean may be off by about 1.2e-3.
    EXPECT_NEAR(sumU / kDraws, 0.5, 4.0 * std::sqrt(1.0 / 12.0 / kDraws));

    const double mean = 3.0;
    const double sd = 2.0;
    double sum = 0.0;
    double sum2 = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const double v = d.Normal(mean, sd);
        sum += v;
        // Squares are taken about the known mean, not the sample mean, so dividing by n is
        // unbiased.
        sum2 += (v - mean) * (v - mean);
    }
    EXPECT_NEAR(sum / kDraws, mean, 4.0 * sd / std::sqrt(kDraws));
    // The sample variance's standard error is sd^2 sqrt(2 / n).
    EXPECT_NEAR(sum2 / kDraws, sd * sd, 4.0 * sd * sd * std::sqrt(2.0 / kDraws));
}

TEST(CRandomDeviates, NormalWithZeroDeviationGivesTheMean)
{
    CRandomDeviates d;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d.Normal(-7.25, 0.0), -7.25);
}
