// The sequence filters over runs of spectra.
//
// - SequenceAxis/2 and /1: spectra of 100,000 points (masses 100 to 1100,
//   each spectrum offset by a fraction of a step so that it lies off the
//   common axis) added one per iteration to a type-19 filter, selector 2
//   (interpolation onto the common axis) and 1 (nearest-point binning), on
//   an axis of the same step; a run of 1,000 spectra makes one filter. Beside
//   it BareInterpolation, a plain two-pointer linear interpolation of the
//   same spectra onto the same axis into one sum vector, and BareBinning
//   likewise; the counter "ratio_to_bare" is the filter's rate over the bare
//   loop's.
// - Clustering: 1,000 peak lists of 1,000 peaks (the same masses jittered by
//   up to 0.02, tolerance 0.1) through a type-19 filter, selector 3, one
//   filter per iteration; beside it BareClustering, a sorted merge of each
//   list into a cluster list with the same nearest-cluster rule.
// - SequenceCalibration: TOF spectra of 12,000 points with five peaks drifting
//   by up to 100 ppm, one per iteration through a type-20 filter with given
//   reference masses; a run of 100 spectra makes one filter. It runs the
//   library's sum peak finder once that is registered, until then the
//   tests' stand-in.
#include "bench/BenchRates.h"
#include "tests/toolbox/sequences/FakeSumFinder.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/SpectrumDataParameter.h"
#include "toolbox/peaks/finders/FinderFactory.h"
#include "toolbox/sequences/SequenceFilterBase.h"
#include "toolbox/sequences/SequenceParameters.h"
#include "toolbox/sequences/SequenceRegistration.h"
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

constexpr size_t kPoints = 100000;
constexpr double kStep = 0.01;
constexpr size_t kRun = 1000;
// Kept small so that the generated data stays modest: the loops cycle through the variants, and a
// run of 1,000 spectra uses each one 125 times.
constexpr size_t kVariants = 8;

struct Spectrum
{
    std::vector<double> x;
    std::vector<double> y;
};

// Eight spectra, each offset by a different fraction of a step.
std::vector<Spectrum>& Spectra()
{
    // Built on the first call and kept. The benchmarks call Spectra() once before they take their
    // start time, so that generating the data is not measured.
    static std::vector<Spectrum> spectra = []
    {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> noise(0.0, 1.0);
        std::vector<Spectrum> all(kVariants);
        for (size_t v = 0; v < kVariants; ++v)
        {
            // Runs from 0.05 of a step (v = 0, 0.0005) to 0.8375 of a step (v = 7, 0.008375), so
            // no point falls on the common axis and the interpolation has real work at every axis
            // point.
            const double offset = kStep * (0.05 + 0.9 * static_cast<double>(v) / kVariants);
            all[v].x.resize(kPoints);
            all[v].y.resize(kPoints);
            for (size_t i = 0; i < kPoints; ++i)
            {
                all[v].x[i] = 100.0 + offset + kStep * static_cast<double>(i);
                // A peak of height 100 every 5 mass units (102.5, 107.5, ...) on a level of 10,
                // with uniform noise between 0 and 1 on top.
                all[v].y[i] = 10.0 + 100.0 * std::exp(-std::pow(std::fmod(all[v].x[i], 5.0) - 2.5, 2.0)) + noise(rng);
            }
        }
        return all;
    }();
    return spectra;
}

// Called after the loop: sets the items counter and returns points per second. The rate uses wall
// time since start, which includes stretches where PauseTiming has stopped the benchmark's own
// clock.
double StartRate(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
    return seconds > 0.0 ? static_cast<double>(state.iterations()) * kPoints / seconds : 0.0;
}

// The rate of the last bare loop run of each kind, points per second.
double g_BareInterpolation = 0.0;
// Both rates stay 0 until their bare loop has run. The bare benchmarks are therefore registered
// ahead of SequenceAxis, which reads them for its ratio.
double g_BareBinning = 0.0;

