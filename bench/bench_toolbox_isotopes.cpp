// Isotope distributions: methods 1, 3 and 7 and the convolution on caffeine
// and a 5 kDa peptide-like formula, method 3 on a 50 kDa building-block
// composition, the cluster tree and the isotope cluster on the 5 kDa formula
// beside IsoSpec's threshold generator (linked when installed). The IsoSpec peers on the same formulas and isotope data are
// timed by bench/peers/isotope_peers.py.
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"
#include "toolbox/chemistry/isotopes/IsoDistConvolution.h"
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"

#ifdef KORU_HAVE_ISOSPEC
#include <IsoSpec++/isoSpec++.h>
#endif

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace KORU::QOR;

namespace
{

const char* const kFormulas[] = {"C8H10N4O2", "C222H349N61O66S2"};

AtomComposition_t FormulaOf(int64_t index)
{
    return *MakeAtomComposition(kFormulas[index]);
}

void BM_Method1(benchmark::State& state)
{
    CIsoDist dist(FormulaOf(state.range(0)), 1);
    for (auto _ : state)
    {
        dist.CalcPeaksCore(0.001);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
    state.SetLabel(kFormulas[state.range(0)]);
}
BENCHMARK(BM_Method1)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Method3(benchmark::State& state)
{
    CIsoDist dist(FormulaOf(state.range(0)), 1);
    for (auto _ : state)
    {
        dist.CalcPeaksNewVersion(0.0001);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
    state.SetLabel(kFormulas[state.range(0)]);
}
BENCHMARK(BM_Method3)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The fine structure at t = 0.001 (output above 1e-6) on caffeine and at
// t = 0.01 on the 5 kDa formula, the thresholds of the IsoSpec comparison.
void BM_Method7(benchmark::State& state)
{
    CIsoDist dist(FormulaOf(state.range(0)), 1);
    const double t = state.range(0) == 0 ? 0.001 : 0.01;
    for (auto _ : state)
    {
        dist.CalcPeaksFineStructure(t);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
    state.SetLabel(kFormulas[state.range(0)]);
}
BENCHMARK(BM_Method7)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Convolution(benchmark::State& state)
{
    const auto composition = FormulaOf(state.range(0));
    for (auto _ : state)
    {
        CIsoDistConvolution convolution(composition);
        convolution.Calculate(1e-99);
        benchmark::DoNotOptimize(convolution.GetMasses()->size());
    }
    state.SetLabel(kFormulas[state.range(0)]);
}
BENCHMARK(BM_Convolution)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Averagine-like block (C 4.9384 H 7.7583 N 1.3577 O 1.4773 S 0.0417 per
// 111.1254 u) scaled to 50 kDa: fractional counts.
void BM_Method3BuildingBlock50k(benchmark::State& state)
{
    AtomComposition_t composition = *MakeAtomComposition("C4.9384H7.7583N1.3577O1.4773S0.0417");
    ScaleAtomCounts(composition, 50000.0 / 111.1254);
    CIsoDist dist(composition, 1);
    for (auto _ : state)
    {
        dist.CalcPeaksNewVersion(0.0001);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
}
BENCHMARK(BM_Method3BuildingBlock50k)->Unit(benchmark::kMicrosecond);

} // namespace

// The fine structure at R = 30000 and threshold 0.001 on the 5 kDa formula:
// the cluster tree with the most probable formula of every peak, the isotope
// cluster, and IsoSpec's threshold generator (relative 0.001, the same
// isotope data) beside them when the IsoSpec library is installed. Every
// iteration starts from an empty element cache.
void BM_ClusterTreeWithFormulas(benchmark::State& state)
{
    const AtomComposition_t composition = FormulaOf(1);
    size_t peaks = 0;
    for (auto _ : state)
    {
        ISOCLUSTERTREE::CIsotopeClusterTree tree(composition, 30000.0, 0.001, 1, false);
        tree.Compute();
        std::vector<std::string> formulas;
        tree.GetFormulaStrings(formulas);
        peaks = formulas.size();
        benchmark::DoNotOptimize(formulas.data());
    }
    state.counters["peaks"] = static_cast<double>(peaks);
}
BENCHMARK(BM_ClusterTreeWithFormulas)->Unit(benchmark::kMillisecond);

void BM_IsotopeCluster(benchmark::State& state)
{
    const AtomComposition_t composition = FormulaOf(1);
    size_t peaks = 0;
    for (auto _ : state)
    {
        CIsotopeCluster cluster(composition, 30000.0, 0.001, false);
        cluster.Calculate();
        peaks = cluster.m_vPeakMasses.size();
        benchmark::DoNotOptimize(cluster.m_vPeakIntensities.data());
    }
    state.counters["peaks"] = static_cast<double>(peaks);
}
BENCHMARK(BM_IsotopeCluster)->Unit(benchmark::kMillisecond);

#ifdef KORU_HAVE_ISOSPEC
void BM_IsoSpecThresholdPeer(benchmark::State& state)
{
    const AtomComposition_t composition = FormulaOf(1);
    std::vector<int> isotopeNumbers;
    std::vector<int> atomCounts;
    std::vector<double> masses;
    std::vector<double> probabilities;
    for (const auto& [atom, count] : composition)
    {
        int k = 0;
        for (uint64_t i = atom->GetLightestIndex(); i <= atom->GetLastPositiveIndex(); ++i)
        {
            if (atom->GetIsotopeAbundance(i) > 0.0)
            {
                masses.push_back(atom->GetIsotopeMass(i));
                probabilities.push_back(atom->GetIsotopeAbundance(i));
                ++k;
            }
        }
        isotopeNumbers.push_back(k);
        atomCounts.push_back(static_cast<int>(count));
    }
    size_t configurations = 0;
    for (auto _ : state)
    {
        IsoSpec::Iso iso(static_cast<int>(isotopeNumbers.size()), isotopeNumbers.data(), atomCounts.data(),
                         masses.data(), probabilities.data());
        IsoSpec::IsoThresholdGenerator generator(std::move(iso), 0.001, false);
        configurations = 0;
        double sum = 0.0;
        while (generator.advanceToNextConfiguration())
        {
            sum += generator.prob();
            ++configurations;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["configurations"] = static_cast<double>(configurations);
}
BENCHMARK(BM_IsoSpecThresholdPeer)->Unit(benchmark::kMillisecond);
#endif
