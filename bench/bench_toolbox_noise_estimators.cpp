// The histogram noise estimators on a 1,000,000-point spectrum (x = 100 +
// 0.0029 i): half-normal noise of deviation 5 with 3,000 Gaussian peaks of 3
// to 300 times the noise, 2 to 4 points wide, as a spectrum after baseline
// removal. Each estimate runs beside a bare pass that only finds the local
// maxima of the same data, the least any of them does; no packaged library
// does this estimation.
#include "tests/toolbox/filters/estimators/EstimatorTestSupport.h"
#include "toolbox/filters/estimators/HistogramNoise.h"
#include "toolbox/filters/estimators/HistogramNoiseV1.h"
#include "toolbox/filters/estimators/HistogramNoiseV2.h"
#include "toolbox/filters/estimators/HistogramNoiseV3.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;

const std::vector<double>& X()
{
    static const std::vector<double> x = KORU::QOR::TEST::Axis(kPoints, 100.0, 0.0029);
    return x;
}

const std::vector<double>& Y()
{
    static const std::vector<double> y = KORU::QOR::TEST::NoisyPeaks(kPoints, 5.0, 3000, 42);
    return y;
}

void BareMaximaPass(benchmark::State& state)
{
    const std::vector<double>& y = Y();
    std::vector<uint64_t> maxima;
    maxima.reserve(kPoints / 2);
    for (auto _ : state)
    {
        maxima.clear();
        for (size_t i = 1; i + 1 < kPoints; ++i)
        {
            if (y[i] > y[i - 1] && y[i] > y[i + 1])
            {
                maxima.push_back(i);
            }
        }
        benchmark::DoNotOptimize(maxima.data());
    }
    state.counters["maxima"] = static_cast<double>(maxima.size());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareMaximaPass)->Unit(benchmark::kMillisecond);

void Version1(benchmark::State& state)
{
    double level = 0.0;
    for (auto _ : state)
    {
        CFunction function;
        benchmark::DoNotOptimize(
            CHistogramNoise().Estimate(X(), Y(), X().front(), X().back(), false, 20, 0.0, level, function));
    }
    state.counters["level"] = level;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(Version1)->Unit(benchmark::kMillisecond);

// Argument 0: the standard mode with the settings after a reset; 1: the
// quantile mode.
void Version2(benchmark::State& state)
{
    double level = 0.0;
    const auto quantile = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        CFunction function;
        benchmark::DoNotOptimize(CHistogramNoiseV2().Estimate(X(), Y(), X().front(), X().back(), false, true, 20,
                                                              0.0, {}, level, function, quantile, false, false,
                                                              false, true, false, 0));
    }
    state.counters["level"] = level;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(Version2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void Version3(benchmark::State& state)
{
    double level = 0.0;
    for (auto _ : state)
    {
        CFunction function;
        benchmark::DoNotOptimize(
            CHistogramNoiseV3().Estimate(X(), Y(), X().front(), X().back(), 20, 0.0, {}, 1.1, 10, level, function));
    }
    state.counters["level"] = level;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(Version3)->Unit(benchmark::kMillisecond);

} // namespace
