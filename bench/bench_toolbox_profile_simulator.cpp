// The profile simulator: AddRandomPeaks of 10,000 Gaussian peaks into a
// 1,000,000-point profile on the linear calibration mass = 100 + 0.001 i
// (width FWHM 6.0 in the simulator's units: 10 to 30 points a peak), items
// per second (items: peaks), beside a bare loop that draws the same
// deviates and adds the same whole counts with std::erfc on the known
// axis, without the calibrator facade.
#include "bench/BenchRates.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/functions/ProfileSimulator.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;
constexpr uint32_t kPeaks = 10000;
constexpr double kIntercept = 100.0;
constexpr double kSlope = 0.001;
constexpr double kHeight = 5000.0;
constexpr double kHeightFwhm = 500.0;
constexpr double kWidthFwhm = 6.0;

// Points run from 100.0 to 1099.999; both benchmarks read this one axis.
const std::vector<double>& Axis()
{
    static const std::vector<double> axis = []
    {
        std::vector<double> a(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
        {
            a[i] = kIntercept + kSlope * static_cast<double>(i);
        }
        return a;
    }();
    return axis;
}

// Written at the end of the bare benchmark and read by the simulator benchmark as the base of its
// ratio. The bare loop therefore has to be registered, and run, first; if it is filtered out, the
// value stays 0.0.
double g_BareRate = 0.0;

void BM_RandomGaussPeaks_BareLoop(benchmark::State& state)
{
    const std::vector<double>& axis = Axis();
    const double low = axis.front();
    const double high = axis.back();
    const double s = kWidthFwhm * CProfileSimulator::kFwhmToSigma;
    std::vector<double> profile(kPoints, 0.0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        CRandomDeviates deviates;
        for (uint32_t n = 0; n < kPeaks; ++n)
        {
            const double m = low + deviates.Uniform() * (high - low);
            const double h = deviates.Normal(kHeight, kHeightFwhm * CProfileSimulator::kFwhmToSigma);
            // Written as a negation so that NaN is rejected as well as zero and negative heights.
            // Peaks skipped here or at the border still count in the kPeaks items.
            if (!(h > 0.0))
            {
                continue;
            }
            const double t = (m - kIntercept) / kSlope;
            const auto i = static_cast<size_t>(t + 0.5);
            // t is the peak's position as a fractional index, and the width scales with m / t. At
            // m = 600, t is 500,000 and the FWHM is 6.0 * 600 / 500,000 = 0.0072, or 7.2 points.
            const double sigma = s * m / t;
            const auto left = static_cast<size_t>(3.0 * std::ceil(sigma / kSlope));
            // The unsigned i - left would wrap below zero, and i + left is the exclusive end of
            // the loop below, so a peak that does not fit whole is dropped, not clipped.
            if (i < left || i + left > kPoints)
            {
                continue;
            }
            const double scale = 1.0 / (sigma * std::sqrt(2.0));
            for (size_t k = i - left; k < i + left; ++k)
            {
                const double x = axis[k];
                // Half of erfc(-u) is a cumulative normal value, so the difference is the share of
                // the peak lying within half a step either side of the point. Multiplied by h and
                // rounded, it gives whole counts: 0.4 adds 0, 0.5 adds 1.
                const double area = 0.5 * std::erfc(-(x + kSlope / 2.0 - m) * scale) -
                                    0.5 * std::erfc(-(x - kSlope / 2.0 - m) * scale);
                profile[k] += std::floor(area * h + 0.5);
            }
        }
        benchmark::DoNotOptimize(profile.data());
    }
    g_BareRate = KORU::BENCH::ReportItems(state, start, kPeaks);
}
BENCHMARK(BM_RandomGaussPeaks_BareLoop)->Unit(benchmark::kMillisecond);

void BM_AddRandomPeaks_Gaussian(benchmark::State& state)
{
    const std::vector<double>& axis = Axis();
    CCalibrator calibrator{CLinearCalibrationConstants(kIntercept, kSlope)};
    std::vector<double> profile(kPoints, 0.0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        CProfileSimulator simulator;
        simulator.AddRandomPeaks(calibrator, axis, profile, kPeaks, kHeight, 1, 0.0, kHeightFwhm, kWidthFwhm,
                                 0.0);
        benchmark::DoNotOptimize(profile.data());
    }
    KORU::BENCH::ReportRatioToBare(state, KORU::BENCH::ReportItems(state, start, kPeaks), g_BareRate);
}
BENCHMARK(BM_AddRandomPeaks_Gaussian)->Unit(benchmark::kMillisecond);

} // namespace
