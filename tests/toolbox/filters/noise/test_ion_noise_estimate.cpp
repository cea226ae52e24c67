// The single-ion noise estimation and its histogram.
#include "tests/toolbox/filters/noise/NoiseTestSupport.h"
#include "tests/toolbox/filters/noise/fixtures/ion_noise_fixture.inc"
#include "toolbox/filters/noise/IonNoiseEstimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{

using namespace KORU::QOR;
using KORU::QOR::TEST::CPowerTransformator;
using KORU::QOR::TEST::LinearFrom100;

TEST(ExtendedLinearHistogram, CountsByBinCentresAndResizes)
{
    CExtendedLinearHistogram<double> h;
    EXPECT_EQ(h.Add(-1.0), 0u); // below: -0.5 truncated toward zero
    h.Add(0.0);                 // not below the upper edge 0.0: above
    EXPECT_EQ(h.m_Below, 1u);
    EXPECT_EQ(h.m_Above, 1u);
    EXPECT_EQ(h.m_Total, 2u);

    h.SetUpperEdge(10.7);
    EXPECT_EQ(h.m_BinCount, 10u);
    EXPECT_EQ(h.m_UpperEdge, 10.0);
    EXPECT_EQ(h.m_Below + h.m_Above, 0u);
    EXPECT_EQ(h.Add(3.4), 3u);
    EXPECT_EQ(h.Add(3.5), 4u);
    EXPECT_EQ(h.Add(9.6), 10u);
    h.Add(10.0);
    EXPECT_EQ(h.m_Bins[3], 1u);
    EXPECT_EQ(h.m_Bins[4], 1u);
    EXPECT_EQ(h.m_Above, 2u);

    auto copy = h.Clone();
    copy->Add(3.0);
    EXPECT_EQ(h.m_Bins[3], 1u);
    EXPECT_EQ(copy->m_Bins[3], 2u);
}

CIonNoiseParameter Parameter(uint32_t variant, double a = 0.0, double b = 0.0, uint64_t block = 1)
{
    SIonNoiseSettings settings;
    settings.m_Variant = variant;
    settings.m_BlockLength = block;
    return CIonNoiseParameter(CSingleIonProperties(a, b), settings);
}

struct SRun
{
    uint32_t status;
    CNoiseResultByVector result;
    SingleIonNoiseEstimator work;
};

SRun Estimate(const std::vector<double>& y, const CIonNoiseParameter& parameter,
         const IonNoiseTransformatorPtr& transformator = LinearFrom100())
{
    SRun run;
    run.status = IonNoiseEstimate(run.work, y, transformator, parameter, run.result);
    return run;
}

TEST(IonNoiseEstimate, IntegerSpectrumMatchesTheRunningFilters)
{
    ASSERT_EQ(IonNoiseWindowLength(*LinearFrom100(), kIonNoiseY), kIonNoiseWindow);
    const SRun run = Estimate(kIonNoiseY, Parameter(1));
    ASSERT_EQ(run.status, 1u);
    std::vector<double> noise;
    std::vector<double> centre;
    SingleIonNoiseEstimator work;
    ASSERT_EQ(IonNoiseEstimateCore(work, kIonNoiseY, LinearFrom100(), Parameter(1), noise, centre), 1u);
    const size_t n = kIonNoiseY.size();
    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ(centre[i], kIonNoiseCentre[i]) << i;
        EXPECT_EQ(work.m_Lower[i], kIonNoiseLower[i]) << i;
        EXPECT_EQ(work.m_Upper[i], kIonNoiseUpper[i]) << i;
        EXPECT_NEAR(run.result.GetNoiseAtIndex(i), kIonNoiseLevel[i], 1e-9 * kIonNoiseLevel[i]) << i;
    }
    const std::vector<double>& values = run.result.GetNoiseValues();
    double sum = 0.0;
    for (const double v : values)
    {
        sum += v;
    }
    EXPECT_EQ(run.result.GetMeanNoise(), sum / static_cast<double>(n));
    EXPECT_EQ(run.result.GetMinimumNoise(), *std::min_element(values.begin(), values.end()));

    const SRun maximum = Estimate(kIonNoiseY, Parameter(0));
    ASSERT_EQ(maximum.status, 1u);
    EXPECT_EQ(maximum.result.GetNoiseValues(), kIonNoiseMaximum);
    // The running maximum leaves the work object's series alone.
    EXPECT_TRUE(maximum.work.m_Lower.empty());
}

