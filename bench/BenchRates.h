// The figures of the benchmarks: the bytes of stored data or the items
// processed per second, and a path's rate relative to its bare reference
// loop run just before it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace KORU::BENCH
{

// The amount covered by the run that began at start, perIteration each
// iteration (written to total), and its rate per second (0 when no time
// passed).
inline double RunRate(const benchmark::State& state, std::chrono::steady_clock::time_point start,
                      double perIteration, double& total)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total = perIteration * static_cast<double>(state.iterations());
    return seconds > 0.0 ? total / seconds : 0.0;
}

// Sets the bytes processed by the run that began at start, each iteration
// covering storedBytes; returns the rate in bytes per second (0 when no
// time passed).
inline double ReportStoredBytes(benchmark::State& state, std::chrono::steady_clock::time_point start,
                                double storedBytes)
{
    double bytes = 0.0;
    const double rate = RunRate(state, start, storedBytes, bytes);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    return rate;
}

// The same for items, each iteration covering itemsPerIteration; returns
// the rate in items per second.
inline double ReportItems(benchmark::State& state, std::chrono::steady_clock::time_point start,
                          double itemsPerIteration)
{
    double items = 0.0;
    const double rate = RunRate(state, start, itemsPerIteration, items);
    state.SetItemsProcessed(static_cast<int64_t>(items));
    return rate;
}

// Adds the counter "ratio_to_bare" when both rates are known.
inline void ReportRatioToBare(benchmark::State& state, double rate, double bareRate)
{
    if (rate > 0.0 && bareRate > 0.0)
    {
        state.counters["ratio_to_bare"] = rate / bareRate;
    }
}

} // namespace KORU::BENCH
