// The FTMS centroid picker: extrema, segment layout, robust thresholds,
// candidates and their evaluation, and the spectra it cannot measure.

#include "foundation/StatsException.h"
#include "tests/toolbox/peaks/finders/ftms/FTMSSpectra.h"
#include "toolbox/peaks/finders/ftms/FTMSPicker.h"
#include "toolbox/peaks/finders/ftms/GetIndexPeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace KORU::TEST::FTMS
{
namespace
{

using KORU::MSALGO::CFTMSDoublePicker;
using KORU::MSALGO::CFTMSPickerCore;
using KORU::WORKFLOW::MSPeak;

std::vector<MSPeak> Pick(CFTMSDoublePicker& picker, const std::vector<double>& y)
{
    std::vector<MSPeak> peaks;
    EXPECT_EQ(picker.Run(y.data(), y.data() + y.size(), &peaks), 0);
    return peaks;
}

std::vector<MSPeak> Pick(const std::vector<double>& y, double factor = 4.446)
{
    CFTMSDoublePicker picker(factor);
    return Pick(picker, y);
}

struct LayoutCase
{
    int32_t n;
    double spacing;
    std::vector<int64_t> boundaries;
    std::vector<int64_t> anchors;
};

TEST(FTMSPickerSegments, LayoutGrowsFromTheEndAndClosesAtTheStart)
{
    const LayoutCase cases[] = {
        // The first start equals w0 = 1000: the loop goes on and closes.
        {3000, 2.0, {0, 1000, 3000}, {0, 500, 2500, 3000}},
        // The first start 500 falls below w0 at once: one segment.
        {2500, 2.0, {0, 2500}, {0, 1250, 2500}},
        // No room for a segment.
        {1000, 2.0, {1000}, {1000}},
        // Half-widths 1000, 1102, 1275 and 1549 (each times 1.05^2, 1.05^3,
        // 1.05^4, truncated): starts 8000, 5796, 3246, then 148 closes.
        {10000, 2.0, {0, 3246, 5796, 8000, 10000}, {0, 1623, 5159, 7449, 9500, 10000}},
    };
    for (const LayoutCase& c : cases)
    {
        CFTMSPickerCore core(2.5);
        core.BuildSegments(c.n, c.spacing, 1.05, 500.0);
        EXPECT_EQ(core.GetSegmentBoundaries(), c.boundaries) << c.n;
        EXPECT_EQ(core.GetSegmentAnchors(), c.anchors) << c.n;
    }
}

TEST(FTMSPickerSegments, InterpolationHoldsTheEndValuesAndIsLinearBetweenAnchors)
{
    const std::vector<int64_t> anchors{0, 500, 2500, 3000};
    const std::vector<double> values{1.0, 1.0, 5.0, 5.0};
    const std::vector<uint64_t> queries{0, 200, 500, 1000, 1500, 2500, 2800, 3000, 3001};
    std::vector<double> out(queries.size(), -1.0);
    CFTMSPickerCore::InterpolateAtPositions(anchors.data(), values.data(), anchors.size(), queries.data(),
                                            out.data(), queries.size(), 1.0, 5.0);
    const std::vector<double> expected{1.0, 1.0, 1.0, 2.0, 3.0, 5.0, 5.0, 5.0, 5.0};
    EXPECT_EQ(out, expected);
}

TEST(FTMSPickerStatistics, MediansOfOddAndEvenCountsAndTheirDeviation)
{
    struct Case
    {
        std::vector<double> values;
        double median;
        double deviation;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0},
        {{4.0}, 4.0, 0.0},
        {{5.0, 1.0, 3.0}, 3.0, 2.0},
        {{4.0, 1.0, 3.0, 10.0}, 3.5, 1.5},
        {{2.0, 2.0, 2.0, 9.0}, 2.0, 0.0},
    };
    for (const Case& c : cases)
    {
        const double median = CFTMSPickerCore::Median(c.values);
        EXPECT_EQ(median, c.median);
        EXPECT_EQ(CFTMSPickerCore::MedianAbsoluteDeviation(c.values, median), c.deviation);
    }
}

struct ExtremaCase
{
    const char* what;
    std::vector<double> y;
    std::vector<uint64_t> maxima;
    std::vector<uint64_t> minima;
};

TEST(FTMSPickerExtrema, MaximaLieBetweenMinimaAfterTheTrim)
{
    const ExtremaCase cases[] = {
        {"a plateau's maximum is its last point", {5, 1, 3, 3, 3, 1, 5}, {4}, {1, 5}},
        {"a flat bottom's minimum is its first point", {5, 1, 1, 4, 0, 4}, {3}, {1, 4}},
        {"a falling start keeps its first maximum", {9, 2, 6, 1, 7, 3, 8}, {2, 4}, {1, 3, 5}},
        {"a rising start loses the maximum before the first minimum",
         {0, 6, 1, 7, 2, 8, 3, 9},
         {3, 5},
         {2, 4, 6}},
        {"a maximum after the last minimum goes", {9, 1, 6, 2, 7, 0}, {2}, {1, 3}},
        {"no minimum: no maximum", {0, 1, 2, 5, 2, 1}, {}, {}},
        // Both comparisons with the NaN fall: the point after it is no maximum.
        {"a NaN counts as a fall", {5, 1, 4, std::nan(""), 4, 1, 5}, {2}, {1, 5}},
    };
    for (const ExtremaCase& c : cases)
    {
        CFTMSPickerCore core(2.5);
        core.FindExtrema(c.y.data(), c.y.size());
        EXPECT_EQ(core.GetMaxima(), c.maxima) << c.what;
        EXPECT_EQ(core.GetMinima(), c.minima) << c.what;
    }
}

TEST(FTMSPickerRun, FindsGaussianPeaksOnANoisyFloorInOrder)
{
    const std::vector<GaussPeak> truth = {{2000.3, 2.0, 1000.0}, {7000.0, 3.0, 300.0}, {15000.7, 2.5, 60.0}};
    const auto y = NoisyProfile(20000, truth);
    const auto peaks = Pick(y);
    ASSERT_EQ(peaks.size(), truth.size());
    for (size_t k = 0; k < truth.size(); ++k)
    {
        const MSPeak& p = peaks[k];
        EXPECT_NEAR(p.position, truth[k].centre, 0.1) << k;
        EXPECT_EQ(p.area, 0.0F);
        EXPECT_EQ(p.firstWord, 0u);
        EXPECT_EQ(p.secondWord, 0.0);
        // The height lies above the picker's local base, which is below
        // the floor of 10 to 11; the width, from the curvature of three
        // points, is near the Gaussian's (the floor above the base widens
        // the weaker peaks).
        EXPECT_GT(p.height, truth[k].height);
        EXPECT_LT(p.height, truth[k].height + 11.0F);
        EXPECT_NEAR(p.width, 2.35482 * truth[k].sigma, 0.15 * 2.35482 * truth[k].sigma) << k;
        EXPECT_GT(p.signalToNoise, 3.0F);
    }
}

TEST(FTMSPickerRun, TheWidthDoesNotDependOnTheScaleOfTheIntensities)
{
    const std::vector<GaussPeak> truth = {{3000.0, 3.0, 1.0}};
    for (const double scale : {1.0, 1e4})
    {
        auto y = NoisyProfile(8000, truth, 0.01, 0.01);
        for (double& v : y)
        {
            v *= scale;
        }
        const auto peaks = Pick(y);
        ASSERT_EQ(peaks.size(), 1u) << scale;
        EXPECT_NEAR(peaks[0].width, 7.06, 0.3) << scale;
    }
}

TEST(FTMSPickerRun, RunAppendsWithoutClearingAndReturnsZero)
{
    const auto y = NoisyProfile(6000, {{3000.0, 2.0, 500.0}});
    CFTMSDoublePicker picker(4.446);
    std::vector<MSPeak> peaks;
    EXPECT_EQ(picker.Run(y.data(), y.data() + y.size(), &peaks), 0);
    EXPECT_EQ(picker.Run(y.data(), y.data() + y.size(), &peaks), 0);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].position, peaks[1].position);
}

