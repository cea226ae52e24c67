// The iterative mean baseline and noise of a long spectrum on one thread
// and on several: on several threads two passes run at once, the later on
// the series of the earlier as they come, and every series must come out
// as on one thread, bit for bit, whichever pass the iteration stops at.
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"
#include "tests/support/OmpThreads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace
{

using namespace KORU::QOR;

bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

struct SCase
{
    const char* name;
    double baseline;
    double drift;
    // One point in `peakEvery` gets `peakHeight` added.
    unsigned peakEvery;
    double peakHeight;
    bool useThreshold;
};

TEST(MeanBaselineNoiseThreads, SeveralThreadsGiveTheSeriesOfOneThreadBitForBit)
{
    // 300,000 points (long enough for two passes at once) on mass =
    // 300 + 0.01 i: a window of some 64,000 points.
    CCalibrator calibrator(CLinearCalibrationConstants(300.0, 0.01));
    const SCase cases[] = {
        {"flat noise", 20.0, 0.0, 0, 0.0, false},
        {"peaks over noise", 20.0, 0.0, 37, 400.0, false},
        {"drifting baseline", 5.0, 2e-4, 101, 1e4, false},
        {"threshold", 20.0, 0.0, 53, 300.0, true},
        {"zeros below two", 0.5, 0.0, 211, 50.0, false},
        // The running sums overflow, so that the first pass diverges and
        // the result is the input of the first pass: a baseline of 0.0
        // and the largest value as noise.
        {"first pass diverges", 1e308, 0.0, 1009, 7e307, false},
    };
    const int all = omp_get_max_threads();
    std::vector<size_t> passCounts;
    for (const SCase& c : cases)
    {
        std::mt19937_64 random(7);
        std::normal_distribution<double> noise(c.baseline, 2.0);
        std::vector<double> y(300000);
        for (size_t i = 0; i < y.size(); ++i)
        {
            y[i] = std::max(0.0, noise(random) + c.drift * static_cast<double>(i));
            if (c.peakEvery != 0 && i % c.peakEvery == 0)
            {
                y[i] += c.peakHeight;
            }
        }
        for (const bool keepBaseline : {true, false})
        {
            const auto one = KORU::TEST::OnThreads(
                1, [&] { return MeanBaselineNoiseIterate(y, calibrator, keepBaseline, false, c.useThreshold, 22.0); });
            // The passes, recorded (which runs them one after the other).
            const auto passes = KORU::TEST::OnThreads(
                1, [&] { return MeanBaselineNoiseIterate(y, calibrator, true, true, c.useThreshold, 22.0); });
            const auto many = KORU::TEST::OnThreads(std::max(all, 4), [&] {
                return MeanBaselineNoiseIterate(y, calibrator, keepBaseline, false, c.useThreshold, 22.0);
            });
            ASSERT_EQ(one.size(), keepBaseline ? 2u : 1u) << c.name;
            ASSERT_EQ(many.size(), one.size()) << c.name;
            for (size_t k = 0; k < one.size(); ++k)
            {
                EXPECT_TRUE(SameBits(one[k], many[k])) << c.name << ", series " << k;
            }
            passCounts.push_back(passes.size() / 2);
        }
    }
    // The cases stop after different numbers of passes, so that a stop
    // while the next pass is under way is among them.
    std::sort(passCounts.begin(), passCounts.end());
    EXPECT_GE(std::unique(passCounts.begin(), passCounts.end()) - passCounts.begin(), 2);
}

} // namespace
