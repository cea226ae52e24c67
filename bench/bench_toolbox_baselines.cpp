// Baseline filters through the filter handle on 1,000,000 points, each
// beside a bare loop over the same data (copy the spectrum in and subtract
// a stored baseline):
//   - the convex-hull baselines (versions 1 to 3) on a realistic spectrum (a decaying
//     baseline, noise and 3,000 peaks) and on a monotone one (a pure
//     decay), from 10,000 to 1,000,000 points, with the fitted complexity;
//   - the tangential baseline with Option1 unset (the lower hull of the
//     whole spectrum);
//   - the hierarchical baseline.
// bench/peers/baseline_peers.R times MALDIquant's ConvexHull baseline
// (removeBaseline, method "ConvexHull") on the same kinds of spectra.
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

// This is both the length of the single-size runs and the upper end of the scaling runs. It
// reaches the benchmark bodies as state.range(0).
constexpr size_t kPoints = 1000000;

enum class EShape
{
    Realistic,
    // The pure decay is a strictly convex curve, so its points are all corners of its own lower
    // hull and none can be dropped. Noise and peaks are left out because they would break that.
    Monotone
};

// The spectrum of n points over the masses 1000 + 0.01 i.
const std::vector<double>& Spectrum(EShape shape, size_t n)
{
    // The map lives for the whole process, and std::map keeps its elements in place when others
    // are added, so a returned reference stays valid after later calls for other sizes. There is
    // no locking around it.
    static std::map<std::pair<int, size_t>, std::vector<double>> cache;
    auto& y = cache[{static_cast<int>(shape), n}];
    if (y.empty())
    {
        y.resize(n);
        // Tying the decay length to n gives the same curve shape at each size: five decay lengths
        // across the spectrum, from 2050 at index 0 to about 63.5 at the end.
        const double scale = static_cast<double>(n) / 5.0;
        for (size_t i = 0; i < n; ++i)
        {
            y[i] = 50.0 + 2000.0 * std::exp(-static_cast<double>(i) / scale);
        }
        if (shape == EShape::Realistic)
        {
            // The fixed seed repeats the same spectrum from run to run. Noise and peaks draw from
            // this one generator, so changing the order or number of draws changes the data.
            std::mt19937_64 rng(44);
            std::normal_distribution<double> noise(0.0, 5.0);
            std::uniform_real_distribution<double> where(0.0, static_cast<double>(n));
            std::uniform_real_distribution<double> height(50.0, 5000.0);
            for (double& v : y)
            {
                v += noise(rng);
            }
            // Peak density stays constant as n grows: 30 peaks for 10,000 points, 3,000 for
            // 1,000,000.
            const size_t peaks = 3 * n / 1000;
            for (size_t p = 0; p < peaks; ++p)
            {
                const double centre = where(rng);
                const double h = height(rng);
                // The window is clamped to the spectrum. A centre of 12.4 gives max(0, -17.6) = 0
                // and an end of 42, so indices 0 to 41 are touched. Without the lower clamp a
                // negative value would be cast to an unsigned type.
                const auto lo = static_cast<size_t>(std::max(0.0, centre - 30.0));
                const auto hi = std::min(n, static_cast<size_t>(centre + 30.0));
                for (size_t i = lo; i < hi; ++i)
                {
                    // The Gaussian has a sigma of 6 points, so the window of 30 points to either
                    // side spans five sigma. There the tallest peak has fallen to about 0.02, well
                    // below the noise. Overlapping peaks add up.
                    const double d = (static_cast<double>(i) - centre) / 6.0;
                    y[i] += h * std::exp(-0.5 * d * d);
                }
            }
        }
    }
    return y;
}

const std::vector<double>& Masses(size_t n)
{
    static std::map<size_t, std::vector<double>> cache;
    auto& x = cache[n];
    if (x.empty())
    {
        x.resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            // The spacing is fixed, so a longer spectrum covers a wider mass range: 10,000 points
            // end at 1099.99, 1,000,000 at 10999.99.
            x[i] = 1000.0 + 0.01 * static_cast<double>(i);
        }
    }
    return x;
}

void Register()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFunctionObjects();
    RegisterBaseLineFilters();
}

