// The toolbox foundation's hot paths on 1,000,000 values: the percentile
// beside std::nth_element on the same data (bench/numpy_partition_peer.py
// times numpy.partition on data drawn the same way), kind-9 function values
// beside a bare Horner loop, and the neighbour-difference noise estimate
// beside a bare loop over the same pairs.
#include "toolbox/core/CentralService.h"
#include "toolbox/core/Distributions.h"
#include "toolbox/core/Function.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kValues = 1000000;

// The fixed seed makes the generator repeat its sequence, so runs with the same standard library
// see the same values. The vector is built once and shared read-only by the percentile and
// difference benchmarks along with their peers.
const std::vector<double>& NormalValues()
{
    static const std::vector<double> values = []
    {
        std::mt19937_64 rng(12345);
        std::normal_distribution<double> d(0.0, 1.0);
        std::vector<double> v(kValues);
        for (double& x : v)
        {
            x = d(rng);
        }
        return v;
    }();
    return values;
}

void BM_GetPercentile(benchmark::State& state)
{
    const std::vector<double>& v = NormalValues();
    CCentralService service;
    for (auto _ : state)
    {
        double p = 0.0;
        // The call returns one value and delivers the percentile through p. Both are passed to
        // DoNotOptimize so that neither result can be dropped. The fraction 0.5 asks for the
        // median.
        benchmark::DoNotOptimize(service.GetPercentile(v, static_cast<uint32_t>(v.size()), p, 0.5));
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kValues));
}
BENCHMARK(BM_GetPercentile)->Unit(benchmark::kMillisecond);

void BM_NthElementPeer(benchmark::State& state)
{
    const std::vector<double>& v = NormalValues();
    for (auto _ : state)
    {
        // nth_element reorders its input, so each pass needs a fresh copy of the shared data; that
        // copy is part of the measured time.
        std::vector<double> work(v);
        // Rounds the rank to the nearest whole number, then makes it zero-based: 1,000,000 * 0.5 +
        // 0.5 is cut to 500,000, giving index 499,999.
        const auto k = static_cast<std::ptrdiff_t>(static_cast<double>(kValues) * 0.5 + 0.5) - 1;
        std::nth_element(work.begin(), work.begin() + k, work.end());
        benchmark::DoNotOptimize(work[static_cast<size_t>(k)]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kValues));
}
BENCHMARK(BM_NthElementPeer)->Unit(benchmark::kMillisecond);

std::vector<double> Masses()
{
    std::vector<double> x(kValues);
    for (size_t i = 0; i < kValues; ++i)
    {
        // Evenly spaced ascending values with a step of 0.002, from 100 up to 2099.998; the upper
        // end 2100 is not reached.
        x[i] = 100.0 + 2000.0 * static_cast<double>(i) / static_cast<double>(kValues);
    }
    return x;
}

// Ordered from the constant term up to the cubic one. The Horner loop relies on this by starting
// at the back.
const std::vector<double> kCoefficients{0.01, 1.0001, 2e-7, -1e-11};

void BM_FunctionKind9GetValues(benchmark::State& state)
{
    const std::vector<double> x = Masses();
    uint32_t status = 0;
    // Built once before the loop, so only the evaluation is timed. The output vector is also kept
    // between passes.
    const CFunction f(9, {50.0, 3000.0, 1.0}, kCoefficients, &status);
    std::vector<double> y;
    for (auto _ : state)
    {
        f.GetValues(x, y);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kValues));
}
BENCHMARK(BM_FunctionKind9GetValues)->Unit(benchmark::kMillisecond);

void BM_HornerBareLoop(benchmark::State& state)
{
    const std::vector<double> x = Masses();
    std::vector<double> y(x.size());
    for (auto _ : state)
    {
        for (size_t i = 0; i < x.size(); ++i)
        {
            double p = kCoefficients.back();
            // The test compares before it decrements, so the body sees k = 2, 1, 0 and the
            // unsigned index never wraps inside it. At x = 100 the polynomial comes to about
            // 100.02199.
            for (size_t k = kCoefficients.size() - 1; k-- > 0;)
            {
                p = p * x[i] + kCoefficients[k];
            }
            y[i] = p;
        }
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kValues));
}
BENCHMARK(BM_HornerBareLoop)->Unit(benchmark::kMillisecond);

void BM_MeanAbsoluteDifference(benchmark::State& state)
{
    const std::vector<double>& v = NormalValues();
    const CDistributions d;
    for (auto _ : state)
    {
        double r = 0.0;
        // The range spans the whole vector; the estimate arrives in r, which is reset for each
        // pass.
        benchmark::DoNotOptimize(d.MeanAbsoluteDifference(v, 0, static_cast<uint32_t>(v.size()), 1, 20, 20, r));
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kValues));
}
BENCHMARK(BM_MeanAbsoluteDifference)->Unit(benchmark::kMillisecond);

void BM_AbsoluteDifferenceBareLoop(benchmark::State& state)
{
    const std::vector<double>& v = NormalValues();
    for (auto _ : state)
    {
        double sum = 0.0;
        // Writing i + 1 < size() rather than i < size() - 1 avoids unsigned wrap-around on an
        // empty vector. The million values form 999,999 pairs, while the item count below is still
        // given in values.
        for (size_t i = 0; i + 1 < v.size(); ++i)
        {
            sum += std::fabs(v[i + 1] - v[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kValues));
}
BENCHMARK(BM_AbsoluteDifferenceBareLoop)->Unit(benchmark::kMillisecond);

} // namespace
