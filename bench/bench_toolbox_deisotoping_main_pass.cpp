// The deisotoping's main pass: a whole Run on a peak list of 10,000 peaks of
// overlapping isotope clusters (charges 1 to 4, averagine-like Poisson
// envelopes, noise peaks between), the peak list handed in and the
// building-block patterns cached (their computation is timed apart), beside
// a bare loop over the same peaks that looks up each peak's isotope
// partners at charges 1 to 4 by binary search; and the charge-grid scoring
// of a 30-peak window with largest charge 30 beside the plain double loop
// of the same sums. Items are peaks for the run, grid values for the grid.
#include "bench/BenchRates.h"
#include "bench/ClusteredPeakList.h"
#include "bench/DeisotopingBenchSupport.h"
#include "toolbox/annotation/deisotoping/ChargeDetermination.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

using KORU::BENCH::kClusteredPeaks;
using KORU::BENCH::SClusteredPeakList;
constexpr size_t kPeaks = kClusteredPeaks;
constexpr double kSpacing = KORU::BENCH::kClusterIsotopeSpacing;

std::shared_ptr<CBasePeakFinderResult> Holder()
{
    return KORU::BENCH::PeakListHolder(KORU::BENCH::ClusteredPeaks());
}

CWisp2Parameter Parameter()
{
    static const bool registered = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        return true;
    }();
    (void)registered;
    return KORU::BENCH::TofDeisotopingParameter();
}

// The engine's first run computes and caches the building-block patterns.
void BM_DeisotopingSetUp(benchmark::State& state)
{
    const CWisp2Parameter parameter = Parameter();
    for (auto _ : state)
    {
        DeisotopingEngine engine;
        engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                    { return 0u; });
        std::shared_ptr<CBasePeakFinderResult> peaks = std::make_shared<CSumPeakFinderResult>();
        CWispResult result;
        benchmark::DoNotOptimize(engine.Run(nullptr, nullptr, 0, peaks, parameter, result));
    }
}
BENCHMARK(BM_DeisotopingSetUp)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeisotopingRunMainPass(benchmark::State& state)
{
    const CWisp2Parameter parameter = Parameter();
    DeisotopingEngine engine;
    engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double)
                                { return 0u; });
    std::shared_ptr<CBasePeakFinderResult> peaks = Holder();
    CWispResult result;
    engine.Run(nullptr, nullptr, 0, peaks, parameter, result);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(engine.Run(nullptr, nullptr, 0, peaks, parameter, result));
    }
    KORU::BENCH::ReportItems(state, start, static_cast<double>(kPeaks));
    state.counters["records"] = static_cast<double>(result.GetWispPeaks().size());
}
BENCHMARK(BM_DeisotopingRunMainPass)->Unit(benchmark::kMillisecond);

// The bare loop: every peak's partners one isotope spacing up at charges 1
// to 4, found by binary search within 20 ppm.
void BM_BareIsotopePartnerLoop(benchmark::State& state)
{
    const SClusteredPeakList& l = KORU::BENCH::ClusteredPeaks();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        size_t partners = 0;
        for (double m : l.masses)
        {
            for (int z = 1; z <= 4; ++z)
            {
                const double target = m + kSpacing / z;
                const double tolerance = target * 20e-6;
                const auto it = std::lower_bound(l.masses.begin(), l.masses.end(), target - tolerance);
                partners += it != l.masses.end() && *it <= target + tolerance ? 1u : 0u;
            }
        }
        benchmark::DoNotOptimize(partners);
    }
    KORU::BENCH::ReportItems(state, start, static_cast<double>(kPeaks));
}
BENCHMARK(BM_BareIsotopePartnerLoop)->Unit(benchmark::kMicrosecond);

// A 30-peak window: two clusters of charges 2 and 3 and noise.
struct SWindow
{
    std::vector<double> masses;
    std::vector<double> intensities;
};

const SWindow& Window()
{
    static const SWindow window = []
    {
        std::mt19937_64 rng(30);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<std::pair<double, double>> peaks;
        for (int k = 0; k < 8; ++k)
        {
            peaks.emplace_back(1500.0 + k * kSpacing / 2, 1000.0 * std::exp(-0.3 * k));
            peaks.emplace_back(1500.2 + k * kSpacing / 3, 600.0 * std::exp(-0.4 * k));
        }
        while (peaks.size() < 30)
        {
            peaks.emplace_back(1498.8 + 5.0 * unit(rng), 50.0 * unit(rng));
        }
        std::sort(peaks.begin(), peaks.end());
        SWindow w;
        for (const auto& [m, y] : peaks)
        {
            w.masses.push_back(m);
            w.intensities.push_back(y);
        }
        return w;
    }();
    return window;
}

void BM_ScoreChargeGrid(benchmark::State& state)
{
    const SWindow& w = Window();
    CChargeDetermination<double, double> charges;
    std::vector<double> grid(800);
    std::vector<double> scores(800);
    uint32_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        charges.ScoreChargeGrid(w.masses, w.intensities, 0, 29, 0.015, 30, grid, scores, 800, count);
        benchmark::DoNotOptimize(scores.data());
    }
    KORU::BENCH::ReportItems(state, start, 91.0);
}
BENCHMARK(BM_ScoreChargeGrid)->Unit(benchmark::kMicrosecond);

// The plain form: the double loop over the window for every grid value,
// then the periodicity through the half-angle tangent.
void BM_PlainChargeGridLoop(benchmark::State& state)
{
    const SWindow& w = Window();
    std::vector<double> grid(91);
    std::vector<double> scores(91);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (size_t j = 0; j < 91; ++j)
        {
            grid[j] = static_cast<double>(j) * 0.3333333333333333 + 0.3333333333333333;
            const double d = 1.0023 / grid[j];
            double correlation = 0.0;
            for (size_t p = 0; p < 30; ++p)
            {
                for (size_t q = 0; q < 30; ++q)
                {
                    const double e = w.masses[p] - d - w.masses[q];
                    correlation += w.intensities[p] * w.intensities[q] / (e * e + 0.25 * 0.015 * 0.015);
                }
            }
            const double omega = 6.283185307179586 / 1.0023 * grid[j];
            double C = 0.0;
            double D = 0.0;
            for (size_t p = 0; p < 30; ++p)
            {
                const double t = std::tan(omega * w.masses[p] * 0.5);
                C += w.intensities[p] * (1 - t * t) / (t * t + 1);
                D += w.intensities[p] * 2 * t / (t * t + 1);
            }
            scores[j] = (C * C + D * D) * correlation;
        }
        benchmark::DoNotOptimize(scores.data());
    }
    KORU::BENCH::ReportItems(state, start, 91.0);
}
BENCHMARK(BM_PlainChargeGridLoop)->Unit(benchmark::kMicrosecond);

} // namespace
