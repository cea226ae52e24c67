// The assignment of observed peaks to a theoretical isotope pattern: a
// charge-4 pattern of 10 lines against the 24 observed peaks within 6.0
// mass units above its first line, as the pattern-match worker hands it
// over. Beside it the plain reading: every choice vector of the candidate
// lists enumerated by recursion with a fresh assignment per visit, scored
// by the same scorer. Both report the assignments they visit per second.
#include "toolbox/annotation/wisp/WispPatternMatcher.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <utility>
#include <random>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr uint32_t U = CWispPatternMatcher::kUnassigned;
constexpr double kSigma = 0.0849321800288019;
constexpr double kWindow = 1.5;

struct SInput
{
    std::vector<double> tm, ti, om, oi;
};

const SInput& Input()
{
    static const SInput input = []
    {
        SInput in;
        const double spacing = 1.00235 / 4.0;
        for (int i = 0; i < 10; ++i)
        {
            in.tm.push_back(1500.0 + spacing * i);
            in.ti.push_back(std::exp(-0.5 * (i - 3.0) * (i - 3.0) / 4.0));
        }
        std::mt19937_64 random(42);
        std::normal_distribution<double> jitter(0.0, 0.01);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        // Ten pattern peaks with noise, fourteen noise peaks in between,
        // sorted by mass, all within 6.0 above the first line.
        std::vector<std::pair<double, double>> peaks;
        for (size_t i = 0; i < 10; ++i)
        {
            peaks.emplace_back(in.tm[i] + jitter(random), 1000.0 * in.ti[i] * (0.9 + 0.2 * unit(random)));
        }
        for (int k = 0; k < 14; ++k)
        {
            peaks.emplace_back(1500.0 + 6.0 * unit(random), 50.0 + 100.0 * unit(random));
        }
        std::sort(peaks.begin(), peaks.end());
        for (const auto& p : peaks)
        {
            in.om.push_back(p.first);
            in.oi.push_back(p.second);
        }
        return in;
    }();
    return input;
}

void BM_MatchPatternToPeaks(benchmark::State& state)
{
    const SInput& in = Input();
    const CWispPatternMatcher matcher;
    std::vector<uint32_t> assignment;
    double match = 0.0, mass = 0.0, intensity = 0.0, offset = 0.0, penalty = 0.0;
    for (auto _ : state)
    {
        matcher.MatchPatternToPeaks(in.tm, in.ti, in.om, in.oi, 0, static_cast<uint32_t>(in.om.size() - 1), kSigma,
                                    kWindow, assignment, match, mass, intensity, offset, penalty);
        benchmark::DoNotOptimize(match);
    }
    state.counters["match"] = match;
}
BENCHMARK(BM_MatchPatternToPeaks)->Unit(benchmark::kMillisecond);

// The plain reading of the enumeration: recursion over the candidate
// lists, a new assignment vector for every rising choice. It visits about
// 25 million assignments, minutes under the sanitizers, so the sanitizer
// build, which runs every benchmark once as a test, leaves it out.
#if !defined(__SANITIZE_ADDRESS__)
void BM_MatchPatternToPeaksPlainEnumeration(benchmark::State& state)
{
    const SInput& in = Input();
    const CWispPatternMatcher matcher;
    const size_t n = in.tm.size();
    std::vector<std::vector<uint32_t>> lists(n);
    for (size_t i = 0; i < n; ++i)
    {
        lists[i].push_back(U);
        for (uint32_t j = 0; j < in.om.size(); ++j)
        {
            if (std::fabs(in.om[j] - in.tm[i]) < kWindow)
            {
                lists[i].push_back(j);
            }
        }
    }
    double best = 0.0;
    for (auto _ : state)
    {
        best = 0.0;
        std::vector<uint32_t> choice(n, U);
        std::function<void(size_t, int64_t)> visit = [&](size_t i, int64_t highest)
        {
            if (i == n)
            {
                const std::vector<uint32_t> a = choice;
                double ms = 0.0, is = 0.0, off = 0.0, pen = 0.0;
                matcher.ScorePatternAssignment(in.tm, in.ti, in.om, in.oi, a, kSigma, ms, is, off, pen);
                best = std::max(best, ms * is);
                return;
            }
            for (uint32_t c : lists[i])
            {
                if (c != U && static_cast<int64_t>(c) <= highest)
                {
                    continue;
                }
                choice[i] = c;
                visit(i + 1, c == U ? highest : static_cast<int64_t>(c));
            }
            choice[i] = U;
        };
        visit(0, -1);
        benchmark::DoNotOptimize(best);
    }
    state.counters["match"] = best;
}
BENCHMARK(BM_MatchPatternToPeaksPlainEnumeration)->Unit(benchmark::kMillisecond);
#endif

} // namespace
