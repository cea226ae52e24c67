// The WISP-2 finder (type 9) through the finder handle over the deisotoping
// engine, and the WISP finder (type 2, charge limit 4: the multiply charged
// class of a TOF spectrum) over the annotation stages, on a 1,000,000-point time-of-flight profile (the real calibration
// of the WISP-2 end-to-end test from index 0, 0.9 to 10,189 m/z), with 300
// averagine isotope patterns of charges 1 to 4 (molecules of 1,000 to 6,000
// Da at 600 m/z or above, isotope peaks from the isotope calculator,
// Gaussian profiles at resolution 20,000, heights 10^3 to 10^5) over a
// baseline of 20 with noise of standard deviation 2. Beside it, on the same
// profile: the sum finder (type 4) with a median baseline and the peak width
// of the profile at its middle, the plain peak search that a deisotoping
// does more than. Items are data points; "records" counts what each
// reports, "patterns" the generated patterns that a type-9 record matches
// (its charge, its monoisotopic m/z within half a width). The WISP-2 rows
// (this profile, and the whole-run spectrum below) time the runs of one
// finder after its first and report its peak memory, its share of patterns
// right and, built with -DKORU_BUILD_OPENMS_COMPARISON=ON, OpenMS's peak
// picking and deisotoping on the same spectrum (see RunWisp2Finder).
//
// The WISP finder's whole run, kinds 1 (the EMG refinement, whose model runs
// its OpenMP sections) and 8 (the Gaussian model, no parallel code), on one
// thread and on all cores, on the spectrum of bench/WispWholeRunSpectrum.h
// (200,000 points, 500 clusters of charges 1 to 3). "ms" is the wall time of
// one run, "speedup" the one-thread run's time over this one's, "right" the
// share of clusters with a record at their monoisotopic m/z (within 0.01)
// and charge; kind 1 accepts charge 1 only. bench/peers/wisp_openms_compare
// runs OpenMS's peak picking and deisotoping on the same spectrum.
#include "bench/BenchMemory.h"
#include "bench/WispWholeRunSpectrum.h"
#if defined(KORU_WISP_OPENMS_PEER)
#include "bench/peers/OpenMsDeisotopingPeer.h"
#endif
#include "tests/support/IsotopeProfileFixture.h"

#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/core/parameters/SumPeakFinderParameter.h"
#include "toolbox/core/parameters/Wisp2Parameter.h"
#include "toolbox/core/parameters/WispParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/wisp/WispFinderRegistration.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

using namespace KORU::QOR;
using KORU::TEST::SIsotopeProfile;

namespace
{

constexpr size_t kPoints = 1000000;
constexpr size_t kPatterns = 300;

const SIsotopeProfile& Data()
{
    static const SIsotopeProfile profile = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
        KORU::TEST::CFixtureRandom random(97);
        std::vector<KORU::TEST::SIsotopePatternSpec> specs;
        for (size_t k = 0; k < kPatterns; ++k)
        {
            const auto charge = static_cast<int32_t>(1 + k % 4);
            // Molecules of 1,000 to 6,000 Da, at 600 m/z or above.
            const double neutral = random.Uniform(std::max(1000.0, 600.0 * charge), 6000.0);
            specs.push_back({neutral, charge, std::pow(10.0, random.Uniform(3.0, 5.0))});
        }
        return KORU::TEST::MakeIsotopeProfile(specs, kPoints, 0.0);
    }();
    return profile;
}

TransformatorPtr Axis()
{
    return Koru::WUN::Transformation::ToTransformator(CCalibrator(Data().constants));
}

size_t MatchedPatterns(const std::vector<tagWispFinderResult>& records)
{
    size_t matched = 0;
    for (const auto& pattern : Data().patterns)
    {
        for (const tagWispFinderResult& r : records)
        {
            if (r.m_nCharge == pattern.charge &&
                std::fabs(r.m_dMass - pattern.monoMz) <= 0.5 * Data().Fwhm(pattern.monoMz))
            {
                ++matched;
                break;
            }
        }
    }
    return matched;
}

