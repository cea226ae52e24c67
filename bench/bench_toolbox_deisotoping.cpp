// The deisotoping engine: the run sequence's own work on a peak list of
// 10,000 peaks with the building-block patterns cached (the pattern search
// hands over 10,000 prepared single-peak records, the deconvolution answers
// at once), beside a bare loop that copies the records into WISP records
// and sorts them by intensity; and each peak-search worker on the
// 1,000,000-point profile of GaussianPeakProfile.h (axis m/z = 1000 +
// 0.001 i) with the real top-hat filter and the real finders, beside the
// bare local-maximum loop of the finder benchmarks. Items are peaks for the
// run and points for the workers.
#include "bench/BenchRates.h"
#include "bench/GaussianPeakProfile.h"
#include "toolbox/annotation/deisotoping/Deisotoping.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/core/WispRecord.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

using KORU::BENCH::kProfilePoints;

// Times a deisotoping run and five peak-search workers against bare loops over the same input. The
// inputs are built before the clock starts, and the fixture of peaks and records is shared through
// a function-local static. Each bare benchmark leaves its rate in a file-level variable that the
// benchmarks registered after it read for their ratio, so the order of the BENCHMARK lines
// matters. In the run benchmark two seams replace the pattern search and the deconvolution, which
// leaves the engine's own work on the clock.
constexpr size_t kPeaks = 10000;

void Register()
{
    // The static initialiser runs once per process, so both benchmarks can call Register, however
    // often the library re-enters them, without registering twice.
    static const bool done = [] {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterFunctionObjects();
        RegisterBaseLineFilters();
        RegisterPeakFinders();
        return true;
    }();
    (void)done;
}

CCalibrator ProfileAxis()
{
    return CCalibrator(CLinearCalibrationConstants(KORU::BENCH::kProfileFirstMz, KORU::BENCH::kProfileStep));
}

// 10,000 peaks between 1000 and 11000 with intensities 1 .. 10000 in a
// fixed random order, and their accepted single-peak records.
struct SPeakFixture
{
    // The three vectors run in parallel: entry i of each belongs to the same peak.
    std::vector<double> masses;
    std::vector<double> intensities;
    std::vector<CInternalResults> records;
};

const SPeakFixture& Peaks()
{
    static const SPeakFixture fixture = [] {
        SPeakFixture f;
        // The fixed seed gives the same order on repeated runs; std::shuffle itself may differ
        // between standard libraries, so the order can too.
        std::mt19937_64 rng(73);
        for (size_t i = 0; i < kPeaks; ++i)
        {
            f.masses.push_back(1000.0 + static_cast<double>(i));
            f.intensities.push_back(1.0 + static_cast<double>(i));
        }
        // Shuffling the intensities alone keeps the masses ascending, from 1000.0 to 10999.0,
        // while the sort by intensity gets unordered input. It has to come before the loop below,
        // which copies the intensities into the records.
        std::shuffle(f.intensities.begin(), f.intensities.end(), rng);
        for (size_t i = 0; i < kPeaks; ++i)
        {
            CInternalResults r(f.masses[i], f.intensities[i], 0.1, 10.0, f.intensities[i]);
            r.SetAccepted(true);
            f.records.push_back(r);
        }
        return f;
    }();
    return fixture;
}

// Peaks per second of the bare loop; stays 0.0 when a benchmark filter leaves that loop out.
double g_BareRunRate = 0.0;

