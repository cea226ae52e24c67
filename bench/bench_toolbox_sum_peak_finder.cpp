// The sum peak finder (type 4) on a 1,000,000-point profile: the shared
// end-to-end spectrum of the finder tests made at that size (linear axis
// 500 + 0.0025 i, constant baseline 500 with noise of standard deviation 4,
// 200 strong and 50 weak Gaussian peaks of 6 to 20 points' width, as dense
// as in the tests):
//   - on the profile less its constant baseline (as a baseline filter
//     leaves it): one pass with the sliding-sum detector, detection alone
//     and with the default evaluation (borders, areas, widths), and one
//     pass with the parabolic detector, beside a bare loop that keeps the
//     two window sums over the same data and counts the sign changes of
//     their difference; the multi-pass search over five falling peak
//     widths;
//   - a search with the median baseline, as the calibration tools run it;
//   - the ion-noise sum finder (type 100) with the same median baseline and a
//     single-ion noise parameter (one noise value per data point from the
//     single-ion estimation), beside the sum finder's median-baseline run;
//   - the enhanced sum finder (type 5: its peak-shape scan after the median
//     baseline) and the correlation-enhanced finder (type 7: its filter chain
//     and the sum finder's search of the enhanced profile), with the settings
//     of their end-to-end rows.
// Items are data points.
//
// MALDIquant's detectPeaks is the peer: with KORU_SUM_FINDER_EXPORT set to a
// folder, this program writes the profile ("profile.txt", mass and
// intensity per line) and the peaks of the median-baseline search
// ("peaks.txt", one mass per line) there, and bench/peers/sum_finder_peers.R
// times MALDIquant on the same profile and reports how its peaks and these
// agree; bench/peers/corr_enh_peers.py times a SciPy pipeline (baseline,
// smoothing, find_peaks) on the same profile beside the type-7 peaks
// ("corr_enh_peaks.txt") written there too, and writes its own time into
// the folder ("scipy_pipeline_ms.txt"): a later run of the type-7 row with
// the same folder reports that time and the ratio of its own to it.
#include "tests/support/FinderSpectrumFixture.h"
#include "tests/support/FinderTolerances.h"

#include "toolbox/peaks/finders/CorrEnhPeakFinder.h"
#include "toolbox/peaks/finders/EnhSumPeakFinder.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/SumPeakFinder.h"
#include "toolbox/peaks/finders/SumPeakFinderIonNoise.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::EFixtureAxis;
using KORU::TEST::SFinderSpectrum;

