// Wavelet denoising, Fourier smoothing, the autocorrelation filters and the
// data reduction on 1,000,000 points, each beside the floor of its kind of
// work on the same input:
// - the denoising ("Coiflet 4", 2 and 8 levels, median-of-magnitudes
//   estimate, hard thresholds, padded to 2^20) beside PyWavelets' wavedec +
//   threshold + waverec of the same signal, timed by
//   bench/peers/wavelet_peers.py;
// - the Fourier smoothing (type 9, blocks of 128, cut-off 10) beside one
//   forward and backward transform of the whole signal;
// - type 15 in three passes (PeakWidth 0.3, half-widths 10 from a linear
//   calibration of 0.03 per point) beside three plain window sums of 20 taps;
// - WispAutoCorrelation (s = 10, cycles 2, 4 clean-up rounds) beside the
//   deconvolution alone on its grid of 2^21 points;
// - the point reduction of mode 0 (noise 1 everywhere; the median baseline
//   that gives the noise in the filter is not part of it) and the binning of
//   mode 1 by 4 beside a plain mean of every 4 points.
// The signal is a slow sine with two fixed ripples, so that the Python peer
// computes the same values.
#include "wun/CalibrationServices.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/AutoCorrelation.h"
#include "toolbox/filters/smoothing/ReduceData.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"
#include "toolbox/filters/smoothing/wavelets/Wavelet.h"
#include "toolbox/numerics/Fft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;

