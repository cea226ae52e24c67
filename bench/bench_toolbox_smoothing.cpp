// Smoothing filters through the filter handle on 1,000,000 points:
// Savitzky-Golay with half-widths 2 and 5 and the Gaussian of 401 taps
// (Sigma 20, WidthFactor 5), each beside a plain convolution loop with a
// kernel of the same length. bench/peers/smoothing_peers.py times SciPy's
// savgol_filter and correlate1d on the same kind of signal. The chemical-
// noise smoothing (type 10) runs over 250 points per mass unit from mass 100,
// one fitted window of two periods per nominal mass, beside the same plain
// convolution loops; the correlation (type 23) and Fourier (type 24)
// chemical-noise filters run over masses 100 + 0.001 i with their x values.
#include "tests/wun/TransformatorStubs.h"
#include "wun/CalibrationServices.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/filters/Filter.h"
#include "toolbox/filters/smoothing/SmoothingFilterImp.h"
#include "toolbox/filters/smoothing/SmoothingParameters.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;

const std::vector<double>& Signal()
{
    static const std::vector<double> signal = [] {
        std::mt19937_64 rng(5);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<double> x(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
        {
            x[i] = 100.0 + 10.0 * std::sin(static_cast<double>(i) * 1e-3) + noise(rng);
        }
        return x;
    }();
    return signal;
}

void RunFilter(benchmark::State& state, uint32_t type, const CParameter& parameter)
{
    RegisterSmoothingFilters();
    CFilter filter(type);
    uint32_t status = 0;
    filter.SetParameter(parameter, &status);
    std::vector<double> y(kPoints);
    for (auto _ : state)
    {
        y = Signal();
        filter.Filter(nullptr, &y, &status);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void SavitzkyGolay(benchmark::State& state)
{
    CSavitskyGolayParameter p;
    p.SetWidth(static_cast<int32_t>(state.range(0)));
    RunFilter(state, 1, p);
}
BENCHMARK(SavitzkyGolay)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void Gauss401(benchmark::State& state)
{
    CGaussParameter p;
    p.SetSigma(20);
    p.SetWidthFactor(5);
    RunFilter(state, 2, p);
}
BENCHMARK(Gauss401)->Unit(benchmark::kMillisecond);

// mass = 100 + index / 250.
class CUnitAxis final : public KORU::TEST::WUN::CTransformatorStubs
{
public:
    Koru::ZOP::CZOPPtr<Koru::ZOP::IObject> Clone() const override { return Koru::ZOP::NewZOPObject<CUnitAxis>(); }
    void GetText(std::string& text) const override { text = "unit axis"; }
    double IndexToMass(int32_t index) const override { return 100.0 + static_cast<double>(index) / 250.0; }
    double MassWidthToIndexWidth(double, double width) const override { return width * 250.0; }
    void MassesToDIndices(const std::vector<double>& masses, std::vector<double>& indices) const override
    {
        indices.clear();
        for (const double m : masses)
        {
            indices.push_back((m - 100.0) * 250.0);
        }
    }
};

void ChemicalNoise(benchmark::State& state)
{
    CChemNoiseParameter p;
    p.SetCalibrationTransformator(Koru::ZOP::NewZOPObject<CUnitAxis>());
    RunFilter(state, 10, p);
}
BENCHMARK(ChemicalNoise)->Unit(benchmark::kMillisecond);

// Types 23 and 24 take their calibration as a facade and read x.
void RunOverMasses(benchmark::State& state, uint32_t type)
{
    RegisterSmoothingFilters();
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    CCalibrator calibrator(CLinearCalibrationConstants(100.0, 0.001));
    std::vector<double> x(kPoints);
    for (size_t i = 0; i < kPoints; ++i)
    {
        x[i] = 100.0 + 0.001 * static_cast<double>(i);
    }
    CChemNoiseParameter p;
    p.SetCalibrator(calibrator);
    uint32_t status = 0;
    CFilter filter(type, p, &status);
    std::vector<double> y(kPoints);
    for (auto _ : state)
    {
        y = Signal();
        filter.Filter(&x, &y, &status);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}

void ChemicalNoiseCorrelation(benchmark::State& state)
{
    RunOverMasses(state, 23);
}
BENCHMARK(ChemicalNoiseCorrelation)->Unit(benchmark::kMillisecond);

void ChemicalNoiseFourier(benchmark::State& state)
{
    RunOverMasses(state, 24);
}
BENCHMARK(ChemicalNoiseFourier)->Unit(benchmark::kMillisecond);

// Plain loop: the copy and one convolution of `taps` weights per interior
// point, the floor of any such filter.
void PlainConvolution(benchmark::State& state)
{
    const auto taps = static_cast<size_t>(state.range(0));
    const std::vector<double> kernel(taps, 1.0 / static_cast<double>(taps));
    std::vector<double> y(kPoints);
    std::vector<double> out(kPoints);
    for (auto _ : state)
    {
        y = Signal();
        for (size_t i = 0; i + taps <= kPoints; ++i)
        {
            double s = 0.0;
            for (size_t k = 0; k < taps; ++k)
            {
                s += kernel[k] * y[i + k];
            }
            out[i] = s;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(PlainConvolution)->Arg(5)->Arg(11)->Arg(401)->Unit(benchmark::kMillisecond);

} // namespace
