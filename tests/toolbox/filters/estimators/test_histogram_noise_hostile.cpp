// Every estimator on hostile spectra: empty, non-finite values, reversed or
// non-finite ranges, huge segment counts and mismatched lengths end with a
// status and finite, bounded work, never a read outside the data.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace KORU::QOR;
using namespace KORU::QOR::TEST;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct HostileCase
{
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    double start;
    double end;
    uint64_t maxSegments;
};

std::vector<HostileCase> HostileCases()
{
    const std::vector<double> x = Axis(2000);
    std::vector<double> y = NoisyPeaks(2000, 2.0, 20);
    std::vector<double> withNaN = y;
    for (size_t i = 0; i < withNaN.size(); i += 7)
    {
        withNaN[i] = kNaN;
    }
    std::vector<double> withInf = y;
    withInf[500] = kInf;
    withInf[900] = -kInf;
    std::vector<double> xNaN = x;
    xNaN[1000] = kNaN;
    std::vector<double> xDescending(x.rbegin(), x.rend());
    return {
        {"empty", {}, {}, 0.0, 1.0, 20},
        {"one point", {100.0}, {5.0}, 0.0, 1000.0, 20},
        {"NaN intensities", x, withNaN, x.front(), x.back(), 20},
        {"infinite intensities", x, withInf, x.front(), x.back(), 20},
        {"all NaN", x, std::vector<double>(x.size(), kNaN), x.front(), x.back(), 20},
        {"constant", x, std::vector<double>(x.size(), 3.0), x.front(), x.back(), 20},
        {"NaN in x", xNaN, y, x.front(), x.back(), 20},
        {"descending x", xDescending, y, x.back(), x.front(), 20},
        {"reversed range", x, y, x.back(), x.front(), 20},
        {"NaN range", x, y, kNaN, kNaN, 20},
        {"infinite range", x, y, -kInf, kInf, 20},
        {"huge segment count", x, y, x.front(), x.back(), std::numeric_limits<uint64_t>::max()},
        {"no segments", x, y, x.front(), x.back(), 0},
        {"x longer than y", Axis(3000), y, x.front(), x.back(), 20},
    };
}

SHistogramNoiseChoice Choice(uint32_t version, uint32_t quantile, uint64_t maxSegments)
{
    SHistogramNoiseChoice choice;
    choice.version = version;
    choice.quantileMode = quantile;
    choice.maxSegments = maxSegments;
    choice.floor = 0.5;
    return choice;
}

TEST(HostileSpectra, EveryEstimatorEndsWithAStatusAndAFiniteLevel)
{
    for (const HostileCase& c : HostileCases())
    {
        for (uint32_t version : {1u, 2u, 3u})
        {
            for (uint32_t quantile : {0u, 1u})
            {
                SCOPED_TRACE(testing::Message() << c.name << " v" << version << " q" << quantile);
                double level = -1.0;
                CFunction function;
                uint32_t status = 0;
                ASSERT_NO_THROW(status = EstimateHistogramNoise(Choice(version, quantile, c.maxSegments), c.x, c.y,
                                                                c.start, c.end, level, function));
                EXPECT_NE(status, 0u);
                EXPECT_TRUE(std::isfinite(level)) << level;
            }
        }
    }
}