TEST(IonNoiseEstimate, WindowFollowsTheCalibrationWithinItsBounds)
{
    const std::vector<double> y(4000, 1.0);
    // TOF-like: mass = (10 + 0.01 i)^2; masses 100 .. 2500.
    const CPowerTransformator tof(10.0, 0.01, 2.0);
    const uint64_t w = IonNoiseWindowLength(tof, y);
    EXPECT_GE(w, 11u);
    EXPECT_LE(w, y.size());
    // A window that would be shorter than 11 points takes 11; one longer than
    // the spectrum takes the spectrum.
    const CPowerTransformator coarse(100.0, 1000.0, 1.0);
    EXPECT_EQ(IonNoiseWindowLength(coarse, std::vector<double>(20, 1.0)), 11u);
    const CPowerTransformator fine(100.0, 1e-6, 1.0);
    EXPECT_EQ(IonNoiseWindowLength(fine, y), y.size());
    // The reference mass is x(0) + 0.5 x(n - 1), not the midpoint (x(0) +
    // x(n - 1)) / 2 of the mean-baseline window: over 100 + i with n = 999
    // it is 649, and the window 646 - 464 = 182 points.
    EXPECT_EQ(IonNoiseWindowLength(*LinearFrom100(), kIonNoiseY), 182u);
}

TEST(IonNoiseEstimate, ConstantSpectrumGivesTheFloor)
{
    const std::vector<double> y(600, 7.0);
    const SRun zero = Estimate(y, Parameter(1));
    ASSERT_EQ(zero.status, 1u);
    EXPECT_EQ(zero.result.GetNoiseValues(), std::vector<double>(600, 0.0));
    EXPECT_EQ(zero.result.GetMeanNoise(), 0.0);
    EXPECT_EQ(zero.result.GetMinimumNoise(), 0.0);

    // A floor line below zero at first: max(a + b t, 0).
    const SRun line = Estimate(y, Parameter(1, -10.0, 0.05));
    for (size_t t = 0; t < y.size(); ++t)
    {
        EXPECT_EQ(line.result.GetNoiseAtIndex(t), std::max(-10.0 + 0.05 * static_cast<double>(t), 0.0)) << t;
    }
}

TEST(IonNoiseEstimate, SpanWithoutInBandBlockGivesTheFloorNotNaN)
{
    // 2.3 is not a bin centre: every sample after block 0 lies above U = 2.0,
    // so from block h + 1 on no block of a span is in band.
    const std::vector<double> y(600, 2.3);
    const SRun run = Estimate(y, Parameter(1, 0.5, 0.0));
    ASSERT_EQ(run.status, 1u);
    for (size_t t = 0; t < y.size(); ++t)
    {
        EXPECT_EQ(run.result.GetNoiseAtIndex(t), 0.5) << t;
    }
}

