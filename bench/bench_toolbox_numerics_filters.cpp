// Running filters, percentiles, Akima evaluation and area integration on
// 1,000,000 points, each beside a bare loop or a standard-library peer on the
// same input. bench/peers/numerics_peers.py times the SciPy and NumPy peers
// (maximum_filter1d, median_filter, partition) on the same kind of input.
#include "toolbox/numerics/Akima.h"
#include "toolbox/numerics/AreaIntegration.h"
#include "toolbox/numerics/OrderStatistics.h"
#include "toolbox/numerics/RunningMinMax.h"
#include "toolbox/numerics/RunningPercentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

// Every fixture and loop shares this length. The calls below also cast it to int32_t and uint32_t,
// so a larger value must still fit both.
constexpr size_t kPoints = 1000000;
// Odd on purpose of the median: index kWindow / 2 = 50 has 50 samples on either side of it.
constexpr int kWindow = 101;

// Built once, on the first call, and then shared by reference. Callers fetch it before their timed
// loop, so its construction is not measured, and the fixed seed gives every benchmark in a run the
// same samples.
const std::vector<double>& Signal()
{
    static const std::vector<double> signal = [] {
        std::mt19937_64 rng(5);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<double> x(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
        {
            // The sine has a period of about 6,283 samples, so a window of 101 sees a slow drift
            // of the level plus noise of unit deviation.
            x[i] = 100.0 + 10.0 * std::sin(static_cast<double>(i) * 1e-3) + noise(rng);
        }
        return x;
    }();
    return signal;
}

void RunningMaximumW101(benchmark::State& state)
{
    const std::vector<double>& signal = Signal();
    std::vector<double> data(kPoints);
    // 2,000,000 + 101 - 1 = 2,000,100 elements, allocated once here to keep the allocation out of
    // the timing.
    std::vector<double> work(2 * kPoints + kWindow - 1);
    for (auto _ : state)
    {
        // RunningMaximum gets a mutable pointer to data, so the input is restored before each
        // pass. The copy is therefore part of the measured time, as it is in the bare loop below.
        std::copy(signal.begin(), signal.end(), data.begin());
        RunningMaximum(data.data(), work.data(), static_cast<int32_t>(kPoints), kWindow);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(RunningMaximumW101)->Unit(benchmark::kMillisecond);

// Bare loop: the copy plus one maximum per sample, the floor of any running
// maximum.
void BareCopyAndPairwiseMaximum(benchmark::State& state)
{
    const std::vector<double>& signal = Signal();
    std::vector<double> data(kPoints);
    for (auto _ : state)
    {
        std::copy(signal.begin(), signal.end(), data.begin());
        for (size_t i = 1; i < kPoints; ++i)
        {
            // data[i - 1] already holds the maximum of everything before it, so 3, 1, 5 becomes 3,
            // 3, 5. Without the copy above, later passes would run on data that is already
            // non-decreasing.
            data[i] = std::max(data[i], data[i - 1]);
        }
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareCopyAndPairwiseMaximum)->Unit(benchmark::kMillisecond);

void RunningMedianW101(benchmark::State& state)
{
    const std::vector<double>& signal = Signal();
    std::vector<double> out;
    for (auto _ : state)
    {
        // out lives outside the loop, so storage it gains in one pass can be reused in the next;
        // 0.5 asks for the median.
        RunningPercentileFilter(signal, kWindow, 0.5, out, true, false);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(RunningMedianW101)->Unit(benchmark::kMillisecond);

// Standard-library peer: nth_element over every window (on a tenth of the
// points; the per-point figure is what compares).
void NthElementPerWindowW101(benchmark::State& state)
{
    const std::vector<double>& signal = Signal();
    const size_t points = kPoints / 10;
    std::vector<double> window(kWindow);
    std::vector<double> out(points);
    for (auto _ : state)
    {
        // Only full windows are visited: t ends at 99,899, which makes 99,900 windows and leaves
        // the last 100 entries of out at zero. out[t] belongs to the window that starts at t, not
        // to one centred on it.
        for (size_t t = 0; t + kWindow <= points; ++t)
        {
            std::copy_n(signal.begin() + static_cast<std::ptrdiff_t>(t), kWindow, window.begin());
            // nth_element reorders the window in place, so the samples are copied afresh for every
            // t instead of sliding the previous window along.
            std::nth_element(window.begin(), window.begin() + kWindow / 2, window.end());
            out[t] = window[kWindow / 2];
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points));
}
BENCHMARK(NthElementPerWindowW101)->Unit(benchmark::kMillisecond);

void PercentileOfOneMillion(benchmark::State& state)
{
    const std::vector<double>& signal = Signal();
    double value = 0.0;
    for (auto _ : state)
    {
        // The shared signal is passed as const, so there is no copy in this loop, while the peer
        // below has to make one for nth_element to reorder.
        Percentile(signal, kPoints, value, 0.9);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(PercentileOfOneMillion)->Unit(benchmark::kMillisecond);

// Peer: a copy and std::nth_element, as numpy.partition does.
void CopyAndNthElement(benchmark::State& state)
{
    const std::vector<double>& signal = Signal();
    std::vector<double> work(kPoints);
    // Rounded rank turned into a zero-based index: 0.9 * 1,000,000 + 0.5 truncates to 900,000, and
    // minus 1 gives 899,999, the 900,000th smallest value.
    const size_t k = static_cast<size_t>(0.9 * kPoints + 0.5) - 1;
    for (auto _ : state)
    {
        std::copy(signal.begin(), signal.end(), work.begin());
        // This leaves work partly ordered. Without the fresh copy, each later pass would start
        // from an already partitioned array.
        std::nth_element(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(k), work.end());
        benchmark::DoNotOptimize(work[k]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(CopyAndNthElement)->Unit(benchmark::kMillisecond);

// x, y and slopes run in parallel, one entry per knot; points is independent of them and holds the
// kPoints positions at which the curve is evaluated.
struct SKnots
{
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> slopes;
    std::vector<double> points;
};

const SKnots& Knots()
{
    static const SKnots knots = [] {
        SKnots k;
        for (size_t i = 0; i < 10000; ++i)
        {
            // Knots run from 500 to 2999.75. The step 0.25 is exact in binary, so the spacing is
            // exactly uniform.
            const double x = 500.0 + 0.25 * static_cast<double>(i);
            k.x.push_back(x);
            k.y.push_back(std::exp(-std::pow((x - 1500.0) / 300.0, 2)) + 0.1 * std::sin(x));
        }
        uint32_t status = 0;
        // Needs x and y complete, so it follows the loop. Solving the slopes here leaves only the
        // evaluation in the timed part.
        AkimaSlopes(k.x, k.y, k.slopes, status);
        k.points.resize(kPoints);
        for (size_t i = 0; i < kPoints; ++i)
        {
            // Dividing by kPoints rather than kPoints - 1 keeps the last point, about 2999.7475,
            // just below the last knot. The points ascend by about 0.0025, roughly 100 per knot
            // interval.
            k.points[i] = k.x.front() + (k.x.back() - k.x.front()) * static_cast<double>(i) / kPoints;
        }
        return k;
    }();
    return knots;
}

void AkimaValuesAscendingOnTenThousandKnots(benchmark::State& state)
{
    const SKnots& k = Knots();
    std::vector<double> values;
    std::vector<double> derivatives;
    uint32_t status = 0;
    for (auto _ : state)
    {
        AkimaValues(k.points, values, derivatives, k.x, k.y, k.slopes, status, 0);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(AkimaValuesAscendingOnTenThousandKnots)->Unit(benchmark::kMillisecond);

// Bare loop: the same points through linear interpolation with a walking
// interval index.
void BareLinearInterpolationWalk(benchmark::State& state)
{
    const SKnots& k = Knots();
    std::vector<double> values(kPoints);
    for (auto _ : state)
    {
        // Restarts at the first interval on each pass because the points begin again at 500; lo
        // only moves forward within a pass.
        size_t lo = 0;
        for (size_t i = 0; i < kPoints; ++i)
        {
            const double u = k.points[i];
            // The size test stops lo at 9,998, so lo + 1 is always a valid knot. The walk depends
            // on ascending points: it makes at most 9,998 steps for the whole million. A point
            // equal to a knot takes the interval that begins there, with f = 0.
            while (lo + 2 < k.x.size() && k.x[lo + 1] <= u)
            {
                ++lo;
            }
            const double f = (u - k.x[lo]) / (k.x[lo + 1] - k.x[lo]);
            values[i] = k.y[lo] + f * (k.y[lo + 1] - k.y[lo]);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareLinearInterpolationWalk)->Unit(benchmark::kMillisecond);

const std::vector<double>& Abscissae()
{
    static const std::vector<double> x = [] {
        std::vector<double> v(kPoints);
        double position = 0.0;
        for (size_t i = 0; i < kPoints; ++i)
        {
            // Each step lies between 0.25 and 0.75, so the abscissae rise strictly but unevenly
            // and no trapezoid has zero width.
            position += 0.5 + 0.25 * std::sin(static_cast<double>(i));
            v[i] = position;
        }
        return v;
    }();
    return x;
}

void IntegrateRangeWholeCurve(benchmark::State& state)
{
    const std::vector<double>& x = Abscissae();
    const std::vector<double>& y = Signal();
    double area = 0.0;
    double error = 0.0;
    for (auto _ : state)
    {
        // The upper bound is the last valid index, 999,999, not the number of points.
        IntegrateRange(x, y, 0, static_cast<uint32_t>(kPoints - 1), area, error);
        benchmark::DoNotOptimize(area);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(IntegrateRangeWholeCurve)->Unit(benchmark::kMillisecond);

// Bare loop: the trapezoid sum over the same curve.
void BareTrapezoid(benchmark::State& state)
{
    const std::vector<double>& x = Abscissae();
    const std::vector<double>& y = Signal();
    for (auto _ : state)
    {
        double area = 0.0;
        for (size_t i = 1; i < kPoints; ++i)
        {
            // Starts at 1 because each term pairs a point with its predecessor, giving 999,999
            // trapezoids. Heights 100 and 102 over a width of 0.5 add 50.5.
            area += (y[i] + y[i - 1]) * (x[i] - x[i - 1]) / 2.0;
        }
        benchmark::DoNotOptimize(area);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kPoints));
}
BENCHMARK(BareTrapezoid)->Unit(benchmark::kMillisecond);

} // namespace