// The common axis the filter builds: 100.0 + kStep i over the spectra.
std::vector<double> Axis()
{
    // One point more than a spectrum has: the last mass of a variant is 1099.99 plus its offset,
    // so it needs the axis point 1100.0 above it.
    std::vector<double> axis(kPoints + 1);
    for (size_t i = 0; i < axis.size(); ++i)
    {
        axis[i] = 100.0 + kStep * static_cast<double>(i);
    }
    return axis;
}

// Walks axis and spectrum together. Both ascend, so k moves forward only and one spectrum costs a
// single pass over each.
void BareInterpolation(benchmark::State& state)
{
    const std::vector<double> axis = Axis();
    Spectra();
    std::vector<double> sums(axis.size(), 0.0);
    std::vector<double> weights(axis.size(), 0.0);
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const Spectrum& s = Spectra()[n++ % kVariants];
        size_t k = 0;
        for (size_t i = 0; i < axis.size(); ++i)
        {
            const double m = axis[i];
            // The bound holds k at size - 2 or below, so that x[k + 1] and y[k + 1] exist in the
            // interpolation below.
            while (k + 2 < s.x.size() && s.x[k + 1] <= m)
            {
                ++k;
            }
            // No extrapolation: 100.0 lies below the first mass of every variant and 1100.0 above
            // the last, so a spectrum adds to 99,999 of the 100,001 axis points.
            if (m < s.x.front() || m > s.x.back())
            {
                continue;
            }
            // For v = 0 and m = 100.01 the neighbours are 100.0005 and 100.0105, so f = 0.95 and
            // the right-hand point gets most of the weight.
            const double f = (m - s.x[k]) / (s.x[k + 1] - s.x[k]);
            sums[i] += (1.0 - f) * s.y[k] + f * s.y[k + 1];
            weights[i] += 1.0;
        }
        benchmark::DoNotOptimize(sums.data());
    }
    g_BareInterpolation = StartRate(state, start);
}
BENCHMARK(BareInterpolation)->Unit(benchmark::kMicrosecond);

void BareBinning(benchmark::State& state)
{
    const std::vector<double> axis = Axis();
    Spectra();
    std::vector<double> sums(axis.size(), 0.0);
    std::vector<double> counts(axis.size(), 0.0);
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const Spectrum& s = Spectra()[n++ % kVariants];
        for (size_t j = 0; j < s.x.size(); ++j)
        {
            // The equal step gives the index directly, without a search. Adding 0.5 before the
            // truncation rounds to the nearest point: an offset of 0.05 steps gives 0.55 and index
            // 0, one of 0.8375 gives 1.3375 and index 1. The cast relies on masses not below 100;
            // the minimum keeps the index inside the axis.
            const auto i = std::min(static_cast<size_t>((s.x[j] - 100.0) / kStep + 0.5), axis.size() - 1);
            sums[i] += s.y[j];
            counts[i] += 1.0;
        }
        benchmark::DoNotOptimize(sums.data());
    }
    g_BareBinning = StartRate(state, start);
}
BENCHMARK(BareBinning)->Unit(benchmark::kMicrosecond);

// Returns an owned, empty filter, so that the caller starts a new run by assigning over the filled
// one.
std::unique_ptr<CFilter> AxisFilter(uint32_t selector)
{
    CSpectraSeqOpParameter parameter;
    parameter.SetOperation(selector);
    parameter.SetSubMode(1);
    parameter.SetAbsoluteWidth(kStep);
    uint32_t status = 0;
    auto filter = std::make_unique<CFilter>(19u, parameter, &status);
    return filter;
}

