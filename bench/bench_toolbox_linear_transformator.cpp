// The linear calibration of an x axis that the baselines build when their
// parameter holds none: masses of an index range and indexes of masses over
// 1,000,000 points, beside the plain x0 + step * i loop and its inverse. Each
// transformator benchmark reports "ratio_to_bare": its rate over the rate of
// the bare loop measured in the same run.
#include "BenchRates.h"

#include "toolbox/filters/LinearCalibration.h"
#include "wun/CalibrationServices.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{

// Index 0 maps to 100.0 and the last index, 999999, to 100.0 + 0.001 * 999999 = 1099.999.
constexpr int32_t kPoints = 1000000;
constexpr double kFirstX = 100.0;
constexpr double kStep = 0.001;

// Registers the interface classes before it asks for the transformator, and does so on each call.
// The result can be null as far as the callers know: both test it before they use it.
KORU::QOR::LinearTransformatorPtr Transformator()
{
    Koru::WUN::RegisterCalibrationInterfaceClasses();
    return KORU::QOR::CreateLinearCalibrationTransformator(
        KORU::QOR::CreateFunctionalLinearCalibrationConstants(kFirstX, kStep),
        KORU::QOR::CreatePhysicalLinearCalibrationConstants());
}

const std::vector<double>& Masses()
{
    // Built on the first call and shared by both index benchmarks. They fetch the reference ahead
    // of their timed loops, so filling it costs them no measured time.
    static const std::vector<double> masses = []
    {
        std::vector<double> m(kPoints);
        for (int32_t i = 0; i < kPoints; ++i)
        {
            // The offset of 0.3 puts each mass between two grid points, so the inverse has to
            // round. Index 7 gives 100.0073, which is 7.3 steps from the start and rounds back to
            // 7.
            m[static_cast<size_t>(i)] = kFirstX + kStep * (i + 0.3);
        }
        return m;
    }();
    return masses;
}

void BareMasses(std::vector<double>& masses)
{
    // Allocates only when the vector is still too small; later passes over the same vector just
    // overwrite it.
    masses.resize(kPoints);
    for (int32_t i = 0; i < kPoints; ++i)
    {
        masses[static_cast<size_t>(i)] = kFirstX + kStep * i;
    }
}

int64_t BareIndexes(const std::vector<double>& masses)
{
    int64_t sum = 0;
    for (const double m : masses)
    {
        // Summing the indexes gives the caller one value to keep alive, so the compiler cannot
        // drop the rounding.
        sum += static_cast<int64_t>(std::lround((m - kFirstX) / kStep));
    }
    return sum;
}

// Points per second of `pass`, run `repeats` times.
template <class Pass> double RateOf(Pass pass, int repeats)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r)
    {
        pass();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Five passes in 0.01 s give 5 * 1,000,000 / 0.01 = 5e8 points per second. An interval of zero
    // yields 0.0 instead of a division by zero.
    return seconds > 0.0 ? repeats * static_cast<double>(kPoints) / seconds : 0.0;
}

// Takes its own clock readings around the benchmark loop, because the rate is needed as a plain
// number for the ratio. The bare loops have nothing to be compared with and hand in 0.0 as
// bareRate.
template <class Pass> void Run(benchmark::State& state, Pass pass, double bareRate)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        pass();
        // Makes the compiler treat all memory as read here, so the writes of one pass are not
        // merged into the next.
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double points = static_cast<double>(state.iterations()) * kPoints;
    state.SetItemsProcessed(static_cast<int64_t>(points));
    KORU::BENCH::ReportRatioToBare(state, seconds > 0.0 ? points / seconds : 0.0, bareRate);
}

void BM_IndexRangeToMassesBareLoop(benchmark::State& state)
{
    std::vector<double> masses;
    Run(state, [&] { BareMasses(masses); benchmark::DoNotOptimize(masses.data()); }, 0.0);
}
BENCHMARK(BM_IndexRangeToMassesBareLoop)->Unit(benchmark::kMillisecond);

void BM_IndexRangeToMassesLinearTransformator(benchmark::State& state)
{
    const auto transformator = Transformator();
    if (!transformator)
    {
        // SkipWithError only marks the run as failed and does not leave the function; without the
        // return the null pointer would be used below.
        state.SkipWithError("no linear transformator");
        return;
    }
    std::vector<double> masses;
    // Measured before Run starts, so these five passes stay out of the benchmark's time. They also
    // leave the vector at full size for the transformator.
    const double bare = RateOf([&] { BareMasses(masses); benchmark::DoNotOptimize(masses.data()); }, 5);
    Run(
        state,
        [&]
        {
            transformator->IndexRangeToMasses(0, kPoints - 1, masses);
            benchmark::DoNotOptimize(masses.data());
        },
        bare);
}
BENCHMARK(BM_IndexRangeToMassesLinearTransformator)->Unit(benchmark::kMillisecond);

void BM_MassToIndexBareLoop(benchmark::State& state)
{
    const std::vector<double>& masses = Masses();
    Run(state, [&] { benchmark::DoNotOptimize(BareIndexes(masses)); }, 0.0);
}
BENCHMARK(BM_MassToIndexBareLoop)->Unit(benchmark::kMillisecond);

void BM_MassToIndexLinearTransformator(benchmark::State& state)
{
    const auto transformator = Transformator();
    if (!transformator)
    {
        state.SkipWithError("no linear transformator");
        return;
    }
    const std::vector<double>& masses = Masses();
    const double bare = RateOf([&] { benchmark::DoNotOptimize(BareIndexes(masses)); }, 5);
    Run(
        state,
        [&]
        {
            int64_t sum = 0;
            for (const double m : masses)
            {
                // One call for each mass, unlike the range benchmark, where a single call covers
                // all points; the cost of the call is therefore part of this rate.
                sum += transformator->MassToIndex(m);
            }
            benchmark::DoNotOptimize(sum);
        },
        bare);
}
BENCHMARK(BM_MassToIndexLinearTransformator)->Unit(benchmark::kMillisecond);

} // namespace