TEST(FTMSPickerRun, ASpectrumOfTheSameLengthKeepsTheFirstLayout)
{
    CFTMSDoublePicker picker(4.446);
    const auto first = NoisyProfile(10000, {{5000.0, 2.0, 500.0}});
    Pick(picker, first);
    const double spacing = picker.GetSpacing();
    const auto boundaries = picker.GetSegmentBoundaries();
    EXPECT_EQ(picker.GetCachedLength(), 10000u);

    // Maxima three times as far apart: another spectrum of this length would
    // get another layout.
    std::vector<double> sparse(10000, 10.0);
    for (size_t i = 0; i < sparse.size(); i += 9)
    {
        sparse[i] = 11.0 + 0.001 * static_cast<double>(i % 7);
    }
    Pick(picker, sparse);
    EXPECT_EQ(picker.GetSpacing(), spacing);
    EXPECT_EQ(picker.GetSegmentBoundaries(), boundaries);

    CFTMSDoublePicker fresh(4.446);
    Pick(fresh, sparse);
    EXPECT_NE(fresh.GetSpacing(), spacing);

    std::vector<double> longer(first);
    longer.push_back(10.0);
    Pick(picker, longer);
    EXPECT_EQ(picker.GetCachedLength(), 10001u);
}

TEST(FTMSPickerRun, AHeightEqualToTheThresholdIsNoCandidate)
{
    // Identical maxima: every segment's median is their height and the
    // spread 0, so the threshold equals each height.
    std::vector<double> y(6000, 1.0);
    for (size_t i = 1; i + 1 < y.size(); i += 3)
    {
        y[i] = 5.0;
    }
    CFTMSDoublePicker picker(4.446);
    EXPECT_TRUE(Pick(picker, y).empty());
    EXPECT_TRUE(picker.GetCandidates().empty());
    for (const double threshold : picker.GetSegmentThresholds())
    {
        EXPECT_EQ(threshold, std::sqrt(std::sqrt(24.0)));
    }
}

