// Sorting and trimming 100,000 peaks of each result (peak list, WISP
// result, column-wise sum result): SortByKey by absolute intensity and
// SortAndTruncate to the 100 strongest, beside a plain sort of the same
// intensities as a bare reference; and the FT-ICR clean-up
// RemoveSidePeaksByMode on 20,000 peaks; the deconvolution calibration in
// mode 2 over 2,000 charged WISP records, beside one evaluation of its shift
// objective on the same records (the unit a fit repeats).
#include "toolbox/calibration/ICRCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/calibration/recalibration/Deconvolution.h"
#include "toolbox/peaks/results/PeakFinderResult.h"
#include "toolbox/peaks/results/SumPeakFinderResult.h"
#include "toolbox/peaks/results/WispResult.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{

constexpr uint32_t kPeaks = 100000;

// The list is built once, by the first caller, and then shared as const; benchmarks that reorder
// it take a copy. The fixed seed repeats the same intensities from run to run. Masses ascend from
// 100.0 to 1099.99, so the order by intensity is unrelated to the order in the list.
const KORU::QOR::CPeakFinderResult& Peaks()
{
    static const KORU::QOR::CPeakFinderResult list = []
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<double> intensity(1.0, 1e6);
        KORU::QOR::CPeakFinderResult made;
        for (uint32_t i = 0; i < kPeaks; ++i)
        {
            KORU::QOR::tagPeakFinderResult peak;
            peak.SetMass(100.0 + 0.01 * i);
            peak.SetAbsIntensity(intensity(random));
            peak.SetFwhm(0.02);
            made.AppendPeak(peak);
        }
        return made;
    }();
    return list;
}

void BM_SortIntensitiesBare(benchmark::State& state)
{
    std::vector<double> intensities;
    Peaks().GetAbsIntensities(intensities);
    for (auto _ : state)
    {
        // std::sort leaves its input ordered, so a second iteration on the same vector would time
        // the sorting of sorted data. The fresh copy prevents that and is made with the clock
        // stopped.
        state.PauseTiming();
        std::vector<double> copy = intensities;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), std::greater<>());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPeaks);
}
BENCHMARK(BM_SortIntensitiesBare)->Unit(benchmark::kMillisecond);

void BM_PeakListSortByKey(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        KORU::QOR::CPeakFinderResult list = Peaks();
        state.ResumeTiming();
        // Key 4 selects the same values that the bare sort orders, but whole records are put in
        // order here, so the gap between the two results is the cost of handling the records.
        list.SortByKey(4);
        benchmark::DoNotOptimize(list.GetPeaks().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPeaks);
}
BENCHMARK(BM_PeakListSortByKey)->Unit(benchmark::kMillisecond);

void BM_PeakListSortAndTruncate(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        KORU::QOR::CPeakFinderResult list = Peaks();
        state.ResumeTiming();
        // Just 100 peaks remain afterwards, but the item count below stays at the 100,000 that
        // went in, so the rate compares directly with SortByKey.
        list.SortAndTruncate(4, 100);
        benchmark::DoNotOptimize(list.GetPeaks().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPeaks);
}
BENCHMARK(BM_PeakListSortAndTruncate)->Unit(benchmark::kMillisecond);

// Derived from Peaks(), so masses and intensities match the plain list and the results can be
// compared. Each record also carries two pattern masses, for example 100.0 and 100.5 for the first
// peak.
const KORU::QOR::CWispResult& WispPeaks()
{
    static const KORU::QOR::CWispResult result = []
    {
        KORU::QOR::CWispResult made;
        for (const KORU::QOR::tagPeakFinderResult& peak : Peaks().GetPeaks())
        {
            KORU::QOR::tagWispFinderResult wisp;
            wisp = peak;
            wisp.m_vPatternMasses = {peak.m_dMass, peak.m_dMass + 0.5};
            wisp.m_bHasPatternMasses = true;
            made.AppendWispPeak(wisp);
        }
        return made;
    }();
    return result;
}

// The sum result carries the mass, intensity and width columns and the
// -1.0 columns of what the records lack, as a finder's conversion makes it.
const KORU::QOR::CSumPeakFinderResult& SumPeaks()
{
    static const KORU::QOR::CSumPeakFinderResult result(Peaks());
    return result;
}

// A count of 0 stands for a full SortByKey and not for an empty result; other counts go to
// SortAndTruncate. The callers evaluate WispPeaks() or SumPeaks() as an argument, so the shared
// input is built before the timed loop starts.
template <class Result> void SortResult(benchmark::State& state, const Result& peaks, uint32_t count)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Result result = peaks;
        state.ResumeTiming();
        benchmark::DoNotOptimize(count == 0 ? result.SortByKey(4) : result.SortAndTruncate(4, count));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPeaks);
}

void BM_WispResultSortByKey(benchmark::State& state) { SortResult(state, WispPeaks(), 0); }
BENCHMARK(BM_WispResultSortByKey)->Unit(benchmark::kMillisecond);
void BM_WispResultSortAndTruncate(benchmark::State& state) { SortResult(state, WispPeaks(), 100); }
BENCHMARK(BM_WispResultSortAndTruncate)->Unit(benchmark::kMillisecond);
void BM_SumResultSortByKey(benchmark::State& state) { SortResult(state, SumPeaks(), 0); }
BENCHMARK(BM_SumResultSortByKey)->Unit(benchmark::kMillisecond);
void BM_SumResultSortAndTruncate(benchmark::State& state) { SortResult(state, SumPeaks(), 100); }
BENCHMARK(BM_SumResultSortAndTruncate)->Unit(benchmark::kMillisecond);

