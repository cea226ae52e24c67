// Isotope distributions: methods 1, 3 and 7 and the convolution on caffeine
// and a 5 kDa peptide-like formula, method 3 on a 50 kDa building-block
// composition, the cluster tree and the isotope cluster on the 5 kDa formula
// beside IsoSpec's threshold generator (linked when installed). The IsoSpec
// peers on the same formulas and isotope data are timed by
// bench/peers/isotope_peers.py.
#include "toolbox/chemistry/AtomComposition.h"
#include "toolbox/chemistry/isotopes/IsoDist.h"
#include "toolbox/chemistry/isotopes/IsoDistConvolution.h"
#include "toolbox/chemistry/isotopes/IsotopeCluster.h"
#include "toolbox/chemistry/isotopes/IsotopeClusterTree.h"
#include "toolbox/chemistry/isotopes/IsotopePattern.h"
#include "toolbox/chemistry/isotopes/SimulateIsotopePattern.h"

#ifdef KORU_HAVE_ISOSPEC
#include <IsoSpec++/isoSpec++.h>
#endif

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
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
// IsoSpec's threshold generator over the composition's isotopes of positive
// abundance, run to its end in each iteration (the generator built inside
// the timing); the number of configurations of the last run.
std::size_t RunIsoSpecThreshold(benchmark::State& state, const AtomComposition_t& composition, double threshold,
                                bool absolute)
{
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
    std::size_t configurations = 0;
    for (auto _ : state)
    {
        IsoSpec::Iso iso(static_cast<int>(isotopeNumbers.size()), isotopeNumbers.data(), atomCounts.data(),
                         masses.data(), probabilities.data());
        IsoSpec::IsoThresholdGenerator generator(std::move(iso), threshold, absolute);
        configurations = 0;
        double sum = 0.0;
        while (generator.advanceToNextConfiguration())
        {
            sum += generator.prob();
            ++configurations;
        }
        benchmark::DoNotOptimize(sum);
    }
    return configurations;
}

void BM_IsoSpecThresholdPeer(benchmark::State& state)
{
    const AtomComposition_t composition = FormulaOf(1);
    const std::size_t configurations = RunIsoSpecThreshold(state, composition, 0.001, false);
    state.counters["configurations"] = static_cast<double>(configurations);
}
BENCHMARK(BM_IsoSpecThresholdPeer)->Unit(benchmark::kMillisecond);
#endif

// Method 7 at the cut 1e-6 (threshold 0.001) on the 5 kDa formula, the
// 50 kDa formula and a scaling series of the 5 kDa formula times 1, 2, 4, 8
// and 16 (700 to 11,200 atoms), each beside IsoSpec's threshold generator at
// the same absolute cut on the same isotope data.
const std::vector<std::string>& FineSeries()
{
    static const std::vector<std::string> formulas = {
        "C222H349N61O66S2",   "C2000H3000N500O600S10", "C444H698N122O132S4",
        "C888H1396N244O264S8", "C1776H2792N488O528S16", "C3552H5584N976O1056S32"};
    return formulas;
}

