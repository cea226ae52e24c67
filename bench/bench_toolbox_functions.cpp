// Function objects on 1,000,000 ascending points: the kind-9 HPC correction
// (values and inverse values through the handle) beside a bare Horner loop,
// the spline list evaluation and the Akima element's list evaluation.
// bench/peers/functions_peers.py times SciPy's CubicSpline and
// Akima1DInterpolator on the same knots and points.
#include "toolbox/core/Function.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "toolbox/core/SplineNumerics.h"
#include "toolbox/numerics/Akima.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;
constexpr size_t kKnots = 1000;

// Knots k = 0 .. 999 with y = 10 sin(0.05 k) + 0.1 k; points evenly from 0
// to 999.
struct SData
{
    std::vector<double> knots, values, points;
};

const SData& Data()
{
    static const SData data = [] {
        SData d;
        for (size_t k = 0; k < kKnots; ++k)
        {
            const double x = static_cast<double>(k);
            d.knots.push_back(x);
            d.values.push_back(10.0 * std::sin(0.05 * x) + 0.1 * x);
        }
        d.points.resize(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
        {
            d.points[i] = static_cast<double>(kKnots - 1) * static_cast<double>(i) / static_cast<double>(kPoints - 1);
        }
        return d;
    }();
    return data;
}

// The HPC correction of a calibration: 0.02 + 1.00001 m + 1e-9 m^2 on
// [100, 3000], masses from 50 to 3050.
const std::vector<double> kHPCBounds{100.0, 3000.0, 1.0};
const std::vector<double> kHPCCoefficients{0.02, 1.00001, 1e-9};

std::vector<double> Masses()
{
    std::vector<double> m(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        m[i] = 50.0 + 3000.0 * static_cast<double>(i) / static_cast<double>(kPoints - 1);
    }
    return m;
}

void HPCGetValues(benchmark::State& state)
{
    RegisterFunctionObjects();
    const CFunction f(9, kHPCBounds, kHPCCoefficients, nullptr);
    const std::vector<double> masses = Masses();
    std::vector<double> out(kPoints);
    for (auto _ : state)
    {
        f.GetValues(masses, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(HPCGetValues)->Unit(benchmark::kMillisecond);

// Bare loop: the polynomial alone at every mass, the floor of any
// evaluation.
void BareHornerLoop(benchmark::State& state)
{
    const std::vector<double> masses = Masses();
    std::vector<double> out(kPoints);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPoints; ++i)
        {
            const double m = masses[i];
            out[i] = (kHPCCoefficients[2] * m + kHPCCoefficients[1]) * m + kHPCCoefficients[0];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareHornerLoop)->Unit(benchmark::kMillisecond);

void HPCGetInverseValues(benchmark::State& state)
{
    RegisterFunctionObjects();
    const CFunction f(9, kHPCBounds, kHPCCoefficients, nullptr);
    std::vector<double> targets;
    f.GetValues(Masses(), targets);
    std::vector<double> xs(kPoints);
    std::vector<uint32_t> statuses(kPoints);
    std::vector<double> residuals(kPoints);
    for (auto _ : state)
    {
        f.GetInverseValues(targets, xs, targets[0], 0.0, 4000.0, statuses, residuals);
        benchmark::DoNotOptimize(xs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(HPCGetInverseValues)->Unit(benchmark::kMillisecond);

void SplineVector(benchmark::State& state)
{
    const SData& d = Data();
    std::vector<double> y2;
    SplineSecondDerivatives(d.knots, d.values, 1e30, 1e30, y2);
    std::vector<double> out(kPoints);
    for (auto _ : state)
    {
        SplineInterpolateVector(d.knots, d.values, y2, d.points, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(SplineVector)->Unit(benchmark::kMillisecond);

void AkimaElementGetValues(benchmark::State& state)
{
    RegisterFunctionObjects();
    const SData& d = Data();
    std::vector<double> slopes;
    uint32_t status = 0;
    AkimaSlopes(d.knots, d.values, slopes, status);
    std::vector<double> y = d.values;
    y.insert(y.end(), slopes.begin(), slopes.end());
    const CFunction f(10, d.knots, y, nullptr);
    std::vector<double> out(kPoints);
    for (auto _ : state)
    {
        f.GetValues(d.points, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(AkimaElementGetValues)->Unit(benchmark::kMillisecond);

} // namespace