TEST(IonNoiseEstimate, BlocksSampleTheirFirstPointAndFillAllTheirPoints)
{
    // Blocks of 4 with a last block of 2 points; the first point of each
    // block follows the shuffled fixture, the others hold a spike that a
    // sampled estimation never sees.
    const size_t s = 4;
    std::vector<double> y;
    std::vector<double> sampled;
    for (size_t b = 0; b < 250; ++b)
    {
        sampled.push_back(kIonNoiseY[b]);
        y.push_back(kIonNoiseY[b]);
        for (size_t j = 1; j < s; ++j)
        {
            y.push_back(1e5);
        }
    }
    y.resize(y.size() + 2, 1e5);
    y[1000] = kIonNoiseY[250];
    sampled.push_back(kIonNoiseY[250]);
    // Mass 100 + i / 4 per point keeps the window of the sampled spectrum.
    const auto blocked = Koru::ZOP::NewZOPObject<CPowerTransformator>(100.0, 0.25, 1.0);
    const SRun run = Estimate(y, Parameter(0, 0.0, 0.0, s), blocked);
    ASSERT_EQ(run.status, 1u);
    const std::vector<double>& maximum = run.result.GetNoiseValues();
    ASSERT_EQ(maximum.size(), y.size());
    const uint64_t blocksPerWindow = IonNoiseWindowLength(*blocked, y) / s;
    const uint64_t h = (blocksPerWindow % 2 == 0 ? blocksPerWindow : blocksPerWindow - 1) / 2;
    for (size_t b = 0; b <= 250; ++b)
    {
        // The running maximum of the samples over blocks b - h .. b + h.
        const size_t lo = b <= h ? 0 : b - h;
        const size_t hi = b <= h ? 2 * b : std::min<size_t>(b + h, 250);
        double expected = *std::max_element(sampled.begin() + static_cast<std::ptrdiff_t>(lo),
                                            sampled.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
        if (b == 0)
        {
            expected = sampled[0];
        }
        if (b + h >= 250 && b > 250 - h - 1)
        {
            continue; // the closing blocks repeat the last full window
        }
        for (size_t i = b * s; i < std::min(y.size(), (b + 1) * s); ++i)
        {
            EXPECT_EQ(maximum[i], expected) << "block " << b << " point " << i;
        }
    }
    EXPECT_EQ(maximum[1001], maximum[1000]);
}

TEST(IonNoiseEstimate, UnusableInputsGiveTheFloorAndTheirStatus)
{
    const std::vector<double> ok(600, 3.0);
    std::vector<double> nan = ok;
    nan[7] = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        const char* name;
        std::vector<double> y;
        CIonNoiseParameter parameter;
        bool transformator;
        uint32_t status;
    };
    const SCase cases[] = {
        {"unknown variant", ok, Parameter(3, 2.0, 0.5), true, kIonNoiseUnknownVariant},
        {"no transformator", ok, Parameter(1, 2.0, 0.5), false, kIonNoiseNoTransformator},
        {"empty", {}, Parameter(1, 2.0, 0.5), true, kIonNoiseDataUnusable},
        {"fewer than 3h + 1 blocks", std::vector<double>(20, 3.0), Parameter(1, 2.0, 0.5), true,
         kIonNoiseDataUnusable},
        {"block length 0", ok, Parameter(1, 2.0, 0.5, 0), true, kIonNoiseDataUnusable},
        {"NaN intensity", nan, Parameter(1, 2.0, 0.5), true, kIonNoiseDataUnusable},
        {"histogram beyond the budget", std::vector<double>(600, 1e12), Parameter(1, 2.0, 0.5), true,
         kIonNoiseHistogramTooLarge},
    };
    for (const SCase& c : cases)
    {
        const SRun run = Estimate(c.y, c.parameter, c.transformator ? LinearFrom100() : IonNoiseTransformatorPtr());
        EXPECT_EQ(run.status, c.status) << c.name;
        const std::vector<double>& values = run.result.GetNoiseValues();
        ASSERT_EQ(values.size(), c.y.size()) << c.name;
        const uint64_t s = std::max<uint64_t>(c.parameter.GetSettings().m_BlockLength, 1);
        for (size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_EQ(values[i], 2.0 + 0.5 * static_cast<double>(i / s)) << c.name << " " << i;
        }
        if (c.y.empty())
        {
            EXPECT_TRUE(std::isnan(run.result.GetMeanNoise()));
            EXPECT_EQ(run.result.GetMinimumNoise(), std::numeric_limits<double>::max());
        }
    }
}

