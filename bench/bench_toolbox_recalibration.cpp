// The calibration tools and the recalibration engine: TransferPositions of
// 1,000,000 masses between two linear calibrations, over transformators and
// over facades, beside the bare loop that applies the two lines by hand.
// Each benchmark reports masses per second (items_per_second).
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/WUN2QORConversion.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using KORU::QOR::CCalibrator;

constexpr size_t kMasses = 1000000;

// mass = a + b x index in the source and the target calibration.
constexpr double kSourceA = 100.0;
constexpr double kSourceB = 0.001;
constexpr double kTargetA = 100.008;
constexpr double kTargetB = 0.00100008;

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
        masses = Masses();
        for (double& m : masses)
        {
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
    RunTransfer(state, Koru::WUN::Transformation::ToTransformator(Linear(kSourceA, kSourceB)),
                Koru::WUN::Transformation::ToTransformator(Linear(kTargetA, kTargetB)));
}

void BM_TransferPositions_Facades(benchmark::State& state)
{
    RunTransfer(state, Linear(kSourceA, kSourceB), Linear(kTargetA, kTargetB));
}

} // namespace

BENCHMARK(BM_TransferPositions_BareLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferPositions_Transformators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransferPositions_Facades)->Unit(benchmark::kMillisecond);