namespace
{

constexpr size_t kPoints = 1000000;

const SFinderSpectrum& Data();

// The profile less its constant baseline.
const std::vector<double>& Flat()
{
    static const std::vector<double> flat = []
    {
        std::vector<double> y = Data().intensities;
        for (double& v : y)
        {
            v -= Data().baseline;
        }
        return y;
    }();
    return flat;
}

const SFinderSpectrum& Data()
{
    static const SFinderSpectrum spectrum = []
    {
        RegisterPeakFinders();
        KORU::TEST::SFixtureSettings settings;
        settings.points = kPoints;
        settings.strong = 200;
        settings.weak = 50;
        return KORU::TEST::MakeFinderSpectrum(EFixtureAxis::Linear, settings);
    }();
    return spectrum;
}

// The calibration tools' settings: median baseline, a peak width, s/n 2.5.
std::unique_ptr<CParameter> MedianSettings()
{
    return KORU::TEST::SumFinderEndToEndSettings(Data());
}

CSumPeakFinderParameter PlainSettings(bool parabolic, bool evaluate)
{
    CSumPeakFinderParameter p;
    p.SetCalibrationTransformator(Data().axis);
    p.SetPeakWidth(Data().TypicalPeakWidth());
    // The constant level of the noise (its median-baseline estimate is about
    // three standard deviations).
    p.SetOption5(3.0 * Data().noise);
    p.SetThreshSN(2.5);
    p.SetParabolicDetection(parabolic);
    p.SetFlag4(evaluate);
    p.SetFlag5(evaluate);
    return p;
}

// One search of a fresh copy of the profile per iteration.
void RunSearch(benchmark::State& state, const CParameter& parameter, const std::vector<double>& profile,
               uint32_t finderType = kSumPeakFinderType)
{
    CFinder finder(finderType);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    CPeakFinderResult result;
    for (auto _ : state)
    {
        std::vector<double> y = profile;
        finder.Find(nullptr, &y, &status);
        if (status != 1)
        {
            state.SkipWithError("the search failed");
            break;
        }
        finder.GetResult(result, &status);
        benchmark::DoNotOptimize(result.GetPeaks().data());
    }
    state.counters["peaks"] = static_cast<double>(result.GetNumPeaks());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void BM_SumFinder_SlidingDetectionOnly(benchmark::State& state)
{
    RunSearch(state, PlainSettings(false, false), Flat());
}

void BM_SumFinder_SlidingPass(benchmark::State& state)
{
    RunSearch(state, PlainSettings(false, true), Flat());
}

void BM_SumFinder_ParabolicPass(benchmark::State& state)
{
    RunSearch(state, PlainSettings(true, true), Flat());
}

void BM_SumFinder_MultiPass(benchmark::State& state)
{
    CSumPeakFinderParameter p = PlainSettings(false, true);
    p.SetMultiPass(1);
    RunSearch(state, p, Flat());
}

void BM_SumFinder_MedianBaseline(benchmark::State& state)
{
    RunSearch(state, *MedianSettings(), Data().intensities);
}

void BM_IonNoiseSumFinder_SingleIonNoise(benchmark::State& state)
{
    RunSearch(state, *KORU::TEST::IonNoiseSumFinderEndToEndSettings(Data()), Data().intensities,
              kIonNoiseSumPeakFinderType);
}

void BM_EnhSumFinder_MedianBaseline(benchmark::State& state)
{
    RunSearch(state, *KORU::TEST::EnhSumFinderEndToEndSettings(Data()), Data().intensities,
              kEnhSumPeakFinderType);
}

// The SciPy pipeline's time in milliseconds, when bench/peers/corr_enh_peers.py
// has written it ("scipy_pipeline_ms.txt") into the export folder; else 0.
double ScipyPipelineMilliseconds()
{
    const char* folder = std::getenv("KORU_SUM_FINDER_EXPORT");
    if (folder == nullptr)
    {
        return 0.0;
    }
    std::ifstream in(std::filesystem::path(folder) / "scipy_pipeline_ms.txt");
    double ms = 0.0;
    return in >> ms && ms > 0.0 ? ms : 0.0;
}

void BM_CorrEnhFinder_FilterChain(benchmark::State& state)
{
    // The wall time of each search, beside the SciPy pipeline's figure when
    // it is there (run the script on the exported profile first): the row
    // then shows both and their ratio.
    const auto start = std::chrono::steady_clock::now();
    RunSearch(state, *KORU::TEST::CorrEnhFinderEndToEndSettings(Data()), Data().intensities,
              kCorrEnhPeakFinderType);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double scipy = ScipyPipelineMilliseconds();
    if (scipy > 0.0)
    {
        state.counters["scipy_ms"] = scipy;
        state.counters["ratio_to_scipy"] = ms / scipy;
    }
}

// The floor of the scan: the profile copied (as each search does), the two
// window sums of 10 points kept by one addition and one subtraction each per
// step, and the crests (sign changes from rising to falling above a
// threshold) counted.
void BM_BareWindowSums(benchmark::State& state)
{
    constexpr size_t w = 10;
    const double threshold = 11.0 * 2.5 * 3.0 * Data().noise / 4.0;
    size_t crests = 0;
    for (auto _ : state)
    {
        std::vector<double> y = Flat();
        double left = 0.0;
        double right = 0.0;
        for (size_t k = 1; k <= w; ++k)
        {
            left += y[w - k];
            right += y[w + k];
        }
        double previous = right - left;
        bool rising = false;
        crests = 0;
        for (size_t c = w; c + w + 1 < y.size(); ++c)
        {
            right += y[c + w + 1];
            right -= y[c + 1];
            left += y[c];
            left -= y[c - w];
            const double d = right - left;
            rising = rising || d > threshold;
            if (rising && previous >= 0.0 && d < 0.0)
            {
                ++crests;
                rising = false;
            }
            previous = d;
        }
        benchmark::DoNotOptimize(crests);
    }
    state.counters["peaks"] = static_cast<double>(crests);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

BENCHMARK(BM_BareWindowSums)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumFinder_SlidingDetectionOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumFinder_SlidingPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumFinder_ParabolicPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumFinder_MultiPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumFinder_MedianBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IonNoiseSumFinder_SingleIonNoise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnhSumFinder_MedianBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorrEnhFinder_FilterChain)->Unit(benchmark::kMillisecond);

// The files of the MALDIquant comparison, written once when asked for.
const bool kExported = []
{
    const char* folder = std::getenv("KORU_SUM_FINDER_EXPORT");
    if (folder == nullptr)
    {
        return false;
    }
    const SFinderSpectrum& data = Data();
    std::filesystem::create_directories(folder);
    std::ofstream profile(std::filesystem::path(folder) / "profile.txt");
    profile.precision(17);
    for (size_t i = 0; i < kPoints; ++i)
    {
        profile << data.masses[i] << ' ' << data.intensities[i] << '\n';
    }
    CFinder finder(kSumPeakFinderType);
    uint32_t status = 0;
    finder.SetParameter(*MedianSettings(), &status);
    std::vector<double> y = data.intensities;
    finder.Find(nullptr, &y, &status);
    CPeakFinderResult result;
    finder.GetResult(result, &status);
    std::ofstream peaks(std::filesystem::path(folder) / "peaks.txt");
    peaks.precision(17);
    for (const tagPeakFinderResult& peak : result.GetPeaks())
    {
        peaks << peak.m_dMass << '\n';
    }
    CFinder corrEnh(kCorrEnhPeakFinderType);
    corrEnh.SetParameter(*KORU::TEST::CorrEnhFinderEndToEndSettings(data), &status);
    y = data.intensities;
    corrEnh.Find(nullptr, &y, &status);
    corrEnh.GetResult(result, &status);
    std::ofstream corrEnhPeaks(std::filesystem::path(folder) / "corr_enh_peaks.txt");
    corrEnhPeaks.precision(17);
    for (const tagPeakFinderResult& peak : result.GetPeaks())
    {
        corrEnhPeaks << peak.m_dMass << '\n';
    }
    return true;
}();

} // namespace