// The type number and the parameter class have to belong together; the callers below show the
// pairs in use.
void RunBaseLine(benchmark::State& state, uint32_t type, const CParameter& parameter, EShape shape, size_t n)
{
    Register();
    CFilter filter(type, parameter, nullptr);
    // Both inputs are fetched before the timed loop, so building them on first use does not count
    // towards the result.
    const std::vector<double>& x = Masses(n);
    const std::vector<double>& input = Spectrum(shape, n);
    std::vector<double> y(n);
    uint32_t status = 1;
    for (auto _ : state)
    {
        // The filter works on y in place, so each pass needs a fresh copy. The copy is timed, as
        // it is in the bare loop.
        y = input;
        filter.Filter(&x, &y, &status);
        benchmark::DoNotOptimize(y.data());
    }
    if (status != 1)
    {
        state.SkipWithError("the filter refused the spectrum");
    }
    // The size recorded here is what Complexity() fits the measured times against.
    state.SetComplexityN(static_cast<int64_t>(n));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// The bare reference: copy the spectrum in and subtract a stored baseline.
void BM_BareSubtractLoop(benchmark::State& state)
{
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<double>& input = Spectrum(EShape::Realistic, n);
    // The constant level is enough here, since the cost of the subtraction does not depend on the
    // values.
    const std::vector<double> baseline(n, 50.0);
    std::vector<double> y(n);
    for (auto _ : state)
    {
        y = input;
        for (size_t i = 0; i < n; ++i)
        {
            y[i] -= baseline[i];
        }
        benchmark::DoNotOptimize(y.data());
    }
    state.SetComplexityN(static_cast<int64_t>(n));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void BM_ConvexHullV1Realistic(benchmark::State& state)
{
    RunBaseLine(state, 6, CConvexHullBaseLineParameter(), EShape::Realistic, static_cast<size_t>(state.range(0)));
}

void BM_ConvexHullV1Monotone(benchmark::State& state)
{
    RunBaseLine(state, 6, CConvexHullBaseLineParameter(), EShape::Monotone, static_cast<size_t>(state.range(0)));
}

void BM_ConvexHullV2Realistic(benchmark::State& state)
{
    RunBaseLine(state, 21, CConvexHullV2BaseLineParameter(), EShape::Realistic, static_cast<size_t>(state.range(0)));
}

void BM_ConvexHullV2Monotone(benchmark::State& state)
{
    RunBaseLine(state, 21, CConvexHullV2BaseLineParameter(), EShape::Monotone, static_cast<size_t>(state.range(0)));
}

void BM_ConvexHullV3Realistic(benchmark::State& state)
{
    RunBaseLine(state, 22, CConvexHullV3BaseLineParameter(), EShape::Realistic, static_cast<size_t>(state.range(0)));
}

void BM_ConvexHullV3Monotone(benchmark::State& state)
{
    RunBaseLine(state, 22, CConvexHullV3BaseLineParameter(), EShape::Monotone, static_cast<size_t>(state.range(0)));
}

void BM_TangentialWholeHull(benchmark::State& state)
{
    RunBaseLine(state, 7, CTangentialBaseLineParameter(), EShape::Realistic, static_cast<size_t>(state.range(0)));
}

void BM_Hierarchical(benchmark::State& state)
{
    RunBaseLine(state, 18, CHierarchBaseLineParameter(), EShape::Realistic, static_cast<size_t>(state.range(0)));
}

} // namespace

BENCHMARK(BM_BareSubtractLoop)->Arg(kPoints)->Unit(benchmark::kMillisecond);
// The multiplier of 10 yields three sizes: 10,000, 100,000 and 1,000,000. Complexity() without an
// argument lets the library choose the best-fitting growth curve.
BENCHMARK(BM_ConvexHullV1Realistic)
    ->RangeMultiplier(10)
    ->Range(10000, kPoints)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHullV1Monotone)
    ->RangeMultiplier(10)
    ->Range(10000, kPoints)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHullV2Realistic)
    ->RangeMultiplier(10)
    ->Range(10000, kPoints)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHullV2Monotone)
    ->RangeMultiplier(10)
    ->Range(10000, kPoints)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHullV3Realistic)
    ->RangeMultiplier(10)
    ->Range(10000, kPoints)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvexHullV3Monotone)
    ->RangeMultiplier(10)
    ->Range(10000, kPoints)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
// With a single size there is nothing to fit, so no complexity is requested.
BENCHMARK(BM_TangentialWholeHull)->Arg(kPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hierarchical)->Arg(kPoints)->Unit(benchmark::kMillisecond);