void SequenceAxis(benchmark::State& state)
{
    // Both registrations come before the first filter is constructed.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterSequenceFilters();
    const auto selector = static_cast<uint32_t>(state.range(0));
    Spectra();
    std::unique_ptr<CFilter> filter = AxisFilter(selector);
    const CSpectrumDataParameter data;
    uint32_t status = 0;
    size_t n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // Starts a new filter at n = 1000, 2000 and so on; n > 0 spares a second construction
        // right at the start. The rebuild is kept out of the benchmark's own time.
        if (n > 0 && n % kRun == 0)
        {
            state.PauseTiming();
            filter = AxisFilter(selector);
            state.ResumeTiming();
        }
        Spectrum& s = Spectra()[n++ % kVariants];
        filter->FilterWithData(&s.x, &s.y, data, &status);
        // A status of 1 means success. SkipWithError does not leave the loop by itself, hence the
        // break.
        if (status != 1)
        {
            state.SkipWithError("the filter refused a spectrum");
            break;
        }
    }
    const double rate = StartRate(state, start);
    KORU::BENCH::ReportRatioToBare(state, rate, selector == 2 ? g_BareInterpolation : g_BareBinning);
}
BENCHMARK(SequenceAxis)->Arg(2)->Arg(1)->Unit(benchmark::kMicrosecond);

constexpr size_t kLists = 1000;
constexpr size_t kPeaks = 1000;

const std::vector<std::vector<double>>& PeakLists()
{
    static const std::vector<std::vector<double>> lists = []
    {
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> jitter(-0.02, 0.02);
        std::vector<std::vector<double>> all(kLists, std::vector<double>(kPeaks));
        for (auto& list : all)
        {
            for (size_t k = 0; k < kPeaks; ++k)
            {
                // Neighbouring masses stay at least 1.66 apart and two copies of one peak at most
                // 0.04, so with a tolerance of 0.1 the lists settle on exactly 1,000 clusters, and
                // each list is ascending.
                list[k] = 200.0 + 1.7 * static_cast<double>(k) + jitter(rng);
            }
        }
        return all;
    }();
    return lists;
}

void Clustering(benchmark::State& state)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterSequenceFilters();
    CSpectraSeqOpParameter parameter;
    parameter.SetOperation(3);
    parameter.SetSubMode(3);
    std::vector<double> y(kPeaks, 1.0);
    PeakLists();
    for (auto _ : state)
    {
        uint32_t status = 0;
        // Construction and GetResult lie inside the timed loop: an iteration measures a whole run,
        // from an empty filter to its result.
        CFilter filter(19u, parameter, &status);
        for (const auto& list : PeakLists())
        {
            filter.Filter(&list, &y, &status);
        }
        CSpectraSeqFilterResult result;
        filter.GetResult(result, &status);
        benchmark::DoNotOptimize(&result);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLists * kPeaks));
}
BENCHMARK(Clustering)->Unit(benchmark::kMillisecond);

void BareClustering(benchmark::State& state)
{
    PeakLists();
    for (auto _ : state)
    {
        std::vector<double> clusters;
        std::vector<double> counts;
        for (const auto& list : PeakLists())
        {
            // Unmatched peaks are set aside, because inserting them at once would shift the
            // clusters under k.
            std::vector<double> added;
            size_t k = 0;
            for (const double m : list)
            {
                // Moves on while the next cluster is closer. As list and clusters both ascend, k
                // need not go back for the next peak. With no clusters yet the condition fails
                // before anything is read.
                while (k + 1 < clusters.size() && std::fabs(clusters[k + 1] - m) < std::fabs(clusters[k] - m))
                {
                    ++k;
                }
                if (!clusters.empty() && std::fabs(clusters[k] - m) < 0.1)
                {
                    // Running mean: a cluster at 200.00 with 3 peaks that takes in 200.02 moves to
                    // 200.005 with count 4.
                    clusters[k] = (clusters[k] * counts[k] + m) / (counts[k] + 1.0);
                    counts[k] += 1.0;
                }
                else
                {
                    added.push_back(m);
                }
            }
            std::vector<double> merged;
            std::vector<double> mergedCounts;
            merged.reserve(clusters.size() + added.size());
            size_t a = 0;
            // Runs one step past the last cluster, so that peaks above all clusters are appended
            // too. For the first list, with no clusters, this one step takes over the whole list.
            for (size_t c = 0; c <= clusters.size(); ++c)
            {
                // The end test must come first, as clusters[c] does not exist when c equals the
                // size.
                while (a < added.size() && (c == clusters.size() || added[a] < clusters[c]))
                {
                    merged.push_back(added[a++]);
                    mergedCounts.push_back(1.0);
                }
                if (c < clusters.size())
                {
                    merged.push_back(clusters[c]);
                    mergedCounts.push_back(counts[c]);
                }
            }
            clusters.swap(merged);
            counts.swap(mergedCounts);
        }
        benchmark::DoNotOptimize(clusters.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLists * kPeaks));
}
BENCHMARK(BareClustering)->Unit(benchmark::kMillisecond);

