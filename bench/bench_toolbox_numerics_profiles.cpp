// Gauss and EMG profiles over 1,000,000 ascending points beside a bare loop
// of the same Gaussian, and one Levenberg-Marquardt fit of three Gaussians
// to 201 noisy points, with and without the model's Jacobian.
// bench/peers/profile_peers.py times SciPy's curve_fit on the same model.
// EMGValue over a window of 10,000 points that crosses both of its branches
// and the tails, on three tau / sigma ratios, beside a bare loop of the
// extended-precision form it replaced (the peer, same inputs).
#include "toolbox/numerics/LevenbergMarquardt.h"
#include "toolbox/numerics/PeakProfiles.h"
#include "toolbox/numerics/RandomDeviates.h"

#include "tests/toolbox/numerics/GaussSumModel.h"
#include "tests/toolbox/numerics/LongDoubleEMG.h"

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

// Points from -30 to +60 sigma around a peak at 1050 with sigma 0.5; the
// argument selects tau as 0.1, 1 or 10 sigma.
constexpr size_t kEMGPoints = 10000;

const std::vector<double>& EMGAxis()
{
    static const std::vector<double> x = [] {
        std::vector<double> v(kEMGPoints);
        for (size_t i = 0; i < kEMGPoints; ++i)
            v[i] = 1050.0 + 0.5 * (-30.0 + 90.0 * static_cast<double>(i) / kEMGPoints);
        return v;
    }();
    return x;
}

double EMGTau(const benchmark::State& state)
{
    return 0.5 * std::pow(10.0, static_cast<double>(state.range(0)) - 1.0);
}

void BM_EMGValue(benchmark::State& state)
{
    const auto& x = EMGAxis();
    const double tau = EMGTau(state);
    double sum = 0.0;
    for (auto _ : state) {
        for (const double xi : x)
            sum += EMGValue(xi, 1050.0, 0.5, tau, 100.0, 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kEMGPoints));
}

void BM_LongDoubleEMGLoop(benchmark::State& state)
{
    const auto& x = EMGAxis();
    const double tau = EMGTau(state);
    double sum = 0.0;
    for (auto _ : state) {
        for (const double xi : x)
            sum += testsupport::LongDoubleEMG(xi, 1050.0, 0.5, tau, 100.0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kEMGPoints));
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
BENCHMARK(BM_EMGValue)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongDoubleEMGLoop)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevenbergMarquardtThreeGauss)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
