// Gauss and EMG profiles over 1,000,000 ascending points beside a bare loop
// of the same Gaussian, and one Levenberg-Marquardt fit of three Gaussians
// to 201 noisy points, with and without the model's Jacobian.
// bench/peers/profile_peers.py times SciPy's curve_fit on the same model.
#include "toolbox/numerics/LevenbergMarquardt.h"
#include "toolbox/numerics/PeakProfiles.h"
#include "toolbox/numerics/RandomDeviates.h"

#include "tests/toolbox/numerics/GaussSumModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;

const std::vector<double>& Axis()
{
    static const std::vector<double> x = [] {
        std::vector<double> v(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
            v[i] = 1000.0 + 1e-4 * static_cast<double>(i);
        return v;
    }();
    return x;
}

void BM_AddGaussProfilesMillion(benchmark::State& state)
{
    const auto& x = Axis();
    std::vector<double> y(kPoints, 0.0);
    for (auto _ : state) {
        AddGaussProfiles(x.data(), y.data(), static_cast<uint32_t>(kPoints), 1050.0, 10.0, 100.0, false, 0);
        benchmark::DoNotOptimize(y.data());
    }
}

void BM_BareGaussLoopMillion(benchmark::State& state)
{
    const auto& x = Axis();
    std::vector<double> y(kPoints, 0.0);
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i) {
            const double z = (x[i] - 1050.0) / 10.0;
            y[i] = 100.0 * std::exp(-0.5 * z * z);
        }
        benchmark::DoNotOptimize(y.data());
    }
}

void BM_AddEMGProfilesMillion(benchmark::State& state)
{
    const auto& x = Axis();
    std::vector<double> y(kPoints, 0.0);
    for (auto _ : state) {
        AddEMGProfiles(x.data(), y.data(), static_cast<int32_t>(kPoints), 1050.0, 10.0, 4.0, 100.0, false, 0);
        benchmark::DoNotOptimize(y.data());
    }
}

void BM_LevenbergMarquardtThreeGauss(benchmark::State& state)
{
    const bool analytic = state.range(0) != 0;
    std::vector<double> x(201);
    std::vector<double> y(201);
    const std::vector<double> truth = {100.0, 6.0, 0.8, 60.0, 8.5, 1.1, 30.0, 14.0, 0.6};
    const std::vector<double> start = {90.0, 5.8, 1.0, 50.0, 8.8, 1.0, 35.0, 13.8, 0.8};
    CRandomDeviates noise;
    testsupport::CGaussSumModel model(truth, true);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.1 * static_cast<double>(i);
    model.Residuals(x, y, -1);
    for (double& v : y)
        v = -v + noise.Normal(0.0, 1.0);
    CLevenbergMarquardt fitter;
    uint32_t info = 0;
    uint32_t evaluations = 0;
    for (auto _ : state) {
        testsupport::CGaussSumModel fit(start, analytic);
        fitter.Fit(x, y, fit, 1e-10, 2000, 0, &info, &evaluations);
        benchmark::DoNotOptimize(info);
    }
    state.counters["evaluations"] = evaluations;
}

} // namespace

BENCHMARK(BM_AddGaussProfilesMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGaussLoopMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddEMGProfilesMillion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevenbergMarquardtThreeGauss)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
