// The multiple-Gauss model with 20 peaks on 5,000 points: Residuals in mode 2
// (heights solved), its forward-difference Jacobian, the analytic mode-1
// Jacobian, and whole Levenberg-Marquardt fits in modes 1 and 2; the pattern
// set's Residuals with 50 Gaussian patterns. bench/peers/peak_model_peers.py
// times SciPy's curve_fit on the same model and data.
#include "toolbox/functions/ParameterFunctor.h"
#include "toolbox/functions/PatternFunctors.h"
#include "toolbox/numerics/LevenbergMarquardt.h"
#include "toolbox/numerics/PeakProfiles.h"
#include "toolbox/numerics/RandomDeviates.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 5000;
constexpr size_t kPeaks = 20;

struct SData
{
    std::vector<double> x, y, reference;
};

// Peaks every 25 units from 12.5 on a grid of step 0.1, widths 1 to 2.9,
// heights 50 to 240, unit noise; references 0.3 off in position and 10 %
// wide, heights twice the truth so that a fit starts at the true heights.
const SData& Data()
{
    static const SData d = [] {
        SData s;
        CRandomDeviates noise;
        s.x.resize(kPoints);
        s.y.assign(kPoints, 0.0);
        for (size_t k = 0; k < kPoints; ++k)
            s.x[k] = 0.1 * static_cast<double>(k);
        for (size_t i = 0; i < kPeaks; ++i) {
            const double c = 12.5 + 25.0 * static_cast<double>(i);
            const double w = 1.0 + 0.1 * static_cast<double>(i);
            const double h = 50.0 + 10.0 * static_cast<double>(i);
            AddGaussProfiles(s.x.data(), s.y.data(), static_cast<uint32_t>(kPoints), c, w, h, true, 0);
            s.reference.insert(s.reference.end(), {c + 0.3, 1.1 * w, 2.0 * h});
        }
        for (double& v : s.y)
            v += noise.Normal(0.0, 1.0);
        return s;
    }();
    return d;
}

void BM_MultipleGaussResidualsMode2(benchmark::State& state)
{
    const auto& d = Data();
    CParameterFunctor f(2, kPeaks, 2);
    f.SetParameters(d.reference);
    std::vector<double> r;
    for (auto _ : state) {
        r = d.y;
        f.Residuals(d.x, r, -1);
        benchmark::DoNotOptimize(r.data());
    }
}

void BM_MultipleGaussJacobian(benchmark::State& state)
{
    const auto mode = static_cast<uint32_t>(state.range(0));
    const auto& d = Data();
    CParameterFunctor f(2, kPeaks, mode);
    f.SetParameters(d.reference);
    std::vector<double> p;
    const size_t n = f.GetFreeParameters(p);
    std::vector<double> jac(n * kPoints);
    for (auto _ : state) {
        f.Jacobian(d.x, d.y, jac.data());
        benchmark::DoNotOptimize(jac.data());
    }
}

void BM_MultipleGaussFit(benchmark::State& state)
{
    const auto mode = static_cast<uint32_t>(state.range(0));
    const auto& d = Data();
    CLevenbergMarquardt fitter;
    uint32_t info = 0;
    uint32_t evaluations = 0;
    for (auto _ : state) {
        CParameterFunctor f(2, kPeaks, mode);
        f.SetParameters(d.reference);
        fitter.Fit(d.x, d.y, f, 1e-8, 20000, 0, &info, &evaluations);
        benchmark::DoNotOptimize(info);
    }
    state.counters["evaluations"] = evaluations;
    state.counters["info"] = info;
}

void BM_PatternSetResiduals50(benchmark::State& state)
{
    const auto& d = Data();
    std::vector<CGaussPatternFunctor> patterns;
    std::vector<double> reference;
    for (size_t i = 0; i < 50; ++i) {
        const double c = 5.0 + 9.8 * static_cast<double>(i);
        patterns.emplace_back(std::vector<double>{c, c + 1.0, c + 2.0}, 0.4, std::vector<double>{1.0, 0.6, 0.2});
        patterns.back().SetLowerBound(std::max(0.0, (c - 3.0) * 10.0));
        patterns.back().SetUpperBound((c + 5.0) * 10.0);
        reference.insert(reference.end(), {c, 10.0});
    }
    std::vector<CPatternFunctor*> list;
    for (auto& p : patterns)
        list.push_back(&p);
    CParameterFunctor f(3, list, 3);
    f.SetParameters(reference);
    std::vector<double> r;
    for (auto _ : state) {
        r = d.y;
        f.Residuals(d.x, r, -1);
        benchmark::DoNotOptimize(r.data());
    }
}

} // namespace

BENCHMARK(BM_MultipleGaussResidualsMode2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultipleGaussJacobian)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MultipleGaussFit)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatternSetResiduals50)->Unit(benchmark::kMicrosecond);