constexpr size_t kTofPoints = 12000;
constexpr size_t kCalibrationRun = 100;
const std::vector<double> kReferences{300.0, 500.0, 800.0, 1100.0, 1400.0};

// Supplies both the masses of the spectra and the calibration handed to the filter, so the two
// agree. Changed constants must still place all five reference masses within the 12,000 points.
CCalibrator WideTOF()
{
    CTOFCalibrationConstants constants;
    constants.delay = 7800.0;
    constants.m_timebase = 1.0;
    constants.c0 = 0.0;
    constants.c1 = 4e6;
    constants.c2 = 0.0;
    constants.option = 2;
    return CCalibrator(constants);
}

struct TofSpectrum
{
    std::vector<double> x;
    std::vector<double> y;
};

// Ten spectra whose peaks drift from -100 to +80 ppm.
const std::vector<TofSpectrum>& TofSpectra()
{
    static const std::vector<TofSpectrum> spectra = []
    {
        CCalibrator tof = WideTOF();
        std::vector<TofSpectrum> all(10);
        for (size_t s = 0; s < all.size(); ++s)
        {
            // In steps of 20 ppm, with no drift at s = 5. At mass 1400, -100 ppm is a shift of
            // -0.14, about one standard deviation (0.15) of the peak; at mass 300 it is -0.03.
            const double drift = (-100.0 + 20.0 * static_cast<double>(s)) * 1e-6;
            all[s].x.resize(kTofPoints);
            all[s].y.resize(kTofPoints);
            for (size_t i = 0; i < kTofPoints; ++i)
            {
                const double m = tof.IndexToMass(static_cast<uint32_t>(i));
                all[s].x[i] = m;
                double value = 2.0;
                for (const double r : kReferences)
                {
                    const double d = (m - r * (1.0 + drift)) / 0.15;
                    value += 1000.0 * std::exp(-0.5 * d * d);
                }
                all[s].y[i] = value;
            }
        }
        return all;
    }();
    return spectra;
}

std::unique_ptr<CFilter> CalibrationFilter()
{
    CSpectraSeqOpCalibParameter parameter;
    parameter.SetReferenceSource(1);
    parameter.SetReferenceMasses(kReferences);
    uint32_t status = 0;
    return std::make_unique<CFilter>(20u, parameter, &status);
}

void SequenceCalibration(benchmark::State& state)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterSequenceFilters();
    if (!CreateFinderImplementation(4))
    {
        KORU::TEST::SEQUENCES::RegisterFakeSumFinder();
    }
    const TransformatorPtr calibration = Koru::WUN::Transformation::ToTransformator(WideTOF());
    TofSpectra();
    std::unique_ptr<CFilter> filter = CalibrationFilter();
    size_t n = 0;
    for (auto _ : state)
    {
        // With ten spectra in turn, a run of 100 passes through the whole drift ten times.
        if (n > 0 && n % kCalibrationRun == 0)
        {
            state.PauseTiming();
            filter = CalibrationFilter();
            state.ResumeTiming();
        }
        const TofSpectrum& s = TofSpectra()[n++ % TofSpectra().size()];
        CSpectrumDataParameter data;
        data.SetCalibrationTransformator(calibration);
        // The shared spectra are const and the filter gets a pointer to mutable intensities, so it
        // works on a copy; the copying is part of the measured time.
        std::vector<double> y = s.y;
        uint32_t status = 0;
        filter->FilterWithData(&s.x, &y, data, &status);
        if (status != 1)
        {
            state.SkipWithError("the calibration operation failed");
            break;
        }
    }
    // Items are whole spectra here, not points as in SequenceAxis.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SequenceCalibration)->Unit(benchmark::kMillisecond);

} // namespace