TEST(FTMSPickerRun, AZeroSpreadGivesAnInfiniteSignalToNoiseRatio)
{
    std::vector<double> y(6000, 1.0);
    for (size_t i = 1; i + 1 < y.size(); i += 3)
    {
        y[i] = 5.0;
    }
    y[3001] = 50.0;
    y[3000] = 20.0;
    y[3002] = 20.0;
    const auto peaks = Pick(y);
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_EQ(peaks[0].position, 3001.0);
    EXPECT_TRUE(std::isinf(peaks[0].signalToNoise));
    EXPECT_GT(peaks[0].signalToNoise, 0.0F);
}

TEST(FTMSPickerRun, TopsAtOrBelowTheLocalBaseAreFlat)
{
    // A factor below 0 lets maxima below the segment median through; on a
    // floor without offset the local base is a typical maximum, so the
    // three points of such a candidate lie below it and are raised to the
    // smallest normal double.
    const auto y = NoisyProfile(6000, {}, 0.0, 1.0);
    CFTMSDoublePicker picker(-3.0);
    const auto peaks = Pick(picker, y);
    ASSERT_FALSE(peaks.empty());
    size_t flat = 0;
    for (const MSPeak& p : peaks)
    {
        if (p.height == 0.0F)
        {
            ++flat;
            EXPECT_EQ(p.position, std::floor(p.position));
            EXPECT_EQ(p.width, static_cast<float>(picker.GetSpacing() * 0.5));
            EXPECT_EQ(p.signalToNoise, 0.0F);
        }
    }
    EXPECT_GT(flat, 0u);
}

TEST(FTMSPickerRun, TopsTooLittleCurvedToDivideByTakeTheFlatBranch)
{
    // Intensities around 1e-20: every top's curvature lies below three
    // machine epsilons, which would have aborted the run.
    auto y = NoisyProfile(8000, {{3000.0, 2.0, 100.0}, {6000.0, 2.0, 100.0}});
    for (double& v : y)
    {
        v *= 1e-20;
    }
    std::vector<MSPeak> peaks;
    ASSERT_NO_THROW(peaks = Pick(y));
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_EQ(peaks[0].position, 3000.0);
    EXPECT_EQ(peaks[1].position, 6000.0);
    EXPECT_EQ(peaks[0].signalToNoise, 0.0F);
}

TEST(FTMSPickerRun, NaNHeightsAreLeftOutOfTheSegmentStatistics)
{
    // Deep negative minima make the radicands of their neighbouring maxima
    // negative.
    auto y = NoisyProfile(6000, {{3000.0, 2.0, 500.0}});
    for (size_t i = 100; i < 2000; i += 50)
    {
        y[i] = -1000.0;
    }
    CFTMSDoublePicker picker(4.446);
    const auto peaks = Pick(picker, y);
    size_t nans = 0;
    for (const double h : picker.GetMaximumHeights())
    {
        nans += std::isnan(h) ? 1U : 0U;
    }
    EXPECT_GT(nans, 0u);
    for (const auto& samples : picker.GetSegmentSamples())
    {
        for (const double h : samples)
        {
            EXPECT_FALSE(std::isnan(h));
        }
    }
    for (const double t : picker.GetSegmentThresholds())
    {
        EXPECT_TRUE(std::isfinite(t));
    }
    ASSERT_EQ(peaks.size(), 1u);
    EXPECT_NEAR(peaks[0].position, 3000.0, 0.1);
}

