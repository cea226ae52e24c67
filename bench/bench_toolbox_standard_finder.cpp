// The standard finder (type 1) on a 1,000,000-point profile with 5,000
// peaks (Gaussians of 4 points standard deviation, 500 to 5000 high, on a
// flat baseline of 20 with noise of 3, masses 1000 + 0.001 i):
//   - with a given peak width (0.0094 mass units, a derivative half-width
//     of 6 points), beside a bare loop of what any such search must do at
//     least: the two Savitzky-Golay derivatives of that half-width as plain
//     convolutions and one scan for the sign changes of the first;
//   - with the iterative width estimate (no width given), which runs up to
//     ten rounds of two derivatives and a noise level each.
// Items are data points.
#include "bench/PeakProfile.h"
#include "toolbox/core/parameters/FinderParameter.h"
#include "toolbox/peaks/finders/Finder.h"
#include "toolbox/peaks/finders/FinderRegistration.h"
#include "toolbox/peaks/finders/StandardFinderImp.h"
#include "toolbox/peaks/results/PeakFinderResult.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;
constexpr size_t kPeaks = 5000;
constexpr double kSigma = 4.0;
constexpr double kStep = 0.001;
constexpr double kPeakWidth = 2.3548 * kSigma * kStep;
constexpr int64_t kHalfWidth = 6;

const KORU::BENCH::SPeakProfile& Data()
{
    static const KORU::BENCH::SPeakProfile profile = []
    {
        RegisterPeakFinders();
        return KORU::BENCH::MakePeakProfile(kPoints, kPeaks, kSigma, kStep, 56);
    }();
    return profile;
}

void RunFinder(benchmark::State& state, const CStandardFinderParameter& parameter)
{
    const KORU::BENCH::SPeakProfile& f = Data();
    CFinder finder(kStandardFinderType);
    uint32_t status = 0;
    finder.SetParameter(parameter, &status);
    size_t found = 0;
    for (auto _ : state)
    {
        std::vector<double> y = f.y;
        finder.Find(&f.x, &y, &status);
        CPeakFinderResult result;
        finder.GetResult(result, &status);
        found = result.GetPeaks().size();
        benchmark::DoNotOptimize(result.GetPeaks().data());
        if (status != 1)
        {
            state.SkipWithError("the standard finder failed");
        }
    }
    state.counters["peaks"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void BM_StandardFinderGivenWidth(benchmark::State& state)
{
    CStandardFinderParameter parameter;
    parameter.SetPeakWidth(kPeakWidth);
    parameter.SetThreshSN(3.0);
    parameter.SetMinimumIntensity(100.0);
    RunFinder(state, parameter);
}

void BM_StandardFinderEstimatedWidth(benchmark::State& state)
{
    CStandardFinderParameter parameter;
    parameter.SetThreshSN(3.0);
    parameter.SetMinimumIntensity(100.0);
    RunFinder(state, parameter);
}

// out[i] = sum_j j in[i + j] / sum_j j^2 over j = -m .. m, the centre rows
// of the quadratic Savitzky-Golay derivative; the ends are left at 0.
void Derivative(const std::vector<double>& in, std::vector<double>& out, int64_t m)
{
    double norm = 0.0;
    for (int64_t j = 1; j <= m; ++j)
    {
        norm += 2.0 * static_cast<double>(j * j);
    }
    const auto n = static_cast<int64_t>(in.size());
    out.assign(in.size(), 0.0);
    for (int64_t i = m; i + m < n; ++i)
    {
        double sum = 0.0;
        for (int64_t j = 1; j <= m; ++j)
        {
            sum += static_cast<double>(j) * (in[static_cast<size_t>(i + j)] - in[static_cast<size_t>(i - j)]);
        }
        out[static_cast<size_t>(i)] = sum / norm;
    }
}

void BM_BareDerivativesAndScan(benchmark::State& state)
{
    const KORU::BENCH::SPeakProfile& f = Data();
    std::vector<double> d1;
    std::vector<double> d2;
    size_t crossings = 0;
    for (auto _ : state)
    {
        Derivative(f.y, d1, kHalfWidth);
        Derivative(d1, d2, kHalfWidth);
        crossings = 0;
        for (size_t k = 1; k < d1.size(); ++k)
        {
            crossings += (d1[k - 1] > 0.0 && d1[k] <= 0.0 && d2[k] < 0.0) ? 1U : 0U;
        }
        benchmark::DoNotOptimize(crossings);
    }
    state.counters["crossings"] = static_cast<double>(crossings);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

} // namespace

BENCHMARK(BM_StandardFinderGivenWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDerivativesAndScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardFinderEstimatedWidth)->Unit(benchmark::kMillisecond);
