// The total intensity of a 1,000,000-point spectrum (bench/SlopedSpectrum.h,
// x = 200 + 0.001 i, on the linear calibration of that axis), items per
// second (items: points):
// - mode 2, the plain sum, beside a bare summing loop;
// - mode 0, the sum after the median baseline, beside the median baseline
//   filter run directly on a copy and summed (what mode 0 adds is the copy
//   of the data and the calibration handed to the filter's parameter).
#include "bench/BenchRates.h"
#include "bench/SlopedSpectrum.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/calibration/recalibration/CalibrationTools.h"
#include "toolbox/core/parameters/BaseLineParameters.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/baselines/BaseLineFilters.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = KORU::BENCH::kSlopedPoints;

CCalibrator Calibration()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    RegisterBaseLineFilters();
    return CCalibrator(CLinearCalibrationConstants(200.0, 0.001));
}

double g_BareSumRate = 0.0;
double g_DirectFilterRate = 0.0;

void BM_PlainSum_BareLoop(benchmark::State& state)
{
    const std::vector<double>& y = KORU::BENCH::SlopedY();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double v : y)
        {
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    g_BareSumRate = KORU::BENCH::ReportItems(state, start, kPoints);
}
BENCHMARK(BM_PlainSum_BareLoop)->Unit(benchmark::kMillisecond);

// The total intensity in the mode, its rate beside the peer's.
void RunTotalIntensity(benchmark::State& state, uint32_t mode, const double& peerRate)
{
    const CCalibrator calibrator = Calibration();
    const CCalibrationTools tools;
    const std::vector<double>& x = KORU::BENCH::SlopedX();
    const std::vector<double>& y = KORU::BENCH::SlopedY();
    uint32_t status = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tools.GetTotalIntensity(mode, calibrator, &x, &y, &status));
    }
    KORU::BENCH::ReportRatioToBare(state, KORU::BENCH::ReportItems(state, start, kPoints), peerRate);
    if (status != 1)
    {
        state.SkipWithError("the total intensity failed");
    }
}

void BM_TotalIntensity_Mode2(benchmark::State& state)
{
    RunTotalIntensity(state, 2, g_BareSumRate);
}
BENCHMARK(BM_TotalIntensity_Mode2)->Unit(benchmark::kMillisecond);

void BM_MedianBaseline_DirectFilterAndSum(benchmark::State& state)
{
    const CCalibrator calibrator = Calibration();
    const std::vector<double>& x = KORU::BENCH::SlopedX();
    CMedianBaseLineParameter parameter;
    parameter.SetCalibrator(calibrator);
    CFilter filter(5);
    uint32_t status = 0;
    filter.SetParameter(parameter, &status);
    std::vector<double> y;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        y = KORU::BENCH::SlopedY();
        filter.Filter(&x, &y, &status);
        double sum = 0.0;
        for (const double v : y)
        {
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    g_DirectFilterRate = KORU::BENCH::ReportItems(state, start, kPoints);
    if (status != 1)
    {
        state.SkipWithError("the filter failed");
    }
}
BENCHMARK(BM_MedianBaseline_DirectFilterAndSum)->Unit(benchmark::kMillisecond);

void BM_TotalIntensity_Mode0(benchmark::State& state)
{
    RunTotalIntensity(state, 0, g_DirectFilterRate);
}
BENCHMARK(BM_TotalIntensity_Mode0)->Unit(benchmark::kMillisecond);

} // namespace