void BM_RemoveSidePeaksByMode(benchmark::State& state)
{
    // Registration comes before the CCalibrator is constructed, as in Charged(). The transformator
    // is then made once outside the loop, so neither step is timed.
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    KORU::QOR::CICRCalibrationConstants cc;
    cc.option = 4;
    cc.pointCount = 1024;
    cc.lowFrequency = 1000.0;
    cc.bandwidth = 1e6;
    cc.C = 1e8;
    cc.B = -50.0;
    const auto transformator = Koru::WUN::Transformation::ToTransformator(KORU::QOR::CCalibrator(cc));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> intensity(1.0, 1e4);
    KORU::QOR::CPeakFinderResult peaks;
    for (uint32_t i = 0; i < 20000; ++i)
    {
        KORU::QOR::tagPeakFinderResult peak;
        peak.SetMass(200.0 + 0.05 * i);
        peak.SetAbsIntensity(intensity(random));
        peak.SetFwhm(0.01);
        peaks.AppendPeak(peak);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        KORU::QOR::CPeakFinderResult list = peaks;
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.RemoveSidePeaksByMode(transformator, 0.1, 1, 0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 20000);
}
BENCHMARK(BM_RemoveSidePeaksByMode)->Unit(benchmark::kMillisecond);

// The offset is added to B and the factor multiplies C; the rest is fixed. (0.0, 1.0) gives B =
// -50 and C = 1e8, the truth; (3.0, 1.00015) gives B = -47 and C = 100,015,000, the miscalibrated
// state from which the fit starts.
KORU::QOR::CICRCalibrationConstants IcrConstants(double bOffset, double cFactor)
{
    KORU::QOR::CICRCalibrationConstants cc;
    cc.option = 4;
    cc.pointCount = 1024;
    cc.lowFrequency = 1000.0;
    cc.bandwidth = 1e6;
    cc.C = 1e8 * cFactor;
    cc.B = -50.0 + bOffset;
    return cc;
}

// 500 molecules at charges 1 to 4 as a calibrator with B off by 3 Hz and C
// by 150 ppm shows them.
const KORU::QOR::CWispResult& Charged()
{
    static const KORU::QOR::CWispResult result = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        const KORU::QOR::CCalibrator truth(IcrConstants(0.0, 1.0));
        const KORU::QOR::CCalibrator observed(IcrConstants(3.0, 1.0 + 1.5e-4));
        const KORU::QOR::CCalibrationTools tools;
        // The same value is passed later to Calibrate, BuildNeutralMassMap and the functor; the
        // copies must agree for the four charges of a molecule to lead back to one neutral mass.
        constexpr double kProton = 1.0072764521889999;
        KORU::QOR::CWispResult made;
        for (int k = 0; k < 500; ++k)
        {
            for (int32_t z = 1; z <= 4; ++z)
            {
                // For k = 0 and z = 2 this is (1500 + 2.01455) / 2 = 751.00728. TransferPosition
                // then rewrites mz in place, from where truth puts it to where observed puts it.
                double mz = (1500.0 + 13.7 * k + z * kProton) / z;
                tools.TransferPosition(mz, truth, observed);
                KORU::QOR::tagWispFinderResult r;
                r.SetMass(mz);
                r.SetAbsIntensity(1000.0 / z);
                r.SetSignalToNoise(20.0);
                r.m_nCharge = z;
                r.m_bHasCharge = true;
                made.AppendWispPeak(r);
            }
        }
        return made;
    }();
    return result;
}

void BM_DeconvolutionCalibrateMode2(benchmark::State& state)
{
    const KORU::QOR::CDeconvolution deconvolution;
    for (auto _ : state)
    {
        state.PauseTiming();
        KORU::QOR::CWispResult result = Charged();
        // Result and calibrator are both made anew, so each iteration fits from the same
        // uncorrected state and not from what an earlier fit left behind.
        KORU::QOR::CCalibrator calibrator(IcrConstants(3.0, 1.0 + 1.5e-4));
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            deconvolution.Calibrate(result, calibrator, 2, 1.0072764521889999, true, 0.0, 200.0));
    }
    // 500 molecules at 4 charges give the 2000 records; this literal has to follow the loops in
    // Charged().
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
}
BENCHMARK(BM_DeconvolutionCalibrateMode2)->Unit(benchmark::kMillisecond);

void BM_DeconvolutionShiftObjective(benchmark::State& state)
{
    const KORU::QOR::CDeconvolution deconvolution;
    KORU::QOR::CWispResult result = Charged();
    KORU::QOR::CCalibrator calibrator(IcrConstants(3.0, 1.0 + 1.5e-4));
    KORU::QOR::NeutralMassMap map;
    // The order matters: the map is built from the result, the pass uses that map, and the functor
    // comes last. The functor gets neither the map nor f and g, so what it needs from this
    // preparation has to reach it through result or calibrator. None of it is timed.
    deconvolution.BuildNeutralMassMap(result, map, 1.0072764521889999, true);
    double f = 0.0;
    double g = 0.0;
    deconvolution.RunPass(result, map, calibrator, 0, 1.0072764521889999, true, 0.0, 200.0, f, g);
    KORU::QOR::CDeCALFunctor objective(result, calibrator, 1.0072764521889999, true);
    for (auto _ : state)
    {
        // -49.0 lies between the true B of -50 and the starting B of -47. The argument stays the
        // same, so each iteration repeats the same evaluation.
        benchmark::DoNotOptimize(objective.Value(-49.0));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2000);
}
BENCHMARK(BM_DeconvolutionShiftObjective)->Unit(benchmark::kMillisecond);

} // namespace