TEST(IonNoiseEstimate, NonPositiveMaximumRunsWithTheDefaultBins)
{
    const std::vector<double> y(600, -4.0);
    EXPECT_EQ(IonNoiseHistogramBinCount(y, Parameter(1)), 1000u);
    const SRun run = Estimate(y, Parameter(1));
    ASSERT_EQ(run.status, 1u);
    // A first sample of -4 moves the lower edge by floor(3 * 4) to -12; the later ones are
    // in the histogram and every deviation is 0.
    EXPECT_EQ(run.result.GetNoiseValues(), std::vector<double>(600, 0.0));
    EXPECT_EQ(run.work.m_Histogram.m_LowerEdge, -12.0);
}

TEST(IonNoiseEstimate, FirstSampleJustBelowTheEdgeIsBinned)
{
    // -0.2 lies less than a third of a width below 0: the edge still moves,
    // so the first window's ranks hold. The data: -0.2 then 1, 2, 3, ...
    std::vector<double> y(600);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = static_cast<double>(i);
    }
    y[0] = -0.2;
    std::vector<double> noise;
    std::vector<double> centre;
    SingleIonNoiseEstimator work;
    ASSERT_EQ(IonNoiseEstimateCore(work, y, LinearFrom100(), Parameter(1), noise, centre), 1u);
    EXPECT_EQ(work.m_Histogram.m_LowerEdge, -1.0);
    // Block 1 sees the window {-0.2, 1, 2}: the median is 1.
    EXPECT_EQ(centre[1], 1.0);
    EXPECT_EQ(centre[2], 2.0);
}

TEST(IonNoiseEstimate, RunningMaximumReachesTheLastBin)
{
    // A maximum in the last bin of the histogram must be found: 1000 bins,
    // the window [5, 999, 3] holds 999 in bin 999.
    std::vector<double> y(600, 1.0);
    y[0] = 5.0;
    y[1] = 999.0;
    y[2] = 3.0;
    const SRun run = Estimate(y, Parameter(0));
    ASSERT_EQ(run.status, 1u);
    EXPECT_EQ(run.work.m_Histogram.m_BinCount, 1000u);
    EXPECT_EQ(run.result.GetNoiseAtIndex(1), 999.0);
}

TEST(IonNoiseEstimate, DriftingDownDataStayCorrect)
{
    // Data falling by 0.2 a point rebuild the histogram below its edge
    // again and again; the running maximum still follows the window.
    std::vector<double> y(3000);
    for (size_t i = 0; i < y.size(); ++i)
    {
        y[i] = std::round(1000.0 - 0.2 * static_cast<double>(i));
    }
    const SRun run = Estimate(y, Parameter(0));
    ASSERT_EQ(run.status, 1u);
    const uint64_t w = IonNoiseWindowLength(*LinearFrom100(), y);
    const uint64_t h = (w % 2 == 0 ? w : w - 1) / 2;
    for (size_t t = h + 1; t + h < y.size(); t += 97)
    {
        EXPECT_EQ(run.result.GetNoiseAtIndex(t), y[t - h]) << t;
    }
    EXPECT_LT(run.work.m_Histogram.m_LowerEdge, y.back());
}

} // namespace

namespace
{

TEST(IonNoiseEstimate, GaussianNoiseLevelIsBelowThreeSigmaForTheCutBands)
{
    // k * MAD over the band [min, q0.9] is about 2.6 sigma of Gaussian noise,
    // and about 2.95 sigma over the widened quartile band.
    std::mt19937 generator(2027);
    std::normal_distribution<double> normal(1000.0, 50.0);
    std::vector<double> y(20000);
    for (double& v : y)
    {
        v = std::round(normal(generator));
    }
    const auto transformator = Koru::ZOP::NewZOPObject<CPowerTransformator>(100.0, 0.02, 1.0);
    const struct
    {
        uint32_t variant;
        double low;
        double high;
    } cases[] = {{1, 2.5, 2.75}, {2, 2.8, 3.1}};
    for (const auto& c : cases)
    {
        const SRun run = Estimate(y, Parameter(c.variant), transformator);
        ASSERT_EQ(run.status, 1u);
        const double sigmas = run.result.GetMeanNoise() / 50.0;
        EXPECT_GT(sigmas, c.low) << c.variant;
        EXPECT_LT(sigmas, c.high) << c.variant;
    }
}

} // namespace
