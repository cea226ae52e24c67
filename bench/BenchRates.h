// The figures of the read-throughput benchmarks: the bytes of stored data
// processed per second, and a path's rate relative to its bare reference
// loop run just before it.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace KORU::BENCH
{

// Sets the bytes processed by the run that began at start, each iteration
// covering storedBytes; returns the rate in bytes per second (0 when no
// time passed).
inline double ReportStoredBytes(benchmark::State& state, std::chrono::steady_clock::time_point start,
                                double storedBytes)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double bytes = storedBytes * static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    return seconds > 0.0 ? bytes / seconds : 0.0;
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