TEST(HostileSpectra, IntensitiesThatAreNotFiniteCountAsNoMeasurement)
{
    // With nothing finite every estimator gives the floor.
    const std::vector<double> x = Axis(2000);
    for (uint32_t version : {1u, 2u, 3u})
    {
        for (double bad : {kNaN, kInf})
        {
            double level = -1.0;
            CFunction function;
            EstimateHistogramNoise(Choice(version, 0, 20), x, std::vector<double>(x.size(), bad), x.front(),
                                   x.back(), level, function);
            EXPECT_EQ(level, 0.5) << version << " " << bad;
        }
    }

    // Version 3 drops such points: the level is that of the spectrum
    // without them (the segment count, 20, is the same for both lengths).
    const std::vector<double> xs = Axis(12000);
    const std::vector<double> ys = Noise(12000, 2.0);
    std::vector<double> withBad = ys;
    std::vector<double> xKept;
    std::vector<double> yKept;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        if (i % 37 == 5)
        {
            withBad[i] = i % 2 == 0 ? kNaN : kInf;
            continue;
        }
        xKept.push_back(xs[i]);
        yKept.push_back(ys[i]);
    }
    double level = -1.0;
    double kept = -2.0;
    CFunction function;
    CFunction keptFunction;
    const SHistogramNoiseChoice v3 = Choice(3, 0, 20);
    ASSERT_EQ(EstimateHistogramNoise(v3, xs, withBad, xs.front(), xs.back(), level, function), 1u);
    ASSERT_EQ(EstimateHistogramNoise(v3, xKept, yKept, xs.front(), xs.back(), kept, keptFunction), 1u);
    EXPECT_DOUBLE_EQ(level, kept);

    // Version 2 reads its levels from the finite peaks alone: close to the
    // level of the clean spectrum.
    const std::vector<double> peaks = NoisyPeaks(12000, 2.0, 60);
    std::vector<double> peaksWithBad = peaks;
    for (size_t i = 5; i < peaks.size(); i += 37)
    {
        peaksWithBad[i] = kNaN;
    }
    for (uint32_t quantile : {0u, 1u})
    {
        double clean = -1.0;
        double sprinkled = -1.0;
        CFunction f1;
        CFunction f2;
        const SHistogramNoiseChoice v2 = Choice(2, quantile, 20);
        ASSERT_EQ(EstimateHistogramNoise(v2, xs, peaks, xs.front(), xs.back(), clean, f1), 1u);
        ASSERT_EQ(EstimateHistogramNoise(v2, xs, peaksWithBad, xs.front(), xs.back(), sprinkled, f2), 1u);
        EXPECT_NEAR(sprinkled, clean, 0.1 * clean) << quantile;
    }
}

// The segment helpers are public; handed counts and indices that do not fit
// their vectors, they read only what the vectors hold.
TEST(HostileSpectra, SegmentHelpersReadOnlyWhatTheirVectorsHold)
{
    const std::vector<double> x = Axis(10);

    std::vector<uint64_t> entries;
    NoiseEntriesInRange(x, 50, 0.0, 1e9, entries);
    EXPECT_EQ(entries.size(), 10u);

    std::vector<double> positions;
    std::vector<double> levels;
    NoiseSingleNode(x, 50, 5, 1.0, 0.0, positions, levels);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_DOUBLE_EQ(positions[0], (x.front() + x.back()) / 2.0);

    std::vector<uint64_t> bounds;
    NoiseSegmentLayout(x, {1, 2, 3}, 0, 3, 0.0, 1.0, bounds, positions);
    EXPECT_TRUE(bounds.empty());
    EXPECT_TRUE(positions.empty());
    NoiseSegmentLayout(x, {1, 2, 3}, 3, 3, 0.0, 1.0, bounds, positions);
    ASSERT_EQ(positions.size(), 3u);
    // The bound after the second segment has no entry after it: that
    // boundary is the last entry itself.
    EXPECT_DOUBLE_EQ(positions[1], ((x[2] + x[3]) / 2.0 + x[3]) / 2.0);
    EXPECT_DOUBLE_EQ(positions[2], (x[3] + 1.0) / 2.0);

    // An x shorter than the residual and divisors of 0: one point per
    // segment, the last boundary at the last point.
    CHistogramNoiseV2::ResidualSegmentLevels(x, Noise(100, 1.0), 0.0, 1e9, 20, positions, levels, 0, 0);
    ASSERT_EQ(positions.size(), 10u);
    for (double p : positions)
    {
        EXPECT_TRUE(std::isfinite(p));
    }

    // Peak indices beyond the data are dropped with their heights.
    std::vector<uint64_t> peaks{1, 5, 500};
    std::vector<double> heights{1.0, 2.0, 3.0};
    CHistogramNoiseV2::RemoveIsotopePeaks(x, Noise(10, 1.0), peaks, heights, 0.01);
    EXPECT_EQ(peaks, (std::vector<uint64_t>{1, 5}));
    EXPECT_EQ(heights, (std::vector<double>{1.0, 2.0}));
}

} // namespace
