// The isotope-pattern fit of one six-line pattern (charge 2) over a
// segment of about 400 points on a linear axis, as the peak fit stage runs
// it: one fit object, WispPattern with the Gaussian model (0), with the
// EMG refinement (1) on all cores and on one thread, and with the two-width
// model (2); beside one bare evaluation of the weighted Gaussian model over
// the same segment, the unit of work of every Marquardt step. The peer is
// scipy.optimize.least_squares on the same data and models
// (bench/bench_pattern_fit_scipy.py).
#include "toolbox/annotation/patternfit/GaussPattern.h"
#include "toolbox/annotation/patternfit/MrqWisp.h"
#include "toolbox/annotation/wisp/WispWorkspace.h"
#include "toolbox/filters/LinearCalibration.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

using namespace KORU::QOR;

namespace
{

// With kFirst and kStep this spans 1000 to 1017.98. kMono falls on channel 100 and the sixth line
// near 1004.51, well inside the axis.
constexpr uint32_t kPoints = 900;
constexpr double kFirst = 1000.0;
constexpr double kStep = 0.02;
constexpr double kMono = 1002.0;
constexpr double kSigma = 0.07;
// Heights relative to the first line. The length sets the number of lines everywhere, since
// Masses() and the model's peak count derive from it.
const std::vector<double> kIntensities = {1.0, 0.9, 0.55, 0.25, 0.09, 0.03};

std::vector<double> Masses()
{
    std::vector<double> m;
    for (size_t j = 0; j < kIntensities.size(); ++j)
    {
        // The divisor 2.0 is the charge and has to agree with pattern.charge in MakeWorkspace. The
        // first masses are 1002, 1002.501175 and 1003.00235.
        m.push_back(kMono + static_cast<double>(j) * 1.00235 / 2.0);
    }
    return m;
}

// The pattern at height 500 plus a deterministic noise of level 5, the
// same values as the scipy script.
std::vector<double> Data()
{
    const std::vector<double> masses = Masses();
    std::vector<double> y(kPoints);
    for (uint32_t i = 0; i < kPoints; ++i)
    {
        const double mass = kFirst + kStep * i;
        for (size_t j = 0; j < masses.size(); ++j)
        {
            const double z = (mass - masses[j]) / kSigma;
            y[i] += 500.0 * kIntensities[j] * std::exp(-0.5 * z * z);
        }
        // The remainder runs over 0 to 12, so the noise stays within -5 to 5: i = 0 gives -5, i =
        // 1 gives remainder 2 and about -3.33. The cast comes before the subtraction because
        // unsigned arithmetic would wrap below 6.
        y[i] += 5.0 * (static_cast<double>((i * 7919u) % 13u) - 6.0) / 6.0;
    }
    return y;
}

std::unique_ptr<CWispWorkspace> MakeWorkspace(uint32_t model)
{
    // Static because its address goes to the calibration, and the returned workspace outlives this
    // call.
    static const std::vector<double> axis = []
    {
        std::vector<double> x(kPoints);
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            x[i] = kFirst + kStep * i;
        }
        return x;
    }();
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    auto w = std::make_unique<CWispWorkspace>(nullptr, CreateLinearCalibrationFromAxis(&axis, kPoints));
    w->m_vBuffer1 = Data();
    w->m_vBuffer2 = w->m_vBuffer1;
    w->m_nPoints = kPoints;
    w->m_dNoiseLevel = 5.0;
    w->m_nFitModel = model;
    tagWispPeakPoint peak;
    peak.mass = kMono;
    // Converts a standard deviation to a full width at half maximum: 2.35482 * 0.07 is about
    // 0.165.
    peak.width = 2.35482 * kSigma;
    peak.intensity = 500.0;
    w->m_PeakList.push_back(peak);
    tagWispInputPattern pattern;
    pattern.charge = 2;
    pattern.intensities = kIntensities;
    pattern.massesTheory = Masses();
    w->patterns.push_back(pattern);
    CMrqWisp probe;
    int32_t start = 0;
    int32_t end = 0;
    // Runs after the peak and the pattern are stored, as the workspace is its source for both.
    // Only start is kept, as the pattern's segment start.
    probe.GetPatternWindow(*w, peak.width + 1.0, start, end);
    w->patterns[0].m_nSegmentStart = static_cast<uint32_t>(start);
    return w;
}