void BM_BareRecordCopyAndSort(benchmark::State& state)
{
    const SPeakFixture& f = Peaks();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // A new vector per pass, so the sort meets the unsorted order again; its allocation is
        // part of the measured time.
        std::vector<tagWispFinderResult> records(f.records.size());
        for (size_t i = 0; i < f.records.size(); ++i)
        {
            records[i].SetMass(f.records[i].GetMass());
            records[i].SetAbsIntensity(f.records[i].GetMaxPatternIntensity());
            records[i].m_vPatternMasses = f.records[i].GetPattern().MassesRef();
            records[i].m_vPatternIntensities = f.records[i].GetPattern().IntensitiesRef();
        }
        std::sort(records.begin(), records.end(),
                  [](const tagWispFinderResult& a, const tagWispFinderResult& b) {
                      // Largest intensity first. The comparison must stay strict, because
                      // std::sort requires that equal elements compare false both ways.
                      return a.m_dAbsIntensity > b.m_dAbsIntensity;
                  });
        benchmark::DoNotOptimize(records.data());
    }
    g_BareRunRate = KORU::BENCH::ReportItems(state, start, static_cast<double>(kPeaks));
}
BENCHMARK(BM_BareRecordCopyAndSort)->Unit(benchmark::kMillisecond);

void BM_RunOverheadOnCachedPatterns(benchmark::State& state)
{
    Register();
    const SPeakFixture& f = Peaks();
    CWisp2Parameter parameter;
    parameter.SetCalibrator(ProfileAxis());
    // Width model 1: the thresholds and the records without the overlap
    // removal of the TOF model.
    parameter.SetOption17(1);
    DeisotopingEngine engine;
    // Capturing by reference works because the fixture is static and outlives the engine. The
    // fixture is const, so the records are copied at each call, and that copy counts towards the
    // run's time.
    engine.SetPatternSearchSeam([&f](DeisotopingEngine& e, uint32_t) {
        e.GetResults() = f.records;
        return 0;
    });
    engine.SetDeconvolutionSeam([](CWispResult&, CCalibrator&, uint32_t, double, bool, double, double) { return 2u; });
    std::shared_ptr<CBasePeakFinderResult> peaks;
    {
        auto list = std::make_shared<CSumPeakFinderResult>();
        list->SetMasses(f.masses);
        list->SetAbsIntensities(f.intensities);
        // The setters are called through the derived type; once the block ends, peaks is the sole
        // owner of the list.
        peaks = list;
    }
    // Working copies, so that nothing done through the raw pointers handed to Run can reach the
    // shared fixture.
    std::vector<double> masses = f.masses;
    std::vector<double> intensities = f.intensities;
    CWispResult result;
    // The set-up of the patterns, timed apart: the first run computes them.
    const auto setUp = std::chrono::steady_clock::now();
    // A failure here ends the benchmark before its loop starts, so no rate is reported for it.
    if (engine.Run(masses.data(), intensities.data(), static_cast<uint32_t>(kPeaks), peaks, parameter, result) != 0)
    {
        state.SkipWithError("the run failed");
        return;
    }
    // The counter spans the whole first Run, the handling of the records included, not the pattern
    // computation alone.
    state.counters["pattern_setup_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - setUp).count();

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        engine.Run(masses.data(), intensities.data(), static_cast<uint32_t>(kPeaks), peaks, parameter, result);
        benchmark::DoNotOptimize(result.GetNumPeaks());
    }
    const double rate = KORU::BENCH::ReportItems(state, start, static_cast<double>(kPeaks));
    KORU::BENCH::ReportRatioToBare(state, rate, g_BareRunRate);
    state.counters["records"] = static_cast<double>(result.GetNumPeaks());
}
BENCHMARK(BM_RunOverheadOnCachedPatterns)->Unit(benchmark::kMillisecond);

double g_BareSearchRate = 0.0;

