// The noise estimations on a 1,000,000-point spectrum over a TOF-like
// calibration (mass = (10 + 4.5e-5 i)^2, masses 100 .. 3025): Poisson-like
// noise around 50 with 3,000 Gaussian peaks. IonNoiseEstimate (variants 1
// and 0) runs beside a bare pass over the data; MeanBaselineNoiseIterate runs
// over a linear calibrator. bench/peers/noise_peers.py times SciPy's
// median_filter on the same kind of data.
#include "tests/toolbox/filters/noise/NoiseTestSupport.h"
#include "toolbox/calibration/Calibrator.h"
#include "toolbox/calibration/LinearCalibrationConstants.h"
#include "toolbox/filters/noise/IonNoiseEstimate.h"
#include "toolbox/filters/noise/MeanBaselineNoise.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPoints = 1000000;

const std::vector<double>& Spectrum()
{
    // The fixed seed gives the same spectrum in each run with the same standard library. The noise
    // is drawn before the peak centres from one generator, so reordering the draws changes the
    // data.
    static const std::vector<double> y = [] {
        std::mt19937_64 rng(41);
        std::poisson_distribution<int> noise(50.0);
        std::uniform_real_distribution<double> where(0.0, static_cast<double>(kPoints));
        std::vector<double> v(kPoints);
        for (double& value : v)
        {
            value = noise(rng);
        }
        for (int p = 0; p < 3000; ++p)
        {
            const double centre = where(rng);
            // Heights cycle through 40 values, from 200 for p = 0 to 200 + 50 * 39 = 2150 for p =
            // 39, then start again at p = 40.
            const double height = 200.0 + 50.0 * static_cast<double>(p % 40);
            // A peak covers 30 points around its centre: 500.6 gives indexes 485 to 514. The lower
            // clamp keeps the conversion to size_t from seeing a negative number, and the loop's
            // upper bound cuts peaks off at the end of the spectrum.
            const auto first = static_cast<size_t>(std::max(0.0, centre - 15.0));
            for (size_t i = first; i < std::min(kPoints, first + 30); ++i)
            {
                const double d = (static_cast<double>(i) - centre) / 4.0;
                // Rounding keeps the values whole, like the counts beneath them. Adding, not
                // assigning, lets overlapping peaks pile up on the noise.
                v[i] += std::round(height * std::exp(-0.5 * d * d));
            }
        }
        return v;
    }();
    return y;
}

void BarePass(benchmark::State& state)
{
    const std::vector<double>& y = Spectrum();
    std::vector<double> out(kPoints);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPoints; ++i)
        {
            // One read, one subtraction and one write for each point: the floor against which the
            // estimators' times can be read.
            out[i] = std::fabs(y[i] - 50.0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BarePass)->Unit(benchmark::kMillisecond);

void IonNoise(benchmark::State& state)
{
    SIonNoiseSettings settings;
    // The benchmark argument selects the variant: 1 in the first run, 0 in the second.
    settings.m_Variant = static_cast<uint32_t>(state.range(0));
    const CIonNoiseParameter parameter(CSingleIonProperties(), settings);
    const IonNoiseTransformatorPtr transformator =
        Koru::ZOP::NewZOPObject<KORU::QOR::TEST::CPowerTransformator>(10.0, 4.5e-5, 2.0);
    // Computed once, outside the timing, and reported beside the result. The call to Spectrum()
    // also builds the data here if no earlier benchmark has done so.
    state.counters["window"] = static_cast<double>(IonNoiseWindowLength(*transformator, Spectrum()));
    for (auto _ : state)
    {
        // Both objects are created anew in each iteration, so no estimate can reuse what the
        // previous one left in them; their construction counts as measured time.
        SingleIonNoiseEstimator work;
        CNoiseResultByVector result;
        benchmark::DoNotOptimize(IonNoiseEstimate(work, Spectrum(), transformator, parameter, result));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(IonNoise)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void MeanBaseline(benchmark::State& state)
{
    // Made once and reused by all iterations, so only the iteration over the spectrum is timed,
    // not the set-up of the calibrator.
    CCalibrator calibrator(CLinearCalibrationConstants(100.0, 0.0029));
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(MeanBaselineNoiseIterate(Spectrum(), calibrator, true, false, false, 0.0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(MeanBaseline)->Unit(benchmark::kMillisecond);

} // namespace