void BM_FineStructureSeries(benchmark::State& state)
{
    const std::string& formula = FineSeries()[static_cast<size_t>(state.range(0))];
    CIsoDist dist(*MakeAtomComposition(formula), 0);
    for (auto _ : state)
    {
        dist.CalcPeaksFineStructure(0.001);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
    state.counters["peaks"] = static_cast<double>(dist.GetNumberOfPeaks());
    state.SetLabel(formula);
}
BENCHMARK(BM_FineStructureSeries)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

#ifdef KORU_HAVE_ISOSPEC
void BM_IsoSpecFineSeries(benchmark::State& state)
{
    const std::string& formula = FineSeries()[static_cast<size_t>(state.range(0))];
    const AtomComposition_t composition = *MakeAtomComposition(formula);
    const std::size_t configurations = RunIsoSpecThreshold(state, composition, 1e-6, true);
    state.counters["configurations"] = static_cast<double>(configurations);
    state.SetLabel(formula);
}
BENCHMARK(BM_IsoSpecFineSeries)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
#endif

// The cluster methods 4, 5 and 6 (R = 30000, threshold 0.001, charge 1) on
// the formulas of the series above, each beside IsoSpec's threshold
// generator at the same relative cut (0.001) on the same isotope data.
// Where a formula is beyond a method's atom limits (method 4: more than 1000
// atoms of one element; the tree: 2024 or more) the method hands it to the
// convolution; the label names the method that gave the peaks.
void BM_ClusterMethodSeries(benchmark::State& state)
{
    const int method = static_cast<int>(state.range(0));
    const std::string& formula = FineSeries()[static_cast<size_t>(state.range(1))];
    CIsoDist dist(*MakeAtomComposition(formula), 1);
    for (auto _ : state)
    {
        dist.CalcPeaks(method, 0.001, 30000.0, false);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
    state.counters["peaks"] = static_cast<double>(dist.GetNumberOfPeaks());
    state.SetLabel(formula + " by method " + std::to_string(dist.GetCalculationMethod()));
}
BENCHMARK(BM_ClusterMethodSeries)->ArgsProduct({{4, 5, 6}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMicrosecond);

#ifdef KORU_HAVE_ISOSPEC
void BM_IsoSpecClusterSeries(benchmark::State& state)
{
    const std::string& formula = FineSeries()[static_cast<size_t>(state.range(0))];
    const AtomComposition_t composition = *MakeAtomComposition(formula);
    const std::size_t configurations = RunIsoSpecThreshold(state, composition, 0.001, false);
    state.counters["configurations"] = static_cast<double>(configurations);
    state.SetLabel(formula);
}
BENCHMARK(BM_IsoSpecClusterSeries)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
#endif

// Every method of the table on the 5 kDa formula (R = 30000, threshold
// 0.001; methods 1, 3 and 7 raise it to their floors), beside the IsoSpec
// threshold generator above.
void BM_CalcPeaksMethod(benchmark::State& state)
{
    const AtomComposition_t composition = FormulaOf(1);
    const int method = static_cast<int>(state.range(0));
    CIsoDist dist(composition, 1);
    for (auto _ : state)
    {
        dist.CalcPeaks(method, method == 7 ? 0.01 : 0.001, 30000.0, false);
        benchmark::DoNotOptimize(dist.GetNumberOfPeaks());
    }
    state.counters["peaks"] = static_cast<double>(dist.GetNumberOfPeaks());
}
BENCHMARK(BM_CalcPeaksMethod)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

// The deisotoping's set-up: the default series of 751 method-3 patterns.
CRepresentativeIsotopePattern BuildDefaultPatterns()
{
    CRepresentativeIsotopePattern patterns;
    patterns.m_pPerioTab = CPerioTab::GetInstance();
    patterns.SetCompositions("", "C 4.96188 N 1.35703 O 1.58853 S 0.0394741 H 8.1741", 0.0, 250000.0, 100.0, 0.0025);
    patterns.Calculate_Distributions();
    patterns.BuildLookupTables(1.0);
    return patterns;
}

void BM_RepresentativePatternsDefaultSeries(benchmark::State& state)
{
    for (auto _ : state)
    {
        const CRepresentativeIsotopePattern patterns = BuildDefaultPatterns();
        benchmark::DoNotOptimize(patterns.GetPatterns().size());
    }
}
BENCHMARK(BM_RepresentativePatternsDefaultSeries)->Unit(benchmark::kMillisecond)->Iterations(1);

// 1,000,000 queries at random m/z (200 to 4000) and charges 1 to 5, into one
// record, beside a bare loop that only draws the same queries.
const CRepresentativeIsotopePattern& DefaultPatterns()
{
    static const CRepresentativeIsotopePattern patterns = BuildDefaultPatterns();
    return patterns;
}

void BM_IsotopePatternQueries(benchmark::State& state)
{
    const CRepresentativeIsotopePattern& patterns = DefaultPatterns();
    CIsotopePatternAttributes record;
    for (auto _ : state)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> mz(200.0, 4000.0);
        std::uniform_int_distribution<int> charge(1, 5);
        uint32_t failures = 0;
        for (int i = 0; i < 1000000; ++i)
        {
            const double x = mz(random);
            failures += patterns.GetIsotopePattern(x, 3, charge(random), record) != 0 ? 1U : 0U;
        }
        benchmark::DoNotOptimize(failures);
    }
}
BENCHMARK(BM_IsotopePatternQueries)->Unit(benchmark::kMillisecond);

void BM_IsotopePatternQueriesBareDraws(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> mz(200.0, 4000.0);
        std::uniform_int_distribution<int> charge(1, 5);
        double sum = 0.0;
        for (int i = 0; i < 1000000; ++i)
        {
            sum += mz(random) * charge(random);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_IsotopePatternQueriesBareDraws)->Unit(benchmark::kMillisecond);

// A 5 kDa pattern on 1,000,000 grid points: each peak over its 39-sigma
// window, beside the full loop over every point (the same profile bit for
// bit).
void ProfileInputs(std::vector<double>& masses, std::vector<double>& intensities, double& rate, double& start,
                   double& end)
{
    CSimulateIsotopePatternBase::calculatePeaks(masses, intensities, FormulaOf(1), 1, 0.001, 30000.0, 5);
    start = masses.front() - 1.0;
    end = masses.back() + 1.0;
    rate = 1000000.0 / (end - start);
}

// Argument 0: the windowed loop of simulateProfile; 1: the full loop.
void BM_SimulateProfile(benchmark::State& state)
{
    std::vector<double> masses;
    std::vector<double> intensities;
    double rate = 0.0;
    double start = 0.0;
    double end = 0.0;
    ProfileInputs(masses, intensities, rate, start, end);
    const auto simulate = state.range(0) == 0 ? &CSimulateIsotopePatternBase::simulateProfile
                                              : &CSimulateIsotopePatternBase::simulateProfileFull;
    std::vector<double> x;
    std::vector<double> y;
    for (auto _ : state)
    {
        simulate(x, y, masses, intensities, masses.front() / 30000.0, 100.0, rate, start, end);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetLabel(state.range(0) == 0 ? "windowed" : "full loop");
    state.counters["points"] = static_cast<double>(y.size());
    state.counters["peaks"] = static_cast<double>(masses.size());
}
BENCHMARK(BM_SimulateProfile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
