// The joint pattern refit of the WISP detection over one chain of 300
// touching records (two-line patterns on ranges 2 points apart, each drawn
// moved and scaled on a linear axis of 0.01 mass units per point, with a
// little noise), Gaussian (argument 0) or exponentially modified Gaussian
// (argument 1) models: FitPatternGroups over the whole chain, and beside it
// the same records fitted one by one, the least a refit of every pattern
// costs. Items are patterns.
#include "tests/support/TransformatorDoubles.h"
#include "tests/support/WispPatternChain.h"
#include "toolbox/annotation/wisp/WispDetectPeaks.h"
#include "toolbox/peaks/results/WispResult.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

using namespace KORU::QOR;

namespace
{

constexpr size_t kPatterns = 300;

struct SChain
{
    std::vector<tagWispFinderResult> records;
    std::vector<double> y;
};

SChain MakeChain(bool emg)
{
    const KORU::TEST::SWispPatternChain drawn = KORU::TEST::MakeWispPatternChain(kPatterns);
    SChain chain;
    chain.y = drawn.y;
    for (size_t k = 0; k < kPatterns; ++k)
    {
        const double p = drawn.masses[k];
        tagWispFinderResult r;
        r.m_dMass = p;
        r.m_bHasMass = true;
        r.m_vPatternMasses = {p, p + 0.5};
        r.m_vPatternIntensities = {100.0, 50.0};
        r.m_dWidthExtra2 = 0.05;
        if (emg)
        {
            r.m_dSigmaEmg = 0.05;
            r.m_dTauEmg = 0.01;
        }
        r.m_dWispLeftIndex = drawn.LeftIndex(k);
        r.m_dWispRightIndex = drawn.RightIndex(k);
        chain.records.push_back(r);
    }
    return chain;
}

const SChain& Chain(bool emg)
{
    static const SChain gauss = MakeChain(false);
    static const SChain modified = MakeChain(true);
    return emg ? modified : gauss;
}

TransformatorPtr Axis()
{
    return Koru::ZOP::NewZOPObject<KORU::TEST::CLinearTransformatorDouble>(1000.0, 0.01);
}

void BM_JointRefitOfAChain(benchmark::State& state)
{
    const SChain& chain = Chain(state.range(0) != 0);
    const TransformatorPtr axis = Axis();
    CWispP_DetectPeaks stage;
    std::vector<double> positions;
    std::vector<double> factors;
    for (auto _ : state)
    {
        uint32_t status = 1;
        stage.FitPatternGroups(chain.records, axis, chain.y, positions, factors, status);
        benchmark::DoNotOptimize(positions.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPatterns));
}
BENCHMARK(BM_JointRefitOfAChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EachPatternAlone(benchmark::State& state)
{
    const SChain& chain = Chain(state.range(0) != 0);
    const TransformatorPtr axis = Axis();
    CWispP_DetectPeaks stage;
    std::vector<double> positions;
    std::vector<double> factors;
    for (auto _ : state)
    {
        for (const tagWispFinderResult& r : chain.records)
        {
            uint32_t status = 1;
            stage.FitPatternGroups({r}, axis, chain.y, positions, factors, status);
            benchmark::DoNotOptimize(positions.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPatterns));
}
BENCHMARK(BM_EachPatternAlone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
