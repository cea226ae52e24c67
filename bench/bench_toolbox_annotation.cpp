// The WISP ab-initio baseline and the baseline and noise object on a
// 1,000,000-point spectrum of the profile-baseline benchmarks
// (bench/SlopedSpectrum.h):
//   - the ab-initio stage's median path (kind 4, SegmentFactor 0.5) beside
//     the median baseline filter run alone through its handle with the same
//     parameters, and beside a bare copy of the spectrum, which every run
//     needs because the filter changes y in place;
//   - the baseline and noise object: Compute over the median baseline with
//     one noise query per point, its queries alone, beside the noise
//     function evaluated at every point and a bare pass over a stored noise
//     vector.
#include "bench/SlopedSpectrum.h"
#include "toolbox/annotation/wisp/WispRunContext.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/BaseLineNoiseHandling.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/LinearCalibration.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "toolbox/functions/FunctionRegistration.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = KORU::BENCH::kSlopedPoints;

void Register()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterFunctionObjects();
    RegisterBaseLineFilters();
}

const std::vector<double>& X()
{
    return KORU::BENCH::SlopedX();
}

const std::vector<double>& Y()
{
    return KORU::BENCH::SlopedY();
}

const TransformatorPtr& Transformator()
{
    static const TransformatorPtr transformator = CreateLinearCalibrationFromAxis(&X(), kPoints);
    return transformator;
}

void BareCopy(benchmark::State& state)
{
    std::vector<double> y;
    for (auto _ : state)
    {
        y = Y();
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareCopy)->Unit(benchmark::kMillisecond);

void AbInitioMedianPath(benchmark::State& state)
{
    Register();
    CWispRunContext context;
    context.m_Parameter.SetOption1(4);
    context.m_Parameter.SetSegmentFactor(0.5);
    context.m_Parameter.SetToIndex(static_cast<uint32_t>(kPoints - 1));
    context.m_pWorkspace = std::make_unique<CWispWorkspace>(nullptr, Transformator());
    std::vector<double> y;
    context.m_pX = &X();
    context.m_pY = &y;
    uint32_t status = 1;
    for (auto _ : state)
    {
        y = Y();
        context.m_AbInitioBaseline->SetUp(context.m_Parameter);
        status = context.m_AbInitioBaseline->Do_AbInitioBaseline(context);
        benchmark::DoNotOptimize(context.m_AbInitioBaseline->GetNoise()->data());
    }
    if (status != 1)
    {
        state.SkipWithError("the ab-initio stage failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(AbInitioMedianPath)->Unit(benchmark::kMillisecond);

// The median filter with the parameters the stage gives it (25 segments of
// 40 mass units, noise mode 4, preset 3), and the evaluation of its two
// functions at every point: the stage's work without the stage.
void MedianFilterAlone(benchmark::State& state)
{
    Register();
    CMedianBaseLineParameter parameter;
    parameter.CBaseLineParameter::SetOption2(999.999 / 25.0);
    parameter.SetCalibrationTransformator(Transformator());
    parameter.SetNoiseMode(4);
    parameter.CHistogramNoiseParameter::SetPreset(3);
    uint32_t status = 1;
    CFilter filter(5, parameter, &status);
    std::vector<double> y;
    std::vector<double> baseline;
    std::vector<double> noise;
    for (auto _ : state)
    {
        y = Y();
        filter.Filter(&X(), &y, &status);
        CBaseLineResult result;
        filter.GetResult(result, &status);
        CFunction baselineFunction;
        CFunction noiseFunction;
        result.GetBaselineFunction(baselineFunction);
        result.GetNoiseFunction(noiseFunction);
        baselineFunction.GetValues(X(), baseline);
        noiseFunction.GetValues(X(), noise);
        benchmark::DoNotOptimize(noise.data());
    }
    if (status != 1)
    {
        state.SkipWithError("the median filter failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(MedianFilterAlone)->Unit(benchmark::kMillisecond);

// A handling object over the median baseline, computed once.
CBaseLineNoiseHandling& Handling()
{
    static CBaseLineNoiseHandling handling = []
    {
        Register();
        CMedianBaseLineParameter parameter;
        parameter.SetCalibrationTransformator(Transformator());
        CBaseLineNoiseHandling h;
        uint32_t status = 1;
        h.SetParameters(&parameter, nullptr, 0.0, &status);
        std::vector<double> y = Y();
        h.Compute(&y, Transformator());
        return h;
    }();
    return handling;
}

void NoiseComputeWithQueryPerPoint(benchmark::State& state)
{
    CBaseLineNoiseHandling handling = Handling();
    std::vector<double> y;
    uint32_t status = 1;
    for (auto _ : state)
    {
        y = Y();
        status = handling.Compute(&y, Transformator());
        double sum = 0.0;
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            sum += handling.GetSegmentValue(i);
        }
        benchmark::DoNotOptimize(sum);
    }
    if (status != 1 || !handling.HasNoiseFunction())
    {
        state.SkipWithError("the noise computation failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(NoiseComputeWithQueryPerPoint)->Unit(benchmark::kMillisecond);

void NoiseQueriesAlone(benchmark::State& state)
{
    CBaseLineNoiseHandling& handling = Handling();
    for (auto _ : state)
    {
        handling.ResetCursor();
        double sum = 0.0;
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            sum += handling.GetSegmentValue(i);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(NoiseQueriesAlone)->Unit(benchmark::kMillisecond);

// The other way to a noise per point: the filter's noise function at every
// point's mass.
void NoiseFunctionAtEveryPoint(benchmark::State& state)
{
    Register();
    CMedianBaseLineParameter parameter;
    parameter.SetCalibrationTransformator(Transformator());
    uint32_t status = 1;
    CFilter filter(5, parameter, &status);
    std::vector<double> y = Y();
    filter.Filter(nullptr, &y, &status);
    CBaseLineResult result;
    filter.GetResult(result, &status);
    CFunction noise;
    if (!result.GetNoiseFunction(noise))
    {
        state.SkipWithError("no noise function");
        return;
    }
    std::vector<double> values;
    for (auto _ : state)
    {
        noise.GetValues(X(), values);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(NoiseFunctionAtEveryPoint)->Unit(benchmark::kMillisecond);

void BareNoiseVectorPass(benchmark::State& state)
{
    const std::vector<double> noise(kPoints, 2.0);
    for (auto _ : state)
    {
        double sum = 0.0;
        for (uint32_t i = 0; i < kPoints; ++i)
        {
            sum += noise[i];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareNoiseVectorPass)->Unit(benchmark::kMillisecond);

} // namespace