TEST(FTMSPickerRun, SpectraWithoutMeasurableMaximaGiveNoPeaks)
{
    const std::vector<double> nanRun(5000, std::nan(""));
    std::vector<double> rising(5000);
    for (size_t i = 0; i < rising.size(); ++i)
    {
        rising[i] = static_cast<double>(i);
    }
    const std::vector<std::vector<double>> cases = {
        {},
        {1.0},
        {1.0, 2.0},
        {1.0, 5.0, 1.0},
        {3.0, 1.0, 5.0, 1.0, 3.0},
        rising,
        nanRun,
        // Many maxima, but fewer points than the first half-width.
        NoisyProfile(1200, {{600.0, 2.0, 500.0}}),
    };
    for (size_t k = 0; k < cases.size(); ++k)
    {
        // Each spectrum in a vector of its exact length, so that a read
        // beyond it is seen.
        const std::vector<double>& y = cases[k];
        CFTMSDoublePicker picker(4.446);
        std::vector<MSPeak> peaks;
        EXPECT_EQ(picker.Run(y.data(), y.data() + y.size(), &peaks), 0) << k;
        EXPECT_TRUE(peaks.empty()) << k;
    }
}

TEST(FTMSPickerProfile, AdjacentCandidatesShareTheirMinimum)
{
    const std::vector<double> y{0, 1, 5, 1, 6, 1, 0, 0, 0, 0, 4, 0, 0};
    CFTMSPickerCore core(2.5);
    core.AppendProfile(y.data(), 1, 3, 0.5);
    core.AppendProfile(y.data(), 3, 5, 0.5);
    core.AppendProfile(y.data(), 9, 11, 0.5);
    const std::vector<uint64_t> positions{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12};
    const std::vector<double> values{0.5, 4.5, 0.5, 5.5, 0.5, 0.0, 0.0, 0.0, 3.5, 0.0, 0.0};
    EXPECT_EQ(core.GetProfilePositions(), positions);
    EXPECT_EQ(core.GetProfileValues(), values);
}

TEST(GetIndexPeak, VertexHeightAndWidthOfThreeTopPoints)
{
    struct Case
    {
        double a, b, c;
        double offset, height, width;
    };
    const Case cases[] = {
        // kappa 3: the width is that of a Gaussian of height 3 + 1/24 and
        // curvature 3, 2.35482 sqrt(g1 / kappa).
        {1.0, 3.0, 2.0, 1.0 / 6.0, 3.0416666666666665, 2.371116526628331},
        {2.0, 3.0, 2.0, 0.0, 3.0, 2.35482 * std::sqrt(1.5)},
    };
    for (const Case& c : cases)
    {
        double g[3] = {};
        EXPECT_EQ(KORU::MSALGO::PeakPickerUtils::GetIndexPeak(g, c.a, c.b, c.c), 0);
        EXPECT_DOUBLE_EQ(g[0], c.offset);
        EXPECT_DOUBLE_EQ(g[1], c.height);
        EXPECT_DOUBLE_EQ(g[2], c.width);
    }
}

TEST(GetIndexPeak, AFlatOrConcaveTopFailsItsPrecondition)
{
    for (const double b : {1.0, 0.5, 1.0 + 1e-16})
    {
        double g[3] = {};
        try
        {
            KORU::MSALGO::PeakPickerUtils::GetIndexPeak(g, 1.0, b, 1.0);
            ADD_FAILURE() << b;
        }
        catch (const KORU::STATS::EXCEPTION::CBaseException& e)
        {
            EXPECT_EQ(e.GetTitle(), "Precondition Failed");
            EXPECT_EQ(e.GetMessage(), "peak is concave at it's tip.");
            EXPECT_EQ(e.GetKind(), 6u);
            EXPECT_EQ(e.GetLine(), 73u);
        }
    }
}

} // namespace
} // namespace KORU::TEST::FTMS