// One WISP-type finder's search of the whole profile per iteration, with
// charge limit 4 (class 8 for the WISP finder), reporting its records and
// the patterns it found at their monoisotopic m/z and charge.
template <class TParameter>
void RunWispTypeFinder(benchmark::State& state, uint32_t type, const char* failure)
{
    const SIsotopeProfile& data = Data();
    TParameter parameter;
    parameter.SetCalibrationTransformator(Axis());
    parameter.SetChargeLimit(4);
    CFinder finder(type);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    std::vector<tagWispFinderResult> records;
    for (auto _ : state)
    {
        std::vector<double> y = data.intensities;
        finder.Find(&data.masses, &y, &status);
        if (status != 1)
        {
            state.SkipWithError(failure);
            return;
        }
        CWispResult result;
        finder.GetResult(result, &status);
        records = result.GetWispPeaks();
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["patterns"] = static_cast<double>(MatchedPatterns(records));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

const SIsotopeProfile& WholeRunData()
{
    static const SIsotopeProfile profile = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RegisterWispFinders();
        return KORU::BENCH::MakeWholeRunSpectrum();
    }();
    return profile;
}

// One timed search of a WISP finder into records, with its time added to
// milliseconds: the searches change the intensities in place, so each one
// gets a copy of the generated ones, made outside the time. False when the
// search fails (status tells why).
bool TimedSearch(benchmark::State& state, CFinder& finder, const SIsotopeProfile& data, uint32_t& status,
                 double& milliseconds, std::vector<tagWispFinderResult>& records)
{
    state.PauseTiming();
    std::vector<double> y = data.intensities;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    finder.Find(&data.masses, &y, &status);
    milliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 1)
    {
        return false;
    }
    CWispResult result;
    finder.GetResult(result, &status);
    records = result.GetWispPeaks();
    benchmark::DoNotOptimize(records.data());
    return true;
}

// The WISP-2 finder over the runs of one finder object, as over the spectra
// of an LC run: the first run (which also computes the building-block
// patterns and sizes the finder's buffers) is timed apart as "first_ms";
// "ms" is the mean of the runs after it. "peak_MiB" is the process's peak
// resident memory while the row runs, all of it included (the program and
// its libraries too: the OpenMS peer's libraries alone add about 28 MiB
// where the peer is built). "search_MiB" is the memory the searches take at
// their peak, the spectrum they are handed included: the rise of the
// process's peak resident memory over its resident memory when the row
// starts (with the heap that earlier rows freed given back first), plus the
// masses and intensities of the spectrum, which are resident before.
// "right" is the share of the generated patterns with a record at their
// monoisotopic m/z (within 0.01) and charge. Where the OpenMS peer is built, the row then
// runs it on the same spectrum (after the peak memory is read): "peer_ms"
// (the mean of five runs), "peer_right" and "peer_ratio", the finder's time
// over the peer's.
void RunWisp2Finder(benchmark::State& state, int spectrum, const SIsotopeProfile& data, uint32_t chargeLimit)
{
    KORU::BENCH::ReleaseFreeHeap();
    const double residentAtStart = KORU::BENCH::ResidentBytes();
    KORU::BENCH::ResetPeakResident();
    CWisp2Parameter parameter;
    parameter.SetCalibrationTransformator(Koru::WUN::Transformation::ToTransformator(CCalibrator(data.constants)));
    parameter.SetChargeLimit(chargeLimit);
    CFinder finder(9);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    std::vector<tagWispFinderResult> records;
    const auto run = [&]
    {
        std::vector<double> y = data.intensities;
        const auto start = std::chrono::steady_clock::now();
        finder.Find(&data.masses, &y, &status);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        CWispResult result;
        finder.GetResult(result, &status);
        records = result.GetWispPeaks();
        return ms;
    };
    const double first = run();
    if (status != 1)
    {
        state.SkipWithError("the WISP-2 finder failed");
        return;
    }
    double milliseconds = 0.0;
    for (auto _ : state)
    {
        if (!TimedSearch(state, finder, data, status, milliseconds, records))
        {
            state.SkipWithError("the WISP-2 finder failed");
            return;
        }
    }
    milliseconds /= static_cast<double>(state.iterations());
    state.counters["ms"] = milliseconds;
    state.counters["first_ms"] = first;
    constexpr double kMiB = 1024.0 * 1024.0;
    const double peak = KORU::BENCH::PeakResidentBytes();
    const double spectrumBytes =
        static_cast<double>((data.masses.size() + data.intensities.size()) * sizeof(double));
    state.counters["search_MiB"] = (peak - residentAtStart + spectrumBytes) / kMiB;
    state.counters["peak_MiB"] = peak / kMiB;
    state.counters["records"] = static_cast<double>(records.size());
    if (spectrum == 0)
    {
        state.counters["patterns"] = static_cast<double>(MatchedPatterns(records));
    }
    state.counters["right"] = KORU::BENCH::RightClusterShare(
        data, records, [](const tagWispFinderResult& r) { return r.m_dMass; },
        [](const tagWispFinderResult& r) { return r.m_nCharge; });
#if defined(KORU_WISP_OPENMS_PEER)
    const OpenMS::MSSpectrum profile = KORU::BENCH::PeerProfile(data);
    std::vector<KORU::BENCH::SPeerPeak> found;
    constexpr int kPeerRuns = 5;
    double peerMilliseconds = 0.0;
    for (int k = 0; k < kPeerRuns; ++k)
    {
        const auto start = std::chrono::steady_clock::now();
        found = KORU::BENCH::RunDeisotopingPeer(profile, static_cast<int>(chargeLimit));
        peerMilliseconds += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    peerMilliseconds /= kPeerRuns;
    state.counters["peer_ms"] = peerMilliseconds;
    state.counters["peer_right"] = KORU::BENCH::RightClusterShare(
        data, found, [](const KORU::BENCH::SPeerPeak& f) { return f.mz; },
        [](const KORU::BENCH::SPeerPeak& f) { return f.charge; });
    state.counters["peer_ratio"] = milliseconds / peerMilliseconds;
#endif
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(data.masses.size()));
}

