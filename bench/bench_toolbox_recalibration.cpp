// The calibration tools and the recalibration engine, each benchmark
// reporting items per second:
// - TransferPositions of 1,000,000 masses between two linear calibrations,
//   over transformators and over facades, beside the bare loop that applies
//   the two lines by hand (items: masses);
// - the nearest-peak assignment of 1,000 references to 10,000 peaks, beside
//   a bare binary-search loop over the sorted peaks (items: references);
// - the candidate search (method 8) over 2,000 peaks and 100 references of
//   a TOF calibration 80 ppm off, beside one iteration (method 4) on the
//   same input (items: runs).
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/TOFCalibrationConstants.h"
#include "toolbox/calibration/recalibration/ReCalibration.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

using KORU::QOR::CCalibrator;

constexpr size_t kMasses = 1000000;

// mass = a + b x index in the source and the target calibration.
constexpr double kSourceA = 100.0;
constexpr double kSourceB = 0.001;
// Both target constants are the source's raised by 80 ppm (100 * 80e-6 = 0.008), so each mass
// moves by the same 80 ppm.
constexpr double kTargetA = 100.008;
constexpr double kTargetB = 0.00100008;

// Registers the calibration classes before building the facade, so callers need no setup of their
// own; the registration is repeated for each facade made.
CCalibrator Linear(double a, double b)
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    return CCalibrator(KORU::QOR::CLinearCalibrationConstants(a, b));
}

const std::vector<double>& Masses()
{
    static const std::vector<double> masses = []
    {
        std::vector<double> m(kMasses);
        for (size_t i = 0; i < kMasses; ++i)
        {
            // The 0.3 puts each mass between two indices, so the transfer has to carry fractional
            // positions; the first mass is 100.0003.
            m[i] = kSourceA + kSourceB * (static_cast<double>(i) + 0.3);
        }
        return m;
    }();
    return masses;
}

void BM_TransferPositions_BareLoop(benchmark::State& state)
{
    std::vector<double> masses;
    for (auto _ : state)
    {
        // The copy is timed, here and in RunTransfer alike, so both carry the same cost and each
        // iteration starts from unshifted masses.
        masses = Masses();
        for (double& m : masses)
        {
            // 100.0003 becomes index 0.3, then 100.008 + 0.00100008 * 0.3 = 100.008300024.
            m = kTargetA + kTargetB * ((m - kSourceA) / kSourceB);
        }
        benchmark::DoNotOptimize(masses.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMasses));
}

// The source and target are transformators or facades alike.
template <class Calibration>
void RunTransfer(benchmark::State& state, const Calibration& source, const Calibration& target)
{
    const KORU::QOR::CCalibrationTools tools;
    std::vector<double> masses;
    for (auto _ : state)
    {
        masses = Masses();
        // 1 is the success status. SkipWithError does not leave the loop by itself, so the break
        // is needed.
        if (tools.TransferPositions(masses, source, target) != 1)
        {
            state.SkipWithError("transfer failed");
            break;
        }
        benchmark::DoNotOptimize(masses.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kMasses));
}

void BM_TransferPositions_Transformators(benchmark::State& state)
{
    // Both calibrations are converted while the arguments are evaluated, before the loop, so the
    // conversion is not timed.
    RunTransfer(state, Koru::WUN::Transformation::ToTransformator(Linear(kSourceA, kSourceB)),
                Koru::WUN::Transformation::ToTransformator(Linear(kTargetA, kTargetB)));
}

void BM_TransferPositions_Facades(benchmark::State& state)
{
    RunTransfer(state, Linear(kSourceA, kSourceB), Linear(kTargetA, kTargetB));
}

// --- Nearest-peak assignment.

constexpr size_t kPeaks = 10000;
constexpr size_t kReferences = 1000;
// In ppm of the reference mass: about 0.256 at mass 800 and 1.215 at 3797, against a peak spacing
// of about 0.3.
constexpr double kTolerance = 320.0;

const std::vector<double>& AssignPeaks()
{
    static const std::vector<double> peaks = []
    {
        std::vector<double> p(kPeaks);
        for (size_t i = 0; i < kPeaks; ++i)
        {
            // The sine moves a peak by at most 0.05 against a step of 0.3, so the list is uneven
            // but still ascending.
            p[i] = 800.0 + 0.3 * static_cast<double>(i) + 0.05 * std::sin(static_cast<double>(i));
        }
        return p;
    }();
    return peaks;
}