const std::vector<double>& Signal()
{
    static const std::vector<double> signal = []
    {
        std::vector<double> y(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
        {
            const double t = static_cast<double>(i);
            y[i] = 100.0 + 10.0 * std::sin(t * 1e-3) + 0.5 * std::sin(1.7 * t) + 0.3 * std::cos(2.9 * t);
        }
        return y;
    }();
    return signal;
}

void Items(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void WaveletDenoise(benchmark::State& state)
{
    uint32_t status = 0;
    const CWaveletTransform coiflet4(2, status);
    const auto levels = static_cast<int32_t>(state.range(0));
    std::vector<double> y;
    for (auto _ : state)
    {
        y = Signal();
        if (coiflet4.Denoise(y, {}, levels, 1, 3, -1, 0, 1.0) != 1)
            state.SkipWithError("denoising failed");
        benchmark::DoNotOptimize(y.data());
    }
    Items(state);
}
BENCHMARK(WaveletDenoise)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond);

void FourierSmooth(benchmark::State& state)
{
    RegisterSmoothingFilters();
    CFilter filter(9, CFourierParameter(), nullptr);
    std::vector<double> y;
    uint32_t status = 0;
    for (auto _ : state)
    {
        y = Signal();
        filter.Filter(nullptr, &y, &status);
        if (status != 1)
            state.SkipWithError("Fourier smoothing failed");
        benchmark::DoNotOptimize(y.data());
    }
    Items(state);
}
BENCHMARK(FourierSmooth)->Unit(benchmark::kMillisecond);

// The floor: one transform of the whole signal and back.
void FftRoundTrip(benchmark::State& state)
{
    CFFT<double, double> fft(1);
    std::vector<double> re, im, out;
    uint32_t status = 0;
    for (auto _ : state)
    {
        fft.Forward(kPoints, Signal(), &re, &im, &status);
        fft.Backward(kPoints, &re, &im, &out, &status);
        benchmark::DoNotOptimize(out.data());
    }
    Items(state);
}
BENCHMARK(FftRoundTrip)->Unit(benchmark::kMillisecond);

void AutoCorrRev2ThreePasses(benchmark::State& state)
{
    RegisterSmoothingFilters();
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CAutoCorrParameter p;
    p.SetCycles(3);
    p.SetPeakWidth(0.3);
    p.SetCalibrator(CCalibrator(CLinearCalibrationConstants(100.0, 0.03)));
    uint32_t status = 0;
    CFilter filter(15, p, &status);
    std::vector<double> y;
    for (auto _ : state)
    {
        y = Signal();
        filter.Filter(nullptr, &y, &status);
        if (status != 1)
            state.SkipWithError("autocorrelation failed");
        benchmark::DoNotOptimize(y.data());
    }
    Items(state);
}
BENCHMARK(AutoCorrRev2ThreePasses)->Unit(benchmark::kMillisecond);

// The floor of three passes with half-width 10: a window sum of 20 values
// per point, three times.
void PlainWindowSums(benchmark::State& state)
{
    std::vector<double> y, o(kPoints);
    for (auto _ : state)
    {
        y = Signal();
        for (int pass = 0; pass < 3; ++pass)
        {
            o = y;
            for (size_t i = 10; i + 10 < kPoints; ++i)
            {
                double s = 0.0;
                for (size_t t = 0; t < 10; ++t)
                    s += o[i - t] + o[i + t];
                y[i] = s * o[i] / 20.0;
            }
        }
        benchmark::DoNotOptimize(y.data());
    }
    Items(state);
}
BENCHMARK(PlainWindowSums)->Unit(benchmark::kMillisecond);

void Wisp(benchmark::State& state)
{
    RegisterSmoothingFilters();
    CFFT<double, double> fft(1);
    std::vector<double> out;
    uint32_t status = 0;
    for (auto _ : state)
    {
        WispAutoCorrelation(fft, Signal(), {0.0, 1.0}, {1.0, 0.5}, out, 10.0, 1, &status, 1.0, 2, 4);
        if (status != 1)
            state.SkipWithError("WispAutoCorrelation failed");
        benchmark::DoNotOptimize(out.data());
    }
    Items(state);
}
BENCHMARK(Wisp)->Unit(benchmark::kMillisecond);

// The floor of the Wisp run: its deconvolution on the same grid.
void WispDeconvolutionOnly(benchmark::State& state)
{
    const size_t n = WispGridLength(kPoints);
    std::vector<double> a(n, 0.0), pattern(n, 0.0), b;
    std::copy(Signal().begin(), Signal().end(), a.begin());
    for (size_t i = 0; i < n; ++i)
        pattern[i] = std::exp(-0.5 * std::pow(static_cast<double>(i) - 20.0, 2));
    CFFT<double, double> fft(1);
    uint32_t status = 0;
    for (auto _ : state)
    {
        fft.Deconvolve(a, pattern, b, 0.0, &status);
        benchmark::DoNotOptimize(b.data());
    }
    Items(state);
}
BENCHMARK(WispDeconvolutionOnly)->Unit(benchmark::kMillisecond);

std::vector<double> Indices()
{
    std::vector<double> x(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
        x[i] = static_cast<double>(i);
    return x;
}

void ReducePointsMode0(benchmark::State& state)
{
    const std::vector<double> noise(kPoints, 1.0);
    std::vector<double> x, y;
    for (auto _ : state)
    {
        x = Indices();
        y = Signal();
        CReduceDataImp::ReducePoints(1.0, x, y, noise);
        benchmark::DoNotOptimize(y.data());
    }
    state.counters["kept"] = static_cast<double>(y.size());
    Items(state);
}
BENCHMARK(ReducePointsMode0)->Unit(benchmark::kMillisecond);

void BinMode1(benchmark::State& state)
{
    RegisterSmoothingFilters();
    CReduceDataParameter p;
    p.SetMode(1);
    p.SetBinningFactor(4);
    uint32_t status = 0;
    CFilter filter(30, p, &status);
    std::vector<double> x, y;
    for (auto _ : state)
    {
        x = Indices();
        y = Signal();
        filter.FilterAxis(&x, &y, &status);
        if (status != 1)
            state.SkipWithError("binning failed");
        benchmark::DoNotOptimize(y.data());
    }
    Items(state);
}
BENCHMARK(BinMode1)->Unit(benchmark::kMillisecond);

// The floor of the binning: the mean of every 4 points.
void PlainBlockMeans(benchmark::State& state)
{
    std::vector<double> x, y, out(kPoints / 4);
    for (auto _ : state)
    {
        x = Indices();
        y = Signal();
        for (size_t j = 0; j < kPoints / 4; ++j)
            out[j] = (y[4 * j] + y[4 * j + 1] + y[4 * j + 2] + y[4 * j + 3]) / 4.0;
        benchmark::DoNotOptimize(out.data());
    }
    Items(state);
}
BENCHMARK(PlainBlockMeans)->Unit(benchmark::kMillisecond);

} // namespace