void BM_BareLocalMaxima(benchmark::State& state)
{
    const std::vector<double>& source = KORU::BENCH::GaussianPeakProfile().y;
    std::vector<double> positions;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // BM_Worker copies the profile in each pass as well, so both sides of the ratio carry this
        // cost.
        std::vector<double> y = source;
        positions.clear();
        double lastMinimum = y[0];
        // The first and last points are left out because the tests read both neighbours.
        for (size_t i = 1; i + 1 < y.size(); ++i)
        {
            // The mixed comparisons settle flat stretches: a flat valley counts at its last point,
            // a flat top at its first. In 3, 7, 7, 3 the first 7 passes the peak test and the
            // second fails it, so the top is found once.
            if (y[i] <= y[i - 1] && y[i] < y[i + 1])
            {
                lastMinimum = y[i];
            }
            if (y[i] > y[i - 1] && y[i] >= y[i + 1] && y[i] - lastMinimum > 30.0)
            {
                // The vertex of the parabola through three points, as a fractional index. For 60,
                // 100, 80 the curvature is 200 - 60 - 80 = 60 and the offset 0.5 * 20 / 60, about
                // 0.17 points to the right. A two-point flat top gives 0.5, its middle.
                const double curvature = 2.0 * y[i] - y[i - 1] - y[i + 1];
                positions.push_back(static_cast<double>(i) +
                                    (curvature > 0.0 ? 0.5 * (y[i + 1] - y[i - 1]) / curvature : 0.0));
            }
        }
        benchmark::DoNotOptimize(positions.data());
    }
    g_BareSearchRate = KORU::BENCH::ReportItems(state, start, static_cast<double>(kProfilePoints));
}
BENCHMARK(BM_BareLocalMaxima)->Unit(benchmark::kMillisecond);

enum class EWorker
{
    Icr,
    Tof,
    AdaptiveNoise,
    Alternating,
    SmoothedSum
};

void BM_Worker(benchmark::State& state, EWorker worker)
{
    Register();
    const std::vector<double>& source = KORU::BENCH::GaussianPeakProfile().y;
    CCalibrator axis = ProfileAxis();
    std::vector<double> masses(kProfilePoints);
    for (size_t i = 0; i < kProfilePoints; ++i)
    {
        // Multiplying by the index, instead of adding the step repeatedly, keeps rounding errors
        // from building up over the million points.
        masses[i] = KORU::BENCH::kProfileFirstMz + KORU::BENCH::kProfileStep * static_cast<double>(i);
    }
    CWisp2Parameter parameter;
    parameter.SetCalibrator(axis);
    const auto count = static_cast<uint32_t>(kProfilePoints);
    size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // The worker gets a writable pointer, so a new copy makes each pass start from the same
        // profile.
        std::vector<double> y = source;
        std::shared_ptr<CBasePeakFinderResult> peaks;
        // The switch has no default: a new enumerator without a case leaves ok false and ends in
        // the error below.
        bool ok = false;
        switch (worker)
        {
        case EWorker::Icr:
            ok = DeisotopingEngine::FindPeaksIcr(y.data(), count, peaks, parameter);
            break;
        case EWorker::Tof:
            ok = DeisotopingEngine::FindPeaksTof(masses.data(), y.data(), count, peaks, parameter);
            break;
        case EWorker::AdaptiveNoise:
            ok = DeisotopingEngine::FindPeaksAdaptiveNoise(masses.data(), y.data(), count, peaks, parameter);
            break;
        case EWorker::Alternating:
            ok = DeisotopingEngine::FindPeaksAlternating(masses.data(), y.data(), count, peaks, parameter);
            break;
        case EWorker::SmoothedSum:
            ok = DeisotopingEngine::FindPeaksSmoothedSum(masses.data(), y.data(), count, peaks, parameter);
            break;
        }
        if (!ok)
        {
            // The break after this leaves the benchmark loop, since the switch is already closed.
            // The reporting below still runs, with found from the last good pass, or 0.
            state.SkipWithError("the search failed");
            break;
        }
        found = peaks->GetNumPeaks();
        benchmark::DoNotOptimize(found);
    }
    const double rate = KORU::BENCH::ReportItems(state, start, static_cast<double>(kProfilePoints));
    KORU::BENCH::ReportRatioToBare(state, rate, g_BareSearchRate);
    state.counters["peaks"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(BM_Worker, Icr, EWorker::Icr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Worker, Tof, EWorker::Tof)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Worker, AdaptiveNoise, EWorker::AdaptiveNoise)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Worker, Alternating, EWorker::Alternating)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Worker, SmoothedSum, EWorker::SmoothedSum)->Unit(benchmark::kMillisecond);

} // namespace
