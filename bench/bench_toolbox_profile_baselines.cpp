// The top-hat (29), fixed-window top-hat (35), median (5), running-median (32, window 10000) and
// noise-curve (31) filters on a 1,000,000-point spectrum (x = 200 + 0.001 i):
// a baseline of 100 with a slope, sigma 2 noise and a narrow peak every 333
// points. Each runs beside a bare pass that subtracts a constant from the
// same data; bench/peers/baseline_peers.py times SciPy's grey_opening and
// median_filter on the same kind of data.
#include "bench/SlopedSpectrum.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/FilterParameters.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = KORU::BENCH::kSlopedPoints;

const std::vector<double>& X()
{
    return KORU::BENCH::SlopedX();
}

const std::vector<double>& Y()
{
    return KORU::BENCH::SlopedY();
}

void Register()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFunctionObjects();
    RegisterBaseLineFilters();
}

void BareSubtraction(benchmark::State& state)
{
    std::vector<double> y;
    for (auto _ : state)
    {
        y = Y();
        for (double& v : y)
        {
            v -= 100.0;
        }
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareSubtraction)->Unit(benchmark::kMillisecond);

void RunFilter(benchmark::State& state, uint32_t type, const CParameter& parameter)
{
    Register();
    CFilter filter(type, parameter, nullptr);
    std::vector<double> y;
    uint32_t status = 1;
    for (auto _ : state)
    {
        y = Y();
        // The wrappers write no status on success: 1 stays.
        status = 1;
        filter.Filter(&X(), &y, &status);
        benchmark::DoNotOptimize(y.data());
    }
    if (status != 1)
    {
        state.SkipWithError("the filter failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void TopHat(benchmark::State& state)
{
    CTopHatBaseLineParameter parameter;
    parameter.CBaseLineParameter::SetOption3(true);
    RunFilter(state, 29, parameter);
}
BENCHMARK(TopHat)->Unit(benchmark::kMillisecond);

void FixedTopHat(benchmark::State& state)
{
    CTopHatBaseLineParameter parameter;
    parameter.CBaseLineParameter::SetOption3(true);
    RunFilter(state, 35, parameter);
}
BENCHMARK(FixedTopHat)->Unit(benchmark::kMillisecond);

void Median(benchmark::State& state)
{
    RunFilter(state, 5, CMedianBaseLineParameter());
}
BENCHMARK(Median)->Unit(benchmark::kMillisecond);

void RunningMedian(benchmark::State& state)
{
    // The wrapper keeps a reference to this parameter while it runs.
    CRunningMedianParameter parameter;
    parameter.SetFlag(false);
    RunFilter(state, 32, parameter);
}
BENCHMARK(RunningMedian)->Unit(benchmark::kMillisecond);

void NoiseCurve(benchmark::State& state)
{
    CMeanBaselineParameter parameter;
    RunFilter(state, 31, parameter);
}
BENCHMARK(NoiseCurve)->Unit(benchmark::kMillisecond);

} // namespace