void FitPattern(benchmark::State& state)
{
    // The first argument selects the fit model, the second the thread count, where 0 leaves the
    // OpenMP setting alone.
    const uint32_t model = static_cast<uint32_t>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const std::unique_ptr<CWispWorkspace> w = MakeWorkspace(model);
    const int before = omp_get_max_threads();
    if (threads > 0)
    {
        omp_set_num_threads(threads);
    }
    uint32_t status = 0;
    tagWispFitRecord record;
    for (auto _ : state)
    {
        // A new fitter and an empty record on each pass keep results from carrying over through
        // them; the workspace itself is shared by all passes.
        CMrqWisp fitter;
        record = tagWispFitRecord();
        status = fitter.WispPattern(*w, record);
        benchmark::DoNotOptimize(status);
        benchmark::ClobberMemory();
    }
    // The thread count is process-wide, so it is restored before the error return too; otherwise
    // the one-thread case would slow the benchmarks after it.
    omp_set_num_threads(before);
    if (status != 1)
    {
        state.SkipWithError("the pattern fit failed");
        return;
    }
    state.counters["segment"] = record.m_nSegmentSize;
    // Turns the fitted channel back into a mass: position 100 gives 1002, the value the data was
    // built with.
    state.counters["mass"] = kFirst + kStep * record.m_dPosition;
    state.counters["threads"] = threads > 0 ? threads : before;
}
BENCHMARK(FitPattern)
    ->ArgNames({"model", "threads"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Unit(benchmark::kMicrosecond);

void BareModelEvaluation(benchmark::State& state)
{
    const std::unique_ptr<CWispWorkspace> w = MakeWorkspace(0);
    CMrqWisp probe;
    int32_t start = 0;
    int32_t end = 0;
    // Uses the same width plus 1.0 as MakeWorkspace, so the segment begins where the fit's does.
    probe.GetPatternWindow(*w, w->m_PeakList[0].width + 1.0, start, end);
    // end is inclusive, hence the + 1.
    const size_t n = static_cast<size_t>(end - start + 1);
    std::vector<double> x(n);
    std::vector<double> y(n);
    for (size_t i = 0; i < n; ++i)
    {
        // Absolute channel numbers, not offsets from start, to match the position in params.
        x[i] = static_cast<double>(start) + static_cast<double>(i);
        y[i] = w->m_vBuffer1[static_cast<size_t>(start) + i];
    }
    std::vector<double> offsets;
    for (const double m : Masses())
    {
        // Distance from the first line in channels: 0 for the first, 0.501175 / 0.02 = 25.05875
        // for the second.
        offsets.push_back((m - kMono) / kStep);
    }
    std::vector<std::vector<double>> work(4, std::vector<double>(n));
    CGaussPatternV3 model;
    model.n_peaksPattern = static_cast<int32_t>(offsets.size());
    model.m_segmentSize = static_cast<int32_t>(n);
    // The model receives raw pointers from here on, so x, y, offsets and work must neither be
    // resized nor destroyed before the last Evaluate.
    model.m_indicesData = x.data();
    model.m_intensitiesData = y.data();
    model.m_indices0Theory = offsets.data();
    model.intensities = &kIntensities;
    model.m_pValues = work[0].data();
    model.m_pPositionStep = work[1].data();
    model.m_pSigmaStep = work[2].data();
    model.m_pWeights = work[3].data();
    std::vector<double> ymod(n);
    // Room for two derivatives per point, matching nParams = 2 below.
    std::vector<double> dyda(2 * n);
    // Position and sigma in channels: about 100 and 3.5.
    double params[4] = {(kMono - kFirst) / kStep, kSigma / kStep, 0.0, 0.0};
    for (auto _ : state)
    {
        tagPatternArgs args;
        args.params = params;
        args.ymod = ymod.data();
        args.dyda = dyda.data();
        args.nParams = 2;
        model.Evaluate(args);
        benchmark::DoNotOptimize(ymod.data());
    }
    state.counters["segment"] = static_cast<double>(n);
}
BENCHMARK(BareModelEvaluation)->Unit(benchmark::kMicrosecond);

} // namespace