void BM_Wisp2Finder_Deisotoping(benchmark::State& state)
{
    RunWisp2Finder(state, 0, Data(), 4);
}

// The WISP-2 finder on the whole-run spectrum, charges up to 3.
void BM_Wisp2Finder_WholeRun(benchmark::State& state)
{
    RunWisp2Finder(state, 1, WholeRunData(), 3);
}


#if !defined(__SANITIZE_ADDRESS__)
void BM_WispFinder_Annotation(benchmark::State& state)
{
    RunWispTypeFinder<CWispParameter>(state, 2, "the WISP finder failed");
}
#endif

void BM_SumFinder_MedianBaseline(benchmark::State& state)
{
    const SIsotopeProfile& data = Data();
    CSumPeakFinderParameter parameter;
    const TransformatorPtr axis = Axis();
    parameter.SetCalibrationTransformator(axis);
    const double middle = data.masses[kPoints / 2];
    parameter.SetPeakWidth(data.Fwhm(middle));
    parameter.SetThreshSN(2.5);
    CMedianBaseLineParameter median;
    parameter.SetBaseLineParameter(&median);
    CFinder finder(4);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    size_t peaks = 0;
    for (auto _ : state)
    {
        std::vector<double> y = data.intensities;
        finder.Find(nullptr, &y, &status);
        if (status != 1)
        {
            state.SkipWithError("the sum finder failed");
            return;
        }
        CPeakFinderResult result;
        finder.GetResult(result, &status);
        peaks = result.GetPeaks().size();
        benchmark::DoNotOptimize(peaks);
    }
    state.counters["records"] = static_cast<double>(peaks);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

#if !defined(__SANITIZE_ADDRESS__)
using KORU::BENCH::kWholeRunPoints;


// The one-thread time of each kind, for the speed-up of the all-cores run
// registered after it.
std::map<uint32_t, double>& OneThreadMilliseconds()
{
    static std::map<uint32_t, double> times;
    return times;
}

// Arguments: the kind of spectrum and the thread count (0: all cores).
void BM_WispFinder_WholeRun(benchmark::State& state)
{
    const auto kind = static_cast<uint32_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const SIsotopeProfile& data = WholeRunData();
    CWispParameter parameter;
    parameter.SetCalibrationTransformator(
        Koru::WUN::Transformation::ToTransformator(CCalibrator(data.constants)));
    parameter.SetOption1(kind);
    parameter.SetChargeLimit(3);
    CFinder finder(2);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    const int before = omp_get_max_threads();
    const int used = threads > 0 ? threads : before;
    omp_set_num_threads(used);
    std::vector<tagWispFinderResult> records;
    double milliseconds = 0.0;
    for (auto _ : state)
    {
        if (!TimedSearch(state, finder, data, status, milliseconds, records))
        {
            omp_set_num_threads(before);
            state.SkipWithError("the WISP finder failed");
            return;
        }
    }
    omp_set_num_threads(before);
    milliseconds /= static_cast<double>(state.iterations());
    if (threads == 1)
    {
        OneThreadMilliseconds()[kind] = milliseconds;
    }
    const auto one = OneThreadMilliseconds().find(kind);
    state.counters["threads"] = used;
    state.counters["ms"] = milliseconds;
    if (one != OneThreadMilliseconds().end() && milliseconds > 0.0)
    {
        state.counters["speedup"] = one->second / milliseconds;
    }
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["right"] = KORU::BENCH::RightClusterShare(
        data, records, [](const tagWispFinderResult& r) { return r.m_dMIsoMass; },
        [](const tagWispFinderResult& r) { return r.m_nCharge; });
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWholeRunPoints));
}
#endif

} // namespace

BENCHMARK(BM_SumFinder_MedianBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wisp2Finder_Deisotoping)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Wisp2Finder_WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime();
// The WISP finder's whole run takes minutes in the sanitizer build, which
// runs every benchmark once as a test; its search is tested there by the
// finder tests, so that build leaves this benchmark out.
#if !defined(__SANITIZE_ADDRESS__)
BENCHMARK(BM_WispFinder_Annotation)->Unit(benchmark::kMillisecond);
#endif
// The whole run takes minutes in the sanitizer build as well; the finder's
// whole-spectrum test covers it there.
#if !defined(__SANITIZE_ADDRESS__)
BENCHMARK(BM_WispFinder_WholeRun)
    ->ArgNames({"kind", "threads"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({8, 1})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
#endif