KORU::QOR::ReCalibReferences AssignReferences()
{
    KORU::QOR::ReCalibReferences refs;
    for (size_t k = 0; k < kReferences; ++k)
    {
        // Steps of 3.0 are ten peak steps, so reference k lies near peak 10 k. For k = 1, 803.01
        // meets the peak at about 802.973, some 46 ppm away and well within the tolerance.
        refs.emplace_back(800.0 + 3.0 * static_cast<double>(k) + 0.01, 1.0);
    }
    return refs;
}

void BM_AssignNearest_BareLoop(benchmark::State& state)
{
    const std::vector<double>& peaks = AssignPeaks();
    const KORU::QOR::ReCalibReferences refs = AssignReferences();
    for (auto _ : state)
    {
        std::vector<double> sorted = peaks;
        std::sort(sorted.begin(), sorted.end());
        int64_t count = 0;
        for (const auto& r : refs)
        {
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), r.refMass);
            double best = kTolerance;
            // lower_bound gives the first peak not below the reference; the nearest is that one or
            // its left neighbour. At the first peak there is no left neighbour and the same one is
            // tested twice; past the last peak the end iterator is skipped.
            for (auto it : {at, at == sorted.begin() ? at : at - 1})
            {
                if (it != sorted.end())
                {
                    best = std::min(best, std::fabs((r.refMass - *it) / r.refMass * 1e6));
                }
            }
            // best starts at the tolerance, so with no nearer peak it stays equal and the strict
            // comparison counts nothing.
            count += best < kTolerance ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kReferences));
}

void BM_AssignNearest_Engine(benchmark::State& state)
{
    const std::vector<double>& peaks = AssignPeaks();
    KORU::QOR::ReCalibReferences refs = AssignReferences();
    KORU::QOR::CReCalibration engine;
    std::vector<double> assignedPeaks;
    std::vector<double> assignedRefs;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(engine.AssignReferences(1, kTolerance, refs, peaks, assignedPeaks, assignedRefs));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kReferences));
}

// --- Recalibration runs.

KORU::QOR::CTOFCalibrationConstants TOF(double scale)
{
    KORU::QOR::CTOFCalibrationConstants cc;
    cc.m_timebase = 0.5;
    cc.c0 = 100.0;
    // The scale touches c1 alone: 1.0 is the truth, and 1 + 80e-6 gives c1 = 1,000,080.
    cc.c1 = 1e6 * scale;
    cc.option = 2;
    return cc;
}

struct RunInput
{
    std::vector<double> references;
    std::vector<double> peaks;
};

const RunInput& Run()
{
    static const RunInput input = []
    {
        Koru::WUN::RegisterCalibrationInterfaceClasses();
        RunInput in;
        std::vector<double> truthMasses;
        for (size_t i = 0; i < 2000; ++i)
        {
            truthMasses.push_back(800.0 + 1.45 * static_cast<double>(i) + 0.2 * std::sin(static_cast<double>(i)));
        }
        for (size_t k = 0; k < 100; ++k)
        {
            // Indices 7, 27 and so on up to 1987 pick the references out of the true masses, so
            // each one has its own peak in the input, displaced by the wrong calibration.
            in.references.push_back(truthMasses[20 * k + 7]);
        }
        CCalibrator truth(TOF(1.0));
        CCalibrator wrong(TOF(1.0 + 80e-6));
        std::vector<double> raw;
        // The true masses become raw positions through the right calibration and are read back
        // through the wrong one, which yields the peak masses that a miscalibrated instrument
        // would report.
        truth.MassToRaw(truthMasses, raw);
        wrong.RawToMass(raw, in.peaks);
        return in;
    }();
    return input;
}

void RunMethod(benchmark::State& state, uint32_t method)
{
    const RunInput& in = Run();
    for (auto _ : state)
    {
        // Engine, peaks and calibrator are made anew in each iteration, so no run starts from an
        // earlier one's corrections. This setup is timed, equally for methods 4 and 8.
        KORU::QOR::CReCalibration engine;
        engine.SetReferenceMasses(0, in.references);
        std::vector<double> peaks = in.peaks;
        CCalibrator calibrator(TOF(1.0 + 80e-6));
        if (engine.RecalibrateWithCalibrator(method, peaks, calibrator) == 0)
        {
            state.SkipWithError("no recalibration");
            break;
        }
        benchmark::DoNotOptimize(peaks.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_Recalibrate_Method4_OneIteration(benchmark::State& state)
{
    RunMethod(state, 4);
}

void BM_Recalibrate_Method8_CandidateSearch(benchmark::State& state)
{
    RunMethod(state, 8);
}

} // namespace

BENCHMARK(BM_AssignNearest_BareLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AssignNearest_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Recalibrate_Method4_OneIteration)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recalibrate_Method8_CandidateSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferPositions_BareLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferPositions_Transformators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferPositions_Facades)->Unit(benchmark::kMillisecond);
